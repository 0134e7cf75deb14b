#include "backends/sdl/sdl_tone_device.h"

#include <SDL.h>
#include <pthread.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <thread>

#include "backends/sdl/sdl_audio.h"

namespace backends::sdl {
namespace {

using std::chrono::milliseconds;

constexpr int requested_rate = 48'000;
// The frames of a buffer. A sound server asks for the next one as the one before starts to play
// (PulseAudio's stream holds about one buffer), so the buffer is what rides out a busy machine:
// with three busy loops a core, the server's own requests came up to 28 ms late, and a buffer of
// 512 or 1024 frames broke a long tone into pieces where one of 2048 (43 ms) held. The clicks are
// laid on the device's timeline a buffer ahead (sdl_audio), so the price is a constant delay, not
// a jitter. Other drivers (a card through ALSA, SDL's dummy and disk drivers, which sleep a
// buffer's time and so take that long to close) keep the short one.
constexpr int server_frames = 2048;
constexpr int other_frames = 512;
// The drivers of the sound servers (PulseAudio and pipewire-pulse, PipeWire): also those a
// server that started after the program comes through, tried in turn when none worked at
// start-up and the user named none.
constexpr const char* server_drivers[] = {"pulseaudio", "pipewire"};

int frames_for_driver(const char* driver) {
    if (driver == nullptr) return other_frames;
    for (const char* server : server_drivers) {
        if (std::strcmp(driver, server) == 0) return server_frames;
    }
    return other_frames;
}
// The thread's looks at a running device.
constexpr milliseconds look_interval{250};
constexpr int idle_looks_to_close = 4;  // about a second without a click closes the device
// A device that has not called back for this long while the player needs it has gone away (a
// server that died unseen, as SDL's PipeWire driver tells nothing). A device just opened gets
// longer: an idle null sink (PulseAudio's sink for a machine without a card) calls back a few
// times, then not for up to two seconds. The ticks go on meanwhile anyway.
constexpr milliseconds silence_to_lose{750};
constexpr milliseconds silence_to_lose_new{3000};
constexpr std::uint64_t callbacks_of_a_new_device = 16;
// A lost device, or one that could not be had, is tried again this long after, then at growing
// intervals up to the longest, while clicks go on: a server started after the program is found
// within about two seconds.
constexpr milliseconds first_retry_interval{500};
constexpr milliseconds longest_retry_interval{1500};
// The longest start-up waits for the first try, and the end for the device thread.
constexpr milliseconds first_try_bound{2000};
constexpr milliseconds device_end_bound{300};

std::atomic<bool> device_abandoned{false};

void set_state(ToneDeviceShared& shared, DeviceState state) {
    shared.state_since.store(steady_nanoseconds_now(), std::memory_order_relaxed);
    shared.state.store(state, std::memory_order_release);
}

// The device's callback, on SDL's audio thread. It renders the feed (the wave and the ticks)
// unless the tone output's ticking thread runs the ticks (a device coming back from a stall, or
// just opened while the ticking thread had taken them): it then plays silence and tells that it
// is there.
void callback(void* user, Uint8* bytes, int length) {
    auto& shared = *static_cast<ToneDeviceShared*>(user);
    const std::int64_t now = steady_nanoseconds_now();
    const std::lock_guard lock(shared.gate);
    if (shared.live) {
        shared.callbacks.fetch_add(1, std::memory_order_relaxed);
        shared.last_callback.store(now, std::memory_order_relaxed);
    }
    if (!shared.live || shared.ticker_ticks) {
        std::memset(bytes, 0, static_cast<std::size_t>(length));
        return;
    }
    const std::size_t channels = static_cast<std::size_t>(shared.channels);
    std::size_t frames = static_cast<std::size_t>(length) / (sizeof(std::int16_t) * channels);
    auto* out = reinterpret_cast<std::int16_t*>(bytes);
    const DeviceFeed::Call call{now, frames, shared.rate};
    if (channels == 1) shared.feed->render(std::span<std::int16_t>(out, frames), call);
    while (channels > 1 && frames > 0) {
        const std::size_t chunk = std::min(frames, shared.scratch.size());
        const std::span<std::int16_t> mono(shared.scratch.data(), chunk);
        shared.feed->render(mono, call);
        for (std::int16_t sample : mono) out = std::fill_n(out, channels, sample);
        frames -= chunk;
    }
}

class DeviceThread {
public:
    DeviceThread(std::shared_ptr<ToneDeviceShared> shared, bool user_named_driver)
        : keep_(std::move(shared)), shared_(*keep_), user_named_driver_(user_named_driver) {}

