// format_number: the console's text of a single-precision value (sign, then at most 7
// significant digits in fixed or exponent form).

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

#include "console/screen/text_screen.h"

namespace console {
namespace {

constexpr int significant_digits = 7;
constexpr int largest_fixed_exponent = 7;
// Enough digits to hold every float's decimal expansion exactly, so nothing is rounded before
// the rule below rounds.
constexpr int exact_precision = 120;

struct Decimal {
    std::string digits;  // no leading or trailing zeros; "0" for zero
    int exponent = 0;    // magnitude == digits (as an integer) * 10^exponent
};

// The magnitude rounded to 7 significant digits, a dropped part of one half or more going up.
Decimal round_magnitude(float magnitude) {
    if (magnitude == 0) return {"0", 0};
    char text[exact_precision + 16];
    const auto written = std::to_chars(text, text + sizeof text, magnitude,
                                       std::chars_format::scientific, exact_precision);
    const std::string_view exact(text, written.ptr - text);  // "d.ddd...e+XX"
    const std::size_t e_at = exact.find('e');
    std::string all = std::string(1, exact[0]) + std::string(exact.substr(2, e_at - 2));
    int leading_power = std::atoi(std::string(exact.substr(e_at + 1)).c_str());

    const bool round_up = all[significant_digits] >= '5';
    std::string digits = all.substr(0, significant_digits);
    if (round_up) {
        int at = significant_digits - 1;
        while (at >= 0 && digits[at] == '9') digits[at--] = '0';
        if (at >= 0) {
            ++digits[at];
        } else {
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++leading_power;
        }
    }
    digits.erase(digits.find_last_not_of('0') + 1);
    const int count = static_cast<int>(digits.size());
    return {digits, leading_power - (count - 1)};
}

std::string exponent_text(int power) {
    std::string text = power < 0 ? "-" : "+";
    const int size = std::abs(power);
    if (size < 10) text += '0';  // two digits at least, three from 100 on
    text += std::to_string(size);
    return text;
}

}  // namespace

std::string format_number(float value) {
    std::string text = std::signbit(value) && value != 0 ? "-" : " ";
    if (std::isnan(value)) return " NaN";
    if (std::isinf(value)) return text + "INF";

    const auto [digits, e] = round_magnitude(std::fabs(value));
    const int d = static_cast<int>(digits.size());
    if (std::abs(e) <= largest_fixed_exponent && d + e <= significant_digits) {
        if (e >= 0) {
            text += digits;
            text.append(e, '0');
        } else if (d + e > 0) {
            text += digits.substr(0, d + e);
            text += '.';
            text += digits.substr(d + e);
        } else {
            text += '.';
            text.append(-(d + e), '0');
            text += digits;
        }
    } else {
        text += digits[0];
        if (d > 1) {
            text += '.';
            text += digits.substr(1);
        }
        text += 'E';
        text += exponent_text(e + d - 1);
    }
    return text;
}

}  // namespace console
