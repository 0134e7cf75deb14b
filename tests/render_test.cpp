// sunvarolmi-render as a user runs it: the files it writes, decoded (libpng, ffmpeg, ffprobe),
// against the presenter's own pictures and pace in a headless session of the same text.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backends/headless/headless_display.h"
#include "console/font.h"
#include "console/screen/colours.h"
#include "console/screen/picture_mirror.h"
#include "console/tones/tone_player.h"
#include "support/command_output.h"
#include "support/screen_reader.h"
#include "support/session.h"

namespace {

namespace fs = std::filesystem;
using console::Nanoseconds;
using namespace std::chrono_literals;

constexpr int width = console::picture_width;
constexpr int height = console::picture_height;

struct RenderRun {
    int status = -1;
    std::string errors;  // standard error
};

std::string shell_quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

using test_support::output_of;

// Runs the renderer through the shell (`before` may set limits or the language's variables)
// with standard error kept. Its lines are English unless `before` or --language says otherwise.
RenderRun render(const std::vector<std::string>& arguments, const std::string& before = "") {
    const fs::path errors =
        fs::temp_directory_path() / ("render-errors-" + std::to_string(getpid()));
    std::string command =
        "export LANGUAGE=en; " + before + "exec " + shell_quoted(SUNVAROLMI_RENDER);
    for (const std::string& argument : arguments) command += " " + shell_quoted(argument);
    command += " 2>" + shell_quoted(errors.string());
    const int raw = std::system(("bash -c " + shell_quoted(command)).c_str());
    RenderRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(errors);
    std::stringstream text;
    text << in.rdbuf();
    run.errors = text.str();
    fs::remove(errors);
    return run;
}

// A picture as RGB bytes through the colour table, each pixel `scale` times across and down.
std::vector<std::uint8_t> rgb_of(const console::Picture& picture, int scale) {
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(width * height * scale * scale * 3));
    for (int y = 0; y < height * scale; ++y) {
        for (int x = 0; x < width * scale; ++x) {
            const console::Rgb rgb =
                console::colour_table[picture[(y / scale) * width + x / scale]];
            out.insert(out.end(), {rgb.red, rgb.green, rgb.blue});
        }
    }
    return out;
}

std::vector<std::uint8_t> read_png_rgb(const std::string& path, int& png_width, int& png_height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    png_width = static_cast<int>(image.width);
    png_height = static_cast<int>(image.height);
    return rgb;
}

double psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) return 0;
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
    }
    const double mse = sum / static_cast<double>(a.size());
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Every change of the picture in a session, with its moment and the tone player's start count.
class ChangeLog {
public:
    struct Change {
        Nanoseconds at;
        std::uint32_t starts;
        console::Picture picture;
    };
    ChangeLog(test_support::Session& session) : session_(session) {
        session.display.on_picture_changed = [this] { picture_changed(); };
    }
    ~ChangeLog() { session_.display.on_picture_changed = nullptr; }
    ChangeLog(const ChangeLog&) = delete;
    ChangeLog& operator=(const ChangeLog&) = delete;
    void picture_changed() {
        const Nanoseconds at = session_.clock.now();
        const std::uint32_t starts = console::player_starts(session_.tones);
        if (!changes.empty() && changes.back().at == at) {
            changes.back().picture = session_.screen.picture;
            changes.back().starts = starts;
        } else {
            changes.push_back({at, starts, session_.screen.picture});
        }
    }
    // The picture the program shows at `at`: after every change up to and at that moment.
    console::Picture at(Nanoseconds at) const {
        console::Picture shown{};
        for (const Change& change : changes) {
            if (change.at > at) break;
            shown = change.picture;
        }
        return shown;
    }
    std::vector<Change> changes;

private:
    test_support::Session& session_;
};

struct Presentation {
    std::vector<Nanoseconds> prompts;  // when each prompt came up, the end-of-text one last
    std::vector<console::Picture> prompt_pictures;
    std::vector<ChangeLog::Change> changes;
    Nanoseconds length{0};  // until the end-of-text prompt has stood its wait
    console::Picture at(Nanoseconds when) const {
        console::Picture shown{};
        for (const auto& change : changes) {
            if (change.at > when) break;
            shown = change.picture;
        }
        return shown;
    }
};

// The presenter itself on the text, ENTER pressed `wait` after each page prompt came up.
Presentation present(const std::string& text, float speed, bool clicks, Nanoseconds wait) {
    Presentation result;
    for (;;) {
        test_support::Session session(text);
        session.presenter.start.speed = speed;
        session.presenter.start.sound_on = clicks ? 1.0f : 0.0f;
        ChangeLog log(session);
        for (const Nanoseconds prompt : result.prompts) {
            session.clock.script_key(prompt + wait, test_support::keys::enter);
        }
        session.run();
        result.prompts.push_back(session.clock.now());
        result.prompt_pictures.push_back(session.picture());
        if (session.presenter.trap.in_handler) {
            result.changes = log.changes;
            result.length = session.clock.now() + wait;
            return result;
        }
    }
}

std::string own_prefix() { return "render-test-" + std::to_string(getpid()) + "-"; }

// The test's folder in the temporary folder, one level, whatever the test's name holds (a
// parameterised test's name has a '/').
fs::path test_folder() {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    return fs::temp_directory_path() / (own_prefix() + name);
}

// Tests leave nothing behind in the temporary folder. What an earlier process of the same
// number left is not this one's.
class NothingLeftBehind : public ::testing::Environment {
public:
    void SetUp() override { before_ = own_entries(); }
    void TearDown() override {
        for (const std::string& name : own_entries()) {
            EXPECT_TRUE(std::find(before_.begin(), before_.end(), name) != before_.end())
                << name << " was left behind in " << fs::temp_directory_path();
        }
    }

private:
    static std::vector<std::string> own_entries() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(fs::temp_directory_path())) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with(own_prefix()) ||
                name == "render-errors-" + std::to_string(getpid())) {
                names.push_back(name);
            }
        }
        return names;
    }
    std::vector<std::string> before_;
};
const auto* const nothing_left_behind = ::testing::AddGlobalTestEnvironment(new NothingLeftBehind);

// The moments (in seconds) where a click starts in a video's sound, decoded at 48 kHz.
std::vector<double> click_onsets(const std::string& video) {
    const std::string sound = output_of("ffmpeg -v error -i " + shell_quoted(video) +
                                        " -map 0:a -f s16le -ac 1 -ar 48000 -");
    std::vector<std::int16_t> samples(sound.size() / 2);
    std::memcpy(samples.data(), sound.data(), samples.size() * 2);
    std::vector<double> onsets;
    int quiet = 1000;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) > 2000) {
            if (quiet >= 96) onsets.push_back(static_cast<double>(i) / 48'000);
            quiet = 0;
        } else if (std::abs(samples[i]) < 500) {
            ++quiet;
        }
    }
    return onsets;
}

// The moments (in seconds) of the typist's passes that started the tone player.
std::vector<double> clicking_passes(const Presentation& shown) {
    std::vector<double> passes;
    std::uint32_t starts = 0;
    for (const auto& change : shown.changes) {
        if (change.starts != starts) passes.push_back(change.at.count() / 1e9);
        starts = change.starts;
    }
    return passes;
}

