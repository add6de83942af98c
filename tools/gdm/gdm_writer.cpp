// GDM layout as the public loaders read it: a 157-byte header, the order
// list, the patterns (rows of events, each row ended by a 00h byte), the
// 62-byte sample headers and the unsigned 8-bit sample data back to back.
#include "tools/gdm/gdm_writer.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace {

constexpr std::size_t MaxCount = 256;  // orders, patterns, samples: stored as count - 1 in a byte
constexpr int MaxNote = 96;  // B-7: octave 7 is the highest nibble below the retrigger bit
constexpr std::uint8_t MaxVolume = 64;
constexpr std::uint8_t MaxPan = 16;  // 16 is surround
constexpr std::uint8_t MaxEffect = 0x1F;
constexpr std::uint8_t MinBpm = 0x20;
// OpenMPT reads the order entries FEh and FFh as its skip and end markers,
// libxmp as patterns 254 and 255.
constexpr std::uint8_t FirstOrderMarker = 0xFE;

// Event byte bits.
constexpr std::uint8_t EventNoteSample = 0x20;
constexpr std::uint8_t EventEffects = 0x40;
// Effect byte bits.
constexpr std::uint8_t EffectMore = 0x20;
// The slot number sits in the top two bits of the effect byte, so slot 1 adds 40h.
constexpr std::uint8_t EffectSlotShift = 6;

// Sample flags.
constexpr std::uint8_t SampleLoop = 0x01;
constexpr std::uint8_t SampleDefaultVolume = 0x04;
constexpr std::uint8_t SampleDefaultPan = 0x08;

constexpr std::uint16_t OriginalFormatS3m = 3;

void Put8(std::vector<std::uint8_t>& out, std::uint8_t value)
{
    out.push_back(value);
}

// Low byte first: 1234h is written as 34h, 12h.
void Put16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
    }
}

// Overwrites two bytes that were put in earlier to hold the place. It does not grow the vector, so
// they must already exist.
void Patch16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t value)
{
    out[at] = static_cast<std::uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void Patch32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
    }
}

// A zero-filled text field, cut to its width.
void PutText(std::vector<std::uint8_t>& out, std::string_view text, std::size_t width)
{
    // Text that fills the width gets no closing zero, and longer text loses its end.
    for (std::size_t i = 0; i < width; ++i) {
        out.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
    }
}

// A negative volume means that none is set. The effect data is not looked at, so data without an
// effect does not make an event.
bool CellEmpty(const GdmCell& cell)
{
    return cell.note == 0 && cell.sample == 0 && cell.volume < 0 && cell.effect == GdmNoEffect;
}

// Channels in use are the leading entries of the pan map before the first 255.
int UsedChannels(const GdmModule& module)
{
    int used = 0;
    while (used < GdmMaxChannels && module.pan_map[static_cast<std::size_t>(used)] != GdmUnusedChannel) {
        ++used;
    }
    return used;
}

// Notes count from 1, with 0 for none. The octave goes in the high nibble and the semitone in the
// low one, and the sum is raised by 1 to keep 0 free: note 1 gives 01h, note 13 gives 11h and note
// 96 gives 7Ch.
std::uint8_t NoteByte(std::uint8_t note)
{
    if (note == 0) {
        return 0;
    }
    int n = std::min<int>(note, MaxNote) - 1;
    int octave = n / 12;
    int semitone = n % 12;
    return static_cast<std::uint8_t>(((octave << 4) | semitone) + 1);
}

// Writes the event byte, then the note and sample, then the effects, each part only if its flag is
// set. For channel 2 with note 13, sample 1, volume 40 and no effect, the bytes are 62h, 11h, 01h,
// the set-volume code and 40. The channel must be below 32, since the bits above it are the flags.
void PutEvent(std::vector<std::uint8_t>& out, int channel, const GdmCell& cell)
{
    bool noteSample = cell.note != 0 || cell.sample != 0;
    bool volume = cell.volume >= 0;
    // A larger number would run into the bit for a further effect and the slot bits.
    std::uint8_t effect = std::min(cell.effect, MaxEffect);
    bool hasEffect = effect != GdmNoEffect;

    std::uint8_t event = static_cast<std::uint8_t>(channel);
    if (noteSample) {
        event |= EventNoteSample;
    }
    if (volume || hasEffect) {
        event |= EventEffects;
    }
    Put8(out, event);
    // One flag covers both bytes, so both are written even when one of them is 0.
    if (noteSample) {
        Put8(out, NoteByte(cell.note));
        Put8(out, cell.sample);
    }
    // The set-volume goes in slot 0 and the effect in slot 1: the only
    // two-effect layout that both loaders read alike.
    if (volume) {
        // The extra bit tells the reader that a second effect follows this one.
        Put8(out, static_cast<std::uint8_t>(GdmSetVolume | (hasEffect ? EffectMore : 0)));
        Put8(out, std::min(static_cast<std::uint8_t>(cell.volume), MaxVolume));
    }
    if (hasEffect) {
        std::uint8_t slot = volume ? 1 : 0;
        Put8(out, static_cast<std::uint8_t>(effect | (slot << EffectSlotShift)));
        Put8(out, cell.effect_data);
    }
}

