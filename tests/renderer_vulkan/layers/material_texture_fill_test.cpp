/*
 * Checks how a window of material cells is turned into a texture of one 32-bit word per cell. The
 * tests cover the texture's size, the colour of a single cell, and whole fills over chunk maps
 * with gaps, short chunks and negative coordinates. A scene is built by inserting chunks first and
 * then placing cells with `put`; `fill` runs the code under test and returns its texels row by
 * row. Buffers start with junk values, so an entry the fill leaves unwritten shows up as a
 * mismatch.
 */
#include "renderer_vulkan/layers/material_texture_fill.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "platform/chacha.h"

namespace duskmire {
namespace {

// Bytes red, green, blue, alpha as the little-endian texel word.
constexpr uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    // Stone's rgba(86, 101, 113, 255), for example, is the word 0xff716556: red in the lowest
    // byte, alpha in the highest.
    return a << 24 | b << 16 | g << 8 | r;
}

// The chunk holding (x, y) must already be inserted. A failed ASSERT leaves only this helper, so
// the calling test goes on and reports its later mismatches too.
void put(MaterialChunkMap& chunks, int64_t x, int64_t y, Cell cell) {
    MaterialChunk* chunk = chunks.get_at(x, y);
    ASSERT_NE(chunk, nullptr);
    chunk->cells[WorldMaterialPosition{x, y}.to_chunk_material_position(chunk->origin()).index()] =
        cell;
}

void put(MaterialChunkMap& chunks, int64_t x, int64_t y, Material material) {
    put(chunks, x, y, make_cell(material, UpdateState::NotUpdatedYet));
}

std::vector<uint32_t> fill(const MaterialChunkMap& chunks, WorldMaterialPosition origin,
                           MaterialTextureSize size) {
    // The junk word is neither transparent nor an expected colour here, so the fill has to write
    // zeros itself where there is no cell.
    std::vector<uint32_t> texels(size.width * size.height, 0xdeadbeefu);
    fill_material_texture(origin, size, chunks, UnsafeSlice<uint32_t>(texels));
    return texels;
}

TEST(MaterialTextureSize, WindowPlusMarginInCells) {
    struct Case {
        float width, height;
        MaterialTextureSize expected;
    };
    // Each side is a quarter of the window in pixels, rounded down, plus 24 cells: 1366 / 4 =
    // 341.5 gives 341 + 24 = 365, and 801 gives the same 224 as 800. A negative or not-a-number
    // side counts as 0 and leaves the 24.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Case& c : std::vector<Case>{{800, 600, {224, 174}},
                                           {1920, 1080, {504, 294}},
                                           {801, 600, {224, 174}},
                                           {1366, 768, {365, 216}},
                                           {-5, nan, {24, 24}},
                                           {0, 0, {24, 24}}}) {
        EXPECT_EQ(material_texture_size(c.width, c.height), c.expected)
            << c.width << " x " << c.height;
    }
}

// The table read gives the colour function's texel for every tag, whatever the other bytes
// hold: all of them for the fifteen tags, a sample for the bytes no material uses.
TEST(CellTexel, SameAsTheColourOfEveryCell) {
    for (uint32_t tag = 0; tag < 256; ++tag) {
        // All 65536 values of the two payload bytes are tried for a real tag, four for the rest,
        // which keeps the run short.
        const uint32_t payloads = tag < MATERIAL_TAG_COUNT ? 1u << 16 : 4u;
        for (uint32_t p = 0; p < payloads; ++p) {
            // For tags without a material the four samples are 0, 0x5555, 0xaaaa and 0xffff.
            const uint32_t payload = tag < MATERIAL_TAG_COUNT ? p : (p * 0x5555u);
            for (const uint32_t state : {0u, 1u, 2u, 0xffu}) {
                // A cell word holds the tag in its lowest byte, the payload in the middle two and
                // the update state in the highest.
                const Cell cell = tag | payload << 8 | state << 24;
                ASSERT_EQ(cell_texel(cell), cell_color(cell)) << std::hex << cell;
            }
        }
    }
}

