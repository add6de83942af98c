// The kit's sound output in the page: the mix goes in chunks to an
// AudioWorklet (page/kit_worklet.js), which plays them as they come. The
// page has one thread for the program and the browser, so the mixing is
// done on it, a little ahead of what is played: at every position question
// and whenever the worklet says it has played more. Each chunk's song
// position waits with it until it is heard.
#include <deque>
#include <string>
#include <vector>

#include "platform/kit.h"
#include "platform/kit/kit_internal.h"
#include "platform/web/web_page.h"

namespace {

constexpr int ChunkFrames = 256;
// What is mixed ahead of what is played: longer than the program keeps the
// browser waiting between its turns.
constexpr double LeadSeconds = 0.15;

struct Chunk {
    double endFrame;  // of the frames given to the worklet
    KitPlace place;
};

struct Output {
    bool open = false;
    bool paused = true;
    int rate = 0;
    int channels = 2;
    double framesGiven = 0;
    std::deque<Chunk> chunks;
    std::vector<std::int16_t> samples;
};

Output Device;

void Feed()
{
    if (!Device.open || Device.paused) return;
    const double target = web_audio_played_frames() + LeadSeconds * Device.rate;
    while (Device.framesGiven < target) {
        KitMix(Device.samples.data(), ChunkFrames);
        web_audio_write(Device.samples.data(), ChunkFrames);
        Device.framesGiven += ChunkFrames;
        Device.chunks.push_back({Device.framesGiven, PublishedKitPlace()});
    }
}

}  // namespace

bool OpenKitDevice(int rate, int channels, int /*bufferFrames*/, std::string& reason)
{
    if (web_audio_open(rate, channels) == 0) {
        char text[256];
        web_audio_reason(text, sizeof text);
        reason = text;
        return false;
    }
    Device = Output{};
    Device.open = true;
    Device.rate = rate;
    Device.channels = channels;
    Device.samples.resize(static_cast<std::size_t>(ChunkFrames * channels));
    return true;
}

void PauseKitDevice(bool paused)
{
    if (!Device.open || paused == Device.paused) return;
    // The worklet keeps what it was given: on going on it plays from the
    // sample where it stopped.
    Device.paused = paused;
    web_audio_pause(paused ? 1 : 0);
    Feed();
}

void CloseKitDevice()
{
    if (!Device.open) return;
    web_audio_close();
    Device = Output{};
}

// One thread: nothing to keep out.
void LockKitDevice() {}

void UnlockKitDevice() {}

// The chunk the worklet plays now, delaySeconds earlier: its place waited
// with it since it was mixed.
bool PlayedKitPlace(double delaySeconds, KitPlace& place)
{
    Feed();
    const double heard = web_audio_heard_frames() - delaySeconds * Device.rate;
    while (!Device.chunks.empty() && Device.chunks.front().endFrame <= heard) Device.chunks.pop_front();
    if (Device.chunks.empty()) return false;
    place = Device.chunks.front().place;
    return true;
}

// What was mixed ahead keeps its own places: the worklet plays it still.
void ForgetPlayedKitPlaces() {}

extern "C" {

// The page calls it when the worklet has played more.
void WebKitFeed()
{
    Feed();
}

// The song's orders and the place heard now (order times 64 plus row), for
// the page's timeline: no kit operation, so the program's count of them
// stays its own.
int WebSongOrders()
{
    return SongOrderCount();
}

int WebSongPlace()
{
    KitPlace place;
    if (!PlayedKitPlace(0, place)) place = PublishedKitPlace();
    return place.order * 64 + place.row;
}

// The row heard now, for the page's tests.
int WebHeardRow()
{
    return KitRow();
}

// The built-in song as the kit mixes it (MixSongThroughKit), from the
// files that the program wrote; the samples stay until the next call.
// Gives the samples' address, the frames and the wrap's frame.
const std::uint32_t* WebMixSong(const char* driverFile, const char* moduleFile, int rate, int framesAfterWrap,
                                int maxFrames)
{
    static KitSongMix mix;
    static std::uint32_t result[3];
    mix = MixSongThroughKit(driverFile, moduleFile, rate, static_cast<std::uint64_t>(framesAfterWrap),
                            static_cast<std::uint64_t>(maxFrames));
    result[0] = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(mix.samples.data()));
    result[1] = static_cast<std::uint32_t>(mix.samples.size() / 2);
    result[2] = static_cast<std::uint32_t>(mix.wrapFrame);
    return result;
}
}
