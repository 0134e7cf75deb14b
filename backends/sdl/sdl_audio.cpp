#include "backends/sdl/sdl_audio.h"

#include <SDL.h>
#include <pthread.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

#include "backends/posix/silent_ticker.h"
#include "backends/sdl/quiet_standard_error.h"
#include "console/square_wave.h"
#include "console/tone_player.h"
#include "console/tone_service.h"

namespace console {
namespace {

constexpr int requested_rate = 48'000;
constexpr int requested_frames = 512;
constexpr std::size_t scratch_frames = 512;
// Ticks of a device that stand still this long mean it has stopped calling back.
constexpr auto device_stall_limit = std::chrono::milliseconds(250);
// A running device is closed once the player has been idle at this many looks in a row.
constexpr auto idle_look_interval = std::chrono::milliseconds(250);
constexpr int idle_looks_to_close = 4;
// A running device whose ticks stood still at this many looks in a row has gone away.
constexpr int still_looks_to_lose = 2;
// A device lost or not to be had is tried again by a click this long after, then at twice the
// interval after each failed try, up to the longest.
constexpr auto first_retry_interval = std::chrono::milliseconds(500);
constexpr auto longest_retry_interval = std::chrono::milliseconds(8000);
// The longest a wait for the player sleeps before it looks for a quit request.
constexpr auto change_wait_limit = std::chrono::milliseconds(25);

// The caller's side of every backend: wait about one tick, on the given clock when there is one
// (so a quit request ends the wait), else on the monotonic clock. Never spins.
void sleep_one_tick(Clock* clock) {
    if (clock) {
        clock->sleep_until(clock->now() + tick_period.rounded_up());
    } else {
        std::this_thread::sleep_for(tick_period.rounded_up());
    }
}

// The tone output's own thread keeps the device running only while the player has something to
// sound: it opens the device when the player starts, and closes it, with SDL's audio, once the
// player has stood idle for about a second, so that a still page wakes nothing, whatever the
// sound stack. While the device runs, its callback renders the wave and runs the ticks; nothing
// in it allocates or waits beyond the player's lock, which the other side holds only to append
// or switch. A device that goes away (its server ended or hung) is noticed within about half a
// second and closed; until a device opens again the same thread ticks silently, at the nominal
// pace. The next click after a while tries the device again, with the driver that worked, at
// growing intervals. The thread looks at the player and waits for it through the player's own
// waits, which look and wait under its lock: a start or a stop never falls between a look and a
// wait.
class ToneOutput final : public AudioOutput, public TonePort {
public:
    ToneOutput(ToneService& tones, Clock* clock) : tones_(tones), clock_(clock) {}

    // Opens the device once, to learn whether there is one (SDL's audio ends again when there
    // is none). Then the thread takes over.
    void start() {
        has_device_ = open_device(true);
        if (has_device_) {
            driver_works_ = true;
        } else {
            device_failed_ = true;
        }
        tones_.port = this;
        // SDL keeps an error buffer per thread that calls it, freed only for its own threads:
        // this one hands its back as it ends.
        thread_ = std::jthread([this](std::stop_token stop) {
            run(stop);
            SDL_TLSCleanup();
        });
    }

    ~ToneOutput() override {
        thread_.request_stop();
        if (thread_.joinable()) thread_.join();
        close_device();
        if (driver_works_) SDL_ResetHint(SDL_HINT_AUDIODRIVER);  // a later output chooses anew
        if (tones_.port == this) tones_.port = nullptr;
    }

    bool has_device() const override { return has_device_; }
    int sample_rate() const override { return first_rate_; }
    std::uint64_t ticks_run() const override {
        return device_ticks_.load(std::memory_order_relaxed) +
               ticker_.ticks_run.load(std::memory_order_relaxed);
    }
    void wait_for_tick() override {
        sleep_one_tick(clock_);
        if (device_stalled()) tone_tick(tones_);
    }
    // Sleeps until the tick changes the player (the tick tells the waiters), but never longer
    // than a short while, after which a quit request is seen.
    void wait_for_change(std::uint32_t seen) override {
        if (device_stalled()) {
            sleep_one_tick(clock_);
            tone_tick(tones_);
            return;
        }
        const bool changed = wait_for_player_change(tones_, seen, change_wait_limit);
        // A wait that ran its full time looks for a quit request (the clock throws it); one that
        // the player ended does not, as that look would cost a sleep of its own, and the caller
        // comes to its next delay soon anyway.
        if (!changed && clock_) clock_->sleep_until(clock_->now());
    }

private:
    using Time = std::chrono::steady_clock::time_point;

