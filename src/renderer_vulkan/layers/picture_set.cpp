/*
 * Uploads one picture and wraps its view and a new sampler in a descriptor set. The upload is
 * recorded first, the set is built around the resulting view, and the commands are then submitted
 * and waited for, so the returned set refers to a filled image.
 */
#include "renderer_vulkan/layers/picture_set.h"

#include <string>

#include "renderer_vulkan/gpu/command_buffer.h"
#include "renderer_vulkan/gpu/queue.h"
#include "renderer_vulkan/gpu/sampler.h"

namespace duskmire {

namespace {

// Shared by the layout and the descriptor writes, and must agree with the bindings declared in the
// fragment shaders.
enum PictureBinding : uint32_t {
    kSamplerBinding = 0,
    kTexturesBinding = 1,
};

}  // namespace

std::vector<gpu::DescriptorBinding> picture_set_bindings() {
    return {
        {kSamplerBinding, VK_DESCRIPTOR_TYPE_SAMPLER, 1, VK_SHADER_STAGE_FRAGMENT_BIT},
        {kTexturesBinding, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, 1, VK_SHADER_STAGE_FRAGMENT_BIT},
    };
}

// The first set layout of `pipeline` must come from `picture_set_bindings`, since the writes below
// use its binding numbers and types.
std::shared_ptr<gpu::DescriptorSet> create_picture_set(const RenderContext& context,
                                                       const gpu::GraphicsPipeline& pipeline,
                                                       const Picture& picture, const char* what) {
    gpu::CommandBufferBuilder upload(*context.command_buffer_allocator,
                                     context.queue->family_index(),
                                     gpu::CommandBufferUsage::OneTimeSubmit);
    std::shared_ptr<gpu::ImageView> view = upload_texture(upload, *context.memory_allocator, picture);
    std::shared_ptr<gpu::DescriptorSet> set = gpu::DescriptorSet::create(
        *context.descriptor_set_allocator, pipeline.layout()->set_layouts()[0],
        {gpu::DescriptorWrite::sampler(kSamplerBinding,
                                       gpu::Sampler::create(context.device, gpu::SamplerDesc{})),
         gpu::DescriptorWrite::image_views(kTexturesBinding, 0, {std::move(view)})});
    gpu::submit_and_wait(*context.queue, upload.build(), std::string("Failed to upload ") + what);
    return set;
}

}  // namespace duskmire
