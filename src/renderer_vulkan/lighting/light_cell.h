// The two values the lightmap keeps per cell: the light (three bytes) and the light-blocking
// class (one byte), each in its own flat array of the `LightmapScreen`. Plain values; any
// thread may read them.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <ostream>

namespace duskmire {

// Red, green, blue.
using LightColor = std::array<uint8_t, 3>;

inline constexpr LightColor SKY_LIGHT = {255, 255, 255};
inline constexpr LightColor TORCH_LIGHT = {255, 219, 143};

enum class LightCellKind : uint8_t {
    Empty,    // transparent: open air, sky, torches, cells without data
    Solid,    // a block
    Partial,  // more than half filled with material
};

// The light-blocking class of one lightmap cell in one byte. A `Partial` cell's fullness
// (material count over light-cell capacity) is kept in 64ths, which holds every count of the
// capacities in use (64, 16 and 4 cells) exactly; a count above its capacity is kept as
// "overfull", whose factors are a fatal error, as a fullness above 1 would be.
class LightCell {
public:
    constexpr LightCell() = default;

    static constexpr LightCell empty() { return LightCell(kEmpty); }
    static constexpr LightCell solid() { return LightCell(kSolid); }
    // `count` of `capacity` material cells filled; `capacity` divides 64.
    static constexpr LightCell partial(uint64_t count, uint64_t capacity) {
        if (count > capacity) return LightCell(kOverfull);
        return LightCell(static_cast<uint8_t>(kPartialBase + count * 64 / capacity));
    }

    constexpr LightCellKind kind() const {
        return code_ == kEmpty   ? LightCellKind::Empty
               : code_ == kSolid ? LightCellKind::Solid
                                 : LightCellKind::Partial;
    }
    // count / capacity of a `Partial` cell (infinite when overfull), 0 for the other classes.
    constexpr double fullness() const {
        if (code_ == kOverfull) return std::numeric_limits<double>::infinity();
        return code_ >= kPartialBase ? static_cast<double>(code_ - kPartialBase) / 64.0 : 0.0;
    }

    // Index into `LightFactors`; `kOverfull` has no entry.
    constexpr uint8_t code() const { return code_; }

    friend constexpr bool operator==(LightCell, LightCell) = default;

    static constexpr uint8_t kEmpty = 0;
    static constexpr uint8_t kSolid = 1;
    static constexpr uint8_t kPartialBase = 64;  // + fullness in 64ths
    static constexpr uint8_t kOverfull = 255;
    static constexpr size_t kCodes = kPartialBase + 65;

private:
    explicit constexpr LightCell(uint8_t code) : code_(code) {}

    uint8_t code_ = kEmpty;
};
static_assert(sizeof(LightCell) == 1);

std::ostream& operator<<(std::ostream& out, LightCell cell);

// How much of the carried light each class lets through to the next cell, per channel, at
// one light multiplier m: `Empty` 1 − 0.1/m, `Solid` 1 − 0.4/m, `Partial` 0.98 − fullness·0.1
// for red and green and 1.0 − fullness·0.1 for blue, whatever m (blue passes partly filled
// cells more easily). Built once per lightmap; indexed by `LightCell::code`.
struct LightFactors {
    std::array<std::array<double, 3>, LightCell::kCodes> by_code{};

    explicit LightFactors(uint64_t light_multiplier);

    // The factors of `cell`; fatal for an overfull cell.
    const std::array<double, 3>& of(LightCell cell) const {
        if (cell.code() >= LightCell::kCodes) [[unlikely]] {
            overfull();
        }
        return by_code[cell.code()];
    }

private:
    [[noreturn]] static void overfull();
};

}  // namespace duskmire
