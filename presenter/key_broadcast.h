#pragma once
// The broadcast of a live talk (--broadcast URL): what a follower needs to type the same pictures
// in step, as messages for a pub/sub engine. The first carries the text and the options that
// shape the picture; each one after carries the keys taken since (a recording's lines) and the
// moment up to which every key is known, so a follower never types past a key still on its way.
// Every message names its place (`seq`) and the count of keys before it (`k`): a follower that
// joins late, or gets one twice, rebuilds the talk from the engine's buffer alone. Written on
// the presenter thread; what it publishes goes out on the publisher's thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "presenter/presenter.h"

namespace presenter {

// What shapes the picture of a broadcast talk, besides its keys.
struct BroadcastTalk {
    std::string text;  // the text's bytes, as read from its file
    int speed = 300;
    bool clicks = false;
    bool mirror = false;
    int start_page = 1;
    std::string language;
    std::optional<std::string> title;
    std::optional<std::string> author;
};

// The largest text a broadcast carries: the whole text goes in its first message.
inline constexpr std::size_t longest_broadcast_text = 16 * 1024 * 1024;
// Between two messages that only move the known moment on, at least this much of the talk: a
// follower stays about this far behind while a line is typed, and nothing is sent at a prompt.
inline constexpr console::Nanoseconds time_mark_interval = std::chrono::milliseconds(200);

// `text` as a JSON string, quotes included; bytes that are no UTF-8 become U+FFFD.
std::string json_string(std::string_view text);
// The standard base64 of `bytes`, padded.
std::string base64(std::string_view bytes);
// The first message of a broadcast.
std::string talk_message(const BroadcastTalk& talk);

class KeyBroadcast final : public KeyLog {
public:
    // Hands a message on and says whether it was taken; `replaceable`: a later message makes it
    // needless (one that only moves the known moment on). False once the publisher's buffer is
    // full: the broadcast then stops, as a follower could not rebuild a talk with a gap.
    using Publish = std::function<bool(std::string message, bool replaceable)>;
    // `also` hears every key too (the recording, when there is one).
    KeyBroadcast(BroadcastTalk talk, Publish publish, KeyLog* also = nullptr);

    void talk_started() override;
    void key_taken(std::string_view key, console::Nanoseconds at) override;
    void keys_known_until(console::Nanoseconds at) override;
    // The last message: the talk ended at `at`.
    void talk_ended(console::Nanoseconds at);

    // Whether a message was refused, which ended the broadcast.
    bool stopped() const { return stopped_; }

private:
    void send(std::string_view key_line, console::Nanoseconds until, bool end);

    BroadcastTalk talk_;
    Publish publish_;
    KeyLog* also_;
    bool started_ = false;
    bool stopped_ = false;
    std::int64_t next_seq_ = 0;
    std::int64_t keys_sent_ = 0;
    console::Nanoseconds known_until_{-1};  // in the last message
};

}  // namespace presenter
