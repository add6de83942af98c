// The default .mp4 against the exact archive of the same frames: the
// noisiest effect, recorded at the default size and settings, keeps its
// pixel blocks. Each run is the whole program in a child process on the
// virtual clock, with a key after a fixed number of frames.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/startup.h"
#include "platform/display.h"
#include "platform/frame_watch.h"
#include "platform/keyboard.h"
#include "recorder/media_reader.h"

namespace fs = std::filesystem;

namespace {

constexpr int Frames = 120;
int framesSeen = 0;

void KeyAfterFrames(const PresentedFrame&, void*)
{
    if (++framesSeen == Frames) PushKey(' ');
}

// The frame's luma as libswscale makes it from the display's RGB: BT.709
// at video range.
std::uint8_t Luma(std::uint32_t rgb)
{
    const double r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
    return static_cast<std::uint8_t>(std::lround(16 + 219 * (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255));
}

// SSIM over 8 x 8 windows every 4 pixels, as libavfilter's ssim filter
// measures it, averaged over the picture.
double Ssim(const std::vector<std::uint8_t>& a, const std::vector<std::uint32_t>& b, int width, int height)
{
    constexpr double C1 = 0.01 * 255 * 0.01 * 255, C2 = 0.03 * 255 * 0.03 * 255;
    double sum = 0;
    int windows = 0;
    for (int y = 0; y + 8 <= height; y += 4) {
        for (int x = 0; x + 8 <= width; x += 4) {
            double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
            for (int j = 0; j < 8; ++j) {
                for (int i = 0; i < 8; ++i) {
                    const std::size_t at = static_cast<std::size_t>((y + j) * width + x + i);
                    const double va = a[at], vb = b[at];
                    sa += va;
                    sb += vb;
                    saa += va * va;
                    sbb += vb * vb;
                    sab += va * vb;
                }
            }
            const double ma = sa / 64, mb = sb / 64;
            const double va = saa / 64 - ma * ma, vb = sbb / 64 - mb * mb, cov = sab / 64 - ma * mb;
            sum += (2 * ma * mb + C1) * (2 * cov + C2) / ((ma * ma + mb * mb + C1) * (va + vb + C2));
            ++windows;
        }
    }
    return sum / windows;
}

class RecordingQuality : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("recording_quality_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "tmp");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The breathing tube's first frames to file, card 1 playing the song.
    void Record(const std::string& file)
    {
        std::vector<std::string> args = {"demo",     "--video=none",          "--seed=5",
                                         "--card=1", "--part=breathing-tube", "--record=" + file,
                                         "-D",       (dir_ / "tmp").string()};
        EXPECT_EXIT(
            {
                std::vector<char*> argv;
                for (std::string& a : args) argv.push_back(a.data());
                const FrameWatch watching(KeyAfterFrames, nullptr);
                RunDemo(static_cast<int>(argv.size()), argv.data());
            },
            testing::ExitedWithCode(0), "Recorded 120 frames");
    }

    fs::path dir_;
};

TEST_F(RecordingQuality, TheDefaultMp4KeepsTheNoisiestEffectsPixelBlocks)
{
    const std::string archive = (dir_ / "exact.avi").string(), shared = (dir_ / "shared.mp4").string();
    Record(archive);
    Record(shared);
    const MediaFile exact = ReadMedia(archive);
    ASSERT_TRUE(exact.ok) << exact.error;
    ASSERT_EQ(exact.video.pictures.size(), static_cast<std::size_t>(Frames));

    // The default size, five times across and six down.
    constexpr int width = 1600, height = 1200;
    std::vector<double> ssim;
    const MediaFile media = ReadMedia(shared, [&](const std::vector<std::uint32_t>& luma) {
        const std::size_t frame = ssim.size();
        if (frame >= exact.video.pictures.size() || luma.size() != std::size_t{width} * height) return;
        // The archive's frame enlarged as the recorder enlarges it.
        std::vector<std::uint8_t> reference(luma.size());
        const std::vector<std::uint32_t>& indices = exact.video.pictures[frame];
        const std::vector<std::uint32_t>& palette = exact.video.palettes[frame];
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::size_t source = static_cast<std::size_t>(y / 6 * ScreenWidth + x / 5);
                reference[static_cast<std::size_t>(y * width + x)] = Luma(palette[indices[source] & 255]);
            }
        }
        ssim.push_back(Ssim(reference, luma, width, height));
    });
    ASSERT_TRUE(media.ok) << media.error;
    EXPECT_EQ(media.video.codec, "h264");
    ASSERT_EQ(media.video.width, width) << "the default size";
    ASSERT_EQ(media.video.height, height);
    ASSERT_EQ(ssim.size(), static_cast<std::size_t>(Frames));
    double sum = 0;
    for (double s : ssim) sum += s;
    EXPECT_GE(sum / Frames, 0.93) << "the mean Y-SSIM over " << Frames << " frames";
}

}  // namespace
