// A run's own texts. Every text goes through the decoder a person's file goes through, so a
// title in Greek or a catalogue in Russian shows in the same glyphs as a text would, and a
// character without a glyph shows as `?` there too.

#include "presenter/run_texts.h"

#include <vector>

#include "console/screen/screen_text.h"
#include "presenter/page_header.h"
#include "text_source/text_decoder.h"

namespace presenter {
namespace {

constexpr std::string_view cut_mark = "\u2026";
constexpr std::string_view name_slot = "%s";
// Far more than any field holds: the decoder wraps past its line width, and the rest would
// be cut anyway.
constexpr std::size_t longest_given_text = 200;
constexpr std::string_view program_author = "Ouvol";

// The first `most` characters of a UTF-8 text (bytes of another text count one each).
std::string_view leading_characters(std::string_view text, std::size_t most) {
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const bool continuation = (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
        if (!continuation && characters++ == most) return text.substr(0, at);
    }
    return text;
}

std::string with_name(std::string pattern, std::string_view name) {
    if (const std::size_t slot = pattern.find(name_slot); slot != std::string::npos)
        pattern.replace(slot, name_slot.size(), name);
    return pattern;
}

}  // namespace

std::string screen_text_of(std::string_view text) {
    std::string one_line(leading_characters(text, longest_given_text));
    for (char& byte : one_line) {
        if (byte == '\n' || byte == '\r' || byte == '\t' || byte == '\v' || byte == '\f')
            byte = ' ';
    }
    std::string shown = text_source::decode_whole_text(one_line);
    // The decoder ends every line, and wraps a long one: only the first line is the text.
    if (const std::size_t end = shown.find("\r\n"); end != std::string::npos) shown.resize(end);
    return shown;
}

std::string fit_to_cells(std::string_view text, std::size_t cells) {
    const std::vector<console::GlyphIndex> glyphs = console::screen_text_glyphs(text);
    if (glyphs.size() <= cells) return std::string(text);
    const std::string mark = screen_text_of(cut_mark);
    const std::size_t mark_cells = console::screen_text_glyphs(mark).size();
    if (cells <= mark_cells)
        return std::string(text.substr(0, console::screen_text_prefix(text, cells)));
    const std::size_t room = cells - mark_cells;
    std::size_t keep = room;
    // The last space within the room (or just after it) ends the part kept.
    std::size_t space = room;
    while (space > 0 && glyphs[space] != ' ') --space;
    if (space > 0) keep = space;
    while (keep > 0 && glyphs[keep - 1] == ' ') --keep;
    if (keep == 0) keep = room;
    return std::string(text.substr(0, console::screen_text_prefix(text, keep))) + mark;
}

ScreenTexts make_run_texts(const Translate& translate, const RunTextChoice& choice) {
    ScreenTexts texts;
    const auto shown = [&](std::string_view english, int cells) {
        return fit_to_cells(screen_text_of(translate(english)), static_cast<std::size_t>(cells));
    };
    texts.title = fit_to_cells(screen_text_of(choice.title.value_or(std::string(program_title))),
                               title_cells);
    // An empty name leaves the whole credit out, not a lone "By:".
    const std::string author = choice.author.value_or(std::string(program_author));
    texts.author_credit =
        author.empty()
            ? std::string()
            : fit_to_cells(screen_text_of(with_name(translate("By: %s"), author)), credit_cells);
    texts.speed_label = shown("Text speed:", speed_label_cells);
    texts.clicks_label = shown("Sounds:", clicks_field_cells);
    texts.clicks_on = shown("On", clicks_field_cells);
    texts.clicks_off = shown("Off", clicks_field_cells);
    texts.page_label = shown("Page:", page_label_cells);
    texts.page_prompt = shown("Press ENTER for the next page or ESC to end...", prompt_cells);
    texts.end_of_text_message =
        shown("End of text: press ESC to end or ENTER to start again...", prompt_cells);
    texts.file_missing_message = fit_to_cells(
        screen_text_of(with_name(translate("The text %s could not be read."), choice.text_name)),
        prompt_cells);
    return texts;
}

}  // namespace presenter
