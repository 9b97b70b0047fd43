/*
 * Shapes text with HarfBuzz into one vertex per glyph and records draws in which a geometry stage
 * widens each vertex into a textured quad. The constructor checks that the set's images fit, then
 * builds the pipeline and the descriptor set that draws share. Layout needs only the glyph set and
 * can be done once; drawing uploads the resulting vertices and pushes a projection for the wanted
 * position. The vertices hold image indices of this renderer's set, so they must be drawn by a
 * renderer that binds the same images.
 */
#include "renderer_vulkan/text/text_renderer.h"

#include <cmath>
#include <string>

#include <hb.h>

#include "platform/fatal.h"
#include "renderer_vulkan/gpu/buffer.h"
#include "renderer_vulkan/gpu/shader_module.h"
#include "renderer_vulkan/point_quad_pipeline.h"
#include "renderer_vulkan/text/glyph_slots.h"
#include "shaders/spirv.h"

namespace duskmire {
namespace {

enum TextBinding : uint32_t {
    kSamplerBinding = 0,
    kImagesBinding = 1,
};

// colour = source × 1 + destination × (1 − source), per channel; alpha = max of the two.
VkPipelineColorBlendAttachmentState text_blending() {
    VkPipelineColorBlendAttachmentState blend = gpu::alpha_blending();
    // The constant colour acts as a factor of one only because the pipeline's blend constants are
    // all 1. With coverage 0.25 over a destination of 0.8 a channel becomes 0.25 + 0.8 × 0.75 =
    // 0.85.
    blend.srcColorBlendFactor = VK_BLEND_FACTOR_CONSTANT_COLOR;
    blend.dstColorBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR;
    blend.colorBlendOp = VK_BLEND_OP_ADD;
    blend.srcAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
    blend.dstAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
    // The maximum operation ignores both alpha factors, so text never lowers the alpha already in
    // the target.
    blend.alphaBlendOp = VK_BLEND_OP_MAX;
    return blend;
}

std::shared_ptr<gpu::GraphicsPipeline> create_text_pipeline(const RenderContext& context) {
    const std::shared_ptr<gpu::Device>& device = context.device;
    gpu::GraphicsPipelineDesc desc = point_quad_pipeline_desc(
        gpu::ShaderModule::create(device, shaders::text_layer_vert),
        gpu::ShaderModule::create(device, shaders::text_layer_geom),
        gpu::ShaderModule::create(device, shaders::text_layer_frag), context.render_pass,
        text_blending());
    // The data advances per vertex, not per instance, since each glyph is a single point; the
    // stride and offsets come from the struct, whose layout the header asserts.
    desc.vertex_bindings = {{0, sizeof(GlyphInstance), VK_VERTEX_INPUT_RATE_VERTEX}};
    desc.vertex_attributes = {
        {0, 0, VK_FORMAT_R32_UINT, offsetof(GlyphInstance, glyph_index)},
        {1, 0, VK_FORMAT_R32G32_SFLOAT, offsetof(GlyphInstance, dimensions)},
        {2, 0, VK_FORMAT_R32G32_SFLOAT, offsetof(GlyphInstance, offset)},
    };
    desc.blend_constants = {1.0f, 1.0f, 1.0f, 1.0f};
    // Sampler and images are separate bindings, so one sampler serves the whole image array. The
    // array size must match the slot count the constructor fills.
    desc.descriptor_sets = {{
        {kSamplerBinding, VK_DESCRIPTOR_TYPE_SAMPLER, 1, VK_SHADER_STAGE_FRAGMENT_BIT},
        {kImagesBinding, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, GLYPH_IMAGE_SLOTS,
         VK_SHADER_STAGE_FRAGMENT_BIT},
    }};
    // The projection is pushed to the geometry stage alone, where the points become quads; the
    // stage named here must cover the one that reads it.
    desc.push_constant_ranges = {{VK_SHADER_STAGE_GEOMETRY_BIT, 0, sizeof(PushConstantData)}};
    return gpu::GraphicsPipeline::create(device, desc);
}

// Owning handles of the shaper's objects.
template <class T, void (*Destroy)(T*)>
struct HbDeleter {
    void operator()(T* object) const { Destroy(object); }
};
template <class T, void (*Destroy)(T*)>
using HbHandle = std::unique_ptr<T, HbDeleter<T, Destroy>>;
using HbBlob = HbHandle<hb_blob_t, hb_blob_destroy>;
using HbFace = HbHandle<hb_face_t, hb_face_destroy>;
using HbFont = HbHandle<hb_font_t, hb_font_destroy>;
using HbBuffer = HbHandle<hb_buffer_t, hb_buffer_destroy>;

// HarfBuzz positions in 26.6 fixed point when the font's scale is 64 units per pixel.
constexpr float kUnitsPerPixel = 64.0f;

}  // namespace

// Turns shaped glyphs into quads by looking up each record and moving the pen. With the pen at 10,
// left 1, height 12 and top 9, the bottom-left corner is (11, 3): three pixels below the baseline,
// as y runs down.
void place_glyphs(std::span<const ShapedGlyph> cluster, const GlyphMap& glyphs, float& pen,
                  std::vector<GlyphInstance>& instances) {
    for (const ShapedGlyph& shaped : cluster) {
        const auto it = glyphs.find(shaped.glyph_id);
        if (it == glyphs.end()) fatal(std::to_string(shaped.glyph_id) + " is missing as a glyph");
        const GlyphRecord& record = it->second;
        const float width = static_cast<float>(record.width);
        const float height = static_cast<float>(record.height);
        instances.push_back({record.texture_index,
                             {width, height},
                             {pen + static_cast<float>(record.left),
                              height - static_cast<float>(record.top)}});
        // The advance, not the bitmap width, moves the pen, so a space with an empty bitmap still
        // separates words.
        pen += shaped.advance;
    }
}

// Scales pixels to clip units first, then shifts to the text position. For x = 200 in a window 800
// wide the shift is −0.5; a point at 40 adds 0.1 and lands at −0.4, which is pixel 240. Neither
// axis is flipped, as Vulkan's clip space also has y down. The window sizes are divisors and must
// not be zero.
Mat4 text_projection(float x, float y, float window_width, float window_height) {
    const Mat4 translation = mat4_translation(2.0f * x / window_width - 1.0f,
                                              2.0f * y / window_height - 1.0f, 0.0f);
    return mat4_mul(translation, mat4_scale(2.0f / window_width, 2.0f / window_height, 1.0f));
}

TextRenderer::TextRenderer(const RenderContext& context, GlyphSet glyph_set)
    : glyph_set_(std::move(glyph_set)) {
    const std::vector<std::shared_ptr<gpu::ImageView>>& images = glyph_set_.images;
    // An empty set is refused too, because the first image is needed below to fill the unused
    // slots.
    if (images.empty() || images.size() > GLYPH_IMAGE_SLOTS) {
        fatal("A glyph set of " + std::to_string(images.size()) + " images does not fit the " +
              std::to_string(GLYPH_IMAGE_SLOTS) + " image slots");
    }
    pipeline_ = create_text_pipeline(context);
    std::vector<std::shared_ptr<gpu::ImageView>> slots = images;
    // A descriptor array that a shader uses needs valid entries throughout, so the tail is padded
    // instead of left unwritten.
    slots.resize(GLYPH_IMAGE_SLOTS, images.front());  // the placeholder
    descriptor_set_ = gpu::DescriptorSet::create(
        *context.descriptor_set_allocator, pipeline_->layout()->set_layouts()[0],
        {gpu::DescriptorWrite::sampler(kSamplerBinding,
                                       gpu::Sampler::create(context.device, gpu::SamplerDesc{})),
         gpu::DescriptorWrite::image_views(kImagesBinding, 0, std::move(slots))});
}

std::vector<GlyphInstance> TextRenderer::layout(std::string_view text) const {
    const std::vector<uint8_t>& bytes = glyph_set_.font.bytes;
    // The blob borrows the font bytes without copying them, which works because the glyph set
    // outlives this call. The handles are released in reverse order: buffer, font, face, blob.
    const HbBlob blob(hb_blob_create(reinterpret_cast<const char*>(bytes.data()),
                                     static_cast<unsigned>(bytes.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr));
    const HbFace face(hb_face_create(blob.get(), 0));
    const HbFont font(hb_font_create(face.get()));
    // A size of 16 pixels gives a scale of 1024, so positions come back in 64ths of a pixel.
    const int scale = static_cast<int>(std::lround(glyph_set_.size * kUnitsPerPixel));
    hb_font_set_scale(font.get(), scale, scale);

    const HbBuffer buffer(hb_buffer_create());
    // The item covers the whole text, starting at 0; the explicit lengths mean the view needs no
    // terminating zero.
    hb_buffer_add_utf8(buffer.get(), text.data(), static_cast<int>(text.size()), 0,
                       static_cast<int>(text.size()));
    hb_buffer_set_direction(buffer.get(), HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer.get(), HB_SCRIPT_LATIN);
    hb_shape(font.get(), buffer.get(), nullptr, 0);

    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), &count);
    std::vector<ShapedGlyph> shaped(count);
    for (unsigned i = 0; i < count; ++i) {
        // After shaping, the codepoint field holds a glyph id, no longer a character, which is
        // what the glyph map is keyed by. An advance of 640 units becomes 10 pixels.
        shaped[i] = {static_cast<uint16_t>(infos[i].codepoint),
                     static_cast<float>(positions[i].x_advance) / kUnitsPerPixel};
    }

