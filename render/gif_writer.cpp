/*
 * Writes a stretch of timed pictures as an animated GIF, storing only the rectangle that changed
 * each time. show samples the pictures on a fixed time grid and compares them with shown_, the
 * picture as the GIF has it so far. A frame's delay is known only when the next one starts, so
 * begin_frame keeps the encoded frame and end_frame writes it. GifLzw compresses one rectangle at
 * a time: start, then add for each pixel, then finish. GifRecording::finish must be called last,
 * or the destructor discards the file.
 */
#include "render/gif_writer.h"

#include <algorithm>
#include <cstring>

#include "console/screen/colours.h"

namespace render {
namespace {

constexpr int minimum_code_size = 4;  // 16 colours
constexpr int clear_code = 1 << minimum_code_size;
constexpr int end_code = clear_code + 1;
constexpr int first_free_code = clear_code + 2;
constexpr int largest_code_count = 4096;
constexpr int colours = 16;
constexpr std::uint16_t longest_delay_cs = 65535;
constexpr std::int64_t nanoseconds_per_cs = 10'000'000;

// Low byte first, as GIF wants it: 640 goes out as 0x80, 0x02. Bits above the sixteenth are lost.
void put_u16(output::BufferedOutput& out, int value) {
    out.put(static_cast<std::uint8_t>(value & 0xff));
    out.put(static_cast<std::uint8_t>((value >> 8) & 0xff));
}

// Rounds to the nearest hundredth: 14 ms gives 1, 15 ms gives 2. Delays are differences of rounded
// absolute moments, so the rounding errors do not add up over the talk.
std::int64_t centiseconds(console::Nanoseconds at) {
    return (at.count() + nanoseconds_per_cs / 2) / nanoseconds_per_cs;
}

}  // namespace

// One row of 16 slots for each code, holding the code of that run extended by each colour. 0 can
// mean "no such run" because the codes stored here begin at 18.
GifLzw::GifLzw() : children_(static_cast<std::size_t>(largest_code_count) * colours, 0) {}

void GifLzw::reset_table() {
    // Only rows of codes already given out can hold entries, so clearing stops at next_code_; this
    // must happen before next_code_ is set back.
    std::fill(children_.begin(), children_.begin() + next_code_ * colours, std::uint16_t{0});
    next_code_ = first_free_code;
    code_size_ = minimum_code_size + 1;
}

void GifLzw::start() {
    bytes_.clear();
    bit_buffer_ = 0;
    bit_count_ = 0;
    prefix_ = -1;
    // Makes reset_table clear the whole table, whatever the previous rectangle left in it.
    next_code_ = largest_code_count;
    reset_table();
    emit(clear_code);
}

void GifLzw::emit(int code) {
    // Codes are packed from the lowest bit up. At most 7 bits wait between calls, so a 12-bit code
    // fills 19 of the 32 at most.
    bit_buffer_ |= static_cast<std::uint32_t>(code) << bit_count_;
    bit_count_ += code_size_;
    while (bit_count_ >= 8) {
        bytes_.push_back(static_cast<std::uint8_t>(bit_buffer_ & 0xff));
        bit_buffer_ >>= 8;
        bit_count_ -= 8;
    }
}

// Extends the current run while the table knows it, otherwise emits its code and records the
// longer run. For pixels 5, 5, 5: the first becomes the prefix, the second emits 5 and stores code
// 18 for the pair, and the third finds 18 and emits nothing yet. A pixel must be below 16, or its
// slot would fall in another code's row.
void GifLzw::add(std::uint8_t pixel) {
    if (prefix_ < 0) {
        prefix_ = pixel;
        return;
    }
    const std::size_t slot = static_cast<std::size_t>(prefix_) * colours + pixel;
    if (children_[slot] != 0) {
        prefix_ = children_[slot];
        return;
    }
    emit(prefix_);
    children_[slot] = static_cast<std::uint16_t>(next_code_++);
    // The reader widens its codes one entry later than the table grows here.
    if (next_code_ - 1 == (1 << code_size_) && code_size_ < 12) ++code_size_;
    // All 4096 codes are used up; the clear code still goes out at the old width, before the reset
    // narrows it. The pending pixel then starts the first run of the new table.
    if (next_code_ == largest_code_count) {
        emit(clear_code);
        reset_table();
    }
    prefix_ = pixel;
}

void GifLzw::finish(std::vector<std::uint8_t>& out) {
    if (prefix_ >= 0) emit(prefix_);
    emit(end_code);
    if (bit_count_ > 0) bytes_.push_back(static_cast<std::uint8_t>(bit_buffer_ & 0xff));
    bit_buffer_ = 0;
    bit_count_ = 0;
    // GIF image data goes in blocks of at most 255 bytes, each led by its length, with a zero
    // length at the end: 600 bytes make blocks of 255, 255 and 90.
    for (std::size_t at = 0; at < bytes_.size(); at += 255) {
        const std::size_t length = std::min<std::size_t>(255, bytes_.size() - at);
        out.push_back(static_cast<std::uint8_t>(length));
        out.insert(out.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at),
                   bytes_.begin() + static_cast<std::ptrdiff_t>(at + length));
    }
    out.push_back(0);
}

