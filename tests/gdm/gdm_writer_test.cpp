// The writer's bytes against the format's layout, and the written fixtures
// read back by libxmp and by libopenmpt (openmpt123).
#include <gtest/gtest.h>
#include <xmp.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "gdm/test_modules.h"
#include "tools/gdm/gdm_writer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Little-endian, low byte first: AB 20 reads as 0x20AB, or 8363. at() throws on an offset past the
// end, so a short file fails the test instead of reading beyond the vector.
std::uint32_t Read16(const Bytes& b, std::size_t at)
{
    return b.at(at) | (b.at(at + 1) << 8);
}
// The low half comes first; the halves are already unsigned 32-bit values, so shifting the high
// one by 16 loses nothing.
std::uint32_t Read32(const Bytes& b, std::size_t at)
{
    return Read16(b, at) | (Read16(b, at + 2) << 16);
}

// The bytes of each pattern's rows, split at the 00h terminators.
struct ParsedPattern {
    // Offset of the pattern's length word, not of its first event, so begin + length is where the
    // next pattern starts.
    std::size_t begin = 0;
    // Counts its own two bytes as well: 64 rows holding nothing but terminators would give 66.
    std::size_t length = 0;
    // Terminators are not kept, so a row without events is an empty vector rather than a missing
    // one.
    std::vector<Bytes> rows;
};

// Walks the patterns as the loaders do; an event byte tells how many bytes follow.
std::vector<ParsedPattern> ParsePatterns(const Bytes& file)
{
    std::vector<ParsedPattern> patterns;
    std::size_t at = Read32(file, 123);
    // The header stores the count less one, which lets a single byte express 1 to 256 patterns.
    int count = file.at(127) + 1;
    for (int p = 0; p < count; ++p) {
        ParsedPattern pattern;
        pattern.begin = at;
        pattern.length = Read16(file, at);
        // Must be taken before the cursor steps over the length word, because the length includes
        // that word.
        std::size_t end = at + pattern.length;
        at += 2;
        Bytes row;
        while (at < end) {
            // The low five bits are the channel, 0x20 announces a note and sample pair, and 0x40
            // announces effects. 0x61 is therefore channel 1 with both.
            std::uint8_t event = file.at(at++);
            if (event == 0) {
                pattern.rows.push_back(row);
                row.clear();
                continue;
            }
            row.push_back(event);
            if (event & 0x20) {
                row.push_back(file.at(at++));
                row.push_back(file.at(at++));
            }
            if (event & 0x40) {
                // Each effect is a pair of bytes, and bit 0x20 of the first says that another pair
                // follows. The pair has to be read before that bit can be tested, hence the do
                // loop.
                std::uint8_t effect;
                do {
                    effect = file.at(at++);
                    row.push_back(effect);
                    row.push_back(file.at(at++));
                } while (effect & 0x20);
            }
        }
        // Catches an event whose operands cross the pattern's end. A last row without its
        // terminator is never pushed, so that shows up as a row count below 64 in the tests
        // instead.
        EXPECT_EQ(at, end) << "pattern " << p << " runs past its length";
        patterns.push_back(pattern);
    }
    return patterns;
}

