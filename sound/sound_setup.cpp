// The sound-card menus and the start of the music kit. Each menu reads one
// key; only its character counts.
#include "sound/sound_setup.h"

#include <initializer_list>
#include <optional>

#include "platform/console.h"
#include "platform/halt.h"
#include "platform/keyboard.h"
#include "platform/kit.h"
#include "platform/program_settings.h"

ShortString DriverFile;
std::uint16_t BaseAddr = 0xFFFF;
std::uint8_t IrqLine = 0xFF;
std::uint8_t DmaChannel = 0xFF;
bool NoSound = false;
std::uint16_t LoadFlags = 0;

namespace {

constexpr std::uint16_t DetectBase = 0xFFFF;
constexpr std::uint8_t Detect = 0xFF;

// A key that none of the menus lists: it takes a menu's default.
constexpr char DefaultKey = '\r';

// An empty line, the title, the lines, then one key: the answer given, or
// one read.
char AskMenu(std::string_view title, std::initializer_list<std::string_view> lines, std::optional<char> answer)
{
    WriteLine();
    WriteLine(title);
    for (std::string_view line : lines) {
        WriteLine(line);
    }
    if (answer) return *answer;
    return static_cast<char>(GetKey());
}

// --card answers the card menu, so the program can start from a launcher
// with no terminal to type in; the menus after it then take their defaults.
std::optional<char> CardAnswer()
{
    if (!CardChoice) return std::nullopt;
    return static_cast<char>('0' + *CardChoice);
}

std::optional<char> FollowingAnswer()
{
    if (!CardChoice) return std::nullopt;
    return DefaultKey;
}

}  // namespace

std::string_view KitStartMessage(std::uint16_t code)
{
    switch (code) {
    case 1:
        return "Base I/O address autodetection failure";
    case 2:
        return "IRQ level autodetection failure";
    case 3:
        return "DMA channel autodetection failure";
    case 4:
        return "DMA channel not supported";
    case 6:
        return "Sound device does not respond";
    case 7:
        return "Memory control blocks destroyed";
    case 8:
        return "Insufficient memory for mixing buffers";
    case 9:
        return "Insufficient memory for MSE file";
    case 10:
        return "MSE has invalid identification string";
    case 11:
        return "MSE disk read failure";
    case 12:
        return "MVSOUND.SYS not loaded";
    default:
        return {};  // 0, 5 and above 12 go on as a start
    }
}

namespace {

// An empty line and the message, then the lines of detail (this build's
// own notes, beside the kit's message), and the end.
[[noreturn]] void EndWithMessage(std::string_view message, std::string_view detail)
{
    WriteLine();
    WriteLine(message);
    while (!detail.empty()) {
        std::size_t end = detail.find('\n');
        WriteNotice(detail.substr(0, end));
        detail = end == std::string_view::npos ? std::string_view{} : detail.substr(end + 1);
    }
    Halt(0);
}

}  // namespace

ShortString CardMenu()
{
    char key =
        AskMenu(" Select Your 32VaRe Sound Card: ",
                {"   1. Gravis Ultrasound", "   2. Sound Bl\x91ster 1.0   (not in compo ver)",
                 "   3. Sound Bl\x91ster 2.0   (not in compo ver)", "   4. Sound Bl\x91ster Pro   (not in compo ver)",
                 "   5. Sound Bl\x91ster 16    (not in compo ver)",
                 "   6. Pro Audio Spectrum  (not in compo ver, ai ai ai!)", "   7. Nosound"},
                CardAnswer());
    switch (key) {
    case '1':
        return TempDir + "GUS.MSE";
    case '2':
        return "SB1X.MSE";
    case '3':
        return "SB2X.MSE";
    case '4':
        return "SBPRO.MSE";
    case '5':
        return "SB16.MSE";
    case '6':
        return "PAS.MSE";
    case '7':
        NoSound = true;
        return {};
    default:
        return {};  // no driver: the kit's start reports it
    }
}

std::uint16_t BaseMenu()
{
    char key = AskMenu(" Select Base I/O Address: ",
                       {"   1. 210h", "   2. 220h", "   3. 230h", "   4. 240h", "   5. 250h", "   6. 260h",
                        "   Any other key for auto-detect."},
                       FollowingAnswer());
    if (key >= '1' && key <= '6') {
        return static_cast<std::uint16_t>(0x210 + 0x10 * (key - '1'));
    }
    return DetectBase;
}

std::uint8_t IrqMenu()
{
    char key = AskMenu(" Select your 32VaRe IRQ: ",
                       {"   1. IRQ 2", "   2. IRQ 3", "   3. IRQ 5", "   4. IRQ 7", "   5. IRQ 11", "   6. IRQ 12",
                        "   Any other 32VoR key for auto-detect."},
                       FollowingAnswer());
    constexpr std::uint8_t Lines[] = {2, 3, 5, 7, 11, 12};
    if (key >= '1' && key <= '6') {
        return Lines[key - '1'];
    }
    return Detect;
}

std::uint8_t DmaMenu()
{
    char key = AskMenu(" Select the 32VoR DMA Channel: ",
                       {"   1. DMA Channel 1", "   2. DMA Channel 2", "   3. DMA Channel 3", "   4. DMA Channel 5",
                        "   Any other 32VoR key for auto-detect."},
                       FollowingAnswer());
    constexpr std::uint8_t Channels[] = {1, 2, 3, 5};
    if (key >= '1' && key <= '4') {
        return Channels[key - '1'];
    }
    return Detect;
}

void SoundFatal(std::string_view message)
{
    EndWithMessage(message, {});
}

void SoundSetup()
{
    WriteLine("If soundcard is not detected, please write \"DEMO -S\"");
    DriverFile = CardMenu();
    BaseAddr = DetectBase;
    IrqLine = Detect;
    DmaChannel = Detect;
    if (NoSound) {
        return;
    }
    if (!AutoDetect) {
        BaseAddr = BaseMenu();
        IrqLine = IrqMenu();
        DmaChannel = DmaMenu();
    }
    std::uint16_t code = KitStart(DriverFile, 0, 45, 4096, BaseAddr, IrqLine, DmaChannel);
    std::string_view message = KitStartMessage(code);
    if (!message.empty()) {
        // The kit's own line says what lies behind the code on this host
        // (for a missing device: how to run without sound).
        EndWithMessage(message, KitErrorDetail());
    }
    AddExitHandler(KitRelease);
    LoadFlags = EmsPresent() ? 1 : 0;
}
