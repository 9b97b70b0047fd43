/*
 * Copies an X display's root window into an array of RGB pixels and compares such arrays by
 * colour. Each grab opens and closes a connection of its own, and the result holds plain pixels
 * that need no server afterwards. The comparisons read through at(), which checks no bounds, so
 * the limits of their loops have to keep coordinates inside the picture.
 */
#include "client_xvfb/screenshot.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <stdexcept>

namespace duskmire::testing_support {

// The rectangle excludes x1 and y1 and is cut to the picture, so it may reach past the edges.
int Screenshot::count_near(Rgb colour, int tolerance, int x0, int y0, int x1, int y1) const {
    int count = 0;
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y) {
        for (int x = std::max(0, x0); x < std::min(width, x1); ++x) {
            const Rgb& p = at(x, y);
            if (std::abs(p.r - colour.r) <= tolerance && std::abs(p.g - colour.g) <= tolerance &&
                std::abs(p.b - colour.b) <= tolerance) {
                ++count;
            }
        }
    }
    return count;
}

// Nothing is clipped here: the rectangle must lie within both pictures.
double Screenshot::difference(const Screenshot& other, int x0, int y0, int x1, int y1) const {
    double sum = 0.0;
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Rgb& a = at(x, y);
            const Rgb& b = other.at(x, y);
            sum += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
            // Counts channels, not pixels: one pixel that differs by 6 in red alone gives 6 / 3 =
            // 2.
            n += 3;
        }
    }
    return n == 0 ? 0.0 : sum / n;
}

void Screenshot::save_ppm(const std::string& path) const {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    for (const Rgb& p : pixels) out.put(static_cast<char>(p.r)).put(static_cast<char>(p.g)).put(static_cast<char>(p.b));
}

Screenshot take_screenshot(const std::string& display) {
    Display* connection = XOpenDisplay(display.c_str());
    if (connection == nullptr) throw std::runtime_error("cannot open display " + display);
    const Window root = DefaultRootWindow(connection);
    XWindowAttributes attributes{};
    XGetWindowAttributes(connection, root, &attributes);
    XImage* image = XGetImage(connection, root, 0, 0, attributes.width, attributes.height,
                              AllPlanes, ZPixmap);
    Screenshot shot;
    shot.width = attributes.width;
    shot.height = attributes.height;
    shot.pixels.reserve(static_cast<size_t>(shot.width) * shot.height);
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            // Red is taken from the third-lowest byte and blue from the lowest: 0x123456 becomes
            // 0x12, 0x34, 0x56.
            const unsigned long p = XGetPixel(image, x, y);
            shot.pixels.push_back({static_cast<uint8_t>((p >> 16) & 0xFF),
                                   static_cast<uint8_t>((p >> 8) & 0xFF),
                                   static_cast<uint8_t>(p & 0xFF)});
        }
    }
    XDestroyImage(image);
    XCloseDisplay(connection);
    return shot;
}

// Tries each offset of a grid and keeps the one with the least error. Content that moved 8 pixels
// right gives dx = -8, as `after` at x shows what `before` had at x - 8. Offset 0 is tried only if
// `step` divides the maximum: 10 with step 4 tries -10, -6, -2, 2, 6 and 10.
Shift estimate_shift(const Screenshot& before, const Screenshot& after, int max_dx, int max_dy,
                     int step) {
    Shift best{0, 0, std::numeric_limits<double>::max()};
    for (int dy = -max_dy; dy <= max_dy; dy += step) {
        for (int dx = -max_dx; dx <= max_dx; dx += step) {
            double sum = 0.0;
            int n = 0;
            // The margins keep x + dx and y + dy inside `before`, given equal sizes, and let every
            // offset be judged on the same pixels.
            for (int y = max_dy; y < after.height - max_dy; y += 3) {
                for (int x = max_dx; x < after.width - max_dx; x += 3) {
                    const Rgb& a = after.at(x, y);
                    const Rgb& b = before.at(x + dx, y + dy);
                    sum += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
                    ++n;
                }
            }
            const double error = sum / n;
            // Strictly less, so among equal errors the first offset tried stays: the lowest dy,
            // then the lowest dx.
            if (error < best.error) best = {dx, dy, error};
        }
    }
    return best;
}

}  // namespace duskmire::testing_support
