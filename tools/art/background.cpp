/*
 * Paints a mountain landscape at sunset into one image, from the farthest layer to the nearest.
 * Each painter overwrites what lies under it, so the order of calls in mountain_background decides
 * what covers what. Colour changes go through an ordered dither that picks between a few mixed
 * shades. All variation comes from hashes and noise over fixed seeds and coordinates, so every run
 * gives the same picture. The sun's position is shared: it places the glow and the disc, and it
 * decides which mountain faces and tree edges are lit.
 */
#include "art/background.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "art/hash_noise.h"

namespace duskmire::art {

namespace {

constexpr int width = background_width;
constexpr int height = background_height;
constexpr float sun_x = 430.0F;
constexpr float sun_y = 128.0F;

// Stops must be sorted by rising y, with no two on the same row, since the gradient divides by
// their distance.
struct GradientStop {
    float y;
    Rgba colour;
};

// Picks between neighbouring shades of a gradient with the ordered dither, so the sky falls
// into clean pixel bands with checkered seams instead of smooth banding.
template <std::size_t N>
Rgba dithered_gradient(const std::array<GradientStop, N>& stops, float y, int px, int py, int shades_per_stop) {
    // Rows outside the stops take the end colours. Returning here also keeps the search below in
    // range: y is less than the last stop, so the loop ends before running past it.
    if (y <= stops.front().y) return stops.front().colour;
    if (y >= stops.back().y) return stops.back().colour;
    std::size_t i = 0;
    while (stops[i + 1].y < y) ++i;
    // The position is counted in shades. At row 25 of the sky, between the stops 0 and 40 with 4
    // shades, it is 2.5: a pixel with a threshold below 0.5 takes shade 2, half of each colour,
    // and one from 0.5 up takes shade 3.
    const float t = (y - stops[i].y) / (stops[i + 1].y - stops[i].y) * static_cast<float>(shades_per_stop);
    const float band = std::floor(t + bayer_threshold(px, py) - 0.5F + 0.5F);
    return mix(stops[i].colour, stops[i + 1].colour, std::clamp(band / shades_per_stop, 0.0F, 1.0F));
}

// The same dither between two colours, where t is the share of b. With 4 steps the result can only
// be one of five mixes, from a alone to b alone.
Rgba dithered_mix(Rgba a, Rgba b, float t, int x, int y, int steps = 4) {
    const float band = std::floor(std::clamp(t, 0.0F, 1.0F) * steps + bayer_threshold(x, y) - 0.5F + 0.5F);
    return mix(a, b, std::clamp(band / steps, 0.0F, 1.0F));
}

// Below row 170 the last colour goes on unchanged.
constexpr std::array<GradientStop, 7> sky_stops{{
    {0.0F, rgb(20, 16, 48)},
    {40.0F, rgb(38, 28, 78)},
    {72.0F, rgb(86, 48, 106)},
    {98.0F, rgb(160, 78, 110)},
    {122.0F, rgb(226, 128, 98)},
    {146.0F, rgb(250, 186, 112)},
    {170.0F, rgb(252, 214, 140)},
}};

void paint_sky(Image& image) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Rgba c = dithered_gradient(sky_stops, static_cast<float>(y), x, y, 4);
            // The glow around the setting sun.
            const float d = std::hypot((x - sun_x) * 0.55F, (y - sun_y) * 1.2F);
            // The scaling makes the glow a flat ellipse: it ends about 164 pixels to each side of
            // the sun, but only 75 above and below. Squaring it on the next line makes it fall off
            // faster, so halfway out t is 0.25 * 0.8 = 0.2.
            const float glow = std::clamp(1.0F - d / 90.0F, 0.0F, 1.0F);
            if (glow > 0.0F) c = dithered_mix(c, rgb(255, 214, 150), glow * glow * 0.8F, x, y);
            image.set(x, y, c);
        }
    }
}

void paint_stars(Image& image) {
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < width; ++x) {
            // One hash decides both kinds of star, the lowest values giving faint ones and the
            // highest bright ones, so no pixel qualifies for both. The chances shrink down the
            // sky: 0.0035 at the top row and half of that at row 50.
            const float h = hash_unit(101, x, y);
            const float fade = 1.0F - static_cast<float>(y) / 100.0F;
            if (h < 0.0035F * fade) {
                image.set(x, y, mix(image.at(x, y), rgb(255, 246, 226), 0.35F + 0.6F * fade));
            }
            // The row limit keeps the cross's upper arm inside the picture.
            if (h > 1.0F - 0.0004F * fade && y > 2) {
                // A brighter star with a small cross of light.
                const Rgba star = rgb(255, 250, 236);
                image.set(x, y, star);
                for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                    image.set(x + dx, y + dy, mix(image.at(x + dx, y + dy), star, 0.45F));
                }
            }
        }
    }
}

