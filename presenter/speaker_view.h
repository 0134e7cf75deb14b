#pragma once
// The speaker's view (--presenter-view): a 640x480 picture of its own, in the program's cells,
// of the page being presented whole with the typing position marked, the first lines of the
// next page, the page number of the total, the time on this page and in all, the clock and the
// speed. The presenter thread tells it of its moments (SpeakerLog); a reader thread of its own
// reads the page's text from the file, as the presenter would, and counts the pages; the
// window's thread draws it (draw_view). What the threads share is under the view's mutex.

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/font.h"
#include "console/screen/text_screen.h"
#include "presenter/presenter.h"
#include "text_source/decoding_files.h"
#include "text_source/text_reader.h"

namespace presenter {

// The next page's lines the view shows below the page.
inline constexpr std::size_t next_page_lines = 4;

// The view's labels, as screen text (run_texts.h's screen_text_of), in the run's language.
struct SpeakerLabels {
    std::string page;       // "Page 3 of 12": the word before the number
    std::string of;         // the word between the number and the total
    std::string this_page;  // the time on this page
    std::string in_all;     // the time since the talk began
    std::string speed;      // the typing speed
    std::string next_page;  // above the next page's first lines
    std::string text_ends;  // in place of them, on the last page
};

using ViewLine = std::vector<console::GlyphIndex>;

// What one picture of the view shows, at one moment.
struct SpeakerFacts {
    int page = 0;            // 0: the talk has not begun
    int total_pages = 0;     // 0: not known yet
    int line = -1;           // the line of the page being typed, 0-21; -1: none yet
    std::size_t typed = 0;   // glyphs of that line typed
    bool page_done = false;  // the page stands whole at its prompt
    int speed = 0;
    std::vector<ViewLine> page_lines;  // the page's lines as read, up to lines_per_page
    std::vector<ViewLine> next_lines;  // up to next_page_lines
    bool next_known = false;           // next_lines read; empty then: the text ends here
    std::array<bool, lines_per_page> pause_lines{};  // which of page_lines are pauses
    std::chrono::seconds on_page{0};
    std::chrono::seconds in_all{0};
    int clock_hours = 0;
    int clock_minutes = 0;
    int clock_seconds = 0;
};

// Draws `facts` into `picture` (all of it). Pure; any thread.
void draw_speaker_view(const SpeakerFacts& facts, const SpeakerLabels& labels,
                       console::Picture& picture);

class SpeakerView final : public SpeakerLog {
public:
    // Reads the text the presenter reads through `reader` and `files` (their names only, on the
    // presenter thread, at each page's start), with a reader of its own.
    SpeakerView(const text_source::TextReader& reader, const text_source::DecodingFiles& files,
                SpeakerLabels labels);
    ~SpeakerView() override;
    SpeakerView(const SpeakerView&) = delete;
    SpeakerView& operator=(const SpeakerView&) = delete;

    // Presenter thread.
    void page_started(int page, float speed) override;
    void typing(int row, std::size_t typed, float speed) override;
    void page_done() override;
    void text_ended(int page) override;

    // Any thread: raised with every change of what the view shows but the clocks.
    std::uint64_t version() const { return version_.load(std::memory_order_acquire); }
    // The window's thread: the view as it is now.
    void draw_view(console::Picture& picture);

private:
    struct Request {
        std::uint64_t number = 0;
        int page = 0;
        std::string directory;
        std::string pinned_path;
    };
    void read_pages();
    void read_request(const Request& request);
    bool superseded(const Request& request);
    void changed() { version_.fetch_add(1, std::memory_order_acq_rel); }

    const text_source::TextReader& presenter_reader_;
    const text_source::DecodingFiles& presenter_files_;
    const SpeakerLabels labels_;

    std::mutex mutex_;
    std::condition_variable wanted_;
    bool stopping_ = false;  // the view ends: the reader thread leaves what it reads
    SpeakerFacts facts_;     // but the times
    Request request_;        // the page the reader thread is to read; number 0: none yet
    std::chrono::steady_clock::time_point talk_start_{};
    std::chrono::steady_clock::time_point page_start_{};
    bool talk_begun_ = false;
    // The file the total was counted for, by its path, size and time of change.
    std::string counted_key_;
    int counted_total_ = 0;
    std::atomic<std::uint64_t> version_{1};
    std::thread reader_thread_;  // last: it starts when the rest is made
};

}  // namespace presenter
