#include "backends/sdl/sdl_sound_queue.h"

#include <SDL.h>

#include "backends/sdl/quiet_standard_error.h"

namespace console {
namespace {

constexpr int device_frames = 512;

class SoundQueue final : public SoundPort {
public:
    explicit SoundQueue(SDL_AudioDeviceID device) : device_(device) {
        SDL_PauseAudioDevice(device_, 0);
    }
    ~SoundQueue() override {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    SoundQueue(const SoundQueue&) = delete;
    SoundQueue& operator=(const SoundQueue&) = delete;

    void play(std::span<const std::int16_t> samples) override {
        // A device that has gone away takes nothing; the presentation goes on in silence.
        SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(samples.size_bytes()));
    }

private:
    SDL_AudioDeviceID device_;
};

}  // namespace

// The sound libraries under SDL tell on the standard error of every device they probe and fail
// to find; a machine without sound is no error for this program.
std::unique_ptr<SoundPort> open_sound_queue() {
    QuietStandardError quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(rendered_sound_rate);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = device_frames;
    wanted.callback = nullptr;  // fed through SDL_QueueAudio
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::make_unique<SoundQueue>(device);
}

}  // namespace console
