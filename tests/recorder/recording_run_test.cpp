// The demo binary recording: what it refuses before anything runs, how a
// recording ends (a key, the end of the keys, Ctrl-C) and a failing write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/virtual_display.h"
#include "media_reader.h"

namespace {

namespace fs = std::filesystem;

// A file that is not there reads as an empty string. Finish relies on this when standard error
// went to a terminal and no file was made for it.
std::string ReadText(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs the demo as a child process in a fresh directory for each test: "out" takes the recordings
// and "tmp" is the child's TMPDIR, so leftovers in either can be seen. Start forks the program and
// writes the first keys; Finish closes the key pipe, waits and loads both outputs. Each Start
// needs its Finish before the next one, since child_ and input_ describe a single run.
class RecordingRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = "/tmp/demo-record-run-XXXXXX";
        // mkdtemp writes the chosen name over the X's in place, so the string is read back
        // afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        fs::create_directory(dir_ + "/out");
        fs::create_directory(dir_ + "/tmp");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Starts the demo with the keys on a pipe that stays open until Finish.
    // No sound device can be opened, so a recording that tried would fail.
    // With terminal set, standard error is a terminal: terminal_ reads it.
    void Start(std::vector<std::string> args, const std::string& keys, rlim_t fileSizeLimit = RLIM_INFINITY,
               bool terminal = false)
    {
        int pty = -1;
        if (terminal) {
            ASSERT_EQ(openpty(&terminal_, &pty, nullptr, nullptr, nullptr), 0);
        }
        int input[2];
        ASSERT_EQ(pipe(input), 0);
        const std::string out = dir_ + "/stdout", err = dir_ + "/stderr";
        child_ = fork();
        if (child_ == 0) {
            dup2(input[0], 0);
            close(input[0]);
            // The child must give up its copy of the writing end, or its standard input would
            // never reach an end when the parent closes the pipe.
            close(input[1]);
            dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
            dup2(terminal ? pty : open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
            if (fileSizeLimit != RLIM_INFINITY) {
                // A full disk, as a write sees it; or, with SIGXFSZ as the
                // shell leaves it, `ulimit -f`.
                signal(SIGXFSZ, fileSizeSignalIgnored_ ? SIG_IGN : SIG_DFL);
                // The limit holds for each file by itself, not for their total.
                const rlimit limit{fileSizeLimit, fileSizeLimit};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            // This replaces the pipe put on descriptor 0 above. The pipe may then have no reader,
            // so a run like this is given no keys.
            if (nullInput_) dup2(open("/dev/null", O_RDONLY), 0);
            setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
            // putenv keeps the pointer it is given, which is fine here because the strings live
            // until execv. A test's variables can override SDL_AUDIODRIVER, set before them, but
            // not TMPDIR, set after.
            for (const std::string& variable : environment_) putenv(const_cast<char*>(variable.c_str()));
            setenv("TMPDIR", (dir_ + "/tmp").c_str(), 1);
            // The common options go in front, so that a test's own --video=sdl comes after
            // --video=none.
            args.insert(args.begin(), {DEMO_BINARY, "--video=none", "--seed=1"});
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(DEMO_BINARY, argv.data());
            // Reached only if execv fails. _exit ends the copy of the test program at once,
            // without running its exit handlers or flushing its buffers a second time.
            _exit(127);
        }
        close(input[0]);
        // With the parent's copy closed, reading terminal_ fails once the child is gone, and that
        // ends ReadTerminal.
        if (terminal) close(pty);
        input_ = input[1];
        // The few keys fit in the pipe's buffer, so this write does not wait for the child to read
        // them.
        ASSERT_EQ(write(input_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    // Closes the keys' pipe (their end), waits; the exit code.
    int Finish()
    {
        // Closing comes before waiting: a child still reading keys then sees their end, where
        // otherwise both processes could wait for each other.
        if (input_ >= 0) close(input_);
        input_ = -1;
        int status = 0;
        waitpid(child_, &status, 0);
        out_ = ReadText(dir_ + "/stdout");
        err_ = ReadText(dir_ + "/stderr");
        // A death by signal is given as a shell gives it: SIGTERM, 15, becomes 143. A program that
        // itself exits with 143 looks the same.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    int Run(const std::vector<std::string>& args, const std::string& keys, rlim_t fileSizeLimit = RLIM_INFINITY)
    {
        Start(args, keys, fileSizeLimit);
        return Finish();
    }

    std::vector<std::string> Files(const std::string& folder) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
        // A directory is listed in no fixed order, and the tests compare whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    // The frame count of the summary line.
    long SummaryFrames() const
    {
        const std::size_t at = err_.find("Recorded ");
        // The number starts after the nine characters of "Recorded " and stol stops at the first
        // character that is not a digit. Without a summary the result is -1, which equals no real
        // count.
        return at == std::string::npos ? -1 : std::stol(err_.substr(at + 9));
    }

    // What the terminal has shown so far, reading for up to ms.
    void ReadTerminal(int ms)
    {
        pollfd ready{terminal_, POLLIN, 0};
        char buffer[4096];
        // The wait begins anew after each read, so the loop goes on for as long as output keeps
        // coming with gaps shorter than ms.
        while (poll(&ready, 1, ms) > 0) {
            const ssize_t n = read(terminal_, buffer, sizeof buffer);
            if (n <= 0) break;
            shown_.append(buffer, static_cast<std::size_t>(n));
        }
    }

    std::string dir_;
    std::vector<std::string> environment_;  // "NAME=value", for the child
    bool nullInput_ = false;  // standard input /dev/null in place of the keys' pipe
    // Matters only when Start gets a file size limit.
    bool fileSizeSignalIgnored_ = true;
    // Opened by Start when a terminal is asked for; the test closes it after Finish.
    int terminal_ = -1;
    // Grows with each ReadTerminal and is not cleared by Start.
    std::string shown_;
    pid_t child_ = -1;
    int input_ = -1;
    // Filled by Finish and replaced by each run, so a test that compares two runs has to copy them
    // in between.
    std::string out_, err_;
};

// Finding this line on standard output shows that the program got as far as its end screen.
constexpr const char* EndScreenLine = "32VaRe Kalvern bug at E019:1234    (ai ai ai)";

TEST_F(RecordingRun, RefusedBeforeAnythingRunsWithOneLineAndExitTwo)
{
    const std::string out = dir_ + "/out";
    // A plain file, used below as if it were a directory, and a directory with an accepted ending
    // give two of the refusals. Both must be the only entries left after each run, which shows
    // that a refused recording creates nothing.
    std::ofstream(out + "/plain");
    fs::create_directory(out + "/folder.mkv");
    struct Case {
        std::string file;
        std::string says;
    };
    const Case cases[] = {
        {out + "/show.mov",
         "the name must end in .mp4 (H.264 and AAC), .mkv (FFV1 and FLAC, lossless), .webm (VP9 and Opus) or .avi "
         "(ZMBV and PCM, the exact 8-bit frames)"},
        {out + "/missing/show.mkv", "No such file or directory"},
        {out + "/plain/show.mkv", "Not a directory"},
        {out + "/folder.mkv", "it is a directory"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run({"--record=" + c.file}, "1"), 2) << c.file;
        EXPECT_EQ(out_, "") << "nothing ran: " << c.file;
        EXPECT_NE(err_.find("cannot record to \"" + c.file + "\": " + c.says), std::string::npos) << err_;
        EXPECT_EQ(std::count(err_.begin(), err_.end(), '\n'), 1) << err_;
        EXPECT_EQ(Files(out), (std::vector<std::string>{"folder.mkv", "plain"})) << c.file;
    }
    // 640x400 is exactly twice the frame and is refused too: no scaling is allowed for .avi.
    for (const char* size : {"1600x1200", "320x240", "640x400"}) {
        EXPECT_EQ(Run({"--record=" + out + "/exact.avi", std::string("--record-size=") + size}, "1"), 2) << size;
        EXPECT_EQ(out_, "") << size;
        EXPECT_NE(err_.find("cannot record to \"" + out +
                            "/exact.avi\": .avi keeps the frames as made, at 320x200 "
                            "only; leave out --record-size or give --record-size=320x200"),
                  std::string::npos)
            << err_;
        EXPECT_EQ(std::count(err_.begin(), err_.end(), '\n'), 1) << err_;
        EXPECT_EQ(Files(out), (std::vector<std::string>{"folder.mkv", "plain"})) << size;
    }
    // One case has an odd width, the others a side of zero, which is even and must be refused all
    // the same.
    for (const char* size : {"321x200", "320x0", "0x0"}) {
        EXPECT_EQ(Run({"--record=" + out + "/show.mkv", std::string("--record-size=") + size}, "1"), 2) << size;
        EXPECT_EQ(out_, "") << size;
        EXPECT_NE(err_.find("both even"), std::string::npos) << err_;
        EXPECT_EQ(Files(out), (std::vector<std::string>{"folder.mkv", "plain"})) << size;
    }
    // The archive's indices and palette have no look to show.
    for (const char* look : {"crt", "crt:flat"}) {
        EXPECT_EQ(Run({"--record=" + out + "/exact.avi", std::string("--look=") + look}, "1"), 2) << look;
        EXPECT_EQ(out_, "") << look;
        EXPECT_NE(err_.find("cannot record to \"" + out +
                            "/exact.avi\": .avi keeps the frames as made and takes no --look; record to .mkv, .mp4 "
                            "or .webm for the monitor's picture"),
                  std::string::npos)
            << err_;
        EXPECT_EQ(std::count(err_.begin(), err_.end(), '\n'), 1) << err_;
        EXPECT_EQ(Files(out), (std::vector<std::string>{"folder.mkv", "plain"})) << look;
    }
}

TEST_F(RecordingRun, KeyEndsTheRecordingOnThatFrameAndTheShowAtTheEndScreen)
{
    const std::string file = dir_ + "/out/key.mkv";
    // The second key waits through the menu, so the first frame is the last.
    EXPECT_EQ(Run({"--record=" + file, "--record-size=320x200"}, "1x"), 0) << err_;
    EXPECT_NE(out_.find(EndScreenLine), std::string::npos) << out_;
    EXPECT_EQ(SummaryFrames(), 1) << err_;
    EXPECT_EQ(out_.find("Recorded"), std::string::npos) << "the summary goes to standard error only";
    const MediaFile media = ReadMedia(file);
    ASSERT_TRUE(media.ok) << media.error;
    EXPECT_EQ(media.video.pictures.size(), 1u);
    // One frame carries 800 sample times, and with two channels that makes 1600 values. At 60
    // frames a second this comes to 48000 a second.
    EXPECT_EQ(media.audio.samples.size(), 2u * 800);
    EXPECT_EQ(Files(dir_ + "/out"), std::vector<std::string>{"key.mkv"});
}

TEST_F(RecordingRun, TheArchiveRecordsAt320x200WithoutASizeGivenAndWithThatSize)
{
    for (const std::vector<std::string>& size : {std::vector<std::string>{}, {"--record-size=320x200"}}) {
        const std::string file = dir_ + "/out/exact.avi";
        std::vector<std::string> args = {"--record=" + file};
        args.insert(args.end(), size.begin(), size.end());
        EXPECT_EQ(Run(args, "1x"), 0) << err_;
        EXPECT_EQ(SummaryFrames(), 1) << err_;
        const MediaFile media = ReadMedia(file);
        ASSERT_TRUE(media.ok) << media.error;
        EXPECT_EQ(media.video.codec, "zmbv");
        EXPECT_EQ(media.video.width, 320);
        EXPECT_EQ(media.video.height, 200);
        // Both rounds use one name, so the file is removed lest the second round be judged by the
        // first one's recording.
        fs::remove(file);
    }
}

TEST_F(RecordingRun, WithoutSoundEveryFrameOfTheShowIsRecordedWithSilenceToTheEndOfInput)
{
    const std::string file = dir_ + "/out/silent.mkv";
    // The --stats option brings the effects' own frame counts to standard error, an account
    // separate from the recorder's summary.
    EXPECT_EQ(Run({"--record=" + file, "--record-size=320x200", "--stats"}, "7"), 0) << err_;
    EXPECT_NE(out_.find(EndScreenLine), std::string::npos) << out_;
    // The frames the effects report having shown.
    long shown = 0;
    std::istringstream lines(err_);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find(" frames ");
        // The summary also contains " frames " and would be counted on top of the effects' lines.
        if (at == std::string::npos || line.rfind("Recorded", 0) == 0) continue;
        // The number is the word before " frames ": in "fade: 120 frames in" the match is at 9,
        // the last space before it at 5, so three characters are read from 6.
        const std::size_t count = line.find_last_of(' ', at - 1) + 1;
        shown += std::stol(line.substr(count, at - count));
    }
    // Without this, a run that showed nothing could pass by comparing zero with zero.
    EXPECT_GT(shown, 0) << err_;
    EXPECT_EQ(SummaryFrames(), shown) << err_;
    const MediaFile media = ReadMedia(file);
    ASSERT_TRUE(media.ok) << media.error;
    EXPECT_EQ(media.video.pictures.size(), static_cast<std::size_t>(shown));
    ASSERT_EQ(media.audio.samples.size(), 2u * 800 * static_cast<std::size_t>(shown));
    EXPECT_TRUE(
        std::all_of(media.audio.samples.begin(), media.audio.samples.end(), [](std::int16_t s) { return s == 0; }));
}

TEST_F(RecordingRun, CtrlCEndsTheRecordingLikeAKeyWithTheFileWholeAndTheMusicInIt)
{
    const std::string file = dir_ + "/out/stopped.mkv";
    Start({"--record=" + file, "--record-size=320x200"}, "1");
    // Some seconds of the show written, then Ctrl-C.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    std::uintmax_t written = 0;
    // The loop also ends at the deadline, so a stuck program makes the later checks fail instead
    // of hanging the test.
    while (written < 4'000'000 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The refusal's probe comes and goes beside the file: a name gone
        // before its size is read is passed over.
        std::error_code gone;
        for (const auto& entry : fs::directory_iterator(dir_ + "/out", gone)) {
            const std::uintmax_t size = entry.file_size(gone);
            if (!gone) written = size;
        }
    }
    kill(child_, SIGINT);
    EXPECT_EQ(Finish(), 0) << err_;
    EXPECT_NE(out_.find(EndScreenLine), std::string::npos) << out_;
    const long frames = SummaryFrames();
    // More than 60 frames means that over a second of the show was recorded before the signal.
    EXPECT_GT(frames, 60) << err_;
    const MediaFile media = ReadMedia(file);
    ASSERT_TRUE(media.ok) << media.error;
    EXPECT_EQ(media.video.pictures.size(), static_cast<std::size_t>(frames));
    ASSERT_EQ(media.audio.samples.size(), 2u * 800 * static_cast<std::size_t>(frames));
    // At least one sample must differ from zero, in contrast to the run without sound, where all
    // of them are zero.
    EXPECT_FALSE(std::all_of(media.audio.samples.begin(), media.audio.samples.end(), [](std::int16_t s) {
        return s == 0;
    })) << "card 1 records the song, with no sound device to open";
    EXPECT_EQ(Files(dir_ + "/out"), std::vector<std::string>{"stopped.mkv"});
}

TEST_F(RecordingRun, AnEndingSignalLeavesNoPartOfTheRecordingBehind)
{
    // Both rounds record under one name in the same directory, and the check for an empty
    // directory closes each.
    for (const int signal : {SIGTERM, SIGHUP}) {
        const std::string file = dir_ + "/out/ended.mkv";
        Start({"--record=" + file, "--record-size=320x200"}, "1");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        std::uintmax_t written = 0;
        while (written < 1'000'000 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // The refusal's probe comes and goes beside the file: a name gone
            // before its size is read is passed over.
            std::error_code gone;
            for (const auto& entry : fs::directory_iterator(dir_ + "/out", gone)) {
                const std::uintmax_t size = entry.file_size(gone);
                if (!gone) written = size;
            }
        }
        // An empty directory proves something only if there was a file to remove, so the test
        // stops here if the recording had not got going.
        ASSERT_GE(written, 1'000'000u) << "the recording was under way";
        kill(child_, signal);
        // Finish gives the same number for a child killed by the signal and for one that exits
        // with 128 plus its number; either is accepted.
        EXPECT_EQ(Finish(), 128 + signal) << err_;
        EXPECT_TRUE(Files(dir_ + "/out").empty()) << "signal " << signal;
    }
}

TEST_F(RecordingRun, OnATerminalTheProgressLineUpdatesOnStandardErrorOnly)
{
    const std::string file = dir_ + "/out/watched.mkv";
    Start({"--record=" + file, "--record-size=320x200"}, "1", RLIM_INFINITY, true);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // Three carriage returns mean that the line was drawn and then drawn over.
    while (std::count(shown_.begin(), shown_.end(), '\r') < 3 && std::chrono::steady_clock::now() < deadline) {
        ReadTerminal(50);
    }
    kill(child_, SIGINT);
    // The terminal is read before Finish, because a child blocked on a full terminal buffer could
    // not end. The summary arrives here too, so it is looked for in shown_ and not in err_.
    ReadTerminal(2000);
    EXPECT_EQ(Finish(), 0);
    close(terminal_);
    // "\r[####----...]  12%  345 frames  3.4x real time  1:02 left", then cleared.
    const std::size_t first = shown_.find("\r[");
    ASSERT_NE(first, std::string::npos) << shown_;
    // Takes the text between one carriage return and the next, so that the opening bracket is at
    // position 0.
    const std::string line = shown_.substr(first + 1, shown_.find('\r', first + 1) - first - 1);
    // The bar fills positions 1 to 20, which puts the closing bracket at 21.
    EXPECT_EQ(line.find(']'), 21u) << "a bar of twenty: " << line;
    EXPECT_NE(line.find("% "), std::string::npos) << line;
    EXPECT_NE(line.find(" frames "), std::string::npos) << line;
    EXPECT_NE(line.find("x real time"), std::string::npos) << line;
    EXPECT_NE(line.find(" left"), std::string::npos) << line;
    EXPECT_NE(shown_.find("Recorded "), std::string::npos) << shown_;
    EXPECT_EQ(out_.find("real time"), std::string::npos) << "standard output keeps the text screens";
    EXPECT_NE(out_.find(EndScreenLine), std::string::npos);
}

// --loop records one pass: the show ends when the song wraps, as without it.
TEST_F(RecordingRun, WithAPartAndLoopTheProgressLineCountsTheFramesOfTheOnePassRecorded)
{
    const std::string file = dir_ + "/out/part.mkv";
    Start({"--record=" + file, "--record-size=320x200", "--part=3d-object", "--loop"}, "1", RLIM_INFINITY, true);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    // No key and no signal is sent here: the program has to reach its summary by itself.
    while (shown_.find("Recorded ") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        ReadTerminal(100);
    }
    EXPECT_EQ(Finish(), 0);
    close(terminal_);
    EXPECT_NE(out_.find(EndScreenLine), std::string::npos) << "the show ended by itself after one pass";
    const std::size_t at = shown_.find("Recorded ");
    ASSERT_NE(at, std::string::npos) << shown_;
    const long recorded = std::stol(shown_.substr(at + 9));
    // Every line: "[##---...]  12%  345/2764 frames  3.4x real time  0:12 left".
    std::vector<std::string> lines;
    // Each "\r[" starts a new drawing of the line, and the next carriage return ends it.
    for (std::size_t from = shown_.find("\r["); from != std::string::npos; from = shown_.find("\r[", from + 1)) {
        lines.push_back(shown_.substr(from + 1, shown_.find('\r', from + 1) - from - 1));
    }
    ASSERT_FALSE(lines.empty()) << shown_;
    int lastPercent = -1;
    for (const std::string& line : lines) {
        const std::size_t slash = line.find('/');
        ASSERT_NE(slash, std::string::npos) << line;
        // The number after the slash is the expected total. It must equal the final count from the
        // first line on, so the length has to be known before the part is played.
        EXPECT_EQ(std::stol(line.substr(slash + 1)), recorded) << line;
        // Position 22 is just behind the closing bracket; stoi skips the blanks and stops at the
        // percent sign.
        const int percent = std::stoi(line.substr(22));
        // The count written starts after the last blank before the slash: "345/2764" gives 345.
        const long written = std::stol(line.substr(line.rfind(' ', slash) + 1));
        EXPECT_LE(written, recorded) << line;
        EXPECT_GE(percent, lastPercent) << line;
        EXPECT_LE(percent, 100) << line;
        // The escape sequence marks the end of the visible text. A line without one fails as well,
        // since find then returns the largest possible value.
        EXPECT_LE(line.find("\x1b"), 80u) << "within 80 columns: " << line;
        lastPercent = percent;
    }
    // The show's part is 46 s, its frames far more than the lines' first count.
    EXPECT_GT(recorded, 2000);
    const MediaFile media = ReadMedia(file);
    ASSERT_TRUE(media.ok) << media.error;
    EXPECT_EQ(media.video.pictures.size(), static_cast<std::size_t>(recorded));
    // The song's last order wraps at a frame's end: the sound has every frame's.
    const std::size_t samples = media.audio.samples.size() / 2;
    EXPECT_LE(samples, 800u * static_cast<std::size_t>(recorded));
    EXPECT_GT(samples, 800u * static_cast<std::size_t>(recorded - 1));
    EXPECT_LE(std::abs(media.audio.samples.back()), 1) << "faded to silence at the wrap";
}

TEST_F(RecordingRun, AWindowDoesNotHoldTheRecordingToRealTime)
{
    VirtualDisplay display;
    ASSERT_TRUE(display.Running()) << "Xvfb (scripts/install-deps --test installs it)";
    environment_ = {"DISPLAY=" + display.Name(), "ASAN_OPTIONS=detect_leaks=0"};
    const std::string file = dir_ + "/out/window.mkv";
    Start({"--video=sdl", "--audio=none", "--record=" + file, "--record-size=320x200"}, "1");
    // From the first frame (the file begins with it) a second of the wall
    // clock, then a key.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (Files(dir_ + "/out").empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The clock starts when the file appears, which keeps the program's start out of the
    // measurement.
    const auto first = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // The pipe is still open after Start, so a later key can be sent through it.
    ASSERT_EQ(write(input_, "x", 1), 1);
    EXPECT_EQ(Finish(), 0) << err_;
    // Taken after Finish, so the time to complete the file counts as well and makes the ratio
    // smaller, not larger.
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - first).count();
    // The virtual clock's seconds recorded, at 60 frames a second, against
    // the wall clock's: held to the display's refresh they would be 1.0.
    const double ratio = static_cast<double>(SummaryFrames()) / 60.0 / wall;
    EXPECT_GT(ratio, 1.5) << SummaryFrames() << " frames in " << wall << " s\n" << err_;
    const MediaFile media = ReadMedia(file);
    ASSERT_TRUE(media.ok) << media.error;
    EXPECT_EQ(media.video.pictures.size(), static_cast<std::size_t>(SummaryFrames()));
}

TEST_F(RecordingRun, AFailedWriteEndsWithOneLineExitOneAndNoFile)
{
    // Past the limit a write fails with an error if SIGXFSZ is ignored; otherwise the signal
    // comes, whose default action kills the process. The outcome must be the same in both cases.
    for (const bool ignored : {true, false}) {
        fileSizeSignalIgnored_ = ignored;
        const std::string file = dir_ + "/out/full.mkv";
        EXPECT_EQ(Run({"--record=" + file, "--record-size=320x200"}, "1", 2'000'000), 1)
            << "SIGXFSZ ignored " << ignored;
        EXPECT_NE(err_.find("demo: recording to \"" + file + "\" failed: "), std::string::npos) << err_;
        EXPECT_NE(err_.find("File too large"), std::string::npos) << err_;
        EXPECT_EQ(std::count(err_.begin(), err_.end(), '\n'), 1) << err_;
        EXPECT_TRUE(Files(dir_ + "/out").empty()) << "SIGXFSZ ignored " << ignored;
        // The encoder's temporary files have to go too, and TMPDIR points here.
        EXPECT_TRUE(Files(dir_ + "/tmp").empty()) << "SIGXFSZ ignored " << ignored;
    }
}

TEST_F(RecordingRun, ARunThatEndsBeforeTheShowSaysNothingWasRecordedAndNeverSucceeds)
{
    const std::string file = dir_ + "/out/never.mkv";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string keys;
        bool nullInput;
        int exitCode;  // the original's own end code when it is not 0
    };
    // An exit code of 1 stands for a run that ends with 0 when it is not recorded. The last case
    // ends with 200 either way, so recording must not hide the program's own code.
    const Case cases[] = {
        {"the end of the keys at the card menu", {}, "", false, 1},
        {"standard input /dev/null", {"--audio=none"}, "", true, 1},
        {"Escape at the card menu", {}, "\x1b", false, 1},
        {"a card the program does not carry", {}, "2", false, 1},
        {"no extended-memory manager", {"--xms=0"}, "1", false, 1},
        {"a -D directory that is not there", {"-D", dir_ + "/absent"}, "1", false, 200},
    };
    for (const Case& c : cases) {
        // Set for every case, so that /dev/null does not stay in force for the ones that follow.
        nullInput_ = c.nullInput;
        // The same run unrecorded, with as many arguments (the program
        // shows their count): what the original shows, and its code.
        std::vector<std::string> unrecorded = c.args;
        // These two stand in for --record and --record-size. Start already passes the same seed,
        // so repeating it leaves the run as it was.
        unrecorded.insert(unrecorded.end(), {"--seed=1", "--seed=1"});
        const int unrecordedCode = Run(unrecorded, c.keys);
        // The recorded run below replaces out_, so the text is copied first.
        const std::string unrecordedOut = out_;
        EXPECT_EQ(unrecordedCode, c.exitCode == 1 ? 0 : c.exitCode) << c.what;
        std::vector<std::string> args = c.args;
        args.push_back("--record=" + file);
        args.push_back("--record-size=320x200");
        EXPECT_EQ(Run(args, c.keys), c.exitCode) << c.what << "\n" << err_;
        EXPECT_EQ(out_, unrecordedOut) << c.what;
        // The whole of standard error is compared, so one further line would fail the test.
        EXPECT_EQ(err_, "demo: nothing recorded to \"" + file + "\": the program ended before the show began\n")
            << c.what;
        EXPECT_TRUE(Files(dir_ + "/out").empty()) << c.what;
    }
}

TEST_F(RecordingRun, ANameAsLongAsTheDirectoryTakesIsRecordedUnderThatName)
{
    const long nameMax = pathconf((dir_ + "/out").c_str(), _PC_NAME_MAX);
    // The longest name tried has 255 characters, so the directory must allow that many; a failed
    // query gives -1 and stops the test too.
    ASSERT_GE(nameMax, 255);
    for (const std::size_t length : {238u, 239u, 250u, 255u}) {
        // The ending counts towards the length: 255 is made of 251 letters and ".mkv". At that
        // length no longer name could be made beside it by adding a suffix.
        const std::string name = std::string(length - 4, 'n') + ".mkv";
        const std::string file = dir_ + "/out/" + name;
        EXPECT_EQ(Run({"--record=" + file, "--record-size=320x200"}, "1x"), 0) << length << ": " << err_;
        EXPECT_EQ(SummaryFrames(), 1) << length << ": " << err_;
        EXPECT_EQ(Files(dir_ + "/out"), std::vector<std::string>{name}) << length;
        fs::remove(file);
    }
}

TEST_F(RecordingRun, LosingTheDisplayWhileRecordingWithAWindowEndsWithOneLineExitOneAndNoFile)
{
    VirtualDisplay display;
    ASSERT_TRUE(display.Running()) << "Xvfb (scripts/install-deps --test installs it)";
    // SDL's X and OpenGL libraries leave allocations that LeakSanitizer
    // cannot place once they are unloaded; this is about the threads.
    environment_ = {"DISPLAY=" + display.Name(), "ASAN_OPTIONS=detect_leaks=0"};
    const std::string file = dir_ + "/out/lost.mkv";
    Start({"--video=sdl", "--audio=none", "--record=" + file, "--record-size=320x200"}, "1");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    std::uintmax_t written = 0;
    while (written < 200'000 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The refusal's probe comes and goes beside the file: a name gone
        // before its size is read is passed over.
        std::error_code gone;
        for (const auto& entry : fs::directory_iterator(dir_ + "/out", gone)) {
            const std::uintmax_t size = entry.file_size(gone);
            if (!gone) written = size;
        }
    }
    // The display must be lost in the middle of a recording, not before it, for the message about
    // the show's end to apply.
    ASSERT_GE(written, 200'000u) << "the recording was under way";
    display.Kill();
    EXPECT_EQ(Finish(), 1) << err_;
    // The C++ runtime prints these words when std::terminate is called, for example over an
    // exception nobody caught or a thread destroyed while still joinable.
    EXPECT_EQ(err_.find("terminate called"), std::string::npos) << err_;
    // This message says that the show had begun but not ended, unlike the one for a run that stops
    // at the menu.
    EXPECT_NE(err_.find("demo: nothing recorded to \"" + file + "\": the program ended before the show did\n"),
              std::string::npos)
        << err_;
    EXPECT_TRUE(Files(dir_ + "/out").empty());
}

}  // namespace
