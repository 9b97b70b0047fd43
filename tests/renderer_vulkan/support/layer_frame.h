// The material and tile layers drawn offscreen the way the renderer draws a frame: the prep
// stages (tile scan, material texture), the mask pass, then the main pass cleared to dark grey
// with the back tiles, the materials and the front tiles; the window's image read back.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>
#include <spng.h>

#include "engine/material_chunks/material_chunks.h"
#include "engine/tile_chunk.h"
#include "renderer_vulkan/frame_recording.h"
#include "renderer_vulkan/gpu/framebuffer.h"
#include "renderer_vulkan/gpu/image_download.h"
#include "renderer_vulkan/mask_target.h"
#include "renderer_vulkan/layers/material_layer.h"
#include "renderer_vulkan/swapchain_settings.h"
#include "renderer_vulkan/layers/tile_layer.h"
#include "renderer_vulkan/visible_area.h"
#include "renderer_vulkan/support/headless_gpu.h"

namespace duskmire::testing_support {

// Writes `image` as an 8-bit RGBA PNG file.
inline void write_png(const std::filesystem::path& path, const gpu::HostImage& image) {
    spng_ctx* context = spng_ctx_new(SPNG_CTX_ENCODER);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    spng_set_png_file(context, file);
    spng_ihdr header{};
    header.width = image.width;
    header.height = image.height;
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    spng_set_ihdr(context, &header);
    EXPECT_EQ(spng_encode_image(context, image.rgba.data(), image.rgba.size(), SPNG_FMT_PNG,
                                SPNG_ENCODE_FINALIZE),
              0);
    spng_ctx_free(context);
    std::fclose(file);
}

class LayerFrame {
public:
    // Targets of `width` × `height` pixels and both layers made for that window size.
    LayerFrame(HeadlessGpu& gpu, uint32_t width, uint32_t height) : gpu_(gpu) {
        make_targets(width, height);
        const RenderContext context =
            gpu.context(static_cast<float>(width), static_cast<float>(height));
        material_layer_ = std::make_unique<MaterialLayer>(context);
        tile_layer_ = std::make_unique<TileLayer>(context, gpu::ImageView::create(mask_.image));
    }

    // A new window size, as the renderer handles it after a swapchain recreation.
    void resize(uint32_t width, uint32_t height) {
        make_targets(width, height);
        const TileCount tiles = window_size_in_tiles(width, height);
        const float w = static_cast<float>(width);
        const float h = static_cast<float>(height);
        tile_layer_->resize(tiles.width, tiles.height, w, h, *gpu_.descriptor_set_allocator,
                            gpu::ImageView::create(mask_.image));
        material_layer_->resize(w, h, *gpu_.descriptor_set_allocator,
                                *gpu_.command_buffer_allocator, *gpu_.memory_allocator);
    }

    // The two prep stages of a frame.
    void scan_tiles(const VisibleArea& area, const TileMap& tiles) {
        tile_layer_->scan_pass(area, tiles);
    }
    void update_materials(const VisibleArea& area, const MaterialChunkMap& materials) {
        material_layer_->update(area, materials);
    }

    // The mask pass and the main pass, waited for; the window's image.
    gpu::HostImage draw() {
        const float w = static_cast<float>(width_);
        const float h = static_cast<float>(height_);
        gpu::CommandBufferBuilder mask_pass(*gpu_.command_buffer_allocator,
                                            gpu_.queue->family_index(),
                                            gpu::CommandBufferUsage::OneTimeSubmit);
        mask_pass.begin_render_pass(mask_.framebuffer, MASK_PASS_CLEAR_COLOR);
        material_layer_->draw(*gpu_.memory_allocator, w, h, mask_pass, true);
        mask_pass.end_render_pass();
        gpu::submit_and_wait(*gpu_.queue, mask_pass.build(), "mask pass");

        gpu::CommandBufferBuilder main_pass(*gpu_.command_buffer_allocator,
                                            gpu_.queue->family_index(),
                                            gpu::CommandBufferUsage::OneTimeSubmit);
        main_pass.begin_render_pass(framebuffer_, MAIN_PASS_CLEAR_COLOR);
        tile_layer_->draw_back(*gpu_.memory_allocator, w, h, main_pass);
        material_layer_->draw(*gpu_.memory_allocator, w, h, main_pass, false);
        tile_layer_->draw(*gpu_.memory_allocator, w, h, main_pass);
        main_pass.end_render_pass();
        std::shared_ptr<gpu::Buffer> frame =
            gpu::record_download(main_pass, *gpu_.memory_allocator, target_);
        gpu::submit_and_wait(*gpu_.queue, main_pass.build(), "main pass");
        return gpu::read_download(*frame, kFrameFormat, {width_, height_});
    }

    // A whole frame with the camera's corner at (camera_x, camera_y).
    gpu::HostImage render(double camera_x, double camera_y, const TileMap& tiles,
                          const MaterialChunkMap& materials) {
        const VisibleArea area = compute_visible_area(camera_x, camera_y, VISIBLE_MARGIN_TILES);
        scan_tiles(area, tiles);
        update_materials(area, materials);
        return draw();
    }

    // The mask image as the last mask pass left it.
    gpu::HostImage read_mask() {
        gpu::CommandBufferBuilder builder(*gpu_.command_buffer_allocator,
                                          gpu_.queue->family_index(),
                                          gpu::CommandBufferUsage::OneTimeSubmit);
        std::shared_ptr<gpu::Buffer> buffer =
            gpu::record_download(builder, *gpu_.memory_allocator, mask_.image);
        gpu::submit_and_wait(*gpu_.queue, builder.build(), "mask read-back");
        return gpu::read_download(*buffer, kFrameFormat, {width_, height_});
    }

    const MaterialLayer& material_layer() const { return *material_layer_; }
    const TileLayer& tile_layer() const { return *tile_layer_; }

private:
    void make_targets(uint32_t width, uint32_t height) {
        width_ = width;
        height_ = height;
        mask_ = create_mask_target(*gpu_.memory_allocator, width, height, gpu_.render_pass,
                                   VK_IMAGE_USAGE_TRANSFER_SRC_BIT);
        target_ = gpu::Image::create(
            *gpu_.memory_allocator,
            {kFrameFormat,
             {width, height},
             VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT});
        framebuffer_ = gpu::Framebuffer::create(gpu_.render_pass, gpu::ImageView::create(target_));
    }

    HeadlessGpu& gpu_;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    MaskTarget mask_;
    std::shared_ptr<gpu::Image> target_;
    std::shared_ptr<gpu::Framebuffer> framebuffer_;
    std::unique_ptr<MaterialLayer> material_layer_;
    std::unique_ptr<TileLayer> tile_layer_;
};

}  // namespace duskmire::testing_support
