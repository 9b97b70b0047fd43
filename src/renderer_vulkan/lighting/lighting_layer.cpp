/*
 * Darkens the drawn scene by a lightmap computed on the CPU. An update moves the lightmap to the
 * view, scans it, copies the cells inside its margin into the staging texels, and from that copy
 * derives two lists: texel rectangles where light changes pixels, and window blocks that are
 * entirely black. The draw multiplies the scene by the light texture inside the first list and
 * paints the second opaque. A resize resets the lists and the texture, so the view is black until
 * the next update.
 */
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

// Multiply blending scales the colour already in the target by the sampled light: white leaves a
// pixel as it is and black puts it out.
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

// Sets no vertex bindings, so the vertex stage makes its triangle without a buffer, and the
// dynamic scissor cuts it down to the dark blocks.
std::shared_ptr<gpu::GraphicsPipeline> create_dark_pipeline(
    const std::shared_ptr<gpu::Device>& device,
    const std::shared_ptr<gpu::RenderPass>& render_pass) {
    gpu::GraphicsPipelineDesc desc;
    desc.stages = {{VK_SHADER_STAGE_VERTEX_BIT,
                    gpu::ShaderModule::create(device, shaders::window_triangle_vert)},
                   {VK_SHADER_STAGE_FRAGMENT_BIT,
                    gpu::ShaderModule::create(device, shaders::lighting_dark_frag)}};
    desc.blend = gpu::no_blending();  // opaque: the rasteriser may drop what lies under it
    desc.dynamic_scissor = true;
    desc.render_pass = render_pass;
    return gpu::GraphicsPipeline::create(device, desc);
}

// The linear filter spreads each light cell smoothly over its pixels.
gpu::SamplerDesc light_sampler() {
    gpu::SamplerDesc desc;
    desc.filter = VK_FILTER_LINEAR;
    return desc;
}

}  // namespace

// At a multiplier of 4 a cell is 32 / 4 = 8 pixels wide. The multiplier must divide the tile size,
// or the division drops pixels.
uint64_t light_cell_pixels(const LightmapScreen& lightmap) {
    return static_cast<uint64_t>(TILE_SIZE) / lightmap.light_multiplier();
}

uint64_t lighting_view_tiles(float pixels) {
    // 0.03125 is 1/32, tiles per pixel. A width of 1000 pixels is 31.25 tiles, which rounds up to
    // 32 and becomes 35 with the 3 spare tiles.
    return saturating_floor<uint64_t>(std::ceil(pixels * 0.03125f) + 3.0f);
}

LightUploadSize light_upload_size(const LightmapScreen& lightmap) {
    const uint64_t margin = 2 * LightmapScreen::MARGIN_TILES * lightmap.light_multiplier();
    return {static_cast<uint32_t>(lightmap.width() - margin),
            static_cast<uint32_t>(lightmap.height() - margin)};
}

void copy_light_upload(const LightmapScreen& lightmap, std::span<uint32_t> texels,
                       std::span<TexelSpan> spans, std::span<uint8_t> black) {
    constexpr uint32_t kFullLight = 0x00ffffffu | OPAQUE_BLACK_TEXEL;
    const LightUploadSize size = light_upload_size(lightmap);
    const uint64_t margin = LightmapScreen::MARGIN_TILES * lightmap.light_multiplier();
    const LightColor* light = lightmap.light().data();
    for (uint64_t row = 0; row < size.height; ++row) {
        // Skips the margin rows above and the margin cells at the left, since lightmap rows are
        // wider than upload rows.
        const LightColor* from = light + (margin + row) * lightmap.width() + margin;
        uint32_t* to = texels.subspan(row * size.width, size.width).data();
        uint8_t* black_to =
            black.empty() ? nullptr : black.subspan(row * size.width, size.width).data();
        // Starts as an inverted span, so the first dimmed column sets both ends; an end still at 0
        // marks a fully lit row.
        uint32_t first = size.width;
        uint32_t end = 0;
        // Whole texels, alpha included: the staging memory takes full words best.
        for (uint32_t column = 0; column < size.width; ++column) {
            const LightColor& color = from[column];
            const uint32_t texel = uint32_t{color[0]} | uint32_t{color[1]} << 8 |
                                   uint32_t{color[2]} << 16 | OPAQUE_BLACK_TEXEL;
            to[column] = texel;
            if (black_to != nullptr) black_to[column] = texel == OPAQUE_BLACK_TEXEL ? 1 : 0;
            // Full light changes nothing when multiplied, so it does not extend the span. A row
            // dimmed only at columns 5 and 9 gets 5 to 10, end excluded, lit texels between
            // included.
            if (texel != kFullLight) {
                first = std::min(first, column);
                end = column + 1;
            }
        }
        if (!spans.empty()) spans[row] = end == 0 ? TexelSpan{} : TexelSpan{first, end};
    }
}