class RenderTest : public ::testing::Test {
protected:
    fs::path folder = test_folder();
    void SetUp() override { fs::create_directories(folder); }
    void TearDown() override { fs::remove_all(folder); }
    std::string write(const std::string& name, const std::string& bytes) {
        const fs::path path = folder / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    std::vector<std::string> entries(const fs::path& where) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(where)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

std::string lines(int count, const std::string& stem) {
    std::string text;
    for (int n = 1; n <= count; ++n) text += stem + " " + std::to_string(n) + "\r\n";
    return text;
}

TEST_F(RenderTest, EachPageAtItsPromptAsThePresenterShowsIt) {
    const std::string text = lines(50, "Rivi");  // three pages, the last one partly filled
    const std::string file = write("teksti.txt", text);
    const std::string out = (folder / "pages").string() + "/";
    const RenderRun run = render(
        {"--language", "fi", "--speed", "2560", "--scale", "1", "--page-wait", "0.5", file, out});
    ASSERT_EQ(run.status, 0) << run.errors;
    const Presentation shown = present(text, 2560, false, 500ms);
    ASSERT_EQ(shown.prompts.size(), 3u);
    EXPECT_EQ(entries(out),
              (std::vector<std::string>{"page-001.png", "page-002.png", "page-003.png"}));
    for (std::size_t page = 0; page < shown.prompts.size(); ++page) {
        int w = 0, h = 0;
        char name[32];
        std::snprintf(name, sizeof name, "page-%03zu.png", page + 1);
        const auto rgb = read_png_rgb(out + name, w, h);
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
        EXPECT_TRUE(rgb == rgb_of(shown.prompt_pictures[page], 1)) << name;
    }
    // Byte for byte the same on a second run, here at scale 2.
    const std::string again = (folder / "again").string() + "/";
    const std::string twice = (folder / "twice").string() + "/";
    ASSERT_EQ(render({"--language", "fi", "--speed", "2560", file, again}).status, 0);
    ASSERT_EQ(render({"--language", "fi", "--speed", "2560", file, twice}).status, 0);
    for (const std::string& name : entries(again)) {
        EXPECT_EQ(output_of("cmp " + shell_quoted(again + name) + " " + shell_quoted(twice + name) +
                            " && echo same"),
                  "same\n")
            << name;
    }
}

// --mirror: each page flipped left to right, for teleprompter glass, and nothing else changed.
TEST_F(RenderTest, MirrorFlipsEveryPageLeftToRight) {
    const std::string text = lines(30, "Peili");
    const std::string file = write("teksti.txt", text);
    const std::string out = (folder / "mirrored").string() + "/";
    const RenderRun run = render({"--mirror", "--language", "fi", "--speed", "2560", "--scale", "1",
                                  "--page-wait", "0.5", file, out});
    ASSERT_EQ(run.status, 0) << run.errors;
    const Presentation shown = present(text, 2560, false, 500ms);
    ASSERT_EQ(shown.prompts.size(), 2u);
    for (std::size_t page = 0; page < shown.prompts.size(); ++page) {
        int w = 0, h = 0;
        char name[32];
        std::snprintf(name, sizeof name, "page-%03zu.png", page + 1);
        EXPECT_TRUE(read_png_rgb(out + name, w, h) ==
                    rgb_of(console::mirrored(shown.prompt_pictures[page]), 1))
            << name;
    }
}

// A person's UTF-8 file with LF line ends is read as the presenter reads a FILE: each letter
// its code page 437 glyph, each LF a line end.
TEST_F(RenderTest, AUtf8FileIsDecodedAsThePresenterDecodesIt) {
    const std::string file =
        write("notes.txt", "Hyv\xC3\xA4\xC3\xA4 p\xC3\xA4iv\xC3\xA4\xC3\xA4\nW\xC3\xB6rld\n");
    const std::string out = (folder / "pages").string() + "/";
    const RenderRun run = render(
        {"--language", "fi", "--speed", "2560", "--scale", "1", "--page-wait", "0.5", file, out});
    ASSERT_EQ(run.status, 0) << run.errors;
    const Presentation shown =
        present("Hyv\x84\x84 p\x84iv\x84\x84\r\nW\x94rld\r\n", 2560, false, 500ms);
    ASSERT_EQ(shown.prompts.size(), 1u);
    int w = 0, h = 0;
    EXPECT_TRUE(read_png_rgb(out + "page-001.png", w, h) == rgb_of(shown.prompt_pictures[0], 1));
}

// Greek and Cyrillic in the page pictures, each letter its own glyph, and one line on the
// standard error for the characters that have none.
TEST_F(RenderTest, EveryScriptShowsItsGlyphsAndTheMissingOnesAreTold) {
    const std::string file = write("kielet.txt", "Καλημέρα Ωψ\nПривет, мир ĳ 中文 😀—\nשלום עולם\n");
    const std::string out = (folder / "pages").string() + "/";
    const RenderRun run = render(
        {"--language", "fi", "--speed", "2560", "--scale", "1", "--page-wait", "0.5", file, out});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors,
              "sunvarolmi-render: tekstissä " + file +
                  " on 1 merkki, jolla ei ole kuviota; se näkyy ?-merkkinä\n");  // --language fi
    int w = 0, h = 0;
    const auto rgb = read_png_rgb(out + "page-001.png", w, h);
    ASSERT_EQ(w, width);
    console::Picture picture{};
    const console::Rgb red = console::colour_table[console::red];
    for (std::size_t at = 0; at < picture.size(); ++at)
        picture[at] =
            rgb[at * 3] == red.red && rgb[at * 3 + 1] == red.green && rgb[at * 3 + 2] == red.blue
                ? console::red
                : 0;
    // The captions of a GIF hold the letters as written, those the picture cannot draw too.
    const std::string gif = (folder / "talk.gif").string();
    ASSERT_EQ(render({"--language", "fi", "--speed", "2560", "--captions", file, gif}).status, 0);
    std::ifstream in(folder / "talk.vtt");
    const std::string vtt((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(vtt.find("\nΚαλημέρα Ωψ\n"), std::string::npos) << vtt;
    EXPECT_NE(vtt.find("\nПривет, мир ĳ 中文 😀—\n"), std::string::npos) << vtt;
    EXPECT_NE(vtt.find("\nשלום עולם\n"), std::string::npos) << vtt;
    // The Hebrew line reads right to left and ends at the right edge.
    const std::u32string hebrew = U"םלוע םולש";
    for (std::size_t c = 0; c < hebrew.size(); ++c)
        EXPECT_TRUE(test_support::cell_shows(picture, 6, 71 + static_cast<int>(c),
                                             console::glyph_of_character(hebrew[c]), console::red))
            << "column " << 71 + c;

    // The ideographs take two cells each, the emoji shows `?`, the dash its console spelling.
    const std::u32string lines[] = {U"Καλημέρα Ωψ", U"Привет, мир ĳ 中文 ?-"};
    for (int i = 0; i < 2; ++i) {
        int column = 1;
        for (const char32_t c : lines[i]) {
            const console::GlyphIndex glyph = console::glyph_of_character(c);
            EXPECT_TRUE(test_support::cell_shows(picture, 4 + i, column++, glyph, console::red))
                << "row " << 4 + i << " column " << column - 1;
            if (const console::GlyphIndex right = console::right_half_of(glyph)) {
                EXPECT_TRUE(test_support::cell_shows(picture, 4 + i, column++, right, console::red))
                    << "row " << 4 + i << " column " << column - 1;
            }
        }
        EXPECT_EQ(column, i == 0 ? 12 : 22);
    }
}

// The GIF's frames, composed as a player shows them, each against the presenter's picture at
// the moment the frame comes up; the delays add up to the whole presentation.
TEST_F(RenderTest, GifFramesAreThePicturesOfTheirMoments) {
    const std::string text = "Ensimm\x84inen rivi\r\nToinen rivi\r\nTAUKO\r\nKolmas\r\n";
    const std::string file = write("teksti.txt", text);
    const std::string gif = (folder / "talk.gif").string();
    const RenderRun run = render(
        {"--language", "fi", "--speed", "1000", "--scale", "1", "--page-wait", "1", file, gif});
    ASSERT_EQ(run.status, 0) << run.errors;
    const Presentation shown = present(text, 1000, false, 1s);

    const std::string durations = output_of(
        "ffprobe -v error -select_streams v -show_entries packet=duration_time -of csv=p=0 " +
        shell_quoted(gif));
    std::vector<Nanoseconds> starts;
    Nanoseconds total{0};
    std::istringstream lines_in(durations);
    for (std::string line; std::getline(lines_in, line);) {
        starts.push_back(total);
        total += Nanoseconds(static_cast<std::int64_t>(std::llround(std::stod(line) * 1e9)));
    }
    ASSERT_GT(starts.size(), 20u);
    EXPECT_LE(std::chrono::abs(total - shown.length), 20ms);

    const std::string frames = output_of("ffmpeg -v error -i " + shell_quoted(gif) +
                                         " -fps_mode passthrough -f rawvideo -pix_fmt rgb24 -");
    const std::size_t frame_size = static_cast<std::size_t>(width * height * 3);
    ASSERT_EQ(frames.size(), frame_size * starts.size());
    int differing = 0;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::vector<std::uint8_t> got(
            frames.begin() + static_cast<long>(i * frame_size),
            frames.begin() + static_cast<long>((i + 1) * frame_size));
        if (got != rgb_of(shown.at(starts[i]), 1)) {
            ++differing;
            ADD_FAILURE() << "frame " << i << " at " << starts[i].count() / 1e6 << " ms";
            if (differing > 3) break;
        }
    }
    // Consecutive frames differ: a still picture costs one frame.
    for (std::size_t i = 1; i < starts.size(); ++i) {
        EXPECT_NE(
            frames.compare(i * frame_size, frame_size, frames, (i - 1) * frame_size, frame_size), 0)
            << i;
    }
    // The same bytes again.
    const std::string again = (folder / "again.gif").string();
    ASSERT_EQ(render({"--language", "fi", "--speed", "1000", "--scale", "1", "--page-wait", "1",
                      file, again})
                  .status,
              0);
    EXPECT_EQ(output_of("cmp " + shell_quoted(gif) + " " + shell_quoted(again) + " && echo same"),
              "same\n");
}

struct VideoCase {
    const char* name;
    const char* extension;
    const char* video_codec;
    const char* audio_codec;
};

class RenderVideoTest : public RenderTest, public ::testing::WithParamInterface<VideoCase> {};

// Length, a frame after the first line against the picture of its moment, the clicks' onsets
// against the typed passes, and the same frames on a second run.
TEST_P(RenderVideoTest, FramesAndClicksAreThePresenters) {
    const VideoCase& kind = GetParam();
    const std::string text = "Hei maailma\r\nxy\r\n";
    const std::string file = write("teksti.txt", text);
    const std::string video = (folder / (std::string("talk.") + kind.extension)).string();
    const std::vector<std::string> arguments{"--language",  "fi",  "--speed", "100", "--clicks",
                                             "--page-wait", "0.3", file,      video};
    const RenderRun run = render(arguments);
    ASSERT_EQ(run.status, 0) << run.errors;
    const Presentation shown = present(text, 100, true, 300ms);

    const std::string streams =
        output_of("ffprobe -v error -show_entries stream=codec_name,width,height -of csv=p=0 " +
                  shell_quoted(video));
    EXPECT_NE(streams.find(std::string(kind.video_codec) + ",1280,960"), std::string::npos)
        << streams;
    EXPECT_NE(streams.find(kind.audio_codec), std::string::npos) << streams;
    const double seconds = std::stod(
        output_of("ffprobe -v error -select_streams v -show_entries format=duration -of csv=p=0 " +
                  shell_quoted(video)));
    EXPECT_NEAR(seconds, shown.length.count() / 1e9, 1.0 / 30) << "one frame at most";

    // The frame halfway between the end of line 1 and the end of the text.
    Nanoseconds line_one_done{0};
    for (const auto& change : shown.changes) {
        // Line 2 is typed on text row 5: once a pixel there lights, line 1 is done.
        const auto row_five = change.picture.begin() + 4 * console::cell_height * width;
        const bool lit = std::any_of(row_five, row_five + console::cell_height * width,
                                     [](std::uint8_t pixel) { return pixel != 0; });
        if (lit && line_one_done.count() == 0) line_one_done = change.at;
    }
    ASSERT_GT(line_one_done.count(), 0);
    // The frame moment after the end of line 1, and the frame that shows there: the last one
    // that came up by then (a frame that would repeat the one before is left out).
    const std::int64_t moment_index =
        (line_one_done.count() * 30 + 999'999'999) / 1'000'000'000 + 1;
    const Nanoseconds moment(moment_index * 1'000'000'000 / 30);
    std::istringstream frame_times(
        output_of("ffprobe -v error -select_streams v -show_entries frame=pts_time -of csv=p=0 " +
                  shell_quoted(video)));
    int frame = -1;
    int count = 0;
    for (std::string line; std::getline(frame_times, line);) {
        if (line.empty() || line.front() == ',') continue;
        if (std::stod(line) <= moment.count() / 1e9 + 1e-6) frame = count;
        ++count;
    }
    ASSERT_GE(frame, 0);
    const std::string frames =
        output_of("ffmpeg -v error -i " + shell_quoted(video) + " -map 0:v -vf 'select=eq(n\\," +
                  std::to_string(frame) + ")' -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
    const std::vector<std::uint8_t> got(frames.begin(), frames.end());
    const double matching = psnr(got, rgb_of(shown.at(moment), 2));
    EXPECT_GT(matching, 40.0);
    // Closer to the picture of its moment than to any other the presentation showed.
    for (const auto& change : shown.changes) {
        if (change.picture == shown.at(moment)) continue;
        EXPECT_LT(psnr(got, rgb_of(change.picture, 2)), matching)
            << "picture at " << change.at.count() / 1e6 << " ms";
    }

    // Each pass that clicked starts a click within 1 ms of it.
    const std::vector<double> onsets = click_onsets(video);
    const std::vector<double> passes = clicking_passes(shown);
    ASSERT_GE(passes.size(), 8u);
    ASSERT_FALSE(onsets.empty());
    EXPECT_NEAR(onsets.front(), passes.front(), 0.001) << "nothing sounds before the first";
    for (const double pass : passes) {
        const auto near = std::min_element(onsets.begin(), onsets.end(), [&](double a, double b) {
            return std::abs(a - pass) < std::abs(b - pass);
        });
        EXPECT_NEAR(*near, pass, 0.001);
    }

    // The same decoded frames on a second run.
    const std::string again = (folder / (std::string("again.") + kind.extension)).string();
    std::vector<std::string> second = arguments;
    second.back() = again;
    ASSERT_EQ(render(second).status, 0);
    const auto hashes = [](const std::string& path) {
        return output_of("ffmpeg -v error -i " + shell_quoted(path) + " -map 0:v -f framemd5 -");
    };
    EXPECT_EQ(hashes(video), hashes(again));
}

// A page prompt standing long enough for the sound of its silence to be left to copies of one
// silent packet: the clicks of page 2 still start at their passes, and nothing else sounds.
TEST_P(RenderVideoTest, ClicksAfterALongSilenceKeepTheirMoments) {
    const std::string text = lines(23, "ab");  // two pages
    const std::string file = write("teksti.txt", text);
    const std::string video = (folder / (std::string("talk.") + GetParam().extension)).string();
    const RenderRun run = render({"--clicks", "--scale", "1", "--page-wait", "3", file, video});
    ASSERT_EQ(run.status, 0) << run.errors;
    const Presentation shown = present(text, 300, true, 3s);
    ASSERT_EQ(shown.prompts.size(), 2u);
    const std::vector<double> onsets = click_onsets(video);
    const std::vector<double> passes = clicking_passes(shown);
    ASSERT_GT(passes.back(), shown.prompts[0].count() / 1e9 + 3) << "no clicks on page 2";
    const auto nearest = [](const std::vector<double>& among, double moment) {
        return *std::min_element(among.begin(), among.end(), [&](double a, double b) {
            return std::abs(a - moment) < std::abs(b - moment);
        });
    };
    ASSERT_FALSE(onsets.empty());
    for (const double pass : passes) EXPECT_NEAR(nearest(onsets, pass), pass, 0.001);
    for (const double onset : onsets) EXPECT_NEAR(nearest(passes, onset), onset, 0.001);
    const double seconds = std::stod(output_of(
        "ffprobe -v error -show_entries format=duration -of csv=p=0 " + shell_quoted(video)));
    EXPECT_NEAR(seconds, shown.length.count() / 1e9, 0.05);
}

// The same talk (clicks, captions, prompts standing long enough for the sound to run ahead)
// gives the same file bytes however the threads went: two runs at once, one of them on one
// core, so that the sound thread runs at a different pace against the picture's.
TEST_P(RenderVideoTest, SameTalkSameBytes) {
    std::string text;
    for (int n = 0; n < 44; ++n) text += "Rivi " + std::to_string(n) + ": aamuna leijui usva\r\n";
    const std::string file = write("teksti.txt", text);
    const std::string one = (folder / "one.").string() + GetParam().extension;
    const std::string two = (folder / "two.").string() + GetParam().extension;
    const auto run = [&](const std::string& out) {
        std::string command = shell_quoted(SUNVAROLMI_RENDER);
        for (const char* argument : {"--scale", "1", "--clicks", "--captions", "--page-wait", "12"})
            command += std::string(" ") + argument;
        return command + " " + shell_quoted(file) + " " + shell_quoted(out);
    };
    const std::string both = "taskset -c 0 " + run(one) + " & " + run(two) + " && wait $! && cmp " +
                             shell_quoted(one) + " " + shell_quoted(two) + " && echo same";
    EXPECT_EQ(output_of("bash -c " + shell_quoted(both)), "same\n");
}

INSTANTIATE_TEST_SUITE_P(Kinds, RenderVideoTest,
                         ::testing::Values(VideoCase{"mp4", "mp4", "h264", "aac"},
                                           VideoCase{"webm", "webm", "vp9", "opus"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A key script's presses at their moments: Escape ends the presentation, and so the recording.
TEST_F(RenderTest, KeyScriptEscapeEndsTheRecording) {
    const std::string file = write("teksti.txt", lines(5, "Rivi"));
    const std::string keys = write("keys.txt", "# speed up, then leave\n0.5 Right\n1.25 Escape\n");
    const std::string gif = (folder / "short.gif").string();
    const RenderRun run = render({"--scale", "1", "--keys", keys, file, gif});
    ASSERT_EQ(run.status, 0) << run.errors;
    const double seconds = std::stod(output_of(
        "ffprobe -v error -show_entries format=duration -of csv=p=0 " + shell_quoted(gif)));
    // An ESC between the typist's passes is a talk's end in the midst of a character (a
    // signal, a closed window): the presentation ends at its moment, not at the next pass.
    EXPECT_GE(seconds, 1.24);
    EXPECT_LE(seconds, 1.25 + 0.02);

    // Held longer: the picture Escape left, half a line typed, stands 2 s more.
    const std::string held = (folder / "held.gif").string();
    ASSERT_EQ(render({"--scale", "1", "--keys", keys, "--end-hold", "2", file, held}).status, 0);
    EXPECT_NEAR(std::stod(output_of("ffprobe -v error -show_entries format=duration -of csv=p=0 " +
                                    shell_quoted(held))),
                seconds + 2, 0.02);
}

// What authors ask for: only some pages, a GIF's plays, the last picture held, every frame
// kept, and a chapter for each page.
TEST_F(RenderTest, PagesLoopsHoldFramesAndChapters) {
    const std::string text = lines(50, "Rivi");  // three pages
    const std::string file = write("teksti.txt", text);
    const Presentation shown = present(text, 2560, false, 500ms);
    ASSERT_EQ(shown.prompts.size(), 3u);
    const std::vector<std::string> common{"--language", "fi",          "--speed",
                                          "2560",       "--page-wait", "0.5"};
    const auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> arguments = common;
        arguments.insert(arguments.end(), more.begin(), more.end());
        return render(arguments);
    };
    const auto probe = [](const std::string& what, const std::string& path) {
        return output_of("ffprobe -v error " + what + " -of csv=p=0 " + shell_quoted(path));
    };

    // Pages 2 and 3 only, under their own numbers.
    const std::string out = (folder / "pages").string() + "/";
    ASSERT_EQ(with({"--scale", "1", "--pages", "2-3", file, out}).status, 0);
    EXPECT_EQ(entries(out), (std::vector<std::string>{"page-002.png", "page-003.png"}));
    int w = 0, h = 0;
    EXPECT_TRUE(read_png_rgb(out + "page-002.png", w, h) == rgb_of(shown.prompt_pictures[1], 1));

    // Page 2 as a video: from its first picture (ENTER on page 1's prompt) to the end of its
    // prompt's wait, then held 1.5 s; every frame on the grid kept; its one chapter.
    const std::string page_two = (folder / "page-two.mp4").string();
    ASSERT_EQ(
        with({"--pages", "2", "--end-hold", "1.5", "--constant-frame-rate", file, page_two}).status,
        0);
    const double page_two_seconds = (shown.prompts[1] - shown.prompts[0]).count() / 1e9 + 1.5;
    EXPECT_NEAR(std::stod(probe("-show_entries format=duration", page_two)), page_two_seconds,
                2.0 / 30);
    const int frames = std::stoi(
        probe("-select_streams v -count_frames -show_entries stream=nb_read_frames", page_two));
    EXPECT_NEAR(frames, page_two_seconds * 30, 1.0);
    // Its one chapter lasts the whole video.
    const std::string page_two_chapter =
        probe("-show_entries chapter=start_time,end_time:chapter_tags=title", page_two);
    double chapter_start = -1, chapter_end = -1;
    char title[32] = {};
    ASSERT_EQ(std::sscanf(page_two_chapter.c_str(), "%lf,%lf,%31[^\n]", &chapter_start,
                          &chapter_end, title),
              3)
        << page_two_chapter;
    EXPECT_EQ(chapter_start, 0.0);
    EXPECT_NEAR(chapter_end, page_two_seconds, 0.001);
    EXPECT_STREQ(title, "Sivu 2");  // the chapters speak the language too

    // The whole text in WebM: a chapter for each page, at its start.
    const std::string whole = (folder / "whole.webm").string();
    ASSERT_EQ(with({"--scale", "1", file, whole}).status, 0);
    std::istringstream chapters(
        probe("-show_entries chapter=start_time:chapter_tags=title", whole));
    int page = 0;
    for (std::string line; std::getline(chapters, line);) {
        ++page;
        double at = -1;
        char name[32] = {};
        ASSERT_EQ(std::sscanf(line.c_str(), "%lf,%31[^\n]", &at, name), 2) << line;
        const double wanted = page == 1 ? 0.0 : (shown.prompts[page - 2] + 500ms).count() / 1e9;
        EXPECT_NEAR(at, wanted, 1e-6) << line;
        EXPECT_EQ(std::string(name), "Sivu " + std::to_string(page));
    }
    EXPECT_EQ(page, 3);

    // A GIF's plays: the looping extension counts the plays after the first; one play has none.
    const struct {
        std::vector<std::string> loop;
        std::string extension;
    } plays[] = {
        {{}, std::string("NETSCAPE2.0\x03\x01\x00\x00\x00", 16)},
        {{"--loop", "3"}, std::string("NETSCAPE2.0\x03\x01\x02\x00\x00", 16)},
        {{"--loop", "1"}, ""},
    };
    for (const auto& play : plays) {
        const std::string gif = (folder / "plays.gif").string();
        std::vector<std::string> more = play.loop;
        more.insert(more.end(), {"--scale", "1", "--pages", "1", file, gif});
        ASSERT_EQ(with(more).status, 0);
        std::ifstream in(gif, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        const std::size_t at = bytes.find("NETSCAPE2.0");
        if (play.extension.empty()) {
            EXPECT_EQ(at, std::string::npos);
        } else {
            ASSERT_NE(at, std::string::npos);
            EXPECT_EQ(bytes.substr(at, play.extension.size()), play.extension);
        }
    }
}

// Each line of text a caption, from its typing to the end of its page (here the end of the
// recording), in a WebVTT file named after the GIF; its letters as written, its markup escaped.
TEST_F(RenderTest, CaptionsBesideTheGif) {
    const std::string text = "P\x84iv\x84\x84 <teksti> & muuta\r\nToinen\r\n";
    const std::string file = write("teksti.txt", text);
    const std::string gif = (folder / "talk.gif").string();
    const RenderRun run =
        render({"--speed", "2560", "--scale", "1", "--page-wait", "1", "--captions", file, gif});
    ASSERT_EQ(run.status, 0) << run.errors;
    const Presentation shown = present(text, 2560, false, 1s);
    std::ifstream in(folder / "talk.vtt");
    const std::string vtt((std::istreambuf_iterator<char>(in)), {});
    int h1 = 0, m1 = 0, s1 = 0, ms1 = 0, h2 = 0, m2 = 0, s2 = 0, ms2 = 0;
    char first[64] = {};
    ASSERT_EQ(std::sscanf(vtt.c_str(), "WEBVTT\n\n%d:%d:%d.%d --> %d:%d:%d.%d\n%63[^\n]", &h1, &m1,
                          &s1, &ms1, &h2, &m2, &s2, &ms2, first),
              9)
        << vtt;
    EXPECT_STREQ(first, "P\xC3\xA4iv\xC3\xA4\xC3\xA4 &lt;teksti&gt; &amp; muuta");
    // The line's first character shows one delay unit (7.8 ms at 2560) after its typing starts.
    Nanoseconds first_shown{0};
    for (const auto& change : shown.changes) {
        const auto row_four = change.picture.begin() + 3 * console::cell_height * width;
        if (std::any_of(row_four, row_four + console::cell_height * width,
                        [](std::uint8_t pixel) { return pixel != 0; })) {
            first_shown = change.at;
            break;
        }
    }
    const double start = s1 + ms1 / 1000.0 + 60.0 * m1;
    EXPECT_NEAR(start, first_shown.count() / 1e9 - 0.0078, 0.0015);
    EXPECT_NEAR(s2 + ms2 / 1000.0 + 60.0 * m2, shown.length.count() / 1e9, 0.0015);
    EXPECT_NE(vtt.find("\nToinen\n"), std::string::npos) << vtt;
    EXPECT_EQ(std::count(vtt.begin(), vtt.end(), '>'), 2) << "two cues, no markup: " << vtt;
}

// In a video the captions are a subtitle track too: mov_text in MP4 (each stretch showing the
// lines typed by then, one under the other), WebVTT in WebM; and the .vtt file beside it. Each
// track holds the characters as typed: WebVTT's markup escaped, ASS's never read.
TEST_F(RenderTest, CaptionsAsTheVideosSubtitleTrack) {
    const std::string typed = "C:\\new\\N {x} & <i>i</i> <c.yellow>y</c>";
    const std::string file = write("teksti.txt", "Ensimm\x84inen\r\nToinen\r\n" + typed + "\r\n");
    const struct {
        const char* extension;
        const char* codec;
    } kinds[] = {{"mp4", "mov_text"}, {"webm", "webvtt"}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.extension);
        const std::string video = (folder / (std::string("talk.") + kind.extension)).string();
        const RenderRun run = render(
            {"--speed", "2560", "--scale", "1", "--page-wait", "1", "--captions", file, video});
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_TRUE(fs::exists(folder / "talk.vtt"));
        const std::string streams = output_of(
            "ffprobe -v error -show_entries stream=codec_name -of csv=p=0 " + shell_quoted(video));
        EXPECT_NE(streams.find(kind.codec), std::string::npos) << streams;
        const std::string track =
            output_of("ffmpeg -v error -i " + shell_quoted(video) + " -map 0:s -f webvtt -");
        EXPECT_NE(track.find("Ensimm\xC3\xA4inen"), std::string::npos) << track;
        EXPECT_NE(track.find("Toinen"), std::string::npos) << track;
        // The samples as the container holds them.
        const std::string samples =
            output_of("ffmpeg -v error -i " + shell_quoted(video) + " -map 0:s -c copy -f data -");
        const std::string held =
            std::string(kind.extension) == "mp4"
                ? typed
                : "C:\\new\\N {x} &amp; &lt;i&gt;i&lt;/i&gt; &lt;c.yellow&gt;y&lt;/c&gt;";
        EXPECT_NE(samples.find(held), std::string::npos) << samples;
    }
}

struct BadInput {
    const char* name;
    // "FILE", "KEYS" and "OUT/" stand for the test's own; "KEYS=LINES" is KEYS holding LINES.
    std::vector<std::string> arguments;
    const char* reason;  // a part of the one line on standard error
};

class RenderBadInputTest : public RenderTest, public ::testing::WithParamInterface<BadInput> {};

TEST_P(RenderBadInputTest, OneLineAndStatusTwo) {
    const std::string file = write("teksti.txt", "Rivi\r\n");
    const std::string keys = write("keys.txt", "1 Return\nsoon Escape\n");
    std::vector<std::string> arguments;
    for (const std::string& argument : GetParam().arguments) {
        if (argument == "FILE") {
            arguments.push_back(file);
        } else if (argument == "KEYS") {
            arguments.push_back(keys);
        } else if (argument.starts_with("KEYS=")) {
            arguments.push_back(write("keys.txt", argument.substr(5)));
        } else if (argument.starts_with("OUT/")) {
            arguments.push_back((folder / argument.substr(4)).string());
        } else {
            arguments.push_back(argument);
        }
    }
    const RenderRun run = render(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.errors.find(GetParam().reason), std::string::npos) << run.errors;
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    // Names and values written out, so the terminal takes no command from them.
    EXPECT_TRUE(std::none_of(run.errors.begin(), run.errors.end() - 1, [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    })) << run.errors;
    EXPECT_EQ(entries(folder), (std::vector<std::string>{"keys.txt", "teksti.txt"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RenderBadInputTest,
    ::testing::Values(
        BadInput{"unknown_option", {"--colour", "FILE", "OUT/a.gif"}, "unknown option '--colour'"},
        BadInput{"speed_too_low", {"--speed", "10", "FILE", "OUT/a.gif"}, "--speed"},
        BadInput{"scale_not_a_number", {"--scale", "big", "FILE", "OUT/a.gif"}, "--scale"},
        BadInput{"page_wait_negative", {"--page-wait", "-1", "FILE", "OUT/a.gif"}, "--page-wait"},
        BadInput{"no_output", {"FILE"}, "FILE and OUTPUT"},
        BadInput{"unknown_kind", {"FILE", "OUT/a.avi"}, "neither a folder"},
        BadInput{"missing_file", {"OUT/none.txt", "OUT/a.gif"}, "No such file"},
        BadInput{"device", {"/dev/zero", "OUT/a.gif"}, "/dev/zero: not a regular file"},
        BadInput{"folder_without_text", {"/", "OUT/a.gif"}, "/: no teksti.txt in it"},
        BadInput{"unwritable_output", {"FILE", "OUT/no/such/a.mp4"}, "No such file"},
        BadInput{"bad_key_script", {"--keys", "KEYS", "FILE", "OUT/a.gif"}, "line 2: bad time"},
        BadInput{"endless_key_script",
                 {"--keys", "/dev/zero", "FILE", "OUT/a.gif"},
                 "/dev/zero: longer than 1024 KiB"},
        BadInput{"key_script_a_folder", {"--keys", "OUT/", "FILE", "OUT/a.gif"}, "Is a directory"},
        BadInput{"key_time_past_a_day",
                 {"--keys", "KEYS=1 Return\n999999999 Escape\n", "FILE", "OUT/a.mp4"},
                 "line 2: time '999999999' is past a day (86400 seconds)"},
        // The encoders' memory stays bounded: VP9's grows with the picture, 5.7 GB at 16.
        BadInput{"scale_too_large_for_a_webm",
                 {"--scale", "16", "FILE", "OUT/a.webm"},
                 "--scale 16 is too large for a WebM video: at most 6 (3840x2880)"},
        BadInput{"scale_too_large_for_an_mp4",
                 {"FILE", "OUT/a.mp4", "--scale", "11"},
                 "--scale 11 is too large for an MP4 video: at most 10 (6400x4800)"},
        BadInput{"page_wait_over_a_day",
                 {"--page-wait", "86400.5", "FILE", "OUT/a.gif"},
                 "--page-wait wants seconds up to a day"},
        BadInput{"control_bytes_in_a_name",
                 {"OUT/\x1b]0;pwned\a", "OUT/a.gif"},
                 "\\033]0;pwned\\a: No such file"},
        BadInput{"line_break_in_a_value", {"--speed", "1\n2", "FILE", "OUT/a.gif"}, "not '1\\n2'"},
        BadInput{"pages_zero", {"--pages", "0", "FILE", "OUT/a.gif"}, "--pages wants"},
        BadInput{"pages_backwards", {"--pages", "5-2", "FILE", "OUT/a.gif"}, "--pages wants"},
        BadInput{"pages_beyond_the_text",
                 {"--pages", "3-4", "FILE", "OUT/a.gif"},
                 "--pages: the text has no page 3 (it ends on page 1)"},
        BadInput{"loop_zero", {"--loop", "0", "FILE", "OUT/a.gif"}, "--loop wants"},
        BadInput{"loop_for_a_video", {"--loop", "2", "FILE", "OUT/a.mp4"}, "--loop is for a GIF"},
        BadInput{"end_hold_not_seconds",
                 {"--end-hold", "soon", "FILE", "OUT/a.gif"},
                 "--end-hold wants"},
        BadInput{"end_hold_for_pages",
                 {"--end-hold", "1", "FILE", "OUT/pages/"},
                 "--end-hold is for a GIF or a video"},
        BadInput{"captions_for_pages",
                 {"--captions", "FILE", "OUT/pages/"},
                 "--captions is for a GIF or a video"},
        BadInput{"constant_frame_rate_for_a_gif",
                 {"--constant-frame-rate", "FILE", "OUT/a.gif"},
                 "--constant-frame-rate is for a video"},
        BadInput{"live_to_another_scheme",
                 {"--live", "--keys", "KEYS", "FILE", "http://127.0.0.1/live"},
                 "--live sends to an rtmp:// or srt:// URL or an .m3u8 playlist, not "
                 "'http://127.0.0.1/live'"},
        BadInput{"stream_without_live",
                 {"--keys", "KEYS", "FILE", "rtmp://127.0.0.1/live/x"},
                 "is a live stream: it wants --live"},
        BadInput{"live_without_keys", {"--live", "FILE", "OUT/a.m3u8"}, "--live wants"},
        BadInput{"live_server_not_there",
                 {"--live", "--keys", "KEYS", "FILE", "rtmp://127.0.0.1:1/live/x"},
                 "rtmp://127.0.0.1:1/live/x: cannot reach the server: Connection refused"},
        // The playlist already begun goes with its segment.
        BadInput{"live_key_that_is_none",
                 {"--live", "--keys", "KEYS=1 Return\nsoon Escape\n", "FILE", "OUT/a.m3u8"},
                 "line 2: bad time 'soon'"},
        BadInput{"live_playlist_in_no_folder",
                 {"--live", "--keys", "KEYS", "FILE", "OUT/no/such/a.m3u8"},
                 "a.m3u8: cannot write: No such file"}),
    [](const auto& info) { return std::string(info.param.name); });

// What a run reads is never what it writes, under whatever name (a link, another path): an
// OUTPUT or a captions file that is the text or the key script is refused, status 2, and the
// file stays as it was.
TEST_F(RenderTest, WhatItReadsIsNeverWhatItWrites) {
    const std::string text = "Rivi\r\n";
    const std::string keys = "1 Escape\n";
    const struct {
        const char* name;
        std::vector<std::string> arguments;  // in the test's folder
        const char* reason;
    } cases[] = {
        {"output_is_the_text", {"same.gif", "same.gif"}, "same.gif: OUTPUT is the text"},
        {"output_is_the_text_by_another_path",
         {"texts/teksti.gif", "texts/../texts/teksti.gif"},
         "OUTPUT is the text"},
        {"output_is_a_link_to_the_text", {"same.gif", "link.mp4"}, "OUTPUT is the text"},
        {"output_is_the_key_script",
         {"--keys", "keys.webm", "same.gif", "keys.webm"},
         "OUTPUT is the key script"},
        {"captions_file_is_the_text",
         {"--captions", "talk.vtt", "talk.gif"},
         "talk.vtt: the captions file is the text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        fs::create_directories(folder / "texts");
        write("same.gif", text);
        write("talk.vtt", text);
        write("texts/teksti.gif", text);
        write("keys.webm", keys);
        fs::create_symlink(folder / "same.gif", folder / "link.mp4");
        std::vector<std::string> arguments;
        for (const std::string& argument : c.arguments) {
            arguments.push_back(argument.starts_with("--") ? argument
                                                           : (folder / argument).string());
        }
        const RenderRun run = render(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.errors.find(c.reason), std::string::npos) << run.errors;
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
        for (const char* name : {"same.gif", "talk.vtt", "texts/teksti.gif"}) {
            EXPECT_EQ(output_of("cat " + shell_quoted((folder / name).string())), text) << name;
        }
        EXPECT_EQ(output_of("cat " + shell_quoted((folder / "keys.webm").string())), keys);
    }
}

// An option may follow the files, as the presenter takes it; a key script's last line cut off
// (the recording's disk filled) is left out with a line, the talk replayed up to it.
TEST_F(RenderTest, OptionsAfterTheFilesAndACutLastLine) {
    const std::string file = write("teksti.txt", lines(3, "Rivi"));
    const std::string keys = write("keys.txt", "0.5 Escape\n1 Esc");
    const std::string gif = (folder / "short.gif").string();
    const RenderRun run = render({"--keys", keys, file, gif, "--scale", "1", "--speed", "2560"});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "sunvarolmi-render: " + keys + ": line 2 is cut off and left out\n");
    int png_width = 0, png_height = 0;
    const std::string frame = (folder / "frame.png").string();
    output_of("ffmpeg -v error -i " + shell_quoted(gif) + " -frames:v 1 " + shell_quoted(frame));
    read_png_rgb(frame, png_width, png_height);
    EXPECT_EQ(png_width, width) << "--scale 1 after the files";
    const double seconds = std::stod(output_of(
        "ffprobe -v error -show_entries format=duration -of csv=p=0 " + shell_quoted(gif)));
    EXPECT_NEAR(seconds, 0.5, 0.03);
}

// Only a regular file, or a folder's regular teksti.txt, is read: a FIFO is refused at once
// (not waited for), an empty folder and one that may not be listed (when not run by root) as
// well, with status 2 and nothing written.
TEST_F(RenderTest, WhatCantBeReadIsRefusedBeforeAnyOutput) {
    const fs::path texts = folder / "texts";
    fs::create_directories(texts / "empty");
    fs::create_directories(texts / "locked");
    fs::permissions(texts / "locked", fs::perms::none);
    ASSERT_EQ(mkfifo((texts / "fifo").c_str(), 0600), 0);
    const struct {
        const char* name;
        std::string reason;
    } cases[] = {
        {"fifo", "fifo: not a regular file"},
        {"empty", "empty: no teksti.txt in it"},
        {"locked", getuid() == 0 ? "locked: no teksti.txt in it" : "locked: Permission denied"},
    };
    for (const auto& c : cases) {
        const RenderRun run = render({(texts / c.name).string(), (folder / "a.gif").string()});
        EXPECT_EQ(run.status, 2) << c.name;
        EXPECT_EQ(run.errors, "sunvarolmi-render: " + (texts / c.reason).string() + "\n");
        EXPECT_FALSE(fs::exists(folder / "a.gif")) << c.name;
    }
    fs::permissions(texts / "locked", fs::perms::owner_all);
}

// A disk that fills up on the way (the file size limit fails writes as a full disk does): status
// 1, and nothing under the name, nor any temporary file beside it.
TEST_F(RenderTest, WriteFailingOnTheWayLeavesNothing) {
    const std::string file = write("teksti.txt", lines(30, "Rivi rivin per\x84\x84n"));
    for (const char* name : {"big.gif", "big.mp4"}) {
        const RenderRun run = render({"--speed", "2560", file, (folder / name).string()},
                                     "trap '' XFSZ; ulimit -f 8; ");
        EXPECT_EQ(run.status, 1) << name << ": " << run.errors;
        EXPECT_NE(run.errors.find("File too large"), std::string::npos) << run.errors;
        EXPECT_EQ(entries(folder), std::vector<std::string>{"teksti.txt"}) << name;
    }
}

// A folder of pages that can't be written is refused before the presentation starts.
TEST_F(RenderTest, AReadOnlyFolderIsStatusTwo) {
    const std::string file = write("teksti.txt", "Rivi\r\n");
    fs::path pages = folder / "pages";
    fs::create_directory(pages);
    fs::permissions(pages, fs::perms::owner_read | fs::perms::owner_exec);
    // Permissions bind no one running as root: there, a file system that takes no new files.
    if (geteuid() == 0) pages = "/sys";
    const RenderRun run = render({file, pages.string() + "/"});
    fs::permissions(folder / "pages", fs::perms::owner_all);
    EXPECT_EQ(run.status, 2) << run.errors;
    // (/sys is mounted read-only in some containers, which says so instead.)
    EXPECT_TRUE(run.errors.find(pages.string() + "/: Permission denied\n") != std::string::npos ||
                run.errors.find(pages.string() + "/: Read-only file system\n") != std::string::npos)
        << run.errors;
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
}

// Rendering again into a folder of pages leaves only the new text's pages there; files of other
// names stay.
TEST_F(RenderTest, AFolderUsedAgainHoldsOnlyTheNewPages) {
    const std::string pages = (folder / "pages").string() + "/";
    const std::string three = write("three.txt", lines(50, "Rivi"));
    ASSERT_EQ(render({"--speed", "2560", "--scale", "1", "--page-wait", "0", three, pages}).status,
              0);
    ASSERT_EQ(entries(pages).size(), 3u);
    write("pages/page-1.png", "mine");
    write("pages/notes.txt", "mine");
    const std::string one = write("one.txt", "Rivi\r\n");
    ASSERT_EQ(render({"--speed", "2560", "--scale", "1", "--page-wait", "0", one, pages}).status,
              0);
    EXPECT_EQ(entries(pages),
              (std::vector<std::string>{"notes.txt", "page-001.png", "page-1.png"}));
}

// Starts the renderer as a process of its own, its standard error dropped.
pid_t start_render(const std::vector<std::string>& arguments) {
    std::vector<std::string> words{SUNVAROLMI_RENDER};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    const int failed =
        posix_spawn(&child, words.front().c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? child : -1;
}

// The temporary files under `where`, any depth, in order of their names. A renderer may be
// adding and removing files meanwhile.
std::vector<std::string> parts_under(const fs::path& where) {
    std::vector<std::string> parts;
    std::error_code error;
    for (auto entry = fs::recursive_directory_iterator(where, error);
         !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.find(".part-") != std::string::npos) parts.push_back(name);
    }
    std::sort(parts.begin(), parts.end());
    return parts;
}

// Waits (at most 30 s) until the renderer has a temporary file under `where`.
bool part_appears(const fs::path& where) {
    for (int look = 0; look < 6000; ++look) {
        if (!parts_under(where).empty()) return true;
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

// A text that takes the renderer a few seconds.
std::string long_text() { return lines(3000, "Rivi jonka kirjoittaminen kest\x84\x84 hetken"); }

// Ctrl+C, kill and a closed terminal in the middle of a render: its temporary files go, and the
// signal ends it (the shell's status 128 + n).
TEST_F(RenderTest, AnEndingSignalTakesTheTemporaryFilesAlong) {
    const std::string file = write("teksti.txt", long_text());
    const struct {
        int signal_number;
        const char* output;
        std::vector<std::string> options;
    } cases[] = {
        {SIGINT, "talk.mp4", {}},
        {SIGTERM, "talk.gif", {"--scale", "4"}},
        {SIGHUP, "pages/", {"--scale", "8"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"--speed", "2560", "--page-wait", "0.1", file,
                                           (folder / c.output).string()});
        const pid_t child = start_render(arguments);
        ASSERT_GT(child, 0);
        ASSERT_TRUE(part_appears(folder)) << c.output;
        kill(child, c.signal_number);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal_number)
            << c.output << ": status " << status;
        EXPECT_EQ(parts_under(folder), std::vector<std::string>{}) << c.output;
        fs::remove_all(folder / "pages");
    }
}

// A live render asked to end by a signal ends its talk where the video is: the playlist is
// marked as ended, with its segments whole, and the status still names the signal.
TEST_F(RenderTest, ALiveRenderEndsWholeOnASignal) {
    const std::string file = write("teksti.txt", long_text());
    const fs::path keys = folder / "keys.fifo";
    ASSERT_EQ(mkfifo(keys.c_str(), 0600), 0);
    const fs::path playlist = folder / "talk.m3u8";
    const pid_t child = start_render(
        {"--speed", "2560", "--live", "--keys", keys.string(), file, playlist.string()});
    ASSERT_GT(child, 0);
    const int talk = open(keys.c_str(), O_WRONLY | O_CLOEXEC);  // as the renderer reads it
    ASSERT_GE(talk, 0);
    constexpr std::string_view heading = "# The keys of a talk\n";
    ASSERT_EQ(::write(talk, heading.data(), heading.size()), static_cast<ssize_t>(heading.size()));
    for (int tries = 0; tries < 300 && !fs::exists(playlist); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(fs::exists(playlist));
    kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(talk);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
    std::ifstream read(playlist);
    const std::string text((std::istreambuf_iterator<char>(read)), {});
    EXPECT_TRUE(text.ends_with("#EXT-X-ENDLIST\n")) << text;
    for (const std::string& name : entries(folder)) {
        EXPECT_FALSE(name.ends_with(".tmp")) << name;
    }
}

// After a SIGKILL the parts stay; the next render to the same output takes away those of its own
// name whose renderer has ended, and no others.
TEST_F(RenderTest, TheNextRunRemovesTheStalePartsOfItsOwnName) {
    const std::string file = write("teksti.txt", long_text());
    const std::string video = (folder / "talk.mp4").string();
    const pid_t killed = start_render({"--speed", "2560", file, video});
    ASSERT_GT(killed, 0);
    ASSERT_TRUE(part_appears(folder));
    kill(killed, SIGKILL);
    waitpid(killed, nullptr, 0);
    ASSERT_EQ(parts_under(folder).size(), 1u);
    // A render still running (this process stands for it), and another output's part.
    const std::string running = ".talk.mp4.part-" + std::to_string(getpid()) + "-0";
    const std::string other = ".other.mp4.part-" + std::to_string(killed) + "-0";
    write(running, "");
    write(other, "");
    fs::create_directory(folder / "pages");
    const std::string stale_page = ".page-002.png.part-" + std::to_string(killed) + "-3";
    write("pages/" + stale_page, "");
    const std::string small = write("small.txt", "Rivi\r\n");
    ASSERT_EQ(render({"--speed", "2560", "--page-wait", "0", small, video}).status, 0);
    EXPECT_EQ(parts_under(folder), (std::vector<std::string>{other, stale_page, running}));
    ASSERT_EQ(
        render({"--speed", "2560", "--page-wait", "0", small, (folder / "pages/").string()}).status,
        0);
    EXPECT_EQ(entries(folder / "pages"), std::vector<std::string>{"page-001.png"});
}

// A prompt standing for hours costs the video one frame, and its silence almost nothing: well
// within an address space of 500 MB (it took 1.4 GB). The GIF splits the wait into frames only
// as its 16-bit delays ask.
TEST_F(RenderTest, ALongPageWaitCostsNothingForItsLength) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer reserves more address space than the limit";
#endif
    const std::string file = write("teksti.txt", "Rivi\r\n");
    const double hours = present("Rivi\r\n", 2560, false, 14400s).length.count() / 1e9;
    const double day = present("Rivi\r\n", 2560, false, 86400s).length.count() / 1e9;
    for (const char* name : {"long.mp4", "long.webm"}) {
        const std::string video = (folder / name).string();
        const RenderRun run =
            render({"--speed", "2560", "--page-wait", "14400", file, video}, "ulimit -v 500000; ");
        ASSERT_EQ(run.status, 0) << name << ": " << run.errors;
        const double seconds = std::stod(output_of(
            "ffprobe -v error -show_entries format=duration -of csv=p=0 " + shell_quoted(video)));
        EXPECT_NEAR(seconds, hours, 0.05) << name;
        fs::remove(video);
    }
    const std::string gif = (folder / "long.gif").string();
    ASSERT_EQ(render({"--speed", "2560", "--scale", "1", "--page-wait", "86400", file, gif},
                     "ulimit -v 500000; ")
                  .status,
              0);
    std::istringstream delays(output_of(
        "ffprobe -v error -show_entries packet=duration_time -of csv=p=0 " + shell_quoted(gif)));
    int longest = 0;
    double total = 0;
    for (std::string line; std::getline(delays, line);) {
        total += std::stod(line);
        if (std::stod(line) > 655) ++longest;
    }
    EXPECT_EQ(longest, 131);  // 86,400 s in delays of 655.35 s
    EXPECT_NEAR(total, day, 0.02);
}

TEST_F(RenderTest, ItsLinesSpeakTheRunsLanguage) {
    const std::string file = write("talk.txt", lines(3, "Rivi"));
    const std::string missing = (folder / "puuttuu.txt").string();
    const std::string out = (folder / "pages").string() + "/";
    const std::string from_environment = "unset LANGUAGE; export LC_ALL= LANG=";
    struct Case {
        std::string before;
        std::vector<std::string> arguments;
        int status;
        std::string line;
    };
    const Case cases[] = {
        {"",
         {"--language", "de", "--speed", "x", file, out},
         2,
         "--speed erwartet eine ganze Zahl von 50 bis 2560, nicht 'x' "
         "(siehe sunvarolmi-render --help)"},
        {from_environment + "fr_FR.UTF-8; ",
         {missing, out},
         2,
         missing + ": Aucun fichier ou dossier de ce nom"},
        {"",
         {"--language", "ru", "--pages", "9", file, out},
         2,
         "--pages: в тексте нет страницы 9 (он кончается на странице 1)"},
        {from_environment + "sv_SE.UTF-8; ",
         {"--loop", "3", file, out},
         2,
         "--loop gäller en GIF (se sunvarolmi-render --help)"},
        {from_environment + "fi_FI.UTF-8; ",
         {file, (folder / "talk.txt.png").string()},
         2,
         "KOHDE '" + (folder / "talk.txt.png").string() +
             "' ei ole kansio eikä .gif-, .mp4- tai .webm-tiedosto "
             "(katso sunvarolmi-render --help)"},
        // No catalogue for the language: English; the names and numbers never change.
        {"",
         {"--language", "pt_BR", "--fps", "0", file, out},
         2,
         "--fps wants a whole number from 1 to 120, not '0' (see sunvarolmi-render --help)"},
    };
    for (const Case& test : cases) {
        const RenderRun run = render(test.arguments, test.before);
        EXPECT_EQ(run.status, test.status) << test.line;
        EXPECT_EQ(run.errors, "sunvarolmi-render: " + test.line + "\n");
    }
    EXPECT_EQ(output_of("LANGUAGE=es " + shell_quoted(SUNVAROLMI_RENDER) + " --help | head -n 2"),
              "Uso: sunvarolmi-render [OPCIONES] ARCHIVO SALIDA\n"
              "Teclea ARCHIVO como lo presenta sunvarolmi, con un reloj virtual, y escribe lo\n");
}

TEST(RenderCommandLine, HelpAndVersion) {
    EXPECT_EQ(output_of(shell_quoted(SUNVAROLMI_RENDER) + " --version"), "sunvarolmi-render 1.0\n");
    for (const char* help : {" --help", " -h"}) {
        EXPECT_NE(
            output_of(shell_quoted(SUNVAROLMI_RENDER) + help).find("Usage: sunvarolmi-render"),
            std::string::npos)
            << help;
    }
    // Into a full disk, or with the standard output closed: the write and the close are checked.
    for (const char* request : {"--help", "--version"}) {
        for (const char* into : {">/dev/full", ">&-"}) {
            const std::string said = output_of(
                "bash -c " + shell_quoted(shell_quoted(SUNVAROLMI_RENDER) + " " + request +
                                          " 2>&1 " + into + " || echo \"status $?\""));
            EXPECT_TRUE(said.starts_with("sunvarolmi-render: write error: ")) << request << into;
            EXPECT_EQ(said.substr(said.find('\n') + 1), "status 1\n") << request << into << said;
        }
    }
}

}  // namespace
