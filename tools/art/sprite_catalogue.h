#pragma once

#include <functional>
#include <string>
#include <vector>

#include "art/image.h"

namespace duskmire::art {

// One picture the programs read: its path relative to the run folder and how to draw it.
struct SpriteFile {
    std::string path;
    std::function<Image()> draw;
};

// Every picture, in the order the generator writes them.
std::vector<SpriteFile> sprite_catalogue();

}  // namespace duskmire::art
