/*
 * Ties each output path to the function that paints it; building the list draws nothing, since the
 * pixels are made only when the generator calls an entry's `draw` just before writing that file.
 */
#include "art/sprite_catalogue.h"

#include "art/background.h"
#include "art/block_strips.h"
#include "art/hint_icons.h"
#include "art/player_sheet.h"
#include "art/torch_strip.h"
#include "art/wall_strip.h"

namespace duskmire::art {

std::vector<SpriteFile> sprite_catalogue() {
    // Ends in a slash because file names are appended to it directly.
    const std::string hints = "sprites/buttons/keyboard-and-mouse/Dark/";
    // `draw` takes no arguments, so the strip functions fit as they are, while `key_cap` and
    // `mouse_hint` need a lambda to fix theirs. The generator stops at the first failed write,
    // leaving later entries unwritten.
    return {
        {"sprites/dirt-1.png", dirt_strip},
        {"sprites/grass-1.png", grass_strip},
        {"sprites/wood-1.png", wood_strip},
        {"sprites/stone-1.png", stone_strip},
        {"sprites/torch-1.png", torch_strip},
        {"sprites/dirt-wall-1.png", dirt_wall_strip},
        {"sprites/player-alt1.png", player_sheet},
        {"sprites/mountain-bg-1.png", mountain_background},
        {hints + "1_Key_Dark.png", [] { return key_cap('1'); }},
        {hints + "2_Key_Dark.png", [] { return key_cap('2'); }},
        {hints + "9_Key_Dark.png", [] { return key_cap('9'); }},
        {hints + "0_Key_Dark.png", [] { return key_cap('0'); }},
        {hints + "Mouse_Left_Key_Dark.png", [] { return mouse_hint(MouseButton::Left); }},
        {hints + "Mouse_Middle_Key_Dark.png", [] { return mouse_hint(MouseButton::Middle); }},
        {hints + "Mouse_Right_Key_Dark.png", [] { return mouse_hint(MouseButton::Right); }},
    };
}

}  // namespace duskmire::art
