// duskmire-sprites <run folder>: draws every picture the game reads into <run folder>/sprites/.
// The output depends on nothing but this program, so every build draws the same files.
#include <filesystem>
#include <iostream>

#include "art/png_file.h"
#include "art/sprite_catalogue.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: duskmire-sprites <run folder>\n";
        return 2;
    }
    const std::filesystem::path run_folder = argv[1];
    for (const duskmire::art::SpriteFile& sprite : duskmire::art::sprite_catalogue()) {
        if (!duskmire::art::write_png(sprite.draw(), run_folder / sprite.path)) {
            return 1;
        }
    }
    return 0;
}
