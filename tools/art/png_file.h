#pragma once

#include <filesystem>

#include "art/image.h"

namespace duskmire::art {

// Writes the image as an 8-bit RGBA PNG (colour type 6), creating missing parent folders.
// The encoding holds nothing but the pixels, so equal images give equal files.
// Returns false, with the reason on standard error, when the file cannot be written.
bool write_png(const Image& image, const std::filesystem::path& path);

}  // namespace duskmire::art
