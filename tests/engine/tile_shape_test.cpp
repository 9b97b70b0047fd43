/*
 * Checks how a tile's shape and style follow from its neighbours, and how set_tile keeps them up
 * to date. The first tests place tiles raw and call update_tile_shape on one of them, so a single
 * reshape can be judged by itself. The later ones use set_tile, which also clears the mask and
 * reshapes the four tiles at the sides. Since the result depends on neighbours that may lie in
 * other chunks, many cases sit on chunk borders, with the next chunk either loaded or absent.
 */
#include <initializer_list>

#include <gtest/gtest.h>

#include "engine/tile_chunk.h"

namespace duskmire {
namespace {

// What get_tile_kind returns where no chunk is loaded, as distinct from 0, the kind of an empty
// tile in a loaded chunk.
constexpr uint8_t kNone = NO_TILE_KIND;

// A tile map over the chunks given; tiles are placed raw (no reshaping) to build the scene
// around the tile under test.
class TileShapeTest : public ::testing::Test {
protected:
    void add_chunks(std::initializer_list<ChunkPosition> positions) {
        for (const ChunkPosition p : positions) map_.insert(p, TileChunk(p));
    }
    // ASSERT_NE needs a function returning void and, on failure, leaves just this helper, so the
    // calling test carries on.
    void place(WorldTilePosition p, TileKind kind) {
        Tile* tile = get_tile_mut(map_, p);
        ASSERT_NE(tile, nullptr);
        // Shape 0 is written whatever the surroundings, and style and mask stay as they were, so a
        // raw tile says nothing about its neighbours until it is reshaped.
        tile->tile_type = {kind, 0};
    }
    // Places `kind` unless the neighbour kind is `kNone` (no tile) or Empty.
    void place_kind_byte(WorldTilePosition p, uint8_t kind) {
        if (kind != kNone && kind != 0) place(p, static_cast<TileKind>(kind));
    }
    // The reference points into the map and shows later changes; copy the tile to compare before
    // and after. The chunk must be loaded, because the EXPECT does not stop the dereference.
    const Tile& at(WorldTilePosition p) {
        const Tile* tile = get_tile(map_, p);
        EXPECT_NE(tile, nullptr);
        return *tile;
    }

