/*
 * Builds text for Vulkan values by lookup and joining, with one constant table as its only lasting
 * data. Single enum values go through switches that fall back to the number, so an unlisted value
 * still shows up in the text. Flag words are matched against pairs of flag and name. The
 * capabilities text combines these lookups with two special values that Vulkan uses for "no limit"
 * and "not decided".
 */
#include "renderer_vulkan/vulkan_text.h"

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace duskmire {

namespace {

// Walks the table rather than the bits, so the output follows table order and a bit with no entry
// leaves no trace. With the transform table, flags 0x101 give "[Identity, Inherit]"; zero gives
// "[]".
template <class Flag>
std::string flag_list(uint32_t flags, const std::vector<std::pair<Flag, const char*>>& names) {
    std::string text = "[";
    bool first = true;
    for (const auto& [flag, name] : names) {
        if ((flags & static_cast<uint32_t>(flag)) == 0) continue;
        // The separator depends on whether a name was already written, not on the table position,
        // because leading entries may be skipped.
        if (!first) text += ", ";
        text += name;
        first = false;
    }
    return text + "]";
}

std::string extent_text(VkExtent2D extent) {
    return "[" + std::to_string(extent.width) + ", " + std::to_string(extent.height) + "]";
}

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// One table serves both the supported set and the current transform, which keeps their names
// alike.
const std::vector<std::pair<VkSurfaceTransformFlagBitsKHR, const char*>>& transform_names() {
    static const std::vector<std::pair<VkSurfaceTransformFlagBitsKHR, const char*>> names{
        {VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR, "Identity"},
        {VK_SURFACE_TRANSFORM_ROTATE_90_BIT_KHR, "Rotate90"},
        {VK_SURFACE_TRANSFORM_ROTATE_180_BIT_KHR, "Rotate180"},
        {VK_SURFACE_TRANSFORM_ROTATE_270_BIT_KHR, "Rotate270"},
        {VK_SURFACE_TRANSFORM_HORIZONTAL_MIRROR_BIT_KHR, "HorizontalMirror"},
        {VK_SURFACE_TRANSFORM_HORIZONTAL_MIRROR_ROTATE_90_BIT_KHR, "HorizontalMirrorRotate90"},
        {VK_SURFACE_TRANSFORM_HORIZONTAL_MIRROR_ROTATE_180_BIT_KHR, "HorizontalMirrorRotate180"},
        {VK_SURFACE_TRANSFORM_HORIZONTAL_MIRROR_ROTATE_270_BIT_KHR, "HorizontalMirrorRotate270"},
        {VK_SURFACE_TRANSFORM_INHERIT_BIT_KHR, "Inherit"},
    };
    return names;
}

}  // namespace

std::string format_name(VkFormat format) {
    switch (format) {
        case VK_FORMAT_B8G8R8A8_SRGB: return "B8G8R8A8_SRGB";
        case VK_FORMAT_B8G8R8A8_UNORM: return "B8G8R8A8_UNORM";
        case VK_FORMAT_R8G8B8A8_SRGB: return "R8G8B8A8_SRGB";
        case VK_FORMAT_R8G8B8A8_UNORM: return "R8G8B8A8_UNORM";
        case VK_FORMAT_A8B8G8R8_SRGB_PACK32: return "A8B8G8R8_SRGB_PACK32";
        case VK_FORMAT_A8B8G8R8_UNORM_PACK32: return "A8B8G8R8_UNORM_PACK32";
        case VK_FORMAT_A2R10G10B10_UNORM_PACK32: return "A2R10G10B10_UNORM_PACK32";
        case VK_FORMAT_A2B10G10R10_UNORM_PACK32: return "A2B10G10R10_UNORM_PACK32";
        case VK_FORMAT_R16G16B16A16_SFLOAT: return "R16G16B16A16_SFLOAT";
        case VK_FORMAT_R5G6B5_UNORM_PACK16: return "R5G6B5_UNORM_PACK16";
        case VK_FORMAT_B5G6R5_UNORM_PACK16: return "B5G6R5_UNORM_PACK16";
        // The number keeps unnamed formats apart: VK_FORMAT_UNDEFINED, which is 0, reads
        // "Format(0)".
        default: return "Format(" + std::to_string(static_cast<int>(format)) + ")";
    }
}

std::string color_space_name(VkColorSpaceKHR color_space) {
    switch (color_space) {
        case VK_COLOR_SPACE_SRGB_NONLINEAR_KHR: return "SrgbNonLinear";
        case VK_COLOR_SPACE_EXTENDED_SRGB_LINEAR_EXT: return "ExtendedSrgbLinear";
        case VK_COLOR_SPACE_EXTENDED_SRGB_NONLINEAR_EXT: return "ExtendedSrgbNonLinear";
        case VK_COLOR_SPACE_PASS_THROUGH_EXT: return "PassThrough";
        default: return "ColorSpace(" + std::to_string(static_cast<int>(color_space)) + ")";
    }
}

std::string to_string(const VkSurfaceCapabilitiesKHR& c) {
    constexpr uint32_t kUndecided = std::numeric_limits<uint32_t>::max();
    // Vulkan sets both sides to 0xFFFFFFFF when the swapchain is to decide the surface size, and
    // that prints as None. One side alone at that value still prints as a size.
    const bool has_current =
        !(c.currentExtent.width == kUndecided && c.currentExtent.height == kUndecided);
    std::string current_transform = "Identity";
    for (const auto& [flag, name] : transform_names()) {
        // The current transform is a single bit, so it is compared whole instead of masked.
        if (c.currentTransform == flag) current_transform = name;
    }
    // A maximum image count of 0 means no upper limit in Vulkan, hence None rather than Some(0).
    // The two flag lists written in place name their enum type because a braced list gives the
    // compiler nothing to deduce it from.
    return "SurfaceCapabilities { min_image_count: " + std::to_string(c.minImageCount) +
           ", max_image_count: " +
           (c.maxImageCount == 0 ? std::string("None")
                                 : "Some(" + std::to_string(c.maxImageCount) + ")") +
           ", current_extent: " +
           (has_current ? "Some(" + extent_text(c.currentExtent) + ")" : std::string("None")) +
           ", min_image_extent: " + extent_text(c.minImageExtent) +
           ", max_image_extent: " + extent_text(c.maxImageExtent) +
           ", max_image_array_layers: " + std::to_string(c.maxImageArrayLayers) +
           ", supported_transforms: " + flag_list(c.supportedTransforms, transform_names()) +
           ", current_transform: " + current_transform + ", supported_composite_alpha: " +
           flag_list<VkCompositeAlphaFlagBitsKHR>(
               c.supportedCompositeAlpha,
               {{VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR, "Opaque"},
                {VK_COMPOSITE_ALPHA_PRE_MULTIPLIED_BIT_KHR, "PreMultiplied"},
                {VK_COMPOSITE_ALPHA_POST_MULTIPLIED_BIT_KHR, "PostMultiplied"},
                {VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR, "Inherit"}}) +
           ", supported_usage_flags: " +
           flag_list<VkImageUsageFlagBits>(
               c.supportedUsageFlags,
               {{VK_IMAGE_USAGE_TRANSFER_SRC_BIT, "TransferSrc"},
                {VK_IMAGE_USAGE_TRANSFER_DST_BIT, "TransferDst"},
                {VK_IMAGE_USAGE_SAMPLED_BIT, "Sampled"},
                {VK_IMAGE_USAGE_STORAGE_BIT, "Storage"},
                {VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT, "ColorAttachment"},
                {VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT, "DepthStencilAttachment"},
                {VK_IMAGE_USAGE_TRANSIENT_ATTACHMENT_BIT, "TransientAttachment"},
                {VK_IMAGE_USAGE_INPUT_ATTACHMENT_BIT, "InputAttachment"}}) +
           " }";
}

std::string surface_formats_text(std::span<const VkSurfaceFormatKHR> formats) {
    std::string text = "[";
    for (size_t i = 0; i < formats.size(); ++i) {
        // Every entry is printed, so here the index can decide on the separator, unlike in
        // flag_list. An empty span gives "[]".
        if (i > 0) text += ", ";
        text += "(" + format_name(formats[i].format) + ", " +
                color_space_name(formats[i].colorSpace) + ")";
    }
    return text + "]";
}

}  // namespace duskmire
