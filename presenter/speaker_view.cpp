// The speaker's view: the presenter's moments noted, the page's text read on a thread of its
// own, and the picture drawn in the program's cells. The presenter streams its text, so the
// view reads the file itself: at each page's start it opens the text anew, skips to the page,
// takes its lines and the next page's first ones, and then, once for each text (a changed file
// counts as a new one), reads on to the end to count the pages. Until that count is done the
// total shows as "?"; a reading overtaken by the next page's start is abandoned.

#include "presenter/speaker_view.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <span>
#include <string_view>
#include <system_error>
#include <utility>

#include "common/program_error.h"
#include "console/screen/colours.h"
#include "console/screen/screen_text.h"

namespace presenter {
namespace {

constexpr int label_colour = console::light_green;
constexpr int value_colour = console::white;
constexpr int typed_colour = console::light_grey;
constexpr int coming_colour = console::white;
constexpr int next_glyph_colour = console::yellow;
constexpr int rule_colour = console::dark_grey;
constexpr int pause_colour = console::dark_grey;
constexpr int next_page_colour = console::light_cyan;

constexpr console::GlyphIndex marker_glyph = 16;  // the right-pointing triangle
constexpr console::GlyphIndex rule_glyph = 196;   // a horizontal line
constexpr console::GlyphIndex unknown_glyph = '?';

constexpr int header_row = 1;
constexpr int times_row = 2;
constexpr int upper_rule_row = 3;
constexpr int first_line_row = 4;  // the page's lines, as on the presentation
// With 22 lines a page, the lines take rows 4 to 25, the rule row 26, and the next page starts on
// row 27.
constexpr int lower_rule_row = first_line_row + lines_per_page;
constexpr int first_next_row = lower_rule_row + 1;
constexpr int text_column = 2;  // column 1 holds the marker
constexpr int clock_width = 8;  // HH:MM:SS
constexpr int gap = 3;          // spaces between the second row's items
constexpr std::size_t longest_line = 79;
constexpr int seconds_per_minute = 60;
constexpr int minutes_per_hour = 60;
constexpr int row_offset = first_line_row;  // text row of a page's first line

using Glyphs = std::span<const console::GlyphIndex>;

// Rows and columns count from 1. Cells outside the screen are skipped, so callers may let a long
// text run off the right edge without checking. A glyph without a shape is drawn as `?`, which
// must have one itself.
void put_glyph(console::Picture& picture, int row, int column, console::GlyphIndex glyph,
               int colour) {
    if (row < 1 || row > console::text_rows || column < 1 || column > console::text_columns) return;
    const console::Glyph* found = console::glyph_shape(glyph);
    const console::Glyph& shape = found != nullptr ? *found : *console::glyph_shape(unknown_glyph);
    const int left = (column - 1) * console::cell_width;
    const int top = (row - 1) * console::cell_height;
    for (int line = 0; line < console::cell_height; ++line) {
        std::uint8_t* pixels =
            picture.data() + static_cast<std::size_t>(top + line) * console::picture_width + left;
        for (int dot = 0; dot < console::cell_width; ++dot) {
            // The highest bit of a shape's byte is the leftmost dot. Unset dots are painted black,
            // so a glyph fully replaces what the cell held, which put_rule relies on for its
            // spaces.
            const bool set = (shape[static_cast<std::size_t>(line)] & (0x80u >> dot)) != 0;
            pixels[dot] = static_cast<std::uint8_t>(set ? colour : console::black);
        }
    }
}

// The next free column.
int put_glyphs(console::Picture& picture, int row, int column, Glyphs glyphs, int colour) {
    for (const console::GlyphIndex glyph : glyphs) put_glyph(picture, row, column++, glyph, colour);
    return column;
}

// Returns the next free column as put_glyphs does, counted in glyphs and not in bytes, so that the
// items of a row can be chained.
int put_text(console::Picture& picture, int row, int column, std::string_view screen_text,
             int colour) {
    return put_glyphs(picture, row, column, console::screen_text_glyphs(screen_text), colour);
}

// Keeps only the last two digits: 7 gives "07", and 107 would too.
std::string two_digits(int value) {
    return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

// "4:07", or "1:02:07" from an hour on.
std::string duration_text(std::chrono::seconds duration) {
    // A negative duration shows as 0:00. For 3727 seconds the steps below give 7 seconds, 62 % 60
    // = 2 minutes and 1 hour: "1:02:07".
    const int total = static_cast<int>(std::max<std::chrono::seconds::rep>(duration.count(), 0));
    const int seconds = total % seconds_per_minute;
    const int minutes = total / seconds_per_minute % minutes_per_hour;
    const int hours = total / (seconds_per_minute * minutes_per_hour);
    if (hours == 0) return std::to_string(minutes) + ":" + two_digits(seconds);
    return std::to_string(hours) + ":" + two_digits(minutes) + ":" + two_digits(seconds);
}

void put_rule(console::Picture& picture, int row, std::string_view label) {
    for (int column = 1; column <= console::text_columns; ++column)
        put_glyph(picture, row, column, rule_glyph, rule_colour);
    if (label.empty()) return;
    // The label is written over the finished rule: a space in column 3, the label from column 4,
    // and a space after its last glyph.
    put_glyph(picture, row, gap, ' ', rule_colour);
    const int end = put_text(picture, row, gap + 1, label, label_colour);
    put_glyph(picture, row, end, ' ', rule_colour);
}

// The colour follows from where the line stands against facts.line, the index of the line being
// typed. The index must be below both page_lines.size() and lines_per_page, as draw_speaker_view
// ensures.
void put_page_line(console::Picture& picture, const SpeakerFacts& facts, int index) {
    const int row = first_line_row + index;
    const ViewLine& line = facts.page_lines[static_cast<std::size_t>(index)];
    const Glyphs glyphs(line);
    // Pause lines are tested first, so they keep their own colour whether the typing has passed
    // them or not.
    if (facts.pause_lines[static_cast<std::size_t>(index)]) {
        put_glyphs(picture, row, text_column, glyphs, pause_colour);
        return;
    }
    const bool done = facts.page_done || index < facts.line;
    if (done) {
        put_glyphs(picture, row, text_column, glyphs, typed_colour);
        return;
    }
    if (index > facts.line) {
        put_glyphs(picture, row, text_column, glyphs, coming_colour);
        return;
    }
    // The line being typed: what is typed, the next glyph, the rest.
    put_glyph(picture, row, 1, marker_glyph, next_glyph_colour);
    // The count comes from the presenter, the glyphs from the view's own reading cut to
    // longest_line, so the count can be the larger one. first() and subspan() need it within the
    // line.
    const std::size_t typed = std::min(facts.typed, glyphs.size());
    int column = put_glyphs(picture, row, text_column, glyphs.first(typed), typed_colour);
    // A fully typed line has no next glyph, and subspan(typed, 1) would reach past its end.
    if (typed == glyphs.size()) return;
    column = put_glyphs(picture, row, column, glyphs.subspan(typed, 1), next_glyph_colour);
    put_glyphs(picture, row, column, glyphs.subspan(typed + 1), coming_colour);
}

ViewLine view_line(std::string line) {
    // The prefix is the number of bytes that hold the first 79 glyphs, so the cut does not split a
    // glyph's bytes. From text_column 2 such a line ends in column 80.
    line.resize(console::screen_text_prefix(line, longest_line));
    return console::screen_text_glyphs(line);
}

// Thrown into the reader when its reading is overtaken or the view ends.
struct Abandoned {};

// The file's name, size and time of change: a text changed on disk is counted again.
std::string count_key(const std::string& directory, const std::string& pinned_path) {
    const std::string path =
        text_source::person_text_path(pinned_path.empty() ? directory : pinned_path);
    // The error_code overloads keep a missing or unreadable file from throwing here. It gives an
    // empty key, which read_request never matches with an earlier count.
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) return {};
    const auto changed = std::filesystem::last_write_time(path, error);
    if (error) return {};
    return path + '\n' + std::to_string(size) + '\n' +
           std::to_string(static_cast<long long>(changed.time_since_epoch().count()));
}

}  // namespace

void draw_speaker_view(const SpeakerFacts& facts, const SpeakerLabels& labels,
                       console::Picture& picture) {
    picture.fill(console::black);
    const std::string page = facts.page > 0 ? std::to_string(facts.page) : "?";
    const std::string total = facts.total_pages > 0 ? std::to_string(facts.total_pages) : "?";
    // Each put_text returns the next free column; the + 1 leaves one space before the next item.
    int column = put_text(picture, header_row, 1, labels.page, label_colour);
    column = put_text(picture, header_row, column + 1, page, value_colour);
    column = put_text(picture, header_row, column + 1, labels.of, label_colour);
    put_text(picture, header_row, column + 1, total, value_colour);
    const std::string clock = two_digits(facts.clock_hours) + ":" +
                              two_digits(facts.clock_minutes) + ":" +
                              two_digits(facts.clock_seconds);
    put_text(picture, header_row, console::text_columns - clock_width + 1, clock, value_colour);

    column = put_text(picture, times_row, 1, labels.this_page, label_colour);
    column = put_text(picture, times_row, column + 1, duration_text(facts.on_page), value_colour);
    column = put_text(picture, times_row, column + gap, labels.in_all, label_colour);
    column = put_text(picture, times_row, column + 1, duration_text(facts.in_all), value_colour);
    column = put_text(picture, times_row, column + gap, labels.speed, label_colour);
    put_text(picture, times_row, column + 1, std::to_string(facts.speed), value_colour);
    put_rule(picture, upper_rule_row, {});

    // Before the reader thread has published the page, page_lines is empty and no line is drawn.
    // The upper bound keeps the index within pause_lines.
    const int lines =
        static_cast<int>(std::min<std::size_t>(facts.page_lines.size(), lines_per_page));
    for (int index = 0; index < lines; ++index) put_page_line(picture, facts, index);

    // An empty next_lines alone may mean that the reading has not got that far; only with
    // next_known does it mean that nothing follows this page.
    const bool ends_here = facts.next_known && facts.next_lines.empty();
    put_rule(picture, lower_rule_row, ends_here ? labels.text_ends : labels.next_page);
    int row = first_next_row;
    for (const ViewLine& line : facts.next_lines) {
        if (row > console::text_rows) break;
        put_glyphs(picture, row++, text_column, line, next_page_colour);
    }
}

// The thread starts while the members are being initialised, so whatever read_pages uses must be
// declared before reader_thread_.
SpeakerView::SpeakerView(const text_source::TextReader& reader,
                         const text_source::DecodingFiles& files, SpeakerLabels labels)
    : presenter_reader_(reader),
      presenter_files_(files),
      labels_(std::move(labels)),
      reader_thread_([this] { read_pages(); }) {}

// stopping_ is set under the mutex so that the reader thread cannot miss it between testing its
// condition and going to sleep. A reading under way sees it at its next superseded check and gives
// up, so the join does not wait for the whole text.
SpeakerView::~SpeakerView() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wanted_.notify_all();
    reader_thread_.join();
}

