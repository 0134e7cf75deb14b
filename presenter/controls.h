#pragma once
// The controls of a person's presentation, beyond the classic five keys: Page Down finishes the
// page or turns it, Page Up and Home go back and show a page whole, End and a page number go
// forward, B or . blacks the screen, P or Pause holds the typing. The typist, the pause and the
// prompts hand each key they take through here first; a turn to another page unwinds to the
// driver as TurnPage. Nothing here acts while the page book is not enabled (the classic run).
// Presenter thread.

#include <string>

#include "presenter/presenter.h"

namespace presenter {

// Unwinds to the driver loop, which goes on at the page `book.target`.
struct TurnPage {
    int page = 1;
    bool whole = false;  // shown whole even when not presented yet
};

// A page past the end of any text: End's target, before the last page is known.
inline constexpr int beyond_any_page = 1'000'000'000;

// A key taken while a line is typed or a pause runs: the key the typist then acts on by its
// classic rules ("" when the controls used it up). Page Down comes back as ENTER, the rest of
// the page then shown whole; B and . black the screen until a key, P and Pause hold the typing
// until P or Pause again. Page Up, Home and End throw TurnPage.
std::string typing_control(Presenter& presenter, std::string key);

// The next key at a prompt that the prompt itself acts on: ENTER (also Page Down) to go on, or
// any other key for it to discard. The digits make a page number that ENTER or Page Down goes
// to; Page Up, Home, End and a page number throw TurnPage.
std::string prompt_key(Presenter& presenter);

// The page loop begins a page: whether it is shown whole is settled here.
void begin_page(Presenter& presenter);
// The page's prompt (or the end of the text) stands: the page has been presented.
void page_presented(Presenter& presenter);
// A start or restart reads the text anew: nothing of it has been presented.
void forget_pages(Presenter& presenter);

// Opens the text at the start of page `target`, or of the last page when the text ends before
// it; returns the page it opened at. Raises the reader's errors but the end of the text.
int open_at_page(Presenter& presenter, int target);

}  // namespace presenter
