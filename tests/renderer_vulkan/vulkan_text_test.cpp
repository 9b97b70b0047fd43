/*
 * Pins the exact texts made from Vulkan values for messages: formats, colour spaces, surface
 * capabilities and result codes. Values without a name fall back to their number, and Vulkan's
 * special values for "no limit" and "no fixed size" are shown as None. The last test covers
 * gpu::check, which ends the process with such a result name. No device is needed, since the
 * structures are filled by hand.
 */
#include "renderer_vulkan/vulkan_text.h"

#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "renderer_vulkan/gpu/result.h"

namespace duskmire {
namespace {

TEST(VulkanText, NamesFormatsAndColourSpaces) {
    EXPECT_EQ(format_name(VK_FORMAT_B8G8R8A8_SRGB), "B8G8R8A8_SRGB");
    EXPECT_EQ(format_name(VK_FORMAT_R8G8B8A8_UNORM), "R8G8B8A8_UNORM");
    // A format without a name of its own is shown by its enum value, which is 126 for this one.
    EXPECT_EQ(format_name(VK_FORMAT_D32_SFLOAT), "Format(126)");
    EXPECT_EQ(color_space_name(VK_COLOR_SPACE_SRGB_NONLINEAR_KHR), "SrgbNonLinear");
}

TEST(VulkanText, ListsSurfaceFormatsInOrder) {
    const std::vector<VkSurfaceFormatKHR> formats{
        {VK_FORMAT_B8G8R8A8_SRGB, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR},
        {VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR}};
    EXPECT_EQ(surface_formats_text(formats),
              "[(B8G8R8A8_SRGB, SrgbNonLinear), (B8G8R8A8_UNORM, SrgbNonLinear)]");
    EXPECT_EQ(surface_formats_text({}), "[]");
}

TEST(VulkanText, DumpsSurfaceCapabilities) {
    VkSurfaceCapabilitiesKHR c{};
    c.minImageCount = 3;
    // In Vulkan a maximum of 0 means that there is no upper limit, hence "None" in the text and
    // not 0.
    c.maxImageCount = 0;
    c.currentExtent = {800, 600};
    c.minImageExtent = {800, 600};
    c.maxImageExtent = {800, 600};
    c.maxImageArrayLayers = 1;
    c.supportedTransforms = VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR;
    c.currentTransform = VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR;
    // Set flags are listed from the lowest bit up, so Opaque comes before Inherit.
    c.supportedCompositeAlpha =
        VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR | VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR;
    c.supportedUsageFlags = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    EXPECT_EQ(to_string(c),
              "SurfaceCapabilities { min_image_count: 3, max_image_count: None, current_extent: "
              "Some([800, 600]), min_image_extent: [800, 600], max_image_extent: [800, 600], "
              "max_image_array_layers: 1, supported_transforms: [Identity], current_transform: "
              "Identity, supported_composite_alpha: [Opaque, Inherit], supported_usage_flags: "
              "[TransferSrc, ColorAttachment] }");

    c.maxImageCount = 8;
    // Both sides at the largest uint32_t is Vulkan's sign that the swapchain decides the surface's
    // size, so no extent is printed.
    c.currentExtent = {std::numeric_limits<uint32_t>::max(), std::numeric_limits<uint32_t>::max()};
    const std::string text = to_string(c);
    EXPECT_NE(text.find("max_image_count: Some(8)"), std::string::npos);
    EXPECT_NE(text.find("current_extent: None"), std::string::npos);
}

TEST(VulkanResult, NamesResults) {
    EXPECT_EQ(gpu::result_name(VK_ERROR_OUT_OF_DATE_KHR), "OutOfDate");
    EXPECT_EQ(gpu::result_name(VK_ERROR_DEVICE_LOST), "DeviceLost");
    EXPECT_EQ(gpu::result_name(VK_ERROR_SURFACE_LOST_KHR), "SurfaceLost");
    EXPECT_EQ(gpu::result_name(VK_ERROR_OUT_OF_DEVICE_MEMORY), "OutOfDeviceMemory");
    EXPECT_EQ(gpu::result_name(VK_SUBOPTIMAL_KHR), "Suboptimal");
    // A code outside the known ones must still give a readable text with its number.
    EXPECT_EQ(gpu::result_name(static_cast<VkResult>(-12345)), "VkResult(-12345)");
}

TEST(VulkanResultDeathTest, CheckStopsOnFailuresOnly) {
    gpu::check(VK_SUCCESS, "Fine");
    // Suboptimal is a positive code, a success in Vulkan: the image can still be presented, so
    // check has to return.
    gpu::check(VK_SUBOPTIMAL_KHR, "Fine");
    EXPECT_DEATH(gpu::check(VK_ERROR_DEVICE_LOST, "Could not do it"), "Could not do it: DeviceLost");
}

}  // namespace
}  // namespace duskmire
