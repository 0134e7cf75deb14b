#pragma once
// The sound device's side of the tone output (backends/sdl/sdl_audio): a thread of its own that
// opens SDL's audio device when the player starts, watches it, and closes it once the player has
// been idle for a while or the device is lost, and tries again at short intervals while clicks
// go on. Every SDL audio call that can wait on a sound server (start, open, close, end) runs on
// that thread, so a stalled, dead or late server holds nothing but it: the ticks meanwhile run
// on the output's own thread. A device thread still held by its server when the output ends is
// abandoned; it keeps the shared record alive for as long as it lives. No SDL type appears here.

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>

#include "console/square_wave.h"

namespace console {

struct ToneService;

enum class DeviceState : int {
    idle,     // no device; the thread waits for a click (or for its next try)
    opening,  // a try is under way (it may wait on the server)
    running,  // a device runs and calls back
    closing,  // the device is being closed (it may wait on the server)
};

using SteadyTime = std::chrono::steady_clock::time_point;

// Shared by the output, its ticking thread, the device thread and the device's callback.
struct ToneDeviceShared {
    explicit ToneDeviceShared(ToneService& service) : tones(service) {}

    ToneService& tones;
    // The callback renders, and reaches `tones`, only under the gate and while `live`; the
    // ticking thread takes the ticks from the callback, and gives them back, under it.
    std::mutex gate;
    bool live = true;
    bool ticker_ticks = false;  // the ticking thread runs the player's ticks, not the callback
    ToneStream stream;          // the callback's, under the gate
    int channels = 1;
    std::array<std::int16_t, 512> scratch{};

    std::atomic<std::uint64_t> device_ticks{0};  // the stream's ticks, written by the callback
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

// Starts the device thread, which makes a first try at once. Main thread.
void start_tone_device(std::shared_ptr<ToneDeviceShared> shared);

}  // namespace console
