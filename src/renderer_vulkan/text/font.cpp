/*
 * Loads font files and turns characters into glyph numbers and glyph bitmaps through FreeType.
 * Loading parses the bytes with a temporary library and face just to validate and describe them,
 * then keeps the bytes and a fresh key. Later a ScaleContext parses the same bytes again and holds
 * that face until a font with another key is asked for. Character lookup and rasterising both go
 * through this cached face, whose single glyph slot is overwritten by the next load, so pixels are
 * copied out before returning. The font's bytes must outlive the face, because FreeType reads them
 * in place.
 */
#include "renderer_vulkan/text/font.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_LCD_FILTER_H
#include FT_OUTLINE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

#include "platform/fatal.h"

namespace duskmire {
namespace {

struct LibraryDeleter {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
// A face has to be released before its library, since FT_Done_FreeType also destroys the faces
// still open in it. Holders therefore declare the library first and the face second.
struct FaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using LibraryHandle = std::unique_ptr<FT_LibraryRec_, LibraryDeleter>;
using FaceHandle = std::unique_ptr<FT_FaceRec_, FaceDeleter>;

LibraryHandle new_library() {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) fatal("Could not start the font rasteriser");
    return LibraryHandle(library);
}

// The face borrows `bytes` without copying them, so the vector's buffer must stay alive and
// unchanged until the face is released. Index 0 picks the first face of a collection. Null means
// that FreeType could not open the data; the caller decides whether that is fatal.
FaceHandle new_face(FT_Library library, const std::vector<uint8_t>& bytes) {
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) !=
        0) {
        return nullptr;
    }
    return FaceHandle(face);
}

std::optional<std::vector<uint8_t>> read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                               std::istreambuf_iterator<char>());
    if (file.bad()) return std::nullopt;
    return bytes;
}

FontAttributes attributes_of(FT_Face face) {
    FontAttributes attributes;
    // The table belongs to the face and is not freed here. It is null for a font without an OS/2
    // table, and then only FreeType's bold and italic flags are left to go by: stretch stays at 5
    // and oblique at false.
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
        attributes.width_class = os2->usWidthClass;
        attributes.weight = os2->usWeightClass;
        // In fsSelection, bit 0 marks italic and bit 9 marks oblique.
        attributes.italic = (os2->fsSelection & 0x0001) != 0;
        attributes.oblique = (os2->fsSelection & 0x0200) != 0;
    } else {
        attributes.weight = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0 ? 700 : 400;
        attributes.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    }
    return attributes;
}

// Appends one code point in one to four bytes, the lead byte carrying the top bits and each
// following byte six more. U+00E9 becomes C3 A9: 0xE9 >> 6 is 3, and its low six bits are 0x29.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Mac OS Roman, bytes 0x80 to 0xFF.
constexpr std::array<char16_t, 128> kMacRomanHigh = {
    0xC4, 0xC5, 0xC7, 0xC9, 0xD1, 0xD6, 0xDC, 0xE1, 0xE0, 0xE2, 0xE4, 0xE3, 0xE5, 0xE7, 0xE9, 0xE8,
    0xEA, 0xEB, 0xED, 0xEC, 0xEE, 0xEF, 0xF1, 0xF3, 0xF2, 0xF4, 0xF6, 0xF5, 0xFA, 0xF9, 0xFB, 0xFC,
    0x2020, 0xB0, 0xA2, 0xA3, 0xA7, 0x2022, 0xB6, 0xDF, 0xAE, 0xA9, 0x2122, 0xB4, 0xA8, 0x2260,
    0xC6, 0xD8, 0x221E, 0xB1, 0x2264, 0x2265, 0xA5, 0xB5, 0x2202, 0x2211, 0x220F, 0x3C0, 0x222B,
    0xAA, 0xBA, 0x3A9, 0xE6, 0xF8, 0xBF, 0xA1, 0xAC, 0x221A, 0x192, 0x2248, 0x2206, 0xAB, 0xBB,
    0x2026, 0xA0, 0xC0, 0xC3, 0xD5, 0x152, 0x153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019,
    0xF7, 0x25CA, 0xFF, 0x178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0xB7,
    0x201A, 0x201E, 0x2030, 0xC2, 0xCA, 0xC1, 0xCB, 0xC8, 0xCD, 0xCE, 0xCF, 0xCC, 0xD3, 0xD4,
    0xF8FF, 0xD2, 0xDA, 0xDB, 0xD9, 0x131, 0x2C6, 0x2DC, 0xAF, 0x2D8, 0x2D9, 0x2DA, 0xB8, 0x2DD,
    0x2DB, 0x2C7};