void paint_moon(Image& image) {
    const float cx = 96.0F;
    const float cy = 30.0F;
    const float r = 10.0F;
    for (int y = 10; y < 52; ++y) {
        for (int x = 70; x < 124; ++x) {
            const float px = static_cast<float>(x) + 0.5F;
            const float py = static_cast<float>(y) + 0.5F;
            const float d = std::hypot(px - cx, py - cy);
            const float bite = std::hypot(px - (cx - 5.0F), py - (cy - 3.0F));
            // A crescent is left where the disc lies outside a second circle, 5 pixels left of and
            // 3 above its centre. Disc pixels inside that circle match neither branch and keep the
            // sky, since the halo only starts beyond the radius.
            if (d <= r && bite > r - 1.0F) {
                const bool rim = bite < r + 0.6F || d > r - 1.0F;
                image.set(x, y, rim ? rgb(236, 220, 190) : rgb(250, 242, 214));
                if (hash_unit(103, x, y) < 0.08F) image.set(x, y, rgb(218, 204, 178));
            } else if (d > r && d < r + 7.0F) {
                const float halo = 1.0F - (d - r) / 7.0F;
                image.set(x, y, dithered_mix(image.at(x, y), rgb(120, 104, 160), halo * 0.6F, x, y));
            }
        }
    }
}

void paint_sun(Image& image) {
    const float r = 15.0F;
    for (int y = static_cast<int>(sun_y - r) - 1; y <= static_cast<int>(sun_y + r) + 1; ++y) {
        for (int x = static_cast<int>(sun_x - r) - 1; x <= static_cast<int>(sun_x + r) + 1; ++x) {
            const float d = std::hypot(static_cast<float>(x) + 0.5F - sun_x, static_cast<float>(y) + 0.5F - sun_y);
            if (d > r) continue;
            // Horizontal slits through the lower half, the old sunset trick.
            const int below = y - static_cast<int>(sun_y);
            // Rows 4, 8 and 12 below the centre are skipped, so the sky's glow shows through them.
            if (below > 2 && (below % 4) == 0) continue;
            image.set(x, y, d > r - 1.5F ? rgb(255, 206, 120) : rgb(255, 240, 190));
        }
    }
}

// Two bands of long sunset clouds: lit pink and gold on top, violet underneath.
void paint_clouds(Image& image) {
    struct Band {
        float centre;
        float spread;
        uint32_t seed;
        Rgba lit;
        Rgba body;
        Rgba dark;
    };
    const Band bands[] = {
        {58.0F, 16.0F, 201, rgb(190, 120, 160), rgb(122, 74, 132), rgb(84, 52, 108)},
        {108.0F, 14.0F, 202, rgb(255, 190, 150), rgb(214, 120, 124), rgb(150, 76, 110)},
    };
    for (const Band& band : bands) {
        // A pixel is cloud where the density is above 0. The envelope is 1 on the centre row and 0
        // at the spread, so the noise must exceed 0.4 in the middle and 0.8 at the edge, which
        // thins the band out. Dividing x by 55 but y by only 7 draws the shapes out sideways.
        auto density = [&](int x, int y) {
            const float envelope = 1.0F - std::fabs((static_cast<float>(y) - band.centre) / band.spread);
            return fractal_noise(band.seed, x / 55.0F, y / 7.0F, 4) + envelope * 0.4F - 0.8F;
        };
        const int y0 = static_cast<int>(band.centre - band.spread);
        const int y1 = static_cast<int>(band.centre + band.spread);
        for (int y = y0; y <= y1; ++y) {
            for (int x = 0; x < width; ++x) {
                if (density(x, y) <= 0.0F) continue;
                Rgba c = band.body;
                // The top is tested first, so a cloud only a few rows thick is lit and gets no
                // dark underside.
                if (density(x, y - 1) <= 0.0F || density(x, y - 2) <= 0.0F) c = band.lit;
                else if (density(x, y + 2) <= 0.0F) c = band.dark;
                image.set(x, y, c);
            }
        }
    }
}

// Rows grow downwards, so a smaller top is a higher peak. The slopes are rows of descent per
// column.
struct Peak {
    float x;
    float top;
    float slope_left;
    float slope_right;
    float drift;  // how the ridge between the lit and the shaded face leans as it descends
};

struct RangeStyle {
    uint32_t seed;
    float min_gap;
    float max_gap;
    float min_top;
    float max_top;
    float min_slope;
    float max_slope;
    float snow_line;  // peaks above this row wear snow
    Rgba lit;
    Rgba shade;
    Rgba snow_lit;
    Rgba snow_shade;
    Rgba haze;
    float haze_start;  // rows below a peak's top where the haze begins
    float haze_depth;
};

