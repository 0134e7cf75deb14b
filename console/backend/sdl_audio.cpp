#include "console/backend/sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <stop_token>
#include <thread>

#include "console/backend/quiet_standard_error.h"
#include "console/square_wave.h"

namespace console {
namespace {

constexpr int requested_rate = 48'000;
constexpr int requested_frames = 512;
constexpr std::size_t scratch_frames = 512;
constexpr std::int64_t nanoseconds_per_second = 1'000'000'000;
// A player tick, 2048 / 1,193,180 s, rounded up to whole nanoseconds.
constexpr Nanoseconds tick_length(
    (std::int64_t{tick_divisor} * nanoseconds_per_second + tone_clock_hz - 1) / tone_clock_hz);
// Ticks of a device that stand still this long mean it has stopped calling back.
constexpr auto device_stall_limit = std::chrono::milliseconds(250);
// A ticker that fell this far behind (a suspended machine) starts counting afresh.
constexpr std::uint64_t max_ticks_behind = 64;
// So many ticks last a whole number of nanoseconds (102.4 s); the ticker moves its origin on by
// that much, so its products never grow past 64 bits however long the program runs.
constexpr std::uint64_t ticks_per_whole_span =
    tone_clock_hz /
    std::gcd(std::uint64_t{tick_divisor} * nanoseconds_per_second, std::uint64_t{tone_clock_hz});

// The caller's side of every backend: wait about one tick, on the given clock when there is one
// (so a quit request ends the wait), else on the monotonic clock. Never spins.
void sleep_one_tick(Clock* clock) {
    if (clock) {
        clock->sleep_until(clock->now() + tick_length);
    } else {
        std::this_thread::sleep_for(tick_length);
    }
}

// The device's callback thread renders the wave and runs the ticks; nothing in it allocates or
// waits beyond the tick lock, which the other side holds only to append or switch.
class DeviceOutput final : public AudioOutput, public TonePort {
public:
    DeviceOutput(ToneService& tones, Clock* clock) : tones_(tones), clock_(clock) {}

