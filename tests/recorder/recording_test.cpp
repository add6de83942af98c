// Recordings made in this process and read back: every frame and sample
// as the program presented and mixed it, and the streams each format
// promises.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/builtin_data.h"
#include "gdm/test_modules.h"
#include "media_reader.h"
#include "platform/crt_monitor.h"
#include "platform/display.h"
#include "platform/frame_watch.h"
#include "platform/keyboard.h"
#include "platform/kit.h"
#include "platform/platform_start.h"
#include "platform/program_settings.h"
#include "platform/recorder.h"
#include "platform/recorder/picture_scaler.h"
#include "sound/music.h"
#include "sound/sound_setup.h"

namespace {

// FNV-1a over whole 24-bit pixels instead of bytes. The mask drops the top byte, so a decoder that
// fills it differently from the display still gives an equal hash, and palette indices, which fit
// in 8 bits, pass through unchanged. The order of the pixels counts, so pictures of one size
// compare by one number.
std::uint64_t Hash(const std::vector<std::uint32_t>& pixels)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (std::uint32_t pixel : pixels) hash = (hash ^ (pixel & 0xFFFFFF)) * 1099511628211ull;
    return hash;
}

// What one recording's frames looked like on their way to the display. The three vectors grow
// together, one entry a frame, so an index into one fits the others.
struct Watch {
    int frames = 0;
    // Counted from 1, as frames is raised before the comparison; 0 therefore matches no frame and
    // pushes no key.
    int keyAt = 0;
    std::vector<std::uint64_t> hashes;  // of each frame as the display converts it
    std::vector<std::uint64_t> indexHashes;  // of each frame's indices as presented
    std::vector<std::vector<std::uint32_t>> palettes;  // each frame's 6-bit palette, expanded to 0x00RRGGBB
};

// Called with each presented frame while a FrameWatch holds it. It takes hashes instead of
// pictures, and copies what it needs from the frame's buffers before it returns.
void WatchFrame(const PresentedFrame& frame, void* context)
{
    Watch& watch = *static_cast<Watch*>(context);
    watch.hashes.push_back(Hash(std::vector<std::uint32_t>(frame.pixels, frame.pixels + ScreenBytes)));
    const std::uint8_t* screen = frame.screen;
    const std::uint8_t* palette = frame.palette;
    watch.indexHashes.push_back(Hash(std::vector<std::uint32_t>(screen, screen + ScreenBytes)));
    std::vector<std::uint32_t> colours(256);
    for (std::size_t i = 0; i < 256; ++i) {
        // The mask keeps the low 6 bits of a component, so a 200 set by the program counts as 8.
        // Record sets such values on purpose, and the palettes read back from the archive must
        // agree.
        colours[i] = static_cast<std::uint32_t>(ExpandComponent(palette[3 * i] & 63)) << 16 |
            static_cast<std::uint32_t>(ExpandComponent(palette[3 * i + 1] & 63)) << 8 |
            ExpandComponent(palette[3 * i + 2] & 63);
    }
    watch.palettes.push_back(std::move(colours));
    // The key is pushed from inside the presenting of frame keyAt, and the tests expect that frame
    // to be the recording's last: keyAt pictures, with nothing of the frames shown afterwards.
    if (++watch.frames == watch.keyAt) PushKey('x');
}

