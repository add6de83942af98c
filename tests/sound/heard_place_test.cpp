// The song's place that the effects see, against what the sound device is
// playing at that moment: SDL's disk driver writes each buffer to a file as
// it starts playing it and then waits for the buffer's length, so the file's
// size and when it last grew tell which sample is leaving the "device". The
// rows of those samples come from rendering the same module with libxmp.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "gdm/test_modules.h"
#include "platform/driver_file_format.h"
#include "platform/files.h"
#include "platform/kit.h"
#include "platform/platform_start.h"
#include "sound/sound_test_support.h"
#include "tools/soundtrack/song_quality.h"

namespace {

constexpr int Rate = 44100;
constexpr int BufferFrames = 4096;  // 93 ms: the old place was up to that far ahead
constexpr double ToleranceSeconds = 0.005 + 0.0015;  // the aim, and one mixing piece
constexpr double WatchSeconds = 2.5;

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

long FileSize(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

// What the kit answered at a moment, and the file then.
struct Sighting {
    double seconds = 0;  // when asked
    double grew = 0;  // when the file last grew before
    long bytes = 0;
    int order = 0, row = 0;
};

// In a child: the kit on SDL's disk driver with --audio-delay=delayMs plays
// the fixture song; the kit's place is asked every 0.3 ms for a while and
// written to `sightings` with the file's state.
[[noreturn]] void WatchTheDisk(const std::string& dir, int delayMs)
{
    const std::string raw = dir + "heard.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    StartPlatform({.video = "none", .audio = AudioBackend::Device, .audioDelayMs = delayMs});
    DriverFileInfo info;
    info.deviceName = "Gravis Ultrasound";
    info.mixingRate = Rate;
    info.bufferFrames = BufferFrames;
    info.channels = 2;
    info.voices = 32;
    const auto driver = EncodeDriverFile(info);
    WriteBytes(dir + "gus.mse", {driver.begin(), driver.end()});
    std::uint16_t base = 0xFFFF;
    std::uint8_t irq = 255, dma = 255;
    if (KitStart(dir + "gus.mse", 0, 45, 4 * BufferFrames, base, irq, dma) != 0) std::exit(2);
    WriteBytes(dir + "song.gdm", WriteGdm(FourteenChannelModule()));
    InputFile file;
    if (!file.Open(dir + "song.gdm")) std::exit(3);
    std::uint16_t flags = 0;
    std::uint8_t header[KitModuleHeaderBytes];
    if (KitLoadModule(file, 0, flags, header) != 0) std::exit(4);
    KitStartOutput(14, 0);
    KitStartMusic();
    std::ofstream out(dir + "sightings.txt");
    out.precision(17);
    const double end = Now() + WatchSeconds;
    long bytes = FileSize(raw);
    double grew = Now();
    while (Now() < end) {
        const double asked = Now();
        const long before = FileSize(raw);
        if (before != bytes) {
            bytes = before;
            grew = asked;
            continue;
        }
        const int order = KitOrder(255);
        const int row = KitRow();
        // Only a sighting when nothing moved while it was taken.
        if (FileSize(raw) == before && Now() - asked < 0.0003) {
            out << asked << ' ' << grew << ' ' << bytes << ' ' << order << ' ' << row << '\n';
        }
        usleep(300);
    }
    out.close();
    KitRelease();
    std::exit(0);
}

// The order and row of song frame `frame`.
std::pair<int, int> PlaceOfFrame(const RenderedSong& song, long frame)
{
    std::pair<int, int> place{0, 0};
    for (const RowStart& start : song.rows) {
        if (static_cast<long>(start.frame) > frame) break;
        place = {start.order, start.row};
    }
    return place;
}

struct Agreement {
    int sightings = 0;
    int heard = 0;  // the place of the samples leaving the device, delayed
    int lastMixed = 0;  // the place of the newest sample in the device
};

Agreement WatchAndCompare(int delayMs)
{
    const std::string dir = MakeTestDirectory();
    EXPECT_EXIT(WatchTheDisk(dir, delayMs), testing::ExitedWithCode(0), "");
    RenderedSong song;
    std::string error;
    EXPECT_TRUE(RenderSong(WriteGdm(FourteenChannelModule()), song, error)) << error;
    // The song's first frame is the first sound in the file.
    const std::vector<std::uint8_t> bytes = ReadBytes(dir + "heard.raw");
    long first = -1;
    for (std::size_t i = 0; i + 1 < bytes.size() && first < 0; i += 2) {
        if (bytes[i] != 0 || bytes[i + 1] != 0) first = static_cast<long>(i / 4);
    }
    EXPECT_GE(first, 0) << "the song is heard";
    Agreement agreement;
    std::ifstream in(dir + "sightings.txt");
    Sighting s;
    const long tolerance = std::lround(ToleranceSeconds * Rate);
    while (in >> s.seconds >> s.grew >> s.bytes >> s.order >> s.row) {
        const long written = s.bytes / 4 - first;
        if (written <= BufferFrames) continue;  // the song not yet in the device
        ++agreement.sightings;
        // The newest buffer began to play when the file grew.
        const long heard =
            written - BufferFrames + std::lround((s.seconds - s.grew) * Rate) - std::lround(delayMs / 1000.0 * Rate);
        const std::pair<int, int> seen{s.order, s.row};
        if (seen == PlaceOfFrame(song, heard - tolerance) || seen == PlaceOfFrame(song, heard + tolerance)) {
            ++agreement.heard;
        }
        if (seen == PlaceOfFrame(song, written - 1)) ++agreement.lastMixed;
    }
    return agreement;
}

TEST(HeardPlaceDeathTest, TheEffectsSeeTheRowLeavingTheDeviceLaterWithAnAudioDelay)
{
    for (int delayMs : {0, 200}) {
        SCOPED_TRACE("--audio-delay=" + std::to_string(delayMs));
        const Agreement a = WatchAndCompare(delayMs);
        std::printf("--audio-delay=%d: %d sightings, %d at the row heard, %d at the row last mixed\n", delayMs,
                    a.sightings, a.heard, a.lastMixed);
        ASSERT_GT(a.sightings, 1000);
        // A row lasts 50 ms; the newest sample in the device is 0 to 93 ms
        // later than the one playing, so a place that followed the mix would
        // miss most of them.
        EXPECT_GE(a.heard, a.sightings * 98 / 100);
        EXPECT_LT(a.lastMixed, a.sightings * 60 / 100);
    }
}

}  // namespace
