#include "text_source/decoding_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "common/language_in_use.h"
#include "common/message_text.h"
#include "common/program_error.h"

namespace text_source {

struct DecodingFiles::OpenFile {
    int descriptor = -1;
    TextDecoder decoder;
    std::unique_ptr<char[]> chunk;  // decoding_chunk_size bytes as read
    std::string decoded;            // decoded, handed out from `handed` on
    std::size_t handed = 0;
    bool finished = false;  // the physical end has been decoded
    // The lines handed out, and the characters without a glyph in them: the reader takes one
    // line a read, so these are the lines it has given the presenter to show.
    std::size_t lines_handed = 0;
    std::size_t next_run = 0;  // the decoder's first run of no_glyph_lines not yet counted
    std::size_t shown_without_glyph = 0;
};

namespace {

constexpr char line_feed = '\n';
constexpr char carriage_return = '\r';
constexpr char end_mark = 26;

// Repeats a read that a signal interrupted, so the caller sees a byte count, 0 at the end, or a
// negative errno other than -EINTR.
long read_retrying(SystemFiles& system, int descriptor, std::span<char> into) {
    long count;
    do {
        count = system.read_bytes(descriptor, into);
    } while (count == -EINTR);
    return count;
}

bool is_regular(SystemFiles& system, int descriptor) {
    const int mode = system.file_mode(descriptor);
    // A negative mode is an errno, not a file type, and counts as not regular.
    return mode >= 0 && S_ISREG(static_cast<mode_t>(mode));
}

// Reads the file's beginning until its encoding is sure or sniffed_prefix_size bytes are seen;
// a negative errno when a read fails. `whole_file`: the beginning was all of the file.
long sniff_file(SystemFiles& system, int descriptor, std::span<char> chunk,
                TextEncodingSniffer& sniffer, bool& whole_file) {
    whole_file = false;
    for (std::size_t seen = 0; seen < sniffed_prefix_size;) {
        const long count = read_retrying(system, descriptor, chunk);
        if (count < 0) return count;
        if (count == 0) {
            whole_file = true;
            break;
        }
        seen += static_cast<std::size_t>(count);
        if (sniff_text(sniffer, {chunk.data(), static_cast<std::size_t>(count)})) break;
    }
    return 0;
}

bool same_letters_ignoring_case(std::string_view left, std::string_view right) {
    const auto capital = [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    };
    return left.size() == right.size() &&
           std::equal(left.begin(), left.end(), right.begin(),
                      [&](char a, char b) { return capital(a) == capital(b); });
}

}  // namespace

DecodingFiles::DecodingFiles(SystemFiles& lower) : lower_(lower) {}
DecodingFiles::~DecodingFiles() {
    if (kept_ >= 0) ::close(kept_);
}

int DecodingFiles::open_lower(const std::string& path) {
    const int descriptor = lower_.open_for_reading(path);
    if (descriptor >= 0 || kept_ < 0 || pinned_path.empty()) return descriptor;
    // The kernel opens the file behind a descriptor anew, with an offset of its own, even once
    // its name has gone.
    const int kept = lower_.open_for_reading("/proc/self/fd/" + std::to_string(kept_));
    return kept >= 0 ? kept : descriptor;
}

int DecodingFiles::open_for_reading(const std::string& path) {
    const std::string& opened = pinned_path.empty() ? path : pinned_path;
    // Each text is counted on its own, once: a text opened again keeps its count.
    counting_ = static_cast<std::size_t>(
        std::find_if(counts_.begin(), counts_.end(),
                     [&](const GlyphCount& count) { return count.path == opened; }) -
        counts_.begin());
    if (counting_ == counts_.size()) counts_.push_back({opened, 0});
    // The reader holds one file at a time; a second is refused as too many open files.
    if (open_) return last_open_error_ = -EMFILE;
    std::unique_ptr<OpenFile> file;
    try {
        file = std::make_unique<OpenFile>();
        file->chunk = std::make_unique_for_overwrite<char[]>(decoding_chunk_size);
    } catch (const std::bad_alloc&) {
        return last_open_error_ = -ENOMEM;
    }
    const std::span<char> chunk(file->chunk.get(), decoding_chunk_size);

    int descriptor = open_lower(opened);
    if (descriptor < 0) return last_open_error_ = descriptor;
    last_open_error_ = 0;
    // A directory or a FIFO is not read here: the reader refuses it by its mode.
    if (!is_regular(lower_, descriptor)) return descriptor;

    TextEncodingSniffer sniffer;
    bool whole_file = false;
    const long sniffed = sniff_file(lower_, descriptor, chunk, sniffer, whole_file);
    lower_.close_file(descriptor);
    if (sniffed < 0) return last_open_error_ = static_cast<int>(sniffed);

    descriptor = open_lower(opened);
    if (descriptor < 0) return last_open_error_ = descriptor;
    if (!is_regular(lower_, descriptor)) return descriptor;
    if (keeps_last_text) {
        const int kept = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
        if (kept >= 0) {
            if (kept_ >= 0) ::close(kept_);
            kept_ = kept;
        }
    }
    file->descriptor = descriptor;
    file->decoder = make_text_decoder(sniffer, whole_file);
    open_ = std::move(file);
    return descriptor;
}

int DecodingFiles::file_mode(int descriptor) { return lower_.file_mode(descriptor); }

long DecodingFiles::read_bytes(int descriptor, std::span<char> into) {
    if (!open_ || open_->descriptor != descriptor) return lower_.read_bytes(descriptor, into);
    OpenFile& file = *open_;
    for (bool first = true; file.handed == file.decoded.size(); first = false) {
        if (file.finished || file.decoder.ended) return 0;
        if (!first && between_reads) between_reads();
        file.decoded.clear();
        file.handed = 0;
        // An interruption goes up to the reader, which asks again; nothing is lost meanwhile.
        const long count = lower_.read_bytes(descriptor, {file.chunk.get(), decoding_chunk_size});
        if (count < 0) return count;
        try {
            if (count == 0) {
                finish_text(file.decoder, file.decoded);
                file.finished = true;
            } else {
                decode_text(file.decoder, {file.chunk.get(), static_cast<std::size_t>(count)},
                            file.decoded);
            }
        } catch (const std::bad_alloc&) {
            return -ENOMEM;
        }
    }
    // One line at a time, so that what is handed out is what the presenter is about to show.
    std::size_t count = std::min(into.size(), file.decoded.size() - file.handed);
    const std::size_t line_end = file.decoded.find(line_feed, file.handed);
    if (line_end != std::string::npos && line_end + 1 - file.handed < count) {
        count = line_end + 1 - file.handed;
    }
    file.lines_handed += static_cast<std::size_t>(std::count(
        file.decoded.begin() + static_cast<std::ptrdiff_t>(file.handed),
        file.decoded.begin() + static_cast<std::ptrdiff_t>(file.handed + count), line_feed));
    std::memcpy(into.data(), file.decoded.data() + file.handed, count);
    file.handed += count;
    count_shown_without_glyph(file);
    return static_cast<long>(count);
}

std::string no_glyph_notice(std::string_view program, std::size_t count, std::string_view name) {
    if (count == 0) return {};
    const std::string shown = common::escaped_for_terminal(name);
    return std::string(program) + ": " +
           (count == 1 ? common::message("1 character of %s has no glyph and shows as ?", {shown})
                       : common::message("%s characters of %s have no glyph and show as ?",
                                         {std::to_string(count), shown})) +
           "\n";
}

void DecodingFiles::count_shown_without_glyph(OpenFile& file) {
    auto& runs = file.decoder.no_glyph_lines;
    // A text's last line may end without a line break: at the end it is handed out whole.
    const bool all_out =
        (file.finished || file.decoder.ended) && file.handed == file.decoded.size();
    while (file.next_run < runs.size() &&
           (all_out || runs[file.next_run].first < file.lines_handed)) {
        file.shown_without_glyph += runs[file.next_run++].second;
    }
    if (file.next_run == runs.size()) {
        runs.clear();
        file.next_run = 0;
    }
    std::size_t& counted = counts_[counting_].count;
    counted = std::max(counted, file.shown_without_glyph);
}

std::string no_glyph_notices(std::string_view program, const std::vector<GlyphCount>& counts) {
    std::string lines;
    for (const GlyphCount& count : counts)
        lines += no_glyph_notice(program, count.count, count.path);
    return lines;
}

int DecodingFiles::close_file(int descriptor) {
    if (open_ && open_->descriptor == descriptor) open_.reset();
    return lower_.close_file(descriptor);
}

int DecodingFiles::list_names(const std::string& directory,
                              const std::function<void(std::string_view)>& visit) {
    // A pinned file has no other spelling to look for.
    if (!pinned_path.empty()) return 0;
    return lower_.list_names(directory, visit);
}

void read_person_text(TextReader& reader, DecodingFiles& files, const std::string& path) {
    struct stat status {};
    // stat follows symbolic links, so a link to a folder counts as a folder. A path that cannot be
    // examined is pinned like a file, and the error then comes from opening it.
    if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        files.pinned_path.clear();
        reader.directory = path;
    } else {
        files.pinned_path = path;
    }
    // The reader keeps a pointer, so `files` must outlive its use by the reader.
    reader.system = &files;
}

