// The music kit: a driver file chooses the sound device, a GDM module is
// loaded from an open file and played in the background, and the song's
// position can be asked at any time. libxmp decodes and mixes; SDL2 audio
// plays, in the page an AudioWorklet. With --audio=none or the virtual
// clock nothing is heard: the song is mixed and dropped up to the clock's
// time whenever its position is asked (with its channels muted, which
// moves it on alike), so positions follow the same clock as Ticks.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

class InputFile;
struct RunSettings;

constexpr int KitModuleHeaderBytes = 157;
constexpr int KitChannelTableOffset = 81;  // 32 entries, 255: channel not used
constexpr int KitChannelTableEntries = 32;

// Error codes of KitStart that this kit reports:
constexpr std::uint16_t KitNoDevice = 6;  // the sound device cannot be opened
constexpr std::uint16_t KitForeignDriver = 10;  // not a driver file of this kit
constexpr std::uint16_t KitDriverReadFailure = 11;  // missing or unreadable driver file
// Error codes of KitLoadModule:
constexpr std::uint16_t KitModuleCorrupt = 1;  // a GDM file that cannot be read to its end
constexpr std::uint16_t KitModuleNotGdm = 3;  // no GDM identification
constexpr std::uint16_t KitModuleNoMemory = 4;

// The run's choices for the kit, handed over as the platform starts: the
// sound device or none (--audio), the volume (--volume).
void KitTakeSettings(const RunSettings& settings);

// Reads the driver file (found without regard to case, read from
// fileOffset) and opens the sound device it describes, at its mixing rate
// or else its second one. mixKhz is the original kit's oversampling rate:
// the driver file's rates decide on this host. bufferBytes is the largest
// mixing buffer allowed; the driver file's buffer is cut to it. The device
// settings are written back as the kit uses them: a setting left to
// detection (FFFFh, 255) takes the driver file's value. 0 when started.
std::uint16_t KitStart(std::string_view driverFile, std::uint32_t fileOffset, std::uint16_t mixKhz,
                       std::uint16_t bufferBytes, std::uint16_t& baseAddr, std::uint8_t& irqLine,
                       std::uint8_t& dmaChannel);
// Never on this host.
bool EmsPresent();
// Loads the module from the open file, from fileOffset to its end, and
// fills header with the file's first 157 bytes. loadFlags is kept. 0 when
// loaded.
std::uint16_t KitLoadModule(InputFile& file, std::uint32_t fileOffset, std::uint16_t& loadFlags, std::uint8_t* header);
// Sound output runs from now on (silence until the song starts). Returns the
// mixing rate in Hz.
std::uint16_t KitStartOutput(std::uint8_t channels, std::uint8_t amplify);
void KitStartMusic();
// The order position, the row and the wrap count of the song. The kit
// only answers questions: 255 is the one argument the program passes.
std::uint8_t KitOrder(std::uint8_t order);
std::uint8_t KitRow();
std::uint8_t MusicLoops(std::uint8_t loops);
// While held, nothing is heard and the song moves with the clock as with
// --audio=none, so that a stretch of the show can pass unseen at once; on
// release the sound device plays on from where the song then is. Holds
// nest: the last release lets go.
void KitHoldOutput(bool hold);
void KitStopMusic();
void KitStopOutput();
void KitFreeModule();
// Closes the device and drops the driver and any module; a second call
// does nothing.
void KitRelease();

// Lines (split at '\n') that tell the user why the last KitStart failed and
// what to do (they name --audio=none when the device could not be opened);
// empty after a success.
std::string_view KitErrorDetail();

// For tests and the audio output: how many kit operations were called,
// the channel count given to KitStartOutput, and the next frames of the
// song mixed into interleaved signed 16-bit stereo at KitMixRate().
std::uint32_t KitCallCount();
std::uint8_t KitOutputChannels();
int KitMixRate();
void KitMix(std::int16_t* samples, int frames);

// Recording: from the next KitStart on, the song is mixed at rate Hz in
// stereo, with the kit's full interpolation, and only by the recorder's own
// KitMix calls, frame by frame, so nothing is mixed and dropped behind it.
// 0 goes back to playing.
void KitMixForRecording(int rate);
// The song's length in milliseconds as the player reckons it; 0 when no
// song plays.
std::uint32_t KitSongMilliseconds();
// Where the next sample mixed lies in the song, in milliseconds from its
// start as the player reckons them; 0 when no song plays.
double KitSongPlaceMilliseconds();
// Recording: as KitMix, but the song ends at its wrap, its last 5 ms faded
// to silence; what follows is silence and the wrap is published, so the
// show ends. The frames before the wrap: all of them (silence too, when
// no song plays) unless the song wrapped in them.
int KitMixUntilWrap(std::int16_t* samples, int frames);

// For the tests that compare targets: the song of the module file mixed by
// the kit as a recording mixes it (from its start, at rate Hz in stereo,
// with --volume and the driver file's settings) until framesAfterWrap
// frames after it first wraps, or maxFrames. wrapFrame: the first frame
// after a 64-frame chunk at whose end the song had wrapped, 0 when it did
// not. rowStarts: for each new row, the frame after the chunk at whose end
// it was first reported, with its order and row. Empty when the kit
// refuses the files.
struct KitSongRow {
    std::uint64_t frame;
    std::uint8_t order;
    std::uint8_t row;
};
struct KitSongMix {
    std::vector<std::int16_t> samples;
    std::uint64_t wrapFrame = 0;
    std::vector<KitSongRow> rowStarts;
};
KitSongMix MixSongThroughKit(std::string_view driverFile, std::string_view moduleFile, int rate,
                             std::uint64_t framesAfterWrap, std::uint64_t maxFrames);
