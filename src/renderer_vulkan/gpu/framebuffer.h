#pragma once

#include <memory>

#include "renderer_vulkan/gpu/image.h"
#include "renderer_vulkan/gpu/render_pass.h"
#include "renderer_vulkan/gpu/vulkan.h"

namespace duskmire::gpu {

// A framebuffer of a single-colour render pass over one view; its extent is the image's.
class Framebuffer {
public:
    // Fatal when the device refuses it.
    static std::shared_ptr<Framebuffer> create(std::shared_ptr<RenderPass> render_pass,
                                               std::shared_ptr<ImageView> attachment);

    Framebuffer(std::shared_ptr<RenderPass> render_pass, std::shared_ptr<ImageView> attachment,
                VkFramebuffer handle);
    ~Framebuffer();
    Framebuffer(const Framebuffer&) = delete;
    Framebuffer& operator=(const Framebuffer&) = delete;

    VkFramebuffer handle() const { return handle_; }
    const std::shared_ptr<RenderPass>& render_pass() const { return render_pass_; }
    const std::shared_ptr<ImageView>& attachment() const { return attachment_; }
    VkExtent2D extent() const { return attachment_->image()->extent(); }

private:
    std::shared_ptr<RenderPass> render_pass_;
    std::shared_ptr<ImageView> attachment_;
    VkFramebuffer handle_;
};

}  // namespace duskmire::gpu
