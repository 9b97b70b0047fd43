/*
 * Tests the decisions that shape a swapchain: surface format, composite alpha, image extent and
 * image count, plus the size of a window in tiles. The tests fill in Vulkan structs by hand and
 * compare what the functions return, so they create no instance, surface or device. Composite
 * alpha and tile counts run as value-parameterised tables, where one test body is run for each
 * row. Nothing mutable is shared between tests, so they can run in any order.
 */
#include "renderer_vulkan/swapchain_settings.h"

#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace duskmire {
namespace {

constexpr VkColorSpaceKHR kSrgb = VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;

TEST(SwapchainFormat, PrefersB8G8R8A8SrgbWhereverItIsListed) {
    // The wanted pair stands second, so taking the first entry would fail here.
    const std::vector<VkSurfaceFormatKHR> formats{{VK_FORMAT_B8G8R8A8_UNORM, kSrgb},
                                                  {VK_FORMAT_B8G8R8A8_SRGB, kSrgb}};
    EXPECT_EQ(choose_swapchain_format(formats), VK_FORMAT_B8G8R8A8_SRGB);
}

TEST(SwapchainFormat, IgnoresTheColourSpaceOfTheSrgbPair) {
    // The pair is matched on its format alone: a colour space other than kSrgb does not rule it
    // out.
    const std::vector<VkSurfaceFormatKHR> formats{
        {VK_FORMAT_R8G8B8A8_UNORM, kSrgb},
        {VK_FORMAT_B8G8R8A8_SRGB, VK_COLOR_SPACE_EXTENDED_SRGB_LINEAR_EXT}};
    EXPECT_EQ(choose_swapchain_format(formats), VK_FORMAT_B8G8R8A8_SRGB);
}

TEST(SwapchainFormat, FallsBackToTheFirstPair) {
    const std::vector<VkSurfaceFormatKHR> one{{VK_FORMAT_R8G8B8A8_UNORM, kSrgb}};
    EXPECT_EQ(choose_swapchain_format(one), VK_FORMAT_R8G8B8A8_UNORM);
    // The second pair is also sRGB, but with red first. It gets no preference, so the first pair
    // wins even though it is not an sRGB format.
    const std::vector<VkSurfaceFormatKHR> two{{VK_FORMAT_A2B10G10R10_UNORM_PACK32, kSrgb},
                                              {VK_FORMAT_R8G8B8A8_SRGB, kSrgb}};
    EXPECT_EQ(choose_swapchain_format(two), VK_FORMAT_A2B10G10R10_UNORM_PACK32);
    // An empty list has no first pair to fall back to and must give VK_FORMAT_UNDEFINED.
    EXPECT_EQ(choose_swapchain_format({}), VK_FORMAT_UNDEFINED);
}

// The supported field is a mask that may hold several bits; the chosen field is exactly one of
// them.
struct AlphaCase {
    VkCompositeAlphaFlagsKHR supported;
    VkCompositeAlphaFlagBitsKHR chosen;
};

class CompositeAlphaTable : public testing::TestWithParam<AlphaCase> {};

TEST_P(CompositeAlphaTable, TakesTheFirstSupportedInPreferenceOrder) {
    EXPECT_EQ(choose_composite_alpha(GetParam().supported), GetParam().chosen);
}

// All rows include the inherit bit. The first three show opaque, pre-multiplied and
// post-multiplied each winning over it, and the last shows it taken when nothing else is offered.
INSTANTIATE_TEST_SUITE_P(
    Surfaces, CompositeAlphaTable,
    testing::Values(
        AlphaCase{VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR | VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR,
                  VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR},
        AlphaCase{VK_COMPOSITE_ALPHA_PRE_MULTIPLIED_BIT_KHR | VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR,
                  VK_COMPOSITE_ALPHA_PRE_MULTIPLIED_BIT_KHR},
        AlphaCase{VK_COMPOSITE_ALPHA_POST_MULTIPLIED_BIT_KHR | VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR,
                  VK_COMPOSITE_ALPHA_POST_MULTIPLIED_BIT_KHR},
        AlphaCase{VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR, VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR}));

// Fields other than the three extents stay zero.
VkSurfaceCapabilitiesKHR capabilities(VkExtent2D current, VkExtent2D min, VkExtent2D max) {
    VkSurfaceCapabilitiesKHR c{};
    c.currentExtent = current;
    c.minImageExtent = min;
    c.maxImageExtent = max;
    return c;
}

TEST(ImageExtent, IsTheSurfacesCurrentExtent) {
    EXPECT_EQ(choose_image_extent(capabilities({800, 600}, {1, 1}, {4096, 4096})).width, 800u);
    EXPECT_EQ(choose_image_extent(capabilities({800, 600}, {1, 1}, {4096, 4096})).height, 600u);
}

TEST(ImageExtent, WithoutCurrentExtentTakesTheMinimum) {
    // Vulkan reports the largest uint32_t in both sides of currentExtent when the surface leaves
    // its size to the swapchain.
    constexpr uint32_t kUndecided = std::numeric_limits<uint32_t>::max();
    const VkExtent2D extent =
        choose_image_extent(capabilities({kUndecided, kUndecided}, {640, 480}, {4096, 4096}));
    EXPECT_EQ(extent.width, 640u);
    EXPECT_EQ(extent.height, 480u);
    // One side alone at the mark is a real (odd) extent.
    EXPECT_EQ(choose_image_extent(capabilities({kUndecided, 600}, {1, 1}, {1, 1})).height, 600u);
}

TEST(ImageExtent, SupportedBetweenMinimumAndMaximumInclusive) {
    const VkSurfaceCapabilitiesKHR c = capabilities({800, 600}, {100, 50}, {1024, 768});
    // Both limits belong to the range, so the exact minimum and the exact maximum pass.
    EXPECT_TRUE(extent_supported(c, {100, 50}));
    EXPECT_TRUE(extent_supported(c, {1024, 768}));
    // Each side is tested on its own: 99 is one below the minimum width while 600 fits, and 769 is
    // one above the maximum height while 800 fits.
    EXPECT_FALSE(extent_supported(c, {99, 600}));
    EXPECT_FALSE(extent_supported(c, {800, 769}));
    EXPECT_FALSE(extent_supported(c, {0, 0}));
}

struct TilesCase {
    uint32_t width;
    uint32_t height;
    TileCount tiles;
};

class WindowTilesTable : public testing::TestWithParam<TilesCase> {};

// The rows follow from tiles of 32 pixels: 600 / 32 = 18.75 gives 19, and 801 / 32 is just over 25
// and gives 26. Exact multiples gain no extra tile, and a side of zero gives zero.
TEST_P(WindowTilesTable, RoundsEachSideUp) {
    EXPECT_EQ(window_size_in_tiles(GetParam().width, GetParam().height), GetParam().tiles);
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowTilesTable,
                         testing::Values(TilesCase{800, 600, {25, 19}},
                                         TilesCase{801, 600, {26, 19}},
                                         TilesCase{1024, 768, {32, 24}},
                                         TilesCase{1000, 1, {32, 1}},
                                         TilesCase{0, 0, {0, 0}},
                                         TilesCase{4000, 3360, {125, 105}}));

}  // namespace
}  // namespace duskmire

namespace duskmire {
namespace {

TEST(MinImageCount, TwoUnlessTheSurfaceDemandsMore) {
    VkSurfaceCapabilitiesKHR c{};
    c.minImageCount = 1;
    // In Vulkan a maximum of 0 means no upper limit, so it must not be used as a cap, which would
    // turn the 2 into 0.
    c.maxImageCount = 0;
    EXPECT_EQ(choose_min_image_count(c), 2u);
    c.minImageCount = 3;  // Mesa's software presentation
    EXPECT_EQ(choose_min_image_count(c), 3u);
    c.minImageCount = 1;
    c.maxImageCount = 1;  // a surface that can only give one image
    EXPECT_EQ(choose_min_image_count(c), 1u);
    // The minimum is still 1 from above, so a roomy maximum leaves the preferred 2 alone.
    c.maxImageCount = 8;
    EXPECT_EQ(choose_min_image_count(c), 2u);
}

}  // namespace
}  // namespace duskmire
