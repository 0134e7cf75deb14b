/*
 * Renders one presentation by running the presenter on a virtual clock and passing its pictures
 * and sound through a chain of Recording objects to the output. run_render checks the inputs,
 * reads the key script, opens the output, plays the talk and then finishes the file. With a
 * progress line the talk is played twice, the first time into a recording that keeps nothing, to
 * learn the length and the number of pages. The order matters: inputs are compared with outputs
 * before old files are removed, and chapters and captions are set before the output is finished.
 * Failures found here leave as RenderFailure, with a reason and a number: 2 for input or output
 * that can't be used, 1 for trouble once the rendering is under way.
 */
#include "render/render_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "backends/headless/headless_display.h"
#include "common/language_in_use.h"
#include "common/message_text.h"
#include "console/terminal_port.h"
#include "output/output_file.h"
#include "presenter/key_script.h"
#include "presenter/presenter.h"
#include "presenter/records.h"
#include "render/captions.h"
#include "render/gif_writer.h"
#include "render/mirror_recording.h"
#include "render/page_range.h"
#include "render/page_recording.h"
#include "render/recording_clock.h"
#include "render/text_file.h"
#include "render/video_output.h"

namespace render {
namespace {

// What the presenter writes to its terminal: only a fatal end writes anything.
class KeptTerminal final : public console::TerminalPort {
public:
    // play reads this after the presenter returns; text in it means that the presenter stopped on
    // an error.
    std::string output;
    void write_output(std::string_view text) override { output += text; }
    // The answers of a run without a terminal: no method here waits for a key, so a render can't
    // hang on a keyboard.
    bool input_and_output_are_terminals() override { return false; }
    void discard_typed_keys() override {}
    void wait_for_terminal_key() override {}
};

// Drops pictures and sound and counts prompts. The first play in run_render uses it, and the count
// becomes the number of pages in the progress line.
class NoRecording final : public Recording {
public:
    int prompts = 0;
    void show(console::Nanoseconds, console::Nanoseconds, const console::Picture&, bool) override {}
    void sound(std::span<const std::int16_t>) override {}
    void silence(std::int64_t) override {}
    void prompt(const console::Picture&, bool) override { ++prompts; }
};

// Passes everything on, and keeps a progress line on standard error up to date.
class ProgressRecording final : public Recording {
public:
    // Holds a reference, so inner must outlive this object. Pages and length come from the earlier
    // play and serve the display alone.
    ProgressRecording(Recording& inner, int pages, console::Nanoseconds length)
        : inner_(inner), pages_(pages), length_(length) {}
    // The forced draw shows the final state, which the limit on redraws may have held back. The
    // line break then gives whatever is printed next a line of its own, also when an exception
    // ends the play; if nothing was drawn, nothing is written.
    ~ProgressRecording() override {
        if (!drawn_) return;
        draw(true);
        std::fputs("\n", stderr);
    }
    void show(console::Nanoseconds from, console::Nanoseconds to, const console::Picture& picture,
              bool changed) override {
        inner_.show(from, to, picture, changed);
        // The end of the latest picture is the position in the talk that the bar is measured by.
        at_ = to;
        draw(false);
    }
    void sound(std::span<const std::int16_t> samples) override { inner_.sound(samples); }
    void silence(std::int64_t samples) override { inner_.silence(samples); }
    // Passed on so that the real output decides about sound; without this override the answer of
    // the base class would hide it.
    bool wants_sound() const override { return inner_.wants_sound(); }
    void prompt(const console::Picture& picture, bool last) override {
        inner_.prompt(picture, last);
        ++pages_done_;
        // The last prompt is drawn without regard to the time limit, so its page count shows at
        // once.
        draw(last);
    }
    void end(const console::Picture& picture) override { inner_.end(picture); }

private:
    static std::string clock_text(double seconds) {
        // Cuts off the fraction and has no hours: 75.9 seconds give 1:15, and 3700 seconds give
        // 61:40.
        const long whole = static_cast<long>(seconds);
        char text[32];
        std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
        return text;
    }

