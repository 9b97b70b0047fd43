// Draws the material and tile layers offscreen on the first Vulkan device (Mesa's software
// rasteriser in CI), in the frame's order: mask pass, then the main pass with the back tiles,
// the materials and the front tiles; reads the images back and checks pixels. The validation
// layer is on, and any message it sends fails the test.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/material_chunks/material_chunks.h"
#include "engine/material_color.h"
#include "engine/tile_chunk.h"
#include "renderer_vulkan/gpu/image_download.h"
#include "renderer_vulkan/load_texture.h"
#include "renderer_vulkan/support/gpu_suite.h"
#include "renderer_vulkan/support/layer_frame.h"
#include "renderer_vulkan/support/pixels.h"

namespace duskmire {
namespace {

constexpr uint32_t kWidth = 480;
constexpr uint32_t kHeight = 160;
using testing_support::LayerFrame;
using testing_support::run_folder;
using testing_support::validation_messages;
using namespace testing_support::pixels;

class LayerRendering : public testing_support::GpuSuite {
protected:
    void SetUp() override {
        GpuSuite::SetUp();
        frame_ = std::make_unique<LayerFrame>(*gpu_, kWidth, kHeight);
        tiles_.insert({0, 0}, TileChunk({0, 0}));
        materials_.insert({0, 0}, MaterialChunk(0, 0));
    }

    void put_tile(int64_t x, int64_t y, TileType type, uint8_t style,
                  TileMask mask = TileMask::no()) {
        *get_tile_mut(tiles_, {x, y}) = Tile{type, style, mask};
    }

    // Fills the cells of the rectangle (in cells) with `material`.
    void put_cells(int64_t x0, int64_t y0, int64_t w, int64_t h, Material material) {
        for (int64_t y = y0; y < y0 + h; ++y) {
            for (int64_t x = x0; x < x0 + w; ++x) {
                MaterialChunk* chunk = materials_.get_at(x, y);
                chunk->cells[WorldMaterialPosition{x, y}
                                 .to_chunk_material_position(chunk->origin())
                                 .index()] = make_cell(material, UpdateState::NotUpdatedYet);
            }
        }
    }

    // One frame with the camera's corner at (camera_x, camera_y).
    gpu::HostImage render(double camera_x = 0.0, double camera_y = 0.0) {
        return frame_->render(camera_x, camera_y, tiles_, materials_);
    }

