#pragma once

#include "art/image.h"
#include "art/player_pose.h"

namespace duskmire::art {

// The player's sheet: 10 columns by 6 rows of 64 x 64 frames (drawn at twice their size, so
// the character's 48 x 92 pixel box is the frame's columns 20 to 43 and rows 17 to 62; a
// standing character's feet, outline included, end on row 62).
// Rows: 0 idle (column 0), 1 walk (10 frames), 2 jump (2), 3 fall start (4), 4 fall (2);
// the rest of the sheet is empty. The character faces right.
inline constexpr int player_frame_size = 64;
inline constexpr int player_columns = 10;
inline constexpr int player_rows = 6;

Image player_frame(const PlayerPose& pose);
Image player_sheet();

}  // namespace duskmire::art
