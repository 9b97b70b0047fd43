/*
 * Packs pictures of different sizes into equally sized layers in memory, then records their upload
 * as one array image. The vector's order becomes the layer order, for the pixels and the scales
 * alike.
 */
#include "renderer_vulkan/picture_stack.h"

#include <algorithm>
#include <cstddef>
#include <span>

#include "renderer_vulkan/gpu/buffer.h"

namespace duskmire {

PictureStack stack_pictures(const std::vector<Picture>& pictures) {
    PictureStack stack;
    stack.layers = static_cast<uint32_t>(pictures.size());
    for (const Picture& picture : pictures) {
        stack.width = std::max(stack.width, picture.width);
        stack.height = std::max(stack.height, picture.height);
    }
    // Widened to size_t before multiplying, so large stacks do not wrap in 32 bits.
    const size_t layer_bytes = size_t{stack.width} * stack.height * 4;
    // The zero fill is the transparent padding; the loop below writes only the pictures' own rows.
    stack.rgba.assign(layer_bytes * stack.layers, 0);
    stack.scales.reserve(pictures.size());
    for (size_t layer = 0; layer < pictures.size(); ++layer) {
        const Picture& picture = pictures[layer];
        const size_t row_bytes = size_t{picture.width} * 4;
        for (uint32_t row = 0; row < picture.height; ++row) {
            const auto source = picture.rgba.begin() + static_cast<ptrdiff_t>(row * row_bytes);
            // Rows are packed in the source but spaced by the layer's width in the target. For 2 ×
            // 1 and 4 × 3 pictures a layer takes 48 bytes, and row 1 of layer 1 starts at 48 + 16
            // = 64.
            const size_t target = layer * layer_bytes + size_t{row} * stack.width * 4;
            std::copy_n(source, row_bytes, stack.rgba.begin() + static_cast<ptrdiff_t>(target));
        }
        // In that example layer 0 gets the scales 0.5 and 1/3, and layer 1 gets 1 and 1.
        stack.scales.push_back({static_cast<float>(picture.width) / static_cast<float>(stack.width),
                                static_cast<float>(picture.height) /
                                    static_cast<float>(stack.height)});
    }
    return stack;
}

std::shared_ptr<gpu::ImageView> upload_picture_stack(gpu::CommandBufferBuilder& builder,
                                                     gpu::MemoryAllocator& allocator,
                                                     const PictureStack& stack) {
    std::shared_ptr<gpu::Buffer> staging = gpu::Buffer::from_data<uint8_t>(
        allocator, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, std::span<const uint8_t>(stack.rgba));
    std::shared_ptr<gpu::Image> image = gpu::Image::create(
        allocator, {VK_FORMAT_R8G8B8A8_SRGB,
                    {stack.width, stack.height},
                    VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT,
                    stack.layers});
    builder.copy_buffer_to_image(std::move(staging), image);
    return gpu::ImageView::create(std::move(image));
}

}  // namespace duskmire
