#pragma once
// The presenter's own screen texts, as the code page 437 bytes that reach the screen
// (ä 132, ö 148). Printed by the page loop and the two handlers on the presenter thread.

#include <string_view>

namespace presenter {

inline constexpr std::string_view page_prompt =
    "Paina ENTER:i\x84 jatkaaksesi seuraavalle sivulle tai ESC:i\x84 lopettaaksesi...";
inline constexpr std::string_view end_of_text_message =
    "Teksti loppui, paina ESC:i\x84 lopettaaksesi tai ENTER:i\x84 aloittaaksesi alusta...";
inline constexpr std::string_view file_missing_message =
    "Tiedostoa Teksti.txt ei l\x94ytynyt tai se oli v\x84\x84r\x84nlainen.";

inline constexpr std::string_view text_file_name = "teksti.txt";
inline constexpr std::string_view pause_marker = "TAUKO";
// The page loop reads this many lines a page, pause lines among them.
inline constexpr int lines_per_page = 22;

}  // namespace presenter