    // SDL's audio and the device, both or neither: false leaves SDL's audio as it was (ended,
    // unless the sound queue holds it). Main thread at start-up, later the output's thread,
    // never while a device runs.
    bool open_device(bool pin_driver = false) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        // At start-up, every later start of SDL's audio (this output's, the sound queue's) is
        // told to take the driver that works now: SDL's own choice would probe every library
        // again, and some tell on the standard error. Set before the device's thread runs, as
        // SDL's hints are not safe to change while its threads read them; taken back if no
        // device opens. Main thread, before SDL's audio has other users.
        if (pin_driver) {
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, SDL_GetCurrentAudioDriver(),
                                    SDL_HINT_OVERRIDE);
        }
        SDL_AudioSpec wanted{};
        wanted.freq = requested_rate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 1;
        wanted.samples = requested_frames;
        wanted.callback = &ToneOutput::callback;
        wanted.userdata = this;
        SDL_AudioSpec granted{};
        // The format is kept (SDL converts if the device wants another); rate, channels and
        // buffer size are taken as granted.
        const SDL_AudioDeviceID device =
            SDL_OpenAudioDevice(nullptr, 0, &wanted, &granted,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
        if (device == 0) {
            if (pin_driver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
            SDL_QuitSubSystem(SDL_INIT_AUDIO);  // its threads (ALSA's hot-plug watch) would wake
            return false;
        }
        // The device opens paused: its callback does not run before it is resumed below.
        stream_.sample_rate = static_cast<std::uint32_t>(granted.freq);
        channels_ = std::max<int>(granted.channels, 1);
        if (first_rate_ == 0) first_rate_ = granted.freq;
        device_ = device;
        device_failed_ = false;
        resume_device();
        return true;
    }

    void close_device() {
        if (device_ == 0) return;
        device_running_.store(false, std::memory_order_relaxed);
        device_epoch_.fetch_add(1, std::memory_order_relaxed);
        const SDL_AudioDeviceID device = device_;
        device_ = 0;
        SDL_CloseAudioDevice(device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void resume_device() {
        SDL_PauseAudioDevice(device_, 0);
        device_epoch_.fetch_add(1, std::memory_order_relaxed);
        device_running_.store(true, std::memory_order_relaxed);
    }

    void pause_device() {
        device_running_.store(false, std::memory_order_relaxed);
        device_epoch_.fetch_add(1, std::memory_order_relaxed);
        SDL_PauseAudioDevice(device_, 1);
    }

    void run(std::stop_token stop) {
        pthread_setname_np(pthread_self(), "tones");
        while (!stop.stop_requested()) {
            if (device_ != 0) {
                keep_device_while_in_use(stop);
                continue;
            }
            if (!wait_for_player_start(tones_, stop)) return;
            const Time started = std::chrono::steady_clock::now();
            // The player's first tick waits for the device, so the first click sounds whole.
            if (try_device(started)) continue;
            // Without one, this run of the player ticks silently, losing no time to the try.
            run_silent_ticks(tones_, ticker_, stop, started);
        }
    }

    // True when a device is open now. Only a driver that has worked is tried again after a
    // failure, and each failed try waits longer for the next.
    bool try_device(Time now) {
        if (!device_failed_) {
            if (open_device()) return true;
            note_failure(now, first_retry_interval);
            return false;
        }
        if (!driver_works_ || now < retry_at_) return false;
        if (open_device()) return true;
        note_failure(now, std::min(retry_interval_ * 2, longest_retry_interval));
        return false;
    }

    void note_failure(Time now, std::chrono::milliseconds interval) {
        device_failed_ = true;
        retry_interval_ = interval;
        retry_at_ = now + interval;
    }

    // Returns once the device is closed: after the player has stood idle for a while, or when
    // the device has gone away. When the output is asked to stop, the destructor closes it.
    void keep_device_while_in_use(std::stop_token& stop) {
        std::uint32_t seen = player_starts(tones_);
        int idle_looks = 0;
        int still_looks = 0;
        std::uint64_t ticks = device_ticks_.load(std::memory_order_relaxed);
        while (idle_looks < idle_looks_to_close) {
            {
                std::unique_lock lock(nap_lock_);
                nap_.wait_for(lock, stop, idle_look_interval, [] { return false; });
            }
            if (stop.stop_requested()) return;
            // A running device ticks at every buffer, sounding or not.
            const std::uint64_t now_ticks = device_ticks_.load(std::memory_order_relaxed);
            still_looks = now_ticks == ticks ? still_looks + 1 : 0;
            ticks = now_ticks;
            if (still_looks >= still_looks_to_lose ||
                SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) {
                lose_device();
                return;
            }
            idle_looks = player_used_since(tones_, seen) ? 0 : idle_looks + 1;
        }
        // Pausing waits for a running callback to end; after it, no tick runs until a resume.
        pause_device();
        if (player_used_since(tones_, seen)) {
            resume_device();
            return;
        }
        close_device();
    }

    // The device stopped calling back, or SDL says it is gone: closed, and the player goes on
    // with the silent ticks until a later click tries again.
    void lose_device() {
        close_device();
        note_failure(std::chrono::steady_clock::now(), first_retry_interval);
    }

    // A device that stops asking for samples (unplugged, its server gone) would hold a waiting
    // caller until the output's thread notices; until then, once its ticks have stood still for
    // a while, the waits run them themselves. Presenter thread.
    // The time is counted only while the device is meant to run: a device being opened or
    // closed by the output's thread is no stall.
    bool device_stalled() {
        const auto now = std::chrono::steady_clock::now();
        const std::uint64_t ticks = device_ticks_.load(std::memory_order_relaxed);
        const std::uint32_t epoch = device_epoch_.load(std::memory_order_relaxed);
        if (device_failed_ || !device_running_.load(std::memory_order_relaxed) ||
            ticks != last_device_ticks_ || epoch != last_epoch_) {
            last_device_ticks_ = ticks;
            last_epoch_ = epoch;
            last_change_ = now;
            return false;
        }
        return now - last_change_ > device_stall_limit;
    }

    static void callback(void* user, Uint8* bytes, int length) {
        auto& self = *static_cast<ToneOutput*>(user);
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
    bool has_device_ = false;
    // Set before the thread starts or by the thread; read by waits: no device can be had now.
    std::atomic<bool> device_failed_{false};
    // The output's thread's once it runs: the device, whether a driver opened one at start-up,
    // and when a lost or missing device is tried again.
    SDL_AudioDeviceID device_ = 0;
    bool driver_works_ = false;
    Time retry_at_{};
    std::chrono::milliseconds retry_interval_ = first_retry_interval;
    int first_rate_ = 0;  // the rate of the first device opened; set before the thread
    std::atomic<bool> device_running_{false};
    std::atomic<std::uint32_t> device_epoch_{0};  // raised at every resume and pause
    int channels_ = 1;
    ToneStream stream_;  // the callback's while a device runs, else the output's thread's
    std::array<std::int16_t, scratch_frames> scratch_{};
    std::atomic<std::uint64_t> device_ticks_{0};  // written by the callback
    SilentTicker ticker_;
    // The output's thread's sleep between its looks at an idle player; only a stop request
    // wakes it.
    std::mutex nap_lock_;
    std::condition_variable_any nap_;
    // The waiting side's own view of the device's progress (presenter thread).
    std::uint64_t last_device_ticks_ = 0;
    std::uint32_t last_epoch_ = 0;
    Time last_change_ = std::chrono::steady_clock::now();
    std::jthread thread_;
};

// The sound libraries under SDL tell on the standard error of every device they probe and fail
// to find; a machine without sound is no error for this program.
std::unique_ptr<AudioOutput> open_output(ToneService& tones, Clock* clock) {
    auto output = std::make_unique<ToneOutput>(tones, clock);
    QuietStandardError quiet;
    output->start();
    return output;
}

}  // namespace

std::unique_ptr<AudioOutput> open_audio_output(ToneService& tones) {
    return open_output(tones, nullptr);
}

std::unique_ptr<AudioOutput> open_audio_output(ToneService& tones, Clock& clock) {
    return open_output(tones, &clock);
}

}  // namespace console