// Gives each test its own directory, and a way to record a show and then mix the same song again
// for comparison. The tests set white_ and look_ before Record, and afterwards read the file that
// file_ names.
class RecordingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = "/tmp/demo-record-XXXXXX";
        // mkdtemp writes the finished name over the X's, so it needs the string's own writable
        // buffer and not a constant.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // The closing slash matters, since StartMusic appends a bare file name to TempDir.
        TempDir = ShortString(dir_ + "/");
    }
    void TearDown() override
    {
        while (KeyHit()) GetKey();
        std::filesystem::remove_all(dir_);
    }

    void WriteMusicFiles()
    {
        // The stream is a temporary, closed and flushed at the end of the statement, so the file
        // is complete before the sound code can look for it.
        std::ofstream(dir_ + "/GUS.MSE", std::ios::binary)
            .write(reinterpret_cast<const char*>(BuiltinFiles[1].bytes),
                   static_cast<std::streamsize>(BuiltinFiles[1].size));
        const std::vector<std::uint8_t> module = WriteGdm(FourteenChannelModule());
        std::ofstream(dir_ + "/module.tmp", std::ios::binary)
            .write(reinterpret_cast<const char*>(module.data()), static_cast<std::streamsize>(module.size()));
    }

    // Returns nothing because ASSERT needs a void function; Record and KitOwnMix, which return
    // values, leave that check to this method.
    void StartMusic()
    {
        WriteMusicFiles();
        NoSound = false;
        // Queued before SoundSetup runs, so the answer is already waiting and the test doesn't
        // stop for a person at the keyboard.
        PushKey('1');
        SoundSetup();
        ASSERT_FALSE(NoSound);
        LoadMusic((TempDir + "module.tmp").view());
    }

    // Records to name at the size and frame rate with the fixture song
    // playing: frames of changing pixels and palette (components above 63
    // too), a key after keyAt frames, then as many more as the show's later
    // effects would still show. Returns what the display showed.
    Watch Record(const std::string& name, std::uint32_t width, std::uint32_t height, int fps, int keyAt,
                 int framesAfterKey)
    {
        // Kept in the fixture because the tests read the recording back by this path; a second
        // Record in the same test replaces it.
        file_ = dir_ + "/" + name;
        // As --video=none --record=FILE --record-size=WxH, and
        // --clock=virtual:FPS for a rate other than the recording's own.
        StartPlatform({.video = "none",
                       .framesPerSecond = static_cast<std::uint32_t>(fps),
                       .framesPerSecondGiven = fps != 60,
                       .recordFile = file_,
                       .recordWidth = width,
                       .recordHeight = height,
                       .look = look_});
        // Declared before the FrameWatch that points to it, so it is destroyed after the watching
        // has ended.
        Watch watch;
        watch.keyAt = keyAt;
        const FrameWatch watching(WatchFrame, &watch);
        StartMusic();
        SetGraphicsMode();
        // The same seed for each call, so a failing frame looks the same on the next run.
        std::uint32_t seed = 12345;
        auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
        for (int frame = 0; frame < keyAt + framesAfterKey; ++frame) {
            // One draw fills four pixels, a byte each. White frames take no draw here and set
            // index 0 throughout.
            for (int i = 0; i < ScreenBytes; i += 4) {
                const std::uint32_t r = white_ ? 0 : next();
                for (int j = 0; j < 4; ++j) Screen[i + j] = static_cast<std::uint8_t>(r >> (8 * j));
            }
            for (int i = 0; i < 256; ++i) {
                // The shifts give the components different ranges: 0 to 255, 0 to 127 and 0 to 63.
                // The first two go past the 6 bits of a palette component. The compiler may choose
                // the order of the three draws, which does no harm, as the tests compare with what
                // the watch saw and not with fixed values.
                SetColour(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(next() >> 24),
                          static_cast<std::uint8_t>(next() >> 25), static_cast<std::uint8_t>(next() >> 26));
            }
            // Has to come after the loop, which has just given index 0 a random colour.
            if (white_) SetColour(0, 63, 63, 63);
            Present();
        }
        // Ends the recording before the song is stopped and the sound released, and before the
        // caller opens the file.
        FinishRecording();
        StopMusic();
        ReleaseSound();
        while (KeyHit()) GetKey();
        return watch;
    }

    // The kit's own mix of the song's first frames, as it mixes for a recording.
    std::vector<std::int16_t> KitOwnMix(std::size_t frames)
    {
        // Set before the song starts, so that it is mixed at the recording's rate from its first
        // sample, and put back to 0 below so that the setting does not outlast this call. Record
        // has released the sound by the time the tests come here.
        KitMixForRecording(RecordingSampleRate);
        StartMusic();
        // Left and right alternate, so a frame of sound takes two values.
        std::vector<std::int16_t> samples(2 * frames);
        KitMix(samples.data(), static_cast<int>(frames));
        StopMusic();
        ReleaseSound();
        KitMixForRecording(0);
        return samples;
    }

    std::string dir_;
    std::string file_;
    bool white_ = false;  // every frame all white instead of noise
    Look look_ = Look::Sharp;
};

