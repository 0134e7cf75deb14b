#include "web/web_live.h"

#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "backends/web/web_live_clock.h"
#include "common/catalogue.h"
#include "console/terminal_port.h"
#include "presenter/key_script.h"
#include "presenter/presenter.h"
#include "presenter/records.h"
#include "presenter/run_texts.h"
#include "text_source/decoding_files.h"

// clang-format off
EM_JS(int, page_follows_a_talk, (), { return Page.live ? 1 : 0; });
// Resolves once the talk's first message has come, its text then the in-memory file at `path`.
EM_ASYNC_JS(void, page_live_talk, (const char* path), {
    const talk = await Page.live.talk();
    FS.writeFile(UTF8ToString(path), talk.bytes, { canOwn: true });
});
// A number of the talk's options: 0 speed, 1 clicks, 2 start page.
EM_JS(int, page_live_number, (int which), {
    const talk = Page.live.options;
    return [talk.speed, talk.clicks ? 1 : 0, talk.start_page][which] | 0;
});
// A text of the talk's options, UTF-8 from malloc for the caller to free, or null when it has
// none: 0 title, 1 author, 2 language.
EM_JS(char*, page_live_text, (int which), {
    const talk = Page.live.options;
    const value = [talk.title, talk.author, talk.language][which];
    if (typeof value !== 'string') return 0;
    const size = lengthBytesUTF8(value) + 1;
    const at = _malloc(size);
    stringToUTF8(value, at, size);
    return at;
});
// The follower's presenter is ready for the keys; the page hands over what it holds.
EM_JS(void, page_live_started, (), { Page.live.started(); });
// Whether the page's sound runs; the next samples of the clicks for it, at 48 kHz.
EM_JS(int, page_live_sound_running, (), { return Page.soundRate() > 0 ? 1 : 0; });
EM_JS(void, page_live_play, (const std::int16_t* samples, int count),
      { Page.live.play(samples, count); });
// Says the talk has ended; never resolves.
EM_ASYNC_JS(void, page_live_ended, (), { await Page.live.ended(); });
// clang-format on

namespace web {
namespace {

constexpr const char* talk_folder = "/following";
constexpr const char* talk_path = "/following/talk";
constexpr int speed_number = 0;
constexpr int clicks_number = 1;
constexpr int start_page_number = 2;
constexpr int title_text = 0;
constexpr int author_text = 1;
constexpr int language_text = 2;

std::optional<std::string> live_text(int which) {
    char* const value = page_live_text(which);
    if (value == nullptr) return std::nullopt;
    std::string text(value);
    std::free(value);
    return text;
}

// The fatal report's lines go to the browser's console.
class FollowerTerminal final : public console::TerminalPort {
public:
    void write_output(std::string_view text) override {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
    bool input_and_output_are_terminals() override { return false; }
    void discard_typed_keys() override {}
    void wait_for_terminal_key() override {}
};

// The talk as the presenter's command line set it up: its text read as a FILE is, its speed,
// clicks, start page, header and language.
struct FollowedTalk : presenter::Records {
    backends::web::WebDisplay display{screen};
    backends::web::LiveClock clock{keys, tones};
    FollowerTerminal terminal;
    presenter::Presenter presenter{presenter::make_presenter(*this, clock, terminal)};

    FollowedTalk() : presenter::Records(display) {
        text_source::read_person_text(reader, decoding, talk_path);
        const std::string language = live_text(language_text).value_or("");
        const auto catalogue = common::catalogue_for(common::asked_languages(
            std::nullopt, [&](const char* name) -> std::optional<std::string> {
                if (std::string_view(name) == "LANGUAGE") return language;
                return std::nullopt;
            }));
        presenter.texts = presenter::make_run_texts(
            [&](std::string_view text) { return common::translated(catalogue, text); },
            {.title = live_text(title_text),
             .author = live_text(author_text),
             .text_name = "the talk"});
        presenter.book.enabled = true;
        presenter.book.start_page = std::max(1, page_live_number(start_page_number));
        presenter.start.speed =
            static_cast<float>(std::clamp(page_live_number(speed_number), 50, 2560));
        presenter.start.sound_on = page_live_number(clicks_number) != 0
                                       ? presenter::clicks_on_value
                                       : presenter::clicks_off_value;
        reader.directory = talk_folder;
        clock.before_wait = [this](bool key_wait) { display.announce_text(key_wait); };
        clock.sound_running = [] { return page_live_sound_running() != 0; };
        clock.play = [](std::span<const std::int16_t> samples) {
            page_live_play(samples.data(), static_cast<int>(samples.size()));
        };
    }
};

FollowedTalk* followed = nullptr;

}  // namespace

bool following_a_talk() { return page_follows_a_talk() != 0; }

backends::web::WebDisplay* followed_display() { return followed ? &followed->display : nullptr; }

void follow_talk() {
    mkdir(talk_folder, 0755);
    page_live_talk(talk_path);
    {
        FollowedTalk talk;
        followed = &talk;
        page_live_started();
        try {
            presenter::run_presenter(talk.presenter);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "sunvarolmi: unexpected failure: %s\n", error.what());
        } catch (...) {
            std::fprintf(stderr, "sunvarolmi: unexpected failure\n");
        }
        followed = nullptr;
    }
    page_live_ended();
}

}  // namespace web

extern "C" {

// The talk's news, as live.js gathers it: key lines (a recording's, in order after those given
// before), every key up to `known_until_ns` known, and `ended` once the talk is over. Returns 0
// when nothing follows the talk now (the page keeps them), -1 for lines that can't be read.
EMSCRIPTEN_KEEPALIVE int web_live_news(const char* lines, double known_until_ns, int ended) {
    if (web::followed == nullptr) return 0;
    std::vector<console::ScriptedKey> keys;
    try {
        keys = presenter::parse_key_script(lines);
    } catch (const presenter::KeyScriptError&) {
        return -1;
    }
    web::followed->clock.add_news(keys,
                                  console::Nanoseconds(static_cast<std::int64_t>(known_until_ns)),
                                  ended != 0, emscripten_get_now());
    return 1;
}

}  // extern "C"
