#include "backends/sdl/sdl_audio.h"

#include <SDL.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

#include "backends/posix/silent_ticker.h"
#include "backends/sdl/quiet_standard_error.h"
#include "backends/sdl/sdl_tone_device.h"
#include "console/tones/square_wave.h"
#include "console/tones/tone_player.h"
#include "console/tones/tone_service.h"

namespace backends::sdl {
namespace {

using std::chrono::milliseconds;
using Time = std::chrono::steady_clock::time_point;

// A device that has not called back for this long (a buffer is 43 ms) no longer runs the ticks:
// this thread takes them, from where the device left off, until it calls back again.
constexpr milliseconds callback_silence_to_take_ticks{200};
// While it ticks, this thread looks at the device this often.
constexpr milliseconds device_look_interval{100};
// A device being opened for the player's run gets this long to call back, so that the first
// click sounds whole; one that takes longer (a stalled server) gets the ticks later.
constexpr milliseconds open_grace{400};
// A device thread that may be about to try one gets this long to begin.
constexpr milliseconds try_grace{50};
constexpr milliseconds grace_look{5};
// The longest a wait for the player sleeps before it looks for a quit request.
constexpr auto change_wait_limit = std::chrono::milliseconds(25);

// The caller's side of every backend: wait about one tick, on the given clock when there is one
// (so a quit request ends the wait), else on the monotonic clock. Never spins.
void sleep_one_tick(console::Clock* clock) {
    if (clock) {
        clock->sleep_until(clock->now() + console::tick_period.rounded_up());
    } else {
        std::this_thread::sleep_for(console::tick_period.rounded_up());
    }
}

// The device's feed: the player's wave and ticks, rendered by the callback. A click starts at the
// sample its moment asks for, not at the next buffer: the buffers are laid on a timeline, each
// one a buffer's time after the moments it sounds (a device asks for the next buffer as the one
// before starts to play), smoothed over the callbacks' own jitter, and a player's first tick
// waits within its buffer for the moment the player was started.
class PlayerFeed final : public DeviceFeed {
public:
    explicit PlayerFeed(console::ToneService& tones) : tones_(tones) {}
    void render(std::span<std::int16_t> out, const Call& call) override {
        stream_.sample_rate = call.rate;
        if (call.at != last_call_) {
            last_call_ = call.at;
            follow_timeline(call);
        }
        if (console::player_starts(tones_) != stream_.starts_seen &&
            console::player_active(tones_)) {
            stream_.start_delay =
                samples_until(console::player_started_at(tones_), call.rate, out.size());
        }
        console::render_tones(tones_, stream_, out);
        rendered_ += out.size();
        ticks_.store(stream_.ticks_run, std::memory_order_relaxed);
    }
    bool wait_for_use(std::stop_token stop) override {
        return console::wait_for_player_start(tones_, std::move(stop));
    }
    bool used_since(std::uint32_t& seen) override {
        return console::player_used_since(tones_, seen);
    }
    std::uint32_t uses() override { return console::player_starts(tones_); }
    bool any_rate() const override { return true; }
    std::uint64_t ticks() const { return ticks_.load(std::memory_order_relaxed); }

private:
    // Nanoseconds of `samples` at `rate`.
    static std::int64_t span(std::uint64_t samples, std::uint32_t rate) {
        return static_cast<std::int64_t>(samples * 1'000'000'000 / rate);
    }

    // The moment the first sample of this call sounds for: a buffer's time before the call.
    // Followed at a sixteenth of each call's difference (a quarter while it settles); a jump (a
    // new device, a stall) starts afresh.
    void follow_timeline(const Call& call) {
        if (rendered_ > std::uint64_t{call.rate} * 3600) {
            // Folded into the origin now and then, so the spans stay well within 64 bits.
            origin_ += span(rendered_, call.rate);
            rendered_ = 0;
        }
        const std::int64_t wanted = call.at - span(call.frames, call.rate);
        const std::int64_t expected = origin_ + span(rendered_, call.rate);
        const std::int64_t off = wanted - expected;
        if (!following_ || off > timeline_jump || off < -timeline_jump) {
            origin_ = wanted - span(rendered_, call.rate);
            following_ = true;
            calls_followed_ = 0;
        } else {
            // Faster at first, while a new device fills its buffer.
            origin_ += off / (calls_followed_ < settling_calls ? 4 : 16);
            ++calls_followed_;
        }
    }

    // Samples from the next one rendered to the one that sounds for `moment`, within `room`.
    std::uint64_t samples_until(std::int64_t moment, std::uint32_t rate, std::size_t room) const {
        const std::int64_t next = origin_ + span(rendered_, rate);
        if (moment <= next) return 0;
        const std::int64_t samples = (moment - next) * rate / 1'000'000'000;
        return static_cast<std::uint64_t>(std::min<std::int64_t>(samples, room - 1));
    }

    static constexpr std::int64_t timeline_jump = 50'000'000;  // 50 ms
    static constexpr int settling_calls = 32;

    console::ToneService& tones_;
    // The callback's, under the gate.
    console::ToneStream stream_;
    std::int64_t last_call_ = 0;
    std::int64_t origin_ = 0;     // the moment sample 0 sounds for
    std::uint64_t rendered_ = 0;  // samples so far
    bool following_ = false;
    int calls_followed_ = 0;
    std::atomic<std::uint64_t> ticks_{0};  // the stream's ticks
};

// The ticks of the player run on the device's samples while the device calls back, else on this
// output's own thread, on the monotonic clock: while there is no device, while one is being
// opened or closed, and while one has stopped calling back (a stalled server, an idle sink
// waking up). The device itself is the device thread's (sdl_tone_device), which alone calls
// SDL's audio after start-up: nothing the server does holds this thread or the presenter's
// waits. The two threads look at the player and wait for it through the player's own waits,
// which look and wait under its lock: a start or a stop never falls between a look and a wait.
class ToneOutput final : public backends::sdl::AudioOutput, public console::TonePort {
public:
    ToneOutput(console::ToneService& tones, console::Clock* clock)
        : tones_(tones),
          clock_(clock),
          feed_(std::make_shared<PlayerFeed>(tones)),
          shared_(std::make_shared<ToneDeviceShared>(feed_)) {}