// Each presented frame through the CRT monitor at a size, as hashes; the
// pictures too when asked.
struct MonitorWatch {
    Look look;
    int width, height;
    bool keepPictures = false;
    std::vector<std::uint64_t> hashes{};
    std::vector<std::vector<std::uint32_t>> pictures{};
};

// Draws the frame again on the test's own side, with a fresh monitor for each one, so nothing of
// an earlier frame can enter the picture the recording is compared with.
void WatchThroughMonitor(const PresentedFrame& frame, void* context)
{
    MonitorWatch& watch = *static_cast<MonitorWatch*>(context);
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(watch.width) * static_cast<std::size_t>(watch.height));
    CrtMonitor(watch.look).Draw(frame.screen, frame.palette, picture.data(), watch.width, watch.height);
    // Before the move below, which would leave nothing to hash.
    watch.hashes.push_back(Hash(picture));
    if (watch.keepPictures) watch.pictures.push_back(std::move(picture));
}

TEST_F(RecordingTest, LosslessFileHoldsEachFrameAsPresentedAndTheKitsOwnMixToTheSample)
{
    struct Case {
        int fps;
        int keyAt;
    };
    // 70 and 59 leave a fraction of a sample a frame, which must carry.
    for (const Case c : {Case{60, 45}, Case{70, 41}, Case{59, 37}}) {
        SCOPED_TRACE(c.fps);
        // Recorded at the screen's own size, where no scaling comes between the frame and the
        // file, so the hashes can match exactly. The 5 frames after the key must not show up in
        // it.
        const Watch shown = Record("show-" + std::to_string(c.fps) + ".mkv", 320, 200, c.fps, c.keyAt, 5);
        ASSERT_TRUE(std::filesystem::exists(file_));
        const MediaFile media = ReadMedia(file_);
        ASSERT_TRUE(media.ok) << media.error;
        EXPECT_EQ(media.video.codec, "ffv1");
        EXPECT_EQ(media.video.pixelFormat, "bgr0") << "RGB, so nothing is lost to a colour conversion";
        EXPECT_EQ(media.audio.codec, "flac");
        EXPECT_EQ(media.video.rateNumerator, c.fps);
        EXPECT_EQ(media.video.rateDenominator, 1);
        EXPECT_EQ(media.video.width, 320);
        EXPECT_EQ(media.video.height, 200);
        // Pixels of 5:6 make 320 x 200 a 4:3 picture. Multiplying across accepts the fraction
        // whether or not it is reduced.
        EXPECT_EQ(media.video.aspectNumerator * 6, media.video.aspectDenominator * 5) << "the VGA's tall pixels";

        // ASSERT and not EXPECT, because the loop below indexes this many pictures.
        ASSERT_EQ(media.video.pictures.size(), static_cast<std::size_t>(c.keyAt)) << "the frames until the key";
        for (int i = 0; i < c.keyAt; ++i) {
            EXPECT_EQ(Hash(media.video.pictures[static_cast<std::size_t>(i)]),
                      shown.hashes[static_cast<std::size_t>(i)])
                << "frame " << i;
        }

        // Multiplied before dividing, so the fraction is dropped once at the end. At 48000 samples
        // a second, 41 frames at 70 make 28114; cutting each frame to 685 would give 28085.
        const std::size_t expected =
            static_cast<std::size_t>(c.keyAt) * RecordingSampleRate / static_cast<std::size_t>(c.fps);
        EXPECT_EQ(media.audio.sampleRate, RecordingSampleRate);
        EXPECT_EQ(media.audio.channels, 2);
        ASSERT_EQ(media.audio.samples.size(), 2 * expected);
        const std::vector<std::int16_t> own = KitOwnMix(expected);
        EXPECT_TRUE(media.audio.samples == own) << "the recorded sound is the kit's mix, no sample lost or doubled";
        // Two silent mixes would be equal too, so this makes sure the comparison above meant
        // something.
        EXPECT_NE(std::count(own.begin(), own.end(), 0), static_cast<std::ptrdiff_t>(own.size())) << "the song sounds";
    }
}

