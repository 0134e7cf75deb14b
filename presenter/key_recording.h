#pragma once
// The recording of a live talk (--record KEYS): every key result the presenter takes, written as
// a key script line the moment it is taken, so the renderer replays the talk exactly and a crash
// loses nothing already pressed. Until the talk has started the lines go to a file of their own
// beside KEYS, so that a run that never opens its window leaves an earlier recording as it was.
// Checked and opened on the main thread before the presenter starts, written on the presenter
// thread, looked at on the main thread after it has ended.

#include <string>
#include <string_view>
#include <vector>

#include "presenter/presenter.h"

namespace presenter {

// The KEYS of --record that names the standard output.
inline constexpr std::string_view standard_output_name = "-";

// Why KEYS can't take a recording, in a few words ("is the text talk.txt"); empty when it can.
// A recording replaces only an earlier recording, an empty file or nothing: never a file in
// `kept` (the text, the key script; the same file under another name too) nor a file that holds
// anything else (a text named where KEYS was meant, `--record talk.txt`), nor a folder. KEYS `-`
// is the standard output, which can always take one.
struct KeptFile {
    std::string_view refusal;  // the reason with the file's path as %s: "is the text %s"
    std::string path;
};
std::string record_refusal(const std::string& keys, const std::vector<KeptFile>& kept);

class KeyRecording final : public KeyLog {
public:
    // Makes the file beside `path` and writes its heading, which names the renderer's options
    // that replay the talk (`replay_options`: "--speed 400 --clicks"). A `path` that is no
    // regular file (a FIFO, a terminal) is written to itself. An open that a signal interrupts
    // gives up when `given_up` then says so. Throws std::system_error.
    KeyRecording(const std::string& path, std::string_view replay_options,
                 bool (*given_up)() = nullptr);
    // A recording whose talk never started goes, and KEYS stays as it was.
    ~KeyRecording() override;
    KeyRecording(const KeyRecording&) = delete;
    KeyRecording& operator=(const KeyRecording&) = delete;

    // The window is open: the file takes KEYS's name (once).
    void talk_started() override;
    // One line, handed to the system at once. A write that fails is remembered, not thrown: the
    // talk goes on, and what the file holds ends with the last whole line.
    void key_taken(std::string_view key, console::Nanoseconds at) override;

    // The errno of the first write (or rename) that failed; 0 when all went in.
    int write_error() const { return write_error_; }
    // The failure was told on the standard error as it happened (a reader of the standard output
    // that went away): the end needs no second line for it.
    bool write_error_told() const { return write_error_told_; }

private:
    void write_line(std::string_view text);

    std::string path_;
    std::string temporary_;  // empty once renamed, or when KEYS itself is written
    int fd_ = -1;
    off_t whole_ = 0;  // the bytes up to the end of the last whole line
    int write_error_ = 0;
    bool to_standard_output_ = false;
    bool write_error_told_ = false;
};

}  // namespace presenter