TEST(GdmWriter, HeaderHoldsTheModulesFieldsAtTheirOffsets)
{
    GdmModule module = FourteenChannelModule();
    // The fixture leaves the master volume alone, so a distinct value is set here for the check of
    // byte 113.
    module.master_volume = 50;
    Bytes file = WriteGdm(module);
    // An assertion rather than an expectation, because the indexing below is unchecked and needs
    // the whole header to be present.
    ASSERT_GE(file.size(), static_cast<std::size_t>(GdmHeaderBytes));

    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "GDM\xFE");
    // Reading up to the first zero byte also proves that the rest of a short title is not filled
    // with something visible, such as spaces.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[4])), "fourteen channels");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[36])), "sound tests");
    EXPECT_EQ(file[68], 0x0D);
    EXPECT_EQ(file[69], 0x0A);
    EXPECT_EQ(file[70], 0x1A);
    EXPECT_EQ(std::string(file.begin() + 71, file.begin() + 75), "GMFS");
    EXPECT_EQ(file[75], 1);
    EXPECT_EQ(file[76], 0);
    for (int channel = 0; channel < GdmMaxChannels; ++channel) {
        // The fixture pans even channels to 0 and odd ones to 15; entries 14 and up must hold the
        // unused mark, 255.
        std::uint8_t expected = channel < FixtureChannels ? (channel % 2 == 0 ? 0 : 15) : 255;
        EXPECT_EQ(file[GdmPanMapOffset + channel], expected) << "channel " << channel;
    }
    EXPECT_EQ(file[113], 50);
    EXPECT_EQ(file[114], FixtureTempo);
    EXPECT_EQ(file[115], FixtureBpm);
    EXPECT_EQ(Read16(file, 116), 3u);
    EXPECT_EQ(Read32(file, 118), static_cast<std::uint32_t>(GdmHeaderBytes));
    // Stored as the count less one, like the patterns and samples: four orders give 3.
    EXPECT_EQ(file[122], FixtureOrders.size() - 1);
    EXPECT_EQ(file[127], FixturePatterns - 1);
    EXPECT_EQ(file[136], 0);  // one sample
    for (int at = 137; at < GdmHeaderBytes; ++at) {
        EXPECT_EQ(file[at], 0) << "message, scrolly and text graphic are absent, offset " << at;
    }
    for (std::size_t i = 0; i < FixtureOrders.size(); ++i) {
        EXPECT_EQ(file[GdmHeaderBytes + i], FixtureOrders[i]);
    }
    // Orders take one byte each and the patterns follow at once, so four orders put the first
    // pattern at the header size plus 4.
    EXPECT_EQ(Read32(file, 123), GdmHeaderBytes + FixtureOrders.size());
}

// Forty characters go into 32-byte fields, so the cut text fills its field completely and leaves
// no terminating zero. The checks therefore compare fixed ranges instead of C strings.
TEST(GdmWriter, TextsAreCutToTheirFields)
{
    GdmModule module = FourteenChannelModule();
    module.title = std::string(40, 'T');
    module.musician = std::string(40, 'M');
    Bytes file = WriteGdm(module);
    EXPECT_EQ(std::string(file.begin() + 4, file.begin() + 36), std::string(32, 'T'));
    EXPECT_EQ(std::string(file.begin() + 36, file.begin() + 68), std::string(32, 'M'));
    // First byte after the musician field; the eight surplus characters would land here if the
    // text were not cut.
    EXPECT_EQ(file[68], 0x0D);
}

struct CellCase {
    // Also becomes the test's name with punctuation turned into underscores, so two texts must
    // differ in more than punctuation.
    const char* what;
    // Listed as note, sample, volume, effect and effect data. Zero means none for note, sample and
    // effect, but volume 0 is a real volume, so -1 stands for no volume.
    GdmCell cell;
    Bytes event;  // what channel 0 writes in row 0
};

class GdmCellEncoding : public testing::TestWithParam<CellCase> {};

// Two channels are in use and the cell sits in channel 0. Channel 1 is empty, yet row 0 must still
// name it with a bare 01. The same bare byte for channel 0 would be 00, which reads as the row's
// terminator.
TEST_P(GdmCellEncoding, RowZeroHoldsTheEventThenTheLastChannelsMarker)
{
    GdmModule module;
    module.pan_map[0] = GdmPanCentre;
    module.pan_map[1] = GdmPanCentre;
    module.orders = {0};
    module.patterns.resize(1);
    // Some cases use sample 2, which CheckGdm would reject if only one sample existed.
    module.samples.resize(2);
    module.patterns[0].rows[0][0] = GetParam().cell;
    ASSERT_EQ(CheckGdm(module), "");

    std::vector<ParsedPattern> patterns = ParsePatterns(WriteGdm(module));
    ASSERT_EQ(patterns.size(), 1u);
    ASSERT_EQ(patterns[0].rows.size(), static_cast<std::size_t>(GdmRows));
    Bytes expected = GetParam().event;
    expected.push_back(0x01);  // an empty event in channel 1, the last used one
    EXPECT_EQ(patterns[0].rows[0], expected);
    // The marker belongs to row 0 alone; the later rows are bare terminators.
    for (int row = 1; row < GdmRows; ++row) {
        EXPECT_TRUE(patterns[0].rows[static_cast<std::size_t>(row)].empty()) << "row " << row;
    }
}