TEST(MaterialTextureFill, EachMaterialGivesItsColour) {
    struct Case {
        Material material;
        uint32_t texel;
    };
    // The pairs of fire and of fire spark differ in payload and expect different colours, so the
    // payload has to reach the colour. The mask texels are written as whole words: 0xffff0000 has
    // blue and alpha at 255 and red at 0.
    const std::vector<Case> cases = {
        {Material::plain(MaterialTag::Sand1), rgba(221, 213, 128, 255)},
        {Material::plain(MaterialTag::Sand2), rgba(224, 216, 139, 255)},
        {Material::plain(MaterialTag::Sand3), rgba(219, 211, 123, 255)},
        {Material::plain(MaterialTag::Dirt1), rgba(122, 72, 65, 255)},
        {Material::plain(MaterialTag::Dirt2), rgba(143, 86, 78, 255)},
        {Material::plain(MaterialTag::Dirt3), rgba(77, 43, 50, 255)},
        {Material::water({FlowDirection::Right}), rgba(11, 107, 135, 200)},
        {Material::plain(MaterialTag::Stone), rgba(86, 101, 113, 255)},
        {Material::methane({0}), rgba(102, 200, 153, 80)},
        {Material::acid({FlowDirection::Left}), rgba(102, 200, 103, 255)},
        {Material::fire({65, 40}), rgba(255, 217, 28, 255)},
        {Material::fire({75, 40}), rgba(252, 44, 3, 255)},
        {Material::fire_spark({0}, 29), rgba(255, 255, 0, 255)},
        {Material::fire_spark({1}, 30), rgba(255, 150, 0, 255)},
        {Material::plain(MaterialTag::MaskKeep), 0xffff0000u},
        {Material::plain(MaterialTag::FlammableMaskKeep), 0xffff0000u},
        {Material::smoke({0}, 86), rgba(154, 154, 154, 219)},
    };
    MaterialChunkMap chunks(material_chunk_key);
    chunks.insert({0, 0}, MaterialChunk(0, 0));
    // Case i sits at column i of row 3, and the view below is that one row from column 0, so texel
    // i belongs to case i.
    for (size_t i = 0; i < cases.size(); ++i) put(chunks, static_cast<int64_t>(i), 3, cases[i].material);

    const std::vector<uint32_t> texels = fill(chunks, {0, 3}, {cases.size(), 1});
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(texels[i], cases[i].texel) << to_string(cases[i].material);
    }
}

TEST(MaterialTextureFill, EmptyCellsAndMissingChunksAreTransparent) {
    MaterialChunkMap chunks(material_chunk_key);
    chunks.insert({0, 0}, MaterialChunk(0, 0));
    put(chunks, 0, 0, Material::plain(MaterialTag::Stone));
    // A cell emptied in place keeps its material bytes; only the state byte says empty.
    put(chunks, 1, 0, cell_emptied(make_cell(Material::plain(MaterialTag::Stone),
                                             UpdateState::AlreadyUpdated)));
    // State byte 2 with a tag byte that is no material: the cell must be skipped by its state.
    put(chunks, 2, 0, Cell{0x02ffffffu});

    // Columns -2 and -1 and row -1 lie in missing chunks.
    const std::vector<uint32_t> texels = fill(chunks, {-2, -1}, {5, 2});
    EXPECT_EQ(texels, (std::vector<uint32_t>{0, 0, 0, 0, 0,  //
                                             0, 0, rgba(86, 101, 113, 255), 0, 0}));
}

TEST(MaterialTextureFill, CellsPastAShortChunkAreTransparent) {
    MaterialChunkMap chunks(material_chunk_key);
    chunks.insert({0, 0}, MaterialChunk(0, 0));
    MaterialChunk& chunk = *chunks.get({0, 0});
    std::fill(chunk.cells.begin(), chunk.cells.end(),
              make_cell(Material::plain(MaterialTag::Stone), UpdateState::NotUpdatedYet));
    // The view below starts at row 2, so it sees one full row, the row cut after two cells, and
    // row 4, which would begin at index 4096, past the 3074 cells left.
    chunk.cells.resize(3 * 1024 + 2);  // row 3 holds two cells
    const uint32_t stone = rgba(86, 101, 113, 255);
    EXPECT_EQ(fill(chunks, {0, 2}, {4, 3}),
              (std::vector<uint32_t>{stone, stone, stone, stone,  //
                                     stone, stone, 0, 0,          //
                                     0, 0, 0, 0}));
}

TEST(MaterialTextureFill, NegativeOriginReadsBothSidesOfTheChunkBorder) {
    MaterialChunkMap chunks(material_chunk_key);
    chunks.insert({-1, -1}, MaterialChunk(-1, -1));
    chunks.insert({0, -1}, MaterialChunk(0, -1));
    chunks.insert({-1, 0}, MaterialChunk(-1, 0));
    put(chunks, -1, -1, Material::plain(MaterialTag::Dirt1));  // chunk (-1, -1), local (1023, 1023)
    put(chunks, 0, -1, Material::plain(MaterialTag::Sand1));   // chunk (0, -1), local (0, 1023)
    put(chunks, -1, 0, Material::plain(MaterialTag::Stone));   // chunk (-1, 0), local (1023, 0)
    // Confirms that `put` maps -1 to local 1023, the chunk's last column and row, before the fill
    // is judged by it.
    ASSERT_EQ(chunks.get({-1, -1})->cells[1023 + 1023 * 1024],
              make_cell(Material::plain(MaterialTag::Dirt1), UpdateState::NotUpdatedYet));

    // The view starts at tile (-1, -1): cell origin (-8, -8).
    const WorldMaterialPosition origin = WorldTilePosition{-1, -1}.to_world_material_position();
    ASSERT_EQ(origin, (WorldMaterialPosition{-8, -8}));
    const std::vector<uint32_t> texels = fill(chunks, origin, {16, 16});
    // Turns world cells from -8 to 7 into an index of the 16 by 16 view: (-1, -1) is 7 + 7 * 16 =
    // 119.
    auto at = [&](int64_t x, int64_t y) { return texels[(x + 8) + (y + 8) * 16]; };
    EXPECT_EQ(at(-1, -1), rgba(122, 72, 65, 255));
    EXPECT_EQ(at(0, -1), rgba(221, 213, 128, 255));
    EXPECT_EQ(at(-1, 0), rgba(86, 101, 113, 255));
    EXPECT_EQ(at(0, 0), 0u);  // chunk (0, 0) is missing
    EXPECT_EQ(at(-2, -1), 0u);
}

