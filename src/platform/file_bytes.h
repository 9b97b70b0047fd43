#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace duskmire {

// The whole content of a file read at start-up (pictures, the font), or why it could not be
// read. Any thread; nothing is shared.
struct FileBytes {
    std::vector<uint8_t> bytes;
    // Empty on success; otherwise the system's reason ("No such file or directory",
    // "Is a directory", "Permission denied").
    std::string error;

    bool ok() const { return error.empty(); }
};

// Reads the file at `path` (relative to the working directory) whole.
FileBytes read_file_bytes(const std::string& path);

}  // namespace duskmire