    bool open() {
        SDL_AudioSpec wanted{};
        wanted.freq = requested_rate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 1;
        wanted.samples = requested_frames;
        wanted.callback = &DeviceOutput::callback;
        wanted.userdata = this;
        SDL_AudioSpec granted{};
        // The format is kept (SDL converts if the device wants another); rate, channels and
        // buffer size are taken as granted.
        device_ =
            SDL_OpenAudioDevice(nullptr, 0, &wanted, &granted,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
        if (device_ == 0) return false;
        stream_.sample_rate = static_cast<std::uint32_t>(granted.freq);
        channels_ = std::max<int>(granted.channels, 1);
        tones_.port = this;
        // The device runs for good, also while the player is idle: pausing it would save next to
        // nothing, as SDL's audio thread goes on waking for every buffer to write silence; only
        // this callback, which is cheap, would stop.
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    ~DeviceOutput() override {
        if (device_ == 0) return;
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        if (tones_.port == this) tones_.port = nullptr;
    }

    bool has_device() const override { return true; }
    int sample_rate() const override { return static_cast<int>(stream_.sample_rate); }
    std::uint64_t ticks_run() const override {
        return device_ticks_.load(std::memory_order_relaxed);
    }
    // A device that stops asking for samples (unplugged, its server gone) would hold a waiting
    // caller forever; once its ticks have stood still for a while, the wait runs one itself.
    void wait_for_tick() override {
        sleep_one_tick(clock_);
        const auto now = std::chrono::steady_clock::now();
        const std::uint64_t ticks = device_ticks_.load(std::memory_order_relaxed);
        if (ticks != last_device_ticks_) {
            last_device_ticks_ = ticks;
            last_change_ = now;
        } else if (now - last_change_ > device_stall_limit) {
            tone_tick(tones_);
        }
    }

private:
    static void callback(void* user, Uint8* bytes, int length) {
        auto& self = *static_cast<DeviceOutput*>(user);
        const std::size_t channels = static_cast<std::size_t>(self.channels_);
        std::size_t frames = static_cast<std::size_t>(length) / (sizeof(std::int16_t) * channels);
        auto* out = reinterpret_cast<std::int16_t*>(bytes);
        if (channels == 1) {
            render_tones(self.tones_, self.stream_, std::span<std::int16_t>(out, frames));
        }
        while (channels > 1 && frames > 0) {
            const std::size_t chunk = std::min(frames, scratch_frames);
            const std::span<std::int16_t> mono(self.scratch_.data(), chunk);
            render_tones(self.tones_, self.stream_, mono);
            for (std::int16_t sample : mono) out = std::fill_n(out, channels, sample);
            frames -= chunk;
        }
        self.device_ticks_.store(self.stream_.ticks_run, std::memory_order_relaxed);
    }

    ToneService& tones_;
    Clock* clock_;
    SDL_AudioDeviceID device_ = 0;
    int channels_ = 1;
    ToneStream stream_;  // the callback thread's alone once the device runs
    std::array<std::int16_t, scratch_frames> scratch_{};
    std::atomic<std::uint64_t> device_ticks_{0};  // written by the callback
    // The waiting side's own view of the device's progress (presenter thread).
    std::uint64_t last_device_ticks_ = 0;
    std::chrono::steady_clock::time_point last_change_ = std::chrono::steady_clock::now();
};

// No device: the same ticks on a thread of their own, silent. The thread sleeps while the player
// is idle and ticks while it is active, on deadlines counted from the player's start, so they
// never drift. Everything it decides, it decides under the tick lock, which start_player and
// stop_player take too: a start or a stop never falls between its look and its wait.
class SilentTicker final : public AudioOutput, public TonePort {
public:
    SilentTicker(ToneService& tones, Clock* clock) : tones_(tones), clock_(clock) {
        tones_.port = this;
        thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
    }

    ~SilentTicker() override {
        thread_.request_stop();
        thread_.join();
        if (tones_.port == this) tones_.port = nullptr;
    }

    bool has_device() const override { return false; }
    int sample_rate() const override { return 0; }
    std::uint64_t ticks_run() const override { return ticks_run_.load(std::memory_order_relaxed); }
    void wait_for_tick() override { sleep_one_tick(clock_); }

private:
    using Time = std::chrono::steady_clock::time_point;

    // The tick schedule of one run of the player.
    struct Schedule {
        Time origin;
        std::uint64_t ticks = 0;   // run since the origin
        std::uint32_t starts = 0;  // the player's start count the schedule began with

        Time due(std::uint64_t count) const {
            return origin +
                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                       Nanoseconds(static_cast<std::int64_t>(count) * std::int64_t{tick_divisor} *
                                   nanoseconds_per_second / tone_clock_hz));
        }
    };

    bool active() const { return tones_.player.player_active.load(std::memory_order_relaxed); }
    std::uint32_t starts() const { return tones_.player.starts.load(std::memory_order_relaxed); }

    Schedule begin_schedule() const { return {std::chrono::steady_clock::now(), 0, starts()}; }

    void run(std::stop_token stop) {
        std::unique_lock lock(tones_.tick_lock);
        for (;;) {
            if (!tones_.player_started.wait(lock, stop, [&] { return active(); })) return;
            Schedule schedule = begin_schedule();
            while (active()) {
                // A player stopped and started again while this waited gets a schedule of its
                // own: its first tick comes one tick after its start.
                if (tones_.player_started.wait_until(lock, stop, schedule.due(schedule.ticks + 1),
                                                     [&] { return starts() != schedule.starts; })) {
                    schedule = begin_schedule();
                    continue;
                }
                if (stop.stop_requested()) return;
                run_due_ticks(schedule);
            }
        }
    }

    // Runs the ticks that have fallen due, with the tick lock held, until the player goes idle.
    void run_due_ticks(Schedule& schedule) {
        const Time now = std::chrono::steady_clock::now();
        if (schedule.due(schedule.ticks + max_ticks_behind) < now) {
            schedule.origin = now;
            schedule.ticks = 0;
        }
        while (active() && schedule.due(schedule.ticks + 1) <= now) {
            ++schedule.ticks;
            tone_tick_locked(tones_);
            ticks_run_.fetch_add(1, std::memory_order_relaxed);
        }
        if (schedule.ticks >= ticks_per_whole_span) {
            schedule.origin = schedule.due(ticks_per_whole_span);
            schedule.ticks -= ticks_per_whole_span;
        }
    }

    ToneService& tones_;
    Clock* clock_;
    std::atomic<std::uint64_t> ticks_run_{0};
    std::jthread thread_;
};

// The sound libraries under SDL tell on the standard error of every device they probe and fail
// to find; a machine without sound is no error for this program.
std::unique_ptr<AudioOutput> open_output(ToneService& tones, Clock* clock) {
    QuietStandardError quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        auto device = std::make_unique<DeviceOutput>(tones, clock);
        if (device->open()) return device;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    return std::make_unique<SilentTicker>(tones, clock);
}

}  // namespace

std::unique_ptr<AudioOutput> open_audio_output(ToneService& tones) {
    return open_output(tones, nullptr);
}

std::unique_ptr<AudioOutput> open_audio_output(ToneService& tones, Clock& clock) {
    return open_output(tones, &clock);
}

}  // namespace console