    void run() {
        pthread_setname_np(pthread_self(), "sound device");
        const std::stop_token stop = shared_.stop.get_token();
        const bool opened = try_open(true);
        bool pinned = false;
        {
            std::unique_lock lock(shared_.news_lock);
            shared_.first_try_done = true;
            shared_.first_try_opened = opened;
            shared_.news.notify_all();
            shared_.news.wait(lock, stop, [this] { return shared_.go_on; });
            pinned = shared_.driver_pinned;
        }
        // Only a driver that has worked is tried again once it is pinned; without one, every
        // driver a late server may come through.
        try_other_drivers_ = !pinned && !user_named_driver_;
        while (!stop.stop_requested()) {
            if (device_ != 0) {
                keep_device_while_in_use(stop);
                continue;
            }
            if (!shared_.feed->wait_for_use(stop)) break;
            const std::int64_t due = shared_.next_try.load(std::memory_order_relaxed);
            if (steady_nanoseconds_now() < due) {
                nap_until(SteadyTime(std::chrono::nanoseconds(due)), stop);
                continue;
            }
            try_open(false);
        }
        if (device_ != 0) close_device();
        // SDL keeps an error buffer per thread that calls it, freed only for its own threads.
        SDL_TLSCleanup();
        const std::lock_guard lock(shared_.news_lock);
        shared_.ended = true;
        shared_.news.notify_all();
    }

private:
    // SDL's audio and a device, both or neither. A failure sets the time of the next try.
    bool try_open(bool first) {
        set_state(shared_, DeviceState::opening);
        if (first || !try_other_drivers_) {
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
                if (open_with_current_driver()) return true;
                // Its threads (ALSA's hot-plug watch) would wake.
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
            }
        } else {
            // SDL's own choice would settle on ALSA where no server answers, which tells on the
            // standard error at every try: a late server's own drivers are tried instead, each
            // started alone (SDL's count of its users left as it is).
            for (const char* driver : server_drivers) {
                if (SDL_AudioInit(driver) == 0 && open_with_current_driver()) {
                    driver_started_alone_ = true;
                    return true;
                }
                SDL_AudioQuit();
            }
        }
        set_state(shared_, DeviceState::idle);
        note_failure(first ? first_retry_interval
                           : std::min(retry_interval_ * 2, longest_retry_interval));
        return false;
    }

