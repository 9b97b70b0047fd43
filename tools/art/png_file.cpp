/*
 * Encodes the picture wholly in memory with libspng and opens the target only once the bytes are
 * ready, so an encoding error leaves an existing file as it was. Each check that fails returns
 * through report(), which prints the reason and yields false.
 */
#include "art/png_file.h"

#include <spng.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>

namespace duskmire::art {

namespace {

struct ContextDeleter {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

bool report(const std::filesystem::path& path, const char* what) {
    std::cerr << "Could not write " << path.string() << ": " << what << '\n';
    return false;
}

}  // namespace

bool write_png(const Image& image, const std::filesystem::path& path) {
    std::unique_ptr<spng_ctx, ContextDeleter> context(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!context) {
        return report(path, "no encoder");
    }
    // Without this option there is no internal buffer for spng_get_png_buffer() to hand out later.
    spng_set_option(context.get(), SPNG_ENCODE_TO_BUFFER, 1);

    spng_ihdr header{};
    header.width = static_cast<uint32_t>(image.width());
    header.height = static_cast<uint32_t>(image.height());
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    if (int error = spng_set_ihdr(context.get(), &header); error != 0) {
        return report(path, spng_strerror(error));
    }

    const std::size_t size = image.pixels().size() * sizeof(Rgba);
    if (int error = spng_encode_image(context.get(), image.pixels().data(), size, SPNG_FMT_PNG,
                                      SPNG_ENCODE_FINALIZE);
        error != 0) {
        return report(path, spng_strerror(error));
    }

    std::size_t length = 0;
    int error = 0;
    // The buffer now belongs to this function and comes from the C allocator, hence free rather
    // than delete.
    std::unique_ptr<void, decltype(&std::free)> buffer(
        spng_get_png_buffer(context.get(), &length, &error), &std::free);
    if (!buffer) {
        return report(path, spng_strerror(error));
    }

    std::error_code folder_error;
    // The error-code form doesn't throw. If the folder can't be made, opening the file fails and
    // the stream test below reports it.
    std::filesystem::create_directories(path.parent_path(), folder_error);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(static_cast<const char*>(buffer.get()), static_cast<std::streamsize>(length));
    if (!file) {
        return report(path, "the file cannot be written");
    }
    return true;
}

}  // namespace duskmire::art
