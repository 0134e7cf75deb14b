// Writes the picture the headless presenter shows at its first prompt, as the page's canvas
// holds it (RGBA, row by row), for the page test to compare with:
//   page_picture_tool sample|chosen TEXT_FILE OUT_FILE [KEY...] [lang=CODE title=T author=A]
// `sample` presents the file as the classic run reads it, `chosen` decodes it as the page (and
// the command line) does a text the person chose. An ENTER ends the start-up pause at once; then
// the keys (right, left, space) arrive far enough apart for the typist to take each one. A
// chosen text speaks Finnish, as the page test's browser does, unless lang= says otherwise, and
// shows the program's title and author unless title= and author= give others.

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "common/catalogue.h"
#include "presenter/run_texts.h"
#include "support/session.h"

namespace {

constexpr auto pause_skipped_at = std::chrono::milliseconds(10);
constexpr auto key_spacing = std::chrono::milliseconds(500);

const std::map<std::string, console::KeyPress> key_names = {
    {"right", test_support::keys::right},
    {"left", test_support::keys::left},
    {"space", test_support::keys::space},
};

int fail(const std::string& reason) {
    std::fprintf(stderr, "page_picture_tool: %s\n", reason.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return fail("usage: page_picture_tool sample|chosen TEXT_FILE OUT_FILE [KEY...]");
    const std::string mode = argv[1];
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) return fail(std::string("cannot read ") + argv[2]);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const bool chosen = mode == "chosen";
    if (!chosen && mode != "sample") return fail("the mode is sample or chosen");

    test_support::Session session(text);
    if (chosen) session.reader.system = &session.decoding;
    // The page has no FriBidi: it shows right-to-left lines as written.
    session.presenter.written_order = true;
    session.key_at(pause_skipped_at, test_support::keys::enter);
    std::string language = "fi";
    presenter::RunTextChoice texts{.text_name = "the chosen text"};
    int key_count = 0;
    for (int i = 4; i < argc; ++i) {
        const std::string word = argv[i];
        if (word.starts_with("lang=")) {
            language = word.substr(5);
            continue;
        }
        if (word.starts_with("title=")) {
            texts.title = word.substr(6);
            continue;
        }
        if (word.starts_with("author=")) {
            texts.author = word.substr(7);
            continue;
        }
        const auto key = key_names.find(argv[i]);
        if (key == key_names.end()) return fail(std::string("unknown key ") + argv[i]);
        session.key_at(key_spacing * ++key_count, key->second);
    }
    if (chosen) {
        const auto catalogue = common::catalogue_for({language});
        session.presenter.texts = presenter::make_run_texts(
            [&](std::string_view text) { return common::translated(catalogue, text); }, texts);
    }
    session.run();

    std::vector<std::uint8_t> rgba;
    rgba.reserve(session.picture().size() * 4);
    for (const std::uint8_t colour : session.picture()) {
        const console::Rgb& rgb = console::colour_table[colour & 0x0f];
        rgba.insert(rgba.end(), {rgb.red, rgb.green, rgb.blue, 0xff});
    }
    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(rgba.data()),
              static_cast<std::streamsize>(rgba.size()));
    if (!out) return fail(std::string("cannot write ") + argv[3]);
    return 0;
}