namespace {

// The name of a folder's text as the reader would choose it (the exact spelling, else the
// smallest other one); empty when there is none, and the negative errno when it can't be listed.
std::string folder_text_in(const std::string& folder, int& listed) {
    std::string found;
    bool exact = false;
    listed = real_system_files().list_names(folder, [&](std::string_view entry) {
        if (exact || !same_letters_ignoring_case(entry, folder_text_name)) return;
        exact = entry == folder_text_name;
        if (exact || found.empty() || entry < found) found = entry;
    });
    return found;
}

}  // namespace

std::string person_text_path(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return path;
    int listed = 0;
    const std::string found = folder_text_in(path, listed);
    return listed < 0 || found.empty() ? path : path + "/" + found;
}

std::string person_text_refusal(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return common::system_reason(errno);
    std::string file = path;
    if (S_ISDIR(status.st_mode)) {
        int listed = 0;
        const std::string found = folder_text_in(path, listed);
        if (listed < 0) return common::system_reason(-listed);
        if (found.empty()) return common::message("no %s in it", {folder_text_name});
        file = path + "/" + found;
    }
    // Without waiting: a FIFO with no writer would otherwise stall here.
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0) return common::system_reason(errno);
    const bool regular = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    ::close(descriptor);
    if (!regular) {
        return file == path ? common::message("not a regular file")
                            : common::message("%s is not a regular file", {file});
    }
    return {};
}