// The texture of a random scene across chunk borders and gaps matches a cell-by-cell lookup.
TEST(MaterialTextureFill, RowsWithoutCellsHaveAnEmptySpan) {
    MaterialChunkMap chunks(material_chunk_key);
    chunks.insert({0, 0}, MaterialChunk(0, 0));
    put(chunks, 5, 1, Material::plain(MaterialTag::Water));
    put(chunks, 2, 1, Material::plain(MaterialTag::Sand1));
    std::vector<uint32_t> texels(8 * 3);
    // Starting from {7, 9} proves that rows without cells are reset to {0, 0}, not merely left
    // alone.
    std::vector<MaterialRowSpan> spans(3, MaterialRowSpan{7, 9});
    fill_material_texture({-1, 0}, {8, 3}, chunks, UnsafeSlice<uint32_t>(texels),
                          UnsafeSlice<MaterialRowSpan>(spans));
    // Spans count texture columns and exclude their end. With the view starting at -1, cells 2 and
    // 5 are columns 3 and 6, which gives {3, 7}; the empty cells between them do not split it.
    EXPECT_EQ(spans, (std::vector<MaterialRowSpan>{{0, 0}, {3, 7}, {0, 0}}));
}

TEST(MaterialTextureFill, MatchesCellByCellLookupAcrossChunks) {
    MaterialChunkMap chunks(material_chunk_key);
    for (const ChunkPosition position : {ChunkPosition{-2, 0}, ChunkPosition{0, 0},
                                         ChunkPosition{1, 0}, ChunkPosition{-2, 1},
                                         ChunkPosition{0, 1}}) {
        chunks.insert(position, MaterialChunk(position.x, position.y));
    }
    const WorldMaterialPosition origin{-1100, 1000};
    // Across, the view takes 76 columns of chunk -2, all 1024 of chunks -1 and 0, and 176 of chunk
    // 1. Chunk column -1 is missing in both rows and chunk (1, 1) in the lower one.
    const MaterialTextureSize size{2300, 40};  // chunks -2 to 1 across, 0 and 1 down
    // The fixed seed makes the same scene on every run.
    ChaCha12Rng rng(7);
    for (int i = 0; i < 20000; ++i) {
        const int64_t x = origin.x + rng.next_u32() % size.width;
        const int64_t y = origin.y + rng.next_u32() % size.height;
        // Points in the gaps are dropped, as `put` would fail on them.
        if (chunks.get_at(x, y) == nullptr) continue;
        const auto tag = static_cast<MaterialTag>(rng.next_u32() % MATERIAL_TAG_COUNT);
        const auto payload = static_cast<uint8_t>(rng.next_u32());
        put(chunks, x, y, make_cell({tag, payload, payload}, UpdateState::AlreadyUpdated));
    }

    std::vector<uint32_t> texels(size.width * size.height, 0xdeadbeefu);
    std::vector<MaterialRowSpan> spans(size.height, MaterialRowSpan{7, 9});
    fill_material_texture(origin, size, chunks, UnsafeSlice<uint32_t>(texels),
                          UnsafeSlice<MaterialRowSpan>(spans));
    size_t filled = 0;
    for (uint64_t r = 0; r < size.height; ++r) {
        for (uint64_t c = 0; c < size.width; ++c) {
            const int64_t x = origin.x + static_cast<int64_t>(c);
            const int64_t y = origin.y + static_cast<int64_t>(r);
            const MaterialChunk* chunk = chunks.get_at(x, y);
            uint32_t expected = 0;
            if (chunk != nullptr) {
                const Cell cell = chunk->cell(
                    WorldMaterialPosition{x, y}.to_chunk_material_position(chunk->origin()));
                // The expected colour comes from the decoded material, not from `cell_texel`, so
                // the two routes check each other.
                if (!cell_is_empty(cell)) expected = material_color(cell_material(cell));
            }
            filled += expected != 0;
            ASSERT_EQ(texels[c + r * size.width], expected) << "cell " << x << ", " << y;
        }
        // The row's span: from its first to its last texel with some alpha.
        MaterialRowSpan expected;
        // Built from the texels only after the ASSERT above has confirmed the whole row.
        for (uint32_t c = 0; c < size.width; ++c) {
            if ((texels[c + r * size.width] >> 24) == 0) continue;
            // An end of 0 means no texel found yet, since it is at least 1 after the first.
            if (expected.end == 0) expected.first = c;
            expected.end = c + 1;
        }
        EXPECT_EQ(spans[r], expected) << "row " << r;
    }
    // Guards against a scene so sparse that comparing zeros with zeros would pass.
    EXPECT_GT(filled, 8000u);
}

}  // namespace
}  // namespace duskmire
