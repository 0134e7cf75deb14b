// The console's number text: the worked examples, rounding and form boundaries, and a check of
// hundreds of thousands of floats against a separate computation through printf.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "console/screen/text_screen.h"

namespace {

TEST(FormatNumber, Examples) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {1, " 1"},
        {22, " 22"},
        {100, " 100"},
        {-3, "-3"},
        {0, " 0"},
        {-0.0f, " 0"},
        {2.5f, " 2.5"},
        {0.5f, " .5"},
        {-0.5f, "-.5"},
        {1234567, " 1234567"},
        {12345678, " 1.234568E+07"},
        {0.0000001f, " .0000001"},
        {0.00000001f, " 1E-08"},
        {0.1f, " .1"},  // 0.100000001490116...
        {1.0f / 3, " .3333333"},
        {2.0f / 3, " .6666667"},
        {9999999, " 9999999"},
        {10000000, " 1E+07"},  // d + e = 8
        {16777216, " 1.677722E+07"},
        {0.0099999997f, " .01"},     // 0.00999999977...: the carry leaves one digit
        {0.99999994f, " .9999999"},  // 0.99999994...: the dropped 4 goes
        {99999992, " 9.999999E+07"},
        {123.456f, " 123.456"},
        {0.0000015f, " .0000015"},    // e = -7: still fixed
        {0.00000015f, " 1.5E-07"},    // e = -8
        {1234568.5f, " 1234569"},     // an exact half goes up, not to the even neighbour
        {10000005, " 1.000001E+07"},  // exact half again
        {3.4028235e38f, " 3.402823E+38"},
        {-3.4028235e38f, "-3.402823E+38"},
        {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
        {std::numeric_limits<float>::min(), " 1.175494E-38"},
        {1e10f, " 1E+10"},
        {-1.5e-20f, "-1.5E-20"},
    };
    for (const Case& c : cases) EXPECT_EQ(console::format_number(c.value), c.text) << c.value;
}

TEST(FormatNumber, NonFiniteValuesGiveAText) {
    EXPECT_EQ(console::format_number(std::numeric_limits<float>::infinity()), " INF");
    EXPECT_EQ(console::format_number(-std::numeric_limits<float>::infinity()), "-INF");
    EXPECT_EQ(console::format_number(std::numeric_limits<float>::quiet_NaN()), " NaN");
}

// The expected text, computed apart from the program: printf rounds to 7 significant digits
// (exact ties to even), and exact ties are then moved up, as the console rounds them.
std::string expected_text(float value, int& exact_ties) {
    const double magnitude = std::fabs(static_cast<double>(value));
    std::string sign = value < 0 ? "-" : " ";
    if (magnitude == 0) return " 0";
    char rounded[32];
    std::snprintf(rounded, sizeof rounded, "%.6e", magnitude);  // d.dddddde[+-]xx
    long long digits = 0;
    for (const char* p = rounded; *p != 'e'; ++p)
        if (*p != '.') digits = digits * 10 + (*p - '0');
    int power = std::atoi(std::strchr(rounded, 'e') + 1);

    char exact[160];
    std::snprintf(exact, sizeof exact, "%.150e", magnitude);
    const std::string all(exact, std::strchr(exact, 'e'));  // "d.ddd..."
    const std::string after = all.substr(2);
    const bool exact_tie = after[6] == '5' && after.find_first_not_of('0', 7) == std::string::npos;
    if (exact_tie) {
        ++exact_ties;
        long long truncated = 0;
        for (char c : all.substr(0, 8))
            if (c != '.') truncated = truncated * 10 + (c - '0');
        digits = truncated + 1;
        if (digits == 10000000) digits = 1000000, ++power;
    }
    std::string text = std::to_string(digits);
    while (text.size() > 1 && text.back() == '0') text.pop_back();
    const int count = static_cast<int>(text.size());
    const int before_point = power + 1;  // digits in front of the point in fixed form
    const int last_exponent = before_point - count;
    if (std::abs(last_exponent) <= 7 && before_point <= 7) {
        if (before_point >= count) return sign + text + std::string(before_point - count, '0');
        if (before_point > 0)
            return sign + text.substr(0, before_point) + "." + text.substr(before_point);
        return sign + "." + std::string(-before_point, '0') + text;
    }
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "E%c%02d", power < 0 ? '-' : '+', std::abs(power));
    return sign + text.substr(0, 1) + (count > 1 ? "." + text.substr(1) : "") + exponent;
}

TEST(FormatNumber, AgreesWithPrintfOnRandomFloats) {
    std::mt19937 random(437);
    int checked = 0, failures = 0, exact_ties = 0;
    auto check = [&](float value) {
        if (!std::isfinite(value)) return;
        ++checked;
        const std::string expected = expected_text(value, exact_ties);
        const std::string got = console::format_number(value);
        if (got != expected && ++failures <= 10)
            ADD_FAILURE() << std::hexfloat << value << std::defaultfloat << " (" << value
                          << "): got \"" << got << "\", expected \"" << expected << "\"";
    };
    for (int i = 0; i < 200000; ++i) {
        std::uint32_t bits = random();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        check(value);
    }
    // Most random bit patterns need the exponent form; these land where fixed form is used.
    std::uniform_real_distribution<double> power(-9, 9);
    for (int i = 0; i < 100000; ++i) check(static_cast<float>(std::pow(10.0, power(random))));
    // Values with few binary digits are where exact halves lie.
    std::uniform_int_distribution<int> small(0, 1 << 20);
    std::uniform_int_distribution<int> shift(-30, 10);
    for (int i = 0; i < 50000; ++i)
        check(std::ldexp(static_cast<float>(small(random)), shift(random)));
    EXPECT_EQ(failures, 0) << "of " << checked;
    EXPECT_GT(exact_ties, 100);
}

}  // namespace