TEST_F(RecordingTest, ArchiveHoldsEachFrameAsItsIndicesAndPaletteAndTheKitsOwnMixToTheSample)
{
    // Long enough for several groups of pictures, which separate encoders
    // code side by side: 5.4 s at 60 frames a second.
    constexpr int KeyAt = 325;
    const Watch shown = Record("show.avi", 320, 200, 60, KeyAt, 5);
    // The indices a byte each: as words they would take a third of a gigabyte.
    std::vector<std::vector<std::uint8_t>> pictures;
    // The reader hands over each picture as it is decoded, and the test keeps the indices itself
    // instead of taking them from media.video.pictures.
    const MediaFile media = ReadMedia(file_, [&pictures](const std::vector<std::uint32_t>& picture) {
        pictures.emplace_back(picture.begin(), picture.end());
    });
    ASSERT_TRUE(media.ok) << media.error;
    EXPECT_EQ(media.container, "avi");
    EXPECT_EQ(media.video.codec, "zmbv");
    EXPECT_EQ(media.video.pixelFormat, "pal8") << "the indices as made, and their palette";
    EXPECT_EQ(media.audio.codec, "pcm_s16le");
    EXPECT_EQ(media.video.width, 320);
    EXPECT_EQ(media.video.height, 200);
    EXPECT_EQ(media.video.rateNumerator, 60);
    ASSERT_EQ(pictures.size(), static_cast<std::size_t>(KeyAt));
    ASSERT_EQ(media.video.palettes.size(), static_cast<std::size_t>(KeyAt));
    for (std::size_t i = 0; i < KeyAt; ++i) {
        // Widened again because Hash takes words, as WatchFrame did with the indices on screen.
        const std::vector<std::uint32_t> indices(pictures[i].begin(), pictures[i].end());
        EXPECT_EQ(Hash(indices), shown.indexHashes[i]) << "frame " << i;
        EXPECT_EQ(media.video.palettes[i], shown.palettes[i]) << "frame " << i;
        std::vector<std::uint32_t> rgb(indices.size());
        // Joins the file's indices to the file's palette. The two checks above compare the parts;
        // this one shows that together they give the colours of the display. The mask keeps the
        // lookup within 256 entries.
        for (std::size_t p = 0; p < indices.size(); ++p) rgb[p] = media.video.palettes[i][indices[p] & 255];
        EXPECT_EQ(Hash(rgb), shown.hashes[i]) << "frame " << i << " as the display shows it";
    }
    const std::size_t expected = KeyAt * RecordingSampleRate / 60;
    EXPECT_EQ(media.audio.sampleRate, RecordingSampleRate);
    EXPECT_EQ(media.audio.channels, 2);
    ASSERT_EQ(media.audio.samples.size(), 2 * expected);
    const std::vector<std::int16_t> own = KitOwnMix(expected);
    EXPECT_TRUE(media.audio.samples == own) << "the recorded sound is the kit's mix, no sample lost or doubled";
}

