/*
 * Builds small PNG files in the temporary directory and checks what the loader makes of them. Good
 * pictures go straight to `read_picture`, whose size and RGBA bytes are compared. Bad ones go to
 * `read_picture` or, through a headless device, to `load_texture`, and must end the process with a
 * message naming the file. The path is the same each time: bytes from `encode_png` or
 * `png_claiming`, a file from `write_temp_file`, the load, then removal of the file.
 */
#include "renderer_vulkan/load_texture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <spng.h>

#include "renderer_vulkan/gpu/command_buffer.h"
#include "renderer_vulkan/support/headless_gpu.h"

namespace duskmire {
namespace {

// Encodes `pixels` (rows from the top) as a PNG of the given colour type, 8 bits per channel.
std::vector<uint8_t> encode_png(uint32_t width, uint32_t height, uint8_t color_type,
                                const std::vector<uint8_t>& pixels) {
    spng_ctx* context = spng_ctx_new(SPNG_CTX_ENCODER);
    // Must be set before encoding: it makes the library collect the output in a buffer of its own,
    // which `spng_get_png_buffer` hands over below.
    spng_set_option(context, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr header{};
    header.width = width;
    header.height = height;
    header.bit_depth = 8;
    header.color_type = color_type;
    spng_set_ihdr(context, &header);
    // SPNG_FMT_PNG means `pixels` already has the layout the header describes, so its size must be
    // width x height x channels: 16 bytes for 2 x 2 RGBA, 9 for 3 x 1 RGB. The finalize flag also
    // writes the closing chunk.
    EXPECT_EQ(spng_encode_image(context, pixels.data(), pixels.size(), SPNG_FMT_PNG,
                                SPNG_ENCODE_FINALIZE),
              0);
    size_t size = 0;
    int error = 0;
    // The buffer now belongs to this function, so it is copied into the vector and then released
    // with `free`, separately from the context.
    auto* data = static_cast<uint8_t*>(spng_get_png_buffer(context, &size, &error));
    std::vector<uint8_t> png(data, data + size);
    std::free(data);
    spng_ctx_free(context);
    return png;
}

std::string write_temp_file(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before its path is returned. A folder inside `name` must already exist,
    // because opening a file does not create one.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

TEST(ReadPicture, DecodesRgbaRowsFromTheTop) {
    // The third pixel is blue with alpha 0, so a decoder that dropped or premultiplied the colour
    // of transparent pixels would fail. The fourth has a different value in each channel and shows
    // any swap.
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

// The checksum PNG chunks carry, computed bit by bit from the low end. `0u - (crc & 1u)` is all
// ones when the low bit is set and zero otherwise, so the polynomial is applied without a branch.
uint32_t crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Writes the highest byte first, as PNG stores its numbers: 60000 becomes 0, 0, 234, 96. The four
// bytes from `at` must already exist, since the vector is not grown.
void put_big_endian(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// A 1 x 1 picture whose header claims `width` x `height`: a few bytes of pixel data behind
// a header that passes every check of the format.
std::vector<uint8_t> png_claiming(uint32_t width, uint32_t height) {
    std::vector<uint8_t> png = encode_png(1, 1, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, {1, 2, 3, 4});
    // Signature (8), IHDR length (4) and type (4), then width and height; its CRC covers
    // the type and the 13 data bytes.
    put_big_endian(png, 16, width);
    put_big_endian(png, 20, height);
    // Comes after both sizes are written because they are among the 17 bytes covered, from offset
    // 12 to 28. With the old checksum a decoder could reject the header as corrupt before looking
    // at its size.
    put_big_endian(png, 29, crc32(png.data() + 12, 17));
    return png;
}

// `load_texture` of `path` on a device of its own.
void load_on_a_device(const std::string& path) {
    // Declared before the builder so that it is destroyed after it; the builder uses the device's
    // allocator and queue family.
    testing_support::HeadlessGpu gpu;
    gpu::CommandBufferBuilder builder(*gpu.command_buffer_allocator, gpu.queue->family_index(),
                                      gpu::CommandBufferUsage::OneTimeSubmit);
    load_texture(builder, *gpu.memory_allocator, path);
}

// In the "threadsafe" style the child runs the test again from its start up to the death
// statement. Whatever stands above EXPECT_DEATH therefore happens twice and must be repeatable, as
// writing the same file again is.
class LoadTextureDeathTest : public ::testing::Test {
protected:
    // The device's uploads need threads of their own; the child process starts afresh.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The header's size is checked before any memory is taken for the pixels; the message names
// the file and its size.
TEST_F(LoadTextureDeathTest, HeaderClaimingAHugePictureStopsBeforeDecoding) {
    // Decoded to RGBA this would take 60000 x 60000 x 4 bytes, about 14.4 GB, while the file stays
    // under 100 bytes. The expected message needs a device whose limit is below 60000.
    const std::string path = write_temp_file("duskmire_huge.png", png_claiming(60000, 60000));
    ASSERT_LT(std::filesystem::file_size(path), 100u);
    EXPECT_DEATH(
        load_on_a_device(path),
        "^Could not load texture file " + path +
            ": its 60000 x 60000 pixels exceed the largest image the graphics device allows, "
            "[0-9]+ x [0-9]+\n");
    std::filesystem::remove(path);
}

// A valid picture one column wider than the device's largest image never reaches image
// creation.
TEST_F(LoadTextureDeathTest, PictureWiderThanTheDeviceAllowsIsRefused) {
    // The limit differs between devices, so it is read from a real one. The inner scope destroys
    // that device before the death test, whose child makes its own.
    uint32_t max_side = 0;
    {
        testing_support::HeadlessGpu gpu;
        max_side = gpu.device->properties().limits.maxImageDimension2D;
    }
    const std::string path = write_temp_file(
        "duskmire_wide.png", encode_png(max_side + 1, 1, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA,
                                        std::vector<uint8_t>(size_t{max_side + 1} * 4, 200)));
    const std::string size = std::to_string(max_side);
    EXPECT_DEATH(
        load_on_a_device(path),
        "^Could not load texture file " + path + ": its " + std::to_string(max_side + 1) +
            " x 1 pixels exceed the largest image the graphics device allows, " + size + " x " +
            size + "\n");
    std::filesystem::remove(path);
}

// The limits are the largest side and the number of frames. A width of 20 meets both exactly: not
// above 20, and still one pixel for each of 20 frames.
TEST(ReadPicture, AcceptsThePicturesAtTheLimits) {
    const std::string path = write_temp_file(
        "duskmire_strip.png",
        encode_png(20, 2, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, std::vector<uint8_t>(20 * 2 * 4, 9)));
    const Picture picture = read_picture(path, {20, 20});
    EXPECT_EQ(picture.width, 20u);
    EXPECT_EQ(picture.height, 2u);
    std::filesystem::remove(path);
}

// Every way a picture can fail names the file, then the reason.
TEST(ReadPictureDeathTest, EveryFailureNamesTheFileAndTheReason) {
    // Creating the nested folder also creates its parent, which the files written below need. The
    // folder ending in .png lets a path exist without being readable as a file.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "duskmire_pictures";
    std::filesystem::create_directories(folder / "a-folder.png");
    const std::string not_png = write_temp_file("duskmire_pictures/not.png", {'n', 'o', 't'});
    const std::string truncated = write_temp_file("duskmire_pictures/truncated.png", [] {
        std::vector<uint8_t> png = encode_png(2, 2, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA,
                                              std::vector<uint8_t>(16, 7));
        // The closing chunk takes 12 bytes, so cutting 20 also removes the last 8 of the pixel
        // data's chunk: its checksum and 4 bytes of data.
        png.resize(png.size() - 20);  // the pixel data cut short
        return png;
    }());
    const std::string strip = write_temp_file(
        "duskmire_pictures/strip.png",
        encode_png(19, 1, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, std::vector<uint8_t>(19 * 4, 9)));
    // Only the height is over the limit here, so a check of the width alone would let this one
    // through.
    const std::string tall = write_temp_file("duskmire_pictures/tall.png", png_claiming(8, 20000));
    struct Case {
        std::string path;
        PictureLimits limits;
        std::string reason;
    };
    // Each reason is a regular expression, hence the escaped brackets. For the truncated file any
    // non-empty reason will do.
    const Case cases[] = {
        {"sprites/no-such-picture.png", {}, "No such file or directory"},
        {(folder / "a-folder.png").string(), {}, "Is a directory"},
        {not_png, {}, "not a PNG file \\(.+\\)"},
        {truncated, {}, ".+"},
        {strip, {16384, 20}, "it is 19 pixels wide, too narrow for its 20 frames"},
        {tall, {16384, 1},
         "its 8 x 20000 pixels exceed the largest image the graphics device allows, 16384 x 16384"},
    };
    for (const Case& c : cases) {
        EXPECT_DEATH(read_picture(c.path, c.limits),
                     "^Could not load texture file " + c.path + ": " + c.reason + "\n")
            << c.path;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace duskmire