    bool open_with_current_driver() {
        SDL_AudioSpec wanted{};
        wanted.freq = requested_rate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 1;
        wanted.samples = static_cast<Uint16>(frames_for_driver(SDL_GetCurrentAudioDriver()));
        wanted.callback = &callback;
        wanted.userdata = &shared_;
        SDL_AudioSpec granted{};
        // The format is kept (SDL converts if the device wants another); rate, channels and
        // buffer size are taken as granted.
        const int changes = SDL_AUDIO_ALLOW_CHANNELS_CHANGE |
                            (shared_.feed->any_rate() ? SDL_AUDIO_ALLOW_FREQUENCY_CHANGE : 0);
        const SDL_AudioDeviceID device =
            SDL_OpenAudioDevice(nullptr, 0, &wanted, &granted, changes);
        if (device == 0) return false;
        {
            // The device opens paused: its callback does not run before the resume below.
            const std::lock_guard lock(shared_.gate);
            shared_.rate = static_cast<std::uint32_t>(granted.freq);
            shared_.channels = std::max<int>(granted.channels, 1);
        }
        int none = 0;
        shared_.first_rate.compare_exchange_strong(none, granted.freq);
        shared_.callbacks.store(0, std::memory_order_relaxed);
        device_ = device;
        retry_interval_ = first_retry_interval;
        set_state(shared_, DeviceState::running);
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    // May wait on the server for as long as it is stalled: the ticks run elsewhere meanwhile.
    void close_device() {
        set_state(shared_, DeviceState::closing);
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        if (driver_started_alone_) {
            SDL_AudioQuit();
        } else {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        driver_started_alone_ = false;
        set_state(shared_, DeviceState::idle);
    }

    void note_failure(milliseconds interval) {
        retry_interval_ = interval;
        shared_.next_try.store(
            steady_nanoseconds_now() + std::chrono::nanoseconds(interval).count(),
            std::memory_order_relaxed);
    }

    void nap_until(SteadyTime until, const std::stop_token& stop) {
        std::unique_lock lock(nap_lock_);
        nap_.wait_until(lock, stop, until, [] { return false; });
    }

    // Returns once the device is closed: after the player has stood idle for a while, or once
    // the device is lost (SDL says it is gone, or it stopped calling back while needed), when it
    // is tried again soon, whether or not the player goes on.
    void keep_device_while_in_use(const std::stop_token& stop) {
        std::uint32_t seen = shared_.feed->uses();
        int idle_looks = 0;
        while (idle_looks < idle_looks_to_close) {
            nap_until(std::chrono::steady_clock::now() + look_interval, stop);
            if (stop.stop_requested()) return;
            const bool used = shared_.feed->used_since(seen);
            const std::uint64_t callbacks = shared_.callbacks.load(std::memory_order_relaxed);
            const std::int64_t heard = callbacks == 0
                                           ? shared_.state_since.load(std::memory_order_relaxed)
                                           : shared_.last_callback.load(std::memory_order_relaxed);
            const milliseconds limit =
                callbacks < callbacks_of_a_new_device ? silence_to_lose_new : silence_to_lose;
            const bool silent =
                steady_nanoseconds_now() - heard > std::chrono::nanoseconds(limit).count();
            if (SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED || (used && silent)) {
                close_device();
                note_failure(first_retry_interval);
                return;
            }
            idle_looks = used ? 0 : idle_looks + 1;
        }
        // Pausing waits for a running callback to end; after it, no tick runs until a resume.
        SDL_PauseAudioDevice(device_, 1);
        if (shared_.feed->used_since(seen)) {
            SDL_PauseAudioDevice(device_, 0);
            return;
        }
        close_device();
    }

    std::shared_ptr<ToneDeviceShared> keep_;  // alive as long as this thread, abandoned or not
    ToneDeviceShared& shared_;
    const bool user_named_driver_;
    bool try_other_drivers_ = false;
    bool driver_started_alone_ = false;  // by SDL_AudioInit, to be ended by SDL_AudioQuit
    SDL_AudioDeviceID device_ = 0;
    milliseconds retry_interval_ = first_retry_interval;
    std::mutex nap_lock_;
    std::condition_variable_any nap_;
};

}  // namespace

std::int64_t steady_nanoseconds(SteadyTime time) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

std::int64_t steady_nanoseconds_now() {
    return steady_nanoseconds(std::chrono::steady_clock::now());
}

bool start_tone_device(const std::shared_ptr<ToneDeviceShared>& shared, bool pin_driver) {
    const char* named = std::getenv("SDL_AUDIODRIVER");
    const bool user_named_driver = named != nullptr && *named != '\0';
    // SDL's audio thread asks for the highest priority; with this hint, for a real-time one
    // (through rtkit where the system has it), granted where the user may have it and else left
    // at the highest ordinary one. Set before the device thread starts: SDL's hints are not safe
    // to change while others read them.
    SDL_SetHint(SDL_HINT_THREAD_FORCE_REALTIME_TIME_CRITICAL, "1");
    std::thread([keep = shared, user_named_driver]() mutable {
        DeviceThread thread(std::move(keep), user_named_driver);
        thread.run();
    }).detach();
    bool opened = false;
    {
        std::unique_lock lock(shared->news_lock);
        shared->news.wait_for(lock, first_try_bound, [&] { return shared->first_try_done; });
        opened = shared->first_try_opened;
    }
    const bool pin = opened && pin_driver;
    if (pin) {
        // Every later start of SDL's audio (this output's, the sound queue's) is told to take
        // the driver that works now: SDL's own choice would probe every library again, and
        // some tell on the standard error. Set while the device thread waits for go_on, and on
        // the main thread, as SDL's hints are not safe to change while others read them.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, SDL_GetCurrentAudioDriver(),
                                SDL_HINT_OVERRIDE);
    }
    {
        const std::lock_guard lock(shared->news_lock);
        shared->driver_pinned = pin;
        shared->go_on = true;
    }
    shared->news.notify_all();
    return opened;
}

void end_tone_device(ToneDeviceShared& shared) {
    shared.stop.request_stop();
    bool ended = false;
    {
        std::unique_lock lock(shared.news_lock);
        ended = shared.news.wait_for(lock, device_end_bound, [&] { return shared.ended; });
    }
    {
        // Whatever the device thread does from now on, the callback touches nothing here.
        const std::lock_guard lock(shared.gate);
        shared.live = false;
    }
    if (!ended) {
        // Held by its server: left to end when it may, with SDL's audio.
        device_abandoned.store(true);
    } else if (shared.driver_pinned) {
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);  // a later output chooses anew
    }
}

bool tone_device_abandoned() { return device_abandoned.load(); }

}  // namespace backends::sdl