GifRecording::GifRecording(const std::string& path, int scale, int plays)
    : scale_(scale),
      file_(output::open_output_file(path)),
      out_(file_),
      shown_(std::make_unique<console::Picture>()) {
    out_.put(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("GIF89a"), 6));
    put_u16(out_, console::picture_width * scale);
    put_u16(out_, console::picture_height * scale);
    // A global table of 16 colours of 8 bits a primary; background colour 0, square pixels.
    out_.put(0xf3);
    out_.put(0);
    out_.put(0);
    for (const console::Rgb& rgb : console::colour_table) {
        out_.put(rgb.red);
        out_.put(rgb.green);
        out_.put(rgb.blue);
    }
    // Played over and over (a count of 0), or `plays` times: the count is of the plays after
    // the first. A GIF played once has no looping extension at all.
    if (plays == 1) return;
    // Three plays are written as 2.
    const int repeats = plays == 0 ? 0 : plays - 1;
    static constexpr std::uint8_t looping[] = {0x21, 0xff, 0x0b, 'N', 'E', 'T', 'S', 'C',
                                               'A',  'P',  'E',  '2', '.', '0', 3,   1};
    out_.put(looping);
    put_u16(out_, repeats);
    out_.put(0);
}

GifRecording::~GifRecording() {
    if (!finished_) output::discard_output_file(file_);
}

// Enlarges while encoding: each row is fed scale_ times and each pixel scale_ times across, so one
// cell at scale 3 gives 9 pixels.
std::vector<std::uint8_t> GifRecording::encode(const console::Picture& picture, Rectangle area) {
    lzw_.start();
    for (int y = area.top; y < area.top + area.height; ++y) {
        const std::uint8_t* row = picture.data() + y * console::picture_width;
        for (int copy = 0; copy < scale_; ++copy) {
            for (int x = area.left; x < area.left + area.width; ++x) {
                const std::uint8_t pixel = console::colour_of(row[x]);
                for (int across = 0; across < scale_; ++across) lzw_.add(pixel);
            }
        }
    }
    std::vector<std::uint8_t> data;
    lzw_.finish(data);
    return data;
}

void GifRecording::write_frame(int delay_cs, Rectangle area,
                               const std::vector<std::uint8_t>& data) {
    // Graphic control: drawn over what is there (disposal 1), no transparency.
    out_.put(0x21);
    out_.put(0xf9);
    out_.put(4);
    out_.put(0x04);
    put_u16(out_, delay_cs);
    out_.put(0);
    out_.put(0);
    out_.put(0x2c);
    // Areas are kept in unscaled cells, so corner and size are multiplied here to match the pixels
    // that encode produced.
    put_u16(out_, area.left * scale_);
    put_u16(out_, area.top * scale_);
    put_u16(out_, area.width * scale_);
    put_u16(out_, area.height * scale_);
    out_.put(0);
    out_.put(static_cast<std::uint8_t>(minimum_code_size));
    out_.put(data);
}

