// The gentle mode over the whole show: the mean luminance of the frames as
// shown (converted through the palette) never changes by more than a tenth
// of full scale within a twentieth of a second; without it, the beat
// flashes of the last effects do.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/startup.h"
#include "platform/display.h"
#include "platform/frame_watch.h"
#include "platform/keyboard.h"
#include "platform/timer.h"

namespace fs = std::filesystem;

namespace {

std::FILE* luminanceLog = nullptr;

// Relative luminance of an sRGB colour, decoded to linear light, Rec. 709 weights.
double Luminance(std::uint32_t colour)
{
    static const std::array<double, 256> linear = [] {
        std::array<double, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            t[i] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    return 0.2126 * linear[(colour >> 16) & 0xFF] + 0.7152 * linear[(colour >> 8) & 0xFF] +
        0.0722 * linear[colour & 0xFF];
}

// Each pixel's shown colour counted once per palette index it came from, so
// that a frame costs 64000 increments, not 64000 decodings.
void Observe(const PresentedFrame& frame, void*)
{
    std::array<std::uint32_t, 256> count{};
    std::array<std::uint32_t, 256> colour{};
    for (int i = 0; i < ScreenBytes; ++i) {
        ++count[frame.screen[i]];
        colour[frame.screen[i]] = frame.pixels[i];
    }
    double sum = 0;
    for (int i = 0; i < 256; ++i) sum += count[i] * Luminance(colour[i]);
    std::fprintf(luminanceLog, "%.9f %.9f\n", ClockSeconds(), sum / ScreenBytes);
}

struct Shown {
    double seconds;
    double luminance;
};

// The largest change between two frames shown within a twentieth of a second.
double WorstChange(const std::vector<Shown>& frames)
{
    double worst = 0;
    std::deque<Shown> recent;
    for (const Shown& f : frames) {
        while (!recent.empty() && f.seconds - recent.front().seconds > 0.05 + 1e-9) recent.pop_front();
        for (const Shown& r : recent) worst = std::max(worst, std::abs(f.luminance - r.luminance));
        recent.push_back(f);
    }
    return worst;
}

class GentleShow : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("gentle_show_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "tmp");
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::vector<Shown> Run(std::vector<std::string> more)
    {
        const std::string logPath = (dir_ / "luminance.txt").string();
        std::vector<std::string> args = {"demo",     "--video=none", "--audio=none",         "--clock=virtual",
                                         "--seed=1", "-D",           (dir_ / "tmp").string()};
        args.insert(args.end(), more.begin(), more.end());
        EXPECT_EXIT(
            {
                std::vector<char*> argv;
                for (std::string& a : args) argv.push_back(a.data());
                std::freopen("/dev/null", "w", stdout);
                luminanceLog = std::fopen(logPath.c_str(), "w");
                const FrameWatch watching(Observe, nullptr);
                PushKey('1');
                RunDemo(static_cast<int>(argv.size()), argv.data());
            },
            testing::ExitedWithCode(0), "");
        std::vector<Shown> frames;
        std::ifstream log(logPath);
        for (Shown f; log >> f.seconds >> f.luminance;) frames.push_back(f);
        return frames;
    }

    fs::path dir_;
};

TEST_F(GentleShow, NoShownChangeOverATenthWithinATwentiethOfASecond)
{
    const std::vector<Shown> gentle = Run({"--gentle"});
    ASSERT_GT(gentle.size(), 70u * 200) << "the whole show, at 70 frames a second";
    EXPECT_LE(WorstChange(gentle), 0.10);
    // Softened, not put out: the last effects still light up with the beat.
    const auto [darkest, brightest] = std::minmax_element(
        gentle.end() - 70 * 60, gentle.end(), [](const Shown& a, const Shown& b) { return a.luminance < b.luminance; });
    EXPECT_GT(brightest->luminance - darkest->luminance, 0.2);
}

TEST_F(GentleShow, WithoutItTheDiamondTunnelFlashes)
{
    const std::vector<Shown> plain = Run({"--part=diamond-tunnel"});
    ASSERT_FALSE(plain.empty());
    EXPECT_GT(WorstChange(plain), 0.3);
}

}  // namespace