    std::unique_ptr<LayerFrame> frame_;
    TileMap tiles_ = make_tile_map();
    MaterialChunkMap materials_{material_chunk_key};
};

// The checker itself: a buffer of no bytes is an API error that the layer reports.
TEST_F(LayerRendering, ValidationMessagesAreCaught) {
    VkBufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    info.size = 0;
    info.usage = VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;
    VkBuffer buffer = VK_NULL_HANDLE;
    vkCreateBuffer(gpu_->device->handle(), &info, nullptr, &buffer);
    if (buffer != VK_NULL_HANDLE) vkDestroyBuffer(gpu_->device->handle(), buffer, nullptr);
    EXPECT_FALSE(validation_messages().empty());
    validation_messages().clear();
}

// Synchronisation checks are on: two copies into one image without a barrier between them.
TEST_F(LayerRendering, SynchronisationHazardsAreCaught) {
    std::shared_ptr<gpu::Image> image = gpu::Image::create(
        *gpu_->memory_allocator,
        {VK_FORMAT_R8G8B8A8_SRGB, {4, 4}, VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT});
    std::shared_ptr<gpu::Buffer> texels = gpu::Buffer::create(
        *gpu_->memory_allocator, 64, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, gpu::MemoryUsage::Upload);
    const std::shared_ptr<gpu::CommandPool>& pool =
        gpu_->command_buffer_allocator->pool(gpu_->queue->family_index());
    const VkCommandBuffer command_buffer = pool->take();
    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    vkBeginCommandBuffer(command_buffer, &begin);
    VkImageMemoryBarrier to_copy{};
    to_copy.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    to_copy.dstAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    to_copy.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    to_copy.newLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    to_copy.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    to_copy.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    to_copy.image = image->handle();
    to_copy.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    vkCmdPipelineBarrier(command_buffer, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT,
                         VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0, nullptr, 1, &to_copy);
    VkBufferImageCopy region{};
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageExtent = {4, 4, 1};
    for (int copy = 0; copy < 2; ++copy) {
        vkCmdCopyBufferToImage(command_buffer, texels->handle(), image->handle(),
                               VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
    }
    vkEndCommandBuffer(command_buffer);
    pool->give_back(command_buffer);
    const bool hazard = std::any_of(
        validation_messages().begin(), validation_messages().end(),
        [](const std::string& message) { return message.find("WRITE-AFTER-WRITE") != std::string::npos; });
    EXPECT_TRUE(hazard);
    validation_messages().clear();
}

const Material kWater = Material::water({FlowDirection::Left});
const Material kStone = Material::plain(MaterialTag::Stone);
const Material kMask = Material::plain(MaterialTag::MaskKeep);

TEST_F(LayerRendering, BlocksShowTheirFrameWhereTheTileLies) {
    put_tile(1, 1, TileType::dirt(BlockShape::Alone), 13);
    put_tile(3, 1, TileType::dirt(BlockShape::EndBottom), 19);
    put_tile(5, 1, TileType::grass(GrassShape::Middle), 14);
    put_tile(7, 1, TileType::stone(BlockShape::Top), 3);
    put_tile(9, 1, TileType::wood(BlockShape::Left), 1);
    const gpu::HostImage frame = render();

    EXPECT_TRUE(shows_frame(frame, read_picture("sprites/dirt-1.png"), 20, 13, {32, 32}));
    EXPECT_TRUE(shows_frame(frame, read_picture("sprites/dirt-1.png"), 20, 19, {96, 32}));
    EXPECT_TRUE(shows_frame(frame, read_picture("sprites/grass-1.png"), 22, 14, {160, 32}));
    EXPECT_TRUE(shows_frame(frame, read_picture("sprites/stone-1.png"), 20, 3, {224, 32}));
    EXPECT_TRUE(shows_frame(frame, read_picture("sprites/wood-1.png"), 20, 1, {288, 32}));
    EXPECT_TRUE(shows_grey(frame, 64, 32, 32, 32));  // tile (2, 1) is empty
    EXPECT_TRUE(shows_grey(frame, 0, 0, kWidth, 32));
}

// Every style of every kind shows its own frame of the kind's strip (a picture of them all is
// left in the build folder's screenshots/).
TEST_F(LayerRendering, EveryStyleShowsItsFrame) {
    constexpr uint32_t kFrameCounts[] = {0, 20, 22, 20, 20, 3};
    const char* const kStrips[] = {"", "sprites/dirt-1.png", "sprites/grass-1.png",
                                   "sprites/wood-1.png", "sprites/stone-1.png",
                                   "sprites/torch-1.png"};
    frame_ = std::make_unique<LayerFrame>(*gpu_, 1440, 352);
    for (uint32_t kind = 1; kind <= 5; ++kind) {
        for (uint32_t style = 0; style < kFrameCounts[kind]; ++style) {
            put_tile(1 + 2 * style, 2 * kind - 1, {static_cast<TileKind>(kind), 0},
                     static_cast<uint8_t>(style));
        }
    }
    const gpu::HostImage image = render();
    const std::filesystem::path folder = run_folder().parent_path() / "screenshots";
    std::filesystem::create_directories(folder);
    testing_support::write_png(folder / "tile-strips.png", image);
    for (uint32_t kind = 1; kind <= 5; ++kind) {
        const Picture strip = read_picture(kStrips[kind]);
        for (uint32_t style = 0; style < kFrameCounts[kind]; ++style) {
            EXPECT_TRUE(shows_frame(image, strip, kFrameCounts[kind], style,
                                    {32 + 64 * style, 64 * kind - 32}))
                << "kind " << kind << ", style " << style;
        }
    }
}

TEST_F(LayerRendering, TorchIsDrawnBehindMaterialsAndBlocksInFront) {
    put_tile(1, 1, TileType::torch(TorchAttachment::Alone), 0);
    put_tile(3, 1, TileType::stone(BlockShape::Alone), 13);
    // Stone cells over the right half of both tiles.
    put_cells(12, 8, 4, 8, kStone);
    put_cells(28, 8, 4, 8, kStone);
    const gpu::HostImage frame = render();

    const Picture torch = read_picture("sprites/torch-1.png");
    const Picture stone = read_picture("sprites/stone-1.png");
    const std::array<float, 3> stone_cells = linear_color(material_color(kStone));
    EXPECT_TRUE(shows_frame(frame, torch, 3, 0, {32, 32, kClearGrey, 0, 16}));
    for (uint32_t y = 32; y < 64; ++y) {
        for (uint32_t x = 48; x < 64; ++x) {
            ASSERT_TRUE(near(frame, x, y, blend_over(material_color(kStone), kClearGrey)));
        }
    }
    EXPECT_TRUE(shows_frame(frame, stone, 20, 13, {96, 32, kClearGrey, 0, 16}));
    EXPECT_TRUE(shows_frame(frame, stone, 20, 13, {96, 32, stone_cells, 16, 16}));
}

TEST_F(LayerRendering, WaterIsBlendedOverTheBackground) {
    put_cells(40, 8, 8, 8, kWater);  // tile (5, 1)
    const gpu::HostImage frame = render();

    const Rgb water = blend_over(material_color(kWater), kClearGrey);
    for (uint32_t y = 32; y < 64; y += 5) {
        for (uint32_t x = 160; x < 192; x += 5) EXPECT_TRUE(near(frame, x, y, water));
    }
    EXPECT_TRUE(shows_grey(frame, 192, 32, 4, 32));
    EXPECT_TRUE(shows_grey(frame, 156, 32, 4, 32));
}

TEST_F(LayerRendering, MaskedTileShowsOnlyOverItsMaskCells) {
    const Picture stone = read_picture("sprites/stone-1.png");
    // Masked stone with mask cells under its left half only.
    put_tile(1, 1, TileType::stone(BlockShape::Alone), 13, TileMask::amount(64));
    put_cells(8, 8, 4, 8, kMask);
    // Masked stone without mask cells.
    put_tile(3, 1, TileType::stone(BlockShape::Alone), 13, TileMask::amount(64));
    // Unmasked stone over mask cells in its top half.
    put_tile(5, 1, TileType::stone(BlockShape::Alone), 13);
    put_cells(40, 8, 8, 4, kMask);
    // Mask cells with no tile over them.
    put_cells(56, 8, 8, 8, kMask);
    const gpu::HostImage frame = render();

    EXPECT_TRUE(shows_frame(frame, stone, 20, 13, {32, 32, kClearGrey, 0, 16}));
    EXPECT_TRUE(shows_grey(frame, 48, 32, 16, 32));
    EXPECT_TRUE(shows_grey(frame, 96, 32, 32, 32));
    EXPECT_TRUE(shows_frame(frame, stone, 20, 13, {160, 32}));
    // Mask cells are invisible in the main pass.
    EXPECT_TRUE(shows_grey(frame, 224, 32, 32, 32));

    // In the mask image they are opaque pure blue; everything else stays transparent.
    const gpu::HostImage mask = frame_->read_mask();
    for (const uint32_t x : {32u, 47u, 160u, 224u, 255u}) EXPECT_EQ(mask.texel(x, 32), 0xffff0000u);
    EXPECT_EQ(mask.texel(48, 32), 0u);
    EXPECT_EQ(mask.texel(160, 48), 0u);
    EXPECT_EQ(mask.texel(300, 100), 0u);
}

TEST_F(LayerRendering, MissingChunksDrawNothingAndTheViewFollowsTheCamera) {
    put_tile(0, 0, TileType::dirt(BlockShape::Alone), 13);
    put_cells(0, 0, 8, 8, kStone);
    put_cells(8, 0, 8, 8, kWater);
    // The camera 64 pixels left of and above the world's origin: the chunks at negative
    // positions are missing.
    const gpu::HostImage frame = render(-64.0, -64.0);
    EXPECT_TRUE(shows_grey(frame, 0, 0, kWidth, 64));
    EXPECT_TRUE(shows_grey(frame, 0, 0, 64, kHeight));
    const Picture dirt = read_picture("sprites/dirt-1.png");
    const std::array<float, 3> stone_cells = linear_color(material_color(kStone));
    const Rgb water = blend_over(material_color(kWater), kClearGrey);
    EXPECT_TRUE(shows_frame(frame, dirt, 20, 13, {64, 64, stone_cells}));
    EXPECT_TRUE(near(frame, 100, 70, water));
    EXPECT_TRUE(near(frame, 128, 70, kGrey));

    // Half a tile further right, the tile and the cells move with the view.
    const gpu::HostImage moved = render(-48.0, -64.0);
    EXPECT_TRUE(shows_frame(moved, dirt, 20, 13, {48, 64, stone_cells}));
    EXPECT_TRUE(near(moved, 84, 70, water));
    EXPECT_TRUE(near(moved, 111, 70, water));
    EXPECT_TRUE(near(moved, 112, 70, kGrey));
    EXPECT_TRUE(shows_grey(moved, 0, 0, 48, kHeight));
}

TEST_F(LayerRendering, ResizedLayersDrawTheNewSize) {
    put_cells(0, 0, 1024, 60, kStone);
    put_tile(20, 5, TileType::dirt(BlockShape::Alone), 13);
    gpu::HostImage frame = render();
    const Rgb stone = blend_over(material_color(kStone), kClearGrey);
    EXPECT_TRUE(near(frame, kWidth - 1, kHeight - 1, stone));

    // A larger window: new targets, the layers resized to the window size in tiles rounded up.
    frame_->resize(700, 260);
    EXPECT_EQ(frame_->material_layer().texture_size(), (MaterialTextureSize{199, 89}));
    EXPECT_EQ(frame_->tile_layer().instances().view_size(), (TileViewSize{25, 12}));
    frame = render();
    EXPECT_TRUE(near(frame, 699, 239, stone));
    EXPECT_TRUE(near(frame, 699, 240, kGrey));
    EXPECT_TRUE(shows_frame(frame, read_picture("sprites/dirt-1.png"), 20, 13,
                            {640, 160, linear_color(material_color(kStone))}));
}

}  // namespace
}  // namespace duskmire
