// The seams the drawing layers are built on: a layer made from the renderer's RenderContext
// with embedded shaders, a PositionVertex quad, PushConstantData and a picture from
// load_texture, drawn into a target of the render pass. Asserts on the read-back pixels.
#include <gtest/gtest.h>

#include "render/render_harness.h"
#include "render/textured_quad_layer.h"
#include "renderer_vulkan/frame_recording.h"
#include "renderer_vulkan/gpu/image_download.h"
#include "renderer_vulkan/gpu/queue.h"
#include "renderer_vulkan/load_texture.h"
#include "renderer_vulkan/mask_target.h"
#include "renderer_vulkan/vulkan_renderer.h"

namespace duskmire {
namespace {

using render_test::capturing;
using render_test::count_texels_off;
using render_test::rgba;
using render_test::srgb_byte;

const uint32_t kDarkGrey = rgba(srgb_byte(0.1f), srgb_byte(0.1f), srgb_byte(0.1f), 255);
constexpr uint32_t kWidth = 800;
constexpr uint32_t kHeight = 600;

gpu::CommandBufferBuilder one_time_builder(const RenderContext& context) {
    return gpu::CommandBufferBuilder(*context.command_buffer_allocator,
                                     context.queue->family_index(),
                                     gpu::CommandBufferUsage::OneTimeSubmit);
}

// Clears a window-sized target of the render pass, lets `layer` draw into it (after
// `before_pass` has recorded into the same command buffer) and reads the target back.
template <class BeforePass>
gpu::HostImage draw_layer(const RenderContext& context, const render_test::TexturedQuadLayer& layer,
                          BeforePass&& before_pass) {
    const MaskTarget target = create_mask_target(*context.memory_allocator, kWidth, kHeight,
                                                 context.render_pass,
                                                 VK_IMAGE_USAGE_TRANSFER_SRC_BIT);
    gpu::CommandBufferBuilder builder = one_time_builder(context);
    before_pass(builder);
    builder.begin_render_pass(target.framebuffer, MAIN_PASS_CLEAR_COLOR);
    layer.draw(*context.memory_allocator, static_cast<float>(kWidth), static_cast<float>(kHeight),
               builder);
    builder.end_render_pass();
    const std::shared_ptr<gpu::Buffer> pixels =
        gpu::record_download(builder, *context.memory_allocator, target.image);
    gpu::submit_and_wait(*context.queue, builder.build(), "draw the layer");
    return gpu::read_download(*pixels, target.image->format(), target.image->extent());
}

gpu::HostImage draw_layer(const RenderContext& context, const render_test::TexturedQuadLayer& layer) {
    return draw_layer(context, layer, [](gpu::CommandBufferBuilder&) {});
}

TEST(LayerSeam, TexturedQuadCoversExactlyItsPixels) {
    VulkanRenderer renderer(1, capturing());
    const RenderContext context = renderer.render_context();

    // Red, green / blue, half-transparent white: each texel covers a 100 × 50 quarter.
    const Picture picture{2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128}};
    gpu::CommandBufferBuilder upload = one_time_builder(context);
    std::shared_ptr<gpu::ImageView> texture =
        upload_texture(upload, *context.memory_allocator, picture);
    gpu::submit_and_wait(*context.queue, upload.build(), "upload the picture");

    render_test::TexturedQuadLayer layer(context, texture);
    layer.place(100, 50, 200, 100);
    const gpu::HostImage image = draw_layer(context, layer);
    render_test::write_png(render_test::test_dir() / "quad.png", image);

    EXPECT_EQ(count_texels_off(image, rgba(255, 0, 0, 255), 0, 100, 50, 200, 100), 0u);
    EXPECT_EQ(count_texels_off(image, rgba(0, 255, 0, 255), 0, 200, 50, 300, 100), 0u);
    EXPECT_EQ(count_texels_off(image, rgba(0, 0, 255, 255), 0, 100, 100, 200, 150), 0u);
    // Alpha blending over the dark grey, in linear space; alpha blends with itself.
    const float a = 128.0f / 255.0f;
    const uint8_t blended = srgb_byte(1.0f * a + 0.1f * (1.0f - a));
    const auto blended_alpha = static_cast<uint8_t>(std::lround((a * a + (1.0f - a)) * 255.0f));
    EXPECT_EQ(count_texels_off(image, rgba(blended, blended, blended, blended_alpha), 1, 200, 100,
                               300, 150),
              0u)
        << render_test::texel_text(image.texel(250, 125));