// A note byte holds the octave in its high nibble and the semitone plus one in its low nibble.
// Note 96 is 95 = 7 * 12 + 11, giving 0x7C; note 61 is 60 = 5 * 12 + 0, giving 0x51. A volume is
// written as effect 0x0C in slot 0. An effect beside it moves to slot 1, marked by 0x40, and the
// volume gains the 0x20 continuation bit: 0x2C, then 0x4A for a slide. Without a volume the effect
// takes slot 0 itself.
INSTANTIATE_TEST_SUITE_P(
    Cells, GdmCellEncoding,
    testing::Values(CellCase{"empty", {}, {}}, CellCase{"C-4 with sample", {49, 1, -1, 0, 0}, {0x20, 0x41, 0x01}},
                    CellCase{"C-0", {1, 1, -1, 0, 0}, {0x20, 0x01, 0x01}},
                    CellCase{"B-7", {96, 2, -1, 0, 0}, {0x20, 0x7C, 0x02}},
                    CellCase{"sample alone", {0, 2, -1, 0, 0}, {0x20, 0x00, 0x02}},
                    CellCase{"note alone", {50, 0, -1, 0, 0}, {0x20, 0x42, 0x00}},
                    CellCase{"volume 0", {0, 0, 0, 0, 0}, {0x40, 0x0C, 0x00}},
                    CellCase{"volume 64", {0, 0, 64, 0, 0}, {0x40, 0x0C, 0x40}},
                    CellCase{"speed alone in slot 0", {0, 0, -1, 0x0F, 0x03}, {0x40, 0x0F, 0x03}},
                    CellCase{
                        "volume in slot 0, slide in slot 1", {0, 0, 32, 0x0A, 0x0F}, {0x40, 0x2C, 0x20, 0x4A, 0x0F}},
                    CellCase{"everything", {61, 1, 10, 0x0E, 0xA2}, {0x60, 0x51, 0x01, 0x2C, 0x0A, 0x4E, 0xA2}},
                    CellCase{"effect 0 writes nothing", {0, 0, -1, 0, 0x55}, {}}),
    [](const testing::TestParamInfo<CellCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter's name, so "C-4
        // with sample" becomes "C_4_with_sample".
        std::string name;
        for (const char* c = info.param.what; *c; ++c) {
            // isalnum is undefined for negative values, which a plain char can hold, hence the
            // cast.
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        }
        return name;
    });

TEST(GdmWriter, PatternsLieBackToBackWithSixtyFourRowsEach)
{
    GdmModule module = FourteenChannelModule();
    // The last row of the last channel, so the walk has to reach the far corner of a pattern.
    module.patterns[1].rows[63][13].effect = GdmSetBpm;
    module.patterns[1].rows[63][13].effect_data = 0x90;
    Bytes file = WriteGdm(module);
    std::vector<ParsedPattern> patterns = ParsePatterns(file);
    ASSERT_EQ(patterns.size(), static_cast<std::size_t>(FixturePatterns));
    for (std::size_t p = 0; p < patterns.size(); ++p) {
        EXPECT_EQ(patterns[p].rows.size(), static_cast<std::size_t>(GdmRows)) << "pattern " << p;
        // The last pattern has no successor; its end is compared with the sample header offset
        // after the loop.
        if (p + 1 < patterns.size()) {
            EXPECT_EQ(patterns[p].begin + patterns[p].length, patterns[p + 1].begin);
        }
    }
    EXPECT_EQ(patterns[2].begin + patterns[2].length, Read32(file, 128)) << "sample headers follow the patterns";
    // 0x4D is 0x40 for effects plus channel 13; no continuation bit is set, so a single pair
    // follows.
    EXPECT_EQ(patterns[1].rows[63], (Bytes{0x4D, 0x1F, 0x90}));
    // Channels 0 to 3 play notes 49, 52, 55 and 58, encoded 0x41, 0x44, 0x47 and 0x4A, each after
    // 0x20 plus its channel. Channel 13 has no marker here, since this is not row 0.
    EXPECT_EQ(patterns[0].rows[16], (Bytes{0x20, 0x41, 0x01, 0x21, 0x44, 0x01, 0x22, 0x47, 0x01, 0x23, 0x4A, 0x01}));
}

