#pragma once

#include <array>
#include <cstdint>

#include "engine/material_chunks/material_chunks.h"
#include "engine/material_color.h"
#include "engine/material_record.h"
#include "engine/positions.h"
#include "engine/unsafe_slice.h"
#include "renderer_vulkan/texel_span.h"

namespace duskmire {

// Texels of the material image: one per material cell, covering the window plus the visible
// area's margin.
struct MaterialTextureSize {
    uint64_t width = 0;
    uint64_t height = 0;
    friend bool operator==(const MaterialTextureSize&, const MaterialTextureSize&) = default;
};

// (W + 96) div 4 by (H + 96) div 4 for a window of W × H pixels; each size is converted to an
// unsigned integer with saturation, a negative or undefined size counting as 0.
MaterialTextureSize material_texture_size(float window_width, float window_height);

// The texel of a stored cell: its material's colour, or 0 (transparent) when it is empty.
inline uint32_t cell_color(Cell cell) {
    return cell_is_empty(cell) ? 0u : material_color(cell_material(cell));
}

namespace material_texel_detail {
// Per tag byte: the colour of a tag whose colour is the tag's alone, or `from_bytes` for the
// tags whose colour follows the cell's other bytes (fire, sparks, smoke). Tags outside the
// fifteen have colour 0, as `material_color` gives them.
struct TagTexel {
    uint32_t color = 0;
    bool from_bytes = false;
};
extern const std::array<TagTexel, 256> TAG_TEXELS;
}  // namespace material_texel_detail

// `cell_color` for the fill's inner loop: one table read for most cells instead of the
// colour function's switch.
inline uint32_t cell_texel(Cell cell) {
    const material_texel_detail::TagTexel& entry =
        material_texel_detail::TAG_TEXELS[cell_tag_byte(cell)];
    uint32_t texel = entry.color;
    if (entry.from_bytes) [[unlikely]] {
        texel = material_color(cell_material(cell));
    }
    return cell_is_empty(cell) ? 0u : texel;
}

// The columns of one texel row that hold a texel with some alpha; the texels outside it are
// fully transparent.
using MaterialRowSpan = TexelSpan;

// Fills texel row `row` of the staging texels: the cells (origin.x + c, origin.y + row) for
// every column c below `texture_width`. A cell in a missing chunk gives 0. The chunk is looked
// up once per run of cells that it holds, not per cell. Returns the row's span.
MaterialRowSpan fill_material_texture_row(uint64_t row, WorldMaterialPosition origin,
                                          uint64_t texture_width, const MaterialChunkMap& chunks,
                                          UnsafeSlice<uint32_t> staging);

// Every row of the texture, one pool task per row; returns when all rows are done.
// `staging` holds texture_width × texture_height texels, row-major. When `spans` is not empty
// (one entry per row), each row's span is written there by the task that filled it.
void fill_material_texture(WorldMaterialPosition origin, MaterialTextureSize size,
                           const MaterialChunkMap& chunks, UnsafeSlice<uint32_t> staging,
                           UnsafeSlice<MaterialRowSpan> spans = {});

}  // namespace duskmire
