// The descriptor-set allocator on the first Vulkan device with validation on: sets of layouts
// large and small, more than one pool holds, come without a message from the layer.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "renderer_vulkan/gpu/descriptor_set.h"
#include "renderer_vulkan/support/headless_gpu.h"

namespace duskmire {
namespace {

using testing_support::HeadlessGpu;
using testing_support::validation_messages;

TEST(DescriptorSetAllocator, StartsANewPoolBeforeASetWouldNotFit) {
    validation_messages().clear();
    HeadlessGpu gpu;
    gpu::DescriptorSetAllocator allocator(gpu.device);
    const auto small = gpu::DescriptorSetLayout::create(
        gpu.device, {{0, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1}});
    const auto large = gpu::DescriptorSetLayout::create(
        gpu.device, {{0, VK_DESCRIPTOR_TYPE_SAMPLER, 1}, {1, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, 98}});

    // A pool made for the small layout has room for 128 sampled images, one set of 98 but not
    // two; one made for the large layout has room for 64 of its sets; every pool for 64 sets.
    std::vector<std::pair<VkDescriptorSet, std::shared_ptr<gpu::DescriptorPool>>> sets;
    for (int i = 0; i < 3; ++i) sets.push_back(allocator.allocate(*small));
    for (int i = 0; i < 3; ++i) sets.push_back(allocator.allocate(*large));
    for (int i = 0; i < 130; ++i) sets.push_back(allocator.allocate(i % 2 ? *small : *large));

    std::set<gpu::DescriptorPool*> pools;
    for (const auto& [set, pool] : sets) {
        EXPECT_NE(set, VK_NULL_HANDLE);
        pools.insert(pool.get());
    }
    EXPECT_GE(pools.size(), 3u);
    EXPECT_EQ(sets[0].second, sets[3].second);
    EXPECT_NE(sets[3].second, sets[4].second) << "a second set of 98 images fits no more";
    for (auto& [set, pool] : sets) vkFreeDescriptorSets(gpu.device->handle(), pool->handle(), 1, &set);
    sets.clear();
    for (const std::string& message : validation_messages()) ADD_FAILURE() << message;
}

}  // namespace
}  // namespace duskmire
