/*
 * Sets up a presenter on headless parts and a temporary directory, plays it, and reads its picture
 * back. Construction points the reader at the directory and writes the text; keys are then
 * scripted on the clock, run() plays them, and the queries read the screen as it was left. The
 * destructor takes the directory away.
 */
#include "support/session.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <stdexcept>

#include "support/picture_png.h"
#include "support/screen_reader.h"

namespace test_support {
namespace {

constexpr std::string_view text_name = "teksti.txt";

std::filesystem::path make_directory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sunvarolmi-XXXXXX").string();
    // mkdtemp fills in the six X's in place, so pattern then holds the real name.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary directory");
    return pattern;
}

// <suite>.<test>[.n].png in the working directory, so a failing run leaves its picture behind.
std::string png_name() {
    static int sessions = 0;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "session";
    // Parameterized test names contain slashes, which would name directories: Cases/Wrapping.X/0
    // becomes Cases_Wrapping.X_0.
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    return name + "." + std::to_string(++sessions) + ".png";
}

}  // namespace

Session::Session(std::optional<std::string_view> text)
    : presenter::Records(display),
      presenter{presenter::make_presenter(*this, clock, terminal)},
      directory_(make_directory()) {
    reader.directory = directory_.string();
    if (text) write_text(*text);
}

Session::~Session() {
    if (::testing::Test::HasFailure()) {
        const std::string name = png_name();
        if (write_picture_png(name, screen.picture)) {
            std::cerr << "picture of the failing session: " << name << "\n";
        }
    }
    // The error_code overload reports a failed removal instead of throwing, as an exception
    // leaving a destructor would end the test process.
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
}

void Session::key_at(std::chrono::milliseconds at, console::KeyPress press) {
    clock.script_key(at, press);
}

void Session::key_on_wait(console::KeyPress press) { clock.script_key_on_wait(press); }

SessionEnd Session::run() {
    try {
        return {true, presenter::run_presenter(presenter)};
    } catch (const backends::headless::ScriptExhausted&) {
        return {false, -1};
    }
}

void Session::write_text(std::string_view bytes) {
    std::ofstream file(directory_ / text_name, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) throw std::runtime_error("cannot write the text file");
}

// Removing a file that is not there is no error.
void Session::remove_text() { std::filesystem::remove(directory_ / text_name); }

std::string Session::row(int row) const { return row_text(screen.picture, row); }

std::string Session::text(int row, int column, int length) const {
    return text_at(screen.picture, row, column, length);
}

int Session::colour(int row, int column) const { return cell_colour(screen.picture, row, column); }

std::chrono::milliseconds Session::elapsed() {
    // Rounds toward zero: 1.9 ms reads as 1.
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock.now());
}

}  // namespace test_support
