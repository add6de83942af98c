// What the mixer puts out, measured with sox: once through the hook that
// the audio callback uses, once through SDL's own "disk" audio driver,
// which writes what would have gone to the speakers into a file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "gdm/test_modules.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/kit.h"
#include "platform/pause.h"
#include "platform/platform_start.h"
#include "platform/timer.h"
#include "sound/sound_test_support.h"

namespace {

// One channel holding C-4 on a 32-sample sine: 8363 / 32 = 261.3 Hz.
GdmModule HeldNoteModule()
{
    GdmModule module;
    module.pan_map[0] = GdmPanCentre;
    module.orders = {0};
    module.patterns.resize(1);
    GdmSample sine;
    for (int i = 0; i < 32; ++i) {
        sine.data.push_back(static_cast<std::uint8_t>(128 + std::lround(100 * std::sin(i * 2 * M_PI / 32))));
    }
    sine.loop = true;
    sine.loop_end = 32;
    module.samples.push_back(sine);
    module.patterns[0].rows[0][0] = {49, 1, -1, GdmNoEffect, 0};
    return module;
}
constexpr double HeldNoteHz = 8363.0 / 32;

// How far hz is from the held note, in cents; a one-sample longer loop
// would be 53 cents flat.
double CentsOffHeldNote(double hz)
{
    return hz > 0 ? 1200 * std::log2(hz / HeldNoteHz) : -1200;
}
constexpr double PitchToleranceCents = 2;

struct SoxStat {
    double seconds = 0, rms = 0;
};

// sox prints its statistics on standard error, hence the redirection into the pipe; -n means no
// output file. If the command cannot run, the output has no such fields and both values become -1,
// which fails the tests' lower bounds.
SoxStat RunSoxStat(const std::string& arguments)
{
    std::string command = "sox " + arguments + " -n stat 2>&1";
    std::string output;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, pipe)) output += line;
        pclose(pipe);
    }
    auto field = [&](const char* name) {
        // Takes the number after the colon that follows the name: "Length (seconds):   2.000000"
        // gives 2. The names must match sox's spacing exactly.
        std::size_t at = output.find(name);
        return at == std::string::npos ? -1.0 : std::atof(output.c_str() + output.find(':', at) + 1);
    };
    return {field("Length (seconds)"), field("RMS     amplitude")};
}

// The pitch of the left channel from its rising zero crossings (sox's own
// "rough frequency" is thrown far off by the steps of a mixed wave).
double PitchOfLeft(const std::vector<std::int16_t>& stereo, int rate)
{
    long first = -1, last = -1, count = 0;
    // Steps by two to stay on the left channel, comparing each sample with the left one before it.
    for (std::size_t i = 2; i < stereo.size(); i += 2) {
        if (stereo[i - 2] < 0 && stereo[i] >= 0) {
            long frame = static_cast<long>(i / 2);
            if (first < 0) first = frame;
            last = frame;
            ++count;
        }
    }
    // Crossings enclose one period fewer than their count: three at frames 0, 169 and 338 are two
    // periods, 2 * 44100 / 338 = 260.9 Hz. With fewer than two there is no period to measure and
    // the result is 0.
    return count > 1 ? (count - 1) * static_cast<double>(rate) / static_cast<double>(last - first) : 0;
}

// Lowest byte first, as WAV files want it: 44100 in four bytes is 44 AC 00 00 (hex).
void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutTag(std::vector<std::uint8_t>& out, std::string_view tag)
{
    for (char c : tag) out.push_back(static_cast<std::uint8_t>(c));
}

