#pragma once

// Glyph sets: every character of a fixed list rendered from one font at one pixel size, each
// into a sampled image of its own, with the placement of each glyph relative to the pen.
// Built at start-up inside the renderer's construction (main thread), then moved into a text
// renderer, which owns it until the renderer is released.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "renderer_vulkan/gpu/image.h"
#include "renderer_vulkan/render_context.h"
#include "renderer_vulkan/text/font.h"

namespace duskmire {

namespace glyph_characters_detail {
inline constexpr std::u32string_view kSymbols = U".!\"£$%^&*()-+_={}[];:'@#~,.<>/?\\|`¬";
}  // namespace glyph_characters_detail

// The code points rendered into every set, in order: A to Z, a to z, 0 to 9, 35 symbols (the
// full stop twice, first and 27th) and the space.
inline constexpr std::array<char32_t, 98> GLYPH_CHARACTERS = [] {
    std::array<char32_t, 98> characters{};
    size_t i = 0;
    for (char32_t c = U'A'; c <= U'Z'; ++c) characters[i++] = c;
    for (char32_t c = U'a'; c <= U'z'; ++c) characters[i++] = c;
    for (char32_t c = U'0'; c <= U'9'; ++c) characters[i++] = c;
    for (const char32_t c : glyph_characters_detail::kSymbols) characters[i++] = c;
    characters[i++] = U' ';
    return characters;
}();

// Where one glyph's image lies and what it shows. Keyed by `glyph_id` in the set.
struct GlyphRecord {
    uint16_t glyph_id = 0;
    uint32_t texture_index = 0;  // into the set's `images`; 0 (the placeholder) without pixels
    int32_t left = 0;            // pen position to the bitmap's left edge, in pixels
    int32_t top = 0;             // baseline up to the bitmap's top edge
    uint32_t width = 0;
    uint32_t height = 0;
    char32_t ch = 0;             // the character whose rendering wrote the record last
};

// Glyph ids are small and distinct: the id itself is the hash.
struct GlyphIdHash {
    size_t operator()(uint16_t id) const noexcept { return id; }
};
using GlyphMap = std::unordered_map<uint16_t, GlyphRecord, GlyphIdHash>;

struct GlyphSet {
    GlyphMap glyphs;
    // Image 0 is the 1 × 1 transparent placeholder; then one image per rendered code point
    // with pixels, in rendering order (a code point rendered twice leaves both images).
    std::vector<std::shared_ptr<gpu::ImageView>> images;
    FontData font;
    float size = 0.0f;  // pixels
};

// The font file the overlay draws with.
inline constexpr const char* FONT_PATH = "fonts/Roboto-Regular.ttf";

// Loads the font at `path` (printing its attribute and name lines) and renders
// `GLYPH_CHARACTERS` at `size` pixels. Fatal, before any upload, when the file cannot be read
// or holds no font.
GlyphSet load_glyph_set(const std::string& path, const RenderContext& context, float size);

// Renders `characters` in order from `font`: each hinted, printing a diagnostic line for H,
// e, l, o and the space; a glyph with pixels is uploaded as a B8G8R8A8_SRGB image with a
// command buffer and a fence wait of its own. Fatal when a glyph cannot be rendered.
GlyphSet render_glyph_set(FontData font, std::span<const char32_t> characters,
                          const RenderContext& context, float size);

}  // namespace duskmire