// Each k is a separate draw for peak i, so a new property needs an unused k to leave the existing
// mountains as they are. Peaks start 60 columns left of the picture and run past its right edge,
// so that slopes from outside reach in. At least one peak is always made, which paint_range relies
// on, and the gaps must be positive for the loop to end.
std::vector<Peak> make_peaks(const RangeStyle& style) {
    std::vector<Peak> peaks;
    float x = -60.0F;
    int i = 0;
    while (x < width + 60.0F) {
        auto r = [&](int k) { return hash_unit(style.seed, i, k); };
        const Peak main{x, style.min_top + (style.max_top - style.min_top) * r(1),
                        style.min_slope + (style.max_slope - style.min_slope) * r(2),
                        style.min_slope + (style.max_slope - style.min_slope) * r(3), (r(4) - 0.5F) * 0.6F};
        peaks.push_back(main);
        if (r(5) < 0.7F) {
            // A lower shoulder on one flank breaks the pyramid.
            const float side = r(6) < 0.5F ? -1.0F : 1.0F;
            peaks.push_back({main.x + side * (14.0F + 18.0F * r(7)), main.top + 8.0F + 16.0F * r(8),
                             main.slope_left * 1.2F, main.slope_right * 1.2F, -main.drift});
        }
        x += style.min_gap + (style.max_gap - style.min_gap) * r(0);
        ++i;
    }
    return peaks;
}

void paint_range(Image& image, const RangeStyle& style) {
    const std::vector<Peak> peaks = make_peaks(style);
    for (int x = 0; x < width; ++x) {
        // The highest face over this column decides its outline and shading.
        const Peak* owner = &peaks.front();
        float top = 1e9F;
        for (const Peak& p : peaks) {
            const float dx = static_cast<float>(x) - p.x;
            // The outline falls in a straight line from the top: 20 columns right of a peak with
            // top 50 and slope 0.6 it is at row 62. The smallest row wins, and on a tie the
            // earlier peak keeps the column.
            const float y = p.top + std::fabs(dx) * (dx < 0.0F ? p.slope_left : p.slope_right);
            if (y < top) {
                top = y;
                owner = &p;
            }
        }
        // Craggy ridges: broad bumps and small teeth.
        top += (fractal_noise(style.seed + 7, x / 22.0F, 0.5F, 2) - 0.5F) * 10.0F +
               (fractal_noise(style.seed + 8, x / 4.0F, 0.5F, 2) - 0.5F) * 4.0F;
        // A peak left of the sun is lit on its right face, the others on their left.
        const bool lit_on_right = owner->x < sun_x;
        // With a snow line of 80, a peak at row 50 has 30 * 0.7 = 21 rows of snow, and one at row
        // 90 has none.
        const float snow_depth = std::clamp((style.snow_line - owner->top) * 0.7F, 0.0F, 22.0F);
        for (int y = std::max(0, static_cast<int>(std::ceil(top))); y < height; ++y) {
            // Depth is measured from the peak's top, not from the outline of this column, so snow
            // and haze keep level across the mountain.
            const float below = static_cast<float>(y) - owner->top;
            const float ridge = owner->x + below * owner->drift +
                                (value_noise(style.seed + 11, 0.5F, y / 3.0F) - 0.5F) * 3.0F;
            const bool right_face = static_cast<float>(x) > ridge;
            const bool lit = right_face == lit_on_right;
            Rgba c = lit ? style.lit : style.shade;
            // Gullies: thin shadow lines running down the lit faces.
            const float slope_sign = right_face ? 1.0F : -1.0F;
            const float gully = std::fmod(std::fabs(static_cast<float>(x) * slope_sign * 0.8F - below + 200.0F +
                                                    value_noise(style.seed + 13, x / 9.0F, y / 9.0F) * 6.0F),
                                          11.0F);
            if (lit && gully < 1.0F && below > 3.0F) c = style.shade;
            const float snow_edge = snow_depth + (value_noise(style.seed + 17, x / 2.5F, 0.5F) - 0.5F) * 7.0F;
            // Snow comes after the gullies and hides them, and haze comes last so that it dims
            // both. With a haze start of 30 and a depth of 90 it is full 120 rows below the top.
            if (snow_depth > 0.0F && below < snow_edge) c = lit ? style.snow_lit : style.snow_shade;
            const float haze = (below - style.haze_start) / style.haze_depth;
            if (haze > 0.0F) c = dithered_mix(c, style.haze, haze, x, y, 3);
            image.set(x, y, c);
        }
    }
}

