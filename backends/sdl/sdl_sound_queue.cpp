#include "backends/sdl/sdl_sound_queue.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "backends/sdl/quiet_standard_error.h"
#include "backends/sdl/sdl_tone_device.h"

namespace backends::sdl {
namespace {

// The samples waiting for the device: two seconds, far more than the presentation clock hands
// over ahead of their time. A device that takes nothing for longer (lost, or not open yet) loses
// the oldest, so the sound that comes back is the present's.
constexpr std::size_t waiting_capacity = 2 * console::rendered_sound_rate;

// Finished samples, played by the device's callback as they came; silence when none wait.
class SampleFeed final : public DeviceFeed {
public:
    void render(std::span<std::int16_t> out, const Call& /*call*/) override {
        const std::lock_guard hold(lock_);
        const std::size_t count = std::min(out.size(), waiting_);
        for (std::size_t i = 0; i < count; ++i) {
            out[i] = samples_[(first_ + i) % samples_.size()];
        }
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(count), out.end(), std::int16_t{0});
        first_ = (first_ + count) % samples_.size();
        waiting_ -= count;
    }
    bool wait_for_use(std::stop_token stop) override {
        std::unique_lock hold(lock_);
        return arrived_.wait(hold, stop, [this] { return waiting_ > 0; });
    }
    bool used_since(std::uint32_t& seen) override {
        const std::lock_guard hold(lock_);
        const bool used = waiting_ > 0 || arrivals_ != seen;
        seen = arrivals_;
        return used;
    }
    std::uint32_t uses() override {
        const std::lock_guard hold(lock_);
        return arrivals_;
    }
    bool any_rate() const override { return false; }  // SDL converts from 48 kHz

    void add(std::span<const std::int16_t> samples) {
        {
            const std::lock_guard hold(lock_);
            for (std::int16_t sample : samples) {
                if (waiting_ == samples_.size()) {
                    first_ = (first_ + 1) % samples_.size();
                    --waiting_;
                }
                samples_[(first_ + waiting_) % samples_.size()] = sample;
                ++waiting_;
            }
            ++arrivals_;
        }
        arrived_.notify_all();
    }

private:
    std::mutex lock_;
    std::condition_variable_any arrived_;
    std::vector<std::int16_t> samples_ = std::vector<std::int16_t>(waiting_capacity);
    std::size_t first_ = 0;
    std::size_t waiting_ = 0;
    std::uint32_t arrivals_ = 0;
};

// The sound device of a presentation clock, through the same recovering device as the tone
// output's (sdl_tone_device): opened when samples come, closed about a second after the last,
// so a still page wakes nothing, and tried again after a loss while the sound goes on. Nothing
// here waits on the sound server: play() only hands the samples over.
class SoundQueue final : public console::SoundPort {
public:
    SoundQueue()
        : feed_(std::make_shared<SampleFeed>()),
          shared_(std::make_shared<ToneDeviceShared>(feed_)) {}
    ~SoundQueue() override { end_tone_device(*shared_); }
    SoundQueue(const SoundQueue&) = delete;
    SoundQueue& operator=(const SoundQueue&) = delete;

    void start() { start_tone_device(shared_, false); }
    void play(std::span<const std::int16_t> samples) override { feed_->add(samples); }

private:
    std::shared_ptr<SampleFeed> feed_;
    std::shared_ptr<ToneDeviceShared> shared_;
};

}  // namespace

// The sound libraries under SDL tell on the standard error of every device they probe and fail
// to find; a machine without sound is no error for this program.
std::unique_ptr<console::SoundPort> open_sound_queue() {
    auto queue = std::make_unique<SoundQueue>();
    QuietStandardError quiet;
    // Kept without a device too: one that comes later (a server started after the program) is
    // used then.
    queue->start();
    return queue;
}

}  // namespace backends::sdl
