#include "platform/file_bytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace duskmire {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string reason(int error) { return error != 0 ? std::strerror(error) : "read error"; }

}  // namespace

// C streams rather than iostreams: a failed read (a directory opened as a file, an I/O error)
// leaves errno to name the reason instead of throwing.
FileBytes read_file_bytes(const std::string& path) {
    errno = 0;
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (file == nullptr) return {{}, reason(errno)};
    FileBytes result;
    uint8_t chunk[64 * 1024];
    while (true) {
        errno = 0;
        const size_t read = std::fread(chunk, 1, sizeof chunk, file.get());
        result.bytes.insert(result.bytes.end(), chunk, chunk + read);
        if (read == sizeof chunk) continue;
        if (std::ferror(file.get())) return {{}, reason(errno)};
        return result;
    }
}

}  // namespace duskmire