TEST_F(RecordingTest, TheSoundEndsAtTheSongsWrapFadedToSilenceWithTheLastPicture)
{
    // 59 frames a second end the fixture song's 12.8 s inside a frame.
    constexpr int Fps = 59;
    // 12.8 s at 48000 samples a second is 614400, rounded because the pattern's length is a
    // floating-point number.
    const auto songSamples = static_cast<std::size_t>(
        std::lround(static_cast<double>(FixtureOrders.size()) * FixturePatternSeconds * RecordingSampleRate));
    // Rounded up, so the frame in which the song wraps is counted: 12.8 s at 59 frames a second is
    // 755.2 frames, hence 756.
    const std::size_t wrapFrames = (songSamples * Fps + RecordingSampleRate - 1) / RecordingSampleRate;
    white_ = true;
    // Frames shown past the wrap are not the recording's.
    Record("wrap.mkv", 320, 200, Fps, 0, static_cast<int>(wrapFrames) + 20);
    const MediaFile media = ReadMedia(file_);
    ASSERT_TRUE(media.ok) << media.error;
    EXPECT_EQ(media.video.pictures.size(), wrapFrames) << "the frames until the one that holds the wrap";
    const std::size_t recorded = media.audio.samples.size() / 2;
    EXPECT_EQ(recorded, songSamples) << "the song to its wrap, no sample of the next pass";
    const double videoSamples = static_cast<double>(media.video.pictures.size()) * RecordingSampleRate / Fps;
    EXPECT_LE(static_cast<double>(recorded), videoSamples);
    // A picture lasts about 813.6 samples here. The 756 pictures cover about 615051, and the sound
    // stops some 651 short of that, inside the last one.
    EXPECT_GT(static_cast<double>(recorded), videoSamples - static_cast<double>(RecordingSampleRate) / Fps)
        << "the sound ends within the last picture";
    // Stops the test if the lengths differ, since the comparisons below index both mixes by the
    // same positions.
    ASSERT_EQ(recorded, songSamples);

    // Up to the fade the sound is the kit's mix; over the last 5 ms it
    // falls to silence under it.
    const std::vector<std::int16_t> own = KitOwnMix(songSamples);
    // 240 frames of sound, which is 480 values with both channels.
    const std::size_t fade = RecordingSampleRate / 200;
    const std::size_t fadeFrom = 2 * (songSamples - fade);
    EXPECT_TRUE(
        std::equal(own.begin(), own.begin() + static_cast<std::ptrdiff_t>(fadeFrom), media.audio.samples.begin()));
    int loudest = 0;
    for (std::size_t i = fadeFrom; i < own.size(); ++i) {
        // The subtraction-free form is deliberate: abs works on int here, so even the lowest
        // 16-bit sample has a magnitude that fits.
        const int heard = std::abs(media.audio.samples[i]);
        const int mixed = std::abs(own[i]);
        loudest = std::max(loudest, mixed);
        EXPECT_LE(heard, mixed + 1) << "sample " << i / 2;
        // The share of the fade still to come: 1 at its first value, close to 0 at the last. In
        // the final tenth the sound must be down to a tenth of the mix as well; the 1 added to
        // each limit allows for rounding.
        const double left = static_cast<double>(own.size() - i) / (2.0 * fade);
        if (left < 0.1) {
            EXPECT_LE(heard, 0.1 * mixed + 1) << "sample " << i / 2;
        }
    }
    EXPECT_GT(loudest, 1000) << "the song sounds as it wraps, so a cut would click";
    EXPECT_LE(std::abs(media.audio.samples[2 * songSamples - 1]), 1);
    EXPECT_LE(std::abs(media.audio.samples[2 * songSamples - 2]), 1);
}

// The container is the name FFmpeg's demuxer goes by, which lists the whole family of formats it
// reads and not just the one recorded.
struct FormatCase {
    const char* name;
    const char* container;
    const char* videoCodec;
    const char* audioCodec;
};

