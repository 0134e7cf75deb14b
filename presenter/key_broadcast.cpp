/*
 * Turns the course of a talk into JSON messages and hands each to the publish callback.
 * talk_started sends the opening message; after it, keys, time marks and the end go through send,
 * which drops them before the start or once a message was refused. The key count and the last
 * known moment move on only when a message was taken. The second log, when given, hears a start,
 * key or mark first, whatever state the broadcast is in.
 */
#include "presenter/key_broadcast.h"

#include <array>
#include <cstdio>

#include "presenter/key_script.h"

namespace presenter {
namespace {

constexpr std::string_view base64_digits =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view replacement_character = "\xEF\xBF\xBD";
constexpr int broadcast_version = 1;

// The length of the UTF-8 sequence that starts `text`, or 0 when it is none.
std::size_t utf8_length(std::string_view text) {
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    std::uint32_t lowest = 0;
    // C0 and C1 could only start overlong forms, and F5 upwards would pass U+10FFFF, so none of
    // them counts as a lead byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        lowest = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    // The shift leaves the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    std::uint32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    // Refuses overlong forms and surrogates: E0 80 80 decodes to 0, below 0x800, and ED A0 80 to
    // 0xD800.
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

// `value` goes in as it stands, so it must be JSON already; strings pass through json_string
// first.
std::string field(std::string_view name, std::string_view value) {
    return json_string(name) + ":" + std::string(value);
}

}  // namespace

std::string json_string(std::string_view text) {
    std::string out = "\"";
    while (!text.empty()) {
        const std::size_t length = utf8_length(text);
        if (length == 0) {
            // Only one byte is skipped, so a valid character right behind a broken one survives; a
            // three-byte sequence cut to two gives two replacements.
            out += replacement_character;
            text.remove_prefix(1);
            continue;
        }
        const char c = text[0];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            std::array<char, 8> escape{};
            std::snprintf(escape.data(), escape.size(), "\\u%04x", static_cast<unsigned>(c));
            out += escape.data();
        } else {
            out += text.substr(0, length);
        }
        text.remove_prefix(length);
    }
    return out + "\"";
}

std::string base64(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]))
                              << 16;
        if (left > 1)
            group |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (left > 2) group |= static_cast<unsigned char>(bytes[i + 2]);
        out += base64_digits[(group >> 18) & 0x3F];
        out += base64_digits[(group >> 12) & 0x3F];
        // Missing bytes count as zero bits and show as padding: the single byte 0x4D gives the
        // digits 19 and 16, so "TQ==".
        out += left > 1 ? base64_digits[(group >> 6) & 0x3F] : '=';
        out += left > 2 ? base64_digits[group & 0x3F] : '=';
    }
    return out;
}

std::string talk_message(const BroadcastTalk& talk) {
    std::string options = "{" + field("speed", std::to_string(talk.speed)) + "," +
                          field("clicks", talk.clicks ? "true" : "false") + "," +
                          field("mirror", talk.mirror ? "true" : "false") + "," +
                          field("start_page", std::to_string(talk.start_page)) + "," +
                          field("language", json_string(talk.language));
    if (talk.title) options += "," + field("title", json_string(*talk.title));
    if (talk.author) options += "," + field("author", json_string(*talk.author));
    // Base64 keeps the text's bytes exact; in a plain JSON string those that are no UTF-8 would be
    // replaced.
    options += "," + field("text", json_string(base64(talk.text))) + "}";
    return "{" + field("sunvarolmi", std::to_string(broadcast_version)) + "," + field("seq", "0") +
           "," + field("k", "0") + "," + field("talk", options) + "}";
}

KeyBroadcast::KeyBroadcast(BroadcastTalk talk, Publish publish, KeyLog* also)
    : talk_(std::move(talk)), publish_(std::move(publish)), also_(also) {}

void KeyBroadcast::talk_started() {
    if (also_) also_->talk_started();
    if (started_) return;  // a broadcast keeps its text: a second start is the same talk
    started_ = true;
    stopped_ = !publish_(talk_message(talk_), false);
    next_seq_ = 1;
    talk_.text = {};  // sent; the talk's text is held by the engine from here on
}

void KeyBroadcast::send(std::string_view key_line, console::Nanoseconds until, bool end) {
    if (!started_ || stopped_) return;
    std::string message = "{" + field("seq", std::to_string(next_seq_++)) + "," +
                          field("k", std::to_string(keys_sent_)) + "," + json_string("keys") + ":[";
    if (!key_line.empty()) message += json_string(key_line);
    message += "]," + field("until_ns", std::to_string(until.count()));
    if (end) message += "," + field("end", "true");
    message += "}";
    // A message with a key or the end mark must not be dropped in favour of a later one.
    const bool replaceable = key_line.empty() && !end;
    if (!publish_(std::move(message), replaceable)) {
        stopped_ = true;
        return;
    }
    // Counted after the message is built, so `k` excludes the message's own key: the third key
    // goes out with k 2.
    if (!key_line.empty()) ++keys_sent_;
    known_until_ = until;
}

void KeyBroadcast::key_taken(std::string_view key, console::Nanoseconds at) {
    if (also_) also_->key_taken(key, at);
    // An empty key gives an empty line, which send turns into a mere time mark.
    std::string line = key_script_line(key, at);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    send(line, at, false);
}

void KeyBroadcast::keys_known_until(console::Nanoseconds at) {
    if (also_) also_->keys_known_until(at);
    // With the last message at 1.00 s, a mark at 1.15 s is held back and one at 1.20 s goes out.
    if (at - known_until_ >= time_mark_interval) send({}, at, false);
}

void KeyBroadcast::talk_ended(console::Nanoseconds at) {
    // The end never names a moment earlier than the one already announced.
    send({}, std::max(at, known_until_), true);
}

}  // namespace presenter