// Linear filtering blends neighbouring texels, so a dimmed texel also changes pixels of the lit
// ones next to it. Each row's span is therefore joined with those around it and widened before
// rows are grouped into rectangles.
void light_draw_rects(std::span<const TexelSpan> spans, uint32_t width,
                      std::vector<LightTexelRect>& rects) {
    rects.clear();
    const size_t height = spans.size();
    const auto row_columns = [&](size_t row) {
        // The spans of this row and its two neighbours, wrapping around.
        TexelSpan joined{width, 0};
        // Adding the height before subtracting 1 keeps row 0 from underflowing the unsigned index:
        // in 50 rows it gives 49.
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
        // One span cannot hold two separate pieces, so reaching round an edge takes the full rest
        // of the row: in 100 columns, 0 to 3 becomes 0 to 100, while 5 to 10 just becomes 4 to 11.
        if (joined.first == 0) widened.end = width;
        if (joined.end == width) widened.first = 0;
        return widened;
    };
    for_each_span_rectangle(height, row_columns, [&](TexelSpan columns, size_t row, size_t end) {
        rects.push_back(
            {columns.first, static_cast<uint32_t>(row), columns.end, static_cast<uint32_t>(end)});
    });
}

// Finds window blocks that the filtered light leaves completely black, so that the draw can cover
// them opaquely. A block counts only when every texel the filter may read for its pixels is black,
// as one lit neighbour would leave a faint gradient.
void light_dark_blocks(std::span<const uint8_t> black, LightUploadSize size,
                       WindowPixelPosition view_offset, uint64_t texel_pixels,
                       float window_width, float window_height, std::vector<VkRect2D>& rects) {
    rects.clear();
    // Zero sizes would divide by zero in the lookups below; with the list already cleared, nothing
    // is reported.
    if (size.width == 0 || size.height == 0 || texel_pixels == 0) return;
    const int64_t block = LIGHT_DARK_BLOCK_PIXELS;
    const int64_t pixels = static_cast<int64_t>(texel_pixels);
    // Whole blocks only: a strip at the right or bottom edge that is narrower than a block is left
    // to the quad.
    const int64_t columns = saturating_floor<int64_t>(window_width) / block;
    const int64_t rows = saturating_floor<int64_t>(window_height) / block;
    const int64_t width = size.width;
    const int64_t height = size.height;
    // The texels whose neighbours the filter reads for the pixels [from, from + block) of one
    // axis, wrapped into [0, count); none when a pixel lies off the quad.
    const auto texel_range = [&](int64_t from, int64_t offset, int64_t count)
        -> std::optional<std::pair<int64_t, int64_t>> {
        const int64_t first = from - offset;
        const int64_t last = from + block - 1 - offset;
        // Past this test the divisions round down, as nothing is negative. With 8 pixel texels,
        // offset −16 and, say, a 16 pixel block at 32, quad pixels 48 to 63 cover texels 6 and 7
        // and give the range 5 to 8.
        if (first < 0 || last >= count * pixels) return std::nullopt;
        return std::pair{first / pixels - 1, last / pixels + 1};
    };
    // The remainder of a negative number is not positive in C++, so the count is added and the
    // remainder taken again: −1 of 10 becomes 9, and 10 becomes 0.
    const auto wrap = [](int64_t texel, int64_t count) { return (texel % count + count) % count; };
    const auto dark = [&](int64_t column, int64_t row) {
        const auto across = texel_range(column * block, view_offset.x, width);
        const auto down = texel_range(row * block, view_offset.y, height);
        if (!across || !down) return false;
        for (int64_t y = down->first; y <= down->second; ++y) {
            const uint8_t* line = black.data() + wrap(y, height) * width;
            for (int64_t x = across->first; x <= across->second; ++x) {
                if (line[wrap(x, width)] == 0) return false;
            }
        }
        return true;
    };
    // Each row's longest run of dark blocks, in blocks.
    const auto longest_run = [&](size_t row) {
        // One run per row keeps a row to a single rectangle; the other dark blocks are left to the
        // quad. On a tie the leftmost run stays.
        TexelSpan longest{};
        int64_t column = 0;
        while (column < columns) {
            if (!dark(column, static_cast<int64_t>(row))) {
                ++column;
                continue;
            }
            const int64_t first = column;
            while (column < columns && dark(column, static_cast<int64_t>(row))) ++column;
            if (column - first > static_cast<int64_t>(longest.end - longest.first)) {
                longest = {static_cast<uint32_t>(first), static_cast<uint32_t>(column)};
            }
        }
        return longest;
    };
    for_each_span_rectangle(static_cast<size_t>(std::max<int64_t>(rows, 0)), longest_run,
                            [&](TexelSpan run, size_t row, size_t end) {
        rects.push_back(
            {{static_cast<int32_t>(run.first * block), static_cast<int32_t>(row * block)},
             {static_cast<uint32_t>((run.end - run.first) * block),
              static_cast<uint32_t>((end - row) * block)}});
    });
}