TEST_F(RecordingTest, SharedFormatsCarryTheirCodecsTaggedBt709AtVideoRange)
{
    constexpr int Frames = 30;
    for (const FormatCase c : {FormatCase{"small.mp4", "mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac"},
                               FormatCase{"small.webm", "matroska,webm", "vp9", "opus"}}) {
        SCOPED_TRACE(c.name);
        // With no frames after the key, the frame that pushes it is also the last one presented.
        Record(c.name, 160, 120, 60, Frames, 0);
        const MediaFile media = ReadMedia(file_);
        ASSERT_TRUE(media.ok) << media.error;
        EXPECT_EQ(media.container, c.container);
        EXPECT_EQ(media.video.codec, c.videoCodec);
        EXPECT_EQ(media.audio.codec, c.audioCodec);
        EXPECT_EQ(media.video.pixelFormat, "yuv420p");
        EXPECT_EQ(media.video.width, 160);
        EXPECT_EQ(media.video.height, 120);
        EXPECT_EQ(media.video.rateNumerator, 60);
        EXPECT_EQ(media.video.colourRange, "tv");
        EXPECT_EQ(media.video.colourSpace, "bt709");
        EXPECT_EQ(media.video.primaries, "bt709");
        EXPECT_EQ(media.video.transfer, "bt709");
        EXPECT_EQ(media.video.pictures.size(), static_cast<std::size_t>(Frames));
        // 30 frames at 60 a second are half a second; the margin is a little under two frames.
        EXPECT_NEAR(media.seconds, Frames / 60.0, 0.03);
        EXPECT_EQ(media.audio.sampleRate, RecordingSampleRate);
        EXPECT_EQ(media.audio.channels, 2);
        // The lossy codecs pad the sound to whole blocks of theirs.
        EXPECT_NEAR(static_cast<double>(media.audio.samples.size() / 2), Frames * 800.0, 1024.0);
    }
    // The path is built again because file_ now names the WebM file, the last one recorded.
    const std::vector<std::string> boxes = Mp4Boxes(dir_ + "/small.mp4");
    const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
    const auto mdat = std::find(boxes.begin(), boxes.end(), "mdat");
    ASSERT_NE(moov, boxes.end());
    ASSERT_NE(mdat, boxes.end());
    // Compares positions in the list of boxes, which works because both iterators come from the
    // same vector.
    EXPECT_LT(moov, mdat) << "the index before the data, so the file streams";
}

TEST_F(RecordingTest, AnotherShapeGetsTheFourThreePictureCentredInBlack)
{
    white_ = true;
    Record("wide.mp4", 200, 100, 60, 3, 0);
    const MediaFile media = ReadMedia(file_);
    ASSERT_TRUE(media.ok) << media.error;
    ASSERT_EQ(media.video.pictures.size(), 3u);
    const PictureRect rect = FourThreeRect(200, 100);
    const std::vector<std::uint32_t>& luma = media.video.pictures.back();
    // For 200 x 100 the picture spans x from 34 up to 166, so the samples fall at 0, 32, 36, 100,
    // 163, 167 and 199. They keep a little away from the edges, where a lossy encoder may smear
    // white into black.
    for (int x :
         {0, rect.x - 2, rect.x + 2, rect.x + rect.width / 2, rect.x + rect.width - 3, rect.x + rect.width + 1, 199}) {
        // Row 50 is the middle of the picture, which fills the full height at this shape, so the
        // bars are at the sides.
        const bool inside = x >= rect.x && x < rect.x + rect.width;
        // Video range: white is 235, black 16.
        EXPECT_NEAR(static_cast<int>(luma[static_cast<std::size_t>(50 * 200 + x)]), inside ? 235 : 16, 3) << x;
    }
}

