/*
 * Checks that stack_pictures packs pictures of different sizes into equally large layers of one
 * RGBA buffer, and that the scales it returns lead texture coordinates back to the same texels.
 * The test pictures carry their tag and texel position in their bytes, so a misplaced row, column
 * or layer shows up as a wrong value. The first test reads single texels of the result; the second
 * works on coordinates alone.
 */
#include "renderer_vulkan/picture_stack.h"

#include <gtest/gtest.h>

namespace duskmire {
namespace {

// A picture whose pixel (x, y) holds the bytes {tag, x, y, 255}.
Picture tagged_picture(uint32_t width, uint32_t height, uint8_t tag) {
    Picture picture{width, height, std::vector<uint8_t>(size_t{width} * height * 4)};
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* pixel = &picture.rgba[(size_t{y} * width + x) * 4];
            pixel[0] = tag;
            // Coordinates wrap at 256, so columns 63 and 319 of a wide picture hold the same byte
            // here.
            pixel[1] = static_cast<uint8_t>(x);
            pixel[2] = static_cast<uint8_t>(y);
            pixel[3] = 255;
        }
    }
    return picture;
}

std::array<uint8_t, 4> pixel_of(const PictureStack& stack, uint32_t layer, uint32_t x,
                                uint32_t y) {
    // Layers follow one another with tightly packed rows. In a 352 × 20 stack, layer 1 at (0, 19)
    // is texel (20 + 19) * 352 = 13728, which starts at byte 54912.
    const size_t at = ((size_t{layer} * stack.height + y) * stack.width + x) * 4;
    return {stack.rgba[at], stack.rgba[at + 1], stack.rgba[at + 2], stack.rgba[at + 3]};
}

TEST(PictureStack, LayersTakeTheLargestSizeWithEachPictureTopLeftAndClearElsewhere) {
    // As the tile strips: 16 pixels high, 320, 352 and 48 wide; one taller picture besides.
    const PictureStack stack = stack_pictures({tagged_picture(320, 16, 1),
                                               tagged_picture(352, 16, 2),
                                               tagged_picture(48, 20, 3)});
    EXPECT_EQ(stack.width, 352u);
    EXPECT_EQ(stack.height, 20u);
    EXPECT_EQ(stack.layers, 3u);
    // Fatal on a mismatch, because pixel_of indexes the buffer without a bounds check.
    ASSERT_EQ(stack.rgba.size(), size_t{352} * 20 * 4 * 3);

    using Pixel = std::array<uint8_t, 4>;
    struct Case {
        uint32_t layer, x, y;
        Pixel expected;
    };
    for (const Case& c : std::vector<Case>{
             {0, 0, 0, {1, 0, 0, 255}},
             {0, 319, 15, {1, 63, 15, 255}},  // x 319 as a byte
             {0, 320, 0, {0, 0, 0, 0}},       // right of the picture
             {0, 0, 16, {0, 0, 0, 0}},        // below it
             {1, 351, 15, {2, 95, 15, 255}},
             {1, 0, 19, {0, 0, 0, 0}},
             {2, 47, 19, {3, 47, 19, 255}},
             {2, 48, 19, {0, 0, 0, 0}},
         }) {
        EXPECT_EQ(pixel_of(stack, c.layer, c.x, c.y), c.expected)
            << c.layer << ": " << c.x << ", " << c.y;
    }

    ASSERT_EQ(stack.scales.size(), 3u);
    // A scale is the picture's size over the layer's size, so u = 1 in the picture becomes
    // 320/352, its right edge within the layer.
    EXPECT_FLOAT_EQ(stack.scales[0][0], 320.0f / 352.0f);
    EXPECT_FLOAT_EQ(stack.scales[0][1], 16.0f / 20.0f);
    EXPECT_FLOAT_EQ(stack.scales[1][0], 1.0f);
    EXPECT_FLOAT_EQ(stack.scales[2][0], 48.0f / 352.0f);
    EXPECT_FLOAT_EQ(stack.scales[2][1], 1.0f);
}

TEST(PictureStack, ScaledFrameCoordinatesReachTheSameTexelsAsInTheirOwnPicture) {
    // The frame `style` of a strip of `frames`, sampled at a fragment centre of a 32 pixel
    // quad, lands on the same texel column of the padded layer as of the strip alone.
    const PictureStack stack = stack_pictures({tagged_picture(320, 16, 1),
                                               tagged_picture(352, 16, 2),
                                               tagged_picture(48, 16, 3)});
    // Each frame is 16 texels wide (320 / 20, 352 / 22, 48 / 3), so two neighbouring fragments
    // share a texel column.
    const std::array<float, 3> frames = {20.0f, 22.0f, 3.0f};
    const std::array<uint32_t, 3> widths = {320, 352, 48};
    for (uint32_t layer = 0; layer < 3; ++layer) {
        for (uint32_t style = 0; style < static_cast<uint32_t>(frames[layer]); ++style) {
            for (uint32_t px = 0; px < 32; ++px) {
                const float fw = 1.0f / frames[layer];
                // For layer 0, style 1 and px 0, u is 1/20 + (1/20) * 0.5/32, about 0.0508. Both
                // ways give about 16.25, hence column 16. Centres fall a quarter or three quarters
                // into a texel, so small float errors cannot change the truncated column.
                const float u = static_cast<float>(style) / frames[layer] +
                                fw * (static_cast<float>(px) + 0.5f) / 32.0f;
                const auto own = static_cast<uint32_t>(u * static_cast<float>(widths[layer]));
                const auto padded = static_cast<uint32_t>(u * stack.scales[layer][0] *
                                                          static_cast<float>(stack.width));
                ASSERT_EQ(padded, own) << layer << " style " << style << " pixel " << px;
            }
        }
    }
}

}  // namespace
}  // namespace duskmire