    TileMap map_ = make_tile_map();
};

// One set of joining sides with its expected result. The shape is given in block terms and
// translated for grass, but the styles need two columns because grass numbers them differently.
struct NeighbourCase {
    bool left, right, up, down;
    BlockShape shape;
    uint8_t block_style;
    uint8_t grass_style;
};

// Every combination of joining sides, for each solid kind surrounded by its own kind.
TEST_F(TileShapeTest, ShapeAndStyleFromTheJoiningSides) {
    // Four sides that either join or not make 16 rows. A shape is named after its open sides: with
    // only the top open it is Top, and with left and right both joined but top and bottom open it
    // is TopBottom.
    const NeighbourCase cases[] = {
        {true, true, true, true, BlockShape::Middle, 0, 14},
        {true, true, false, true, BlockShape::Top, 3, 0},
        {true, true, true, false, BlockShape::Bottom, 4, 1},
        {false, true, true, true, BlockShape::Left, 1, 2},
        {true, false, true, true, BlockShape::Right, 2, 3},
        {false, true, false, true, BlockShape::TopLeft, 5, 5},
        {true, false, false, true, BlockShape::TopRight, 6, 4},
        {true, false, true, false, BlockShape::BottomRight, 8, 7},
        {false, true, true, false, BlockShape::BottomLeft, 7, 6},
        {false, false, false, false, BlockShape::Alone, 13, 15},
        {true, true, false, false, BlockShape::TopBottom, 14, 16},
        {false, false, true, true, BlockShape::LeftRight, 15, 17},
        {false, true, false, false, BlockShape::EndLeft, 16, 18},
        {true, false, false, false, BlockShape::EndRight, 17, 19},
        {false, false, false, true, BlockShape::EndTop, 18, 20},
        {false, false, true, false, BlockShape::EndBottom, 19, 21},
    };
    const WorldTilePosition p{10, 10};
    for (const TileKind kind : {TileKind::Dirt, TileKind::Wood, TileKind::Stone, TileKind::Grass}) {
        for (const NeighbourCase& c : cases) {
            // A new map for each row, since neighbours left from the row before would join as
            // well.
            map_ = make_tile_map();
            add_chunks({{0, 0}});
            place(p, kind);
            if (c.left) place({p.x - 1, p.y}, kind);
            if (c.right) place({p.x + 1, p.y}, kind);
            if (c.up) place({p.x, p.y - 1}, kind);
            if (c.down) place({p.x, p.y + 1}, kind);
            // The neighbours are still raw with shape 0 here, so the result can rest on their
            // kinds but not on their shapes.
            update_tile_shape(map_, p);

            const Tile& tile = at(p);
            const bool grass = kind == TileKind::Grass;
            // Grass has its own shape enum, so the expected block shape has to be mapped before
            // the bytes are compared.
            const uint8_t shape = grass ? static_cast<uint8_t>(to_grass_shape(c.shape))
                                        : static_cast<uint8_t>(c.shape);
            EXPECT_EQ(tile.tile_type, (TileType{kind, shape})) << to_string(tile);
            EXPECT_EQ(tile.style, grass ? c.grass_style : c.block_style) << to_string(tile);
        }
    }
}

// A tile, the single neighbour beside it, and whether the two are expected to connect.
struct JoinCase {
    TileKind kind;
    TileKind neighbour;
    bool joins;
};

TEST_F(TileShapeTest, WhichKindsJoin) {
    // Dirt and grass join each other in both directions, while wood and stone join their own kind
    // alone. A torch or an empty tile gives nothing to join.
    const JoinCase cases[] = {
        {TileKind::Dirt, TileKind::Grass, true},  {TileKind::Grass, TileKind::Dirt, true},
        {TileKind::Dirt, TileKind::Dirt, true},   {TileKind::Wood, TileKind::Wood, true},
        {TileKind::Stone, TileKind::Stone, true}, {TileKind::Wood, TileKind::Stone, false},
        {TileKind::Stone, TileKind::Wood, false}, {TileKind::Dirt, TileKind::Stone, false},
        {TileKind::Stone, TileKind::Dirt, false}, {TileKind::Wood, TileKind::Grass, false},
        {TileKind::Dirt, TileKind::Torch, false}, {TileKind::Grass, TileKind::Torch, false},
        {TileKind::Stone, TileKind::Empty, false},
    };
    const WorldTilePosition p{10, 10};
    for (const JoinCase& c : cases) {
        map_ = make_tile_map();
        add_chunks({{0, 0}});
        place(p, c.kind);
        place({p.x - 1, p.y}, c.neighbour);
        update_tile_shape(map_, p);
        // The neighbour is on the left, so a join leaves the right, top and bottom open, which is
        // EndRight. Without a join all four sides are open.
        const uint8_t expected = c.joins ? static_cast<uint8_t>(BlockShape::EndRight)
                                         : static_cast<uint8_t>(BlockShape::Alone);
        // The expected byte is a block shape, so for grass it is turned back into the enum and
        // mapped.
        const uint8_t shape = c.kind == TileKind::Grass
                                  ? static_cast<uint8_t>(to_grass_shape(
                                        static_cast<BlockShape>(expected)))
                                  : expected;
        EXPECT_EQ(at(p).tile_type.shape, shape)
            << to_string(c.kind) << " beside " << to_string(c.neighbour);
    }
}

// The six neighbours that grass looks at, as kind bytes. The two upper diagonals matter only for
// the corner shapes; the lower diagonals are not part of the table.
struct GrassCase {
    uint8_t up, left, right, down, up_left, up_right;
    GrassShape shape;
    uint8_t style;
};

TEST_F(TileShapeTest, GrassCorners) {
    // place_kind_byte casts these bytes to TileKind, so they have to keep to the enum's numbers.
    constexpr uint8_t E = 0, D = 1, G = 2, S = 4;
    // With grass above, left and right and dirt below, the up-left diagonal is asked first: grass
    // there gives CornerTopRight even if up-right is grass too. Otherwise grass at up-right gives
    // CornerTopLeft, and with neither the result is CornerTopBoth. Dirt on a diagonal counts the
    // same as empty. If one side is dirt instead of grass, that side alone picks the corner and
    // the diagonals make no difference.
    const GrassCase cases[] = {
        // The five corner rows, in the order they are tried.
        {G, D, G, D, E, E, GrassShape::CornerTopRight, 8},
        {G, D, G, D, G, G, GrassShape::CornerTopRight, 8},
        {G, G, G, D, G, E, GrassShape::CornerTopRight, 8},
        {G, G, G, D, G, G, GrassShape::CornerTopRight, 8},
        {G, G, D, D, E, E, GrassShape::CornerTopLeft, 9},
        {G, G, D, D, E, G, GrassShape::CornerTopLeft, 9},
        {G, G, G, D, E, G, GrassShape::CornerTopLeft, 9},
        {G, G, G, D, S, G, GrassShape::CornerTopLeft, 9},
        {G, G, G, D, E, E, GrassShape::CornerTopBoth, 10},
        {G, G, G, D, D, D, GrassShape::CornerTopBoth, 10},
        // No corner: the ordinary shape, with grass and dirt joining.
        {D, D, D, D, E, E, GrassShape::Middle, 14},
        {G, D, D, D, G, G, GrassShape::Middle, 14},
        {G, G, G, G, E, E, GrassShape::Middle, 14},
        {E, G, G, D, G, G, GrassShape::Top, 0},
        {G, E, G, D, E, E, GrassShape::Left, 2},
        {G, G, E, D, E, E, GrassShape::Right, 3},
        {G, G, G, E, E, E, GrassShape::Bottom, 1},
        {G, S, G, D, E, E, GrassShape::Left, 2},
    };
    const WorldTilePosition p{10, 10};
    for (const GrassCase& c : cases) {
        map_ = make_tile_map();
        add_chunks({{0, 0}});
        place(p, TileKind::Grass);
        place_kind_byte({p.x, p.y - 1}, c.up);
        place_kind_byte({p.x - 1, p.y}, c.left);
        place_kind_byte({p.x + 1, p.y}, c.right);
        place_kind_byte({p.x, p.y + 1}, c.down);
        place_kind_byte({p.x - 1, p.y - 1}, c.up_left);
        place_kind_byte({p.x + 1, p.y - 1}, c.up_right);
        // All neighbours have to be in place first, because nothing reshapes the tile when they
        // are placed raw.
        update_tile_shape(map_, p);
        EXPECT_EQ(at(p).tile_type, TileType::grass(c.shape)) << to_string(at(p));
        EXPECT_EQ(at(p).style, c.style) << to_string(at(p));
    }
}

// Grass above, left and right, dirt below, at the left edge of the loaded area: the left
// neighbour's chunk is missing, so the corner cases are skipped and the left side is open.
TEST_F(TileShapeTest, GrassBesideAMissingChunkSkipsTheCorners) {
    add_chunks({{0, 0}});
    // Column 0 is the first of chunk 0, so the left neighbour is tile -1 in chunk -1.
    const WorldTilePosition p{0, 10};
    place(p, TileKind::Grass);
    place({p.x, p.y - 1}, TileKind::Grass);
    place({p.x + 1, p.y}, TileKind::Grass);
    place({p.x, p.y + 1}, TileKind::Dirt);
    update_tile_shape(map_, p);
    EXPECT_EQ(at(p).tile_type, TileType::grass(GrassShape::Left));
    EXPECT_EQ(at(p).style, 2);
}

// The same with the neighbour chunk present holding grass: now the corner applies.
TEST_F(TileShapeTest, GrassCornerReadsNeighboursInOtherChunks) {
    // The tile at the world origin has its left, upper and up-left neighbours in three different
    // chunks, so each lookup has to find its own.
    add_chunks({{0, 0}, {-1, 0}, {-1, -1}, {0, -1}});
    const WorldTilePosition p{0, 0};
    place(p, TileKind::Grass);
    place({0, -1}, TileKind::Grass);
    place({-1, 0}, TileKind::Grass);
    place({1, 0}, TileKind::Grass);
    place({0, 1}, TileKind::Dirt);
    place({-1, -1}, TileKind::Grass);
    update_tile_shape(map_, p);
    EXPECT_EQ(at(p).tile_type, TileType::grass(GrassShape::CornerTopRight));
    EXPECT_EQ(at(p).style, 8);
}

// A missing diagonal chunk reads as empty: with the up-left chunk missing the corner is
// decided by the up-right diagonal.
TEST_F(TileShapeTest, MissingDiagonalReadsAsEmpty) {
    // Chunk (-1, -1) is left out. The up-right tile (1, -1) is in a loaded chunk but empty, so
    // neither diagonal is grass at first.
    add_chunks({{0, 0}, {-1, 0}, {0, -1}});
    const WorldTilePosition p{0, 0};
    place(p, TileKind::Grass);
    place({0, -1}, TileKind::Grass);
    place({-1, 0}, TileKind::Grass);
    place({1, 0}, TileKind::Grass);
    place({0, 1}, TileKind::Dirt);
    update_tile_shape(map_, p);
    EXPECT_EQ(at(p).tile_type, TileType::grass(GrassShape::CornerTopBoth));
    // Grass at up-right now settles it, while the missing up-left chunk still counts as not grass.
    place({1, -1}, TileKind::Grass);
    update_tile_shape(map_, p);
    EXPECT_EQ(at(p).tile_type, TileType::grass(GrassShape::CornerTopLeft));
}

TEST_F(TileShapeTest, TorchesAndEmptyTilesAreNeverReshaped) {
    add_chunks({{0, 0}});
    for (const TileKind kind : {TileKind::Torch, TileKind::Empty}) {
        // The pointer stays good through the calls below because no chunk is added to the map
        // while it is held.
        Tile* tile = get_tile_mut(map_, {5, 5});
        tile->tile_type = {kind, 2};
        // Shape 2 and style 77 are markers; 77 is above every style in the tables here, so a
        // reshape that wrote one would show.
        tile->style = 77;
        // The dirt neighbour gives a reshape something to react to.
        place({4, 5}, TileKind::Dirt);
        update_tile_shape(map_, {5, 5});
        EXPECT_EQ(tile->tile_type.shape, 2);
        EXPECT_EQ(tile->style, 77);
    }
}

TEST_F(TileShapeTest, ReshapeKeepsTheMask) {
    add_chunks({{0, 0}});
    place({5, 5}, TileKind::Stone);
    // A reshape leaves the count alone, unlike set_tile, which clears it. A partly worn mask
    // therefore survives when a neighbour changes.
    get_tile_mut(map_, {5, 5})->masked = TileMask::amount(12);
    update_tile_shape(map_, {5, 5});
    EXPECT_EQ(at({5, 5}).masked, TileMask::amount(12));
    EXPECT_EQ(at({5, 5}).tile_type, TileType::stone(BlockShape::Alone));
}

TEST_F(TileShapeTest, ReshapingAMissingTileDoesNothing) {
    add_chunks({{0, 0}});
    // Both positions are one tile outside the only loaded chunk, one on each side. The last check
    // confirms that the call did not create a chunk on the way.
    update_tile_shape(map_, {-1, 0});
    update_tile_shape(map_, {128, 5});
    EXPECT_EQ(get_tile(map_, {-1, 0}), nullptr);
}

TEST_F(TileShapeTest, LookupsAcrossChunks) {
    add_chunks({{0, 0}, {-1, -1}});
    // Comparing addresses proves the exact slot and not just an equal tile. The index is x + y *
    // 128 within the chunk: (127, 127) gives 16383, and (-128, -127) is local (0, 1), which gives
    // 128.
    EXPECT_EQ(get_tile(map_, {0, 0}), &map_.get({0, 0})->tiles[0]);
    EXPECT_EQ(get_tile(map_, {127, 127}), &map_.get({0, 0})->tiles[16383]);
    EXPECT_EQ(get_tile(map_, {-1, -1}), &map_.get({-1, -1})->tiles[16383]);
    EXPECT_EQ(get_tile(map_, {-128, -127}), &map_.get({-1, -1})->tiles[128]);
    EXPECT_EQ(get_tile(map_, {128, 0}), nullptr);
    EXPECT_EQ(get_tile(map_, {-1, 0}), nullptr);
    // An absent chunk and an empty tile give different bytes, so a caller can tell them apart.
    EXPECT_EQ(get_tile_kind(map_, {-1, 0}), kNone);
    EXPECT_EQ(get_tile_kind(map_, {3, 3}), 0);
}

TEST_F(TileShapeTest, NewChunkIsEmptyWithItsOrigin) {
    const TileChunk chunk({-2, 3});
    EXPECT_EQ(chunk.tiles.size(), 16384u);
    // The origin is the chunk position times 128: -2 * 128 = -256 and 3 * 128 = 384.
    EXPECT_EQ(chunk.origin, (WorldTilePosition{-256, 384}));
    EXPECT_EQ(chunk.position, (ChunkPosition{-2, 3}));
    for (const Tile& tile : chunk.tiles) ASSERT_EQ(tile, Tile{});
}

// set_tile ------------------------------------------------------------------------------------

TEST_F(TileShapeTest, LoneStoneIsAlone) {
    add_chunks({{0, 0}});
    // The result is true when the tile was changed.
    EXPECT_TRUE(set_tile(map_, TileKind::Stone, {20, 20}));
    EXPECT_EQ(at({20, 20}).tile_type, TileType::stone(BlockShape::Alone));
    EXPECT_EQ(at({20, 20}).style, 13);
}

TEST_F(TileShapeTest, RowOfThreeDirtBlocks) {
    add_chunks({{0, 0}});
    // Each placement also reshapes the block before it. The first starts as Alone and turns into
    // EndLeft when the second arrives; the second starts as EndRight and turns into TopBottom when
    // the third arrives.
    for (int64_t x = 20; x < 23; ++x) EXPECT_TRUE(set_tile(map_, TileKind::Dirt, {x, 20}));
    EXPECT_EQ(at({20, 20}).tile_type, TileType::dirt(BlockShape::EndLeft));
    EXPECT_EQ(at({20, 20}).style, 16);
    EXPECT_EQ(at({21, 20}).tile_type, TileType::dirt(BlockShape::TopBottom));
    EXPECT_EQ(at({21, 20}).style, 14);
    EXPECT_EQ(at({22, 20}).tile_type, TileType::dirt(BlockShape::EndRight));
    EXPECT_EQ(at({22, 20}).style, 17);
}

TEST_F(TileShapeTest, DirtSurroundedAndWithOpenTop) {
    add_chunks({{0, 0}});
    const WorldTilePosition p{30, 30};
    // The centre is placed first and alone, so its final shape comes from the four reshapes caused
    // by its neighbours.
    for (const WorldTilePosition q : {p, WorldTilePosition{29, 30}, WorldTilePosition{31, 30},
                                      WorldTilePosition{30, 29}, WorldTilePosition{30, 31}})
        set_tile(map_, TileKind::Dirt, q);
    EXPECT_EQ(at(p).tile_type, TileType::dirt(BlockShape::Middle));
    EXPECT_EQ(at(p).style, 0);
    // Emptying a tile has to reshape its neighbours just as filling one does; here the centre's
    // upper side opens.
    EXPECT_TRUE(set_tile(map_, TileKind::Empty, {30, 29}));
    EXPECT_EQ(at(p).tile_type, TileType::dirt(BlockShape::Top));
    EXPECT_EQ(at(p).style, 3);
}

TEST_F(TileShapeTest, GrassOnDirtIsMiddle) {
    add_chunks({{0, 0}});
    const WorldTilePosition p{30, 30};
    // The other order from the test above: the neighbours stand first, and the centre takes its
    // final shape in its own placement.
    for (const WorldTilePosition q : {WorldTilePosition{29, 30}, WorldTilePosition{31, 30},
                                      WorldTilePosition{30, 29}, WorldTilePosition{30, 31}})
        set_tile(map_, TileKind::Dirt, q);
    EXPECT_TRUE(set_tile(map_, TileKind::Grass, p));
    // Dirt joins grass on all four sides, and with dirt above no corner shape applies.
    EXPECT_EQ(at(p).tile_type, TileType::grass(GrassShape::Middle));
    EXPECT_EQ(at(p).style, 14);
    // The dirt neighbours joined the grass block when it was placed.
    EXPECT_EQ(at({29, 30}).tile_type, TileType::dirt(BlockShape::EndLeft));
    EXPECT_EQ(at({30, 31}).tile_type, TileType::dirt(BlockShape::EndBottom));
}

TEST_F(TileShapeTest, SetTileWithTheSameKindChangesNothing) {
    add_chunks({{0, 0}});
    place({10, 10}, TileKind::Dirt);  // raw: shape Middle, style 0, though it stands alone
    get_tile_mut(map_, {10, 10})->masked = TileMask::amount(3);
    const Tile before = at({10, 10});
    // The call returns before any work is done: the wrong raw shape is not corrected and the mask
    // is not cleared. Placing a block again is therefore no way to refresh it.
    EXPECT_FALSE(set_tile(map_, TileKind::Dirt, {10, 10}));
    EXPECT_EQ(at({10, 10}), before);
}

TEST_F(TileShapeTest, SetTileEmptyClearsTheMaskKeepsTheStyleAndReshapesNeighbours) {
    add_chunks({{0, 0}});
    // The middle block ends up joined on both sides, which gives it style 14.
    for (int64_t x = 10; x < 13; ++x) set_tile(map_, TileKind::Wood, {x, 10});
    get_tile_mut(map_, {11, 10})->masked = TileMask::amount(1);
    EXPECT_TRUE(set_tile(map_, TileKind::Empty, {11, 10}));
    // Only the kind is compared, so the test leaves the shape byte of an emptied tile open.
    EXPECT_EQ(at({11, 10}).tile_type.kind, TileKind::Empty);
    EXPECT_EQ(at({11, 10}).masked, TileMask::no());
    EXPECT_EQ(at({11, 10}).style, 14) << "an emptied tile keeps its last style";
    // Both outer blocks lose their single joined side.
    EXPECT_EQ(at({10, 10}).tile_type, TileType::wood(BlockShape::Alone));
    EXPECT_EQ(at({12, 10}).tile_type, TileType::wood(BlockShape::Alone));
}

TEST_F(TileShapeTest, SetTileClearsTheMaskOfANewKind) {
    add_chunks({{0, 0}});
    set_tile(map_, TileKind::Stone, {10, 10});
    // The count belongs to the stone; carried over, it would make the new wood look masked.
    get_tile_mut(map_, {10, 10})->masked = TileMask::amount(64);
    EXPECT_TRUE(set_tile(map_, TileKind::Wood, {10, 10}));
    // The whole tile is compared, so shape, style and mask are checked together.
    EXPECT_EQ(at({10, 10}), (Tile{TileType::wood(BlockShape::Alone), 13, TileMask::no()}));
}

TEST_F(TileShapeTest, TorchIsPlacedAloneWithStyleZeroAndJoinsNothing) {
    add_chunks({{0, 0}});
    // The dirt stands first, so placing the torch reshapes it; it stays Alone because a torch does
    // not join. The torch does not attach to the dirt either.
    set_tile(map_, TileKind::Dirt, {9, 10});
    EXPECT_TRUE(set_tile(map_, TileKind::Torch, {10, 10}));
    EXPECT_EQ(at({10, 10}), (Tile{TileType::torch(TorchAttachment::Alone), 0, TileMask::no()}));
    EXPECT_EQ(at({9, 10}).tile_type, TileType::dirt(BlockShape::Alone));
}

TEST_F(TileShapeTest, SetTileWithoutAChunkReportsFalse) {
    add_chunks({{0, 0}});
    // False also means that the kind was already there, so the result alone does not tell a
    // missing chunk from an unchanged tile.
    EXPECT_FALSE(set_tile(map_, TileKind::Dirt, {-1, 0}));
    EXPECT_FALSE(set_tile(map_, TileKind::Dirt, {0, 128}));
}

// Blocks on both sides of a chunk border reshape each other; a missing chunk reads as no tile.
TEST_F(TileShapeTest, ReshapingCrossesChunkBorders) {
    add_chunks({{0, 0}, {1, 0}, {0, -1}});
    // Tile 127 is the last column of chunk 0 and 128 the first of chunk 1, while row -1 lies in
    // the chunk above. The corner block joins right and up, leaving left and bottom open:
    // BottomLeft.
    set_tile(map_, TileKind::Dirt, {127, 0});
    set_tile(map_, TileKind::Dirt, {128, 0});
    set_tile(map_, TileKind::Dirt, {127, -1});
    EXPECT_EQ(at({127, 0}).tile_type, TileType::dirt(BlockShape::BottomLeft));
    EXPECT_EQ(at({128, 0}).tile_type, TileType::dirt(BlockShape::EndRight));
    EXPECT_EQ(at({127, -1}).tile_type, TileType::dirt(BlockShape::EndTop));

    // The tile at (0, 0) has no chunk on its left; it opens to that side.
    set_tile(map_, TileKind::Stone, {0, 0});
    set_tile(map_, TileKind::Stone, {1, 0});
    EXPECT_EQ(at({0, 0}).tile_type, TileType::stone(BlockShape::EndLeft));
}

TEST_F(TileShapeTest, ReshapingWorksInNegativeChunks) {
    // The four tiles around the world origin form a 2 by 2 square, and each lies in a different
    // chunk, so every join crosses a border.
    add_chunks({{-1, -1}, {0, -1}, {-1, 0}, {0, 0}});
    for (const WorldTilePosition q : {WorldTilePosition{-1, -1}, WorldTilePosition{0, -1},
                                      WorldTilePosition{-1, 0}, WorldTilePosition{0, 0}})
        set_tile(map_, TileKind::Dirt, q);
    EXPECT_EQ(at({-1, -1}).tile_type, TileType::dirt(BlockShape::TopLeft));
    EXPECT_EQ(at({0, -1}).tile_type, TileType::dirt(BlockShape::TopRight));
    EXPECT_EQ(at({-1, 0}).tile_type, TileType::dirt(BlockShape::BottomLeft));
    EXPECT_EQ(at({0, 0}).tile_type, TileType::dirt(BlockShape::BottomRight));
    // Tile (-1, -1) is the last slot of its chunk, local (127, 127). Reading it directly shows
    // that the reshaped tile was written to the right place.
    EXPECT_EQ(map_.get({-1, -1})->tiles[16383].tile_type, TileType::dirt(BlockShape::TopLeft));
}

// A diagonal change does not reshape the grass beside it, even when it would change a corner.
TEST_F(TileShapeTest, DiagonalChangeDoesNotReshape) {
    add_chunks({{0, 0}});
    const WorldTilePosition p{10, 10};
    // The grass under test is placed last, so its own placement sees the finished surroundings.
    // Both diagonals are still empty, which gives CornerTopBoth.
    set_tile(map_, TileKind::Grass, {10, 9});
    set_tile(map_, TileKind::Grass, {9, 10});
    set_tile(map_, TileKind::Grass, {11, 10});
    set_tile(map_, TileKind::Dirt, {10, 11});
    set_tile(map_, TileKind::Grass, p);
    EXPECT_EQ(at(p).tile_type, TileType::grass(GrassShape::CornerTopBoth));
    // set_tile reshapes the placed tile and the four at its sides. From (9, 9) those include (10,
    // 9) and (9, 10) but not (10, 10), which keeps its old corner.
    set_tile(map_, TileKind::Grass, {9, 9});
    EXPECT_EQ(at(p).tile_type, TileType::grass(GrassShape::CornerTopBoth));
    // The same surroundings give a different corner once the tile itself is reshaped, so a stored
    // grass shape can lag behind its diagonals.
    update_tile_shape(map_, p);
    EXPECT_EQ(at(p).tile_type, TileType::grass(GrassShape::CornerTopRight));
}

}  // namespace
}  // namespace duskmire
