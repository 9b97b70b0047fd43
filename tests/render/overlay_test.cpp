// The editor overlay in the real renderer's frames: white labels on their baselines, the hint
// pictures in their corners (also after a resize), and no light darkening it. The character
// stays out of the window, so open sky shows the backdrop alone.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/light_position.h"
#include "platform/logger.h"
#include "render/render_harness.h"
#include "renderer_vulkan/load_texture.h"
#include "renderer_vulkan/overlay/editor.h"
#include "renderer_vulkan/vulkan_renderer.h"

namespace duskmire {
namespace {

using render_test::backdrop_at;
using render_test::rgba;
using render_test::test_dir;
using render_test::texel_text;
constexpr uint32_t kHintPictureSize = 50;  // 100 by 100 pictures at half size

struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// The pixels whose centres an edge from `a` to `b` (window pixels) covers: [a, b) of centres.
int first_pixel(float edge) { return static_cast<int>(std::ceil(edge - 0.5f)); }

// The window rectangles of a label's glyph quads (empty ones left out).
std::vector<Box> glyph_boxes(const TextLabel& label, float width, float height) {
    const WindowPoint at = anchored_position(label.x(), label.y(), width, height);
    std::vector<Box> boxes;
    for (const GlyphInstance& glyph : label.glyphs()) {
        if (glyph.dimensions[0] == 0.0f) continue;
        const float left = at.x + glyph.offset[0];
        const float bottom = at.y + glyph.offset[1];
        boxes.push_back({first_pixel(left), first_pixel(bottom - glyph.dimensions[1]),
                         first_pixel(left + glyph.dimensions[0]), first_pixel(bottom)});
    }
    return boxes;
}

struct HintPicture {
    Box box;
    Picture picture;
};

std::vector<HintPicture> hint_pictures(float width, float height) {
    std::vector<HintPicture> pictures;
    for (const HintElement& hint : HINT_ELEMENTS) {
        if (hint.kind != HintElement::Kind::Picture) continue;
        const WindowPoint at = anchored_position(hint.x, hint.y, width, height);
        const int x = static_cast<int>(at.x);
        const int y = static_cast<int>(at.y);
        pictures.push_back({{x, y, x + static_cast<int>(kHintPictureSize),
                             y + static_cast<int>(kHintPictureSize)},
                            read_picture(hint.content)});
    }
    return pictures;
}

// The picture's texel that the half-size quad shows at its pixel (i, j): every detail of the
// hint pictures is a 2 by 2 block, so nearest sampling at pixel centres gives texel (2i, 2j).
uint32_t picture_texel(const Picture& picture, int i, int j) {
    const size_t at = (static_cast<size_t>(2 * j) * picture.width + 2 * i) * 4;
    return rgba(picture.rgba[at], picture.rgba[at + 1], picture.rgba[at + 2], picture.rgba[at + 3]);
}

bool is_white(uint32_t texel) { return render_test::texel_near(texel, rgba(255, 255, 255, 255), 0); }

// No colour channel above 200.
bool is_dark(uint32_t texel) {
    return (texel & 0xff) <= 200 && ((texel >> 8) & 0xff) <= 200 && ((texel >> 16) & 0xff) <= 200;
}

class Overlay : public ::testing::Test {
protected:
    Overlay() {
        install_logger((test_dir() / "renderer.log").string());
        renderer_ = std::make_unique<VulkanRenderer>(1, render_test::capturing());
        // Chunk (0, 0) all stone: no sky anywhere, so the lightmap is black over it.
        tiles_.insert({0, 0}, TileChunk({0, 0}));
        walls_.insert({0, 0}, WallChunk({0, 0}));
        fullness_.insert({0, 0}, FullnessGrid(fullness_side(2), 0, 0));
        for (int64_t y = 0; y < 128; ++y) {
            for (int64_t x = 0; x < 128; ++x) {
                *get_tile_mut(tiles_, {x, y}) = Tile{TileType::stone(BlockShape::Middle), 0,
                                                     TileMask::no()};
            }
        }
    }

    const EditorOverlay& editor() { return renderer_->layers().overlay->editor(); }

    // A frame of open sky (full light: the backdrop shows as drawn), or of the middle of the
    // stone (no light at all).
    gpu::HostImage capture(bool over_stone) {
        return render_test::capture_frame(*renderer_, [&] {
            return over_stone ? renderer_->render(tiles_, walls_, fullness_, materials_, -200.0f,
                                                  -200.0f, 1024.0, 1024.0)
                              : render_test::render_open_sky(*renderer_);
        });
    }