TEST(GdmWriter, SampleHeadersAndData)
{
    GdmModule module = FourteenChannelModule();
    // Unlike the square it has a pan, a file name and a rate of its own but no loop, so between
    // them the two headers cover both states of each flag checked. Its three bytes also make an
    // odd length.
    GdmSample plain;
    plain.name = "plain";
    plain.file_name = "PLAIN.RAW";
    plain.data = {0x80, 0x90, 0xA0};
    plain.volume = 20;
    plain.pan = 3;
    plain.c4_rate = 22050;
    module.samples.push_back(plain);
    ASSERT_EQ(CheckGdm(module), "");
    Bytes file = WriteGdm(module);

    ASSERT_EQ(file[136], 1);
    std::size_t headers = Read32(file, 128);
    std::size_t data = Read32(file, 132);
    // All headers come before any sample data: two of 62 bytes put the data 124 bytes further on.
    EXPECT_EQ(data, headers + 2 * 62);

    const GdmSample square = SquareSample();
    std::size_t h = headers;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[h])), "square");
    EXPECT_EQ(file[h + 44], 0) << "EMS handle";
    EXPECT_EQ(Read32(file, h + 45), square.data.size());
    EXPECT_EQ(Read32(file, h + 49), 0u);
    EXPECT_EQ(Read32(file, h + 53), 32u) << "the loop end is stored as the exclusive end";
    // 0x01 marks the loop and 0x04 the default volume. The plain sample below swaps the loop for a
    // pan, 0x08, and so has 0x0C.
    EXPECT_EQ(file[h + 57], 0x05) << "loop, default volume";
    EXPECT_EQ(Read16(file, h + 58), 8363u);
    EXPECT_EQ(file[h + 60], 48);
    // The square sets no pan, so the byte holds FFh and the flags above leave out the pan bit.
    EXPECT_EQ(file[h + 61], 0xFF);

    h += 62;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[h])), "plain");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[h + 32]), 9), "PLAIN.RAW");
    EXPECT_EQ(Read32(file, h + 45), 3u);
    EXPECT_EQ(Read32(file, h + 49), 0u);
    EXPECT_EQ(Read32(file, h + 53), 0u);
    EXPECT_EQ(file[h + 57], 0x0C) << "default volume and pan, no loop";
    EXPECT_EQ(Read16(file, h + 58), 22050u);
    EXPECT_EQ(file[h + 60], 20);
    EXPECT_EQ(file[h + 61], 3);

    // The data is packed without padding and ends the file: 32 + 3 = 35 bytes after the data
    // offset.
    ASSERT_EQ(file.size(), data + square.data.size() + 3);
    EXPECT_TRUE(std::equal(square.data.begin(), square.data.end(), file.begin() + static_cast<long>(data)));
    EXPECT_EQ(Bytes(file.end() - 3, file.end()), plain.data);
}

struct FaultCase {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*spoil)(GdmModule&);
    // Searched for as a substring, so the rest of the message may be reworded freely.
    const char* message_part;
};