// With a CRT look a lossless recording holds the monitor's own picture of
// each frame at the recording's size, the one at 320 x 200 the frame as it
// is.
TEST_F(RecordingTest, CrtLookRecordsTheMonitorsPictureOfEachFrame)
{
    constexpr int KeyAt = 12;
    for (const Look look : {Look::Crt, Look::CrtFlat}) {
        SCOPED_TRACE(look == Look::Crt ? "crt" : "crt:flat");
        look_ = look;
        // Must have the size given to Record below, or the hashes would be of different pictures.
        MonitorWatch monitor{.look = look, .width = 640, .height = 480};
        {
            // Watches alongside the one inside Record. The block ends it before the second
            // recording, whose frames would otherwise be added to these hashes. It also sees the 3
            // frames after the key, which the loop below leaves out.
            const FrameWatch watching(WatchThroughMonitor, &monitor);
            Record("crt.mkv", 640, 480, 60, KeyAt, 3);
        }
        const MediaFile media = ReadMedia(file_);
        ASSERT_TRUE(media.ok) << media.error;
        EXPECT_EQ(media.video.pixelFormat, "bgr0");
        ASSERT_EQ(media.video.pictures.size(), static_cast<std::size_t>(KeyAt));
        for (int i = 0; i < KeyAt; ++i) {
            EXPECT_EQ(Hash(media.video.pictures[static_cast<std::size_t>(i)]),
                      monitor.hashes[static_cast<std::size_t>(i)])
                << "frame " << i;
        }
        // The look stays set, yet at this size the pictures are compared with the plain frames of
        // the display and not with the monitor's.
        const Watch small = Record("crt-small.mkv", 320, 200, 60, KeyAt, 0);
        const MediaFile smallMedia = ReadMedia(file_);
        ASSERT_TRUE(smallMedia.ok) << smallMedia.error;
        ASSERT_EQ(smallMedia.video.pictures.size(), static_cast<std::size_t>(KeyAt));
        for (int i = 0; i < KeyAt; ++i) {
            EXPECT_EQ(Hash(smallMedia.video.pictures[static_cast<std::size_t>(i)]),
                      small.hashes[static_cast<std::size_t>(i)])
                << "frame " << i << " at 320 x 200 as it is";
        }
    }
}

// In YUV the same picture, converted: its luma is the monitor's picture's
// BT.709 luma at video range, within the encoder's loss.
TEST_F(RecordingTest, CrtLookInYuvIsTheMonitorsPictureConverted)
{
    white_ = true;
    look_ = Look::Crt;
    MonitorWatch monitor{.look = Look::Crt, .width = 320, .height = 240, .keepPictures = true};
    {
        const FrameWatch watching(WatchThroughMonitor, &monitor);
        Record("crt.mp4", 320, 240, 60, 3, 0);
    }
    const MediaFile media = ReadMedia(file_);
    ASSERT_TRUE(media.ok) << media.error;
    ASSERT_EQ(media.video.pictures.size(), 3u);
    const std::vector<std::uint32_t>& luma = media.video.pictures.back();
    // The third frame shown, to match the last of the three pictures in the file.
    const std::vector<std::uint32_t>& rgb = monitor.pictures[2];
    double difference = 0;
    for (std::size_t i = 0; i < rgb.size(); ++i) {
        // The weights are BT.709's for red, green and blue, and add up to 1, so white gives 255.
        const double y = 0.2126 * ((rgb[i] >> 16) & 255u) + 0.7152 * ((rgb[i] >> 8) & 255u) + 0.0722 * (rgb[i] & 255u);
        // Maps 0 to 255 onto 16 to 235: black gives 16, white 235, and a grey of 128 about 125.9.
        difference += std::abs(16 + y * 219 / 255 - luma[i]);
    }
    // An average over the picture, so single pixels may be further off where the encoder softens a
    // sharp line.
    EXPECT_LT(difference / static_cast<double>(rgb.size()), 3.0);
}