void SpeakerView::page_started(int page, float speed) {
    {
        std::lock_guard lock(mutex_);
        const auto now = std::chrono::steady_clock::now();
        // Set once: the time in all runs on when the text is started again from its first page.
        if (!talk_begun_) {
            talk_begun_ = true;
            talk_start_ = now;
        }
        // The same page begun again unfinished is the text read again after a change.
        if (page != facts_.page || facts_.page_done) page_start_ = now;
        facts_.page = page;
        facts_.speed = to_console_int(speed);
        // No line is being typed yet. With -1 every index is greater, so put_page_line shows the
        // whole page as still to come.
        facts_.line = -1;
        facts_.typed = 0;
        facts_.page_done = false;
        // The old page's lines must not stand under the new number. pause_lines may stay, as it is
        // only looked at for lines present in page_lines.
        facts_.page_lines.clear();
        facts_.next_lines.clear();
        facts_.next_known = false;
        // The new number overtakes a reading under way and wakes an idle reader thread. The
        // directory and path are copied here, on the caller's thread, so the reader thread does
        // not touch the presenter's own records.
        request_.number += 1;
        request_.page = page;
        request_.directory = presenter_reader_.directory;
        request_.pinned_path = presenter_files_.pinned_path;
    }
    wanted_.notify_all();
    // Called once the lock is released, since draw_view takes the same mutex.
    changed();
}

