// The kit's operations over libxmp. One libxmp context per module (libxmp
// keeps channel mutes between modules in one context). The mixer runs in
// the audio callback, or, when nothing is to be heard, on the main thread
// up to the clock's time at each position query; either way the order,
// row and wrap count are published through atomics. What nobody hears or
// records is mixed with every channel muted: libxmp then steps the voices
// through their samples without mixing them, and the song moves on sample
// for sample as it does when mixed aloud.
#include <xmp.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/kit.h"
#include "platform/kit/kit_internal.h"
#include "platform/timer.h"

namespace {

// Fewer frames than this a callback would be mostly overhead.
constexpr int SmallestBuffer = 64;
constexpr int SilentChunkFrames = 1024;
// A recording's song ends on a fade this long before its wrap, so that the
// file does not stop mid-waveform; every tick (at most 255 BPM) is longer.
constexpr double WrapFadeSeconds = 0.005;

// One tick of the song as the player mixed it, and its place.
struct Tick {
    std::vector<std::int16_t> samples;
    int frames = 0;
    int consumed = 0;
    KitPlace place;
    int endMilliseconds = 0;  // the song's time at the tick's end
};

struct KitState {
    bool started = false;
    bool silent = false;  // nothing heard: mixed on position queries
    int holds = 0;  // above 0, nothing heard for now: mixed on position queries
    bool outputStarted = false;
    int rate = 44100;
    int channels = 2;  // of the output
    int voices = 0;  // 0: libxmp's own limit
    std::uint8_t outputChannels = 0;
    xmp_context context = nullptr;
    bool playing = false;  // the player runs; read by the callback under the device lock
    bool muted = false;  // every channel muted for a mix that nobody hears
    int mutesBefore[XMP_MAX_CHANNELS] = {};  // the channels' mutes to restore
    double musicStart = 0;
    double audioDelaySeconds = 0;  // --audio-delay: the picture shows the song this much later
    std::uint64_t framesMixed = 0;  // since the song started, silent only
    // The mix goes through the kit's own copy of each tick, so that a
    // recording can look one tick ahead for the wrap.
    Tick current;
    Tick ahead;
    bool haveAhead = false;
    bool wrapped = false;  // a recording's mix reached the wrap
    std::string errorDetail;
};

KitState Kit;
int RecordingRate = 0;
std::atomic<std::uint8_t> PublishedOrder{0};
std::atomic<std::uint8_t> PublishedRow{0};
std::atomic<std::uint8_t> PublishedLoops{0};
std::atomic<std::uint32_t> Calls{0};

void CountCall()
{
    Calls.fetch_add(1, std::memory_order_relaxed);
}

void Publish(int order, int row, int loops)
{
    PublishedOrder.store(static_cast<std::uint8_t>(order), std::memory_order_relaxed);
    PublishedRow.store(static_cast<std::uint8_t>(row), std::memory_order_relaxed);
    PublishedLoops.store(static_cast<std::uint8_t>(std::min(loops, 255)), std::memory_order_relaxed);
}

// Mutes every channel, or gives each back the mute it had before.
void MuteChannels(bool mute)
{
    if (Kit.muted == mute) {
        return;
    }
    for (int channel = 0; channel < XMP_MAX_CHANNELS; ++channel) {
        if (mute) {
            Kit.mutesBefore[channel] = xmp_channel_mute(Kit.context, channel, 1);
        } else {
            xmp_channel_mute(Kit.context, channel, Kit.mutesBefore[channel]);
        }
    }
    Kit.muted = mute;
}

void ForgetTicks()
{
    Kit.current.frames = Kit.current.consumed = 0;
    Kit.haveAhead = false;
    Kit.wrapped = false;
}

// The player's next tick into tick; false when it has none.
bool PlayTick(Tick& tick)
{
    if (xmp_play_frame(Kit.context) != 0) {
        return false;
    }
    xmp_frame_info info;
    xmp_get_frame_info(Kit.context, &info);
    tick.frames = info.buffer_size / static_cast<int>(sizeof(std::int16_t) * static_cast<unsigned>(Kit.channels));
    const auto* samples = static_cast<const std::int16_t*>(info.buffer);
    tick.samples.assign(samples, samples + static_cast<std::ptrdiff_t>(tick.frames) * Kit.channels);
    tick.consumed = 0;
    tick.place = {static_cast<std::uint8_t>(info.pos), static_cast<std::uint8_t>(info.row),
                  static_cast<std::uint8_t>(std::min(info.loop_count, 255))};
    tick.endMilliseconds = info.time;
    return true;
}

// The tick after the current one, played once.
bool PlayAhead()
{
    if (!Kit.haveAhead) {
        Kit.haveAhead = PlayTick(Kit.ahead);
    }
    return Kit.haveAhead;
}

bool NextTick()
{
    if (Kit.haveAhead) {
        std::swap(Kit.current, Kit.ahead);
        Kit.haveAhead = false;
        return true;
    }
    return PlayTick(Kit.current);
}

// The last tick before the wrap fades to silence over its end.
void FadeToWrap(Tick& tick)
{
    const int fade = std::min(tick.frames, static_cast<int>(std::lround(WrapFadeSeconds * Kit.rate)));
    for (int i = 0; i < fade; ++i) {
        const int frame = tick.frames - fade + i;
        const double gain = static_cast<double>(fade - 1 - i) / fade;
        for (int c = 0; c < Kit.channels; ++c) {
            std::int16_t& sample = tick.samples[static_cast<std::size_t>(frame * Kit.channels + c)];
            sample = static_cast<std::int16_t>(std::lround(sample * gain));
        }
    }
}

// The next frames of the song into samples (Kit.channels to a frame), and
// its position published. With untilWrap the song's samples stop at its
// wrap, faded out, the rest silence. The frames before the wrap: all of
// them unless the song wrapped.
int MixAndPublish(std::int16_t* samples, int frames, bool untilWrap = false)
{
    const int channels = Kit.channels;
    int filled = 0;
    while (Kit.playing && !Kit.wrapped) {
        Tick& tick = Kit.current;
        if (tick.consumed == tick.frames) {
            if (untilWrap && Kit.haveAhead && Kit.ahead.place.loops != tick.place.loops) {
                // The wrap: its place is published, so the show ends.
                Kit.wrapped = true;
                Publish(Kit.ahead.place.order, Kit.ahead.place.row, Kit.ahead.place.loops);
                break;
            }
            if (filled == frames || !NextTick()) {
                break;
            }
            continue;
        }
        if (filled == frames) {
            break;
        }
        // Once a tick: is the next one the wrap?
        if (untilWrap && !Kit.haveAhead && PlayAhead() && Kit.ahead.place.loops != tick.place.loops) {
            FadeToWrap(tick);
        }
        const int count = std::min(frames - filled, tick.frames - tick.consumed);
        std::copy_n(tick.samples.begin() + static_cast<std::ptrdiff_t>(tick.consumed) * channels, count * channels,
                    samples + static_cast<std::ptrdiff_t>(filled) * channels);
        tick.consumed += count;
        filled += count;
        Publish(tick.place.order, tick.place.row, tick.place.loops);
    }
    std::fill(samples + static_cast<std::ptrdiff_t>(filled) * channels,
              samples + static_cast<std::ptrdiff_t>(frames) * channels, std::int16_t{0});
    return Kit.wrapped ? filled : frames;
}

// Silent playback: mix and drop the song up to the clock's time.
void CatchUpWithClock()
{
    // While held the song follows the clock, also for a recording, which
    // otherwise takes its samples frame by frame.
    if (!Kit.playing || (Kit.holds == 0 && (!Kit.silent || RecordingRate != 0))) {
        return;
    }
    double elapsed = ClockSeconds() - Kit.musicStart;
    if (elapsed <= 0) {
        return;
    }
    auto target = static_cast<std::uint64_t>(std::floor(elapsed * Kit.rate));
    // A song held and then heard or recorded is mixed aloud all the way:
    // the rest of the last tick mixed while held is what comes out first.
    if (Kit.silent && RecordingRate == 0) {
        MuteChannels(true);
    }
    static std::vector<std::int16_t> scratch;
    scratch.resize(static_cast<std::size_t>(SilentChunkFrames * Kit.channels));
    while (Kit.framesMixed < target) {
        int frames = static_cast<int>(std::min<std::uint64_t>(target - Kit.framesMixed, SilentChunkFrames));
        MixAndPublish(scratch.data(), frames);
        Kit.framesMixed += static_cast<std::uint64_t>(frames);
    }
}

// Where the effects see the song: heard through the device, the place of
// the sample leaving it; otherwise the place as mixed, which is the clock's
// or the recording's.
KitPlace CurrentPlace()
{
    CatchUpWithClock();
    KitPlace place;
    if (Kit.silent || Kit.holds > 0 || !PlayedKitPlace(Kit.audioDelaySeconds, place)) {
        place = PublishedKitPlace();
    }
    return place;
}

void EndPlayer()
{
    if (Kit.playing) {
        // The mutes outlive the player in the context.
        MuteChannels(false);
        xmp_end_player(Kit.context);
        Kit.playing = false;
    }
}

void DropModule()
{
    LockKitDevice();
    EndPlayer();
    if (Kit.context != nullptr) {
        xmp_release_module(Kit.context);
        xmp_free_context(Kit.context);
        Kit.context = nullptr;
    }
    UnlockKitDevice();
}

// libxmp's failures in terms of the kit's codes.
std::uint16_t LoadFailureCode(int xmpError, int systemError)
{
    switch (xmpError) {
    case -XMP_ERROR_FORMAT:
        return KitModuleNotGdm;
    case -XMP_ERROR_SYSTEM:
        return systemError == ENOMEM ? KitModuleNoMemory : KitModuleCorrupt;
    default:
        return KitModuleCorrupt;
    }
}

// libxmp tries its other readers before the GDM one, and one of them may
// take the bytes (a MOD signature at offset 1080, say): what the kit's GDM
// check passed is then not what plays, and libxmp 4.5 can crash playing it.
bool ReadAsGdm(xmp_context context)
{
    xmp_module_info info;
    xmp_get_module_info(context, &info);
    return info.mod != nullptr && std::string_view(info.mod->type).starts_with("GDM ");
}

}  // namespace

