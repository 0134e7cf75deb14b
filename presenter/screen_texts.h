#pragma once
// The presenter's own screen texts, as the code page 437 bytes that reach the screen
// (ä 132, ö 148), and the texts a run shows in their place. Printed by the page loop, the
// header and the two handlers on the presenter thread.

#include <string>
#include <string_view>

namespace presenter {

inline constexpr std::string_view page_prompt =
    "Paina ENTER:i\x84 jatkaaksesi seuraavalle sivulle tai ESC:i\x84 lopettaaksesi...";
inline constexpr std::string_view end_of_text_message =
    "Teksti loppui, paina ESC:i\x84 lopettaaksesi tai ENTER:i\x84 aloittaaksesi alusta...";
inline constexpr std::string_view file_missing_message =
    "Tiedostoa Teksti.txt ei l\x94ytynyt tai se oli v\x84\x84r\x84nlainen.";

inline constexpr std::string_view speed_label = "Tekstin nopeus:";
inline constexpr std::string_view program_title = "Sunvarolmipeskadorinuva v 1.0";
inline constexpr std::string_view author_credit = "Tekij\x84: Ouvol";
inline constexpr std::string_view clicks_label = "\x8e\x84net:";
inline constexpr std::string_view clicks_on_text = "P\x84\x84ll\x84";
inline constexpr std::string_view clicks_off_text = "Poissa";
inline constexpr std::string_view page_label = "Sivu:";

inline constexpr std::string_view text_file_name = "teksti.txt";
inline constexpr std::string_view pause_marker = "TAUKO";
// The page loop reads this many lines a page, pause lines among them.
inline constexpr int lines_per_page = 22;

// Every text of the header, the prompts and the messages as one run shows them, in screen text
// (console/screen/screen_text.h), so that a title or a language may use the glyphs beyond code page
// 437. The classic run keeps these, its own texts.
struct ScreenTexts {
    std::string title{program_title};
    std::string author_credit{presenter::author_credit};
    std::string speed_label{presenter::speed_label};
    std::string clicks_label{presenter::clicks_label};
    std::string clicks_on{clicks_on_text};
    std::string clicks_off{clicks_off_text};
    std::string page_label{presenter::page_label};
    std::string page_prompt{presenter::page_prompt};
    std::string end_of_text_message{presenter::end_of_text_message};
    std::string file_missing_message{presenter::file_missing_message};
};

}  // namespace presenter