    void start() {
        has_device_ = start_tone_device(shared_, true);
        first_rate_ = has_device_ ? shared_->first_rate.load() : 0;
        tones_.port = this;
        thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
    }

    ~ToneOutput() override {
        thread_.request_stop();
        if (thread_.joinable()) thread_.join();
        end_tone_device(*shared_);
        if (tones_.port == this) tones_.port = nullptr;
    }

    bool has_device() const override { return has_device_; }
    int sample_rate() const override { return first_rate_; }
    std::uint64_t ticks_run() const override {
        return feed_->ticks() + ticker_.ticks_run.load(std::memory_order_relaxed);
    }
    // Someone always runs the ticks while the player is active: the waits only wait.
    void wait_for_tick() override { sleep_one_tick(clock_); }
    // Sleeps until the tick changes the player (the tick tells the waiters), but never longer
    // than a short while, after which a quit request is seen.
    void wait_for_change(std::uint32_t seen) override {
        const bool changed = console::wait_for_player_change(tones_, seen, change_wait_limit);
        // A wait that ran its full time looks for a quit request (the clock throws it); one that
        // the player ended does not, as that look would cost a sleep of its own, and the caller
        // comes to its next delay soon anyway.
        if (!changed && clock_) clock_->sleep_until(clock_->now());
    }

private:
    void run(std::stop_token stop) {
        pthread_setname_np(pthread_self(), "tones");
        const std::function<bool()> device_back = [this] { return device_calls_back(); };
        while (!stop.stop_requested()) {
            if (!console::wait_for_player_start(tones_, stop)) return;
            Time origin = std::chrono::steady_clock::now();
            give_device_a_moment(origin, stop);
            while (!stop.stop_requested() && console::player_active(tones_)) {
                if (device_calls_back()) {
                    origin = watch_device(stop);
                    continue;
                }
                set_ticker_ticks(true);
                backends::posix::run_silent_ticks(tones_, ticker_, stop, origin,
                                                  device_look_interval, device_back);
                set_ticker_ticks(false);
                origin = std::chrono::steady_clock::now();
            }
        }
    }

    // Under the gate, so that a tick of the callback's and one of this thread's never overlap.
    void set_ticker_ticks(bool ticks) {
        const std::lock_guard lock(shared_->gate);
        shared_->ticker_ticks = ticks;
    }

    // True while the device runs and has called back lately.
    bool device_calls_back() const {
        if (shared_->state.load(std::memory_order_acquire) != DeviceState::running) return false;
        if (shared_->callbacks.load(std::memory_order_relaxed) == 0) return false;
        const std::int64_t since =
            steady_nanoseconds_now() - shared_->last_callback.load(std::memory_order_relaxed);
        return since < std::chrono::nanoseconds(callback_silence_to_take_ticks).count();
    }

    // A device that is being opened for this run, or is about to be, gets a moment to call back.
    void give_device_a_moment(Time origin, std::stop_token& stop) {
        while (!stop.stop_requested() && console::player_active(tones_) && !device_calls_back()) {
            const Time now = std::chrono::steady_clock::now();
            const DeviceState state = shared_->state.load(std::memory_order_acquire);
            const auto since = Time(std::chrono::nanoseconds(shared_->state_since.load()));
            const auto next_try = Time(std::chrono::nanoseconds(shared_->next_try.load()));
            const bool coming =
                ((state == DeviceState::opening || state == DeviceState::running) &&
                 now - since < open_grace && now - origin < open_grace) ||
                (state == DeviceState::idle && next_try <= now && now - origin < try_grace);
            if (!coming) return;
            std::this_thread::sleep_for(grace_look);
        }
    }

    // While the device runs the ticks: until it stops calling back (or is closed); returns the
    // moment from which the ticks are owed then.
    Time watch_device(std::stop_token& stop) {
        while (!stop.stop_requested() && device_calls_back()) {
            std::unique_lock lock(nap_lock_);
            nap_.wait_for(lock, stop, device_look_interval, [] { return false; });
        }
        return Time(std::chrono::nanoseconds(shared_->last_callback.load()));
    }

    console::ToneService& tones_;
    console::Clock* clock_;
    std::shared_ptr<PlayerFeed> feed_;
    std::shared_ptr<ToneDeviceShared> shared_;
    bool has_device_ = false;  // set before the threads start
    int first_rate_ = 0;
    backends::posix::SilentTicker ticker_;
    // The ticking thread's sleep while the device ticks; only a stop request wakes it.
    std::mutex nap_lock_;
    std::condition_variable_any nap_;
    std::jthread thread_;
};

// The sound libraries under SDL tell on the standard error of every device they probe and fail
// to find; a machine without sound is no error for this program.
std::unique_ptr<AudioOutput> open_output(console::ToneService& tones, console::Clock* clock) {
    auto output = std::make_unique<ToneOutput>(tones, clock);
    QuietStandardError quiet;
    output->start();
    return output;
}

}  // namespace

std::unique_ptr<AudioOutput> open_audio_output(console::ToneService& tones) {
    return open_output(tones, nullptr);
}

std::unique_ptr<AudioOutput> open_audio_output(console::ToneService& tones, console::Clock& clock) {
    return open_output(tones, &clock);
}

}  // namespace backends::sdl
