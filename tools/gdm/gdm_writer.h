// Writing music modules in the GDM format, laid out so that libxmp and
// libopenmpt read the same song: fixed 64-row patterns, used channels
// contiguous from channel 0, at most a set-volume plus one effect per cell,
// unsigned 8-bit samples.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int GdmRows = 64;
constexpr int GdmMaxChannels = 32;
constexpr int GdmHeaderBytes = 157;
constexpr int GdmPanMapOffset = 81;  // the 32-byte pan map in the header
constexpr std::uint8_t GdmUnusedChannel = 255;

// Pan map values: 0 left, 8 centre, 15 right, 16 surround.
constexpr std::uint8_t GdmPanLeft = 0;
constexpr std::uint8_t GdmPanCentre = 8;
constexpr std::uint8_t GdmPanRight = 15;

// GDM effect numbers that both loaders convert (effect data in brackets).
enum GdmEffect : std::uint8_t {
    GdmNoEffect = 0x00,
    GdmPortaUp = 0x01,  // speed
    GdmPortaDown = 0x02,  // speed
    GdmTonePorta = 0x03,  // speed
    GdmVibrato = 0x04,  // speed << 4 | depth
    GdmTonePortaVolSlide = 0x05,  // up << 4 | down
    GdmVibratoVolSlide = 0x06,  // up << 4 | down
    GdmTremolo = 0x07,  // speed << 4 | depth
    GdmSampleOffset = 0x09,  // offset / 256
    GdmVolumeSlide = 0x0A,  // up << 4 | down
    GdmPositionJump = 0x0B,  // order position
    GdmSetVolume = 0x0C,  // 0..64
    GdmPatternBreak = 0x0D,  // write 00 only
    GdmExtended = 0x0E,  // E1x, E2x, E6x, EAx, EBx, ECx, EDx, EEx
    GdmSetSpeed = 0x0F,  // ticks a row
    GdmArpeggio = 0x10,  // x << 4 | y
    GdmRetrigVolSlide = 0x12,
    GdmGlobalVolume = 0x13,  // 0..64
    GdmFineVibrato = 0x14,
    GdmSpecial = 0x1E,  // 8x: set pan
    GdmSetBpm = 0x1F,  // 20h and above
};

// One cell of a pattern. An all-default cell writes no event.
struct GdmCell {
    std::uint8_t note = 0;  // 0 none, else 1 + 12 * octave + semitone (C-0 is 1 .. B-7 is 96)
    std::uint8_t sample = 0;  // 0 none (the channel keeps its sample), else 1-based
    std::int8_t volume = -1;  // -1 none, else 0..64: a set-volume in the first effect slot
    std::uint8_t effect = GdmNoEffect;  // GdmEffect; written in the slot after the volume
    std::uint8_t effect_data = 0;
};

struct GdmPattern {
    // rows[row][channel]
    std::array<std::array<GdmCell, GdmMaxChannels>, GdmRows> rows{};
};

struct GdmSample {
    std::string name;  // at most 32 characters kept
    std::string file_name;  // at most 12 characters kept
    std::vector<std::uint8_t> data;  // unsigned 8-bit, 80h is silence
    bool loop = false;
    std::uint32_t loop_start = 0;  // first sample of the loop
    std::uint32_t loop_end = 0;  // one past the last sample of the loop, as stored
    std::uint16_t c4_rate = 8363;  // playback rate of C-4 in Hz
    std::uint8_t volume = 64;  // default volume 0..64
    std::uint8_t pan = 0xFF;  // 0..15, FFh: the channel's pan
};

constexpr std::array<std::uint8_t, GdmMaxChannels> GdmUnusedPanMap()
{
    std::array<std::uint8_t, GdmMaxChannels> map{};
    map.fill(GdmUnusedChannel);
    return map;
}

struct GdmModule {
    std::string title;  // at most 32 characters kept
    std::string musician;  // at most 32 characters kept
    // One entry per channel; channels in use come first, the rest are 255.
    std::array<std::uint8_t, GdmMaxChannels> pan_map = GdmUnusedPanMap();
    std::uint8_t master_volume = 64;  // 0..64
    std::uint8_t tempo = 6;  // ticks a row
    std::uint8_t bpm = 125;
    std::vector<std::uint8_t> orders;  // pattern numbers, 1..256 entries
    std::vector<GdmPattern> patterns;  // 1..256 patterns
    std::vector<GdmSample> samples;  // 1..256 samples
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
