/*
 * Turns a list of bindings and resources into a Vulkan descriptor set that owns what it refers to.
 * `DescriptorSet::create` takes a raw set from the allocator, checks each write against the
 * layout's bindings, fills in Vulkan's structures and hands the writes to the new object. The
 * allocator tracks the room left in its current pool on the CPU and starts another when a layout
 * does not fit. Ownership runs from set to pool and layout, and from those to the device, so
 * handles are destroyed in a valid order.
 */
#include "renderer_vulkan/gpu/descriptor_set.h"

#include <algorithm>
#include <map>
#include <string>

#include "platform/fatal.h"
#include "renderer_vulkan/gpu/result.h"

namespace duskmire::gpu {

namespace {

// Tells `create` whether a write must supply image views. A plain sampler descriptor has none, so
// it is not listed here.
bool is_image_type(VkDescriptorType type) {
    return type == VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER ||
           type == VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
}

// Picks which half of a `VkWriteDescriptorSet` gets filled: buffer infos for these types, image
// infos otherwise.
bool is_buffer_type(VkDescriptorType type) {
    return type == VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER || type == VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
}

// How many array elements a write covers. Taking the larger of the two lists lets a write with
// only views or only samplers count properly, and lets `create` notice unequal lists: 3 views with
// 2 samplers count as 3, which the samplers then fail to match. A write holding nothing yields 0,
// which `create` rejects.
uint32_t element_count(const DescriptorWrite& write) {
    if (write.buffer != nullptr) return 1;
    return static_cast<uint32_t>(std::max(write.views.size(), write.samplers.size()));
}

}  // namespace

std::shared_ptr<DescriptorSetLayout> DescriptorSetLayout::create(
    std::shared_ptr<Device> device, std::vector<DescriptorBinding> bindings) {
    std::vector<VkDescriptorSetLayoutBinding> entries;
    for (const DescriptorBinding& b : bindings) {
        // The null last field means no immutable samplers, so samplers reach the set through
        // descriptor writes.
        entries.push_back({b.binding, b.type, b.count, b.stages, nullptr});
    }
    VkDescriptorSetLayoutCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
    info.bindingCount = static_cast<uint32_t>(entries.size());
    info.pBindings = entries.data();
    VkDescriptorSetLayout handle = VK_NULL_HANDLE;
    check(vkCreateDescriptorSetLayout(device->handle(), &info, nullptr, &handle),
          "Could not create a descriptor set layout");
    // `device` and `bindings` are moved only here, after the calls above have used them. The
    // bindings are kept because pool accounting and write checks read them later.
    return std::make_shared<DescriptorSetLayout>(std::move(device), handle, std::move(bindings));
}

DescriptorSetLayout::DescriptorSetLayout(std::shared_ptr<Device> device,
                                         VkDescriptorSetLayout handle,
                                         std::vector<DescriptorBinding> bindings)
    : device_(std::move(device)), handle_(handle), bindings_(std::move(bindings)) {}

DescriptorSetLayout::~DescriptorSetLayout() {
    vkDestroyDescriptorSetLayout(device_->handle(), handle_, nullptr);
}

// A linear search by binding number, not by position, so binding numbers may have gaps. There is
// no return after the loop: the function relies on `fatal` not coming back.
const DescriptorBinding& DescriptorSetLayout::binding(uint32_t binding) const {
    for (const DescriptorBinding& b : bindings_) {
        if (b.binding == binding) return b;
    }
    fatal("Descriptor set layout has no binding " + std::to_string(binding));
}

// Pure bookkeeping, with no Vulkan call. The checks run before any subtraction, so a refused
// layout leaves the counts as they were. A descriptor type the pool was not made with counts as no
// room.
bool DescriptorPoolCapacity::take(const DescriptorSetLayout& layout) {
    if (sets == 0) return false;
    for (const DescriptorBinding& b : layout.bindings()) {
        const auto it = descriptors.find(b.type);
        if (it == descriptors.end() || it->second < b.count) return false;
    }
    for (const DescriptorBinding& b : layout.bindings()) descriptors[b.type] -= b.count;
    --sets;
    return true;
}

// Takes ownership of `handle`. `capacity` has to describe the sizes the pool was created with,
// since later allocations are judged by it alone.
DescriptorPool::DescriptorPool(std::shared_ptr<Device> device, VkDescriptorPool handle,
                               DescriptorPoolCapacity capacity)
    : device_(std::move(device)), handle_(handle), unused_(std::move(capacity)) {}

DescriptorPool::~DescriptorPool() { vkDestroyDescriptorPool(device_->handle(), handle_, nullptr); }

// No pool is made until the first `allocate`.
DescriptorSetAllocator::DescriptorSetAllocator(std::shared_ptr<Device> device)
    : device_(std::move(device)) {}

std::pair<VkDescriptorSet, std::shared_ptr<DescriptorPool>> DescriptorSetAllocator::allocate(
    const DescriptorSetLayout& layout) {
    // A full pool is left to the sets made from it, which keep it alive.
    if (current_ == nullptr || !current_->unused().take(layout)) {
        // Drops only the allocator's own reference to the old pool, which is destroyed at once if
        // no set holds it.
        current_ = make_pool(layout);
        if (!current_->unused().take(layout)) fatal("A descriptor set does not fit a new pool");
    }
    const VkDescriptorSetLayout layout_handle = layout.handle();
    VkDescriptorSetAllocateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
    info.descriptorPool = current_->handle();
    info.descriptorSetCount = 1;
    info.pSetLayouts = &layout_handle;
    VkDescriptorSet set = VK_NULL_HANDLE;
    check(vkAllocateDescriptorSets(device_->handle(), &info, &set),
          "Could not allocate a descriptor set");
    // The pool is returned with the set because the caller must keep it alive and needs it to free
    // the set.
    return {set, current_};
}

std::shared_ptr<DescriptorPool> DescriptorSetAllocator::make_pool(
    const DescriptorSetLayout& layout) const {
    // Room for kSetsPerPool sets of the usual kinds, and at least that many of this layout.
    std::map<VkDescriptorType, uint32_t> counts{
        {VK_DESCRIPTOR_TYPE_SAMPLER, kSetsPerPool},
        {VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 2 * kSetsPerPool},
        {VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, 2 * kSetsPerPool},
        {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, kSetsPerPool},
        {VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, kSetsPerPool},
    };
    for (const DescriptorBinding& b : layout.bindings()) {
        // `counts[b.type]` starts at 0 for a type not listed above, so such a type gets its entry
        // here. With 64 sets per pool, a single sampled image binding of 16 elements raises that
        // type from 128 to 16 * 64 = 1024, while one of 1 element leaves it at 128.
        counts[b.type] = std::max(counts[b.type], b.count * kSetsPerPool);
    }
    std::vector<VkDescriptorPoolSize> sizes;
    for (const auto& [type, count] : counts) sizes.push_back({type, count});

    VkDescriptorPoolCreateInfo info{};

    info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    // Without this flag, sets could not be freed one by one, as `~DescriptorSet` does.
    info.flags = VK_DESCRIPTOR_POOL_CREATE_FREE_DESCRIPTOR_SET_BIT;
    info.maxSets = kSetsPerPool;
    info.poolSizeCount = static_cast<uint32_t>(sizes.size());
    info.pPoolSizes = sizes.data();
    VkDescriptorPool handle = VK_NULL_HANDLE;
    check(vkCreateDescriptorPool(device_->handle(), &info, nullptr, &handle),
          "Could not create a descriptor pool");
    // The same `counts` that sized the Vulkan pool become its CPU-side capacity, so the two must
    // be changed together.
    return std::make_shared<DescriptorPool>(device_, handle,
                                            DescriptorPoolCapacity{kSetsPerPool, counts});
}

// Fills one element, at array element 0; the view and sampler share an index, which is how
// `create` pairs them.
DescriptorWrite DescriptorWrite::image_view_sampler(uint32_t binding,
                                                    std::shared_ptr<ImageView> view,
                                                    std::shared_ptr<Sampler> sampler) {
    DescriptorWrite write;
    write.binding = binding;
    write.views.push_back(std::move(view));
    write.samplers.push_back(std::move(sampler));
    return write;
}

DescriptorWrite DescriptorWrite::image_views(uint32_t binding, uint32_t first_element,
                                             std::vector<std::shared_ptr<ImageView>> views) {
    DescriptorWrite write;
    write.binding = binding;
    write.first_element = first_element;
    write.views = std::move(views);
    return write;
}

DescriptorWrite DescriptorWrite::sampler(uint32_t binding, std::shared_ptr<Sampler> sampler) {
    DescriptorWrite write;
    write.binding = binding;
    write.samplers.push_back(std::move(sampler));
    return write;
}

// The range is not stored: `create` writes offset 0 with `VK_WHOLE_SIZE`.
DescriptorWrite DescriptorWrite::whole_buffer(uint32_t binding, std::shared_ptr<Buffer> buffer) {
    DescriptorWrite write;
    write.binding = binding;
    write.buffer = std::move(buffer);
    return write;
}

std::shared_ptr<DescriptorSet> DescriptorSet::create(DescriptorSetAllocator& allocator,
                                                     std::shared_ptr<DescriptorSetLayout> layout,
                                                     std::vector<DescriptorWrite> writes) {
    auto [handle, pool] = allocator.allocate(*layout);

    // Every write's infos live until vkUpdateDescriptorSets; reserve so they never move.
    size_t image_count = 0;
    // Buffer writes count as 1 here too, so the reservation is an upper bound on the image infos
    // pushed.
    for (const DescriptorWrite& w : writes) image_count += element_count(w);
    std::vector<VkDescriptorImageInfo> image_infos;
    image_infos.reserve(image_count);
    std::vector<VkDescriptorBufferInfo> buffer_infos;
    buffer_infos.reserve(writes.size());
    std::vector<VkWriteDescriptorSet> vk_writes;

    for (const DescriptorWrite& w : writes) {
        const DescriptorBinding& binding = layout->binding(w.binding);
        const uint32_t count = element_count(w);
        // A run must end inside the binding's array. For a binding of 8 elements, 2 views from
        // element 6 fit (6 + 2 = 8), but 3 do not.
        if (count == 0 || w.first_element + count > binding.count) {
            fatal("Descriptor write does not fit binding " + std::to_string(w.binding));
        }
        VkWriteDescriptorSet vk{};
        vk.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
        vk.dstSet = handle;
        vk.dstBinding = w.binding;
        vk.dstArrayElement = w.first_element;
        vk.descriptorCount = count;
        vk.descriptorType = binding.type;
        if (is_buffer_type(binding.type)) {
            if (w.buffer == nullptr) fatal("Descriptor write lacks its buffer");
            buffer_infos.push_back({w.buffer->handle(), 0, VK_WHOLE_SIZE});
            vk.pBufferInfo = &buffer_infos.back();
        } else {
            const bool needs_view = is_image_type(binding.type);
            const bool needs_sampler = binding.type == VK_DESCRIPTOR_TYPE_SAMPLER ||
                                       binding.type == VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
            if ((needs_view && w.views.size() != count) ||
                (needs_sampler && w.samplers.size() != count)) {
                fatal("Descriptor write does not match binding " + std::to_string(w.binding));
            }
            // Points at the slot the loop below fills first. If an earlier write pushed 2 infos,
            // this one starts at index 2. The pointer stays valid only because of the reservation
            // above.
            vk.pImageInfo = image_infos.data() + image_infos.size();
            for (uint32_t i = 0; i < count; ++i) {
                VkDescriptorImageInfo info{};
                if (needs_sampler) info.sampler = w.samplers[i]->handle();
                if (needs_view) {
                    info.imageView = w.views[i]->handle();
                    // The descriptor records the layout the image rests in, so the image must be
                    // in that layout when a shader reads it. The constructor accepts only shader
                    // read-only for it.
                    info.imageLayout = w.views[i]->image()->resting_layout();
                }
                image_infos.push_back(info);
            }
        }
        vk_writes.push_back(vk);
    }
    // Vulkan copies the infos during this call, so the local vectors may go away afterwards. The
    // handles they named must live on, hence `writes` moves into the set.
    vkUpdateDescriptorSets(allocator.device()->handle(), static_cast<uint32_t>(vk_writes.size()),
                           vk_writes.data(), 0, nullptr);
    return std::make_shared<DescriptorSet>(handle, std::move(pool), std::move(layout),
                                           std::move(writes));
}

// Derives the list of sampled images from the writes, each with the shader stages its binding
// declares, so that command recording can tell which images a bound set reads and where. An image
// viewed by two writes appears twice.
DescriptorSet::DescriptorSet(VkDescriptorSet handle, std::shared_ptr<DescriptorPool> pool,
                             std::shared_ptr<DescriptorSetLayout> layout,
                             std::vector<DescriptorWrite> writes)
    : handle_(handle), pool_(std::move(pool)), layout_(std::move(layout)), writes_(std::move(writes)) {
    for (const DescriptorWrite& w : writes_) {
        const VkShaderStageFlags stages = layout_->binding(w.binding).stages;
        for (const std::shared_ptr<ImageView>& view : w.views) {
            if (view->image()->resting_layout() != VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL) {
                fatal("A sampled image needs the sampled usage");
            }
            sampled_images_.push_back({view->image(), stages});
        }
    }
}

// The body runs before the members are released, so the pool still exists here even if this set is
// its last holder. The GPU must have finished with the set by then. The freed room is not added
// back to the pool's `unused` counts.
DescriptorSet::~DescriptorSet() {
    (void)vkFreeDescriptorSets(pool_->device()->handle(), pool_->handle(), 1, &handle_);
}

}  // namespace duskmire::gpu
