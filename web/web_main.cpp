// The program's entry in a browser page: the same presenter as on the desktop, on the web
// backends. One presentation after another: each starts on the text the page hands over (the
// bundled sample, a dropped or picked file, the one named in the address or carried by a share
// link, at the link's speed and click state), and when one ends
// by ESC the page says so and waits for ENTER. Everything runs on the browser's main thread; the
// presenter gives it back to the page at every wait (Asyncify).

#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "backends/web/web_audio.h"
#include "backends/web/web_clock.h"
#include "backends/web/web_display.h"
#include "backends/web/web_keyboard.h"
#include "common/catalogue.h"
#include "console/keys/key_queue.h"
#include "console/keys/named_keys.h"
#include "console/terminal_port.h"
#include "presenter/presenter.h"
#include "presenter/records.h"
#include "presenter/run_texts.h"
#include "text_source/decoding_files.h"

// clang-format off
// Resolves with the byte count of the text to present next, or -1 for the bundled sample.
EM_ASYNC_JS(int, page_next_text, (), { return await Page.nextText(); });
// Makes the chosen text the in-memory file /presenting/chosen, on the page's own bytes: the
// file takes the array as its contents (no copy), so the text is held once.
EM_JS(void, page_place_chosen_text, (), {
    FS.writeFile('/presenting/chosen', Page.chosenBytes, { canOwn: true });
});
// Puts Unifont's glyphs, once the page has fetched them, where the program reads them when a
// text first needs one.
EM_JS(void, page_place_glyphs, (), {
    if (!Page.unifontBytes || Page.unifontPlaced) return;
    try { FS.mkdir('/glyphs'); } catch (error) {}
    FS.writeFile('/glyphs/unifont.bin', Page.unifontBytes, { canOwn: true });
    Page.unifontPlaced = true;
});
// The speed and click state the presentation starts with, as a share link gave them: 0 for the
// usual start.
EM_JS(int, page_start_speed, (), { return Page.startSpeed; });
EM_JS(int, page_start_clicks, (), { return Page.startClicks ? 1 : 0; });
// Says the presentation has ended and resolves when the person asks for the next one.
EM_ASYNC_JS(void, page_presentation_ended, (), { await Page.presentationEnded(); });
// The page's sound: its sample rate while it runs, 0 while it does not.
EM_JS(int, page_sound_rate, (), { return Page.soundRate(); });
// The share link's title (0) and author (1), and the languages asked for (2) as gettext lists
// them, in UTF-8 from malloc for the caller to free; null when the link gave none.
EM_JS(char*, page_text_option, (int which), {
    const value = [Page.linkTitle, Page.linkAuthor, Page.languages()][which];
    if (value === null || value === undefined) return 0;
    const size = lengthBytesUTF8(value) + 1;
    const at = _malloc(size);
    stringToUTF8(value, at, size);
    return at;
});
// Whether the reader asks for reduced motion: then each line is shown whole.
EM_JS(int, page_reduced_motion, (), { return Page.reducedMotion() ? 1 : 0; });
// clang-format on

namespace {

constexpr const char* presented_directory = "/presenting";
// Bundled where its presentation reads it, so the start copies nothing.
constexpr const char* sample_file = "/presenting/teksti.txt";
constexpr const char* chosen_copy = "/presenting/chosen";
constexpr int link_title = 0;
constexpr int link_author = 1;
constexpr int asked_languages = 2;

std::optional<std::string> page_option(int which) {
    char* const value = page_text_option(which);
    if (value == nullptr) return std::nullopt;
    std::string text(value);
    std::free(value);
    return text;
}

// A person's text speaks the reader's language (the link's, else the browser's), from the
// catalogues built in: the page has no gettext. The sample stays the classic run.
presenter::ScreenTexts person_texts() {
    const std::string languages = page_option(asked_languages).value_or("");
    const auto catalogue = common::catalogue_for(
        common::asked_languages(std::nullopt, [&](const char* name) -> std::optional<std::string> {
            if (std::string_view(name) == "LANGUAGE") return languages;
            return std::nullopt;
        }));
    return presenter::make_run_texts(
        [&](std::string_view text) { return common::translated(catalogue, text); },
        {.title = page_option(link_title),
         .author = page_option(link_author),
         .text_name = "the chosen text"});
}

// The fatal report's lines go to the browser's console; there is no terminal to wait on.
class PageTerminal final : public console::TerminalPort {
public:
    void write_output(std::string_view text) override {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
    bool input_and_output_are_terminals() override { return false; }
    void discard_typed_keys() override {}
    void wait_for_terminal_key() override {}
};

// The records of one presentation, from its start to its end.
struct Presentation : presenter::Records {
    backends::web::WebDisplay display{screen};  // looks at the screen only once it paints
    backends::web::WebClock clock{keys};
    backends::web::WebAudio audio{tones, clock};
    PageTerminal terminal;
    presenter::Presenter presenter{presenter::make_presenter(*this, clock, terminal)};
    bool restart_requested = false;

