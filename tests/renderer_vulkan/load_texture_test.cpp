#include "renderer_vulkan/load_texture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <spng.h>

namespace duskmire {
namespace {

// Encodes `pixels` (rows from the top) as a PNG of the given colour type, 8 bits per channel.
std::vector<uint8_t> encode_png(uint32_t width, uint32_t height, uint8_t color_type,
                                const std::vector<uint8_t>& pixels) {
    spng_ctx* context = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(context, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr header{};
    header.width = width;
    header.height = height;
    header.bit_depth = 8;
    header.color_type = color_type;
    spng_set_ihdr(context, &header);
    EXPECT_EQ(spng_encode_image(context, pixels.data(), pixels.size(), SPNG_FMT_PNG,
                                SPNG_ENCODE_FINALIZE),
              0);
    size_t size = 0;
    int error = 0;
    auto* data = static_cast<uint8_t*>(spng_get_png_buffer(context, &size, &error));
    std::vector<uint8_t> png(data, data + size);
    std::free(data);
    spng_ctx_free(context);
    return png;
}

std::string write_temp_file(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

TEST(ReadPicture, DecodesRgbaRowsFromTheTop) {
    const std::vector<uint8_t> pixels{255, 0, 0, 255, 0, 255, 0, 128,  //
                                      0, 0, 255, 0, 10, 20, 30, 40};
    const std::string path =
        write_temp_file("duskmire_rgba.png", encode_png(2, 2, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, pixels));
    const Picture picture = read_picture(path);
    EXPECT_EQ(picture.width, 2u);
    EXPECT_EQ(picture.height, 2u);
    EXPECT_EQ(picture.rgba, pixels);
    std::filesystem::remove(path);
}

TEST(ReadPicture, ConvertsRgbToOpaqueRgba) {
    const std::vector<uint8_t> pixels{1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::string path =
        write_temp_file("duskmire_rgb.png", encode_png(3, 1, SPNG_COLOR_TYPE_TRUECOLOR, pixels));
    const Picture picture = read_picture(path);
    EXPECT_EQ(picture.rgba, (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255}));
    std::filesystem::remove(path);
}

TEST(ReadPictureDeathTest, MissingFileNamesThePath) {
    EXPECT_DEATH(read_picture("sprites/no-such-picture.png"),
                 "Could not load texture file sprites/no-such-picture.png");
}

TEST(ReadPictureDeathTest, FileThatIsNoPngIsFatal) {
    const std::string path = write_temp_file("duskmire_not_png.png", {'n', 'o', 't'});
    EXPECT_DEATH(read_picture(path), "Could not read the PNG header of ");
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace duskmire
