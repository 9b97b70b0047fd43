#pragma once

#include <functional>
#include <vector>

#include "art/image.h"

namespace duskmire::art {

struct Vec2 {
    float x = 0.0F;
    float y = 0.0F;
};

constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
constexpr Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
Vec2 lerp(Vec2 a, Vec2 b, float t);

// Chooses the colour of one covered pixel.
using Shader = std::function<Rgba(int x, int y)>;

// A drawing surface for figures built from simple shapes (the player, the torch, the hint
// pictures). A pixel is covered when its centre lies in the shape. Every pixel remembers the
// part that painted it last, so later steps can outline parts against each other.
class Canvas {
public:
    Canvas(int width, int height);

    const Image& image() const { return image_; }
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }

    void plot(int x, int y, Rgba colour, int part);
    int part(int x, int y) const;
    bool filled(int x, int y) const { return image_.at(x, y).a != 0; }
    Rgba at(int x, int y) const { return image_.at(x, y); }

    void fill_rect(int x0, int y0, int x1, int y1, int part, const Shader& shader);  // inclusive
    void fill_ellipse(Vec2 centre, float rx, float ry, int part, const Shader& shader);
    // A segment with round ends: a limb, a stick, a scarf's tail.
    void fill_capsule(Vec2 a, Vec2 b, float radius, int part, const Shader& shader);

    // Darkens the pixels of `part` that border pixels of other, earlier parts (to the sides
    // named), so a limb in front of the body reads as a separate shape.
    void edge_part_against_others(int part, Rgba edge, bool left, bool right, bool up, bool down);
    // Gives the figure a one-pixel outline: every empty pixel next to a filled one takes the
    // neighbour's colour scaled by `darkness`, or the fixed `colour` when darkness is 0.
    void outline(Rgba colour, float darkness = 0.0F);

private:
    Image image_;
    std::vector<int> parts_;
};

}  // namespace duskmire::art
