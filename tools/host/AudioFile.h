#pragma once
// Reading and writing audio files block by block. Linux builds use libsndfile (every format it
// knows); the Windows build uses our own WAV codec (WavFile.h), chosen by CMake. Samples cross
// this interface as interleaved doubles in -1..1 full scale.
#include <cstdint>
#include <memory>
#include <string>

namespace host
{

enum class SampleFormat
{
    Pcm16,
    Pcm24,
    Pcm32,
    Float32,
    Other, // anything else the reader accepted (8-bit, 64-bit float, compressed, ...)
};

const char* SampleFormatName(SampleFormat format);

struct AudioFileInfo
{
    int32_t channels = 0;
    int32_t sampleRate = 0;
    int64_t frames = 0;
    SampleFormat format = SampleFormat::Other;
};

class AudioFileReader
{
public:
    virtual ~AudioFileReader() = default;
    virtual const AudioFileInfo& Info() const = 0;
    // Reads up to frames frames into interleaved (channels × frames doubles); returns the number
    // of frames read, 0 at the end, -1 on a read error.
    virtual int64_t Read(double* interleaved, int64_t frames) = 0;
};

class AudioFileWriter
{
public:
    virtual ~AudioFileWriter() = default;
    // Writes frames interleaved frames; false on an error. Samples beyond full scale are clipped
    // for integer formats; NaN becomes 0 there.
    virtual bool Write(const double* interleaved, int64_t frames) = 0;
    // Completes the file (sizes in the header); false with error filled when that fails.
    virtual bool Close(std::string& error) = 0;
};

// Opens a file for reading. Null with error filled for a missing file or an unsupported format.
std::unique_ptr<AudioFileReader> OpenAudioFileReader(const std::string& path, std::string& error);

// Creates a file. The container follows the file name's extension where the backend knows it
// (libsndfile: .wav, .flac, .aif/.aiff, .ogg...; our codec: WAV only).
std::unique_ptr<AudioFileWriter> OpenAudioFileWriter(const std::string& path, int32_t channels,
                                                     int32_t sampleRate, SampleFormat format,
                                                     std::string& error);

// Reads a whole file into memory; used for small files (tests, analysis).
bool ReadWholeAudioFile(const std::string& path, AudioFileInfo& info, std::unique_ptr<double[]>& samples,
                        std::string& error);

} // namespace host