// Even sides and offsets suit 4:2:0 pictures, where a colour sample covers two pixels each way. At
// 200 x 100 the exact width of 133.3 becomes 132, and the 68 columns left over split into 34 a
// side. At 2 x 2 the exact height of 1.5 must not round down to nothing.
TEST(FourThreeRect, LargestCentredWithEvenSidesAndOffsets)
{
    struct Case {
        int width, height;
        PictureRect rect;
    };
    const Case cases[] = {
        {1440, 1080, {0, 0, 1440, 1080}},
        {1920, 1080, {240, 0, 1440, 1080}},
        {200, 100, {34, 0, 132, 100}},
        {640, 640, {0, 80, 640, 480}},
        {2, 2, {0, 0, 2, 2}},
    };
    for (const Case& c : cases) {
        const PictureRect r = FourThreeRect(c.width, c.height);
        EXPECT_EQ(r.x, c.rect.x) << c.width << "x" << c.height;
        EXPECT_EQ(r.y, c.rect.y) << c.width << "x" << c.height;
        EXPECT_EQ(r.width, c.rect.width) << c.width << "x" << c.height;
        EXPECT_EQ(r.height, c.rect.height) << c.width << "x" << c.height;
    }
}

// At 1600 x 1200 a pixel becomes 5 x 6, at 3200 x 2400 10 x 12, which keeps the 4:3 shape without
// a fraction. The reference is the same scaler at 320 x 200, so both sides share one conversion to
// luma and a difference can only come from the scaling.
TEST(PictureScaler, WholeFactorsThatFillTheSizeMakeEachPixelABlockWithNothingBlended)
{
    struct Case {
        int width, height, across, down;
    };
    std::vector<std::uint8_t> screen(ScreenBytes), palette(768);
    std::uint32_t seed = 99;
    for (std::uint8_t& index : screen) index = static_cast<std::uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
    // Stays within 0 to 63, so the components need no mask when they are expanded below.
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>(i * 7 % 64);
    // The frame as the display shows it.
    std::vector<std::uint32_t> pixels(ScreenBytes);
    for (int i = 0; i < ScreenBytes; ++i) {
        const std::uint8_t* c = &palette[screen[static_cast<std::size_t>(i)] * 3u];
        pixels[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(ExpandComponent(c[0])) << 16 |
            static_cast<std::uint32_t>(ExpandComponent(c[1])) << 8 | ExpandComponent(c[2]);
    }
    // The frame's own luma, a sample a pixel, at 320 x 200.
    auto Frame = [](int width, int height) {
        // The caller owns the frame and frees it. Format and size have to be set before
        // av_frame_get_buffer, which works out the planes from them. The check is an EXPECT
        // because ASSERT can't be used in a function that returns a value.
        AVFrame* frame = av_frame_alloc();
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = width;
        frame->height = height;
        EXPECT_GE(av_frame_get_buffer(frame, 0), 0);
        return frame;
    };
    PictureScaler asMade;
    ASSERT_TRUE(asMade.Open(ScreenWidth, ScreenHeight, AV_PIX_FMT_YUV420P));
    AVFrame* own = Frame(ScreenWidth, ScreenHeight);
    asMade.Scale(pixels.data(), screen.data(), palette.data(), nullptr, own);
    for (const Case c : {Case{1600, 1200, 5, 6}, Case{3200, 2400, 10, 12}}) {
        SCOPED_TRACE(c.width);
        PictureScaler scaler;
        ASSERT_TRUE(scaler.Open(c.width, c.height, AV_PIX_FMT_YUV420P));
        AVFrame* frame = Frame(c.width, c.height);
        scaler.Scale(pixels.data(), screen.data(), palette.data(), nullptr, frame);
        // Every output pixel is its source pixel's own luma.
        int blended = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                // Integer division finds the source pixel: at 1600 x 1200, output pixel (7, 13)
                // belongs to source pixel (1, 2). Rows are stepped by linesize, which may be wider
                // than the picture. Differences are counted, so a failure gives one message
                // instead of millions.
                blended += frame->data[0][y * frame->linesize[0] + x] !=
                    own->data[0][y / c.down * own->linesize[0] + x / c.across];
            }
        }
        EXPECT_EQ(blended, 0);
        av_frame_free(&frame);
    }
    av_frame_free(&own);
}

}  // namespace
