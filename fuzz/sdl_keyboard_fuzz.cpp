// Fuzz target: the translation of SDL key and text events into key presses, and poll_key over
// what they put in the key queue. No SDL call is made: the events are built from the input.
// Every result of poll_key must be empty, one character, or the character 0 and one more.
//
// Each event: [kind] then its fields:
//   kind % 3 = 0 key-down with no text: scancode (2 bytes), keycode (4), modifiers (2)
//              1 key-down with text: the same, then [length] and up to 31 bytes of "UTF-8"
//              2 text alone: [length] and up to 31 bytes

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "backends/sdl/sdl_keyboard.h"
#include "console/keys/key_queue.h"
#include "console/keys/keyboard.h"

namespace {

constexpr int event_kinds = 3;
constexpr std::size_t text_capacity = 32;  // an SDL text event's bytes, the ending 0 included

struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool empty() const { return at >= size; }
    std::uint32_t take(int bytes) {
        std::uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            value |= static_cast<std::uint32_t>(at < size ? data[at++] : 0) << (8 * i);
        }
        return value;
    }
    void text(char (&into)[text_capacity]) {
        std::size_t length = take(1) % text_capacity;
        std::size_t i = 0;
        for (; i < length && at < size; ++i) into[i] = static_cast<char>(data[at++]);
        into[i] = '\0';
    }
};

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

void deliver(console::KeyQueue& queue, const console::KeyPresses& presses) {
    check(presses.count <= console::max_presses_per_event, "press count");
    for (std::size_t i = 0; i < presses.count; ++i) console::push_key(queue, presses.presses[i]);
}

void drain(console::KeyQueue& queue) {
    for (;;) {
        const bool had_press = console::keys_waiting(queue) != 0;
        const std::string result = console::poll_key(queue);
        check(result.size() <= 2, "result longer than two characters");
        check(result.size() != 2 || result[0] == '\0', "two characters not led by code 0");
        if (!had_press) {
            check(result.empty(), "a result from an empty queue");
            return;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    console::KeyQueue queue;
    Input input{data, size};
    while (!input.empty()) {
        const int kind = static_cast<int>(input.take(1) % event_kinds);
        char text[text_capacity];
        if (kind == 2) {
            input.text(text);
            deliver(queue, console::key_presses_for_text(text));
        } else {
            SDL_Keysym key{};
            key.scancode = static_cast<SDL_Scancode>(input.take(2) % SDL_NUM_SCANCODES);
            key.sym = static_cast<SDL_Keycode>(input.take(4));
            key.mod = static_cast<std::uint16_t>(input.take(2));
            backends::sdl::set1_scan_code(key.scancode);
            if (backends::sdl::is_full_screen_toggle(key)) continue;
            if (kind == 1) input.text(text);
            deliver(queue, backends::sdl::key_presses_for(key, kind == 1 ? text : nullptr));
        }
        // Sometimes let presses pile up past the queue's capacity before taking them.
        if (input.take(1) & 1) drain(queue);
    }
    drain(queue);
    return 0;
}
