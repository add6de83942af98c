/*
 * Runs the sound tests without window, sound device or wall clock, and gives them ways to feed the
 * program and see its results. The platform is started once by a test environment that registers
 * itself as the program loads, so linking this code is enough. Keys pass through the same queue
 * the menus read, and console text through a temporary file that is read back. Queue, console
 * mirror and clock are global, so a test finds them as the last one left them.
 */
#include "sound/sound_test_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/console.h"
#include "platform/driver_file_format.h"
#include "platform/keyboard.h"
#include "platform/platform_start.h"
#include "platform/program_settings.h"
#include "platform/timer.h"

namespace {

// Every test program of this folder runs with the platform of a headless run.
class SilentPlatform : public testing::Environment {
public:
    void SetUp() override
    {
        StartPlatform({.video = "none", .audio = AudioBackend::None, .virtualClock = true});
        SetConsoleMirror(ConsoleMirror::None, -1);
    }
};

// Registered during static initialization, before main runs the tests. GoogleTest takes ownership
// of the object, so it must not be deleted here.
[[maybe_unused]] testing::Environment* const Silent = testing::AddGlobalTestEnvironment(new SilentPlatform);

std::atomic<int> DirectoryCount{0};

}  // namespace

std::string MakeTestDirectory()
{
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
        ("sound_test_" + std::to_string(getpid()) + "_" + std::to_string(DirectoryCount++));
    // Process ids are reused, so a directory of the same name may remain from an earlier run.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string() + "/";
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, just like an empty file.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool PathExists(const std::string& path)
{
    return std::filesystem::exists(path);
}

std::vector<std::uint8_t> GoodDriverFile()
{
    DriverFileInfo info;
    info.deviceName = "Gravis Ultrasound";
    info.mixingRate = 44100;
    info.fallbackRate = 48000;
    info.bufferFrames = 512;
    info.channels = 2;
    info.voices = 32;
    // This and the next two values are what the set-up tests expect as detected settings.
    info.baseAddress = 0x2A0;
    info.irq = 9;
    info.dma = 7;
    auto bytes = EncodeDriverFile(info);
    return {bytes.begin(), bytes.end()};
}

void QueueKeys(const std::string& keys)
{
    for (char key : keys) {
        // The cast keeps characters above 127 from turning into negative key codes.
        PushKey(static_cast<std::uint8_t>(key));
    }
}

int DrainKeys()
{
    int count = 0;
    while (KeyHit()) {
        GetKey();
        ++count;
    }
    return count;
}

std::string CaptureConsole(const std::function<void()>& body)
{
    // mkstemp writes the final name over the X characters, so this has to be a writable array.
    char path[] = "/tmp/sound_console_XXXXXX";
    int fd = mkstemp(path);
    SetConsoleMirror(ConsoleMirror::Stream, fd);
    body();
    // Has to come before the mirror is switched off, or text still held back would be missing from
    // the file.
    FlushConsole();
    // Switches the mirror off and does not bring back an earlier setting, such as standard error.
    SetConsoleMirror(ConsoleMirror::None, -1);
    close(fd);
    std::vector<std::uint8_t> bytes = ReadBytes(path);
    unlink(path);
    return {bytes.begin(), bytes.end()};
}

void ConsoleToStandardError()
{
    SetConsoleMirror(ConsoleMirror::Stream, 2);
}

void RunClockTo(double seconds)
{
    // Whole steps may carry the clock a little past the goal; if it is already there, nothing
    // moves.
    while (ClockSeconds() < seconds) {
        AdvanceVirtualClock();
    }
}