    void draw(bool force) {
        const auto now = std::chrono::steady_clock::now();
        // At most some ten drawings a second, as show may be called far more often than a terminal
        // needs. The first drawing and the forced ones pass.
        if (!force && drawn_ && now - last_draw_ < std::chrono::milliseconds(100)) return;
        last_draw_ = now;
        drawn_ = true;
        // A length of zero counts as done, which avoids a division by zero, and min keeps the bar
        // within its width should the position pass the expected length.
        const double done = length_.count() > 0
                                ? std::min(1.0, static_cast<double>(at_.count()) /
                                                    static_cast<double>(length_.count()))
                                : 1.0;
        constexpr int bar_width = 24;
        // Rounds down, so the bar is full just when done reaches 1. At 30 of 120 seconds done is
        // 0.25, which fills 6 of the 24 places.
        const int filled = static_cast<int>(done * bar_width);
        const double spent = std::chrono::duration<double>(now - start_).count();
        // Assumes the rest goes as fast as the part already done: 10 seconds spent at 0.25 leave
        // 10 * 0.75 / 0.25 = 30 seconds. At the very start there is no rate yet, and 0 is shown.
        const double left = done > 0 ? spent * (1.0 - done) / done : 0.0;
        const std::string line = common::message(
            "page %s/%s  %s/%s  %s left",
            {std::to_string(pages_done_), std::to_string(pages_), clock_text(at_.count() / 1e9),
             clock_text(length_.count() / 1e9), clock_text(left)});
        // The carriage return without a line break writes each state over the one before it.
        std::fprintf(
            stderr, "\r[%s%s] %s ", std::string(static_cast<std::size_t>(filled), '#').c_str(),
            std::string(static_cast<std::size_t>(bar_width - filled), '.').c_str(), line.c_str());
        std::fflush(stderr);
    }

