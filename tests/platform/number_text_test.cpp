/*
 * Pins two spellings of a double. In the table number_text stays with plain digits and drops ".0",
 * while double_text keeps ".0" on whole numbers and turns to an exponent for very small and very
 * large values.
 */
#include "platform/number_text.h"

#include <limits>

#include <gtest/gtest.h>

namespace duskmire {
namespace {

struct NumberCase {
    double value;
    const char* log_form;
    const char* text_form;
};

TEST(NumberTextTest, ShortestFormsForLogsAndTextForms) {
    // Some rows sit on either side of a switch to exponents: 0.0001 against 0.00001, and
    // 9999999999999998.0 against 1e16, which are neighbouring doubles.
    const NumberCase cases[] = {
        {2.0, "2", "2.0"},
        {2.5, "2.5", "2.5"},
        {1.234, "1.234", "1.234"},
        {1504.0, "1504", "1504.0"},
        {-3200.0, "-3200", "-3200.0"},
        {0.0, "0", "0.0"},
        {0.1, "0.1", "0.1"},
        {0.0001, "0.0001", "0.0001"},
        {0.00001, "0.00001", "1e-5"},
        {0.000015, "0.000015", "1.5e-5"},
        {1e16, "10000000000000000", "1e16"},
        {-2.5e17, "-250000000000000000", "-2.5e17"},
        {9999999999999998.0, "9999999999999998", "9999999999999998.0"},
        {119.99, "119.99", "119.99"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(number_text(c.value), c.log_form) << c.value;
        EXPECT_EQ(double_text(c.value), c.text_form) << c.value;
    }
}

TEST(NumberTextTest, NonFiniteValues) {
    EXPECT_EQ(double_text(std::numeric_limits<double>::quiet_NaN()), "NaN");
    EXPECT_EQ(double_text(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(number_text(-std::numeric_limits<double>::infinity()), "-inf");
}

TEST(NumberTextTest, OptionalValues) {
    // The caller supplies the formatter, which shapes only the inner value: 120.0 becomes "120.0"
    // and then gains its wrapper.
    const auto text = [](double v) { return double_text(v); };
    EXPECT_EQ(optional_text(std::optional<double>(120.0), text), "Some(120.0)");
    EXPECT_EQ(optional_text(std::optional<double>(), text), "None");
}

}  // namespace
}  // namespace duskmire
