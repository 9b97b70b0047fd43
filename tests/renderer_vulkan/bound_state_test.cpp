/*
 * Checks when BoundState tells its caller to record a bind and when it lets a repeat be skipped. A
 * true result means the pipeline or set differs from what is remembered and has now been
 * remembered; false means it is still in place. The sets follow Vulkan's layout compatibility
 * rules, so a bind at one index can make the tracker forget sets at other indices. No command
 * buffer is involved: the tests compare made-up handle values.
 */
#include "renderer_vulkan/gpu/bound_state.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace duskmire::gpu {
namespace {

// Turns a number into a handle that is compared but not passed to Vulkan. The ids used here are
// non-zero, so none of them equals VK_NULL_HANDLE.
template <class Handle>
Handle fake(uintptr_t id) {
    return reinterpret_cast<Handle>(id);
}
const VkPipelineLayout kLayoutA = fake<VkPipelineLayout>(1);
const VkPipelineLayout kLayoutB = fake<VkPipelineLayout>(2);
const VkDescriptorSet kSet1 = fake<VkDescriptorSet>(11);
const VkDescriptorSet kSet2 = fake<VkDescriptorSet>(12);

TEST(BoundState, OnlyAnotherPipelineNeedsBinding) {
    BoundState bound;
    EXPECT_TRUE(bound.bind_pipeline(fake<VkPipeline>(5)));
    EXPECT_FALSE(bound.bind_pipeline(fake<VkPipeline>(5)));
    EXPECT_TRUE(bound.bind_pipeline(fake<VkPipeline>(6)));
    // One pipeline is remembered, not a history: 6 replaced 5, so going back to 5 is a new bind.
    EXPECT_TRUE(bound.bind_pipeline(fake<VkPipeline>(5)));
}

TEST(BoundState, ASetStaysBoundAcrossPipelinesUntilAnotherTakesItsPlace) {
    BoundState bound;
    EXPECT_TRUE(bound.bind_descriptor_set(kLayoutA, 0, kSet1));
    EXPECT_FALSE(bound.bind_descriptor_set(kLayoutA, 0, kSet1));
    // Binding a pipeline does not disturb the sets.
    EXPECT_TRUE(bound.bind_pipeline(fake<VkPipeline>(5)));
    EXPECT_FALSE(bound.bind_descriptor_set(kLayoutA, 0, kSet1));
    // Another set in its place, then the first one again.
    EXPECT_TRUE(bound.bind_descriptor_set(kLayoutB, 0, kSet2));
    EXPECT_TRUE(bound.bind_descriptor_set(kLayoutA, 0, kSet1));
}

TEST(BoundState, TheSameSetThroughAnotherLayoutIsBoundAgain) {
    BoundState bound;
    EXPECT_TRUE(bound.bind_descriptor_set(kLayoutA, 0, kSet1));
    // The set and index are unchanged, so the layout alone must be enough to force the bind.
    EXPECT_TRUE(bound.bind_descriptor_set(kLayoutB, 0, kSet1));
}

TEST(BoundState, BindingASetForgetsTheSetsAboveItAndThoseBelowItOfAnotherLayout) {
    BoundState bound;
    EXPECT_TRUE(bound.bind_descriptor_set(kLayoutA, 0, kSet1));
    EXPECT_TRUE(bound.bind_descriptor_set(kLayoutA, 1, kSet2));
    EXPECT_TRUE(bound.bind_descriptor_set(kLayoutA, 0, kSet2));
    EXPECT_TRUE(bound.bind_descriptor_set(kLayoutA, 1, kSet2));  // forgotten above set 0
    // Index 1 now goes through layout B, which disturbs set 0 because that one was bound through
    // layout A.
    EXPECT_TRUE(bound.bind_descriptor_set(kLayoutB, 1, kSet1));
    EXPECT_TRUE(bound.bind_descriptor_set(kLayoutA, 0, kSet2));  // forgotten: other layout
    EXPECT_TRUE(bound.bind_descriptor_set(kLayoutA, 1, kSet1));
    EXPECT_FALSE(bound.bind_descriptor_set(kLayoutA, 0, kSet2));  // same layout: kept
}

TEST(BoundState, ClearingForgetsEverything) {
    BoundState bound;
    EXPECT_TRUE(bound.bind_pipeline(fake<VkPipeline>(5)));
    EXPECT_TRUE(bound.bind_descriptor_set(kLayoutA, 0, kSet1));
    bound.clear();
    EXPECT_TRUE(bound.bind_pipeline(fake<VkPipeline>(5)));
    EXPECT_TRUE(bound.bind_descriptor_set(kLayoutA, 0, kSet1));
}

}  // namespace
}  // namespace duskmire::gpu
