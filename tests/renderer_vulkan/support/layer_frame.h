// The renderer's layers drawn offscreen the way the renderer draws a frame: the prep stages
// (tile and wall scans, the player's place, material texture), the mask pass, then the main
// pass cleared to dark grey as `record_frame` records it; the window's image read back.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>
#include <spng.h>

#include "engine/material_chunks/material_chunks.h"
#include "engine/tile_chunk.h"
#include "engine/wall_chunk.h"
#include "renderer_vulkan/frame_recording.h"
#include "renderer_vulkan/frame_timers.h"
#include "renderer_vulkan/gpu/framebuffer.h"
#include "renderer_vulkan/gpu/image_download.h"
#include "renderer_vulkan/mask_target.h"
#include "renderer_vulkan/render_layers.h"
#include "renderer_vulkan/swapchain_settings.h"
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

// Which of the renderer's layers a `LayerFrame` makes; by default the material and tile layers
// alone, so that the frame shows the clear colour wherever they draw nothing.
struct LayerChoice {
    bool background = false;
    bool wall = false;
    bool player = false;
    bool material = true;
    bool tile = true;
};

class LayerFrame {
public:
    // Targets of `width` × `height` pixels and the chosen layers made for that window size, in
    // the renderer's order.
    LayerFrame(HeadlessGpu& gpu, uint32_t width, uint32_t height, LayerChoice choice = {})
        : gpu_(gpu), draw_timers_(create_draw_timers()) {
        make_targets(width, height);
        const RenderContext context =
            gpu.context(static_cast<float>(width), static_cast<float>(height));
        if (choice.background) layers_.background.emplace(context);
        if (choice.wall) layers_.wall.emplace(context);
        if (choice.player) layers_.player.emplace(context);
        if (choice.material) layers_.material.emplace(context);
        if (choice.tile) layers_.tile.emplace(context, gpu::ImageView::create(mask_.image));
    }

    // A new window size, as the renderer handles it after a swapchain recreation.
    void resize(uint32_t width, uint32_t height) {
        make_targets(width, height);
        const TileCount tiles = window_size_in_tiles(width, height);
        const float w = static_cast<float>(width);
        const float h = static_cast<float>(height);
        if (layers_.background) layers_.background->set_viewport_size(w, h);
        if (layers_.tile) {
            layers_.tile->resize(tiles.width, tiles.height, w, h, *gpu_.descriptor_set_allocator,
                                 gpu::ImageView::create(mask_.image));
        }
        if (layers_.wall) layers_.wall->resize(tiles.width, tiles.height, w, h);
        if (layers_.player) layers_.player->set_viewport_size(w, h);
        if (layers_.material) {
            layers_.material->resize(w, h, *gpu_.descriptor_set_allocator,
                                     *gpu_.command_buffer_allocator, *gpu_.memory_allocator);
        }
    }

    // The prep stages of a frame.
    void scan_tiles(const VisibleArea& area, const TileMap& tiles) {
        layers_.tile->scan_pass(area, tiles);
    }
    void scan_walls(const VisibleArea& area, const WallMap& walls) {
        layers_.wall->scan_pass(area, walls);
    }
    void update_materials(const VisibleArea& area, const MaterialChunkMap& materials) {
        layers_.material->update(area, materials);
    }

    // The mask pass and the main pass (`record_frame`, as the renderer records it), waited for;
    // the window's image.
    gpu::HostImage draw() {
        const float w = static_cast<float>(width_);
        const float h = static_cast<float>(height_);
        gpu::CommandBufferBuilder mask_pass(*gpu_.command_buffer_allocator,
                                            gpu_.queue->family_index(),
                                            gpu::CommandBufferUsage::OneTimeSubmit);
        mask_pass.begin_render_pass(mask_.framebuffer, MASK_PASS_CLEAR_COLOR);
        if (layers_.material) layers_.material->draw(*gpu_.memory_allocator, w, h, mask_pass, true);
        mask_pass.end_render_pass();
        gpu::submit_and_wait(*gpu_.queue, mask_pass.build(), "mask pass");

        std::shared_ptr<gpu::CommandBuffer> main_pass =
            record_frame(draw_timers_, *gpu_.command_buffer_allocator, *gpu_.memory_allocator,
                         framebuffer_, *gpu_.queue, layers_, w, h);
        gpu::CommandBufferBuilder download(*gpu_.command_buffer_allocator,
                                           gpu_.queue->family_index(),
                                           gpu::CommandBufferUsage::OneTimeSubmit);
        std::shared_ptr<gpu::Buffer> frame =
            gpu::record_download(download, *gpu_.memory_allocator, target_);
        gpu::Expected<gpu::FenceFuture> done = gpu_.queue->submit({main_pass, download.build()});
        EXPECT_TRUE(done.has_value());
        if (done) {
            EXPECT_EQ(done->wait(), VK_SUCCESS);
        }
        return gpu::read_download(*frame, kFrameFormat, {width_, height_});
    }

    // A whole frame with the camera's corner at (camera_x, camera_y) and the player's box
    // corner at window pixel (player_x, player_y).
    gpu::HostImage render(double camera_x, double camera_y, const TileMap& tiles,
                          const MaterialChunkMap& materials, const WallMap& walls = make_wall_map(),
                          float player_x = 0.0f, float player_y = 0.0f) {
        const VisibleArea area = compute_visible_area(camera_x, camera_y, VISIBLE_MARGIN_TILES);
        if (layers_.tile) scan_tiles(area, tiles);
        if (layers_.wall) scan_walls(area, walls);
        if (layers_.player) layers_.player->set_screen_position(player_x, player_y);
        if (layers_.material) update_materials(area, materials);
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

    const MaterialLayer& material_layer() const { return *layers_.material; }
    const TileLayer& tile_layer() const { return *layers_.tile; }
    RenderLayers& layers() { return layers_; }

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
    DrawTimers draw_timers_;
    RenderLayers layers_;
};

}  // namespace duskmire::testing_support
