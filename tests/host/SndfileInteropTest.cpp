// Our WAV codec against libsndfile, in both directions: what we write libsndfile reads with the
// same values, and what libsndfile writes (plain and extensible headers) we read.
#include "HostPaths.h"
#include "WavFile.h"

#include <sndfile.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

using namespace host;

namespace
{

// One sample format as both sides name it. The format and the subtype must mean the same encoding,
// since each test writes with one and expects to read the other.
struct InteropCase
{
    SampleFormat format;
    int subtype;
    int32_t channels;
    // Largest difference allowed per sample, on a scale where full level is 1. For 16 bits,
    // libsndfile stores 0.9 as 29490 (0.9 x 32767, rounded); we read that as 29490 / 32768, which
    // is 1.2 steps below 0.9 and within the 1.5 allowed.
    double tolerance;
};

std::vector<double> Ramp(int64_t samples)
{
    std::vector<double> values(static_cast<size_t>(samples));
    for (int64_t i = 0; i < samples; ++i)
        values[i] = 0.95 * std::sin(0.037 * static_cast<double>(i));
    return values;
}

class SndfileInterop : public testing::TestWithParam<InteropCase>
{
};

// Writes with our codec and reads back with libsndfile, checking the header fields first and then
// each sample.
TEST_P(SndfileInterop, LibsndfileReadsOurFiles)
{
    const InteropCase& c = GetParam();
    // The channel count is part of the name because two cases share the float subtype and differ
    // only in channels.
    const std::string path = ProcessTempPrefix() + "interop-ours-" + std::to_string(c.subtype) + "-" +
                             std::to_string(c.channels) + ".wav";
    // An odd count on purpose of the layout: mono 24-bit data takes 777 x 3 = 2331 bytes, and a
    // RIFF chunk of odd length needs a padding byte.
    const int64_t frames = 777;
    const std::vector<double> samples = Ramp(frames * c.channels);
    std::string error;
    auto writer = OpenWavWriter(path, c.channels, 22050, c.format, error);
    ASSERT_NE(writer, nullptr) << error;
    ASSERT_TRUE(writer->Write(samples.data(), frames));
    ASSERT_TRUE(writer->Close(error)) << error;

    // libsndfile wants the format field to be zero when it opens a file for reading, and fills in
    // the rest itself.
    SF_INFO info = {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.channels, c.channels);
    EXPECT_EQ(info.samplerate, 22050);
    EXPECT_EQ(info.frames, frames);
    // The mask removes the container bits, so plain and extensible headers would both be accepted
    // here.
    EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, c.subtype);
    std::vector<double> back(samples.size());
    // This function counts in frames, so the buffer has to hold frames x channels values.
    EXPECT_EQ(sf_readf_double(file, back.data(), frames), frames);
    sf_close(file);
    for (size_t i = 0; i < samples.size(); ++i)
        ASSERT_NEAR(back[i], samples[i], c.tolerance) << "sample " << i;
    // Reached only when every ASSERT above held; a failing case leaves its file in the temporary
    // folder.
    std::remove(path.c_str());
}

// The opposite direction, run for both header styles. The extensible one keeps the real encoding
// in a sub-format field, and our reader must report the same SampleFormat for either.
TEST_P(SndfileInterop, WeReadLibsndfileFiles)
{
    const InteropCase& c = GetParam();
    for (int container : {SF_FORMAT_WAV, SF_FORMAT_WAVEX})
    {
        const std::string path = ProcessTempPrefix() + "interop-theirs-" + std::to_string(c.subtype) + "-" +
                                 std::to_string(container) + ".wav";
        const int64_t frames = 513;
        const std::vector<double> samples = Ramp(frames * c.channels);
        SF_INFO info = {};
        info.channels = c.channels;
        info.samplerate = 192000;
        info.format = container | c.subtype;
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
        ASSERT_EQ(sf_writef_double(file, samples.data(), frames), frames);
        // Closing completes the header and flushes the data, so it must come before our reader
        // opens the file.
        sf_close(file);

        std::string error;
        auto reader = OpenWavReader(path, error);
        ASSERT_NE(reader, nullptr) << error;
        EXPECT_EQ(reader->Info().channels, c.channels);
        EXPECT_EQ(reader->Info().sampleRate, 192000);
        EXPECT_EQ(reader->Info().frames, frames);
        EXPECT_EQ(reader->Info().format, c.format);
        std::vector<double> back(samples.size());
        EXPECT_EQ(reader->Read(back.data(), frames), frames);
        for (size_t i = 0; i < samples.size(); ++i)
            ASSERT_NEAR(back[i], samples[i], c.tolerance) << "container " << container << " sample " << i;
        std::remove(path.c_str());
    }
}

// libsndfile writes integers scaled by 2^(bits-1) - 1 and reads them divided by 2^(bits-1), we
// use 2^(bits-1) both ways: the two agree within a step and a half.
INSTANTIATE_TEST_SUITE_P(Formats, SndfileInterop,
                         testing::Values(InteropCase{SampleFormat::Pcm16, SF_FORMAT_PCM_16, 2, 1.5 / 32768},
                                         InteropCase{SampleFormat::Pcm24, SF_FORMAT_PCM_24, 1, 1.5 / 8388608},
                                         InteropCase{SampleFormat::Pcm32, SF_FORMAT_PCM_32, 2,
                                                     1.5 / 2147483648.0},
                                         InteropCase{SampleFormat::Float32, SF_FORMAT_FLOAT, 2, 1e-7},
                                         InteropCase{SampleFormat::Float32, SF_FORMAT_FLOAT, 4, 1e-7}));

} // namespace
