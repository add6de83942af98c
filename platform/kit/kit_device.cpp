// The kit's sound output through SDL2 audio. The callback runs on SDL's
// audio thread; SDL holds the device lock while it runs. It mixes its
// buffer in short pieces and notes the song's place at the end of each,
// and when the buffer was asked for, so that the place of the sample
// leaving the device can be told at any moment.
#include <SDL.h>

#include <algorithm>
#include <chrono>

#include "platform/kit.h"
#include "platform/kit/kit_internal.h"
#include "platform/kit/kit_played_place.h"
#include "platform/library_output.h"

namespace {

// 1.5 ms at 44.1 kHz: the finest step of the place the picture follows.
constexpr int PieceFrames = 64;

SDL_AudioDeviceID Device = 0;
bool AudioSubsystemStarted = false;

int FrameBytes = 4;
int Channels = 2;
int DeviceRate = 44100;
PlayedPlaces Places;

double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void MixCallback(void*, Uint8* stream, int bytes)
{
    Places.Begin(SteadySeconds());
    auto* samples = reinterpret_cast<std::int16_t*>(stream);
    const int frames = bytes / FrameBytes;
    for (int at = 0; at < frames; at += PieceFrames) {
        const int piece = std::min(PieceFrames, frames - at);
        KitMix(samples + at * Channels, piece);
        Places.Mixed(piece, PublishedKitPlace());
    }
    Places.End();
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
    Channels = channels;
    DeviceRate = rate;
    Places.Forget(rate);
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
        // Paused, the callback is out: what it mixed will never be heard.
        if (paused) {
            Places.Forget(DeviceRate);
        }
    }
}

bool PlayedKitPlace(double delaySeconds, KitPlace& place)
{
    return Device != 0 && Places.At(SteadySeconds(), delaySeconds, place);
}

void ForgetPlayedKitPlaces()
{
    Places.Forget(DeviceRate);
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