void SpeakerView::typing(int row, std::size_t typed, float speed) {
    {
        std::lock_guard lock(mutex_);
        // Text row 4 is index 0 and row 25 is index 21.
        facts_.line = row - row_offset;
        facts_.typed = typed;
        facts_.speed = to_console_int(speed);
    }
    changed();
}

void SpeakerView::page_done() {
    {
        std::lock_guard lock(mutex_);
        facts_.page_done = true;
    }
    changed();
}

// The presenter has met the end itself, so the total is known even if the count in read_request
// has not finished.
void SpeakerView::text_ended(int page) {
    {
        std::lock_guard lock(mutex_);
        facts_.total_pages = page;
    }
    changed();
}

// The facts are copied under the lock and drawn after it, so a slow drawing does not hold up the
// presenter's calls. The two durations are worked out in the copy at each drawing; facts_ keeps
// only what the presenter and the reader thread report.
void SpeakerView::draw_view(console::Picture& picture) {
    SpeakerFacts facts;
    {
        std::lock_guard lock(mutex_);
        facts = facts_;
        const auto now = std::chrono::steady_clock::now();
        if (talk_begun_) {
            facts.on_page = std::chrono::duration_cast<std::chrono::seconds>(now - page_start_);
            facts.in_all = std::chrono::duration_cast<std::chrono::seconds>(now - talk_start_);
        }
    }
    const std::time_t wall = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's own record, so other threads asking for the time do not
    // disturb it.
    if (localtime_r(&wall, &local) != nullptr) {
        facts.clock_hours = local.tm_hour;
        facts.clock_minutes = local.tm_min;
        facts.clock_seconds = local.tm_sec;
    }
    draw_speaker_view(facts, labels_, picture);
}

