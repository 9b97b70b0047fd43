/*
 * Turns doubles into text through std::to_chars, whose shortest digits read back as the same
 * value. Both public forms handle NaN and the infinities first, then choose between fixed and
 * exponent notation.
 */
#include "platform/number_text.h"

#include <charconv>
#include <cmath>

namespace duskmire {
namespace {

std::string to_chars_text(double value, std::chars_format format) {
    // Fixed notation is the longest case: up to 310 characters for the largest values with a sign,
    // and under 330 for the smallest.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format);
    return std::string(buffer, result.ptr);
}

// "1.5e+16" -> "1.5e16", "1e-05" -> "1e-5".
std::string compact_exponent(std::string text) {
    const size_t e = text.find('e');
    if (e == std::string::npos) return text;
    std::string mantissa = text.substr(0, e);
    std::string exponent = text.substr(e + 1);
    bool negative = false;
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
        negative = exponent[0] == '-';
        exponent.erase(0, 1);
    }
    const size_t first_digit = exponent.find_first_not_of('0');
    // An exponent of zeros only keeps one "0".
    exponent = first_digit == std::string::npos ? "0" : exponent.substr(first_digit);
    return mantissa + "e" + (negative ? "-" : "") + exponent;
}

std::string non_finite_text(double value) {
    if (std::isnan(value)) return "NaN";
    return value < 0 ? "-inf" : "inf";
}

}  // namespace

std::string number_text(double value) {
    if (!std::isfinite(value)) return non_finite_text(value);
    return to_chars_text(value, std::chars_format::fixed);
}

std::string double_text(double value) {
    if (!std::isfinite(value)) return non_finite_text(value);
    const double magnitude = std::fabs(value);
    // Zero is excepted from the small magnitudes, so it prints as "0.0".
    if (magnitude >= 1e16 || (magnitude != 0.0 && magnitude < 1e-4)) {
        return compact_exponent(to_chars_text(value, std::chars_format::scientific));
    }
    std::string text = to_chars_text(value, std::chars_format::fixed);
    // Marks whole values as fractional: "1504" becomes "1504.0".
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
}

}  // namespace duskmire
