#pragma once
// A person's own text file, presented to the text reader decoded (text_decoder.h), so that the
// reader reads it by its classic rules, streaming, with flat memory. A file layer under a
// TextReader (TextReader::system); called on the reader's thread only.
//
// Decoded text is code page 437 as the screen shows it, the six Latin-1 letters of an
// eight-bit file already converted: a presenter reading it must not convert them again, and
// learns so from hands_screen_bytes.

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text_source/system_files.h"
#include "text_source/text_decoder.h"
#include "text_source/text_reader.h"

namespace text_source {

// Bytes read from the file at a time while decoding (the decoded text may be a few times more).
inline constexpr std::size_t decoding_chunk_size = 16 * 1024;
// How much of a file's beginning is read to settle its encoding; a plain-ASCII beginning leaves
// the choice to the first byte from 128 on (make_text_decoder).
inline constexpr std::size_t sniffed_prefix_size = 4 * decoding_chunk_size;

// How many characters of the text at `path` showed as `?` for want of a glyph.
struct GlyphCount {
    std::string path;
    std::size_t count = 0;
};

class DecodingFiles final : public SystemFiles {
public:
    // Reads through `lower`: the real system unless a test gives another.
    explicit DecodingFiles(SystemFiles& lower = real_system_files());
    ~DecodingFiles() override;
    DecodingFiles(const DecodingFiles&) = delete;
    DecodingFiles& operator=(const DecodingFiles&) = delete;

    // When not empty, every open opens this path, whatever name the reader asks for: the way a
    // file of any name reaches a presenter that always asks for teksti.txt. The reader's name
    // rules never see it.
    std::string pinned_path;

    // When set, the text opened last stands in for a pinned one that can no longer be opened
    // (it vanished, was renamed away or made unreadable, as a file being edited may be), read
    // again from its start: the presenter keeps the text it has.
    bool keeps_last_text = false;

    // Called before every further read that one read_bytes makes because what it read so far
    // decoded to nothing (a long run of NUL bytes): it may throw to abandon the read, as the
    // reader's own before_read does.
    std::function<void()> between_reads;

    // Opens the file and reads its beginning (at most sniffed_prefix_size bytes) to learn its
    // encoding, then opens it again to decode from its first byte. Anything but a regular file
    // is handed over undecoded, for the reader to refuse.
    int open_for_reading(const std::string& path) override;
    int file_mode(int descriptor) override;
    // The next decoded bytes; 0 after the end mark or the physical end.
    long read_bytes(int descriptor, std::span<char> into) override;
    int close_file(int descriptor) override;
    int list_names(const std::string& directory,
                   const std::function<void(std::string_view)>& visit) override;
    bool hands_screen_bytes() const override { return true; }

    // The negative errno of the last open that failed, 0 after one that succeeded: for the
    // line that names the cause on the standard error.
    int last_open_error() const { return last_open_error_; }

    // How many characters of the text opened last showed as `?` for want of a glyph: of the
    // lines handed to the reader (one a read, so the lines it gave the presenter to show), in
    // the reading of it that went furthest (the presenter opens its text more than once).
    std::size_t characters_without_glyph() const {
        return counts_.empty() ? 0 : counts_[counting_].count;
    }
    // The same for every text opened, in the order of their first opening (a text dropped onto
    // the window is one more).
    const std::vector<GlyphCount>& glyph_counts() const { return counts_; }

    struct OpenFile;

private:
    void count_shown_without_glyph(OpenFile& file);

    SystemFiles& lower_;
    int last_open_error_ = 0;
    std::vector<GlyphCount> counts_;
    std::size_t counting_ = 0;  // the entry of the text open now, or opened last
    std::unique_ptr<OpenFile> open_;
    int kept_ = -1;  // a descriptor of the text opened last, while keeps_last_text

    // Opens `path` below, or else the text kept.
    int open_lower(const std::string& path);
};

// The text of a folder given as the person's text.
inline constexpr std::string_view folder_text_name = "teksti.txt";

// The line for the standard error that tells of characters without a glyph, e.g.
// "sunvarolmi: 12 characters of my.txt have no glyph and show as ?"; empty for none.
std::string no_glyph_notice(std::string_view program, std::size_t count, std::string_view name);
// Those lines for every text counted, in order: one for each text that had such characters.
std::string no_glyph_notices(std::string_view program, const std::vector<GlyphCount>& counts);

// Makes `reader` read the person's `path` decoded through `files`. A folder means its
// teksti.txt, found in any letter case as the classic run finds it; anything else is opened by
// exactly that path (any name, any bytes), under whatever name the presenter asks for.
void read_person_text(TextReader& reader, DecodingFiles& files, const std::string& path);

// Why the person's `path` (read_person_text's) can't be presented: empty when it can, else the
// reason in a few words ("No such file or directory", "no teksti.txt in it", "not a regular
// file"). Opens without waiting, so a FIFO is refused at once; reads nothing.
std::string person_text_refusal(const std::string& path);
// The file read_person_text reads for `path`: `path` itself, or a folder's teksti.txt as the
// reader finds it; `path` when the folder has none or can't be listed.
std::string person_text_path(const std::string& path);

// What the classic run notes about its teksti.txt before it starts.
struct TextLooks {
    TextEncoding encoding = TextEncoding::eight_bit;  // as the sniffer takes its beginning
    bool line_feeds_only = false;                     // line feeds and no carriage return
};
// Looks at the first read_buffer_size bytes of the file that open_text(name) would open, with
// the reader's own lookup. Nothing is noted when it cannot be opened; no error is raised.
TextLooks look_at_text(SystemFiles& system, const std::string& directory, std::string_view name);

}  // namespace text_source