TEST(GdmWriter, CheckNamesWhatBothLoadersWouldReadDifferently)
{
    // Each entry spoils a fresh fixture with four orders, three patterns, one sample and 14
    // channels. An appended order is thus number 4, pattern 3 is the first missing one, and
    // channel 14 is the first unused one.
    const FaultCase cases[] = {
        {"no orders", [](GdmModule& m) { m.orders.clear(); }, "order list"},
        {"257 orders", [](GdmModule& m) { m.orders.assign(257, 0); }, "order list"},
        {"no patterns", [](GdmModule& m) { m.patterns.clear(); }, "1 to 256 patterns"},
        {"order past the patterns", [](GdmModule& m) { m.orders.push_back(3); }, "order 4 names a missing pattern"},
        {"order names pattern 254",
         [](GdmModule& m) {
             // With 256 patterns, pattern 254 exists, so the rejection must come from the order
             // value itself and not from a missing pattern.
             m.patterns.resize(256);
             m.orders.push_back(254);
         },
         "order 4 names pattern 254"},
        {"order names pattern 255",
         [](GdmModule& m) {
             m.patterns.resize(256);
             m.orders.push_back(255);
         },
         "order 4 names pattern 255"},
        {"no samples", [](GdmModule& m) { m.samples.clear(); }, "samples"},
        {"master volume", [](GdmModule& m) { m.master_volume = 65; }, "master volume"},
        {"tempo 0", [](GdmModule& m) { m.tempo = 0; }, "tempo"},
        {"BPM 31", [](GdmModule& m) { m.bpm = 31; }, "BPM"},
        {"gap in the pan map", [](GdmModule& m) { m.pan_map[20] = 8; }, "channel 20 is in use after an unused one"},
        {"pan 17", [](GdmModule& m) { m.pan_map[3] = 17; }, "channel 3 has pan above 16"},
        {"event in unused channel", [](GdmModule& m) { m.patterns[2].rows[5][14].note = 49; },
         "pattern 2 row 5 channel 14: event in an unused channel"},
        {"note 97", [](GdmModule& m) { m.patterns[0].rows[1][0].note = 97; }, "note 97"},
        {"sample 2", [](GdmModule& m) { m.patterns[0].rows[1][0].sample = 2; }, "sample 2 does not exist"},
        {"volume 65", [](GdmModule& m) { m.patterns[0].rows[1][0].volume = 65; }, "volume 65"},
        {"effect 20h", [](GdmModule& m) { m.patterns[0].rows[1][0].effect = 0x20; }, "effect 32"},
        {"break to a row",
         [](GdmModule& m) {
             m.patterns[0].rows[1][0] = {0, 0, -1, GdmPatternBreak, 0x10};
         },
         "pattern break"},
        {"loop past the end", [](GdmModule& m) { m.samples[0].loop_end = 33; }, "sample 1: loop outside"},
        {"empty loop", [](GdmModule& m) { m.samples[0].loop_start = 32; }, "sample 1: loop outside"},
        {"sample volume", [](GdmModule& m) { m.samples[0].volume = 65; }, "sample 1: volume"},
        {"sample pan", [](GdmModule& m) { m.samples[0].pan = 16; }, "sample 1: pan"},
    };
    // Both untouched fixtures must pass first; otherwise a message below could come from the
    // fixture and not from the spoiled field.
    ASSERT_EQ(CheckGdm(FourteenChannelModule()), "");
    ASSERT_EQ(CheckGdm(UnusedChannelsModule()), "");
    for (const FaultCase& c : cases) {
        GdmModule module = FourteenChannelModule();
        c.spoil(module);
        std::string message = CheckGdm(module);
        EXPECT_NE(message.find(c.message_part), std::string::npos) << c.what << ": got \"" << message << "\"";
        // What the check rejects is still written without a fault, and libxmp takes it.
        Bytes file = WriteGdm(module);
        xmp_context context = xmp_create_context();
        EXPECT_EQ(xmp_load_module_from_memory(context, file.data(), static_cast<long>(file.size())), 0) << c.what;
        xmp_release_module(context);
        xmp_free_context(context);
    }
}

// A loaded module's counts as libxmp sees them.
struct XmpCounts {
    // The -1 values survive a failed load, so the tests then report a mismatch instead of
    // comparing stray numbers.
    int channels = -1, orders = -1, patterns = -1, samples = -1, speed = -1, bpm = -1;
    std::vector<int> order_list;
    int first_note = -1, first_instrument = -1;
    int sample_length = -1, loop_start = -1, loop_end = -1;  // of the first sample
};

XmpCounts LoadWithXmp(const Bytes& file)
{
    XmpCounts counts;
    xmp_context context = xmp_create_context();
    if (xmp_load_module_from_memory(context, const_cast<std::uint8_t*>(file.data()), static_cast<long>(file.size())) ==
        0) {
        xmp_module_info info;
        xmp_get_module_info(context, &info);
        const xmp_module* mod = info.mod;
        // The order must follow the declarations. Members left out at the end, the sample fields,
        // get their -1 initialisers again.
        counts = {mod->chn, mod->len, mod->pat, mod->smp, mod->spd, mod->bpm, {}, -1, -1};
        // The list is copied because the module's own tables go away when the module is released.
        counts.order_list.assign(mod->xxo, mod->xxo + mod->len);
        // A module with every channel unused has no track to follow, so the first event is read
        // only when a channel exists.
        if (mod->chn > 0) {
            // libxmp patterns hold track numbers: pattern 0 names the track for channel 0, and
            // that track's event 0 is row 0.
            const xmp_event& event = mod->xxt[mod->xxp[0]->index[0]]->event[0];
            counts.first_note = event.note;
            counts.first_instrument = event.ins;
        }
        if (mod->smp > 0) {
            counts.sample_length = mod->xxs[0].len;
            counts.loop_start = mod->xxs[0].lps;
            counts.loop_end = mod->xxs[0].lpe;
        }
        xmp_release_module(context);
    }
    xmp_free_context(context);
    return counts;
}

