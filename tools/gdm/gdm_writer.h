// Writing music modules in the GDM format, laid out so that libxmp and
// libopenmpt read the same song: fixed 64-row patterns, used channels
// contiguous from channel 0, at most a set-volume plus one effect per cell,
// unsigned 8-bit samples.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kGdmRows = 64;
constexpr int kGdmMaxChannels = 32;
constexpr int kGdmHeaderBytes = 157;
constexpr int kGdmPanMapOffset = 81;  // the 32-byte pan map in the header
constexpr std::uint8_t kGdmUnusedChannel = 255;

// Pan map values: 0 left, 8 centre, 15 right, 16 surround.
constexpr std::uint8_t kGdmPanLeft = 0;
constexpr std::uint8_t kGdmPanCentre = 8;
constexpr std::uint8_t kGdmPanRight = 15;

// GDM effect numbers that both loaders convert (effect data in brackets).
enum GdmEffect : std::uint8_t {
    kGdmNoEffect = 0x00,
    kGdmPortaUp = 0x01,           // speed
    kGdmPortaDown = 0x02,         // speed
    kGdmTonePorta = 0x03,         // speed
    kGdmVibrato = 0x04,           // speed << 4 | depth
    kGdmTonePortaVolSlide = 0x05, // up << 4 | down
    kGdmVibratoVolSlide = 0x06,   // up << 4 | down
    kGdmTremolo = 0x07,           // speed << 4 | depth
    kGdmSampleOffset = 0x09,      // offset / 256
    kGdmVolumeSlide = 0x0A,       // up << 4 | down
    kGdmPositionJump = 0x0B,      // order position
    kGdmSetVolume = 0x0C,         // 0..64
    kGdmPatternBreak = 0x0D,      // write 00 only
    kGdmExtended = 0x0E,          // E1x, E2x, E6x, EAx, EBx, ECx, EDx, EEx
    kGdmSetSpeed = 0x0F,          // ticks a row
    kGdmArpeggio = 0x10,          // x << 4 | y
    kGdmRetrigVolSlide = 0x12,
    kGdmGlobalVolume = 0x13,      // 0..64
    kGdmFineVibrato = 0x14,
    kGdmSpecial = 0x1E,           // 8x: set pan
    kGdmSetBpm = 0x1F,            // 20h and above
};

// One cell of a pattern. An all-default cell writes no event.
struct GdmCell {
    std::uint8_t note = 0;         // 0 none, else 1 + 12 * octave + semitone (C-0 is 1 .. B-7 is 96)
    std::uint8_t sample = 0;       // 0 none (the channel keeps its sample), else 1-based
    std::int8_t volume = -1;       // -1 none, else 0..64: a set-volume in the first effect slot
    std::uint8_t effect = kGdmNoEffect;  // GdmEffect; written in the slot after the volume
    std::uint8_t effect_data = 0;
};

struct GdmPattern {
    // rows[row][channel]
    std::array<std::array<GdmCell, kGdmMaxChannels>, kGdmRows> rows{};
};

struct GdmSample {
    std::string name;            // at most 32 characters kept
    std::string file_name;       // at most 12 characters kept
    std::vector<std::uint8_t> data;  // unsigned 8-bit, 80h is silence
    bool loop = false;
    std::uint32_t loop_start = 0;  // first sample of the loop
    std::uint32_t loop_end = 0;    // one past the last sample of the loop
    std::uint16_t c4_rate = 8363;  // playback rate of C-4 in Hz
    std::uint8_t volume = 64;      // default volume 0..64
    std::uint8_t pan = 0xFF;       // 0..15, FFh: the channel's pan
};

constexpr std::array<std::uint8_t, kGdmMaxChannels> GdmUnusedPanMap()
{
    std::array<std::uint8_t, kGdmMaxChannels> map{};
    map.fill(kGdmUnusedChannel);
    return map;
}

struct GdmModule {
    std::string title;       // at most 32 characters kept
    std::string musician;    // at most 32 characters kept
    // One entry per channel; channels in use come first, the rest are 255.
    std::array<std::uint8_t, kGdmMaxChannels> pan_map = GdmUnusedPanMap();
    std::uint8_t master_volume = 64;  // 0..64
    std::uint8_t tempo = 6;           // ticks a row
    std::uint8_t bpm = 125;
    std::vector<std::uint8_t> orders;    // pattern numbers, 1..256 entries
    std::vector<GdmPattern> patterns;    // 1..256 patterns
    std::vector<GdmSample> samples;      // 1..256 samples
};

// What keeps the module from being written the same for both loaders, or
// an empty string: counts out of range, an order naming a missing pattern or
// pattern 254 or 255 (markers to OpenMPT), an event in a channel marked
// unused or after the first unused one, a note, sample, volume or effect
// slot out of range, a loop outside its sample.
std::string CheckGdm(const GdmModule& module);

// The module's file bytes. Call CheckGdm first: values it rejects are
// clamped here, never read out of bounds.
std::vector<std::uint8_t> WriteGdm(const GdmModule& module);
