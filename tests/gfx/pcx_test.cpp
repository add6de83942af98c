// The PCX loader: the run-length code, runs split between chunks, the wrap
// past 65536, and files that are missing, empty or too short.
#include "gfx/pcx.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gfx_test_pages.h"
#include "platform/system.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Header and trailer bytes that would show on the page if decoded.
constexpr std::uint8_t HeaderFill = 0x33;
constexpr std::uint8_t PaletteFill = 0x07;
// At 238 this lies above 191, so no literal can produce it, and a loader test that still finds it
// at an offset knows nothing was written there.
constexpr std::uint8_t Untouched = 0xEE;

// Adds 897 bytes around the data: 128 of header, the marker 12 and 768 of palette. PcxFile({8, 9})
// is therefore 899 bytes long.
Bytes PcxFile(const Bytes& data)
{
    Bytes file;
    file.reserve(PcxHeaderBytes + data.size() + PcxTrailerBytes);
    for (std::size_t i = 0; i < PcxHeaderBytes; ++i) file.push_back(i == 0 ? 10 : (i == 1 ? 5 : HeaderFill));
    for (const std::uint8_t b : data) file.push_back(b);
    file.push_back(12);
    for (std::size_t i = 0; i < 768; ++i) file.push_back(PaletteFill);
    return file;
}

// A run of count (0 .. 63) bytes of value.
void AddRun(Bytes& data, std::uint8_t count, std::uint8_t value)
{
    // The count must stay at 63 or below: 63 gives 255, but 64 would give 256, which the cast
    // turns into 0, a literal.
    data.push_back(static_cast<std::uint8_t>(192 + count));
    data.push_back(value);
}

class PcxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
        char pattern[] = "/tmp/gfx-pcx-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory_ = pattern;
        page_ = FilledPage(Untouched);
    }
    void TearDown() override { fs::remove_all(directory_); }

    // The stream closes on return, so the bytes are in the file before the caller hands the name
    // to LoadPcx. A second call with the same name replaces the file.
    std::string Write(const Bytes& bytes, const std::string& name = "picture.pcx")
    {
        const fs::path path = directory_ / name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    void ExpectUntouchedFrom(std::uint32_t offset)
    {
        // The assertion leaves only this helper, at the first wrong byte, so a bad load gives one
        // message instead of thousands.
        for (std::uint32_t o = offset; o < PageBytes; ++o) ASSERT_EQ(page_->bytes[o], Untouched) << o;
    }

    fs::path directory_;
    std::unique_ptr<Page> page_;
};

TEST_F(PcxTest, DecodesLiteralsAndRunsAndSkipsHeaderAndPalette)
{
    Bytes data = {1, 2, 191};
    AddRun(data, 3, 200);  // a value of 192 or more needs a run
    AddRun(data, 0, 9);  // a count of 0 writes nothing but takes its byte
    // 63 is the longest run one count byte can hold. Its zeros still differ from the page's fill,
    // so they count as written.
    AddRun(data, 63, 0);
    data.push_back(5);
    LoadPcx(Write(PcxFile(data)), *page_);

    Bytes expected = {1, 2, 191, 200, 200, 200};
    expected.insert(expected.end(), 63, 0);
    expected.push_back(5);
    for (std::size_t o = 0; o < expected.size(); ++o) ASSERT_EQ(page_->bytes[o], expected[o]) << o;
    ExpectUntouchedFrom(static_cast<std::uint32_t>(expected.size()));
}