TextLooks look_at_text(SystemFiles& system, const std::string& directory, std::string_view name) {
    TextReader reader;
    reader.directory = directory;
    reader.system = &system;
    try {
        open_text(reader, name);
    } catch (const common::ProgramError&) {
        return {};
    }
    std::string sample;
    try {
        sample.resize(read_buffer_size);
    } catch (const std::bad_alloc&) {
        // An empty sample skips the reading loop, and the verdict is then made on no bytes.
        sample.clear();
    }
    std::size_t filled = 0;
    bool whole_file = false;
    while (filled < sample.size()) {
        const long count = read_retrying(system, reader.descriptor,
                                         {sample.data() + filled, sample.size() - filled});
        if (count <= 0) {
            // Only a read of 0 proves the end was seen; after an error or a full sample the text
            // may go on, and the sniffer is told so.
            whole_file = count == 0;
            break;
        }
        filled += static_cast<std::size_t>(count);
    }
    try {
        close_text(reader);
    } catch (const common::ProgramError&) {
        // Only looked at; the run opens it again by itself.
    }
    sample.resize(filled);
    // The text ends at the mark: of "ab", byte 26, "cd" only "ab" is judged, and as a whole text
    // even if the file is longer.
    if (const std::size_t mark = sample.find(end_mark); mark != std::string::npos) {
        sample.resize(mark);
        whole_file = true;
    }
    TextEncodingSniffer sniffer;
    sniff_text(sniffer, sample);
    TextLooks looks;
    looks.encoding = sniffed_encoding(sniffer, whole_file);
    // "a\nb" gives true; "a\r\nb" gives false, as does a sample with no line feed. One carriage
    // return anywhere in the sample is enough for false.
    looks.line_feeds_only = sample.find(line_feed) != std::string::npos &&
                            sample.find(carriage_return) == std::string::npos;
    return looks;
}

}  // namespace text_source
