#include "console/keys/key_results.h"

#include <array>

namespace console {
namespace {

struct ScanRange {
    std::uint8_t first, last;
};

constexpr std::array<ScanRange, 13> extended_results = {{
    {3, 3},      // Ctrl+2
    {15, 15},    // Shift+Tab
    {16, 25},    // Alt with Q to P
    {30, 38},    // Alt with A to L
    {44, 50},    // Alt with Z to M
    {59, 68},    // F1 to F10
    {71, 73},    // Home, Up, PgUp
    {75, 75},    // Left
    {77, 77},    // Right
    {79, 83},    // End, Down, PgDn, Ins, Del
    {84, 113},   // F1 to F10 with Shift, Ctrl or Alt
    {114, 119},  // Ctrl with PrtSc, Left, Right, End, PgDn, Home
    {120, 140},  // Alt with 1 to =, Ctrl+PgUp, F11, F12 and their Shift, Ctrl, Alt forms
}};

constexpr std::array<bool, 256> has_result = [] {
    std::array<bool, 256> table{};
    for (const ScanRange& range : extended_results)
        for (int code = range.first; code <= range.last; ++code) table[code] = true;
    return table;
}();

}  // namespace

bool is_extended_result(std::uint8_t code) { return has_result[code]; }

}  // namespace console
