/*
 * Paints each hint on a 50 x 50 grid, cell by cell, with in_rounded_rect() as the test for the
 * rounded shapes: whether a cell or its neighbour lies inside decides coverage, lit edges and
 * shaded edges alike. Layers go on back to front, since a later set() replaces what is there. Both
 * pictures then pass through add_outline() while still small, and enlarged(2) turns the finished
 * grid into the 100 x 100 result, so the outline too comes out two pixels thick.
 */
#include "art/hint_icons.h"

#include <algorithm>
#include <cmath>

#include "art/pixel_font.h"

namespace duskmire::art {

namespace {

constexpr int size = hint_size / 2;  // drawing grid; each cell becomes 2 x 2 pixels
constexpr Rgba outline = rgb(10, 10, 14);
constexpr Rgba accent_light = rgb(255, 228, 144);
constexpr Rgba accent = rgb(248, 194, 70);
constexpr Rgba accent_dark = rgb(200, 138, 40);

// Bounds are inclusive cells. The cell's centre is clamped into the rectangle shrunk by r, and its
// distance to that point is compared with r. With x0 = y0 = 6 and r = 4, cell (6, 6) is 4.95 from
// (10, 10) and falls out, while (7, 7) is 3.54 away and stays. Neither side may be shorter than
// 2r, or the clamp limits cross.
bool in_rounded_rect(int x, int y, int x0, int y0, int x1, int y1, float r) {
    if (x < x0 || x > x1 || y < y0 || y > y1) return false;
    const float px = static_cast<float>(x) + 0.5F;
    const float py = static_cast<float>(y) + 0.5F;
    const float cx = std::clamp(px, static_cast<float>(x0) + r, static_cast<float>(x1 + 1) - r);
    const float cy = std::clamp(py, static_cast<float>(y0) + r, static_cast<float>(y1 + 1) - r);
    return std::hypot(px - cx, py - cy) <= r;
}

void add_outline(Image& image) {
    // Neighbours are read from this copy; reading the image being written would let each new
    // outline cell spawn another and flood the empty area.
    const Image before = image;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (before.at(x, y).a != 0) continue;
            if (before.at(x - 1, y).a || before.at(x + 1, y).a || before.at(x, y - 1).a || before.at(x, y + 1).a) {
                image.set(x, y, outline);
            }
        }
    }
}

}  // namespace

Image key_cap(char key) {
    Image cap(size, size);
    // The key's sides, seen below its face, then the face with a lit top edge.
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (!in_rounded_rect(x, y, 4, 5, 45, 45, 5.0F)) continue;
            cap.set(x, y, y > 38 ? rgb(24, 24, 32) : rgb(30, 31, 40));
            if (!in_rounded_rect(x, y, 6, 6, 43, 38, 4.0F)) continue;
            const float t = static_cast<float>(y - 6) / 32.0F;
            Rgba face = mix(rgb(66, 68, 84), rgb(44, 46, 58), t);
            // A cell whose upper neighbour falls outside the face is on its top edge. At the
            // rounded corners a cell can pass more than one of these tests, and the top light
            // wins.
            if (!in_rounded_rect(x, y - 1, 6, 6, 43, 38, 4.0F)) face = rgb(104, 108, 126);
            else if (!in_rounded_rect(x - 1, y, 6, 6, 43, 38, 4.0F)) face = rgb(80, 82, 100);
            else if (!in_rounded_rect(x + 1, y, 6, 6, 43, 38, 4.0F)) face = rgb(38, 40, 50);
            cap.set(x, y, face);
        }
    }
    // The character, three cells per font pixel, with a drop shadow.
    constexpr int scale = 3;
    const Glyph glyph = glyph_of(key);
    // Centres 15 x 21 cells of glyph on the face: gx = 25 - 7 = 18 and gy = 22 - 10 = 12.
    const int gx = (6 + 43 + 1) / 2 - glyph_width * scale / 2;
    const int gy = (6 + 38 + 1) / 2 - glyph_height * scale / 2;
    // The whole shadow goes down first, so no shadow cell can land on a lit cell of the character.
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < glyph_height * scale; ++y) {
            for (int x = 0; x < glyph_width * scale; ++x) {
                if (!glyph_pixel(glyph, x / scale, y / scale)) continue;
                if (pass == 0) cap.set(gx + x, gy + y + 1, rgb(20, 20, 26));
                else cap.set(gx + x, gy + y, y < scale ? rgb(255, 255, 255) : rgb(228, 230, 238));
            }
        }
    }
    add_outline(cap);
    return cap.enlarged(2);
}

Image mouse_hint(MouseButton button) {
    Image mouse(size, size);
    constexpr int x0 = 13;
    constexpr int x1 = 36;
    constexpr int y0 = 5;
    constexpr int y1 = 46;
    constexpr int split = 21;  // row between the buttons and the palm
    constexpr int mid = 24;    // columns mid and mid + 1 part the two buttons
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            if (!in_rounded_rect(x, y, x0, y0, x1, y1, 11.0F)) continue;
            Rgba c = y > split ? rgb(46, 48, 60) : rgb(58, 60, 74);
            if (!in_rounded_rect(x - 2, y, x0, y0, x1, y1, 11.0F)) c = rgb(78, 80, 98);   // lit left flank
            if (!in_rounded_rect(x + 2, y, x0, y0, x1, y1, 11.0F)) c = rgb(32, 34, 44);   // shaded right flank
            if (!in_rounded_rect(x, y + 2, x0, y0, x1, y1, 11.0F)) c = rgb(30, 31, 40);
            const bool on_left = x < mid;
            const bool on_right = x > mid + 1;
            const bool lit = y < split && ((button == MouseButton::Left && on_left) || (button == MouseButton::Right && on_right));
            // The accent replaces the flank shading chosen above, and the seams come after it so
            // they stay dark on a lit button.
            if (lit) {
                c = accent;
                if (!in_rounded_rect(x, y - 2, x0, y0, x1, y1, 11.0F)) c = accent_light;
                else if (y >= split - 2) c = accent_dark;
            }
            if (y == split || (y < split && (x == mid || x == mid + 1))) c = rgb(18, 18, 24);  // seams
            mouse.set(x, y, c);
        }
    }
    // The wheel in its slot between the buttons; when it is the lit button, its slot glows too.
    const bool wheel_lit = button == MouseButton::Middle;
    for (int y = 7; y <= 18; ++y) {
        for (int x = mid - 2; x <= mid + 3; ++x) {
            const bool slot = x == mid - 2 || x == mid + 3 || y == 7 || y == 18;
            Rgba c = (y % 2 == 0) ? rgb(96, 98, 112) : rgb(70, 72, 86);
            if (wheel_lit) c = (y % 2 == 0) ? accent_light : accent;
            if (slot) c = wheel_lit ? accent_dark : rgb(14, 14, 18);
            mouse.set(x, y, c);
        }
    }
    // The cord.
    for (int y = 0; y < y0; ++y) {
        mouse.set(mid + (y < 2 ? 1 : 0), y, rgb(40, 42, 52));
    }
    add_outline(mouse);
    return mouse.enlarged(2);
}

}  // namespace duskmire::art