    // Nothing outside the rectangle.
    const size_t outside = count_texels_off(image, kDarkGrey, 1, 0, 0, kWidth, 50) +
                           count_texels_off(image, kDarkGrey, 1, 0, 150, kWidth, kHeight) +
                           count_texels_off(image, kDarkGrey, 1, 0, 50, 100, 150) +
                           count_texels_off(image, kDarkGrey, 1, 300, 50, kWidth, 150);
    EXPECT_EQ(outside, 0u);
}

TEST(LayerSeam, PictureUploadedInTheSameCommandBufferIsReadyForThePass) {
    VulkanRenderer renderer(1, capturing());
    const RenderContext context = renderer.render_context();

    // The copy is recorded before the pass in the same command buffer; the recorder must move
    // the picture to the sampled layout before the pass begins.
    gpu::CommandBufferBuilder setup = one_time_builder(context);
    const std::shared_ptr<gpu::Image> picture_image = gpu::Image::create(
        *context.memory_allocator,
        {VK_FORMAT_R8G8B8A8_SRGB, {1, 1}, VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT});
    render_test::TexturedQuadLayer layer(context, gpu::ImageView::create(picture_image));
    layer.place(0, 0, kWidth, kHeight);
    const std::vector<uint8_t> magenta{255, 0, 255, 255};
    const gpu::HostImage image = draw_layer(context, layer, [&](gpu::CommandBufferBuilder& builder) {
        builder.copy_buffer_to_image(
            gpu::Buffer::from_data<uint8_t>(*context.memory_allocator,
                                            VK_BUFFER_USAGE_TRANSFER_SRC_BIT, std::span(magenta)),
            picture_image);
    });
    EXPECT_EQ(count_texels_off(image, rgba(255, 0, 255, 255), 0), 0u)
        << render_test::texel_text(image.texel(0, 0));
}

TEST(LayerSeam, LoadedPictureKeepsItsColoursOneToOne) {
    VulkanRenderer renderer(1, capturing());
    const RenderContext context = renderer.render_context();
    const std::string path = "sprites/torch-1.png";
    const Picture picture = read_picture(path);

    gpu::CommandBufferBuilder upload = one_time_builder(context);
    std::shared_ptr<gpu::ImageView> texture = load_texture(upload, *context.memory_allocator, path);
    gpu::submit_and_wait(*context.queue, upload.build(), "upload the picture");
    EXPECT_EQ(texture->image()->extent().width, picture.width);
    EXPECT_EQ(texture->image()->format(), VK_FORMAT_R8G8B8A8_SRGB);

    render_test::TexturedQuadLayer layer(context, texture);
    layer.place(10, 20, static_cast<float>(picture.width), static_cast<float>(picture.height));
    const gpu::HostImage image = draw_layer(context, layer);
    render_test::write_png(render_test::test_dir() / "torch.png", image);

    // Opaque pixels come out as they are in the file (sRGB in, sRGB out).
    size_t opaque = 0;
    size_t off = 0;
    for (uint32_t y = 0; y < picture.height; ++y) {
        for (uint32_t x = 0; x < picture.width; ++x) {
            const uint8_t* p = &picture.rgba[(y * picture.width + x) * 4];
            if (p[3] != 255) continue;
            ++opaque;
            if (!render_test::texel_near(image.texel(10 + x, 20 + y), rgba(p[0], p[1], p[2], 255), 1)) {
                ++off;
            }
        }
    }
    EXPECT_GT(opaque, 0u);
    EXPECT_EQ(off, 0u);
}

}  // namespace
}  // namespace duskmire