// Writes the length, then the rows. The length is known only once the rows are out, so two zero
// bytes hold its place until the end. Channels from usedChannels on are not looked at.
void PutPattern(std::vector<std::uint8_t>& out, const GdmPattern& pattern, int usedChannels)
{
    std::size_t start = out.size();
    Put16(out, 0);
    for (int row = 0; row < GdmRows; ++row) {
        const auto& cells = pattern.rows[static_cast<std::size_t>(row)];
        for (int channel = 0; channel < usedChannels; ++channel) {
            const GdmCell& cell = cells[static_cast<std::size_t>(channel)];
            if (!CellEmpty(cell)) {
                PutEvent(out, channel, cell);
            } else if (row == 0 && channel == usedChannels - 1) {
                // libxmp counts channels from the events, OpenMPT from the
                // pan map: an empty event in the last used channel makes
                // the two counts agree.
                Put8(out, static_cast<std::uint8_t>(channel));
            }
        }
        // An empty row gets its end byte as well, because rows carry no number and a reader can
        // only count these bytes.
        Put8(out, 0);
    }
    // The length includes its own two bytes.
    Patch16(out, start, static_cast<std::uint16_t>(out.size() - start));
}

// The index is printed as given. Orders, patterns and channels are therefore counted from 0 in
// messages, while CheckGdm adds 1 for samples to match the numbers used in cells.
std::string Where(const char* what, std::size_t index)
{
    return std::string(what) + " " + std::to_string(index);
}

// Returns the first fault found, or an empty string; CheckGdm puts the position in front.
std::string CheckCell(const GdmCell& cell, std::size_t samples)
{
    if (cell.note > MaxNote) {
        return "note " + std::to_string(cell.note) + " above B-7";
    }
    // Cells number the samples from 1, with 0 for none, so a number equal to the count is still
    // valid.
    if (cell.sample > samples) {
        return "sample " + std::to_string(cell.sample) + " does not exist";
    }
    if (cell.volume > static_cast<int>(MaxVolume)) {
        return "volume " + std::to_string(cell.volume) + " above 64";
    }
    // Exactly -1 is the value for no volume.
    if (cell.volume < -1) {
        return "volume " + std::to_string(cell.volume) + " below 0";
    }
    if (cell.effect > MaxEffect) {
        return "effect " + std::to_string(cell.effect) + " above 1Fh";
    }
    if (cell.effect == GdmPatternBreak && cell.effect_data != 0) {
        return "pattern break with a row (the loaders disagree on it)";
    }
    if (cell.effect == GdmSetBpm && cell.effect_data < MinBpm) {
        return "BPM below 32";
    }
    return {};
}

std::string CheckSample(const GdmSample& sample)
{
    if (sample.volume > MaxVolume) {
        return "volume above 64";
    }
    // FFh means that the sample has no default pan; WriteGdm then leaves the pan flag off.
    if (sample.pan > 15 && sample.pan != 0xFF) {
        return "pan neither 0..15 nor FFh";
    }
    // The end is exclusive and may equal the size. For 1000 bytes of data a loop from 200 to 1000
    // passes and one from 200 to 1001 does not. An empty sample cannot loop.
    if (sample.loop && !(sample.loop_start < sample.loop_end && sample.loop_end <= sample.data.size())) {
        return "loop outside the sample";
    }
    if (sample.c4_rate == 0) {
        return "C4 rate 0";
    }
    return {};
}

}  // namespace