void WriteWav(const std::string& path, const std::vector<std::int16_t>& samples, int rate)
{
    std::vector<std::uint8_t> out;
    auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    PutTag(out, "RIFF");
    // The size of what follows this field: 4 bytes for WAVE, 24 for the format chunk, 8 for the
    // data chunk's head, then the samples.
    PutLe(out, 36 + dataBytes, 4);
    PutTag(out, "WAVEfmt ");
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);  // PCM
    // Two channels of 16 bits make 4 bytes a frame, from which the byte rate and the block size
    // below follow. A change to one of these fields needs the others changed with it.
    PutLe(out, 2, 2);
    PutLe(out, static_cast<std::uint32_t>(rate), 4);
    PutLe(out, static_cast<std::uint32_t>(rate * 4), 4);
    PutLe(out, 4, 2);
    PutLe(out, 16, 2);
    PutTag(out, "data");
    PutLe(out, dataBytes, 4);
    for (std::int16_t s : samples) PutLe(out, static_cast<std::uint16_t>(s), 2);
    WriteBytes(path, out);
}

bool SoxInstalled()
{
    return std::system("command -v sox >/dev/null 2>&1") == 0;
}

void LoadHeldNote(const std::string& dir)
{
    WriteBytes(dir + "held.gdm", WriteGdm(HeldNoteModule()));
    InputFile file;
    ASSERT_TRUE(file.Open(dir + "held.gdm"));
    std::uint16_t flags = 0;
    std::uint8_t header[KitModuleHeaderBytes];
    ASSERT_EQ(KitLoadModule(file, 0, flags, header), 0);
}

// The kit started from the tests' driver file, with the base, IRQ and DMA
// left to detection: KitStart's code.
std::uint16_t StartKitFromDriverFile(const std::string& dir)
{
    WriteBytes(dir + "gus.mse", GoodDriverFile());
    std::uint16_t base = 0xFFFF;
    std::uint8_t irq = 255, dma = 255;
    return KitStart(dir + "gus.mse", 0, 45, 4096, base, irq, dma);
}

// A real-time platform whose sound goes through SDL's disk driver into raw.
void StartOnDiskAudio(const std::string& raw)
{
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    StartPlatform({.video = "none", .audio = AudioBackend::Device, .virtualClock = false});
}

