#include "presenter/controls.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "common/program_error.h"
#include "console/keys/keyboard.h"
#include "console/keys/named_keys.h"
#include "console/screen/text_screen.h"
#include "presenter/delay.h"
#include "presenter/error_routing.h"
#include "presenter/screen_texts.h"
#include "text_source/text_reader.h"

namespace presenter {
namespace {

// More digits than any page number of a text needs.
constexpr std::size_t longest_page_number = 9;
// How often a long skip through the text looks for ESC, in lines.
constexpr std::int64_t lines_between_escape_looks = 4096;

bool is_key(std::string_view key, console::KeyPress press) {
    return key.size() == 1 && static_cast<std::uint8_t>(key[0]) == press.char_code;
}
bool is_black_key(std::string_view key) {
    return is_key(key, console::black_press) || key == "B" || is_key(key, console::period_press);
}
bool is_hold_key(std::string_view key) {
    return is_key(key, console::hold_press) || key == "P" || key == console::pause_key;
}
bool is_digit(std::string_view key) { return key.size() == 1 && key[0] >= '0' && key[0] <= '9'; }

int current_page(const Presenter& presenter) { return to_console_int(presenter.state.page); }

// Clears the holding mark however the wait ends.
class Holding {
public:
    explicit Holding(PageBook& book) : book_(book), was_(book.holding) { book_.holding = true; }
    ~Holding() { book_.holding = was_; }
    Holding(const Holding&) = delete;
    Holding& operator=(const Holding&) = delete;

private:
    PageBook& book_;
    bool was_;
};

// The picture all black until any key, which does nothing else; then the picture as it was.
// No line is typed meanwhile, so nothing clicks.
void black_out(Presenter& presenter) {
    console::TextScreen& screen = presenter.screen;
    struct Kept {
        console::Picture picture;
        console::Cells cells;
    };
    auto kept = std::make_unique<Kept>(Kept{screen.picture, screen.cells});
    const int row = screen.cursor_row;
    const int column = screen.cursor_column;
    {
        Holding holding(presenter.book);
        console::clear_screen(screen);
        wait_for_prompt_key(presenter);
    }
    console::show_picture(screen, kept->picture, kept->cells);
    screen.cursor_row = row;
    screen.cursor_column = column;
}

// Typing held until P or Pause: "" then. ESC still ends the program, B and . black the screen,
// and a key that turns or finishes the page ends the hold and comes back to be acted on.
std::string hold(Presenter& presenter) {
    Holding holding(presenter.book);
    for (;;) {
        std::string key = wait_for_prompt_key(presenter);
        if (is_hold_key(key)) return {};
        if (key == console::esc_key) end_program(presenter);
        if (is_black_key(key)) {
            black_out(presenter);
        } else if (key == console::page_down_key || key == console::page_up_key ||
                   key == console::home_key || key == console::end_key) {
            return key;
        }
    }
}

[[noreturn]] void turn_to(int page, bool whole) { throw TurnPage{page, whole}; }

// Page Up, Home and End, wherever they come; false for any other key.
bool turn_key(Presenter& presenter, std::string_view key, bool at_prompt) {
    const int page = current_page(presenter);
    const PageBook& book = presenter.book;
    if (key == console::page_up_key) {
        if (page > 1) turn_to(page - 1, true);
        return true;
    }
    if (key == console::home_key) {
        if (page > 1 || !at_prompt) turn_to(1, true);
        return true;
    }
    if (key == console::end_key) {
        // At the end of the text, or typing the page known to be the last, End is there.
        const bool on_last =
            presenter.trap.in_handler || (book.last_page != 0 && page == book.last_page);
        if (!on_last) turn_to(book.last_page != 0 ? book.last_page : beyond_any_page, false);
        return true;
    }
    return false;
}

}  // namespace

std::string typing_control(Presenter& presenter, std::string key) {
    if (!presenter.book.enabled || key.empty()) return key;
    if (is_black_key(key)) {
        black_out(presenter);
        return {};
    }
    if (is_hold_key(key)) {
        key = hold(presenter);
        if (key.empty()) return key;
    }
    if (key == console::page_down_key) {
        presenter.book.whole = true;
        return std::string(console::enter_key);
    }
    if (turn_key(presenter, key, false)) return {};
    return key;
}

std::string prompt_key(Presenter& presenter) {
    PageBook& book = presenter.book;
    for (;;) {
        std::string key = wait_for_prompt_key(presenter);
        if (!book.enabled) return key;
        if (is_digit(key)) {
            if (book.number.size() < longest_page_number) book.number += key;
            continue;
        }
        if (key == console::enter_key || key == console::page_down_key) {
            if (book.number.empty()) return std::string(console::enter_key);
            const int target = std::max(1, std::stoi(book.number));
            book.number.clear();
            if (target != current_page(presenter)) turn_to(target, false);
            continue;
        }
        if (is_black_key(key)) {
            black_out(presenter);
            continue;
        }
        book.number.clear();
        if (turn_key(presenter, key, true)) continue;
        // P and Pause have no typing to hold here.
        if (is_hold_key(key)) continue;
        return key;
    }
}

void begin_page(Presenter& presenter) {
    PageBook& book = presenter.book;
    if (!book.enabled) return;
    book.number.clear();
    const auto index = static_cast<std::size_t>(std::max(current_page(presenter), 1) - 1);
    book.whole = book.next_whole || (index < book.presented.size() && book.presented[index]);
    book.next_whole = false;
}

void page_presented(Presenter& presenter) {
    if (presenter.speaker) presenter.speaker->page_done();
    PageBook& book = presenter.book;
    if (!book.enabled) return;
    const auto index = static_cast<std::size_t>(std::max(current_page(presenter), 1) - 1);
    if (index >= book.presented.size()) book.presented.resize(index + 1, false);
    book.presented[index] = true;
}

void forget_pages(Presenter& presenter) {
    PageBook& book = presenter.book;
    book.presented.clear();
    book.last_page = 0;
    book.whole = false;
    book.next_whole = false;
    book.number.clear();
}

int open_at_page(Presenter& presenter, int target) {
    PageBook& book = presenter.book;
    text_source::TextReader& reader = presenter.reader;
    for (;;) {
        if (book.last_page != 0) target = std::min(target, book.last_page);
        target = std::max(target, 1);
        text_source::close_text(reader);
        text_source::open_text(reader, text_file_name);
        // The text is read again from its start: it streams, so nothing of it is kept.
        const std::int64_t lines = std::int64_t{target - 1} * lines_per_page;
        std::int64_t read = 0;
        try {
            for (; read < lines; ++read) {
                text_source::read_line(reader);
                if (read % lines_between_escape_looks == 0 &&
                    console::holds_key(presenter.keys, console::escape_press.char_code)) {
                    if (presenter.key_log)
                        presenter.key_log->key_taken(console::esc_key, presenter.clock.now());
                    end_program(presenter);
                }
            }
        } catch (const common::ProgramError& error) {
            if (error.number() != common::input_past_end) throw;
            // The page after a text of whole pages is its last: the end stands on it alone.
            book.last_page = static_cast<int>(read / lines_per_page) + 1;
            continue;
        }
        return target;
    }
}

}  // namespace presenter
