#pragma once

// The font file and the font operations the glyph sets need, on FreeType: loading a face
// (which prints its attributes and names), the character map, and rasterising one glyph into
// per-channel coverage. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace duskmire {

// A whole font file in memory; its face 0 is the face drawn from.
struct FontData {
    std::vector<uint8_t> bytes;
    // Distinct for every loaded font: the key under which a scaling context keeps its face.
    uint64_t key = 0;
};

// Reads the font file at `path` (relative to the working directory) and parses face 0. Prints
// on standard output the face's attributes ("regular" for a face normal in stretch, weight and
// style), then one line "[Identifier] text" per naming-table string in table order. Nothing
// when the file cannot be read or holds no font.
std::optional<FontData> load_font(const std::string& path);

// A face's stretch (OS/2 width class 1 to 9), weight (100 to 900) and style, in words: the
// ones that differ from normal, in that order ("condensed bold italic"), or "regular".
struct FontAttributes {
    uint16_t width_class = 5;
    uint16_t weight = 400;
    bool italic = false;
    bool oblique = false;
};
std::string to_string(const FontAttributes& attributes);

// The naming-table identifier of OpenType name ID `name_id` as capitalised words run together
// (Family, SubFamily, PostScript, TypographicFamily, ...), or "Other(N)" for an ID without one.
std::string name_identifier(uint16_t name_id);

// Where a glyph's bitmap lies relative to the pen position on the baseline: `left` to its left
// edge, `top` up to its top edge. A glyph without pixels has the empty placement.
struct Placement {
    int32_t left = 0;
    int32_t top = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    friend bool operator==(const Placement&, const Placement&) = default;
};
// "Placement { left: 4, top: 46, width: 37, height: 46 }".
std::string to_string(const Placement& placement);

// A rasterised glyph: `width` × `height` pixels of 4 bytes, rows from the top. From outlines
// the bytes are the blue, green and red coverage and their maximum, so that an image of format
// B8G8R8A8 reads each colour channel's own coverage; from a colour source, the colour as
// premultiplied blue, green, red, alpha.
struct RasterisedGlyph {
    Placement placement;
    std::vector<uint8_t> pixels;
};

// The rasteriser's cache for the glyphs of one font at a time: the FreeType library and the
// face of the font used last. One per glyph set, released when the set is complete.
class ScaleContext {
public:
    ScaleContext();
    ~ScaleContext();
    ScaleContext(const ScaleContext&) = delete;
    ScaleContext& operator=(const ScaleContext&) = delete;

    // Face 0 of `font`, parsed once per font; fatal when it holds no font.
    FT_FaceRec_* face(const FontData& font);

private:
    FT_LibraryRec_* library_ = nullptr;
    FT_FaceRec_* face_ = nullptr;
    uint64_t face_key_ = 0;
};

// The font's glyph for `c`, 0 when it has none. With a symbol character map, a code point up to
// U+00FF without a glyph is looked up once more at U+F000 plus the code point.
uint16_t glyph_id(const FontData& font, ScaleContext& context, char32_t c);

// Rasterises glyph `glyph_id` at `size` pixels, hinted or not, from the first source that has
// it: colour outlines (palette 0), colour bitmaps (the best-fitting strike), plain outlines in
// per-channel coverage. The fractional parts of `x` and `y` shift the outline by a fraction of
// a pixel. Nothing when no source yields the glyph.
std::optional<RasterisedGlyph> render_glyph(const FontData& font, ScaleContext& context,
                                            float size, bool hint, uint16_t glyph_id, float x,
                                            float y);

}  // namespace duskmire