TEST(GdmWriter, LibxmpReadsTheFixtures)
{
    XmpCounts fourteen = LoadWithXmp(WriteGdm(FourteenChannelModule()));
    EXPECT_EQ(fourteen.channels, FixtureChannels);
    EXPECT_EQ(fourteen.orders, static_cast<int>(FixtureOrders.size()));
    EXPECT_EQ(fourteen.patterns, FixturePatterns);
    EXPECT_EQ(fourteen.samples, 1);
    EXPECT_EQ(fourteen.speed, FixtureTempo);
    EXPECT_EQ(fourteen.bpm, FixtureBpm);
    EXPECT_EQ(fourteen.order_list, std::vector<int>(FixtureOrders.begin(), FixtureOrders.end()));
    // libxmp numbers notes from C-0 = 13; the writer's C-4 is 49.
    EXPECT_EQ(fourteen.first_note, 49 + 12);
    EXPECT_EQ(fourteen.first_instrument, 1);
    // libxmp loops lpe - lps samples: the 32 of the square, not one more.
    EXPECT_EQ(fourteen.sample_length, 32);
    EXPECT_EQ(fourteen.loop_start, 0);
    EXPECT_EQ(fourteen.loop_end, 32);

    XmpCounts unused = LoadWithXmp(WriteGdm(UnusedChannelsModule()));
    // No channels is still a successful load, which the order count below confirms, since a failed
    // one would leave -1.
    EXPECT_EQ(unused.channels, 0);
    EXPECT_EQ(unused.orders, static_cast<int>(FixtureOrders.size()));
}

// Error output is merged in, so a failing expectation that prints the text also shows why the tool
// refused the file. If the pipe cannot be opened the result is empty and each field looked up in
// it becomes -1.
std::string RunInfo(const std::string& path)
{
    std::string command = "openmpt123 --info '" + path + "' 2>&1";
    std::string output;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) {
            output += buffer;
        }
        pclose(pipe);
    }
    return output;
}

// "Channels...: 14" and its like.
int InfoField(const std::string& output, const std::string& field)
{
    // The newline ties the name to the start of a line and the dot to the padding after it, so the
    // same word inside a title or message does not match.
    std::size_t at = output.find("\n" + field + ".");
    if (at == std::string::npos) {
        return -1;
    }
    std::size_t colon = output.find(':', at);
    return std::atoi(output.c_str() + colon + 1);
}

TEST(GdmWriter, LibopenmptAndLibxmpCountTheSameSong)
{
    // The player is an outside program, so its absence skips the test instead of failing it.
    if (std::system("command -v openmpt123 >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "openmpt123 is not installed";
    }
    GdmModule module = FourteenChannelModule();
    // A second sample and effects in both slots, so the reader walks more than notes.
    module.samples.push_back(SquareSample());
    // The volume 40 takes slot 0 and pushes the slide into slot 1; the next cell has no volume, so
    // its effect sits in slot 0.
    module.patterns[2].rows[10][13] = {37, 2, 40, GdmVolumeSlide, 0x01};
    module.patterns[2].rows[11][5] = {0, 0, -1, GdmPortaUp, 0x04};
    ASSERT_EQ(CheckGdm(module), "");
    Bytes file = WriteGdm(module);
    // The process id keeps test runs going on at the same time from sharing one file.
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("gdm_writer_test_" + std::to_string(getpid()) + ".gdm");
    {
        // The inner scope closes the stream, and so flushes it, before the player opens the file.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    std::string info = RunInfo(path.string());
    // Removed before the expectations, so a failed one leaves nothing behind.
    std::filesystem::remove(path);

    XmpCounts xmp = LoadWithXmp(file);
    EXPECT_EQ(InfoField(info, "Channels"), xmp.channels) << info;
    EXPECT_EQ(InfoField(info, "Orders"), xmp.orders) << info;
    EXPECT_EQ(InfoField(info, "Patterns"), xmp.patterns) << info;
    EXPECT_EQ(InfoField(info, "Samples"), xmp.samples) << info;
    // Agreement alone is not enough: two failed reads would both give -1, so one count is tied to
    // the known value.
    EXPECT_EQ(xmp.channels, FixtureChannels);
    // 64 rows of 0.05 s in each of four orders.
    EXPECT_NE(info.find("Duration...: 00:12.800"), std::string::npos) << info;
}

}  // namespace