    // Cluster by cluster, in the order handed over; the pen carries over.
    std::vector<GlyphInstance> instances;
    instances.reserve(count);
    float pen = 0.0f;
    for (unsigned begin = 0; begin < count;) {
        // A cluster is a run of neighbours with equal cluster values: values 0, 0, 1 give the
        // ranges [0, 2) and [2, 3). Starting the end one past the beginning guarantees progress.
        unsigned end = begin + 1;
        while (end < count && infos[end].cluster == infos[begin].cluster) ++end;
        place_glyphs(std::span(shaped).subspan(begin, end - begin), glyph_set_.glyphs, pen,
                     instances);
        begin = end;
    }
    return instances;
}

void TextRenderer::draw(gpu::MemoryAllocator& memory_allocator, float window_width,
                        float window_height, gpu::CommandBufferBuilder& builder,
                        std::span<const GlyphInstance> glyphs, float x, float y) const {
    // A buffer cannot be empty, and an empty text draws nothing.
    if (glyphs.empty()) return;
    std::shared_ptr<gpu::Buffer> buffer =
        gpu::Buffer::from_data<GlyphInstance>(memory_allocator, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT,
                                              glyphs);
    // The viewport and the projection use the same window size, which keeps one glyph pixel equal
    // to one window pixel.
    builder.set_viewport(0, {0.0f, 0.0f, window_width, window_height, 0.0f, 1.0f});
    builder.bind_pipeline(pipeline_);
    builder.bind_vertex_buffer(0, std::move(buffer));
    builder.bind_descriptor_set(0, descriptor_set_);
    builder.push_constants(0, PushConstantData{text_projection(x, y, window_width,
                                                               window_height)});
    // The vertex count is the number of glyphs, with a single instance, despite the vertex type's
    // name.
    builder.draw(static_cast<uint32_t>(glyphs.size()), 1, 0, 0);
}

}  // namespace duskmire