    // `chosen`: the text is the person's, read decoded as the command line reads a FILE;
    // otherwise it is the sample, read as the classic run reads its teksti.txt.
    explicit Presentation(bool chosen) : presenter::Records(display) {
        if (chosen) {
            text_source::read_person_text(reader, decoding, chosen_copy);
            presenter.texts = person_texts();
        }
        const int speed = page_start_speed();
        presenter.book.enabled = true;  // a person's text, with the controls of one
        if (speed > 0) presenter.start.speed = static_cast<float>(std::clamp(speed, 50, 2560));
        if (page_start_clicks() != 0) presenter.start.sound_on = presenter::clicks_on_value;
        presenter.whole_lines = page_reduced_motion() != 0;
        reader.directory = presented_directory;
        clock.before_wait = [this](bool key_wait) {
            audio.start_sound_when_needed();
            display.announce_text(key_wait);
        };
        const int rate = page_sound_rate();
        audio.set_running(rate > 0, static_cast<std::uint32_t>(rate));
    }
};

// The presentation running now, for the page's calls; none between presentations.
Presentation* current = nullptr;
// Whether the player had nothing to sound in the last samples rendered.
bool sound_idle = true;

std::string read_whole_file(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The bundled sample's bytes, for the page's share link.
const std::string& sample_text() {
    static const std::string bytes = read_whole_file(sample_file);
    return bytes;
}

// Puts the next text where its presentation reads it; true when it is a chosen one.
bool place_next_text() {
    const int length = page_next_text();
    if (length < 0) return false;
    mkdir(presented_directory, 0755);
    page_place_chosen_text();
    page_place_glyphs();
    return true;
}

// One presentation; true when it ended because the page chose another text.
bool present(bool chosen) {
    Presentation presentation(chosen);
    current = &presentation;
    try {
        presenter::run_presenter(presentation.presenter);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sunvarolmi: unexpected failure: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "sunvarolmi: unexpected failure\n");
    }
    current = nullptr;
    return presentation.restart_requested;
}

}  // namespace

// The page's calls into the program.
extern "C" {

// A keydown: its DOM `code` and `key`, and the modifiers as bits (1 Shift, 2 Ctrl, 4 left Alt,
// 8 right Alt, 16 NumLock). Returns 1 when it gave the presenter a press.
EMSCRIPTEN_KEEPALIVE int web_key_down(const char* code, const char* key, int modifiers) {
    if (current == nullptr) return 0;
    const console::KeyModifiers held{.shift = (modifiers & 1) != 0,
                                     .ctrl = (modifiers & 2) != 0,
                                     .left_alt = (modifiers & 4) != 0,
                                     .right_alt = (modifiers & 8) != 0,
                                     .num_lock = (modifiers & 16) != 0};
    const console::KeyPresses presses = backends::web::key_presses_for_dom(code, key, held);
    for (std::size_t i = 0; i < presses.count; ++i)
        console::push_key(current->keys, presses.presses[i]);
    if (presses.count > 0) backends::web::WebClock::wake_key_wait();
    return presses.count > 0 ? 1 : 0;
}

// A key the page presses by its name in console/keys/named_keys.h ("Left", "Right", "space",
// "Return", "Escape"): its buttons, a tap and a swipe. Returns 1 when it gave the presenter the
// press.
EMSCRIPTEN_KEEPALIVE int web_press_named(const char* name) {
    const console::NamedKey* key = console::find_named_key(name);
    if (current == nullptr || key == nullptr) return 0;
    console::push_key(current->keys, key->press);
    backends::web::WebClock::wake_key_wait();
    return 1;
}

EMSCRIPTEN_KEEPALIVE void web_draw_frame() {
    if (current != nullptr) current->display.draw_frame();
}

// The page's sound started (its sample rate) or stopped (0).
EMSCRIPTEN_KEEPALIVE void web_sound_state(int sample_rate) {
    if (current != nullptr)
        current->audio.set_running(sample_rate > 0, static_cast<std::uint32_t>(sample_rate));
}

// The next `frames` samples of the clicks, or 0 (silence) between presentations; afterwards
// web_sound_idle tells whether the player had nothing to sound.
EMSCRIPTEN_KEEPALIVE const std::int16_t* web_render_sound(int frames) {
    sound_idle = true;
    if (current == nullptr || frames <= 0) return nullptr;
    return current->audio.render(static_cast<std::size_t>(frames), sound_idle).data();
}
EMSCRIPTEN_KEEPALIVE int web_sound_idle() { return sound_idle ? 1 : 0; }

// The reader's wish for reduced motion changed: from the next line on, lines are shown whole
// (1) or typed (0).
EMSCRIPTEN_KEEPALIVE void web_reduced_motion(int reduced) {
    if (current != nullptr) current->presenter.whole_lines = reduced != 0;
}

// The speed and click state of the presentation now (0 between presentations), for its link.
EMSCRIPTEN_KEEPALIVE int web_current_speed() {
    return current == nullptr ? 0 : presenter::to_console_int(current->presenter.state.speed);
}
// The page number in the header now (0 between presentations).
EMSCRIPTEN_KEEPALIVE int web_current_page() {
    return current == nullptr ? 0 : presenter::to_console_int(current->presenter.state.page);
}
EMSCRIPTEN_KEEPALIVE int web_clicks_on() {
    return current != nullptr && presenter::clicks_are_on(current->presenter.state) ? 1 : 0;
}

// The bundled sample's bytes and their count, for a share link of it.
EMSCRIPTEN_KEEPALIVE const char* web_sample_bytes() { return sample_text().data(); }
EMSCRIPTEN_KEEPALIVE int web_sample_length() { return static_cast<int>(sample_text().size()); }

// The page chose another text: the presentation ends at its next wait, and the next one starts.
EMSCRIPTEN_KEEPALIVE void web_request_restart() {
    if (current == nullptr) return;
    current->restart_requested = true;
    console::request_quit(current->keys);
    backends::web::WebClock::wake_key_wait();
}

}  // extern "C"

int main() {
    for (;;) {
        const bool chosen = place_next_text();
        if (!present(chosen)) page_presentation_ended();
    }
}