// Takes a texel rectangle to window pixels, cut to the window. With offset −16 and 8 pixel texels,
// columns 0 to 4 cover pixels −16 to 16 and are cut to 0 to 16.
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
    // Both sides' margin in pixels, so the quad comes out as the uploaded texels times the pixels
    // per cell, provided the multiplier divides the tile size.
    const uint64_t margin_pixels = 2 * LightmapScreen::MARGIN_TILES * TILE_SIZE;
    const float quad_width = static_cast<float>(lightmap.width() * pixels - margin_pixels);
    const float quad_height = static_cast<float>(lightmap.height() * pixels - margin_pixels);
    return unit_quad_projection(static_cast<float>(view_offset.x),
                                static_cast<float>(view_offset.y), quad_width, quad_height,
                                window_width, window_height);
}

// The lightmap is built here with the quality because the resize at the end reads the quality back
// from it to build the next one.
LightingLayer::LightingLayer(const RenderContext& context, uint8_t quality)
    : pipeline_(create_lighting_pipeline(context.device, context.render_pass)),
      dark_pipeline_(create_dark_pipeline(context.device, context.render_pass)),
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
    // The quality is read from the old lightmap before the assignment replaces it.
    lightmap_ = LightmapScreen(lighting_view_tiles(window_width),
                               lighting_view_tiles(window_height), lightmap_.quality(),
                               view_origin_.x, view_origin_.y);
    upload_size_ = light_upload_size(lightmap_);
    // Opaque black until the next update.
    texture_ = StreamedImage::create(memory_allocator, command_buffer_allocator, *queue_,
                                     upload_size_.width, upload_size_.height, kUploadStep);
    // The old set still refers to the replaced image, so each new texture needs a new one.
    descriptor_set_ = gpu::DescriptorSet::create(
        descriptor_set_allocator, pipeline_->layout()->set_layouts()[0],
        {gpu::DescriptorWrite::image_view_sampler(0, gpu::ImageView::create(texture_.image),
                                                  sampler_)});
    viewport_ = {0.0f, 0.0f, window_width, window_height, 0.0f, 1.0f};
    row_spans_.assign(upload_size_.height, TexelSpan{});
    black_texels_.assign(static_cast<size_t>(upload_size_.width) * upload_size_.height, 0);
    // The black image changes every pixel.
    drawn_rects_ = {{0, 0, upload_size_.width, upload_size_.height}};
    dark_blocks_.clear();
}

void LightingLayer::update(const VisibleArea& area, const TileMap& tiles, const WallMap& walls,
                           const FullnessMap& fullness) {
    view_origin_ = area.first_tile;
    view_offset_ = area.offset;
    const int64_t margin = static_cast<int64_t>(LightmapScreen::MARGIN_TILES);
    // Starting a margin before the view puts the view's first tile at the first cell that the
    // upload copies.
    lightmap_.set_origin(view_origin_.x - margin, view_origin_.y - margin);
    lightmap_.scan_pass(tiles, walls, fullness);
    // Every earlier upload has completed, so the staging buffer is the host's to write.
    copy_light_upload(lightmap_, texture_.texels(), row_spans_, black_texels_);
    light_draw_rects(row_spans_, upload_size_.width, drawn_rects_);
    // Uses the window size of the last resize, while the draw gets its own; the blocks fit only if
    // the two agree.
    light_dark_blocks(black_texels_, upload_size_, view_offset_, light_cell_pixels(lightmap_),
                      viewport_.width, viewport_.height, dark_blocks_);
    texture_.upload(*queue_, kUploadStep);
}

PushConstantData LightingLayer::push_constants(float window_width, float window_height) const {
    return {lighting_projection(view_offset_, lightmap_, window_width, window_height)};
}

void LightingLayer::draw(gpu::MemoryAllocator& /*memory_allocator*/, float window_width,
                         float window_height, gpu::CommandBufferBuilder& builder) const {
    // State is bound at the first visible rectangle, so a fully lit view records no quad at all.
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
        // Each draw is the whole quad with the same projection and only the scissor differs, so
        // the light meets without seams. Rectangles must not overlap, since a pixel multiplied
        // twice would be too dark.
        builder.set_scissor(0, *scissor);
        builder.draw(4, 1, 0, 0);
    }
    if (dark_blocks_.empty()) return;
    // After the quad, so that its own work in these blocks is dropped too.
    if (!bound) builder.set_viewport(0, viewport_);
    builder.bind_pipeline(dark_pipeline_);
    for (const VkRect2D& blocks : dark_blocks_) {
        builder.set_scissor(0, blocks);
        builder.draw(3, 1, 0, 0);
    }
}

}  // namespace duskmire
