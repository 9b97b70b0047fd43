// The number of glyph images the text layer binds: the image array of its fragment stage.
// Included by C++ and by the GLSL stages, so it holds preprocessor lines and one constant.
#ifndef DUSKMIRE_TEXT_GLYPH_SLOTS_H
#define DUSKMIRE_TEXT_GLYPH_SLOTS_H

#ifdef __cplusplus
#include <cstdint>
namespace duskmire {
#define DUSKMIRE_SHARED_CONSTANT inline constexpr uint32_t
#else
#define DUSKMIRE_SHARED_CONSTANT const uint
#endif

// One slot per code point of the glyph list (the placeholder image and 97 glyph images when
// every character but the space has pixels).
DUSKMIRE_SHARED_CONSTANT GLYPH_IMAGE_SLOTS = 98;

#undef DUSKMIRE_SHARED_CONSTANT
#ifdef __cplusplus
}  // namespace duskmire
#endif

#endif
