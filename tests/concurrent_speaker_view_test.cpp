// The speaker's view: its picture from given facts (the page of the total, the clock and the
// times, the typed part, the typing position and the rest of the page, pauses, the next page's
// lines or the text's end), and the view itself on its reader thread against a real file: a
// page's start brings that page's lines, the next page's first ones and the pages counted; a
// text changed on disk is counted again; pages begun faster than they are read leave the last.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "console/screen/colours.h"
#include "console/screen/screen_text.h"
#include "presenter/speaker_view.h"
#include "support/screen_reader.h"
#include "text_source/decoding_files.h"

namespace {

using namespace std::chrono_literals;
using presenter::SpeakerFacts;
using test_support::cell_colour;
using test_support::cell_is_blank;
using test_support::cell_shows;
using test_support::row_text;

const presenter::SpeakerLabels labels{.page = "Page",
                                      .of = "of",
                                      .this_page = "This page:",
                                      .in_all = "In all:",
                                      .speed = "Speed:",
                                      .next_page = "Next page",
                                      .text_ends = "The text ends"};

presenter::ViewLine glyphs(std::string_view text) { return console::screen_text_glyphs(text); }

SpeakerFacts typing_facts() {
    SpeakerFacts facts;
    facts.page = 2;
    facts.total_pages = 5;
    facts.line = 1;
    facts.typed = 3;
    facts.speed = 300;
    facts.page_lines = {glyphs("First line"), glyphs("Second line"), glyphs("TAUKO"),
                        glyphs("Fourth line")};
    facts.pause_lines[2] = true;
    facts.next_lines = {glyphs("Next one")};
    facts.next_known = true;
    facts.on_page = 65s;
    facts.in_all = 3723s;
    facts.clock_hours = 9;
    facts.clock_minutes = 5;
    facts.clock_seconds = 7;
    return facts;
}

TEST(SpeakerViewPicture, ShowsThePageTheTypingPositionAndTheTimes) {
    auto picture = std::make_unique<console::Picture>();
    presenter::draw_speaker_view(typing_facts(), labels, *picture);
    EXPECT_EQ(test_support::text_at(*picture, 1, 1, 11), "Page 2 of 5");
    EXPECT_EQ(test_support::text_at(*picture, 1, 73, 8), "09:05:07");
    EXPECT_EQ(row_text(*picture, 2), "This page: 1:05   In all: 1:02:03   Speed: 300");
    EXPECT_EQ(cell_colour(*picture, 1, 1), console::light_green) << "the label";
    EXPECT_EQ(cell_colour(*picture, 1, 6), console::white) << "the number";
    // Line 1 typed, line 2 typed up to its fourth glyph, marked; the pause and the rest to come.
    EXPECT_EQ(row_text(*picture, 4), " First line");
    EXPECT_EQ(cell_colour(*picture, 4, 2), console::light_grey);
    EXPECT_TRUE(cell_shows(*picture, 5, 1, 16, console::yellow)) << "the marker";
    EXPECT_EQ(test_support::text_at(*picture, 5, 2, 11), "Second line");
    EXPECT_EQ(cell_colour(*picture, 5, 4), console::light_grey) << "typed";
    EXPECT_EQ(cell_colour(*picture, 5, 5), console::yellow) << "the next glyph";
    EXPECT_EQ(cell_colour(*picture, 5, 6), console::white) << "to come";
    EXPECT_EQ(cell_colour(*picture, 6, 2), console::dark_grey) << "a pause";
    EXPECT_EQ(cell_colour(*picture, 7, 2), console::white) << "a line to come";
    EXPECT_TRUE(cell_is_blank(*picture, 4, 1)) << "no marker on a typed line";
    EXPECT_EQ(row_text(*picture, 26).find("Next page"), 3u);
    EXPECT_EQ(row_text(*picture, 27), " Next one");
    EXPECT_EQ(cell_colour(*picture, 27, 2), console::light_cyan);
}

TEST(SpeakerViewPicture, AnUnknownTotalAndTheLastPage) {
    SpeakerFacts facts = typing_facts();
    facts.total_pages = 0;
    facts.page_done = true;
    facts.next_lines.clear();
    auto picture = std::make_unique<console::Picture>();
    presenter::draw_speaker_view(facts, labels, *picture);
    EXPECT_EQ(test_support::text_at(*picture, 1, 1, 11), "Page 2 of ?");
    EXPECT_EQ(row_text(*picture, 26).find("The text ends"), 3u);
    EXPECT_EQ(cell_colour(*picture, 5, 5), console::light_grey) << "the page done: all typed";
    EXPECT_TRUE(cell_is_blank(*picture, 5, 1)) << "no marker at the prompt";
}

// A text of `pages` pages whose lines name their page and line: "p2 l3".
std::string text_of(int pages, int extra_lines = 0) {
    std::string text;
    for (int page = 1; page <= pages; ++page) {
        for (int line = 1; line <= presenter::lines_per_page; ++line)
            text += "p" + std::to_string(page) + " l" + std::to_string(line) + "\n";
    }
    for (int line = 1; line <= extra_lines; ++line)
        text += "p" + std::to_string(pages + 1) + " l" + std::to_string(line) + "\n";
    return text;
}

class SpeakerViewReading : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("speaker-view-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        write(text_of(3, 2));
        text_source::read_person_text(reader, files, (folder / "talk.txt").string());
        view = std::make_unique<presenter::SpeakerView>(reader, files, labels);
    }
    void TearDown() override {
        view.reset();
        std::filesystem::remove_all(folder);
    }
    void write(const std::string& text) {
        std::ofstream(folder / "talk.txt", std::ios::binary | std::ios::trunc) << text;
    }
    // Draws the view until `seen` holds for its picture, or a while passed (a busy machine).
    bool drawn_until(const std::function<bool(const console::Picture&)>& seen) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            view->draw_view(*picture);
            if (seen(*picture)) return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }
    bool header_reads(std::string_view text) {
        return drawn_until([&](const console::Picture& shown) {
            return test_support::text_at(shown, 1, 1, static_cast<int>(text.size())) == text;
        });
    }

    std::filesystem::path folder;
    text_source::TextReader reader;
    text_source::DecodingFiles files;
    std::unique_ptr<presenter::SpeakerView> view;
    std::unique_ptr<console::Picture> picture = std::make_unique<console::Picture>();
};