// A naming-table string as UTF-8: UTF-16 (big-endian) for the Unicode and Windows platforms,
// Mac OS Roman for the Macintosh platform's Roman encoding, nothing for other encodings.
std::string name_text(const FT_SfntName& name) {
    std::string text;
    const bool utf16 = name.platform_id == TT_PLATFORM_APPLE_UNICODE ||
                       (name.platform_id == TT_PLATFORM_MICROSOFT &&
                        (name.encoding_id == TT_MS_ID_SYMBOL_CS ||
                         name.encoding_id == TT_MS_ID_UNICODE_CS ||
                         name.encoding_id == TT_MS_ID_UCS_4));
    if (utf16) {
        // Testing `i + 1` keeps the low byte inside the string, so an odd last byte is ignored.
        for (FT_UInt i = 0; i + 1 < name.string_len; i += 2) {
            char32_t c = static_cast<char32_t>(name.string[i] << 8 | name.string[i + 1]);
            // A high surrogate is combined only if two more bytes exist and hold a low surrogate.
            if (c >= 0xD800 && c < 0xDC00 && i + 3 < name.string_len) {
                const char32_t low = static_cast<char32_t>(name.string[i + 2] << 8 |
                                                           name.string[i + 3]);
                if (low >= 0xDC00 && low < 0xE000) {
                    // Each half supplies ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
                    // = 0x1F600.
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    // Together with the loop's own step this moves past all four bytes of the
                    // pair.
                    i += 2;
                }
            }
            append_utf8(text, c);
        }
    } else if (name.platform_id == TT_PLATFORM_MACINTOSH && name.encoding_id == TT_MAC_ID_ROMAN) {
        for (FT_UInt i = 0; i < name.string_len; ++i) {
            const uint8_t byte = name.string[i];
            // Bytes below 0x80 are plain ASCII in this encoding; the table starts at 0x80, so that
            // byte reads entry 0, U+00C4.
            append_utf8(text, byte < 0x80 ? byte : kMacRomanHigh[byte - 0x80]);
        }
    }
    return text;
}

// Increments before returning, so the first key is 1. The value 0 thus stays free for FontData's
// default and for a context that has no face yet.
uint64_t next_font_key() {
    static std::atomic<uint64_t> last{0};
    return ++last;
}

// The slot's bitmap as `width` pixels of 4 bytes per row, rows from the top whichever way
// they run in memory, each converted by `convert_row(in, out, width)`.
template <class ConvertRow>
RasterisedGlyph pixels_of(const FT_GlyphSlot slot, uint32_t width, ConvertRow convert_row) {
    const FT_Bitmap& bitmap = slot->bitmap;
    const uint32_t height = bitmap.rows;
    // A glyph without pixels, such as a space, gets an all-zero placement; its bearings are
    // dropped too.
    if (width == 0 || height == 0) return {};
    RasterisedGlyph glyph{{slot->bitmap_left, slot->bitmap_top, width, height},
                          std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
    const unsigned char* top =
        bitmap.pitch >= 0 ? bitmap.buffer : bitmap.buffer - bitmap.pitch * (bitmap.rows - 1);
    for (uint32_t row = 0; row < height; ++row) {
        // Source rows are `pitch` bytes apart, which may include padding, while output rows are
        // packed at exactly `width` × 4 bytes.
        convert_row(top + static_cast<ptrdiff_t>(row) * bitmap.pitch,
                    glyph.pixels.data() + static_cast<size_t>(row) * width * 4, width);
    }
    return glyph;
}

// An LCD bitmap (three coverage bytes per pixel: red, green, blue) as blue, green, red and
// their maximum.
RasterisedGlyph from_lcd(const FT_GlyphSlot slot) {
    // FreeType counts an LCD bitmap's width in sub-pixels, so 30 columns make 10 pixels.
    return pixels_of(slot, slot->bitmap.width / 3,
                     [](const unsigned char* in, uint8_t* out, uint32_t width) {
                         for (uint32_t x = 0; x < width; ++x, in += 3, out += 4) {
                             // For coverage red 10, green 200, blue 90 the output bytes are 90,
                             // 200, 10, 200.
                             out[0] = in[2];
                             out[1] = in[1];
                             out[2] = in[0];
                             out[3] = std::max({in[0], in[1], in[2]});
                         }
                     });
}

// A BGRA bitmap (premultiplied colour), copied as it is.
RasterisedGlyph from_bgra(const FT_GlyphSlot slot) {
    return pixels_of(slot, slot->bitmap.width,
                     [](const unsigned char* in, uint8_t* out, uint32_t width) {
                         std::copy_n(in, width * 4, out);
                     });
}

// Rendering turns an outline slot into a bitmap slot, so this test serves both for embedded colour
// bitmaps after loading and for colour layers after rendering. Grey coverage fails it because its
// pixel mode differs.
bool is_colour_bitmap(const FT_GlyphSlot slot) {
    return slot->format == FT_GLYPH_FORMAT_BITMAP && slot->bitmap.pixel_mode == FT_PIXEL_MODE_BGRA;
}

}  // namespace