TEST_F(PcxTest, RunWhoseCountEndsTheFirstChunkTakesItsValueFromTheNext)
{
    // The first chunk is file offsets 128 .. 10127; the count byte sits at
    // 10127 and its value at 10128.
    Bytes data;
    // The remainder keeps each filler byte below 192, so 9999 bytes in are 9999 pixels out and the
    // next byte is the last of the chunk.
    for (std::uint32_t i = 0; i < PcxChunkBytes - 1; ++i) data.push_back(static_cast<std::uint8_t>(i % 190));
    AddRun(data, 5, 0x2A);
    data.push_back(77);
    const Bytes file = PcxFile(data);
    ASSERT_EQ(file[10127], 192 + 5);
    LoadPcx(Write(file), *page_);

    for (std::uint32_t o = 0; o < PcxChunkBytes - 1; ++o) ASSERT_EQ(page_->bytes[o], o % 190) << o;
    // The run of 5 fills 9999 .. 10003, and the literal after it shows that the decoder is back in
    // step.
    for (std::uint32_t o = 9999; o < 10004; ++o) EXPECT_EQ(page_->bytes[o], 0x2A) << o;
    EXPECT_EQ(page_->bytes[10004], 77);
    ExpectUntouchedFrom(10005);
}

TEST_F(PcxTest, StreamLongerThanAPageWrapsToOffsetZero)
{
    Bytes data;
    std::uint32_t written = 0;
    // 65536 is 1040 runs of 63 and one of 16, so the last run ends exactly at the page's end and
    // the next 100 pixels replace offsets 0 .. 99.
    while (written < PageBytes) {
        const auto count = static_cast<std::uint8_t>(std::min<std::uint32_t>(63, PageBytes - written));
        AddRun(data, count, 1);
        written += count;
    }
    AddRun(data, 50, 2);
    AddRun(data, 50, 3);
    LoadPcx(Write(PcxFile(data)), *page_);

    for (std::uint32_t o = 0; o < PageBytes; ++o) ASSERT_EQ(page_->bytes[o], o < 50 ? 2 : (o < 100 ? 3 : 1)) << o;
}

TEST_F(PcxTest, DataEndingInACountByteWritesNothingForIt)
{
    Bytes data = {4, 5};
    // Reading on into the trailer would put nine bytes of 12 at offsets 2 .. 10.
    data.push_back(192 + 9);  // its value byte would be the palette marker
    LoadPcx(Write(PcxFile(data)), *page_);
    EXPECT_EQ(page_->bytes[0], 4);
    EXPECT_EQ(page_->bytes[1], 5);
    ExpectUntouchedFrom(2);
}

// The decoder's offset outlives a call. Without a fresh start the second load would put 8 and 9 at
// offsets 2 and 3.
TEST_F(PcxTest, EachLoadStartsAtOffsetZero)
{
    const std::string name = Write(PcxFile({8, 9}));
    LoadPcx(name, *page_);
    LoadPcx(name, *page_);
    EXPECT_EQ(page_->bytes[0], 8);
    EXPECT_EQ(page_->bytes[1], 9);
    ExpectUntouchedFrom(2);
}

TEST_F(PcxTest, MissingFileOrEmptyNameLeavesThePage)
{
    LoadPcx((directory_ / "absent.pcx").string(), *page_);
    LoadPcx("", *page_);
    ExpectUntouchedFrom(0);
}

TEST_F(PcxTest, FileWithoutRoomForPixelBytesDecodesNothing)
{
    // Under 897 bytes the data end lies before the end of the header.
    for (const std::size_t size : {0u, 1u, 127u, 128u, 500u, 896u, 897u}) {
        // At 897 bytes header and trailer meet and leave no data at all, the largest size that
        // must decode nothing.
        Bytes file(size, 0xC1);  // count bytes everywhere: anything decoded shows
        LoadPcx(Write(file, "short" + std::to_string(size) + ".pcx"), *page_);
        ExpectUntouchedFrom(0);
    }
}

using PcxDeathTest = PcxTest;

TEST_F(PcxDeathTest, NoHeapForTheChunkBufferEndsWith203AfterTheExistenceTest)
{
    const std::string name = Write(PcxFile({8, 9}));
    const std::string absent = (directory_ / "absent.pcx").string();
    // The statement runs in a child process, so the lowered heap limit does not reach the other
    // tests. The pattern wants the absent file's message first, which fails if that load already
    // asked for the buffer.
    EXPECT_EXIT(
        {
            ConsoleToStderr();
            SetFreeMemory(static_cast<std::int32_t>(PcxChunkBytes) - 1);
            // A missing file returns before the buffer is asked for.
            LoadPcx(absent, *page_);
            std::fputs("absent file returned\n", stderr);
            LoadPcx(name, *page_);
        },
        ::testing::ExitedWithCode(203), "absent file returned\n(.|\n)*Runtime error 203");
}