// Returns the first fault as text, or an empty string. WriteGdm reports nothing: it limits,
// replaces or drops many of the values refused here, so a caller that wants to hear of them has to
// call this first.
std::string CheckGdm(const GdmModule& module)
{
    if (module.orders.empty() || module.orders.size() > MaxCount) {
        return "order list must hold 1 to 256 entries";
    }
    if (module.patterns.empty() || module.patterns.size() > MaxCount) {
        return "there must be 1 to 256 patterns";
    }
    if (module.samples.empty() || module.samples.size() > MaxCount) {
        return "there must be 1 to 256 samples";
    }
    if (module.master_volume > MaxVolume) {
        return "master volume above 64";
    }
    if (module.tempo == 0) {
        return "tempo 0";
    }
    if (module.bpm < MinBpm) {
        return "BPM below 32";
    }
    // The test for a missing pattern comes first, so order entry 254 in a module of 200 patterns
    // is reported as missing and not as a marker.
    for (std::size_t i = 0; i < module.orders.size(); ++i) {
        if (module.orders[i] >= module.patterns.size()) {
            return Where("order", i) + " names a missing pattern";
        }
        if (module.orders[i] >= FirstOrderMarker) {
            return Where("order", i) + " names pattern " + std::to_string(module.orders[i]) +
                ", which OpenMPT reads as an order list marker";
        }
    }
    int used = UsedChannels(module);
    for (int channel = 0; channel < GdmMaxChannels; ++channel) {
        std::uint8_t pan = module.pan_map[static_cast<std::size_t>(channel)];
        if (channel < used && pan > MaxPan) {
            return Where("channel", static_cast<std::size_t>(channel)) + " has pan above 16";
        }
        // Used channels must form one run from channel 0. With a pan map of 7, 8, 255, 7 the run
        // is two long, and channel 3 is refused.
        if (channel >= used && pan != GdmUnusedChannel) {
            return Where("channel", static_cast<std::size_t>(channel)) + " is in use after an unused one";
        }
    }
    for (std::size_t p = 0; p < module.patterns.size(); ++p) {
        for (int row = 0; row < GdmRows; ++row) {
            for (int channel = 0; channel < GdmMaxChannels; ++channel) {
                const GdmCell& cell =
                    module.patterns[p].rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(channel)];
                std::string at =
                    Where("pattern", p) + " row " + std::to_string(row) + " channel " + std::to_string(channel) + ": ";
                // PutPattern stops at the last used channel, so such an event would vanish from
                // the file without a message.
                if (channel >= used && !CellEmpty(cell)) {
                    return at + "event in an unused channel";
                }
                std::string fault = CheckCell(cell, module.samples.size());
                if (!fault.empty()) {
                    return at + fault;
                }
            }
        }
    }
    for (std::size_t s = 0; s < module.samples.size(); ++s) {
        std::string fault = CheckSample(module.samples[s]);
        if (!fault.empty()) {
            return Where("sample", s + 1) + ": " + fault;
        }
    }
    return {};
}

