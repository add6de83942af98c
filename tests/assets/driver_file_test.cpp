// The embedded driver file "gus.mse" and the checks KitStart relies on.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "assets/builtin_lookup.h"
#include "platform/driver_file_format.h"

namespace {

TEST(DriverFile, EmbeddedFileNamesTheGravisUltrasound)
{
    std::vector<std::uint8_t> bytes = BuiltinBytes("gus.mse");
    // BuiltinBytes gives an empty vector for a missing file, so the size is asserted before the
    // first 16 bytes are read.
    ASSERT_EQ(bytes.size(), DriverFileSize);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 16), std::string(DriverFileId));
    DriverFileInfo info;
    ASSERT_EQ(DecodeDriverFile(bytes.data(), bytes.size(), info), DriverFileCheck::Valid);
    EXPECT_EQ(info.deviceName, "Gravis Ultrasound");
    EXPECT_EQ(info.mixingRate, 44100u);
    EXPECT_EQ(info.fallbackRate, 48000u);
    EXPECT_EQ(info.bufferFrames, 1024u);
    EXPECT_EQ(info.channels, 2u);
    EXPECT_EQ(info.voices, 32u);
    EXPECT_EQ(info.baseAddress, 0x240u);
    EXPECT_EQ(info.irq, 11u);
    EXPECT_EQ(info.dma, 1u);
}

// One way to spoil a copy of the file: apply edits the bytes in place, and expected is the verdict
// that DecodeDriverFile must then give.
struct Damage {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> apply;
    DriverFileCheck expected;
};

// The cases pin down which verdict wins. The identification is 16 bytes, so 10 bytes count as a
// wrong identification, while exactly 16 intact bytes count as truncated. The version is read at
// byte 16, right after it. Extra bytes at the end are accepted.
TEST(DriverFile, DamagedCopiesAreTold)
{
    const Damage cases[] = {
        {"empty", [](auto& b) { b.clear(); }, DriverFileCheck::WrongIdentification},
        {"shorter than the identification", [](auto& b) { b.resize(10); }, DriverFileCheck::WrongIdentification},
        {"first byte changed", [](auto& b) { b[0] = 'd'; }, DriverFileCheck::WrongIdentification},
        {"end-of-file byte of the identification changed", [](auto& b) { b[15] = 0; },
         DriverFileCheck::WrongIdentification},
        {"cut after the identification", [](auto& b) { b.resize(16); }, DriverFileCheck::Truncated},
        {"last byte missing", [](auto& b) { b.pop_back(); }, DriverFileCheck::Truncated},
        {"another version", [](auto& b) { b[16] = 2; }, DriverFileCheck::UnknownVersion},
        {"bytes after the end", [](auto& b) { b.push_back(7); }, DriverFileCheck::Valid},
    };
    for (const Damage& c : cases) {
        // Each case starts from a fresh copy, so one damage does not carry over into the next.
        std::vector<std::uint8_t> bytes = BuiltinBytes("gus.mse");
        c.apply(bytes);
        DriverFileInfo info;
        EXPECT_EQ(DecodeDriverFile(bytes.data(), bytes.size(), info), c.expected) << c.what;
    }
}

// The name field starts at byte 18 and is 32 bytes long, 31 characters and a zero, so its last
// byte is at 18 + 31 = 49. A name of 40 characters must lose 9 of them in EncodeDriverFile without
// disturbing the rate and the base address.
TEST(DriverFile, DeviceNameKeepsAtMost31CharactersAndItsEnd)
{
    DriverFileInfo in;
    in.deviceName = std::string(40, 'G');
    in.mixingRate = 22050;
    in.baseAddress = 0x220;
    auto bytes = EncodeDriverFile(in);
    EXPECT_EQ(bytes[18 + 31], 0) << "the name field ends with a zero byte";
    DriverFileInfo out;
    ASSERT_EQ(DecodeDriverFile(bytes.data(), bytes.size(), out), DriverFileCheck::Valid);
    EXPECT_EQ(out.deviceName, std::string(31, 'G'));
    EXPECT_EQ(out.mixingRate, 22050u);
    EXPECT_EQ(out.baseAddress, 0x220u);

    // A field filled to its last byte by someone else's writer still reads
    // as a name of 31 characters, never past the field.
    bytes[18 + 31] = 'X';
    ASSERT_EQ(DecodeDriverFile(bytes.data(), bytes.size(), out), DriverFileCheck::Valid);
    EXPECT_EQ(out.deviceName, std::string(31, 'G'));
}

}  // namespace
