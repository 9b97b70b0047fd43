/*
 * Exercises the editor's selection without a graphics device, using the overlay's default
 * constructor. The current choice is kept outside its ring: a step forward takes the front entry
 * and puts the old choice at the back, and a step backward does the reverse. The helpers repeat
 * what a key press does, first rotating the ring and then passing the result to the setter, which
 * leaves the rings alone. The last tests check the rotation on plain integers and the names of
 * materials, tiles and walls.
 */
#include "renderer_vulkan/overlay/editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "renderer_vulkan/overlay/selection_ring.h"

namespace duskmire {
namespace {

using MK = MaterialKind;

// Sand is absent because it is the selected material at the start. The front entry is what the
// next key selects, the back entry what the previous key selects.
const std::deque<MK> kInitialMaterialRing = {MK::Dirt, MK::Water, MK::Stone, MK::Methane,
                                             MK::Acid, MK::Fire,  MK::Smoke};

// What the controls do for the keys 1 and 2: rotate the ring, then hand the new selection to
// the setter.
void previous_material(EditorOverlay& editor) {
    // Rotating and selecting are two steps: `take_previous` has already put the old selection at
    // the front of the ring when the setter stores the new one. Skipping the setter would leave
    // that material in both places.
    if (const auto kind = take_previous(editor.material_ring, editor.selected_material)) {
        editor.set_material(*kind);
    }
}
void next_material(EditorOverlay& editor) {
    if (const auto kind = take_next(editor.material_ring, editor.selected_material)) {
        editor.set_material(*kind);
    }
}
// Keys 9 and 0: the wall ring in wall mode, else the block ring.
void previous_block(EditorOverlay& editor) {
    // The mode is tested on its own, so an empty wall ring ends the key press here and does not
    // fall through to the block ring.
    if (editor.wall_mode) {
        if (const auto wall = take_previous(editor.wall_ring, editor.selected_wall)) {
            editor.set_wall(*wall);
        }
    } else if (const auto kind = take_previous(editor.block_ring, editor.selected_block)) {
        editor.set_block(*kind);
    }
}
void next_block(EditorOverlay& editor) {
    // Same split as for the previous key: in wall mode the block selection and its ring stay
    // untouched whether or not the wall ring has anything to give.
    if (editor.wall_mode) {
        if (const auto wall = take_next(editor.wall_ring, editor.selected_wall)) {
            editor.set_wall(*wall);
        }
    } else if (const auto kind = take_next(editor.block_ring, editor.selected_block)) {
        editor.set_block(*kind);
    }
}

TEST(EditorSelection, StartsWithSandDirtAndTheDirtWall) {
    const EditorOverlay editor;
    EXPECT_EQ(editor.selected_material, MK::Sand);
    EXPECT_EQ(editor.material_ring, kInitialMaterialRing);
    EXPECT_EQ(editor.selected_block, TileKind::Dirt);
    EXPECT_EQ(editor.block_ring, (std::deque<TileKind>{TileKind::Grass, TileKind::Wood,
                                                       TileKind::Stone, TileKind::Torch}));
    // Walls are plain numbers here; 1 is the one named "Dirt". With an empty ring there is no
    // other wall for the keys to reach.
    EXPECT_EQ(editor.selected_wall, 1);
    EXPECT_TRUE(editor.wall_ring.empty());
    EXPECT_FALSE(editor.wall_mode);
}

TEST(EditorSelection, PressingTwoThenOneRestoresTheStart) {
    EditorOverlay editor;
    next_material(editor);
    EXPECT_EQ(editor.selected_material, MK::Dirt);
    // Dirt left the front and Sand joined the back. Stepping back takes Sand from the back and
    // returns Dirt to the front, so the two steps cancel exactly.
    EXPECT_EQ(editor.material_ring, (std::deque<MK>{MK::Water, MK::Stone, MK::Methane, MK::Acid,
                                                    MK::Fire, MK::Smoke, MK::Sand}));
    previous_material(editor);
    EXPECT_EQ(editor.selected_material, MK::Sand);
    EXPECT_EQ(editor.material_ring, kInitialMaterialRing);
}

TEST(EditorSelection, PreviousMaterialFromTheStartSelectsSmoke) {
    EditorOverlay editor;
    previous_material(editor);
    EXPECT_EQ(editor.selected_material, MK::Smoke);
    // Smoke came off the back and Sand went to the front. The cyclic order is unchanged; only the
    // point where it is cut has moved.
    EXPECT_EQ(editor.material_ring, (std::deque<MK>{MK::Sand, MK::Dirt, MK::Water, MK::Stone,
                                                    MK::Methane, MK::Acid, MK::Fire}));
}

TEST(EditorSelection, EightStepsEitherWayComeBackToTheStart) {
    // Seven ring entries and the selection make eight choices, so the eighth step arrives at Sand
    // again.
    const std::vector<MK> forward = {MK::Dirt,    MK::Water, MK::Stone, MK::Methane,
                                     MK::Acid,    MK::Fire,  MK::Smoke, MK::Sand};
    EditorOverlay editor;
    for (const MK expected : forward) {
        next_material(editor);
        EXPECT_EQ(editor.selected_material, expected);
        // The selection and the ring always hold the eight choices once each.
        std::vector<MK> all(editor.material_ring.begin(), editor.material_ring.end());
        all.push_back(editor.selected_material);
        // Sorting removes the effect of the rotation, so the comparison fails only if a step lost,
        // repeated or replaced a choice.
        std::sort(all.begin(), all.end());
        EXPECT_EQ(all, (std::vector<MK>{MK::Sand, MK::Dirt, MK::Water, MK::Stone, MK::Methane,
                                        MK::Smoke, MK::Acid, MK::Fire}));  // by kind value
    }
    EXPECT_EQ(editor.material_ring, kInitialMaterialRing);
    // Eight steps backward must close the circle as well, which checks that the reverse rotation
    // keeps every choice too.
    for (int i = 0; i < 8; ++i) previous_material(editor);
    EXPECT_EQ(editor.selected_material, MK::Sand);
    EXPECT_EQ(editor.material_ring, kInitialMaterialRing);
}

TEST(EditorSelection, NextBlockFromTheStartSelectsGrass) {
    EditorOverlay editor;
    next_block(editor);
    EXPECT_EQ(editor.selected_block, TileKind::Grass);
    EXPECT_EQ(editor.block_ring, (std::deque<TileKind>{TileKind::Wood, TileKind::Stone,
                                                       TileKind::Torch, TileKind::Dirt}));
    // The first step back returns to Dirt, the second wraps round to Torch, which was last in the
    // starting ring.
    previous_block(editor);
    previous_block(editor);
    EXPECT_EQ(editor.selected_block, TileKind::Torch);
    EXPECT_EQ(editor.block_ring, (std::deque<TileKind>{TileKind::Dirt, TileKind::Grass,
                                                       TileKind::Wood, TileKind::Stone}));
}

TEST(EditorSelection, BlockKeysInWallModeChangeNothingWithTheEmptyWallRing) {
    EditorOverlay editor;
    // With no wall to take, both helpers get an empty result and never call the setter, so the
    // wall stays 1 and the four blocks in the ring are not rotated either.
    editor.toggle_wall_mode();
    EXPECT_TRUE(editor.wall_mode);
    next_block(editor);
    previous_block(editor);
    EXPECT_EQ(editor.selected_wall, 1);
    EXPECT_TRUE(editor.wall_ring.empty());
    EXPECT_EQ(editor.selected_block, TileKind::Dirt);
    EXPECT_EQ(editor.block_ring.size(), 4u);
    editor.toggle_wall_mode();
    EXPECT_FALSE(editor.wall_mode);
}

TEST(EditorSelection, SettersStoreAnyValue) {
    EditorOverlay editor;
    // The setter does not require the value to be one of the ring's. A later key step would put
    // whatever is selected into the ring.
    editor.set_material(MK::FireSpark);  // outside the ring
    EXPECT_EQ(editor.selected_material, MK::FireSpark);
    editor.set_block(TileKind::Stone);
    EXPECT_EQ(editor.selected_block, TileKind::Stone);
    editor.set_wall(0);
    EXPECT_EQ(editor.selected_wall, 0);
    editor.toggle_wall_mode();
    EXPECT_EQ(editor.selected_block, TileKind::Stone);  // toggling keeps the selections
    EXPECT_EQ(editor.selected_wall, 0);
    EXPECT_EQ(editor.material_ring, kInitialMaterialRing);  // setters leave the rings alone
}

TEST(EditorSelection, RingsStepOnlyWhenNotEmpty) {
    std::deque<int> ring = {2, 3};
    // Traced: from {2, 3} with 1 selected, 2 comes off the front and 1 goes to the back, giving
    // {3, 1}. The step back with 2 selected takes 1 and puts 2 in front, giving {2, 3} again.
    EXPECT_EQ(take_next(ring, 1), 2);
    EXPECT_EQ(ring, (std::deque<int>{3, 1}));
    EXPECT_EQ(take_previous(ring, 2), 1);
    EXPECT_EQ(ring, (std::deque<int>{2, 3}));
    std::deque<int> empty;
    // An empty ring must not take in the selection either: if it did, the next step would have
    // something to return and the selection would count twice.
    EXPECT_EQ(take_next(empty, 1), std::nullopt);
    EXPECT_EQ(take_previous(empty, 1), std::nullopt);
    EXPECT_TRUE(empty.empty());
}

TEST(EditorNames, EveryChoiceHasItsName) {
    const std::vector<std::string> materials = {
        "Sand", "Dirt", "Water", "Stone", "Methane", "Smoke",
        "FireSpark", "Acid", "Fire", "FlammableMaskKeep", "MaskKeep"};
    // The index is cast to the kind, so the list must follow the enumeration's values from 0
    // without gaps. A kind inserted in the middle has to be inserted here at the same place.
    for (uint8_t v = 0; v < materials.size(); ++v) {
        EXPECT_EQ(material_kind_name(static_cast<MK>(v)), materials[v]);
    }
    const std::vector<std::string> tiles = {"Empty", "Dirt", "Grass", "Wood", "Stone", "Torch"};
    for (uint8_t v = 0; v < tiles.size(); ++v) {
        EXPECT_EQ(tile_kind_name(static_cast<TileKind>(v)), tiles[v]);
    }
    EXPECT_EQ(wall_name(0), "Empty");
    EXPECT_EQ(wall_name(1), "Dirt");
    // A number other than 0 and 1 is also named "Dirt", so the name cannot be used to tell walls
    // apart.
    EXPECT_EQ(wall_name(7), "Dirt");
}

}  // namespace
}  // namespace duskmire