// Builds the file from front to back in one vector. The header needs the offsets of sections that
// come later, so each offset is first written as zero with its position remembered, and is patched
// with the current size just before its section begins. Moving a section therefore means moving
// its Patch32 call with it.
std::vector<std::uint8_t> WriteGdm(const GdmModule& module)
{
    static const GdmPattern EmptyPattern{};
    static const GdmSample EmptySample{};

    // The file stores each count less one in a byte, which cannot express an empty list. An empty
    // list is therefore written as one entry, with 0 in the byte, and a list of more than 256 is
    // cut to 256, with 255 in the byte.
    std::size_t orderCount = std::clamp<std::size_t>(module.orders.size(), 1, MaxCount);
    std::size_t patternCount = std::clamp<std::size_t>(module.patterns.size(), 1, MaxCount);
    std::size_t sampleCount = std::clamp<std::size_t>(module.samples.size(), 1, MaxCount);
    int used = UsedChannels(module);

    std::vector<std::uint8_t> out;
    out.reserve(GdmHeaderBytes);
    PutText(out, "GDM\xFE", 4);
    PutText(out, module.title, 32);
    PutText(out, module.musician, 32);
    PutText(out, "\r\n\x1A", 3);
    PutText(out, "GMFS", 4);
    Put8(out, 1);  // format version 1.0
    Put8(out, 0);
    Put16(out, 0);  // tracker id
    Put8(out, 1);  // tracker version
    Put8(out, 0);
    for (int channel = 0; channel < GdmMaxChannels; ++channel) {
        // Only the leading run of used channels is written as used.
        std::uint8_t pan = module.pan_map[static_cast<std::size_t>(channel)];
        // The channels after the run are written as unused even if the map gives them a pan, in
        // step with PutPattern, which writes no events for them.
        Put8(out, channel < used ? std::min(pan, MaxPan) : GdmUnusedChannel);
    }
    Put8(out, std::min(module.master_volume, MaxVolume));
    Put8(out, std::max<std::uint8_t>(module.tempo, 1));
    Put8(out, std::max(module.bpm, MinBpm));
    Put16(out, OriginalFormatS3m);
    std::size_t orderOffsetAt = out.size();
    Put32(out, 0);
    Put8(out, static_cast<std::uint8_t>(orderCount - 1));
    std::size_t patternOffsetAt = out.size();
    Put32(out, 0);
    Put8(out, static_cast<std::uint8_t>(patternCount - 1));
    std::size_t sampleHeaderOffsetAt = out.size();
    Put32(out, 0);
    std::size_t sampleDataOffsetAt = out.size();
    Put32(out, 0);
    Put8(out, static_cast<std::uint8_t>(sampleCount - 1));
    Put32(out, 0);  // message offset, length
    Put32(out, 0);
    Put32(out, 0);  // scrolly offset, length
    Put16(out, 0);
    Put32(out, 0);  // text graphic offset, length
    Put16(out, 0);

    Patch32(out, orderOffsetAt, static_cast<std::uint32_t>(out.size()));
    for (std::size_t i = 0; i < orderCount; ++i) {
        std::uint8_t pattern = i < module.orders.size() ? module.orders[i] : 0;
        // An entry that names a pattern not written to the file becomes 0, as pattern 0 exists in
        // every file made here.
        Put8(out, pattern < patternCount ? pattern : 0);
    }

    Patch32(out, patternOffsetAt, static_cast<std::uint32_t>(out.size()));
    for (std::size_t p = 0; p < patternCount; ++p) {
        PutPattern(out, p < module.patterns.size() ? module.patterns[p] : EmptyPattern, used);
    }

    // The stated return type keeps this a reference; with a deduced one each call would copy the
    // sample and its data.
    auto sampleAt = [&](std::size_t s) -> const GdmSample& {
        return s < module.samples.size() ? module.samples[s] : EmptySample;
    };
    Patch32(out, sampleHeaderOffsetAt, static_cast<std::uint32_t>(out.size()));
    for (std::size_t s = 0; s < sampleCount; ++s) {
        const GdmSample& sample = sampleAt(s);
        auto length = static_cast<std::uint32_t>(sample.data.size());
        // The same test as in CheckSample. A loop that fails it is written as no loop at all: both
        // ends 0 and the flag off.
        bool loop = sample.loop && sample.loop_start < sample.loop_end && sample.loop_end <= length;
        PutText(out, sample.name, 32);
        PutText(out, sample.file_name, 12);
        Put8(out, 0);  // EMS handle
        Put32(out, length);
        Put32(out, loop ? sample.loop_start : 0);
        // Stored as the loop's exclusive end, which libxmp (like MikMod and
        // libmodplug) plays up to; OpenMPT stops one sample short of it,
        // which long loops make inaudible.
        Put32(out, loop ? sample.loop_end : 0);
        std::uint8_t flags = SampleDefaultVolume;
        if (loop) {
            flags |= SampleLoop;
        }
        // The flag and the pan byte below use the same limit, so they agree: a pan of 7 sets the
        // flag and is stored as 7, while anything above 15 leaves the flag off and is stored as
        // FFh.
        if (sample.pan <= 15) {
            flags |= SampleDefaultPan;
        }
        Put8(out, flags);
        // A rate of 0 is replaced by 8363.
        Put16(out, sample.c4_rate != 0 ? sample.c4_rate : 8363);
        Put8(out, std::min(sample.volume, MaxVolume));
        Put8(out, sample.pan <= 15 ? sample.pan : 0xFF);
    }

    Patch32(out, sampleDataOffsetAt, static_cast<std::uint32_t>(out.size()));
    // The headers give lengths but no positions, so the data must follow in header order with
    // nothing between. With lengths of 100 and 50, the second sample starts 100 bytes into this
    // section.
    for (std::size_t s = 0; s < sampleCount; ++s) {
        const auto& data = sampleAt(s).data;
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}
