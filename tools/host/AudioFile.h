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
    // What went wrong in the last failed Read, in the backend's words (may be empty).
    virtual std::string ErrorText() const { return ""; }
};

class AudioFileWriter
{
public:
    virtual ~AudioFileWriter() = default;
    // Writes frames interleaved frames; false on an error (Close then says which). Samples
    // beyond full scale are clipped for integer formats; NaN becomes 0 there.
    virtual bool Write(const double* interleaved, int64_t frames) = 0;
    // Completes the file (sizes in the header); false with error filled when that fails.
    virtual bool Close(std::string& error) = 0;
};

// What a render will write, settled before any file is touched: the container the output's file
// name asks for and a sample format it can hold.
struct OutputChoice
{
    int32_t channels = 0;
    int32_t sampleRate = 0;
    SampleFormat format = SampleFormat::Float32; // Other: the container's own encoding (Vorbis)
    int backendFormat = 0;                       // the backend's code for container and encoding
    std::string description;                     // what is written, e.g. "FLAC, 24-bit PCM"
};

// Chooses the output format for a file at path. wanted is the sample format asked for; when
// exact, a container that cannot hold it is an error, else the container's nearest one is taken
// (and named in the description). False with error filled for a container this build cannot
// write (listing those it can) or a format, channel count or rate the container cannot hold.
bool ChooseOutputFormat(const std::string& path, int32_t channels, int32_t sampleRate, SampleFormat wanted,
                        bool exact, OutputChoice& choice, std::string& error);

// Creates the file at path in the chosen format (path's own extension is not looked at: it may be
// a temporary name).
std::unique_ptr<AudioFileWriter> OpenAudioFileWriter(const std::string& path, const OutputChoice& choice,
                                                     std::string& error);

// The file name's extension in small letters, without the dot ("" when there is none).
std::string LowerExtension(const std::string& path);

// The sample rates the host processes, as the plug-in interface and the file backends take them.
constexpr int64_t kMinSampleRate = 1;
constexpr int64_t kMaxSampleRate = 384000;

// Opens a file for reading. Null with error filled for a missing file or an unsupported format.
std::unique_ptr<AudioFileReader> OpenAudioFileReader(const std::string& path, std::string& error);

// For a RIFF/WAVE file whose data chunk ends before the file does, followed by bytes that are no
// chunk (a header not updated after more was written): how many such bytes there are. 0 for
// any other file, and for chunks after the data (metadata). Readers read as long as the header
// says.
uint64_t WavBytesAfterItsData(const std::string& path);

// Creates a file. The container follows the file name's extension where the backend knows it
// (libsndfile: .wav, .flac, .aif/.aiff, .ogg...; our codec: WAV only), falling back to a sample
// format the container holds.
std::unique_ptr<AudioFileWriter> OpenAudioFileWriter(const std::string& path, int32_t channels,
                                                     int32_t sampleRate, SampleFormat format,
                                                     std::string& error);

// Reads a whole file into memory; used for small files (tests, analysis).
bool ReadWholeAudioFile(const std::string& path, AudioFileInfo& info, std::unique_ptr<double[]>& samples,
                        std::string& error);

} // namespace host
