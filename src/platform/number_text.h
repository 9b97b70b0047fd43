#pragma once

#include <optional>
#include <string>

namespace duskmire {

// Shortest decimal that reads back as the same double, never in exponent form, and a whole
// value without a decimal point: 2, 2.5, 0.001. The form of numbers in log and console lines.
std::string number_text(double value);

// The text form of a double inside a record's text form: shortest round-trip digits, a whole
// value keeps one fractional digit (1504.0), and magnitudes of 1e16 and more or non-zero
// magnitudes below 1e-4 use exponent form (1e16, 1.5e-5).
std::string double_text(double value);

// An optional value as Some(text) or None.
template <class T, class F>
std::string optional_text(const std::optional<T>& value, F&& text) {
    return value ? "Some(" + text(*value) + ")" : std::string("None");
}

}  // namespace duskmire
