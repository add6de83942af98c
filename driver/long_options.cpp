/*
 * Translates each "--name=value" argument into fields of one RunSettings. ParseLongOptions picks
 * out the arguments and ParseLongOption matches the name, checks the value and stores it, or
 * returns a message quoting the argument. The number helpers build on ParseNumber and write their
 * result only on success. Nothing is printed and the program is not ended here: the first message
 * travels back in options.error, and the caller acts on it.
 */
#include "driver/long_options.h"

#include <charconv>
#include <string_view>

namespace {

// These limits are written out again as plain digits in the messages below, so a changed limit
// needs its message changed too.
constexpr std::uint32_t MaxFramesPerSecond = 1000;
constexpr std::uint32_t MaxXmsKb = 4u * 1024 * 1024;  // 4 GB, what XMS 3 could address
constexpr std::uint32_t MaxRecordSide = 7680;
constexpr std::uint32_t MaxAudioDelayMs = 1000;

// A whole decimal number in 0 .. max, nothing else.
bool ParseNumber(std::string_view text, std::uint32_t max, std::uint32_t& value)
{
    // Parsed in 64 bits so that a value just past 32 bits, such as 4294967296, is compared with
    // max and refused instead of wrapping to 0. Anything beyond 64 bits comes back as an error
    // from from_chars.
    std::uint64_t parsed = 0;
    // An option written without "=" arrives as empty text, so a bare "--seed" is refused here.
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // The end test refuses trailing characters: "70fps" stops at the "f". A leading minus or plus
    // fails as well, since from_chars takes neither for an unsigned number.
    if (error != std::errc() || end != text.data() + text.size() || parsed > max) return false;
    value = static_cast<std::uint32_t>(parsed);
    return true;
}

// A whole decimal number in -limit .. limit, with or without a minus sign.
bool ParseSignedNumber(std::string_view text, std::uint32_t limit, std::int32_t& value)
{
    const bool negative = text.starts_with('-');
    std::uint32_t magnitude = 0;
    // "-250" is read as magnitude 250 and negated. A second minus stays in the text and is refused
    // by ParseNumber. The limit must fit in a signed 32-bit number for the casts below to hold.
    if (!ParseNumber(negative ? text.substr(1) : text, limit, magnitude)) return false;
    value = negative ? -static_cast<std::int32_t>(magnitude) : static_cast<std::int32_t>(magnitude);
    return true;
}

// "WxH", both even and from 2 to MaxRecordSide.
bool ParseSize(std::string_view text, std::uint32_t& width, std::uint32_t& height)
{
    // Splits at the first "x": "640x480" gives 640 and 480, while "640x480x2" leaves "480x2",
    // which is no number.
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    if (!ParseNumber(text.substr(0, x), MaxRecordSide, w) || !ParseNumber(text.substr(x + 1), MaxRecordSide, h)) {
        return false;
    }
    // Zero needs its own test because it is even and ParseNumber lets it through.
    if (w == 0 || h == 0 || w % 2 != 0 || h % 2 != 0) return false;
    width = w;
    height = h;
    return true;
}

// Has to list the same forms as the "-D" test in ReadOptions, or the two passes would disagree on
// which argument is a directory.
bool IsDirectoryOption(std::string_view arg)
{
    return arg == "-D" || arg == "/D" || arg == "-d" || arg == "/d";
}

// One long option into options; the reason when it is not one.
std::string ParseLongOption(std::string_view arg, RunSettings& options)
{
    // Only the first "=" separates, so a file name given to --record may contain others. Without
    // one, equals is npos and substr returns the whole argument as the name.
    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    const bool hasValue = equals != std::string_view::npos;
    const std::string_view value = hasValue ? arg.substr(equals + 1) : std::string_view{};
    std::string quoted(1, '"');
    quoted.append(arg).push_back('"');

    if (name == "--video") {
        struct VideoChoice {
            std::string_view value;
            std::string_view output;
            TerminalGraphics graphics;
        };
        // One value sets two fields: "term:sixel" selects the output "term" with Sixel graphics,
        // and plain "term" leaves the graphics to Detect.
        static constexpr VideoChoice Choices[] = {
            {"sdl", "sdl", TerminalGraphics::Detect},        {"none", "none", TerminalGraphics::Detect},
            {"term", "term", TerminalGraphics::Detect},      {"term:symbols", "term", TerminalGraphics::Symbols},
            {"term:sixel", "term", TerminalGraphics::Sixel}, {"term:kitty", "term", TerminalGraphics::Kitty},
        };
        const VideoChoice* chosen = nullptr;
        for (const VideoChoice& choice : Choices) {
            if (choice.value == value) chosen = &choice;
        }
        if (chosen == nullptr) return quoted + ": use --video=sdl, --video=none or --video=term[:symbols|sixel|kitty]";
        options.video = std::string(chosen->output);
        options.terminalGraphics = chosen->graphics;
    } else if (name == "--audio") {
        if (value == "sdl")
            options.audio = AudioBackend::Device;
        else if (value == "none")
            options.audio = AudioBackend::None;
        else
            return quoted + ": use --audio=sdl or --audio=none";
    } else if (name == "--clock") {
        // Cleared first so that the last --clock wins: after "--clock=virtual:50 --clock=real" no
        // rate counts as given.
        options.framesPerSecondGiven = false;
        if (value == "real") {
            options.virtualClock = false;
        } else if (value == "virtual") {
            options.virtualClock = true;
            // Set even though no rate was named, to replace one left by an earlier "virtual:FPS".
            options.framesPerSecond = 70;
        } else if (value.starts_with("virtual:")) {
            std::uint32_t fps = 0;
            // "virtual:" is eight characters long, so "virtual:60" leaves "60". ParseNumber
            // accepts 0, hence the separate test.
            if (!ParseNumber(value.substr(8), MaxFramesPerSecond, fps) || fps == 0) {
                return quoted + ": frames per second must be a whole number from 1 to 1000";
            }
            options.virtualClock = true;
            options.framesPerSecond = fps;
            options.framesPerSecondGiven = true;
        } else {
            return quoted + ": use --clock=real or --clock=virtual[:FPS]";
        }
    } else if (name == "--seed") {
        std::uint32_t seed = 0;
        if (!ParseNumber(value, UINT32_MAX, seed))
            return quoted + ": the seed must be a whole number from 0 to 4294967295";
        options.seed = seed;
    } else if (name == "--xms") {
        std::uint32_t kb = 0;
        if (!ParseNumber(value, MaxXmsKb, kb))
            return quoted + ": the size must be a whole number of KB from 0 to 4194304";
        options.xmsKb = kb;
    } else if (name == "--record") {
        if (value.empty()) return quoted + ": name the file to record to, as --record=FILE";
        options.recordFile = std::string(value);
    } else if (name == "--record-size") {
        if (!ParseSize(value, options.recordWidth, options.recordHeight)) {
            return quoted + ": the size must be WxH, both even, from 2 to 7680";
        }
        options.recordSizeGiven = true;
    } else if (name == "--part") {
        // Only an empty name is caught here; ReadLongOptions checks the name against the effects
        // with EffectIndex.
        if (value.empty()) return quoted + ": name the effect to start with, as --part=NAME";
        options.part = std::string(value);
    } else if (name == "--look") {
        const std::optional<Look> look = ParseLook(value);
        if (!look) return quoted + ": use --look=sharp, --look=crt or --look=crt:flat";
        options.look = *look;
    } else if (name == "--volume") {
        if (!ParseNumber(value, 100, options.volume))
            return quoted + ": the volume must be a whole number from 0 to 100";
    } else if (name == "--audio-delay") {
        if (!ParseSignedNumber(value, MaxAudioDelayMs, options.audioDelayMs))
            return quoted + ": the delay must be a whole number of milliseconds from -1000 to 1000";
    } else if (name == "--card") {
        std::uint32_t card = 0;
        if (!ParseNumber(value, 7, card) || card == 0) return quoted + ": the card must be a number from 1 to 7";
        options.card = static_cast<std::uint8_t>(card);
    } else if (name == "--stats" || name == "--loop" || name == "--gentle" || name == "--help" || name == "--version") {
        // hasValue is also true for an empty value, so "--stats=" is refused just like
        // "--stats=1".
        if (hasValue) return quoted + ": " + std::string(name) + " takes no value";
        if (name == "--stats") options.stats = true;
        if (name == "--loop") options.loop = true;
        if (name == "--gentle") options.gentle = true;
        if (name == "--help") options.help = true;
        if (name == "--version") options.version = true;
    } else {
        return quoted + ": unknown option (--help lists them)";
    }
    return {};
}

}  // namespace

RunSettings ParseLongOptions(int argc, char** argv)
{
    RunSettings options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (IsDirectoryOption(arg)) {
            // Steps over the directory, so in "-D --loop" the second argument is a directory name
            // and not an option. If "-D" comes last, i passes argc and the loop ends; ReadOptions
            // reports the missing directory.
            ++i;
            continue;
        }
        if (!arg.starts_with("--")) continue;
        std::string reason = ParseLongOption(arg, options);
        // Parsing goes on after an error, but only the first message is kept, so the user is told
        // about the leftmost mistake.
        if (!reason.empty() && options.error.empty()) options.error = std::move(reason);
    }
    return options;
}
