#pragma once
// The sound device's side of the tone output (backends/sdl/sdl_audio) and of the sound queue
// (backends/sdl/sdl_sound_queue): a thread of its own that opens SDL's audio device when its
// feed has something to sound, watches it, and closes it once the feed has been idle for a while
// or the device is lost, and tries again at short intervals while the sound goes on. Every SDL
// audio call that can wait on a sound server (start, open, close, end) runs on that thread, so a
// stalled, dead or late server holds nothing but it: the ticks meanwhile run on the output's own
// thread. A device thread still held by its server when the output ends is abandoned; it keeps the
// shared record alive for as long as it lives. No SDL type appears here.

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <stop_token>

namespace backends::sdl {

// What a device plays: the tone player's wave, or finished samples.
class DeviceFeed {
public:
    virtual ~DeviceFeed() = default;
    // When the device asked for a buffer, and how many frames it holds (the callback may render
    // it in parts).
    struct Call {
        std::int64_t at;  // steady-clock nanoseconds
        std::size_t frames;
        std::uint32_t rate;
    };
    // The callback's, under the gate: the next mono samples of the buffer `call` asked for.
    virtual void render(std::span<std::int16_t> out, const Call& call) = 0;
    // The device thread's: until there is something to sound; false for `stop`.
    virtual bool wait_for_use(std::stop_token stop) = 0;
    // True when something sounded or came since `seen` (a count of uses), which moves on.
    virtual bool used_since(std::uint32_t& seen) = 0;
    virtual std::uint32_t uses() = 0;
    // Whether a device at another rate will do (the feed renders at any rate), else SDL
    // converts.
    virtual bool any_rate() const = 0;
};

enum class DeviceState : int {
    idle,     // no device; the thread waits for a click (or for its next try)
    opening,  // a try is under way (it may wait on the server)
    running,  // a device runs and calls back
    closing,  // the device is being closed (it may wait on the server)
};

using SteadyTime = std::chrono::steady_clock::time_point;

// Shared by the output, its ticking thread, the device thread and the device's callback.
struct ToneDeviceShared {
    explicit ToneDeviceShared(std::shared_ptr<DeviceFeed> device_feed)
        : feed(std::move(device_feed)) {}

    // Kept as long as the device thread lives, abandoned or not; it calls the feed only until
    // it is asked to stop.
    const std::shared_ptr<DeviceFeed> feed;
    // The callback renders, and reaches the feed, only under the gate and while `live`; the
    // tone output's ticking thread takes the ticks from the callback, and gives them back,
    // under it.
    std::mutex gate;
    bool live = true;
    bool ticker_ticks = false;    // the ticking thread runs the player's ticks, not the callback
    std::uint32_t rate = 48'000;  // the device's, under the gate
    int channels = 1;
    std::array<std::int16_t, 512> scratch{};

    std::atomic<std::uint64_t> callbacks{0};     // of the device now open
    std::atomic<std::int64_t> last_callback{0};  // steady-clock nanoseconds
    std::atomic<DeviceState> state{DeviceState::idle};
    std::atomic<std::int64_t> state_since{0};  // steady-clock nanoseconds
    std::atomic<std::int64_t> next_try{0};     // steady-clock nanoseconds; 0 at once
    std::atomic<int> first_rate{0};            // of the first device opened

    // The output's wishes and the thread's news: the first try done, the thread ended.
    std::stop_source stop;
    std::mutex news_lock;
    std::condition_variable_any news;
    bool first_try_done = false;
    bool first_try_opened = false;
    bool go_on = false;  // the output has taken the first try's result; the thread may go on
    bool driver_pinned = false;  // the output told later starts of SDL's audio to take its driver
    bool ended = false;
};

std::int64_t steady_nanoseconds(SteadyTime time);
std::int64_t steady_nanoseconds_now();

// Starts the device thread, which makes a first try at once, and waits a while for it (a server
// that does not answer leaves the caller without a device until it does); true when it opened.
// With `pin_driver`, every later start of SDL's audio takes the driver that opened it. Main
// thread, under a QuietStandardError.
bool start_tone_device(const std::shared_ptr<ToneDeviceShared>& shared, bool pin_driver);
// Asks the device thread to end and waits a while for it; one still held by its server is left
// to end when it may (tone_device_abandoned). Then the callback touches nothing of the caller's.
// Main thread.
void end_tone_device(ToneDeviceShared& shared);

}  // namespace backends::sdl
