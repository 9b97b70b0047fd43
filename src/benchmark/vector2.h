#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace duskmire {

// A point of the benchmark's scenes in tiles or cells, y growing downwards.
struct Vector2 {
    int64_t x = 0;
    int64_t y = 0;
    friend bool operator==(const Vector2&, const Vector2&) = default;
};

// "Vector2 [40, -60]".
std::string to_string(const Vector2& v);
std::ostream& operator<<(std::ostream& out, const Vector2& v);

}  // namespace duskmire