std::uint16_t KitStart(std::string_view driverFile, std::uint32_t fileOffset, std::uint16_t /*mixKhz*/,
                       std::uint16_t bufferBytes, std::uint16_t& baseAddr, std::uint8_t& irqLine,
                       std::uint8_t& dmaChannel)
{
    CountCall();
    if (Kit.started) {
        KitRelease();
    }
    Kit.errorDetail.clear();
    DriverFileInfo info;
    std::uint16_t code = ReadKitDriverFile(driverFile, fileOffset, info);
    if (code != 0) {
        return code;
    }
    Kit.channels = info.channels;
    Kit.voices = info.voices;
    Kit.rate = static_cast<int>(info.mixingRate);
    if (RecordingRate != 0) {
        Kit.rate = RecordingRate;
        Kit.channels = 2;
    }
    int frames = info.bufferFrames != 0 ? info.bufferFrames : bufferBytes / (2 * Kit.channels);
    frames = std::min(frames, bufferBytes / (2 * Kit.channels));
    frames = static_cast<int>(std::bit_floor(static_cast<unsigned>(std::max(frames, SmallestBuffer))));

    Kit.silent = KitSettingsTaken().silent || ClockIsVirtual() || RecordingRate != 0;
    Kit.audioDelaySeconds = KitSettingsTaken().audioDelayMs / 1000.0;
    if (!Kit.silent) {
        std::string reason;
        bool opened = OpenKitDevice(Kit.rate, Kit.channels, frames, reason);
        if (!opened && info.fallbackRate != 0) {
            Kit.rate = static_cast<int>(info.fallbackRate);
            opened = OpenKitDevice(Kit.rate, Kit.channels, frames, reason);
        }
        if (!opened) {
            Kit.errorDetail = NoDeviceDetail(reason);
            return KitNoDevice;
        }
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
    if (code != 0) {
        return code;
    }

    DropModule();
    xmp_context context = xmp_create_context();
    if (context == nullptr) {
        return KitModuleNoMemory;
    }
    errno = 0;
    int result = xmp_load_module_from_memory(context, bytes.data(), static_cast<long>(bytes.size()));
    if (result != 0) {
        int systemError = errno;
        xmp_free_context(context);
        return LoadFailureCode(result, systemError);
    }
    if (!ReadAsGdm(context)) {
        xmp_release_module(context);
        xmp_free_context(context);
        return KitModuleNotGdm;
    }
    LockKitDevice();
    Kit.context = context;
    UnlockKitDevice();
    Publish(0, 0, 0);
    return 0;
}

std::uint16_t KitStartOutput(std::uint8_t channels, std::uint8_t /*amplify*/)
{
    CountCall();
    Kit.outputChannels = channels;
    Kit.outputStarted = true;
    PauseKitDevice(Kit.holds > 0);
    return static_cast<std::uint16_t>(Kit.rate);
}

void KitStartMusic()
{
    CountCall();
    if (Kit.context == nullptr) {
        return;
    }
    LockKitDevice();
    EndPlayer();
    int format = Kit.channels == 1 ? XMP_FORMAT_MONO : 0;
    if (xmp_start_player(Kit.context, Kit.rate, format) == 0) {
        if (Kit.voices != 0) {
            xmp_set_player(Kit.context, XMP_PLAYER_VOICES, Kit.voices);
        }
        // --volume: libxmp's master volume, 100 being the song as made.
        xmp_set_player(Kit.context, XMP_PLAYER_VOLUME, static_cast<int>(KitSettingsTaken().volume));
        if (Kit.silent && RecordingRate == 0) {
            // Nobody hears it: the cheapest interpolation keeps the same timing.
            xmp_set_player(Kit.context, XMP_PLAYER_INTERP, XMP_INTERP_NEAREST);
        }
        Kit.playing = true;
    }
    Kit.musicStart = ClockSeconds();
    Kit.framesMixed = 0;
    ForgetTicks();
    Publish(0, 0, 0);
    ForgetPlayedKitPlaces();
    UnlockKitDevice();
}

std::uint8_t KitOrder(std::uint8_t)
{
    CountCall();
    return CurrentPlace().order;
}

std::uint8_t KitRow()
{
    CountCall();
    return CurrentPlace().row;
}

std::uint8_t MusicLoops(std::uint8_t)
{
    CountCall();
    return CurrentPlace().loops;
}

void KitHoldOutput(bool hold)
{
    CountCall();
    // The device pauses first, so that no callback mixes while the main
    // thread does.
    if (hold) {
        PauseKitDevice(true);
        if (Kit.holds++ == 0 && !Kit.silent) {
            // From here the song follows the clock.
            Kit.musicStart = ClockSeconds();
            Kit.framesMixed = 0;
        }
    } else if (Kit.holds > 0 && --Kit.holds == 0) {
        PauseKitDevice(!Kit.outputStarted);
    }
}

void KitStopMusic()
{
    CountCall();
    LockKitDevice();
    EndPlayer();
    UnlockKitDevice();
}

void KitStopOutput()
{
    CountCall();
    Kit.outputStarted = false;
    PauseKitDevice(true);
}

void KitFreeModule()
{
    CountCall();
    DropModule();
}

void KitRelease()
{
    CountCall();
    if (!Kit.started && Kit.context == nullptr) {
        return;
    }
    // With the device closed no callback can run any more.
    CloseKitDevice();
    DropModule();
    Kit.started = false;
    Kit.holds = 0;
    Kit.outputStarted = false;
}

KitPlace PublishedKitPlace()
{
    return {PublishedOrder.load(std::memory_order_relaxed), PublishedRow.load(std::memory_order_relaxed),
            PublishedLoops.load(std::memory_order_relaxed)};
}

std::string_view KitErrorDetail()
{
    return Kit.errorDetail;
}

std::uint32_t KitCallCount()
{
    return Calls.load(std::memory_order_relaxed);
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
    // Whoever asks for the samples hears them.
    MuteChannels(false);
    MixAndPublish(samples, frames);
}

double KitSongPlaceMilliseconds()
{
    if (!Kit.playing) {
        return 0;
    }
    const Tick& tick = Kit.current;
    return tick.endMilliseconds - 1000.0 * (tick.frames - tick.consumed) / Kit.rate;
}

int KitMixUntilWrap(std::int16_t* samples, int frames)
{
    MuteChannels(false);
    return MixAndPublish(samples, frames, true);
}

void KitMixForRecording(int rate)
{
    RecordingRate = rate;
}

int SongOrderCount()
{
    if (Kit.context == nullptr || !Kit.playing) return 0;
    xmp_module_info info;
    xmp_get_module_info(Kit.context, &info);
    return info.mod != nullptr ? info.mod->len : 0;
}

std::uint32_t KitSongMilliseconds()
{
    if (!Kit.playing) {
        return 0;
    }
    xmp_frame_info info;
    xmp_get_frame_info(Kit.context, &info);
    return static_cast<std::uint32_t>(std::max(info.total_time, 0));
}