// The interleaved 16-bit samples that the disk driver wrote.
std::vector<std::int16_t> ReadSamples(const std::string& raw)
{
    const std::vector<std::uint8_t> bytes = ReadBytes(raw);
    // The file is bare samples without a header; a last odd byte would be dropped by the division.
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

TEST(KitOutput, TheCallbacksMixIsTheSongsNote)
{
    if (!SoxInstalled()) GTEST_SKIP() << "sox is not installed";
    std::string dir = MakeTestDirectory();
    ASSERT_EQ(StartKitFromDriverFile(dir), 0);
    LoadHeldNote(dir);
    KitStartOutput(1, 0);
    const int rate = KitMixRate();
    std::vector<std::int16_t> before(static_cast<std::size_t>(rate / 10) * 2, 1);
    KitMix(before.data(), rate / 10);
    EXPECT_EQ(std::count(before.begin(), before.end(), 0), static_cast<long>(before.size()))
        << "silence until the song starts";

    KitStartMusic();
    std::vector<std::int16_t> samples(static_cast<std::size_t>(rate) * 2 * 2);
    for (std::size_t at = 0; at < samples.size(); at += 512 * 2) {
        // In pieces of the callback's buffer size.
        int frames = static_cast<int>(std::min<std::size_t>(512, (samples.size() - at) / 2));
        KitMix(samples.data() + at, frames);
    }
    KitRelease();
    WriteWav(dir + "mix.wav", samples, rate);
    SoxStat stat = RunSoxStat("'" + dir + "mix.wav'");
    EXPECT_NEAR(stat.seconds, 2.0, 0.01);
    EXPECT_GT(stat.rms, 0.05) << "the note is heard";
    double pitch = PitchOfLeft(samples, rate);
    EXPECT_NEAR(CentsOffHeldNote(pitch), 0, PitchToleranceCents);
    std::printf("mixed by the hook: %.3f s, RMS %.4f, pitch %.1f Hz\n", stat.seconds, stat.rms, pitch);
}

// The silent platform of this folder with --volume=V.
void StartWithVolume(int volume)
{
    StartPlatform({.video = "none",
                   .audio = AudioBackend::None,
                   .virtualClock = true,
                   .volume = static_cast<std::uint32_t>(volume)});
    SetConsoleMirror(ConsoleMirror::None, -1);
}

TEST(KitOutput, VolumeScalesTheMix)
{
    std::string dir = MakeTestDirectory();
    // The mixed note's summed amplitude at each volume.
    auto loudness = [&](int volume) {
        StartWithVolume(volume);
        EXPECT_EQ(StartKitFromDriverFile(dir), 0);
        LoadHeldNote(dir);
        KitStartOutput(1, 0);
        KitStartMusic();
        std::vector<std::int16_t> samples(static_cast<std::size_t>(KitMixRate() / 2) * 2);
        KitMix(samples.data(), KitMixRate() / 2);
        KitRelease();
        // The sum of absolute values grows in step with the gain, so the ratios below can be
        // compared with the volumes directly.
        double sum = 0;
        for (std::int16_t s : samples) sum += std::abs(static_cast<int>(s));
        return sum;
    };
    const double full = loudness(100);
    const double half = loudness(50);
    const double tenth = loudness(10);
    const double none = loudness(0);
    // Back to full volume for later tests in this process, ahead of the checks so that a failed
    // one does not skip it.
    StartWithVolume(100);
    // Also keeps the two divisions below from dividing by zero.
    ASSERT_GT(full, 0) << "the note is heard at full volume";
    EXPECT_NEAR(half / full, 0.5, 0.02);
    EXPECT_NEAR(tenth / full, 0.1, 0.02);
    EXPECT_EQ(none, 0) << "silence at volume 0";
}

// The silent platform mixes what passes with the clock unheard; samples
// asked for afterwards are the song as loud as ever.
TEST(KitOutput, SamplesAskedForAfterSilentPlaybackAreHeard)
{
    std::string dir = MakeTestDirectory();
    // The summed amplitude of the second quarter second mixed, after the
    // clock has run for `unheard` seconds.
    auto loudnessAfter = [&](double unheard) {
        EXPECT_EQ(StartKitFromDriverFile(dir), 0);
        LoadHeldNote(dir);
        KitStartOutput(1, 0);
        KitStartMusic();
        // The song passes this much time without a caller asking for samples.
        RunClockTo(ClockSeconds() + unheard);
        KitRow();
        const int quarter = KitMixRate() / 4;
        std::vector<std::int16_t> samples(static_cast<std::size_t>(quarter) * 2 * 2);
        KitMix(samples.data(), 2 * quarter);
        KitRelease();
        double sum = 0;
        // Skips the first quarter second, quarter frames of two samples each, so what is compared
        // is the held note well after mixing was resumed.
        for (auto s = samples.begin() + quarter * 2; s != samples.end(); ++s) sum += std::abs(static_cast<int>(*s));
        return sum;
    };
    const double fresh = loudnessAfter(0);
    ASSERT_GT(fresh, 0);
    EXPECT_NEAR(loudnessAfter(1.0) / fresh, 1.0, 0.02);
}

TEST(KitOutputDeathTest, SdlDiskDriverRecordsWhatWouldBeHeard)
{
    if (!SoxInstalled()) GTEST_SKIP() << "sox is not installed";
    std::string dir = MakeTestDirectory();
    std::string raw = dir + "heard.raw";
    auto playIntoTheDisk = [&] {
        StartOnDiskAudio(raw);
        if (StartKitFromDriverFile(dir) != 0) std::exit(2);
        LoadHeldNote(dir);
        KitStartOutput(1, 0);
        KitStartMusic();
        usleep(1500 * 1000);
        KitStopMusic();
        KitStopOutput();
        KitFreeModule();
        KitRelease();
        std::exit(0);
    };
    EXPECT_EXIT(playIntoTheDisk(), testing::ExitedWithCode(0), "");
    ASSERT_TRUE(PathExists(raw));
    SoxStat stat = RunSoxStat("-t raw -r 44100 -e signed -b 16 -c 2 '" + raw + "'");
    EXPECT_GT(stat.seconds, 1.0);
    EXPECT_GT(stat.rms, 0.05);
    const std::vector<std::int16_t> samples = ReadSamples(raw);
    double pitch = PitchOfLeft(samples, 44100);
    EXPECT_NEAR(CentsOffHeldNote(pitch), 0, PitchToleranceCents);
    std::printf("through SDL's disk driver: %.3f s, RMS %.4f, pitch %.1f Hz\n", stat.seconds, stat.rms, pitch);
}

TEST(KitOutput, PausedShowHoldsTheSongWhereItIs)
{
    std::string dir = MakeTestDirectory();
    StartPlatform({.video = "none", .audio = AudioBackend::None, .virtualClock = false});
    SetConsoleMirror(ConsoleMirror::None, -1);
    ASSERT_EQ(StartKitFromDriverFile(dir), 0);
    LoadHeldNote(dir);
    KitStartOutput(1, 0);
    KitStartMusic();
    usleep(300 * 1000);
    const int before = KitRow();
    PauseShow(true);
    usleep(600 * 1000);  // five rows of 0.12 s
    const int paused = KitRow();
    PauseShow(false);
    usleep(300 * 1000);
    const int after = KitRow();
    KitRelease();
    StartWithVolume(100);
    EXPECT_GE(before, 2);
    EXPECT_EQ(paused, before);
    EXPECT_GE(after, before + 2) << "the song goes on after the pause";
}

TEST(KitOutputDeathTest, HeldOutputFollowsTheClockUnheardThenPlaysOnFromThere)
{
    if (!SoxInstalled()) GTEST_SKIP() << "sox is not installed";
    std::string dir = MakeTestDirectory();
    std::string raw = dir + "heard.raw";
    // Held, the song passes three seconds of a virtual clock at once; let
    // go, the device plays on from there in real time.
    auto holdThenPlay = [&] {
        StartOnDiskAudio(raw);
        if (StartKitFromDriverFile(dir) != 0) std::exit(2);
        LoadHeldNote(dir);
        KitHoldOutput(true);
        UseVirtualClock(70);
        KitStartOutput(1, 0);
        KitStartMusic();
        RunClockTo(3.0);
        const int heldRow = KitRow();
        usleep(400 * 1000);
        UseRealClock();
        KitHoldOutput(false);
        usleep(1000 * 1000);
        const int row = KitRow();
        KitRelease();
        std::fprintf(stderr, "rows %d, then %d\n", heldRow, row);
        // 125 beats a minute at speed 6: 0.12 s a row, row 25 starting at 3 s.
        std::exit(heldRow >= 24 && heldRow <= 25 && row > heldRow + 4 ? 0 : 3);
    };
    EXPECT_EXIT(holdThenPlay(), testing::ExitedWithCode(0), "");
    const std::vector<std::int16_t> samples = ReadSamples(raw);
    const std::size_t heldFrames = 44100 * 3 / 10;  // well inside the 0.4 s held
    ASSERT_GT(samples.size(), heldFrames * 2 + 44100);
    EXPECT_EQ(std::count(samples.begin(), samples.begin() + static_cast<long>(heldFrames * 2), 0),
              static_cast<long>(heldFrames * 2))
        << "nothing heard while held";
    const std::vector<std::int16_t> tail(samples.end() - 44100, samples.end());
    EXPECT_NEAR(CentsOffHeldNote(PitchOfLeft(tail, 44100)), 0, PitchToleranceCents) << "the note after the hold";
}

}  // namespace