// The pine forest along the foot of the hills, black-green against the mist.
void paint_forest(Image& image) {
    const Rgba tree = rgb(26, 30, 50);
    const Rgba tree_rim = rgb(58, 54, 82);
    const Rgba ground = rgb(30, 32, 54);
    std::vector<int> ground_top(width);
    for (int x = 0; x < width; ++x) {
        // For noise between 0 and 1 the ground begins between rows 160 and 176.
        ground_top[x] = 168 + static_cast<int>((fractal_noise(301, x / 40.0F, 0.5F, 3) - 0.5F) * 16.0F);
    }
    int x = 0;
    int i = 0;
    while (x < width + 10) {
        const int h = 9 + static_cast<int>(hash_unit(302, i, 0) * 16.0F);
        // Trees are planted up to 10 columns past the right edge, so the index is held inside the
        // array. The foot lies 2 rows below the ground's top and is covered when the ground is
        // painted afterwards.
        const int base = ground_top[std::clamp(x, 0, width - 1)] + 2;
        // r counts rows from the tip. At r = 7 the half width is 1.96 + 1.35, cut to 3, and at r =
        // 8 it is 2.24, cut to 2, which makes the step between two tiers.
        for (int r = 0; r <= h; ++r) {
            // Tiers: each widens for three rows, then steps back in.
            const int half = static_cast<int>(static_cast<float>(r) * 0.28F + static_cast<float>(r % 4) * 0.45F);
            const int y = base - h + r;
            for (int dx = -half; dx <= half; ++dx) {
                // Only the edge pixel facing the sun gets the lighter colour.
                const bool rim = (dx == half && x < sun_x) || (dx == -half && x > sun_x);
                image.set(x + dx, y, rim && r > 1 ? tree_rim : tree);
            }
        }
        x += 3 + static_cast<int>(hash_unit(302, i, 1) * 6.0F);
        ++i;
    }
    for (int px = 0; px < width; ++px) {
        for (int y = ground_top[px]; y < height; ++y) {
            image.set(px, y, ground);
        }
    }
}

// The valley below: layers of mist over darkening ground.
void paint_valley(Image& image) {
    // The first stop has the forest ground's colour, and rows 178 to 180 take it unchanged, so no
    // seam shows where the valley begins.
    const std::array<GradientStop, 4> valley{{
        {180.0F, rgb(30, 32, 54)},
        {200.0F, rgb(64, 56, 92)},
        {260.0F, rgb(34, 32, 60)},
        {432.0F, rgb(14, 14, 28)},
    }};
    for (int y = 178; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Rgba c = dithered_gradient(valley, static_cast<float>(y), x, y, 4);
            // Drifting mist banks.
            const float mist = fractal_noise(401, x / 90.0F, y / 10.0F, 3);
            // Mist grows with the noise above 0.62: a value of 0.82 gives a half mix. From row 330
            // down there is none.
            if (mist > 0.62F && y < 330) c = dithered_mix(c, rgb(86, 76, 116), (mist - 0.62F) * 2.5F, x, y, 3);
            image.set(x, y, c);
        }
    }
}

}  // namespace

Image mountain_background() {
    Image image(width, height);
    paint_sky(image);
    paint_stars(image);
    paint_moon(image);
    paint_sun(image);
    paint_clouds(image);
    // The three ranges go from far to near. Each later one has lower peaks and darker faces, and
    // as a range is filled down to the bottom edge, it covers the foot of the one before.
    paint_range(image, {.seed = 501, .min_gap = 70, .max_gap = 130, .min_top = 42, .max_top = 88,
                        .min_slope = 0.55F, .max_slope = 0.95F, .snow_line = 80,
                        .lit = rgb(150, 112, 162), .shade = rgb(116, 86, 140),
                        .snow_lit = rgb(240, 214, 226), .snow_shade = rgb(184, 156, 194),
                        .haze = rgb(206, 136, 146), .haze_start = 30, .haze_depth = 90});
    paint_range(image, {.seed = 502, .min_gap = 55, .max_gap = 105, .min_top = 82, .max_top = 118,
                        .min_slope = 0.7F, .max_slope = 1.1F, .snow_line = 98,
                        .lit = rgb(94, 70, 122), .shade = rgb(70, 54, 100),
                        .snow_lit = rgb(214, 188, 214), .snow_shade = rgb(152, 130, 172),
                        .haze = rgb(150, 100, 136), .haze_start = 25, .haze_depth = 70});
    // With a snow line of 0 and tops from row 124 down, the snow depth is always 0, so the black
    // snow colours are never drawn.
    paint_range(image, {.seed = 503, .min_gap = 40, .max_gap = 80, .min_top = 124, .max_top = 150,
                        .min_slope = 0.35F, .max_slope = 0.65F, .snow_line = 0,
                        .lit = rgb(58, 52, 90), .shade = rgb(44, 42, 76),
                        .snow_lit = rgb(0, 0, 0), .snow_shade = rgb(0, 0, 0),
                        .haze = rgb(92, 70, 110), .haze_start = 16, .haze_depth = 50});
    paint_forest(image);
    paint_valley(image);
    return image;
}

}  // namespace duskmire::art
