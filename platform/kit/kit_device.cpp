// The kit's sound output through SDL2 audio. The callback runs on SDL's
// audio thread; SDL holds the device lock while it runs.
#include <SDL.h>

#include "platform/kit.h"
#include "platform/kit/kit_internal.h"
#include "platform/library_output.h"

namespace {

SDL_AudioDeviceID Device = 0;
bool AudioSubsystemStarted = false;

int FrameBytes = 4;

void MixCallback(void*, Uint8* stream, int bytes)
{
    KitMix(reinterpret_cast<std::int16_t*>(stream), bytes / FrameBytes);
}

}  // namespace

bool OpenKitDevice(int rate, int channels, int bufferFrames, std::string& reason)
{
    LibraryOutputDropped quiet;
    if (!AudioSubsystemStarted) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            reason = SDL_GetError();
            return false;
        }
        AudioSubsystemStarted = true;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = rate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = static_cast<Uint8>(channels);
    wanted.samples = static_cast<Uint16>(bufferFrames);
    wanted.callback = MixCallback;
    FrameBytes = 2 * channels;
    // No changes allowed: SDL converts to whatever the device takes, so
    // the mix stays at the kit's rate and format.
    Device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (Device == 0) {
        reason = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        AudioSubsystemStarted = false;
        return false;
    }
    return true;
}

void PauseKitDevice(bool paused)
{
    if (Device != 0) {
        SDL_PauseAudioDevice(Device, paused ? 1 : 0);
    }
}

void CloseKitDevice()
{
    if (Device != 0) {
        SDL_CloseAudioDevice(Device);
        Device = 0;
    }
    if (AudioSubsystemStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        AudioSubsystemStarted = false;
    }
}

void LockKitDevice()
{
    if (Device != 0) {
        SDL_LockAudioDevice(Device);
    }
}

void UnlockKitDevice()
{
    if (Device != 0) {
        SDL_UnlockAudioDevice(Device);
    }
}

// The callback publishes the position at the end of each buffer it mixes;
// what SDL and the device still hold is not taken off.
KitPosition HeardPosition(KitPosition mixed)
{
    return mixed;
}