TEST_F(SpeakerViewReading, APageBringsItsLinesTheNextPagesAndTheTotal) {
    view->page_started(2, 300.0f);
    view->typing(5, 2, 300.0f);
    ASSERT_TRUE(header_reads("Page 2 of 4")) << row_text(*picture, 1);
    EXPECT_TRUE(drawn_until([](const console::Picture& shown) {
        return row_text(shown, 27) == " p3 l1" && row_text(shown, 30) == " p3 l4";
    })) << row_text(*picture, 27);
    EXPECT_EQ(row_text(*picture, 4), " p2 l1");
    EXPECT_EQ(row_text(*picture, 25), " p2 l22");
    EXPECT_TRUE(cell_shows(*picture, 5, 1, 16, console::yellow)) << "line 2 being typed";

    // The last page: two lines, then the end.
    view->page_started(4, 300.0f);
    ASSERT_TRUE(drawn_until([](const console::Picture& shown) {
        return row_text(shown, 5) == " p4 l2" &&
               row_text(shown, 26).find("The text ends") != std::string::npos;
    })) << row_text(*picture, 26);
    EXPECT_TRUE(cell_is_blank(*picture, 6, 2));
}

TEST_F(SpeakerViewReading, ATextChangedOnDiskIsCountedAgain) {
    view->page_started(1, 300.0f);
    ASSERT_TRUE(header_reads("Page 1 of 4"));
    EXPECT_NE(row_text(*picture, 2).find("Speed: 300"), std::string::npos)
        << "the speed before the first character: " << row_text(*picture, 2);
    write(text_of(6));  // whole pages: the end stands alone on the page after them
    view->page_started(1, 300.0f);
    EXPECT_TRUE(header_reads("Page 1 of 7")) << row_text(*picture, 1);
}

TEST_F(SpeakerViewReading, PagesBegunFasterThanReadLeaveTheLast) {
    for (int page = 1; page <= 3; ++page) view->page_started(page, 300.0f);
    EXPECT_TRUE(drawn_until([](const console::Picture& shown) {
        return row_text(shown, 4) == " p3 l1" && row_text(shown, 27) == " p4 l1";
    })) << row_text(*picture, 4);
    view->text_ended(4);
    EXPECT_TRUE(header_reads("Page 3 of 4"));
}

}  // namespace
