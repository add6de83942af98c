/*
 * Turns the command line into the run's settings in two passes and settles where the temporary
 * files go. ReadLongOptions takes the "--" options and ends the program on a bad one; ReadOptions
 * then walks the same arguments for the short forms and sets AutoDetect and TempDir.
 * MakePrivateTempDirIfNeeded has to come after ReadOptions, because an empty TempDir is its sign
 * that no directory was given. TempDir ends in a separator from either source, so file names are
 * appended to it directly.
 */
#include "driver/command_line.h"

#include <unistd.h>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "driver/builtin_data.h"
#include "driver/builtin_files.h"
#include "driver/long_options.h"
#include "driver/part_sequence.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/halt.h"
#include "platform/recorder.h"
#include "platform/run_files.h"
#include "platform/usage_text.h"

namespace {

// The longest name written into TempDir; a directory too long for it would
// have its file names cut off and every file written to one wrong path.
constexpr std::size_t LongestTempName = std::string_view("module.tmp").size();

bool IsOneOf(std::string_view argument, std::initializer_list<std::string_view> forms)
{
    for (std::string_view form : forms) {
        if (argument == form) return true;
    }
    return false;
}

[[noreturn]] void MissingDirectory()
{
    SetTextMode();
    WriteLine("You must spesify where temporary files should be stored!!");
    Halt(100);
}

[[noreturn]] void WrongDirectory()
{
    SetTextMode();
    WriteLine(TempDir.view());
    WriteLine("Biip.... wRoNg! that directory or drive does not exist!");
    Halt(200);
}

bool DirectoryUsable()
{
    // The length is tested first: the one-letter probe could still fit where the ten characters of
    // "module.tmp" would not.
    if (TempDir.size() + LongestTempName > ShortString::MaxLength) return false;
    return TestDirectory(TempDir + "a");
}

RunSettings& Kept()
{
    static RunSettings settings;
    return settings;
}

}  // namespace

RunSettings ReadLongOptions(int argc, char** argv)
{
    const RunSettings options = ParseLongOptions(argc, argv);
    // The order of these checks decides which answer wins: a malformed option or unknown effect
    // beats --help, while --help and --version still answer when the recording would be refused.
    if (!options.error.empty()) {
        std::fprintf(stderr, "demo: %s\n%s\n", options.error.c_str(), std::string(TryHelpLine()).c_str());
        std::exit(2);
    }
    // EffectIndex gives an optional, so this tests for a match and not for a nonzero index:
    // "glowing-title" has index 0 and passes.
    if (!options.part.empty() && !EffectIndex(options.part)) {
        std::fprintf(stderr, "demo: \"--part=%s\": the effects are %s, or 1 to 9\n%s\n", options.part.c_str(),
                     EffectNames().c_str(), std::string(TryHelpLine()).c_str());
        std::exit(2);
    }
    if (options.help) {
        std::printf("%s", UsageText().c_str());
        std::exit(0);
    }
    if (options.version) {
        std::printf("demo (Vortan PI-mode) 3.1415\n");
        std::exit(0);
    }
    if (!options.recordFile.empty()) {
        const std::string refusal = RecordingRefusal(options.recordFile, options.recordWidth, options.recordHeight,
                                                     options.recordSizeGiven, options.look);
        if (!refusal.empty()) {
            std::fprintf(stderr, "demo: %s\n", refusal.c_str());
            std::exit(2);
        }
    }
    return options;
}

void KeepDriverSettings(const RunSettings& settings)
{
    Kept() = settings;
}

const RunSettings& DriverSettings()
{
    return Kept();
}

void WriteArgumentCount(int argc)
{
    WriteLine(static_cast<long long>(argc > 0 ? argc - 1 : 0));
}

void ReadOptions(int argc, char** argv)
{
    // n is the index of the last argument. The loop leaves at its bottom once i reaches n, also
    // when "-D" has moved i: for "-D /tmp", n is 2 and i goes from 1 to 2.
    const int n = argc - 1;
    if (n <= 0) return;
    for (int i = 1;; ++i) {
        std::string_view argument = argv[i];
        if (IsOneOf(argument, {"-s", "-S", "/s", "/S"})) AutoDetect = false;
        if (argument == "/TxVo" || argument == "-TxVo") {
            WriteLine("TxVo32 sends his LoVe");
            Halt(0);
        }
        if (IsOneOf(argument, {"-D", "/D", "-d", "/d"})) {
            // An empty directory name would make TempDir the root.
            if (i == n || *argv[i + 1] == '\0') MissingDirectory();
            ++i;
            argument = argv[i];
            TempDir = ShortString(argument);
            if (TempDir.empty() || TempDir.back() != PathSeparator) TempDir += std::string_view(&PathSeparator, 1);
            if (!DirectoryUsable()) WrongDirectory();
        }
        if (IsOneOf(argument, {"-H", "?", "-h", "/?", "-?"})) AutoDetect = false;
        if (i == n) break;
    }
}

void MakePrivateTempDirIfNeeded()
{
    // Returning here also skips the removals registered below, which is why a directory given with
    // "-D" is kept.
    if (!TempDir.empty()) return;
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp");
    if (pattern.back() != PathSeparator) pattern += PathSeparator;
    pattern += "demo-XXXXXX";
    // Counts the separator added later: "/tmp/demo-XXXXXX" needs 16 + 1 + 10 = 27 characters.
    if (pattern.size() + 1 + LongestTempName > ShortString::MaxLength) RuntimeError(ENAMETOOLONG, pattern);
    EndingSignalsHeld held;
    // mkdtemp replaces the six X in place, so from here on pattern holds the real directory name.
    if (mkdtemp(pattern.data()) == nullptr) RuntimeError(errno, pattern);
    TempDir = ShortString(pattern + PathSeparator);
    // Nobody else can use a file in a directory whose name was random: it
    // goes with everything this run writes into it on every way out.
    for (const BuiltinFile& file : BuiltinFiles) RemoveFileAtEnd((TempDir + file.name).view());
    RemoveDirectoryAtEnd(pattern);
}
