// The kit's operations over libopenmpt in the page. libopenmpt answers
// every position question at once from a player of its own: rendered and
// dropped up to the time of the virtual clock when nothing is heard, or up
// to the frames the sound output has played. The output, an AudioWorklet,
// plays the same module with the same settings from a frame fixed in
// advance, so what is heard and what is answered stay in step.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/kit.h"
#include "platform/kit/kit_internal.h"
#include "platform/timer.h"
#include "platform/web/web_page.h"

namespace {

// The native kit's chunk of silent mixing: positions move on at the same
// frames.
constexpr int ChunkFrames = 1024;

struct KitState {
    bool started = false;
    bool silent = false;
    bool loaded = false;
    bool playing = false;
    int rate = 44100;
    int channels = 2;
    std::uint8_t outputChannels = 0;
    std::vector<std::uint8_t> module;
    int holds = 0;  // above 0, nothing heard for now: the song follows the clock
    // Following the clock: the song is at clockBaseFrames at musicStart.
    double musicStart = 0;
    std::uint64_t clockBaseFrames = 0;
    std::uint64_t framesRendered = 0;
    std::uint8_t order = 0;
    std::uint8_t row = 0;
    std::uint8_t loops = 0;
    std::uint32_t calls = 0;
    std::string errorDetail;
};

KitState Kit;

void CountCall()
{
    ++Kit.calls;
}

void Publish()
{
    Kit.order = static_cast<std::uint8_t>(web_song_order());
    Kit.row = static_cast<std::uint8_t>(web_song_row());
    Kit.loops = static_cast<std::uint8_t>(std::min(web_song_wraps(), 255));
}

bool Heard()
{
    return !Kit.silent && Kit.holds == 0;
}

// Follows the clock from the frame the song is at now.
void FollowClock()
{
    Kit.musicStart = ClockSeconds();
    Kit.clockBaseFrames = Kit.framesRendered;
}

std::uint64_t TargetFrames()
{
    if (Heard()) return static_cast<std::uint64_t>(std::max(0.0, std::floor(web_audio_heard_frames())));
    const double elapsed = ClockSeconds() - Kit.musicStart;
    return Kit.clockBaseFrames + (elapsed > 0 ? static_cast<std::uint64_t>(std::floor(elapsed * Kit.rate)) : 0);
}

void CatchUp()
{
    if (!Kit.playing) return;
    const std::uint64_t target = TargetFrames();
    while (Kit.framesRendered < target) {
        const int frames = static_cast<int>(std::min<std::uint64_t>(target - Kit.framesRendered, ChunkFrames));
        web_song_render(frames, Kit.rate, Kit.channels, nullptr);
        Kit.framesRendered += static_cast<std::uint64_t>(frames);
        Publish();
    }
}

void EndPlayer()
{
    if (!Kit.playing) return;
    if (Heard()) web_audio_stop();
    Kit.playing = false;
}

void DropModule()
{
    EndPlayer();
    if (Kit.loaded) web_song_free();
    Kit.loaded = false;
    Kit.module.clear();
}

}  // namespace

std::uint16_t KitStart(std::string_view driverFile, std::uint32_t fileOffset, std::uint16_t /*mixKhz*/,
                       std::uint16_t /*bufferBytes*/, std::uint16_t& baseAddr, std::uint8_t& irqLine,
                       std::uint8_t& dmaChannel)
{
    CountCall();
    if (Kit.started) KitRelease();
    Kit.errorDetail.clear();
    DriverFileInfo info;
    const std::uint16_t code = ReadKitDriverFile(driverFile, fileOffset, info);
    if (code != 0) return code;
    Kit.channels = info.channels;
    Kit.rate = static_cast<int>(info.mixingRate);
    Kit.silent = KitSettingsTaken().silent || ClockIsVirtual();
    if (!Kit.silent && web_audio_open(Kit.rate) == 0) {
        char reason[256];
        web_audio_reason(reason, sizeof reason);
        Kit.errorDetail = NoDeviceDetail(reason);
        return KitNoDevice;
    }
    TakeDetectedSettings(info, baseAddr, irqLine, dmaChannel);
    Kit.started = true;
    return 0;
}

bool EmsPresent()
{
    CountCall();
    return false;
}

std::uint16_t KitLoadModule(InputFile& file, std::uint32_t fileOffset, std::uint16_t& /*loadFlags*/,
                            std::uint8_t* header)
{
    CountCall();
    std::vector<std::uint8_t> bytes;
    const std::uint16_t code = ReadCheckedModule(file, fileOffset, bytes, header);
    if (code != 0) return code;
    DropModule();
    if (web_song_load(bytes.data(), static_cast<int>(bytes.size())) == 0) return KitModuleCorrupt;
    Kit.loaded = true;
    Kit.module = std::move(bytes);
    Kit.order = Kit.row = Kit.loops = 0;
    return 0;
}

std::uint16_t KitStartOutput(std::uint8_t channels, std::uint8_t /*amplify*/)
{
    CountCall();
    Kit.outputChannels = channels;
    return static_cast<std::uint16_t>(Kit.rate);
}

void KitStartMusic()
{
    CountCall();
    if (!Kit.loaded) return;
    EndPlayer();
    web_song_restart();
    if (Heard()) web_audio_play(Kit.module.data(), static_cast<int>(Kit.module.size()), 0, 0);
    Kit.playing = true;
    Kit.framesRendered = 0;
    FollowClock();
    Kit.order = Kit.row = Kit.loops = 0;
}

std::uint8_t KitOrder(std::uint8_t)
{
    CountCall();
    CatchUp();
    return Kit.order;
}

std::uint8_t KitRow()
{
    CountCall();
    CatchUp();
    return Kit.row;
}

std::uint8_t MusicLoops(std::uint8_t)
{
    CountCall();
    CatchUp();
    return Kit.loops;
}

void KitHoldOutput(bool hold)
{
    CountCall();
    if (hold) {
        if (Kit.holds == 0 && Heard() && Kit.playing) {
            CatchUp();
            web_audio_stop();
            FollowClock();
        }
        ++Kit.holds;
    } else if (Kit.holds > 0 && --Kit.holds == 0 && !Kit.silent && Kit.playing) {
        // The output plays on from the row the song has reached, and the
        // position player goes back to that row's start with it.
        CatchUp();
        web_song_seek(Kit.order, Kit.row);
        web_audio_play(Kit.module.data(), static_cast<int>(Kit.module.size()), Kit.order, Kit.row);
        Kit.framesRendered = 0;
    }
}

void KitStopMusic()
{
    CountCall();
    EndPlayer();
}

void KitStopOutput()
{
    CountCall();
}

void KitFreeModule()
{
    CountCall();
    DropModule();
}

void KitRelease()
{
    CountCall();
    if (!Kit.started && !Kit.loaded) return;
    DropModule();
    if (!Kit.silent) web_audio_close();
    Kit.started = false;
    Kit.holds = 0;
}

std::string_view KitErrorDetail()
{
    return Kit.errorDetail;
}

std::uint32_t KitCallCount()
{
    return Kit.calls;
}

std::uint8_t KitOutputChannels()
{
    return Kit.outputChannels;
}

int KitMixRate()
{
    return Kit.rate;
}

void KitMix(std::int16_t* samples, int frames)
{
    if (!Kit.playing || frames <= 0) {
        std::fill(samples, samples + static_cast<std::size_t>(std::max(frames, 0)) * Kit.channels, std::int16_t{0});
        return;
    }
    web_song_render(frames, Kit.rate, Kit.channels, samples);
    Kit.framesRendered += static_cast<std::uint64_t>(frames);
    Publish();
}