void GifRecording::begin_frame(std::int64_t start_cs, const console::Picture& picture,
                               Rectangle area) {
    frame_start_cs_ = start_cs;
    frame_area_ = area;
    frame_data_ = encode(picture, area);
    // Keeps shown_ equal to what a player has on screen after this frame; cells outside the area
    // already match.
    for (int y = area.top; y < area.top + area.height; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * console::picture_width + area.left;
        std::memcpy(shown_->data() + at, picture.data() + at, static_cast<std::size_t>(area.width));
    }
    have_frame_ = true;
}

void GifRecording::end_frame(std::int64_t end_cs) {
    if (!have_frame_) return;
    // Any frame lasts at least 2 hundredths, even when its start and end round to the same moment.
    std::int64_t delay = std::max<std::int64_t>(end_cs - frame_start_cs_, 2);
    write_frame(static_cast<int>(std::min<std::int64_t>(delay, longest_delay_cs)), frame_area_,
                frame_data_);
    // A picture standing for 70,000 hundredths gets 65,535 here and the remaining 4,465 on one dot
    // frame.
    delay -= longest_delay_cs;
    // A still longer picture: the rest as frames that redraw one pixel as it is, as many as
    // the delay's 16 bits ask for, the pixel encoded once.
    if (delay > 0) {
        const Rectangle dot{0, 0, 1, 1};
        const std::vector<std::uint8_t> same = encode(*shown_, dot);
        for (; delay > 0; delay -= longest_delay_cs) {
            write_frame(static_cast<int>(std::min<std::int64_t>(delay, longest_delay_cs)), dot,
                        same);
        }
    }
    have_frame_ = false;
}

void GifRecording::show(console::Nanoseconds from, console::Nanoseconds to,
                        const console::Picture& picture, bool changed) {
    // A change stays pending until a stretch contains a grid moment, so changes between two looks
    // are merged into one frame.
    look_ = look_ || changed;
    if (!look_) return;
    const std::int64_t step = gif_frame_step.count();
    // The first grid moment at or after `from`. If the step were 40 ms, a stretch from 50 to 90 ms
    // would be looked at at 80 ms, and one from 50 to 70 ms not at all.
    const std::int64_t grid = (from.count() + step - 1) / step;
    if (grid * step >= to.count()) return;  // no look falls in this stretch
    look_ = false;
    const std::int64_t start_cs = centiseconds(console::Nanoseconds(grid * step));
    // The first frame covers the whole picture, since there is nothing yet to compare with.
    if (!have_frame_ && frame_data_.empty()) {
        begin_frame(start_cs, picture, {0, 0, console::picture_width, console::picture_height});
        return;
    }
    // The rows, then the columns, that differ from what the GIF shows.
    const int width = console::picture_width;
    int top = -1, bottom = -1;
    for (int y = 0; y < console::picture_height; ++y) {
        if (std::memcmp(picture.data() + y * width, shown_->data() + y * width,
                        static_cast<std::size_t>(width)) != 0) {
            if (top < 0) top = y;
            bottom = y;
        }
    }
    // Nothing differs after all, so the frame being held simply lasts longer.
    if (top < 0) return;
    int left = width, right = -1;
    for (int y = top; y <= bottom; ++y) {
        const std::uint8_t* now = picture.data() + y * width;
        const std::uint8_t* was = shown_->data() + y * width;
        // Each row searches only outside the columns already found, so left can only fall and
        // right only rise.
        for (int x = 0; x < left; ++x) {
            if (now[x] != was[x]) {
                left = x;
                break;
            }
        }
        for (int x = width - 1; x > right; --x) {
            if (now[x] != was[x]) {
                right = x;
                break;
            }
        }
    }
    // The held frame must be written before begin_frame overwrites its start, area and data.
    end_frame(start_cs);
    begin_frame(start_cs, picture, {left, top, right - left + 1, bottom - top + 1});
}

void GifRecording::finish(console::Nanoseconds end) {
    end_frame(centiseconds(end));
    out_.put(0x3b);
    out_.flush();
    output::commit_output_file(file_);
    // Set last, so that a throw from any step before it leaves the destructor to discard the file.
    finished_ = true;
}

}  // namespace render
