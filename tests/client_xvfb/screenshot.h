#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace duskmire::testing_support {

struct Rgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
};

// What the X server's screen shows, row by row.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;

    const Rgb& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // Pixels within the rectangle whose colour is within `tolerance` of `colour` per channel.
    int count_near(Rgb colour, int tolerance, int x0, int y0, int x1, int y1) const;
    // Mean absolute channel difference to `other` over a rectangle (same sizes).
    double difference(const Screenshot& other, int x0, int y0, int x1, int y1) const;
    // Writes a binary PPM picture, for looking at a failure.
    void save_ppm(const std::string& path) const;
};

// Grabs the root window of `display`.
Screenshot take_screenshot(const std::string& display);

// The offset (dx, dy) for which `after` at (x, y) best matches `before` at (x + dx, y + dy),
// searched within +-max_dx and +-max_dy in steps of `step` pixels over the central region.
struct Shift {
    int dx = 0;
    int dy = 0;
    double error = 0.0;
};
Shift estimate_shift(const Screenshot& before, const Screenshot& after, int max_dx, int max_dy,
                     int step);

}  // namespace duskmire::testing_support