std::string to_string(const FontAttributes& attributes) {
    // Indexed directly by width class, which starts at 1; entry 0 is a filler that the range test
    // below never lets through.
    static constexpr std::array<const char*, 10> kStretch = {
        "",          "ultra-condensed", "extra-condensed", "condensed",      "semi-condensed",
        "normal",    "semi-expanded",   "expanded",        "extra-expanded", "ultra-expanded"};
    std::string words;
    const auto add = [&](const std::string& word) {
        if (!words.empty()) words += ' ';
        words += word;
    };
    if (attributes.width_class != 5) {
        // A class outside 1 to 9 is printed as a number, so 12 becomes "stretch 12".
        add(attributes.width_class >= 1 && attributes.width_class <= 9
                ? kStretch[attributes.width_class]
                : "stretch " + std::to_string(attributes.width_class));
    }
    if (attributes.weight != 400) {
        static constexpr std::array<const char*, 9> kWeights = {
            "thin", "extra-light", "light",      "normal", "medium",
            "semi-bold", "bold",   "extra-bold", "black"};
        // Only exact hundreds from 100 to 900 have a word: 700 reads entry 6, "bold", while 350
        // becomes "weight 350". The range test also keeps the index inside the table.
        const bool named = attributes.weight % 100 == 0 && attributes.weight >= 100 &&
                           attributes.weight <= 900;
        add(named ? kWeights[attributes.weight / 100 - 1]
                  : "weight " + std::to_string(attributes.weight));
    }
    // Italic takes precedence when a face sets both flags, so at most one style word is added.
    if (attributes.italic) {
        add("italic");
    } else if (attributes.oblique) {
        add("oblique");
    }
    return words.empty() ? "regular" : words;
}

std::string name_identifier(uint16_t name_id) {
    static constexpr std::array<const char*, 26> kNames = {
        "Copyright",        "Family",
        "SubFamily",        "UniqueId",
        "Full",             "Version",
        "PostScript",       "Trademark",
        "Manufacturer",     "Designer",
        "Description",      "VendorUrl",
        "DesignerUrl",      "License",
        "LicenseUrl",       nullptr,  // 15 is reserved
        "TypographicFamily", "TypographicSubFamily",
        "CompatibleFull",   "SampleText",
        "PostScriptCid",    "WwsFamily",
        "WwsSubFamily",     "LightBackgroundPalette",
        "DarkBackgroundPalette", "VariationsPostScriptNamePrefix"};
    // The null test catches the reserved ID inside the table, giving "Other(15)"; the size test
    // must come first to keep the index in range.
    if (name_id < kNames.size() && kNames[name_id] != nullptr) return kNames[name_id];
    return "Other(" + std::to_string(name_id) + ")";
}

std::string to_string(const Placement& placement) {
    return "Placement { left: " + std::to_string(placement.left) +
           ", top: " + std::to_string(placement.top) +
           ", width: " + std::to_string(placement.width) +
           ", height: " + std::to_string(placement.height) + " }";
}

std::optional<FontData> load_font(const std::string& path) {
    std::optional<std::vector<uint8_t>> bytes = read_file(path);
    if (!bytes) return std::nullopt;
    // Declared before the face so that it is destroyed after it.
    const LibraryHandle library = new_library();
    const FaceHandle face = new_face(library.get(), *bytes);
    if (face == nullptr) return std::nullopt;

    std::cout << to_string(attributes_of(face.get())) << '\n';
    const FT_UInt names = FT_Get_Sfnt_Name_Count(face.get());
    for (FT_UInt i = 0; i < names; ++i) {
        FT_SfntName name{};
        // An entry that FreeType cannot return is skipped and the remaining names are still
        // printed.
        if (FT_Get_Sfnt_Name(face.get(), i, &name) != 0) continue;
        // A string in an encoding that is not converted still prints its identifier, followed by
        // empty text.
        std::cout << '[' << name_identifier(name.name_id) << "] " << name_text(name) << '\n';
    }
    std::cout.flush();
    // Moving the vector hands over the same heap buffer, so the temporary face, released only
    // after the result is built, still points at live memory.
    return FontData{std::move(*bytes), next_font_key()};
}

// The raw pointer takes ownership from the handle, so the destructor must free the library.
ScaleContext::ScaleContext() : library_(new_library().release()) {
    // Spreads each edge's coverage over neighbouring sub-pixels against colour fringes; a
    // FreeType without that filter renders without it.
    FT_Library_SetLcdFilter(library_, FT_LCD_FILTER_DEFAULT);
}

