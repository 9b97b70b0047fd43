#include "renderer_vulkan/lighting/lighting_layer.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "engine/positions.h"
#include "engine/units.h"
#include "renderer_vulkan/gpu/shader_module.h"
#include "renderer_vulkan/position_vertex.h"
#include "shaders/spirv.h"

namespace duskmire {

namespace {

constexpr std::string_view kUploadStep = "Failed to upload the lightmap";

std::shared_ptr<gpu::GraphicsPipeline> create_lighting_pipeline(
    const std::shared_ptr<gpu::Device>& device,
    const std::shared_ptr<gpu::RenderPass>& render_pass) {
    gpu::GraphicsPipelineDesc desc = textured_quad_pipeline_desc(
        gpu::ShaderModule::create(device, shaders::unit_quad_vert),
        gpu::ShaderModule::create(device, shaders::lighting_layer_frag),
        VK_SHADER_STAGE_VERTEX_BIT, sizeof(PushConstantData), render_pass,
        gpu::multiply_blending());
    desc.dynamic_scissor = true;  // the parts of the quad that change pixels
    return gpu::GraphicsPipeline::create(device, desc);
}

// The linear filter spreads each light cell smoothly over its pixels.
gpu::SamplerDesc light_sampler() {
    gpu::SamplerDesc desc;
    desc.filter = VK_FILTER_LINEAR;
    return desc;
}

}  // namespace

uint64_t light_cell_pixels(const LightmapScreen& lightmap) {
    return static_cast<uint64_t>(TILE_SIZE) / lightmap.light_multiplier();
}

uint64_t lighting_view_tiles(float pixels) {
    return saturating_floor<uint64_t>(std::ceil(pixels * 0.03125f) + 3.0f);
}

LightUploadSize light_upload_size(const LightmapScreen& lightmap) {
    const uint64_t margin = 2 * LightmapScreen::MARGIN_TILES * lightmap.light_multiplier();
    return {static_cast<uint32_t>(lightmap.width() - margin),
            static_cast<uint32_t>(lightmap.height() - margin)};
}

void copy_light_upload(const LightmapScreen& lightmap, std::span<uint32_t> texels,
                       std::span<TexelSpan> spans) {
    constexpr uint32_t kFullLight = 0x00ffffffu | OPAQUE_BLACK_TEXEL;
    const LightUploadSize size = light_upload_size(lightmap);
    const uint64_t margin = LightmapScreen::MARGIN_TILES * lightmap.light_multiplier();
    const LightColor* light = lightmap.light().data();
    for (uint64_t row = 0; row < size.height; ++row) {
        const LightColor* from = light + (margin + row) * lightmap.width() + margin;
        uint32_t* to = texels.subspan(row * size.width, size.width).data();
        uint32_t first = size.width;
        uint32_t end = 0;
        // Whole texels, alpha included: the staging memory takes full words best.
        for (uint32_t column = 0; column < size.width; ++column) {
            const LightColor& color = from[column];
            const uint32_t texel = uint32_t{color[0]} | uint32_t{color[1]} << 8 |
                                   uint32_t{color[2]} << 16 | OPAQUE_BLACK_TEXEL;
            to[column] = texel;
            if (texel != kFullLight) {
                first = std::min(first, column);
                end = column + 1;
            }
        }
        if (!spans.empty()) spans[row] = end == 0 ? TexelSpan{} : TexelSpan{first, end};
    }
}

void light_draw_rects(std::span<const TexelSpan> spans, uint32_t width,
                      std::vector<LightTexelRect>& rects) {
    rects.clear();
    const size_t height = spans.size();
    const auto row_columns = [&](size_t row) {
        // The spans of this row and its two neighbours, wrapping around.
        TexelSpan joined{width, 0};
        for (const size_t at : {(row + height - 1) % height, row, (row + 1) % height}) {
            const TexelSpan span = spans[at];
            if (span.empty()) continue;
            joined.first = std::min(joined.first, span.first);
            joined.end = std::max(joined.end, span.end);
        }
        if (joined.empty()) return TexelSpan{};
        // One more column each way; a span at one edge reaches the other edge's column.
        TexelSpan widened{joined.first == 0 ? 0 : joined.first - 1,
                          joined.end == width ? width : joined.end + 1};
        if (joined.first == 0) widened.end = width;
        if (joined.end == width) widened.first = 0;
        return widened;
    };
    for_each_span_rectangle(height, row_columns, [&](TexelSpan columns, size_t row, size_t end) {
        rects.push_back(
            {columns.first, static_cast<uint32_t>(row), columns.end, static_cast<uint32_t>(end)});
    });
}

std::optional<VkRect2D> light_scissor(const LightTexelRect& rect, WindowPixelPosition view_offset,
                                      uint64_t texel_pixels, float window_width,
                                      float window_height) {
    const auto cut = [&](int64_t offset, uint32_t from, uint32_t to, float window)
        -> std::pair<int64_t, int64_t> {
        const int64_t limit = saturating_floor<int64_t>(window);
        const int64_t pixels = static_cast<int64_t>(texel_pixels);
        return {std::clamp<int64_t>(offset + from * pixels, 0, limit),
                std::clamp<int64_t>(offset + to * pixels, 0, limit)};
    };
    const auto [x0, x1] = cut(view_offset.x, rect.x0, rect.x1, window_width);
    const auto [y0, y1] = cut(view_offset.y, rect.y0, rect.y1, window_height);
    if (x0 >= x1 || y0 >= y1) return std::nullopt;
    return VkRect2D{{static_cast<int32_t>(x0), static_cast<int32_t>(y0)},
                    {static_cast<uint32_t>(x1 - x0), static_cast<uint32_t>(y1 - y0)}};
}

Mat4 lighting_projection(WindowPixelPosition view_offset, const LightmapScreen& lightmap,
                         float window_width, float window_height) {
    const uint64_t pixels = light_cell_pixels(lightmap);
    const uint64_t margin_pixels = 2 * LightmapScreen::MARGIN_TILES * TILE_SIZE;
    const float quad_width = static_cast<float>(lightmap.width() * pixels - margin_pixels);
    const float quad_height = static_cast<float>(lightmap.height() * pixels - margin_pixels);
    return unit_quad_projection(static_cast<float>(view_offset.x),
                                static_cast<float>(view_offset.y), quad_width, quad_height,
                                window_width, window_height);
}

LightingLayer::LightingLayer(const RenderContext& context, uint8_t quality)
    : pipeline_(create_lighting_pipeline(context.device, context.render_pass)),
      lightmap_(lighting_view_tiles(context.window_width),
                lighting_view_tiles(context.window_height), quality, 0, 0),
      queue_(context.queue),
      sampler_(gpu::Sampler::create(context.device, light_sampler())),
      quad_corners_(gpu::Buffer::from_data<PositionVertex>(
          *context.memory_allocator, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT,
          std::span<const PositionVertex>(UNIT_QUAD_CORNERS))) {
    // Until the first resize, a single opaque black texel.
    texture_ = StreamedImage::create(*context.memory_allocator, *context.command_buffer_allocator,
                                     *queue_, 1, 1, kUploadStep);
    descriptor_set_ = gpu::DescriptorSet::create(
        *context.descriptor_set_allocator, pipeline_->layout()->set_layouts()[0],
        {gpu::DescriptorWrite::image_view_sampler(0, gpu::ImageView::create(texture_.image),
                                                  sampler_)});
    viewport_ = {0.0f, 0.0f, context.window_width, context.window_height, 0.0f, 1.0f};
    resize(context.window_width, context.window_height, *context.descriptor_set_allocator,
           *context.command_buffer_allocator, *context.memory_allocator);
}

void LightingLayer::resize(float window_width, float window_height,
                           gpu::DescriptorSetAllocator& descriptor_set_allocator,
                           gpu::CommandBufferAllocator& command_buffer_allocator,
                           gpu::MemoryAllocator& memory_allocator) {
    lightmap_ = LightmapScreen(lighting_view_tiles(window_width),
                               lighting_view_tiles(window_height), lightmap_.quality(),
                               view_origin_.x, view_origin_.y);
    upload_size_ = light_upload_size(lightmap_);
    // Opaque black until the next update.
    texture_ = StreamedImage::create(memory_allocator, command_buffer_allocator, *queue_,
                                     upload_size_.width, upload_size_.height, kUploadStep);
    descriptor_set_ = gpu::DescriptorSet::create(
        descriptor_set_allocator, pipeline_->layout()->set_layouts()[0],
        {gpu::DescriptorWrite::image_view_sampler(0, gpu::ImageView::create(texture_.image),
                                                  sampler_)});
    viewport_ = {0.0f, 0.0f, window_width, window_height, 0.0f, 1.0f};
    row_spans_.assign(upload_size_.height, TexelSpan{});
    // The black image changes every pixel.
    drawn_rects_ = {{0, 0, upload_size_.width, upload_size_.height}};
}

void LightingLayer::update(const VisibleArea& area, const TileMap& tiles, const WallMap& walls,
                           const FullnessMap& fullness) {
    view_origin_ = area.first_tile;
    view_offset_ = area.offset;
    const int64_t margin = static_cast<int64_t>(LightmapScreen::MARGIN_TILES);
    lightmap_.set_origin(view_origin_.x - margin, view_origin_.y - margin);
    lightmap_.scan_pass(tiles, walls, fullness);
    // Every earlier upload has completed, so the staging buffer is the host's to write.
    copy_light_upload(lightmap_, texture_.texels(), row_spans_);
    light_draw_rects(row_spans_, upload_size_.width, drawn_rects_);
    texture_.upload(*queue_, kUploadStep);
}

PushConstantData LightingLayer::push_constants(float window_width, float window_height) const {
    return {lighting_projection(view_offset_, lightmap_, window_width, window_height)};
}

void LightingLayer::draw(gpu::MemoryAllocator& /*memory_allocator*/, float window_width,
                         float window_height, gpu::CommandBufferBuilder& builder) const {
    bool bound = false;
    for (const LightTexelRect& rect : drawn_rects_) {
        const std::optional<VkRect2D> scissor = light_scissor(
            rect, view_offset_, light_cell_pixels(lightmap_), window_width, window_height);
        if (!scissor) continue;
        if (!bound) {
            builder.set_viewport(0, viewport_);
            builder.bind_pipeline(pipeline_);
            builder.bind_descriptor_set(0, descriptor_set_);
            builder.push_constants(0, push_constants(window_width, window_height));
            builder.bind_vertex_buffer(0, quad_corners_);
            bound = true;
        }
        builder.set_scissor(0, *scissor);
        builder.draw(4, 1, 0, 0);
    }
}

}  // namespace duskmire