TEST(DecodePcxChunk, SplittingTheStreamAnywhereGivesTheSameResult)
{
    Bytes stream;
    for (std::uint32_t i = 0; i < 40; ++i) {
        stream.push_back(static_cast<std::uint8_t>(i * 5 % 192));
        // The values run from 255 down to 216, so a decoder that forgot an open run at a split
        // would read a value as a count. Counts start at 1 because a count of 0 does depend on the
        // split, as ZeroCountAtAChunkEndOpensNoRun shows.
        AddRun(stream, static_cast<std::uint8_t>(1 + i % 63), static_cast<std::uint8_t>(255 - i));
    }
    auto whole = FilledPage(Untouched);
    PcxDecoder = {};
    DecodePcxChunk(*whole, stream.data(), stream.size());

    // Both ends are included, so an empty chunk comes once first and once last.
    for (std::size_t split = 0; split <= stream.size(); ++split) {
        auto page = FilledPage(Untouched);
        // PcxDecoder is shared by all calls, and without this reset the page would start at the
        // offset the previous split reached.
        PcxDecoder = {};
        DecodePcxChunk(*page, stream.data(), split);
        DecodePcxChunk(*page, stream.data() + split, stream.size() - split);
        ASSERT_EQ(page->bytes, whole->bytes) << "split at " << split;
        ASSERT_EQ(PcxDecoder.pending, 0);
    }
}

TEST(DecodePcxChunk, CarriesThePendingCountAndTheOffsetBetweenChunks)
{
    auto page = FilledPage(Untouched);
    PcxDecoder = {};
    // Two bytes before the end, a run of 4 covers 65534, 65535, 0 and 1, and the literal 7 lands
    // at 2.
    PcxDecoder.offset = 65534;
    const std::uint8_t first[] = {192 + 4};
    DecodePcxChunk(*page, first, sizeof first);
    EXPECT_EQ(PcxDecoder.pending, 4);
    // A count byte alone does not move the offset; only written pixels do.
    EXPECT_EQ(PcxDecoder.offset, 65534);
    const std::uint8_t second[] = {6, 7};
    DecodePcxChunk(*page, second, sizeof second);
    EXPECT_EQ(PcxDecoder.pending, 0);
    EXPECT_EQ(PcxDecoder.offset, 3);
    EXPECT_EQ(page->bytes[65534], 6);
    EXPECT_EQ(page->bytes[65535], 6);
    EXPECT_EQ(page->bytes[0], 6);
    EXPECT_EQ(page->bytes[1], 6);
    EXPECT_EQ(page->bytes[2], 7);
    EXPECT_EQ(page->bytes[3], Untouched);
}

}  // namespace

namespace {

TEST(DecodePcxChunk, ZeroCountAtAChunkEndOpensNoRun)
{
    // Whole, the 0 count takes the 5 with it; split after the count, the
    // decoder holds no open run and the 5 is a pixel of its own.
    const std::uint8_t stream[] = {192, 5, 6};
    auto whole = FilledPage(Untouched);
    PcxDecoder = {};
    DecodePcxChunk(*whole, stream, 3);
    EXPECT_EQ(whole->bytes[0], 6);
    EXPECT_EQ(whole->bytes[1], Untouched);

    auto split = FilledPage(Untouched);
    PcxDecoder = {};
    // This leaves pending at 0, the same state as after a finished run, so the next chunk starts
    // with a literal.
    DecodePcxChunk(*split, stream, 1);
    DecodePcxChunk(*split, stream + 1, 2);
    EXPECT_EQ(split->bytes[0], 5);
    EXPECT_EQ(split->bytes[1], 6);
}

}  // namespace
