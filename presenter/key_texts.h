#pragma once
// The key results the presenter acts on, as poll_key gives them: ENTER and ESC at the prompts and
// in the typist, the arrows and SPACE in the typist only. Compared on the presenter thread.

#include <string_view>

namespace presenter {

inline constexpr std::string_view enter_key{"\r", 1};
inline constexpr std::string_view esc_key{"\x1b", 1};
inline constexpr std::string_view space_key{" ", 1};
// Extended keys: character 0, then the scan code (75 left, 77 right).
inline constexpr std::string_view left_arrow{"\0K", 2};
inline constexpr std::string_view right_arrow{"\0M", 2};

}  // namespace presenter
