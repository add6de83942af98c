// Loading the module into the kit, starting it, and the position queries.
// No kit call is made while NoSound is set.
#include "sound/music.h"

#include "platform/files.h"
#include "platform/kit.h"
#include "sound/sound_setup.h"

std::uint8_t ModuleHeader[ModuleHeaderBytes];

namespace {

constexpr std::uint8_t UnusedChannel = 255;
constexpr std::uint8_t JustAsk = 255;

}  // namespace

std::string_view ModuleLoadMessage(std::uint16_t code)
{
    switch (code) {
    case 1:
        return "Module is corrupt";
    case 2:
        return "Could not autodetect module type (N/A)";
    case 3:
        return "Bad file format ID string";
    case 4:
        return "Insufficient memory to load module";
    case 5:
        return "Can not unpack samples";
    case 6:
        return "AdLib instruments not supported";
    default:
        return {};  // 0 and above 6 go on as loaded
    }
}

// Counts the entries wherever they stand in the table: 0, 8, 255, 0 would add 3. The header must
// reach to the table's end.
std::uint8_t UsedChannels(const std::uint8_t* header)
{
    std::uint8_t count = 0;
    for (int i = 0; i < KitChannelTableEntries; ++i) {
        if (header[KitChannelTableOffset + i] != UnusedChannel) {
            ++count;
        }
    }
    return count;
}

// The order matters: the load fills ModuleHeader, from which UsedChannels then takes the count for
// the output, and the output starts before the music. The file is closed before it is deleted, and
// once deleted it cannot be loaded from this path again.
void LoadMusic(std::string_view path)
{
    InputFile file;
    if (!file.Open(path)) {
        SoundFatal("Module does not exist");
    }
    std::string_view message = ModuleLoadMessage(KitLoadModule(file, 0, LoadFlags, ModuleHeader));
    if (!message.empty()) {
        SoundFatal(message);
    }
    file.CloseOrHalt();
    DeleteFileOrHalt(path);
    KitStartOutput(UsedChannels(ModuleHeader), 0);
    KitStartMusic();
}

std::uint8_t MusicRow()
{
    // The 0 returned without sound looks the same as a real row 0.
    if (NoSound) {
        return 0;
    }
    return KitRow();
}

std::uint8_t MusicOrder()
{
    if (NoSound) {
        return 0;
    }
    return KitOrder(JustAsk);
}

// Does not test NoSound itself, so that is left to the caller.
void StopMusic()
{
    KitStopMusic();
    KitStopOutput();
    KitFreeModule();
}

void ReleaseSound()
{
    KitRelease();
}