    // Over the backdrop: every pixel that differs from it lies in a glyph quad or a picture,
    // each label's quads hold white text from their top row to their bottom row, and the
    // pictures show their texels where they are opaque.
    void expect_overlay_in_place(const gpu::HostImage& frame) {
        const float w = static_cast<float>(frame.width);
        const float h = static_cast<float>(frame.height);
        std::vector<Box> text_boxes;
        for (const TextLabel* label : {editor().material_label(), editor().block_label()}) {
            const std::vector<Box> boxes = glyph_boxes(*label, w, h);
            expect_white_text(frame, boxes, label->y());
            text_boxes.insert(text_boxes.end(), boxes.begin(), boxes.end());
        }
        for (const auto& element : editor().elements()) {
            if (const auto* caption = dynamic_cast<const TextLabel*>(element.get())) {
                const std::vector<Box> boxes = glyph_boxes(*caption, w, h);
                text_boxes.insert(text_boxes.end(), boxes.begin(), boxes.end());
                size_t bright = 0;
                for (const Box& box : boxes) bright += count_bright(frame, box);
                EXPECT_GT(bright, 10u) << "no caption text at its baseline " << caption->y();
            }
        }
        const std::vector<HintPicture> pictures = hint_pictures(w, h);
        size_t stray = 0;
        for (int y = 0; y < static_cast<int>(frame.height); ++y) {
            for (int x = 0; x < static_cast<int>(frame.width); ++x) {
                if (render_test::texel_near(frame.texel(x, y), backdrop_at(x, y), 1)) continue;
                const auto inside = [&](const Box& box) { return box.contains(x, y); };
                if (std::none_of(text_boxes.begin(), text_boxes.end(), inside) &&
                    std::none_of(pictures.begin(), pictures.end(),
                                 [&](const HintPicture& p) { return inside(p.box); })) {
                    if (stray++ < 5) {
                        ADD_FAILURE() << "stray pixel " << x << ", " << y << ": "
                                      << texel_text(frame.texel(x, y));
                    }
                }
            }
        }
        EXPECT_EQ(stray, 0u) << "pixels drawn outside the overlay's quads";
        for (const HintPicture& picture : pictures) expect_picture(frame, picture);
    }

    static size_t count_bright(const gpu::HostImage& frame, const Box& box) {
        size_t bright = 0;
        for (int y = box.y0; y < box.y1; ++y) {
            for (int x = box.x0; x < box.x1; ++x) {
                const uint32_t t = frame.texel(x, y);
                bright += (t & 0xff) > 200 && ((t >> 8) & 0xff) > 200 && ((t >> 16) & 0xff) > 200;
            }
        }
        return bright;
    }

    static void expect_white_text(const gpu::HostImage& frame, const std::vector<Box>& boxes,
                                  int baseline) {
        ASSERT_FALSE(boxes.empty());
        int top = boxes[0].y0;
        int bottom = boxes[0].y1;
        for (const Box& box : boxes) {
            top = std::min(top, box.y0);
            bottom = std::max(bottom, box.y1);
            size_t white = 0;
            for (int y = box.y0; y < box.y1; ++y) {
                for (int x = box.x0; x < box.x1; ++x) white += is_white(frame.texel(x, y));
            }
            EXPECT_GT(white, 0u) << "no white in the glyph at " << box.x0 << ", " << box.y0;
        }
        // The first letter (a capital) stands on the baseline; round letters may reach a pixel
        // below.
        EXPECT_EQ(boxes[0].y1, baseline) << "the label does not rest on its baseline";
        EXPECT_LE(bottom, baseline + 2);
        // Ink reaches the quads' top and bottom rows: the text stands where the layout put it.
        const auto row_has_ink = [&](int y) {
            for (const Box& box : boxes) {
                if (y < box.y0 || y >= box.y1) continue;
                for (int x = box.x0; x < box.x1; ++x) {
                    if (!render_test::texel_near(frame.texel(x, y), backdrop_at(x, y), 1)) {
                        return true;
                    }
                }
            }
            return false;
        };
        EXPECT_TRUE(row_has_ink(top)) << "row " << top;
        EXPECT_TRUE(row_has_ink(bottom - 1)) << "row " << bottom - 1;
    }

