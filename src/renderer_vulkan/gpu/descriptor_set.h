#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "renderer_vulkan/gpu/buffer.h"
#include "renderer_vulkan/gpu/device.h"
#include "renderer_vulkan/gpu/image.h"
#include "renderer_vulkan/gpu/sampler.h"
#include "renderer_vulkan/gpu/vulkan.h"

namespace duskmire::gpu {

struct DescriptorBinding {
    uint32_t binding = 0;
    VkDescriptorType type = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    uint32_t count = 1;
    VkShaderStageFlags stages = VK_SHADER_STAGE_FRAGMENT_BIT;
};

class DescriptorSetLayout {
public:
    // Fatal when the device refuses it.
    static std::shared_ptr<DescriptorSetLayout> create(std::shared_ptr<Device> device,
                                                       std::vector<DescriptorBinding> bindings);

    DescriptorSetLayout(std::shared_ptr<Device> device, VkDescriptorSetLayout handle,
                        std::vector<DescriptorBinding> bindings);
    ~DescriptorSetLayout();
    DescriptorSetLayout(const DescriptorSetLayout&) = delete;
    DescriptorSetLayout& operator=(const DescriptorSetLayout&) = delete;

    VkDescriptorSetLayout handle() const { return handle_; }
    const std::vector<DescriptorBinding>& bindings() const { return bindings_; }
    // The binding numbered `binding`; fatal when the layout has none.
    const DescriptorBinding& binding(uint32_t binding) const;

private:
    std::shared_ptr<Device> device_;
    VkDescriptorSetLayout handle_;
    std::vector<DescriptorBinding> bindings_;
};

// How many sets, and descriptors of each type, a pool has room for.
struct DescriptorPoolCapacity {
    uint32_t sets = 0;
    std::map<VkDescriptorType, uint32_t> descriptors;

    // Takes the room for one set of `layout`; false (nothing taken) when it does not fit.
    bool take(const DescriptorSetLayout& layout);
};

// One descriptor pool; its sets hold it, so it lives while any of them does.
class DescriptorPool {
public:
    DescriptorPool(std::shared_ptr<Device> device, VkDescriptorPool handle,
                   DescriptorPoolCapacity capacity);
    ~DescriptorPool();
    DescriptorPool(const DescriptorPool&) = delete;
    DescriptorPool& operator=(const DescriptorPool&) = delete;

    VkDescriptorPool handle() const { return handle_; }
    const std::shared_ptr<Device>& device() const { return device_; }

    // What allocations have not used yet. Freed sets are not counted back: allocating beyond
    // a pool's room is invalid before Vulkan 1.1, so a pool is left once its room is spent.
    DescriptorPoolCapacity& unused() { return unused_; }

private:
    std::shared_ptr<Device> device_;
    VkDescriptorPool handle_;
    DescriptorPoolCapacity unused_;
};

// Hands out descriptor sets from pools, starting a new pool when a set does not fit into the
// room left in the current one.
// Sets go back to their pool when released. Main thread only.
class DescriptorSetAllocator {
public:
    static constexpr uint32_t kSetsPerPool = 64;

    explicit DescriptorSetAllocator(std::shared_ptr<Device> device);

    const std::shared_ptr<Device>& device() const { return device_; }

    // A set of `layout` and the pool it came from; fatal when no pool can be made.
    std::pair<VkDescriptorSet, std::shared_ptr<DescriptorPool>> allocate(
        const DescriptorSetLayout& layout);

private:
    std::shared_ptr<DescriptorPool> make_pool(const DescriptorSetLayout& layout) const;

    std::shared_ptr<Device> device_;
    std::shared_ptr<DescriptorPool> current_;
};

// What goes into one binding (or a run of its array elements). The descriptor type is the
// layout's.
struct DescriptorWrite {
    uint32_t binding = 0;
    uint32_t first_element = 0;
    std::vector<std::shared_ptr<ImageView>> views;
    std::vector<std::shared_ptr<Sampler>> samplers;
    std::shared_ptr<Buffer> buffer;

    // A combined image sampler.
    static DescriptorWrite image_view_sampler(uint32_t binding, std::shared_ptr<ImageView> view,
                                              std::shared_ptr<Sampler> sampler);
    // A sampled image, or a run of them from `first_element` of an array binding.
    static DescriptorWrite image_views(uint32_t binding, uint32_t first_element,
                                       std::vector<std::shared_ptr<ImageView>> views);
    static DescriptorWrite sampler(uint32_t binding, std::shared_ptr<Sampler> sampler);
    // A uniform or storage buffer, whole.
    static DescriptorWrite whole_buffer(uint32_t binding, std::shared_ptr<Buffer> buffer);
};

// A descriptor set holding what it refers to. Sampled images are read in their resting
// layout (shader read-only); the command recorder makes sure they are in it when a draw that
// binds the set runs.
class DescriptorSet {
public:
    struct SampledImage {
        std::shared_ptr<Image> image;
        VkShaderStageFlags stages = 0;
    };

    // Fatal when a write does not fit the layout or the set cannot be allocated.
    static std::shared_ptr<DescriptorSet> create(DescriptorSetAllocator& allocator,
                                                 std::shared_ptr<DescriptorSetLayout> layout,
                                                 std::vector<DescriptorWrite> writes);

    DescriptorSet(VkDescriptorSet handle, std::shared_ptr<DescriptorPool> pool,
                  std::shared_ptr<DescriptorSetLayout> layout, std::vector<DescriptorWrite> writes);
    ~DescriptorSet();
    DescriptorSet(const DescriptorSet&) = delete;
    DescriptorSet& operator=(const DescriptorSet&) = delete;

    VkDescriptorSet handle() const { return handle_; }
    const std::shared_ptr<DescriptorSetLayout>& layout() const { return layout_; }
    const std::vector<SampledImage>& sampled_images() const { return sampled_images_; }

private:
    VkDescriptorSet handle_;
    std::shared_ptr<DescriptorPool> pool_;
    std::shared_ptr<DescriptorSetLayout> layout_;
    std::vector<DescriptorWrite> writes_;  // holds the views, samplers and buffers
    std::vector<SampledImage> sampled_images_;
};

}  // namespace duskmire::gpu
