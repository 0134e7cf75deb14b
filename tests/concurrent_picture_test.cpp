// The picture shared with the window thread: the presenter thread prints and scrolls while
// another thread, woken by picture_changed like the real window, copies the picture under
// picture_mutex. Every copy must show whole prints only, and the last copy the final picture.

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/screen/screen_port.h"
#include "console/screen/text_screen.h"

namespace console {
namespace {

constexpr int lines_printed = 1500;
constexpr int no_colour = -1;

// Stands in for the window: counts the changes and wakes the copying thread.
class WatchingPort final : public ScreenPort {
public:
    std::mutex mutex;
    std::condition_variable changed;
    long changes = 0;
    bool finished = false;

    bool provide_screen() override { return true; }
    void give_back_screen() override {}
    void clear_terminal() override {}
    void beep() override {}
    void picture_changed() override {
        {
            std::lock_guard lock(mutex);
            ++changes;
        }
        changed.notify_one();
    }
};

// The colour of the lit pixels of a cell (the highest colour number in it), or no_colour.
int cell_colour(const Picture& picture, int row, int column) {
    int colour = no_colour;
    for (int y = (row - 1) * cell_height; y < row * cell_height; ++y) {
        for (int x = (column - 1) * cell_width; x < column * cell_width; ++x) {
            const int pixel = picture[static_cast<std::size_t>(y * picture_width + x)];
            if (pixel != 0 && pixel > colour) colour = pixel;
        }
    }
    return colour;
}

// Every row is printed whole in one colour, so a row showing two colours, or lit and blank
// cells side by side, is a copy taken in the middle of a print.
std::string torn_row(const Picture& picture) {
    for (int row = 1; row <= text_rows; ++row) {
        const int first = cell_colour(picture, row, 1);
        for (int column = 2; column <= text_columns; ++column) {
            if (cell_colour(picture, row, column) != first) {
                return "row " + std::to_string(row) + " column " + std::to_string(column);
            }
        }
    }
    return "";
}

TEST(SharedPicture, CopiesUnderTheLockShowWholePrintsAndTheLastOneTheFinalPicture) {
    WatchingPort port;
    TextScreen screen{port};
    open_screen(screen, graphics_mode);

    std::vector<std::string> torn;
    long copies = 0;
    Picture last_copy{};
    std::jthread window([&] {
        long seen = 0;
        for (;;) {
            bool finished;
            {
                std::unique_lock lock(port.mutex);
                port.changed.wait(lock, [&] { return port.changes != seen || port.finished; });
                seen = port.changes;
                finished = port.finished;
            }
            read_picture(screen, [&](const Picture& picture) { last_copy = picture; });
            ++copies;
            if (std::string where = torn_row(last_copy); !where.empty()) torn.push_back(where);
            if (finished) return;
        }
    });

    const std::string line(text_columns, 'X');
    for (int i = 0; i < lines_printed; ++i) {
        set_colour(screen, 1 + i % 15);
        print_text(screen, line, true);  // the rows scroll from row 29 on
        if (i % 500 == 250) clear_screen(screen);
    }
    {
        std::lock_guard lock(port.mutex);
        port.finished = true;
    }
    port.changed.notify_one();
    window.join();

    EXPECT_TRUE(torn.empty()) << torn.size() << " torn copies, the first at " << torn.front();
    EXPECT_GT(copies, 1);
    EXPECT_TRUE(last_copy == screen.picture) << "the last copy missed a change";
    EXPECT_EQ(cell_colour(last_copy, 29, 1), no_colour);  // the row the last line end scrolled in
    EXPECT_EQ(cell_colour(last_copy, 28, 80), 1 + (lines_printed - 1) % 15);
}

}  // namespace
}  // namespace console