ScaleContext::~ScaleContext() {
    // The face goes first, because closing the library would already have freed it.
    if (face_ != nullptr) FT_Done_Face(face_);
    FT_Done_FreeType(library_);
}

// Returns the cached face while the key matches and otherwise replaces it, which invalidates the
// pointer returned earlier. The context keeps ownership, and the caller must keep the font's bytes
// alive until another font is requested or the context is destroyed. Alternating between two fonts
// parses one of them on each call.
FT_Face ScaleContext::face(const FontData& font) {
    if (face_ != nullptr && face_key_ == font.key) return face_;
    if (face_ != nullptr) FT_Done_Face(face_);
    face_ = new_face(library_, font.bytes).release();
    if (face_ == nullptr) fatal("The font data holds no font");
    face_key_ = font.key;
    return face_;
}

uint16_t glyph_id(const FontData& font, ScaleContext& context, char32_t c) {
    FT_Face face = context.face(font);
    FT_UInt id = FT_Get_Char_Index(face, c);
    // Symbol fonts commonly place their characters from U+F000 upwards, so 'A' (0x41) is retried
    // at 0xF041. The character map is tested for null because a face can have none selected.
    if (id == 0 && c <= 0xFF && face->charmap != nullptr &&
        face->charmap->encoding == FT_ENCODING_MS_SYMBOL) {
        id = FT_Get_Char_Index(face, 0xF000 + c);
    }
    return static_cast<uint16_t>(id);
}

std::optional<RasterisedGlyph> render_glyph(const FontData& font, ScaleContext& context,
                                            float size, bool hint, uint16_t glyph_id, float x,
                                            float y) {
    FT_Face face = context.face(font);
    // FreeType sizes are in 1/64 units, so 12.5 becomes 800.
    const FT_F26Dot6 ppem = static_cast<FT_F26Dot6>(std::lround(size * 64.0f));
    // At 72 dpi one point equals one pixel, which lets a pixel size be passed as a point size;
    // width 0 means the same as the height.
    if (FT_Set_Char_Size(face, 0, ppem, 72, 72) != 0) {
        // A font of bitmaps only has fixed sizes: the strike nearest to the size.
        if (face->num_fixed_sizes == 0) return std::nullopt;
        FT_Int best = 0;
        for (FT_Int i = 1; i < face->num_fixed_sizes; ++i) {
            // Both values are in 1/64 pixel. The strict comparison keeps the earlier strike when
            // two are equally near.
            if (std::abs(face->available_sizes[i].y_ppem - ppem) <
                std::abs(face->available_sizes[best].y_ppem - ppem)) {
                best = i;
            }
        }
        if (FT_Select_Size(face, best) != 0) return std::nullopt;
    }
    // The LCD target makes hinting suit the sub-pixel rendering used for plain outlines below.
    const FT_Int32 hinting = hint ? FT_LOAD_TARGET_LCD : FT_LOAD_NO_HINTING;
    // Each call overwrites the face's glyph slot, including any outline or bitmap from the
    // previous load.
    const auto load = [&](FT_Int32 flags) {
        return FT_Load_Glyph(face, glyph_id, hinting | flags) == 0;
    };
    // Only the fraction is kept, in 1/64 pixel: 10.25 gives 16. Truncation is towards zero, so
    // -0.25 gives -16 and shifts the other way. The whole pixels are left for the caller to add.
    const FT_Pos shift_x = std::lround((x - std::trunc(x)) * 64.0f);
    const FT_Pos shift_y = std::lround((y - std::trunc(y)) * 64.0f);

    // Colour outlines (layers in palette 0, which FreeType selects by default) and colour
    // bitmaps come with FT_LOAD_COLOR.
    if (FT_HAS_COLOR(face) && load(FT_LOAD_COLOR)) {
        FT_GlyphSlot slot = face->glyph;
        // An embedded bitmap is returned at its strike's own size and without the fractional
        // shift, which applies to outlines only.
        if (is_colour_bitmap(slot)) return from_bgra(slot);
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            FT_Outline_Translate(&slot->outline, shift_x, shift_y);
            // A glyph without colour layers renders to grey here; it is not returned but falls
            // through to the plain path, to get coverage per channel.
            if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0 && is_colour_bitmap(slot)) {
                return from_bgra(slot);
            }
        }
    }
    // Plain outlines.
    if (!load(0) || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return std::nullopt;
    // The load just above replaced the slot's outline with an unshifted one, so a shift made in
    // the colour attempt is not applied twice.
    FT_GlyphSlot slot = face->glyph;
    FT_Outline_Translate(&slot->outline, shift_x, shift_y);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_LCD) != 0) return std::nullopt;
    return from_lcd(slot);
}

}  // namespace duskmire
