/*
 * Renders characters of a font to bitmaps, uploads those that have pixels as images, and records
 * where each glyph sits relative to the pen. Loading reads the font and hands it to the rendering
 * function, which moves it into the returned set, so the set carries the font its glyph ids belong
 * to. Records refer to images by their position in the vector, so images are only appended, never
 * reordered.
 */
#include "renderer_vulkan/text/glyph_set.h"

#include <iostream>
#include <optional>

#include "platform/fatal.h"
#include "renderer_vulkan/gpu/command_buffer.h"
#include "renderer_vulkan/gpu/queue.h"
#include "renderer_vulkan/load_texture.h"

namespace duskmire {
namespace {

// One image uploaded and waited for, with a command buffer of its own.
std::shared_ptr<gpu::ImageView> upload(const RenderContext& context, VkFormat format,
                                       uint32_t width, uint32_t height,
                                       std::span<const uint8_t> pixels) {
    gpu::CommandBufferBuilder builder(*context.command_buffer_allocator,
                                      context.queue->family_index(),
                                      gpu::CommandBufferUsage::MultipleSubmit);
    std::shared_ptr<gpu::ImageView> view =
        upload_pixels(builder, *context.memory_allocator, format, width, height, pixels);
    // The wait means the pixels are in the image before the view is handed out, so callers need no
    // synchronisation of their own.
    gpu::submit_and_wait(*context.queue, builder.build(), "Failed to upload a glyph image");
    return view;
}

bool has_diagnostic_line(char32_t c) {
    return c == U'H' || c == U'e' || c == U'l' || c == U'o' || c == U' ';
}

}  // namespace

GlyphSet load_glyph_set(const std::string& path, const RenderContext& context, float size) {
    std::optional<FontData> font = load_font(path);
    if (!font) fatal("Could not load font file " + path + " (missing, unreadable or no font)");
    return render_glyph_set(std::move(*font), GLYPH_CHARACTERS, context, size);
}

GlyphSet render_glyph_set(FontData font, std::span<const char32_t> characters,
                          const RenderContext& context, float size) {
    GlyphSet set{{}, {}, std::move(font), size};
    ScaleContext scaler;
    const uint8_t transparent[4] = {0, 0, 0, 0};
    // The placeholder goes in first, because records without pixels keep texture index 0.
    set.images.push_back(upload(context, VK_FORMAT_R8G8B8A8_SRGB, 1, 1, transparent));

    for (const char32_t c : characters) {
        const uint16_t id = glyph_id(set.font, scaler, c);
        std::optional<RasterisedGlyph> glyph =
            render_glyph(set.font, scaler, size, /*hint=*/true, id, 0.0f, 0.0f);
        if (!glyph) fatal("Could not render glyph " + std::to_string(id));
        const Placement& placement = glyph->placement;
        if (has_diagnostic_line(c)) {
            std::cout << static_cast<char>(c) << ' ' << to_string(placement)
                      << " len: " << glyph->pixels.size() << std::endl;
        }
        uint32_t texture_index = 0;
        // Vulkan images cannot have a zero extent, so an empty bitmap such as the space's gets no
        // image.
        if (placement.width > 0 && placement.height > 0) {
            // The size before the append is the index of the new image: the first glyph with
            // pixels gets 1.
            texture_index = static_cast<uint32_t>(set.images.size());
            set.images.push_back(upload(context, VK_FORMAT_B8G8R8A8_SRGB, placement.width,
                                        placement.height, glyph->pixels));
        }
        // Characters that share a glyph id overwrite one record, so it points at the image
        // uploaded last; earlier images stay in the vector and still count towards the image
        // slots.
        set.glyphs.insert_or_assign(id, GlyphRecord{id, texture_index, placement.left,
                                                    placement.top, placement.width,
                                                    placement.height, c});
    }
    return set;
}

}  // namespace duskmire
