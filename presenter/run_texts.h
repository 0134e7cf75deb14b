#pragma once
// The texts a run shows in place of the classic ones: the person's own title and author, and
// the header's labels, the prompts and the messages in the run's language. Made on the main
// thread before the presenter starts; pure.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "presenter/screen_texts.h"

namespace presenter {

// A catalogue's text for an English one (the same text when it has none), in UTF-8.
using Translate = std::function<std::string(std::string_view)>;

struct RunTextChoice {
    std::optional<std::string> title{};   // UTF-8; none: the program's own title
    std::optional<std::string> author{};  // UTF-8; none: the program's own author
    std::string text_name{};              // the text as the file-missing message names it
};

// The run's texts in the language `translate` speaks; a title or credit too long for its
// cells is cut at a word, "…" marking the cut.
ScreenTexts make_run_texts(const Translate& translate, const RunTextChoice& choice);

// A text given in UTF-8 (or any eight-bit text) as screen text, decoded as a person's text is,
// on one line: line ends and tabs become spaces.
std::string screen_text_of(std::string_view text);
// The screen text cut to `cells`: at the last space that leaves room for "…", or inside the
// word when the first word alone is too long. A text that fits is kept whole.
std::string fit_to_cells(std::string_view text, std::size_t cells);

}  // namespace presenter