bool SpeakerView::superseded(const Request& request) {
    std::lock_guard lock(mutex_);
    return stopping_ || request_.number != request.number;
}

// The reader thread's loop. Only the newest request is kept, so pages begun during a reading are
// passed over except the last one.
void SpeakerView::read_pages() {
    std::uint64_t done = 0;
    for (;;) {
        Request request;
        {
            std::unique_lock lock(mutex_);
            wanted_.wait(lock, [&] { return stopping_ || request_.number != done; });
            if (stopping_) return;
            request = request_;
        }
        // Noted before the reading, so that a request that is abandoned or fails is not taken up
        // again.
        done = request.number;
        try {
            read_request(request);
        } catch (const Abandoned&) {
        }
    }
}

// Reads one page, the start of the next and, if needed, the rest of the text, publishing after
// each stage so that the page shows before the count is done. It uses its own reader and files,
// leaving the presenter's place in the text alone. files is declared before reader and closing
// after it, so the text is closed while both still exist.
void SpeakerView::read_request(const Request& request) {
    text_source::DecodingFiles files;
    text_source::TextReader reader;
    reader.directory = request.directory;
    files.pinned_path = request.pinned_path;
    reader.system = &files;
    // However the reading ends, the file is closed (a refused close only leaves it counted so).
    struct Closing {
        text_source::TextReader& reader;
        ~Closing() {
            try {
                text_source::close_text(reader);
            } catch (const common::ProgramError&) {
            }
        }
    } closing{reader};
    // Runs from inside the reader's calls, which lets a long skip or count stop midway. Abandoned
    // is no ProgramError, so it passes the catch below and ends in read_pages.
    const auto look = [&] {
        if (superseded(request)) throw Abandoned{};
    };
    reader.before_read = look;
    files.between_reads = look;
    // Publishes what was read, unless a newer page has begun meanwhile.
    const auto publish = [&](auto&& change) {
        {
            std::lock_guard lock(mutex_);
            // Checked under the same lock as the change: a page begun after the last look would
            // otherwise receive the old page's lines.
            if (stopping_ || request_.number != request.number) throw Abandoned{};
            change();
        }
        changed();
    };
    // Taken before the text is opened, so a file changed during the count is stored under its old
    // key and is counted anew at a later page.
    const std::string key = count_key(request.directory, request.pinned_path);
    // Counts the lines read so far. read_line throws before the increment, so at the end of the
    // text it holds exactly the number of whole calls that succeeded.
    std::int64_t read = 0;
    std::vector<ViewLine> page_lines;
    std::array<bool, lines_per_page> pauses{};
    std::vector<ViewLine> next_lines;
    bool page_read = false;
    try {
        text_source::open_text(reader, text_file_name);
        // Page 3 starts after 2 * 22 = 44 lines. Pause lines count among them, as they do in the
        // page loop.
        const std::int64_t skip = std::int64_t{request.page - 1} * lines_per_page;
        for (; read < skip; ++read) text_source::read_line(reader);
        for (int index = 0; index < lines_per_page; ++index, ++read) {
            std::string line = text_source::read_line(reader);
            // The comparison must come before the line is moved away, and on the uncut text.
            pauses[static_cast<std::size_t>(index)] = line == pause_marker;
            page_lines.push_back(view_line(std::move(line)));
        }
        page_read = true;
        publish([&] {
            facts_.page_lines = page_lines;
            facts_.pause_lines = pauses;
        });
        for (std::size_t index = 0; index < next_page_lines; ++index, ++read) {
            std::string line = text_source::read_line(reader);
            next_lines.push_back(view_line(std::move(line)));
        }
        publish([&] {
            facts_.next_lines = next_lines;
            facts_.next_known = true;
        });
        {
            std::lock_guard lock(mutex_);
            // A text counted before is not read to its end again. The empty key is left out
            // because it stands for a file whose size or time could not be read, not for one
            // particular text.
            if (!key.empty() && key == counted_key_) {
                facts_.total_pages = counted_total_;
                return;
            }
        }
        // Has no end of its own: the error at the end of the text, or an abandoned reading, leaves
        // it.
        for (;; ++read) text_source::read_line(reader);
    } catch (const common::ProgramError& error) {
        // The end of the text is the expected way out and goes on to the total. Other errors leave
        // what was published so far as it is.
        if (error.number() != common::input_past_end) return;
    }
    // The page after a text of whole pages is its last: the end stands on it alone.
    const int total = static_cast<int>(read / lines_per_page) + 1;
    // The end may have come at an earlier stage, so what was not yet published goes out now. For
    // page 3 of a 50-line text, 44 lines are skipped and 6 read: the page is published with those
    // 6, the next lines are known to be none, and the total is 50 / 22 + 1 = 3.
    publish([&] {
        if (!page_read) {
            facts_.page_lines = page_lines;
            facts_.pause_lines = pauses;
        }
        if (!facts_.next_known) {
            facts_.next_lines = next_lines;
            facts_.next_known = true;
        }
        facts_.total_pages = total;
        counted_key_ = key;
        counted_total_ = total;
    });
}

}  // namespace presenter
