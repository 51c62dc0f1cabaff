// Our WAV codec: every writable format round-trips within its quantisation step, the header
// variants other writers produce are read, and broken files are refused with a reason.
#include "WavFile.h"
#include "AudioStats.h"
#include "HostPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace host;

namespace
{

std::string TempPath(const std::string& name)
{
    // Per process, so builds testing side by side never share a file.
    return ProcessTempPrefix() + "wavtest-" + name;
}

// ASSERT_NE needs a void function and returns only from this helper: a failed open marks the test
// as failed, but the calling test goes on to its next line.
void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // An empty vector may hand out a null data pointer, so nothing is written and a file of zero
    // bytes remains, which the "empty" case below relies on.
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// Lowest byte first, the order WAV uses, whatever the byte order of the machine: 4000 (0xFA0)
// becomes A0 0F 00 00.
void Append32(std::vector<unsigned char>& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// Only the low 16 bits are kept; anything above them is dropped silently.
void Append16(std::vector<unsigned char>& bytes, uint32_t value)
{
    bytes.push_back(static_cast<unsigned char>(value));
    bytes.push_back(static_cast<unsigned char>(value >> 8));
}

// Reads exactly four characters and no terminator, so a shorter tag must be padded with spaces, as
// in "fmt ".
void AppendTag(std::vector<unsigned char>& bytes, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<unsigned char>(tag[i]));
}

// A hand-made file: RIFF header, optional extra chunk before fmt, fmt with the given values, and
// a data chunk whose declared size may differ from the bytes that follow.
std::vector<unsigned char> MakeWav(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                                   const std::vector<unsigned char>& data, uint32_t declaredDataSize,
                                   bool oddChunkFirst = false)
{
    std::vector<unsigned char> bytes;
    AppendTag(bytes, "RIFF");
    Append32(bytes, 0); // many writers leave it wrong; the reader does not rely on it
    AppendTag(bytes, "WAVE");
    if (oddChunkFirst)
    {
        AppendTag(bytes, "LIST");
        // The size leaves out the pad byte: a reader that moved on by 3 instead of 4 would look
        // for the next tag one byte too early.
        Append32(bytes, 3);
        bytes.insert(bytes.end(), {'a', 'b', 'c', 0}); // three bytes and the pad byte
    }
    // Bits are rounded up to whole bytes: 16-bit stereo gives 2 * 2 = 4, and the 4-bit stereo case
    // gives 2 * 1 = 2.
    const uint16_t blockAlign = static_cast<uint16_t>(channels * ((bits + 7) / 8));
    AppendTag(bytes, "fmt ");
    Append32(bytes, 16);
    Append16(bytes, tag);
    Append16(bytes, channels);
    Append32(bytes, rate);
    Append32(bytes, rate * blockAlign);
    Append16(bytes, blockAlign);
    Append16(bytes, bits);
    AppendTag(bytes, "data");
    Append32(bytes, declaredDataSize);
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

struct FormatCase
{
    SampleFormat format;
    int32_t channels;
    double tolerance; // half a quantisation step, or float rounding
};

class WavRoundTrip : public testing::TestWithParam<FormatCase>
{
};

TEST_P(WavRoundTrip, ReadsBackWhatWasWritten)
{
    const FormatCase& c = GetParam();
    const std::string path = TempPath("roundtrip-" + std::to_string(static_cast<int>(c.format)) + "-" +
                                      std::to_string(c.channels) + ".wav");
    // Odd frame count, so 24-bit mono needs the RIFF pad byte; full scale both ways included.
    const int64_t frames = 1001;
    std::vector<double> samples(static_cast<size_t>(frames * c.channels));
    // Each channel has its own phase offset of 0.3 radians, so swapped or shifted channels would
    // not compare equal. The 0.9 amplitude keeps the sine clear of clipping.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] =
            0.9 * std::sin(0.01 * static_cast<double>(i) + 0.3 * static_cast<double>(i % c.channels));
    samples[0] = 1.0;
    samples[1] = -1.0;

    std::string error;
    auto writer = OpenWavWriter(path, c.channels, 96000, c.format, error);
    ASSERT_NE(writer, nullptr) << error;
    // Two uneven blocks, 500 and then 501 frames, show that a second Write continues where the
    // first ended. Counts are in frames, so the pointer moves on by 500 * channels samples.
    ASSERT_TRUE(writer->Write(samples.data(), 500));
    ASSERT_TRUE(writer->Write(samples.data() + 500 * c.channels, frames - 500));
    ASSERT_TRUE(writer->Close(error)) << error;

    auto reader = OpenWavReader(path, error);
    ASSERT_NE(reader, nullptr) << error;
    EXPECT_EQ(reader->Info().channels, c.channels);
    EXPECT_EQ(reader->Info().sampleRate, 96000);
    EXPECT_EQ(reader->Info().frames, frames);
    EXPECT_EQ(reader->Info().format, c.format);
    std::vector<double> back(samples.size() + 16, 7.0);
    // Asking for 1006 frames returns the 1001 present, and a further read at the end returns 0
    // rather than an error.
    EXPECT_EQ(reader->Read(back.data(), frames + 5), frames);
    EXPECT_EQ(reader->Read(back.data(), 10), 0);
    // +1.0 is one step above the largest integer code: it comes back one step lower.
    EXPECT_NEAR(back[0], 1.0, c.format == SampleFormat::Float32 ? 0.0 : 2.0 * c.tolerance);
    // Minus full scale has an exact integer code, in 16 bits -32768 / 32768, so no tolerance is
    // needed.
    EXPECT_EQ(back[1], -1.0);
    // The first two samples are left out because +1.0 may be a whole step off, which is more than
    // the half step allowed here.
    EXPECT_LE(MaxDifference(samples.data() + 2, back.data() + 2, frames * c.channels - 2), c.tolerance);
    std::remove(path.c_str());
}

// An integer step is 1 / 2^(bits - 1), so 16 bits give a tolerance of 0.5 / 32768. For floats,
// rounding a value between 0.5 and 1 is off by at most 2^-25, about 3e-8, which 6e-8 covers.
INSTANTIATE_TEST_SUITE_P(Formats, WavRoundTrip,
                         testing::Values(FormatCase{SampleFormat::Pcm16, 2, 0.5 / 32768},
                                         FormatCase{SampleFormat::Pcm16, 1, 0.5 / 32768},
                                         FormatCase{SampleFormat::Pcm24, 1, 0.5 / 8388608},
                                         FormatCase{SampleFormat::Pcm24, 2, 0.5 / 8388608},
                                         FormatCase{SampleFormat::Pcm32, 2, 0.5 / 2147483648.0},
                                         FormatCase{SampleFormat::Float32, 2, 6e-8},
                                         FormatCase{SampleFormat::Float32, 6, 6e-8}));

TEST(WavWriter, ClipsIntegerSamplesAndWritesNanAsSilence)
{
    const std::string path = TempPath("clip.wav");
    std::string error;
    auto writer = OpenWavWriter(path, 1, 44100, SampleFormat::Pcm16, error);
    ASSERT_NE(writer, nullptr) << error;
    // Infinities must clip to the same codes as finite overshoots, while NaN, which has no sign to
    // clip towards, becomes 0.
    const double samples[] = {2.5, -3.0, NAN, INFINITY, -INFINITY};
    ASSERT_TRUE(writer->Write(samples, 5));
    ASSERT_TRUE(writer->Close(error));
    auto reader = OpenWavReader(path, error);
    ASSERT_NE(reader, nullptr) << error;
    double back[5];
    // An assertion rather than an expectation, since after a short read the comparisons below
    // would use uninitialised values.
    ASSERT_EQ(reader->Read(back, 5), 5);
    EXPECT_DOUBLE_EQ(back[0], 32767.0 / 32768.0);
    EXPECT_DOUBLE_EQ(back[1], -1.0);
    EXPECT_DOUBLE_EQ(back[2], 0.0);
    EXPECT_DOUBLE_EQ(back[3], 32767.0 / 32768.0);
    EXPECT_DOUBLE_EQ(back[4], -1.0);
    std::remove(path.c_str());
}

TEST(WavReader, ReadsEightBitAndSkipsOddSizedChunks)
{
    const std::string path = TempPath("u8.wav");
    // Eight-bit WAV samples are unsigned with silence at 128, so 64 reads as (64 - 128) / 128 =
    // -0.5.
    WriteBytes(path, MakeWav(1, 1, 8000, 8, {0, 128, 255, 64}, 4, true));
    std::string error;
    auto reader = OpenWavReader(path, error);
    ASSERT_NE(reader, nullptr) << error;
    EXPECT_EQ(reader->Info().frames, 4);
    double back[4];
    ASSERT_EQ(reader->Read(back, 4), 4);
    EXPECT_DOUBLE_EQ(back[0], -1.0);
    EXPECT_DOUBLE_EQ(back[1], 0.0);
    EXPECT_DOUBLE_EQ(back[2], 127.0 / 128.0);
    EXPECT_DOUBLE_EQ(back[3], -0.5);
    std::remove(path.c_str());
}

TEST(WavReader, CutsADataChunkThatClaimsMoreThanTheFileHolds)
{
    // A recorder that stopped before patching its header: 3 frames present, 1000 claimed.
    const std::string path = TempPath("truncated.wav");
    // Thirteen bytes are three 4-byte frames and one stray byte, which must not count as a frame.
    // The claimed 4000 bytes would be 1000 frames.
    WriteBytes(path, MakeWav(1, 2, 44100, 16, {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7}, 4000));
    std::string error;
    auto reader = OpenWavReader(path, error);
    ASSERT_NE(reader, nullptr) << error;
    EXPECT_EQ(reader->Info().frames, 3);
    double back[8];
    EXPECT_EQ(reader->Read(back, 8), 3);
    EXPECT_DOUBLE_EQ(back[5], 6.0 / 32768.0);
    std::remove(path.c_str());
}

TEST(WavReader, RefusesWhatItCannotRead)
{
    struct Case
    {
        const char* name;
        std::vector<unsigned char> bytes;
        // Only a part of the message, searched for within the error text, so the rest of the
        // wording may change.
        const char* reason;
    };
    std::vector<unsigned char> rf64 = MakeWav(1, 2, 44100, 16, {}, 0);
    // Only the leading tag changes, so the refusal must come from it and not from a damaged
    // header.
    std::memcpy(rf64.data(), "RF64", 4);
    std::vector<unsigned char> noData = MakeWav(1, 2, 44100, 16, {}, 0);
    // With no samples, the last 8 bytes are the data chunk's tag and size; without them the file
    // ends right after fmt.
    noData.resize(noData.size() - 8);
    const std::vector<Case> cases = {
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '\n'}, "not a WAV file"},
        {"empty", {}, "not a WAV file"},
        {"adpcm", MakeWav(2, 2, 44100, 4, {0, 0}, 2), "unsupported WAV sample encoding"},
        {"float16", MakeWav(3, 1, 44100, 16, {0, 0}, 2), "unsupported WAV sample size"},
        {"nochannels", MakeWav(1, 0, 44100, 16, {}, 0), "invalid values"},
        {"rf64", rf64, "unsupported WAV variant"},
        {"nodata", noData, "without a data chunk"},
    };
    for (const Case& c : cases)
    {
        const std::string path = TempPath(std::string("bad-") + c.name + ".wav");
        WriteBytes(path, c.bytes);
        std::string error;
        // Expectations let the loop go on after a failure, so the remaining cases still run and
        // the file is still removed.
        EXPECT_EQ(OpenWavReader(path, error), nullptr) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        std::remove(path.c_str());
    }
    std::string error;
    EXPECT_EQ(OpenWavReader(TempPath("does-not-exist.wav"), error), nullptr);
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

} // namespace