    Recording& inner_;
    int pages_;
    console::Nanoseconds length_;
    int pages_done_ = 0;
    console::Nanoseconds at_{0};
    bool drawn_ = false;
    // Taken when the object is made, so the estimate leaves out the first, silent play. It must be
    // declared before last_draw_, which is initialised from it.
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point last_draw_ = start_;
};

// Plays the whole presentation into `recording`; returns its length. `without_glyph` learns how
// many characters of the text showed as `?` for want of a glyph.
console::Nanoseconds play(const RenderOptions& options,
                          const std::vector<console::ScriptedKey>& script, Recording& recording,
                          std::size_t& without_glyph, presenter::TypingLog* typing = nullptr,
                          LiveKeys* live = nullptr) {
    // Display, records, clock and terminal are made anew in each call, so a second play starts
    // from the same state as the first. They are built on one another in this order and must be
    // destroyed in reverse.
    backends::headless::HeadlessDisplay display;
    presenter::Records records{display};
    RecordingClock clock(records.keys, records.tones, display, records.screen, recording);
    KeptTerminal terminal;
    try {
        read_text_from(records.reader, records.decoding, options.file);
    } catch (const std::runtime_error& error) {
        throw RenderFailure{error.what(), 2};
    }
    presenter::Presenter presenter = presenter::make_presenter(records, clock, terminal);
    presenter.book.enabled = true;
    presenter.start.speed = static_cast<float>(options.speed);
    presenter.start.sound_on =
        options.clicks ? presenter::clicks_on_value : presenter::clicks_off_value;
    // The presenter is made with the clock and the clock needs the presenter, so one of the two
    // has to be joined afterwards, before the run starts.
    clock.set_presenter(presenter);
    clock.set_page_wait(options.page_wait);
    clock.set_key_script(script);
    if (live) clock.set_live_keys(*live);
    clock.set_prompts_wait_for_script(!options.page_wait_given);
    presenter.typing_log = typing;
    // With none of the three set, the presenter keeps the texts it was made with.
    if (options.translate || options.title || options.author) {
        // Hands each text back unchanged. It serves a run that has a title or an author but no
        // translation, as make_run_texts needs a function to call.
        const presenter::Translate english = [](std::string_view text) {
            return std::string(text);
        };
        presenter.texts = presenter::make_run_texts(
            options.translate ? options.translate : english,
            {.title = options.title, .author = options.author, .text_name = options.file});
    }
    // The run has three endings. RecordingOver is a normal end that leaves the presenter's loop by
    // exception; a return with text on the terminal is a failure; a return without it is a normal
    // end. Both normal ends hand the last picture to the recording and return the clock's time.
    try {
        presenter::run_presenter(presenter);
    } catch (const RecordingOver&) {
        // Repeated here because the exception skips the lines after the try block.
        without_glyph = records.decoding.characters_without_glyph();
        recording.end(records.screen.picture);
        return clock.now();
    }
    without_glyph = records.decoding.characters_without_glyph();
    if (!terminal.output.empty()) {
        std::string report = terminal.output;
        // Drops the line breaks in front and then keeps the first line, so "\r\nreason\r\nmore"
        // becomes "reason" and fits a message of one line.
        while (!report.empty() && (report.front() == '\r' || report.front() == '\n')) {
            report.erase(0, 1);
        }
        report = report.substr(0, report.find_first_of("\r\n"));
        throw RenderFailure{
            common::message("%s: the presenter stopped: %s", {options.file, report}), 2};
    }
    recording.end(records.screen.picture);
    return clock.now();  // ESC from the key script
}

// Makes the folder of pages when it is missing, and makes sure a page can be written in it
// before the presentation starts.
void make_folder(const std::string& folder) {
    struct stat status {};
    if (stat(folder.c_str(), &status) == 0) {
        if (!S_ISDIR(status.st_mode))
            throw RenderFailure{common::message("%s: not a folder", {folder}), 2};
    } else if (mkdir(folder.c_str(), 0777) != 0) {
        throw RenderFailure{folder + ": " + common::system_reason(errno), 2};
    }
    // Really making a file finds a read-only or full file system as well as missing permission.
    // The slash is added just when the folder's name lacks it.
    const std::string trial =
        output::temporary_name_beside(folder + (folder.ends_with('/') ? "" : "/") + "page-001.png");
    // Declared outside the block because both are needed after the guard in it has ended.
    int descriptor = -1;
    int error = 0;
    {
        const output::TemporaryFileMaking making;
        // O_EXCL refuses a name that already exists, so the unlink below can remove just the file
        // made here.
        descriptor = open(trial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Saved at once, since the calls that follow may change errno before the message is made.
        error = errno;
        if (descriptor >= 0) {
            close(descriptor);
            unlink(trial.c_str());
        }
    }
    output::forget_temporary_name(trial);
    if (descriptor < 0) throw RenderFailure{folder + ": " + common::system_reason(error), 2};
}

// Compares device and inode, so links and other spellings of one path match. A path that can't be
// looked up counts as a different file.
bool same_file(const struct stat& a, const std::string& path) {
    struct stat b {};
    return stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// What the run reads is never what it writes: an OUTPUT or a captions file that is the text or
// the key script, under any name, would be overwritten as it is read.
void refuse_writing_the_input(const RenderOptions& options) {
    const std::string text = text_source::person_text_path(options.file);
    // The captions file is a second output, with a name made from OUTPUT, so it needs the same
    // comparison.
    std::vector<std::string> written{options.output};
    if (options.captions) written.push_back(captions_path(options.output));
    for (const std::string& path : written) {
        struct stat status {};
        // A file that doesn't exist yet can't be one of the inputs, and a folder isn't overwritten
        // itself.
        if (stat(path.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) continue;
        const bool output = path == options.output;
        if (same_file(status, text)) {
            throw RenderFailure{
                common::message(output ? "%s: OUTPUT is the text %s itself"
                                       : "%s: the captions file is the text %s itself",
                                {path, text}),
                2};
        }
        // An empty name means that there is no key script to compare with.
        if (!options.key_script.empty() && same_file(status, options.key_script)) {
            throw RenderFailure{
                common::message(output ? "%s: OUTPUT is the key script %s itself"
                                       : "%s: the captions file is the key script %s itself",
                                {path, options.key_script}),
                2};
        }
    }
}

// The keys of a talk being given, from the standard input or a FIFO.
std::unique_ptr<LiveKeys> open_live_keys(const std::string& path) {
    if (path == "-") return std::make_unique<LiveKeys>(STDIN_FILENO, "the standard input");
    // Opening a FIFO for reading waits until some program opens it for writing, so a live run can
    // stand here until its presenter starts.
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) throw RenderFailure{path + ": " + std::strerror(errno), 2};
    return std::make_unique<LiveKeys>(descriptor, path);
}

// Called for the video kinds alone. The default also takes in pages and gif, so a new video kind
// without a case of its own would be written as MP4.
VideoKind video_kind_of(OutputKind kind) {
    switch (kind) {
        case OutputKind::webm:
            return VideoKind::webm;
        case OutputKind::rtmp:
            return VideoKind::rtmp;
        case OutputKind::srt:
            return VideoKind::srt;
        case OutputKind::hls:
            return VideoKind::hls;
        default:
            return VideoKind::mp4;
    }
}

}  // namespace

void run_render(const RenderOptions& options, bool progress) {
    // Comes first because later steps remove old temporary files and open the output.
    refuse_writing_the_input(options);
    // A talk given now is read as it comes, and has no length to show progress against.
    if (options.live) progress = false;
    std::vector<console::ScriptedKey> script;
    // Live keys are left unread here: reading them to their end would last as long as the talk.
    if (!options.key_script.empty() && !options.live) {
        int cut_line = 0;
        try {
            // Read once into memory, so both plays can use the keys even when they come from a
            // pipe, which can't be read twice.
            script = presenter::parse_key_script(
                presenter::read_key_script(options.key_script == "-" ? "/dev/stdin"
                                                                     : options.key_script),
                &cut_line);
        } catch (const presenter::KeyScriptError& error) {
            throw RenderFailure{options.key_script + ": " + error.reason, 2};
        }
        // The end of a recording whose disk filled: the talk up to its last whole key.
        if (cut_line != 0) {
            // The name is escaped because a file name may hold control characters that a terminal
            // would act on.
            const std::string line = common::message(
                "%s: line %s is cut off and left out",
                {common::escaped_for_terminal(options.key_script), std::to_string(cut_line)});
            std::fprintf(stderr, "sunvarolmi-render: %s\n", line.c_str());
        }
    }
    // The presentation once without output, to learn its length (cheap: nothing is drawn).
    int pages = 0;
    console::Nanoseconds length{0};
    std::size_t without_glyph = 0;
    if (progress) {
        NoRecording counting;
        // Takes the same options and script as the real play, so its length is the one the
        // progress line measures against. The glyph count is assigned again by the real play, not
        // added to.
        length = play(options, script, counting, without_glyph);
        pages = counting.prompts;
    } else {
        // Without a progress line, still make sure the text can be read before any output.
        text_source::TextReader reader;
        // The reader and the decoding files are thrown away after this; what counts is whether
        // reading raises an error. play reads the text again for itself.
        text_source::DecodingFiles files;
        try {
            read_text_from(reader, files, options.file);
        } catch (const std::runtime_error& error) {
            throw RenderFailure{error.what(), 2};
        }
    }

    // What an earlier run, killed, left beside the output.
    if (!options.live) {
        // The folder gets a slash so that the name points into it and not beside it. Live runs
        // skip this step.
        output::remove_stale_temporary_files(options.kind == OutputKind::pages &&
                                                     !options.output.ends_with('/')
                                                 ? options.output + "/"
                                                 : options.output);
    }
    if (options.captions) output::remove_stale_temporary_files(captions_path(options.output));

    std::unique_ptr<OutputRecording> output;
    // Borrowed from output, which owns the object until the end of this function. It stays null
    // for pages and GIFs, and the later steps for video test it for that.
    VideoOutput* video = nullptr;
    try {
        switch (options.kind) {
            case OutputKind::pages:
                make_folder(options.output);
                output = std::make_unique<PageRecording>(
                    options.output, options.scale, options.first_page,
                    options.first_page == 1 && options.last_page == max_page);
                break;
            case OutputKind::gif:
                output =
                    std::make_unique<GifRecording>(options.output, options.scale, options.plays);
                break;
            case OutputKind::mp4:
            case OutputKind::webm:
            case OutputKind::rtmp:
            case OutputKind::srt:
            case OutputKind::hls: {
                std::unique_ptr<VideoOutput> made =
                    make_video_output({.path = options.output,
                                       .kind = video_kind_of(options.kind),
                                       .scale = options.scale,
                                       .fps = options.fps,
                                       .captions = options.captions});
                // The pointer is taken before the move, which leaves made empty.
                video = made.get();
                video->set_constant_frame_rate(options.constant_frame_rate);
                output = std::move(made);
                break;
            }
        }
    } catch (const std::runtime_error& error) {
        // Number 2, as for unusable input: the output couldn't be opened and nothing has been
        // played into it yet.
        throw RenderFailure{error.what(), 2};
    }
    // Read from here on: what came before the output was open waits in the pipe meanwhile.
    const std::unique_ptr<LiveKeys> live =
        options.live ? open_live_keys(options.key_script) : nullptr;
    try {
        console::Nanoseconds end{0};
        // The chain is put together from its far end: play feeds the progress display if there is
        // one, that feeds the page range, then the mirror if asked for, then the output. These
        // objects hold on to one another, so they are declared in the order they depend on.
        MirrorRecording flipped(*output);
        // The cast gives both branches of the conditional the common type Recording. The flipped
        // recording is made in either case but receives pictures just with --mirror.
        PageRange range(options.mirror ? static_cast<Recording&>(flipped) : *output,
                        options.first_page, options.last_page);
        CaptionLog captions;
        // Null without --captions, and the same pointer later decides whether cues are made and
        // the file is written.
        CaptionLog* const typing = options.captions ? &captions : nullptr;
        if (progress) {
            ProgressRecording shown(range, pages, length);
            // No live keys are passed, because progress was turned off for a live talk above.
            end = play(options, script, shown, without_glyph, typing);
        } else {
            end = play(options, script, range, without_glyph, typing, live.get());
        }
        // Known just after the play, as the text's page count isn't known before. "--pages 8" for
        // a text of five pages ends here, before the output is finished.
        if (!range.started()) {
            throw RenderFailure{
                common::message(
                    "--pages: the text has no page %s (it ends on page %s)",
                    {std::to_string(options.first_page), std::to_string(range.pages_seen())}),
                2};
        }
        // From here on end is the time the range gives back for the output, with the hold taken
        // into account, and no longer the time of the whole presentation. Cues and the finish
        // below must use this value.
        end = range.finish(end, options.end_hold);
        if (video) {
            // Handed over before finish, which completes the file. The %s stays in the title, as a
            // pattern for the page numbers.
            video->set_chapters(range.page_starts(), options.translate
                                                         ? options.translate("Page %s")
                                                         : std::string("Page %s"));
        }
        // Made after the range is finished, because the cues need its offset and the final end to
        // fit the times of the chosen pages.
        const std::vector<Cue> cues =
            typing ? captions.cues(options.first_page, options.last_page, range.offset(), end)
                   : std::vector<Cue>{};
        if (video) video->set_captions(cues);
        output->finish(end);
        // Written after the output has finished, so a failure there leaves no new captions file
        // without its video or GIF.
        if (typing) write_web_vtt(captions_path(options.output), cues);
        std::fputs(
            text_source::no_glyph_notice("sunvarolmi-render", without_glyph, options.file).c_str(),
            stderr);
    } catch (const std::runtime_error& error) {
        throw RenderFailure{error.what(), 1};
    } catch (const std::bad_alloc&) {
        // bad_alloc isn't a runtime_error, so the handler above doesn't catch it; large scales
        // make it a real case.
        throw RenderFailure{common::message("out of memory"), 1};
    }
}

}  // namespace render