    static void expect_picture(const gpu::HostImage& frame, const HintPicture& hint) {
        size_t opaque = 0;
        size_t off = 0;
        for (int j = 0; j < hint.box.y1 - hint.box.y0; ++j) {
            for (int i = 0; i < hint.box.x1 - hint.box.x0; ++i) {
                const uint32_t expected = picture_texel(hint.picture, i, j);
                if (expected >> 24 != 255) continue;
                ++opaque;
                const uint32_t actual = frame.texel(hint.box.x0 + i, hint.box.y0 + j);
                if (!render_test::texel_near(actual, expected, 1)) {
                    if (off++ == 0) {
                        ADD_FAILURE() << "picture at " << hint.box.x0 << ", " << hint.box.y0
                                      << ": pixel " << i << ", " << j << " is "
                                      << texel_text(actual) << ", expected "
                                      << texel_text(expected);
                    }
                }
            }
        }
        EXPECT_GT(opaque, 500u);
        EXPECT_EQ(off, 0u);
    }

    std::unique_ptr<VulkanRenderer> renderer_;
    TileMap tiles_ = make_tile_map();
    WallMap walls_ = make_wall_map();
    FullnessMap fullness_;
    MaterialChunks materials_{WorldCallbacks{}, 0};
};

TEST_F(Overlay, LabelsOnTheirBaselinesAndHintsInTheirCorners) {
    const gpu::HostImage frame = capture(false);
    ASSERT_EQ(frame.width, 800u);
    render_test::write_png(test_dir() / "overlay.png", frame);
    expect_overlay_in_place(frame);
    // This frame drew the hint texts before the pictures; in a window so small that the "2"
    // key comes next to the "Place Material" caption, they go in table order.
    EXPECT_TRUE(editor().hint_texts_first(800, 600));
    EXPECT_FALSE(editor().hint_texts_first(300, 300));
}

TEST_F(Overlay, HintsFollowTheCornersAfterAResize) {
    ASSERT_TRUE(render_test::render_and_wait(*renderer_));
    render_test::resize_window(*renderer_, 1024, 768, true);
    const gpu::HostImage frame = capture(false);
    ASSERT_EQ(frame.width, 1024u);
    ASSERT_EQ(frame.height, 768u);
    render_test::write_png(test_dir() / "overlay_1024x768.png", frame);
    expect_overlay_in_place(frame);
}

TEST_F(Overlay, TheLightNeverDarkensIt) {
    const gpu::HostImage over_backdrop = capture(false);
    const gpu::HostImage over_stone = capture(true);
    render_test::write_png(test_dir() / "overlay_in_the_dark.png", over_stone);
    // The scene below is black: no light reaches the middle of the stone.
    EXPECT_TRUE(render_test::texel_near(over_stone.texel(700, 300), rgba(0, 0, 0, 255), 0))
        << texel_text(over_stone.texel(700, 300));
    // Text pixels white over a dark part of the backdrop have (nearly) full coverage, which
    // paints (nearly) white whatever lies below; opaque picture texels replace what lies below.
    std::vector<Box> text_boxes;
    for (const TextLabel* label : {editor().material_label(), editor().block_label()}) {
        const std::vector<Box> boxes = glyph_boxes(*label, 800, 600);
        text_boxes.insert(text_boxes.end(), boxes.begin(), boxes.end());
    }
    for (const auto& element : editor().elements()) {
        if (const auto* caption = dynamic_cast<const TextLabel*>(element.get())) {
            const std::vector<Box> boxes = glyph_boxes(*caption, 800, 600);
            text_boxes.insert(text_boxes.end(), boxes.begin(), boxes.end());
        }
    }
    size_t white = 0;
    size_t darkened = 0;
    for (const Box& box : text_boxes) {
        for (int y = box.y0; y < box.y1; ++y) {
            for (int x = box.x0; x < box.x1; ++x) {
                if (!is_white(over_backdrop.texel(x, y)) || !is_dark(backdrop_at(x, y))) continue;
                ++white;
                darkened += !render_test::texel_near(over_stone.texel(x, y),
                                                     rgba(255, 255, 255, 255), 2);
            }
        }
    }
    EXPECT_GT(white, 2000u);
    EXPECT_EQ(darkened, 0u) << "of " << white << " white text pixels";
    for (const HintPicture& picture : hint_pictures(800, 600)) expect_picture(over_stone, picture);
}

}  // namespace
}  // namespace duskmire
