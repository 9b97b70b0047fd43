/*
 * Loads the tile pictures, builds two pipelines that differ only in blending, and records the
 * front and back tile points of each frame. The constructor uploads the pictures, waits for them
 * and ends in resize, which sizes the view and binds the mask image. After that each frame calls
 * scan_pass first, since both draws and their push constants read the points, view size and offset
 * it leaves in instances_. The two draws share one descriptor set and one recording path.
 */
#include "renderer_vulkan/layers/tile_layer.h"

#include <span>

#include "engine/positions.h"
#include "renderer_vulkan/gpu/buffer.h"
#include "renderer_vulkan/gpu/queue.h"
#include "renderer_vulkan/layers/layer_draw.h"
#include "renderer_vulkan/load_texture.h"
#include "renderer_vulkan/picture_blending.h"
#include "renderer_vulkan/picture_stack.h"
#include "renderer_vulkan/point_quad_pipeline.h"
#include "shaders/spirv.h"

namespace duskmire {

namespace {

// Kinds that have a picture, 1 to 5; kind 0 is empty and has no layer.
constexpr uint32_t kTileKinds = 5;

enum TileBinding : uint32_t {
    kSamplerBinding = 0,
    kTexturesBinding = 1,
    kMaskBinding = 2,
    kPictureScalesBinding = 3,
};

// Here the index is the layer, so entry 0 belongs to kind 1. The two trailing zeros fill each
// entry to the 16 bytes that std140 gives an array element.
TilePictureScales picture_scales(const TilePictures& pictures) {
    TilePictureScales scales;
    for (size_t kind = 0; kind < pictures.scales.size() && kind < kTileKinds; ++kind) {
        scales.scale[kind] = {pictures.scales[kind][0], pictures.scales[kind][1], 0.0f, 0.0f};
    }
    return scales;
}

}  // namespace

std::shared_ptr<gpu::GraphicsPipeline> create_tile_pipeline(
    const std::shared_ptr<gpu::Device>& device, std::shared_ptr<gpu::ShaderModule> vertex,
    std::shared_ptr<gpu::ShaderModule> geometry, std::shared_ptr<gpu::ShaderModule> fragment,
    const std::shared_ptr<gpu::RenderPass>& render_pass,
    const VkPipelineColorBlendAttachmentState& blend) {
    gpu::GraphicsPipelineDesc desc = point_quad_pipeline_desc(
        std::move(vertex), std::move(geometry), std::move(fragment), render_pass, blend);
    desc.vertex_bindings = {{0, sizeof(TileVertex), VK_VERTEX_INPUT_RATE_VERTEX}};
    // Locations follow the shader's inputs, not the struct: location 0 reads tile_id at byte 4,
    // location 2 reads masked at byte 0.
    desc.vertex_attributes = {
        {0, 0, VK_FORMAT_R32_UINT, offsetof(TileVertex, tile_id)},
        {1, 0, VK_FORMAT_R32_UINT, offsetof(TileVertex, style)},
        {2, 0, VK_FORMAT_R32_UINT, offsetof(TileVertex, masked)},
    };
    // A change here must be matched in create_descriptor_set, which writes these same four
    // bindings, and in the shaders.
    desc.descriptor_sets = {{
        {kSamplerBinding, VK_DESCRIPTOR_TYPE_SAMPLER, 1, VK_SHADER_STAGE_FRAGMENT_BIT},
        {kTexturesBinding, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, 1, VK_SHADER_STAGE_FRAGMENT_BIT},
        {kMaskBinding, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1, VK_SHADER_STAGE_FRAGMENT_BIT},
        {kPictureScalesBinding, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1,
         VK_SHADER_STAGE_GEOMETRY_BIT},
    }};
    // The block takes 100 bytes, within the 128 that every Vulkan device offers.
    desc.push_constant_ranges = {{VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_GEOMETRY_BIT, 0,
                                  sizeof(TilePushConstants)}};
    return gpu::GraphicsPipeline::create(device, desc);
}

TilePictures load_tile_textures(const std::vector<uint32_t>& kinds,
                                gpu::CommandBufferBuilder& builder,
                                gpu::MemoryAllocator& memory_allocator) {
    std::vector<Picture> pictures;
    pictures.reserve(kinds.size());
    // These two are indexed by kind, with slot 0 left at its default, while the pictures and their
    // scales follow the order of the kinds argument.
    OpaqueFrames opaque;
    std::array<bool, 6> binary_alpha{};
    for (const uint32_t kind : kinds) {
        const auto frames = static_cast<uint32_t>(TILE_FRAMES[kind]);
        pictures.push_back(read_picture(TILE_TEXTURE_PATHS[kind],
                                        picture_limits(*memory_allocator.device(), frames)));
        // Both checks need the texels on the CPU, so they run on the picture as read, before it is
        // padded into the stack.
        opaque.kinds[kind] = opaque_frames(pictures.back(), frames);
        binary_alpha[kind] = has_binary_alpha(pictures.back());
    }
    // Stacked only once all pictures are read, because the layer size depends on the largest of
    // them.
    const PictureStack stack = stack_pictures(pictures);
    return {upload_picture_stack(builder, memory_allocator, stack), stack.scales, std::move(opaque),
            binary_alpha};
}

TileLayer::TileLayer(const RenderContext& context, std::shared_ptr<gpu::ImageView> mask_view) {
    const std::shared_ptr<gpu::Device>& device = context.device;
    std::shared_ptr<gpu::ShaderModule> vertex =
        gpu::ShaderModule::create(device, shaders::tile_layer_vert);
    std::shared_ptr<gpu::ShaderModule> geometry =
        gpu::ShaderModule::create(device, shaders::tile_layer_geom);
    std::shared_ptr<gpu::ShaderModule> fragment =
        gpu::ShaderModule::create(device, shaders::tile_layer_frag);

    // Collects the picture uploads, which do not run until the submit further down.
    gpu::CommandBufferBuilder uploads(*context.command_buffer_allocator,
                                      context.queue->family_index(),
                                      gpu::CommandBufferUsage::OneTimeSubmit);
    // The ascending order from 1 makes layer = kind - 1, which the scales and the shaders' frame
    // counts rely on.
    pictures_ = load_tile_textures({1, 2, 3, 4, 5}, uploads, *context.memory_allocator);
    const TilePictureScales scales = picture_scales(pictures_);
    picture_scales_ = gpu::Buffer::from_data<TilePictureScales>(
        *context.memory_allocator, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT,
        std::span<const TilePictureScales>(&scales, 1));
    sampler_ = gpu::Sampler::create(device, gpu::SamplerDesc{});
    mask_sampler_ = gpu::Sampler::create(device, gpu::SamplerDesc{});
    // Without partly transparent texels blending changes no pixel: the fragment stage
    // discards the transparent ones and an opaque one replaces the pixel. The torches are
    // drawn apart from the other kinds, so each draw blends only if its pictures need it.
    const auto blending = [&](std::initializer_list<uint32_t> kinds) {
        for (const uint32_t kind : kinds) {
            if (!pictures_.binary_alpha[kind]) return world_blending();
        }
        return gpu::no_blending();
    };
    pipeline_ = create_tile_pipeline(device, vertex, geometry, fragment, context.render_pass,
                                     blending({1, 2, 3, 4}));
    // The last use of the shader modules, so they are moved; the front pipeline above had to copy
    // them.
    back_pipeline_ = create_tile_pipeline(device, std::move(vertex), std::move(geometry),
                                          std::move(fragment), context.render_pass,
                                          blending({5}));
    descriptor_set_ = create_descriptor_set(*context.descriptor_set_allocator, mask_view);
    // Waits for the GPU, so the pictures are in place before the constructor returns and a first
    // frame can sample them.
    gpu::submit_and_wait(*context.queue, uploads.build(), "Failed to upload the tile pictures");

    const TileViewSize tiles =
        window_tiles_rounded_down(context.window_width, context.window_height);
    resize(tiles.width, tiles.height, context.window_width, context.window_height,
           *context.descriptor_set_allocator, std::move(mask_view));
}

// The layout comes from pipeline_, which must therefore exist already. The set also fits
// back_pipeline_, because both pipelines are created with the same bindings and push constant
// range.
std::shared_ptr<gpu::DescriptorSet> TileLayer::create_descriptor_set(
    gpu::DescriptorSetAllocator& allocator, std::shared_ptr<gpu::ImageView> mask_view) const {
    return gpu::DescriptorSet::create(
        allocator, pipeline_->layout()->set_layouts()[0],
        {gpu::DescriptorWrite::sampler(kSamplerBinding, sampler_),
         gpu::DescriptorWrite::image_views(kTexturesBinding, 0, {pictures_.view}),
         gpu::DescriptorWrite::image_view_sampler(kMaskBinding, std::move(mask_view),
                                                  mask_sampler_),
         gpu::DescriptorWrite::whole_buffer(kPictureScalesBinding, picture_scales_)});
}

void TileLayer::resize(uint32_t tiles_w, uint32_t tiles_h, float window_width,
                       float window_height, gpu::DescriptorSetAllocator& descriptor_set_allocator,
                       std::shared_ptr<gpu::ImageView> mask_view) {
    instances_.resize(tiles_w, tiles_h);
    // A new set is made instead of rewriting the old one, which a command buffer still running on
    // the GPU may be using.
    descriptor_set_ = create_descriptor_set(descriptor_set_allocator, std::move(mask_view));
    viewport_ = {0.0f, 0.0f, window_width, window_height, 0.0f, 1.0f};
}

// The order matters: the cover is computed from the points, size and origin that the scan has just
// written. Until the next call cover_ keeps describing the earlier view, even after a resize,
// which is why its readers compare size and origin.
void TileLayer::scan_pass(const VisibleArea& area, const TileMap& tiles) {
    instances_.scan(area, tiles);
    cover_tiles(instances_.front(), instances_.back(), instances_.view_size(), instances_.origin(),
                pictures_.opaque, cover_);
}

// Uses the offset of the last scan, so the projection and the points belong to the same view.
TilePushConstants TileLayer::push_constants(float window_width, float window_height) const {
    return tile_push_constants(instances_.view_size(), instances_.view_offset(), window_width,
                               window_height);
}

TilePushConstants tile_push_constants(TileViewSize size, WindowPixelPosition offset,
                                      float window_width, float window_height) {
    TilePushConstants constants;
    constants.map_size = {static_cast<int32_t>(size.width), static_cast<int32_t>(size.height)};
    constants.projection = view_tile_projection(offset, window_width, window_height);
    for (uint32_t kind = 1; kind <= kTileKinds; ++kind) {
        // Shifted by one because the array has no slot for kind 0: the torches' 3 frames (kind 5)
        // go to frames[4].
        constants.frames[kind - 1] = TILE_FRAMES[kind];
    }
    return constants;
}

// Records only the front points. The caller places other layers between this and draw_back, so
// that torches lie behind the player and the materials while blocks cover them.
void TileLayer::draw(gpu::MemoryAllocator& memory_allocator, float window_width,
                     float window_height, gpu::CommandBufferBuilder& builder) const {
    draw_points(instances_.front(), pipeline_, memory_allocator, window_width, window_height,
                builder);
}

void TileLayer::draw_back(gpu::MemoryAllocator& memory_allocator, float window_width,
                          float window_height, gpu::CommandBufferBuilder& builder) const {
    draw_points(instances_.back(), back_pipeline_, memory_allocator, window_width, window_height,
                builder);
}

// Each pass sends the full view, empty entries included: the points carry no position of their
// own, and an entry's place in the row-major array tells where its tile lies.
void TileLayer::draw_points(const std::vector<TileVertex>& points,
                            const std::shared_ptr<gpu::GraphicsPipeline>& pipeline,
                            gpu::MemoryAllocator& memory_allocator, float window_width,
                            float window_height, gpu::CommandBufferBuilder& builder) const {
    record_layer_draw(builder, memory_allocator, viewport_, pipeline, descriptor_set_,
                      push_constants(window_width, window_height),
                      std::span<const TileVertex>(points));
}

}  // namespace duskmire
