/*
 * Turns the material cells in view into texels, row by row on the pool's threads, and notes for
 * each row which columns have something to draw. `material_texture_size` gives the dimensions that
 * the staging texels and the row spans must match. `fill_material_texture` shares out the rows,
 * and each one is filled by walking the chunks it crosses. Tasks write disjoint rows and only read
 * the chunk map, so they need no lock, but the map must not change until the fill returns.
 */
#include "renderer_vulkan/layers/material_texture_fill.h"

#include <algorithm>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "engine/units.h"

namespace duskmire {

namespace {

constexpr uint64_t kMarginPixels = 96;

// The division drops the remainder: a window 1283 pixels wide gives (1283 + 96) / 4 = 344 texels.
uint64_t texels_for(float window_pixels) {
    return (saturating_floor<uint64_t>(window_pixels) + kMarginPixels) /
           static_cast<uint64_t>(MATERIAL_CELL_SIZE);
}

std::array<material_texel_detail::TagTexel, 256> tag_texels() {
    std::array<material_texel_detail::TagTexel, 256> texels{};
    // Entries from `MATERIAL_TAG_COUNT` up keep colour 0, so any tag byte can index the table
    // without a range check.
    for (uint8_t tag = 0; tag < MATERIAL_TAG_COUNT; ++tag) {
        const MaterialTag material = static_cast<MaterialTag>(tag);
        const bool from_bytes = material == MaterialTag::Fire ||
                                material == MaterialTag::FireSpark ||
                                material == MaterialTag::Smoke;
        texels[tag] = {from_bytes ? 0u : material_color(Material::plain(material)), from_bytes};
    }
    return texels;
}

}  // namespace

// Filled during static initialisation, so `cell_texel` must not be called from another source
// file's static initialiser, which may run first.
const std::array<material_texel_detail::TagTexel, 256> material_texel_detail::TAG_TEXELS =
    tag_texels();

MaterialTextureSize material_texture_size(float window_width, float window_height) {
    return {texels_for(window_width), texels_for(window_height)};
}

MaterialRowSpan fill_material_texture_row(uint64_t row, WorldMaterialPosition origin,
                                          uint64_t texture_width, const MaterialChunkMap& chunks,
                                          UnsafeSlice<uint32_t> staging) {
    // The span is found as the texels are written: the staging memory may be slow to read back.
    constexpr uint32_t kAlpha = 0xff000000u;
    const int64_t y = origin.y + static_cast<int64_t>(row);
    const size_t row_start = row * texture_width;
    // `end` stays 0 until a visible texel is found, which is how an empty row is recognised below.
    uint64_t first = texture_width;
    uint64_t end = 0;
    uint64_t column = 0;
    while (column < texture_width) {
        const int64_t x = origin.x + static_cast<int64_t>(column);
        // The cells from x to the chunk's right border share one chunk.
        const uint64_t left_in_chunk =
            static_cast<uint64_t>(MATERIAL_CHUNK_SIZE - (x & (MATERIAL_CHUNK_SIZE - 1)));
        // The mask also works left of the origin: x = -1 gives `MATERIAL_CHUNK_SIZE` - 1, leaving
        // one cell before the border. At least one cell is always left, so the loop advances.
        const uint64_t run = std::min(texture_width - column, left_in_chunk);
        const size_t out = row_start + column;
        const MaterialChunk* chunk = chunks.get_at(x, y);
        if (chunk == nullptr) {
            // The staging texels still hold the previous fill, so missing chunks must be cleared
            // too.
            for (uint64_t i = 0; i < run; ++i) staging.write(out + i, 0u);
        } else {
            const uint64_t at =
                WorldMaterialPosition{x, y}.to_chunk_material_position(chunk->origin()).index();
            const std::vector<Cell>& cells = chunk->cells;
            // The run lies in one row of the chunk; a shorter cell array gives 0 past its end.
            const uint64_t stored = at < cells.size() ? std::min(run, cells.size() - at) : 0;
            if (run > 0) staging.get(out + run - 1);  // the run's last texel checks them all
            uint32_t* const to = staging.data() + out;
            const Cell* const from = cells.data() + at;
            for (uint64_t i = 0; i < stored; ++i) {
                const uint32_t texel = cell_texel(from[i]);
                to[i] = texel;
                if ((texel & kAlpha) != 0) {
                    first = std::min(first, column + i);
                    // `end` is exclusive: visible texels at columns 5 and 9 give the span 5 to 10,
                    // transparent gap included.
                    end = column + i + 1;
                }
            }
            std::fill(to + stored, to + run, 0u);
        }
        column += run;
    }
    if (end == 0) return {};
    return {static_cast<uint32_t>(first), static_cast<uint32_t>(end)};
}

void fill_material_texture(WorldMaterialPosition origin, MaterialTextureSize size,
                           const MaterialChunkMap& chunks, UnsafeSlice<uint32_t> staging,
                           UnsafeSlice<MaterialRowSpan> spans) {
    tbb::parallel_for(tbb::blocked_range<uint64_t>(0, size.height),
                      [&](const tbb::blocked_range<uint64_t>& rows) {
                          for (uint64_t row = rows.begin(); row != rows.end(); ++row) {
                              const MaterialRowSpan span = fill_material_texture_row(
                                  row, origin, size.width, chunks, staging);
                              // An empty `spans` means the caller wants only the texels.
                              if (spans.len() != 0) spans.write(row, span);
                          }
                      });
}

}  // namespace duskmire
