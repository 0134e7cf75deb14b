#pragma once
// The animated GIF of a presentation: the program's 16 colours as the global table, and one
// frame for each change of the picture, holding only the rectangle that changed, shown for as
// long as the picture stayed. The recording samples the picture every 20 ms (the shortest delay
// players keep to), so changes closer together than that share a frame. Runs on the presenter's
// thread as its recording.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "output/output_file.h"
#include "render/recording_clock.h"

namespace render {

// The picture is looked at on this grid; a GIF counts delays in hundredths of a second.
inline constexpr console::Nanoseconds gif_frame_step{20'000'000};

// The LZW code stream of a GIF image with a 16-colour table (minimum code size 4), as the data
// sub-blocks that follow that byte in the file, ending with the empty block.
class GifLzw {
public:
    GifLzw();
    void start();
    void add(std::uint8_t pixel);
    // Ends the stream and appends its sub-blocks to `out`.
    void finish(std::vector<std::uint8_t>& out);

private:
    void emit(int code);
    void reset_table();

    std::vector<std::uint16_t> children_;  // [code * 16 + pixel]: the longer code, 0 for none
    int next_code_ = 0;
    int code_size_ = 0;
    int prefix_ = -1;
    std::uint32_t bit_buffer_ = 0;
    int bit_count_ = 0;
    std::vector<std::uint8_t> bytes_;
};

class GifRecording final : public OutputRecording {
public:
    // Opens the temporary file; throws std::runtime_error when it can't be made. `plays`: how
    // many times a player shows it, 0 for over and over.
    GifRecording(const std::string& path, int scale, int plays = 0);
    ~GifRecording() override;

    void show(console::Nanoseconds from, console::Nanoseconds to, const console::Picture& picture,
              bool changed) override;
    void sound(std::span<const std::int16_t>) override {}
    void silence(std::int64_t) override {}
    void prompt(const console::Picture&, bool) override {}
    // Ends the last frame at `end`, writes the trailer and puts the file under its name.
    void finish(console::Nanoseconds end) override;

private:
    struct Rectangle {
        int left = 0, top = 0, width = 0, height = 0;  // in the picture's pixels
    };
    void begin_frame(std::int64_t start_cs, const console::Picture& picture, Rectangle area);
    void end_frame(std::int64_t end_cs);
    void write_frame(int delay_cs, Rectangle area, const std::vector<std::uint8_t>& data);
    std::vector<std::uint8_t> encode(const console::Picture& picture, Rectangle area);

    int scale_;
    output::OutputFile file_;
    output::BufferedOutput out_;
    GifLzw lzw_;
    bool finished_ = false;

    bool have_frame_ = false;
    bool look_ = true;  // the picture may have changed since the last look
    std::int64_t frame_start_cs_ = 0;
    Rectangle frame_area_;
    std::vector<std::uint8_t> frame_data_;
    std::unique_ptr<console::Picture> shown_;  // what the GIF shows once the frame is drawn
};

}  // namespace render
