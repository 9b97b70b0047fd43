/*
 * Feeds hand-made SDL events to the controls and checks what the next update does to the player,
 * the editor and the world. Events only set or clear action flags and move the cursor; the update,
 * standing for one tick, turns the flags into movement, selection changes and edits. Held actions
 * last until their release, while one-shot actions survive the release and are cleared by the
 * update. Edits land where the camera plus the cursor points, with 32 units to a tile and 4 to a
 * cell, so tests aim by moving either one.
 */
#include "client/controls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "engine/hooks.h"
#include "engine/world.h"

namespace duskmire {
namespace {

// The event starts zeroed and gets just the type and key code, so a test can't depend on modifiers
// or on the repeat mark.
SDL_Event key_event(Uint32 type, SDL_Keycode key) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = key;
    return event;
}

SDL_Event button_event(Uint32 type, Uint8 button) {
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    return event;
}

SDL_Event motion_event(Sint32 x, Sint32 y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

// One chunk (0, 0) of empty tiles, no walls and empty cells, with the controls and an editor.
class ControlsTest : public ::testing::Test {
protected:
    ControlsTest() {
        world.tiles.borrow_mut()->insert({0, 0}, TileChunk({0, 0}));
        world.walls.borrow_mut()->insert({0, 0}, WallChunk({0, 0}));
        world.materials.chunks.insert({0, 0}, MaterialChunk(0, 0));
    }

    // Stands for one tick. With the default camera at the origin, the cursor position alone picks
    // the tile; with an unmoved cursor, the camera does.
    void update(WorldPosition camera = {}) {
        controls.update(world.tiles, world.walls, world.materials, editor, camera, player);
    }
    // A key pressed and released again before the tick's update.
    void tap_key(SDL_Keycode key) {
        controls.handle_event(key_event(SDL_KEYDOWN, key));
        controls.handle_event(key_event(SDL_KEYUP, key));
        update();
    }
    // Pressing a button changes nothing in the world until the next update, and the button stays
    // down over later updates until it is released.
    void hold_button(Uint8 button) { controls.handle_event(button_event(SDL_MOUSEBUTTONDOWN, button)); }
    void release_button(Uint8 button) { controls.handle_event(button_event(SDL_MOUSEBUTTONUP, button)); }

    // The position must lie in a loaded chunk, because the looked-up chunk is used without a null
    // check.
    Cell cell(int64_t x, int64_t y) const {
        const MaterialChunk* chunk = world.materials.chunks.get_at(x, y);
        return chunk->cell(WorldMaterialPosition{x, y}.to_chunk_material_position(chunk->origin()));
    }
    // Both corners are included, so 16 to 23 on each axis covers 64 cells.
    int filled_cells_in(int64_t x0, int64_t y0, int64_t x1, int64_t y1) const {
        int filled = 0;
        for (int64_t y = y0; y <= y1; ++y) {
            for (int64_t x = x0; x <= x1; ++x) filled += cell_has_material(cell(x, y)) ? 1 : 0;
        }
        return filled;
    }
    const Tile& tile(int64_t x, int64_t y) const { return *get_tile(*world.tiles.borrow(), {x, y}); }
    // Writes straight into the chunk, past the controls and their rules. Tile coordinates must lie
    // within chunk (0, 0), where chunk and world cell positions are equal: tile 2 gives the cells
    // 16 to 23.
    void fill_tile_cells(int64_t tx, int64_t ty, Material material) {
        MaterialChunk& chunk = *world.materials.chunks.get({0, 0});
        for (uint64_t y = 0; y < 8; ++y) {
            for (uint64_t x = 0; x < 8; ++x) {
                chunk.set_material(world.materials.callbacks, material,
                                   {static_cast<uint64_t>(tx) * 8 + x, static_cast<uint64_t>(ty) * 8 + y},
                                   false);
            }
        }
    }

    Shared<Hooks> hooks = Shared<Hooks>::make();
    World world{hooks, 99};
    Controls controls;
    EditorOverlay editor;
    Player player;
};

// The cursor starts at the window's origin, which later tests rely on when they aim with the
// camera alone.
TEST_F(ControlsTest, StartsWithNothingPressed) {
    EXPECT_EQ(controls.cursor_x(), 0);
    EXPECT_EQ(controls.cursor_y(), 0);
    EXPECT_FALSE(controls.request().has_value());
    for (int a = 0; a <= 13; ++a) {
        if (a == 8) continue;
        EXPECT_FALSE(controls.is_set(static_cast<Action>(a))) << a;
    }
}

TEST_F(ControlsTest, DefaultBindingsSetTheirActions) {
    struct Binding {
        SDL_Keycode key;
        Action action;
    };
    const Binding bindings[] = {
        {SDLK_w, Action::MoveUp},           {SDLK_a, Action::MoveLeft},
        {SDLK_d, Action::MoveRight},        {SDLK_s, Action::MoveDown},
        {SDLK_SPACE, Action::Jump},         {SDLK_1, Action::PreviousMaterial},
        {SDLK_2, Action::NextMaterial},     {SDLK_9, Action::PreviousBlock},
        {SDLK_0, Action::NextBlock},        {SDLK_MINUS, Action::ToggleWallMode},
    };
    // No update runs in this loop, so a one-shot flag has nothing to clear it and is still set
    // after the key goes up.
    for (const Binding& b : bindings) {
        controls.handle_event(key_event(SDL_KEYDOWN, b.key));
        EXPECT_TRUE(controls.is_set(b.action)) << b.key;
        controls.handle_event(key_event(SDL_KEYUP, b.key));
        // A held action ends with its release; a one-shot one waits for the tick.
        EXPECT_EQ(controls.is_set(b.action), is_one_shot(b.action)) << b.key;
    }
    const std::pair<Uint8, Action> buttons[] = {{SDL_BUTTON_LEFT, Action::PlaceMaterial},
                                                {SDL_BUTTON_RIGHT, Action::PlaceBlock},
                                                {SDL_BUTTON_MIDDLE, Action::RemoveBlock}};
    for (const auto& [button, action] : buttons) {
        hold_button(button);
        EXPECT_TRUE(controls.is_set(action));
        release_button(button);
        EXPECT_FALSE(controls.is_set(action));
    }
}

TEST_F(ControlsTest, RequestKeyOnlyRecordsTheRequest) {
    // The tap includes an update, so this also shows that the request outlives the tick.
    tap_key(SDLK_q);
    ASSERT_TRUE(controls.request().has_value());
    EXPECT_EQ(*controls.request(), 1u);
}

TEST_F(ControlsTest, UnboundInputAndOtherEventsAreIgnored) {
    controls.handle_event(key_event(SDL_KEYDOWN, SDLK_z));
    controls.handle_event(key_event(SDL_KEYDOWN, SDLK_UNKNOWN));
    controls.handle_event(button_event(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1));
    SDL_Event window{};
    window.type = SDL_WINDOWEVENT;
    controls.handle_event(window);
    update();
    EXPECT_EQ(editor.selected_material, MaterialKind::Sand);
    EXPECT_EQ(editor.selected_block, TileKind::Dirt);
    EXPECT_FALSE(player.moving_left || player.moving_right || player.jumping || player.moving_down);
}

TEST_F(ControlsTest, MouseMotionMovesTheCursor) {
    controls.handle_event(motion_event(412, 37));
    EXPECT_EQ(controls.cursor_x(), 412);
    EXPECT_EQ(controls.cursor_y(), 37);
}

TEST_F(ControlsTest, HeldKeysSteerThePlayer) {
    controls.handle_event(key_event(SDL_KEYDOWN, SDLK_d));
    controls.handle_event(key_event(SDL_KEYDOWN, SDLK_SPACE));
    controls.handle_event(key_event(SDL_KEYDOWN, SDLK_s));
    update();
    EXPECT_TRUE(player.moving_right);
    EXPECT_TRUE(player.jumping);
    EXPECT_TRUE(player.moving_down);
    EXPECT_FALSE(player.moving_left);
    // Held flags stay until released.
    update();
    EXPECT_TRUE(player.moving_right);
    // The release alone clears the flag in the controls; the player keeps moving until the next
    // update passes that on.
    controls.handle_event(key_event(SDL_KEYUP, SDLK_d));
    update();
    EXPECT_FALSE(player.moving_right);
}

TEST_F(ControlsTest, NextThenPreviousMaterialRotatesTheRingAndBack) {
    // The selected material is kept outside the ring. Next selects the front of the ring and puts
    // the old selection at the back; previous does the reverse. From Sand, next takes Dirt and
    // leaves Sand last. The copy is needed to compare after both steps.
    const std::deque<MaterialKind> start = editor.material_ring;
    tap_key(SDLK_2);
    EXPECT_EQ(editor.selected_material, MaterialKind::Dirt);
    EXPECT_EQ(editor.material_ring,
              (std::deque<MaterialKind>{MaterialKind::Water, MaterialKind::Stone,
                                        MaterialKind::Methane, MaterialKind::Acid,
                                        MaterialKind::Fire, MaterialKind::Smoke,
                                        MaterialKind::Sand}));
    EXPECT_FALSE(controls.is_set(Action::NextMaterial));  // one-shot flags are cleared
    // A second tick without a new key press must not rotate the ring again.
    update();
    EXPECT_EQ(editor.selected_material, MaterialKind::Dirt);
    tap_key(SDLK_1);
    EXPECT_EQ(editor.selected_material, MaterialKind::Sand);
    EXPECT_EQ(editor.material_ring, start);
}

// Taps shorter than a tick, one after another: every one-shot key acts once, and once only.
TEST_F(ControlsTest, KeyTappedWithinOneTickActsOnce) {
    struct Case {
        SDL_Keycode key;
        Action action;
        MaterialKind material;
        TileKind block;
        bool wall_mode;
    };
    // The cases share one editor and build on each other, so their order matters: the second step
    // returns from Dirt to Sand, and the fourth from Grass to Dirt.
    const Case cases[] = {
        {SDLK_2, Action::NextMaterial, MaterialKind::Dirt, TileKind::Dirt, false},
        {SDLK_1, Action::PreviousMaterial, MaterialKind::Sand, TileKind::Dirt, false},
        {SDLK_0, Action::NextBlock, MaterialKind::Sand, TileKind::Grass, false},
        {SDLK_9, Action::PreviousBlock, MaterialKind::Sand, TileKind::Dirt, false},
        {SDLK_MINUS, Action::ToggleWallMode, MaterialKind::Sand, TileKind::Dirt, true},
    };
    testing::internal::CaptureStdout();
    for (const Case& c : cases) {
        tap_key(c.key);
        update();  // the next tick changes nothing more
        EXPECT_EQ(editor.selected_material, c.material) << SDL_GetKeyName(c.key);
        EXPECT_EQ(editor.selected_block, c.block) << SDL_GetKeyName(c.key);
        EXPECT_EQ(editor.wall_mode, c.wall_mode) << SDL_GetKeyName(c.key);
        EXPECT_FALSE(controls.is_set(c.action)) << SDL_GetKeyName(c.key);
    }
    // One line for all five keys: choosing the next block prints the selection, while the previous
    // block, the material keys and the wall mode key print nothing.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Selected block: Grass\n");
}

TEST_F(ControlsTest, TwentyQuickTapsOfZeroStepTheBlockTwentyTimes) {
    testing::internal::CaptureStdout();
    // Each tap has its own update. Twenty presses before a single update would set the same flag
    // again and step the ring once.
    for (int i = 0; i < 20; ++i) tap_key(SDLK_0);
    const std::string out = testing::internal::GetCapturedStdout();
    // Five blocks in the ring: twenty steps come back to the start.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 20);
    EXPECT_EQ(editor.selected_block, TileKind::Dirt);
}

TEST_F(ControlsTest, HeldActionsStillEndWithTheirRelease) {
    // The key goes down and up before the only update. A held action counts only if its flag is
    // still set at that moment, so this movement is lost, unlike a one-shot tap.
    controls.handle_event(key_event(SDL_KEYDOWN, SDLK_a));
    controls.handle_event(key_event(SDL_KEYUP, SDLK_a));
    hold_button(SDL_BUTTON_RIGHT);
    release_button(SDL_BUTTON_RIGHT);
    update();
    EXPECT_FALSE(player.moving_left);
    EXPECT_EQ(tile(1, 1).kind(), TileKind::Empty);
}

TEST_F(ControlsTest, EveryKeyRepeatTriggersTheOneShotAgain) {
    controls.handle_event(key_event(SDL_KEYDOWN, SDLK_0));
    testing::internal::CaptureStdout();
    update();
    // The key was never released, yet the first update cleared the flag; it takes this new
    // key-down event to step again. The selection goes from Dirt to Grass to Wood, and the two old
    // selections end up at the back of the ring.
    controls.handle_event(key_event(SDL_KEYDOWN, SDLK_0));  // repeat while held
    update();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Selected block: Grass\nSelected block: Wood\n");
    EXPECT_EQ(editor.selected_block, TileKind::Wood);
    EXPECT_EQ(editor.block_ring,
              (std::deque<TileKind>{TileKind::Stone, TileKind::Torch, TileKind::Dirt, TileKind::Grass}));
}

TEST_F(ControlsTest, BlockKeysInWallModeChangeNothingButStillPrint) {
    tap_key(SDLK_MINUS);
    ASSERT_TRUE(editor.wall_mode);
    // Both block actions are pending in the same update. In wall mode they turn to the wall ring,
    // which is empty, so the selection stays; the single printed line comes from the next-block
    // action.
    controls.handle_event(key_event(SDL_KEYDOWN, SDLK_0));
    controls.handle_event(key_event(SDL_KEYDOWN, SDLK_9));
    testing::internal::CaptureStdout();
    update();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Selected block: Dirt\n");
    EXPECT_EQ(editor.selected_block, TileKind::Dirt);
    EXPECT_EQ(editor.selected_wall, DIRT_WALL);
    EXPECT_TRUE(editor.wall_ring.empty());
    EXPECT_EQ(editor.block_ring.size(), 4u);
}

// The expected square of cells for one camera position, with both ends included.
struct BrushCase {
    WorldPosition camera;
    int64_t first_cell;  // on both axes
    int64_t last_cell;
};

TEST_F(ControlsTest, PouringFillsTheCellsUnderTheBrush) {
    // The brush is one tile, 32 units, wide and starts at the camera here. From 64 it ends before
    // 96, giving the cells 16 to 23. From 65 it ends before 97 and touches cell 24 as well, which
    // makes nine cells on each axis.
    const BrushCase cases[] = {
        {{64.0, 64.0}, 16, 23},   // aligned: 8 by 8 cells
        {{65.0, 65.0}, 16, 24},   // straddling: 9 by 9 cells
        {{66.5, 66.5}, 16, 24},
    };
    for (const BrushCase& c : cases) {
        // A fresh chunk drops the cells poured by the case before, which would otherwise be
        // counted again.
        world.materials.chunks.remove({0, 0});
        world.materials.chunks.insert({0, 0}, MaterialChunk(0, 0));
        hold_button(SDL_BUTTON_LEFT);
        update(c.camera);
        release_button(SDL_BUTTON_LEFT);
        const int64_t side = c.last_cell - c.first_cell + 1;
        // The wide count and the count inside the expected square must agree: together they show
        // that the square is full and that nothing was poured around it.
        EXPECT_EQ(filled_cells_in(0, 0, 40, 40), side * side);
        EXPECT_EQ(filled_cells_in(c.first_cell, c.first_cell, c.last_cell, c.last_cell), side * side);
        EXPECT_TRUE(is_granular(cell_tag(cell(c.first_cell, c.first_cell))));
    }
}

TEST_F(ControlsTest, PouringOneTickUsesOneMaterialAndKeepsFilledCells) {
    fill_tile_cells(2, 2, Material::plain(MaterialTag::Stone));
    // Two presses before one update set the same flag, so the ring moves one step, from Sand to
    // Dirt, and not two.
    controls.handle_event(key_event(SDL_KEYDOWN, SDLK_2));
    controls.handle_event(key_event(SDL_KEYDOWN, SDLK_2));  // one update rotates once: Dirt
    update();
    ASSERT_EQ(editor.selected_material, MaterialKind::Dirt);
    hold_button(SDL_BUTTON_LEFT);
    // Every cell under the brush is already filled, so pouring Dirt must leave the Stone as it is.
    update({64.0, 64.0});  // cells 16 to 23: the tile (2, 2)
    for (int64_t y = 16; y < 24; ++y) {
        for (int64_t x = 16; x < 24; ++x) EXPECT_EQ(cell_tag(cell(x, y)), MaterialTag::Stone);
    }
    update({96.0, 64.0});  // tile (3, 2)
    // The first cell serves as the reference for the other 63. They match because the material is
    // chosen once per update and not once per cell.
    const Material first = cell_material(cell(24, 16));
    for (int64_t y = 16; y < 24; ++y) {
        for (int64_t x = 24; x < 32; ++x) EXPECT_EQ(cell_material(cell(x, y)), first);
    }
}

TEST_F(ControlsTest, PouringRespectsSolidBlocksAndMissingChunks) {
    set_tile(*world.tiles.borrow_mut(), TileKind::Stone, {2, 2});
    set_tile(*world.tiles.borrow_mut(), TileKind::Stone, {2, 1});
    hold_button(SDL_BUTTON_LEFT);
    // The Stone tile covers the cells 16 to 23 on both axes. Its two outer columns, 16 and 23,
    // take material over all eight rows, which gives 2 * 8 = 16 filled cells.
    update({64.0, 64.0});
    // Stone above and empty tiles left and right: only the left and right columns are free.
    EXPECT_EQ(filled_cells_in(16, 16, 23, 23), 16);
    EXPECT_EQ(filled_cells_in(17, 16, 22, 23), 0);

    world.materials.chunks.remove({0, 0});
    world.materials.chunks.insert({0, 0}, MaterialChunk(0, 0));
    // The brush spans -16 to 16 units, which is cells -4 to 3. The part in chunk (0, 0) is 4 by 4,
    // so 16 cells are filled and the rest is skipped.
    update({-16.0, -16.0});  // three quarters of the brush lie over missing chunks
    EXPECT_EQ(filled_cells_in(0, 0, 10, 10), 16);
}

TEST_F(ControlsTest, PlacingAStoneOnAMaskedStoneClearsItsMaskThenPlacesAFreshBlock) {
    set_tile(*world.tiles.borrow_mut(), TileKind::Stone, {3, 3});
    MaterialChunk& chunk = *world.materials.chunks.get({0, 0});
    // Fills the tile's cells with its mask. The full mask is 64 cells, so taking four from the top
    // row below leaves an amount of 60.
    ASSERT_TRUE(world.materials.callbacks.mask_tile(world.materials.callbacks, chunk,
                                                    world.materials.rng, 3, 3));
    // Some of the mask is gone already.
    for (uint64_t x = 24; x < 28; ++x) chunk.take_material(world.materials.callbacks, {x, 24});
    ASSERT_EQ(tile(3, 3).masked, TileMask::amount(60));
    testing::internal::CaptureStdout();
    // Three steps through the block ring: Grass, Wood, Stone. The capture around them keeps the
    // printed lines out of the test's output.
    for (int i = 0; i < 3; ++i) tap_key(SDLK_0);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(editor.selected_block, TileKind::Stone);

    controls.handle_event(motion_event(100, 100));  // tile (3, 3)
    hold_button(SDL_BUTTON_RIGHT);
    // The button stays down over two updates. The first finds a masked Stone under a selected
    // Stone and clears the tile with its 60 remaining cells; the second finds an empty tile and
    // places a block without a mask.
    update();
    EXPECT_EQ(tile(3, 3).kind(), TileKind::Empty);
    EXPECT_EQ(filled_cells_in(24, 24, 31, 31), 0);
    update();
    EXPECT_EQ(tile(3, 3).kind(), TileKind::Stone);
    EXPECT_EQ(tile(3, 3).masked, TileMask::no());
}

TEST_F(ControlsTest, PlacingKeepsOrdinaryMaterialInTheTile) {
    fill_tile_cells(4, 4, Material::water({}));
    // Position 133 lies inside tile 4, which covers 128 to 159.
    controls.handle_event(motion_event(4 * 32 + 5, 4 * 32 + 5));
    hold_button(SDL_BUTTON_RIGHT);
    update();
    EXPECT_EQ(tile(4, 4).kind(), TileKind::Dirt);
    EXPECT_EQ(filled_cells_in(32, 32, 39, 39), 64);
}

TEST_F(ControlsTest, RemovingAnEmptyTileEmptiesNoCells) {
    fill_tile_cells(5, 5, Material::water({}));
    // Position 160 is the first one that belongs to tile 5. The tile holds water but no block, and
    // removal acts on the cells only where there is a block to remove.
    controls.handle_event(motion_event(5 * 32, 5 * 32));
    hold_button(SDL_BUTTON_MIDDLE);
    update();
    EXPECT_EQ(filled_cells_in(40, 40, 47, 47), 64);
}

TEST_F(ControlsTest, RemovingABlockEmptiesItsCells) {
    set_tile(*world.tiles.borrow_mut(), TileKind::Wood, {5, 5});
    fill_tile_cells(5, 5, Material::water({}));
    // Position 191 is the last one that belongs to tile 5, the far end from the corner used in the
    // test above.
    controls.handle_event(motion_event(5 * 32 + 31, 5 * 32 + 31));
    hold_button(SDL_BUTTON_MIDDLE);
    update();
    EXPECT_EQ(tile(5, 5).kind(), TileKind::Empty);
    EXPECT_EQ(filled_cells_in(40, 40, 47, 47), 0);
}

TEST_F(ControlsTest, WallModeRemovesWallsAndTheirTileCells) {
    // Switches to wall mode before any button is held, so the update inside the tap edits nothing.
    tap_key(SDLK_MINUS);
    set_wall(*world.walls.borrow_mut(), DIRT_WALL, {6, 6});
    fill_tile_cells(6, 6, Material::water({}));
    fill_tile_cells(7, 6, Material::water({}));
    hold_button(SDL_BUTTON_MIDDLE);
    // The cursor is still at the origin, so the camera alone aims at tile (6, 6). Removing its
    // wall also empties the tile's 64 cells.
    update({6 * 32.0, 6 * 32.0});
    EXPECT_EQ(get_wall(*world.walls.borrow(), {6, 6})->wall_id, NO_WALL);
    EXPECT_EQ(filled_cells_in(48, 48, 55, 55), 0);
    update({7 * 32.0, 6 * 32.0});  // no wall there: nothing changes
    EXPECT_EQ(filled_cells_in(56, 48, 63, 55), 64);
}

TEST_F(ControlsTest, WallModePlacesTheSelectedWall) {
    tap_key(SDLK_MINUS);
    hold_button(SDL_BUTTON_RIGHT);
    // In wall mode the same button that places blocks writes to the walls, and the tile in front
    // of them stays empty.
    update({8 * 32.0, 2 * 32.0});
    EXPECT_EQ(get_wall(*world.walls.borrow(), {8, 2})->wall_id, DIRT_WALL);
    EXPECT_EQ(tile(8, 2).kind(), TileKind::Empty);
}

}  // namespace
}  // namespace duskmire
