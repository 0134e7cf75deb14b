#pragma once
// The recording of a live talk (--record KEYS): every key result the presenter takes, written as
// a key script line the moment it is taken, so the renderer replays the talk exactly and a crash
// loses nothing already pressed. Opened on the main thread before the presenter starts, written
// on the presenter thread, looked at on the main thread after it has ended.

#include <string>
#include <string_view>

#include "presenter/presenter.h"

namespace presenter {

class KeyRecording final : public KeyLog {
public:
    // Creates or empties the file and writes its heading, which names the renderer's options
    // that replay the talk (`replay_options`: "--speed 400 --clicks"); throws
    // std::system_error.
    KeyRecording(const std::string& path, std::string_view replay_options);
    ~KeyRecording() override;
    KeyRecording(const KeyRecording&) = delete;
    KeyRecording& operator=(const KeyRecording&) = delete;

    // One line, handed to the system at once. A write that fails is remembered, not thrown:
    // the talk goes on.
    void key_taken(std::string_view key, console::Nanoseconds at) override;

    // The errno of the first write that failed; 0 when all went in.
    int write_error() const { return write_error_; }

private:
    void write_all(std::string_view text);

    int fd_ = -1;
    int write_error_ = 0;
};

}  // namespace presenter
