// The audio file backend of the Linux build: libsndfile, which reads every format it knows and
// writes the container the output file's extension names.
#include "AudioFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sys/stat.h>
#include <vector>

namespace host
{
namespace
{

SampleFormat FormatFromSubtype(int subtype)
{
    switch (subtype)
    {
    case SF_FORMAT_PCM_16:
        return SampleFormat::Pcm16;
    case SF_FORMAT_PCM_24:
        return SampleFormat::Pcm24;
    case SF_FORMAT_PCM_32:
        return SampleFormat::Pcm32;
    case SF_FORMAT_FLOAT:
        return SampleFormat::Float32;
    default:
        return SampleFormat::Other;
    }
}

int SubtypeFromFormat(SampleFormat format)
{
    switch (format)
    {
    case SampleFormat::Pcm16:
        return SF_FORMAT_PCM_16;
    case SampleFormat::Pcm24:
        return SF_FORMAT_PCM_24;
    case SampleFormat::Pcm32:
        return SF_FORMAT_PCM_32;
    case SampleFormat::Float32:
    case SampleFormat::Other:
        break;
    }
    return SF_FORMAT_FLOAT;
}

int ContainerFromPath(const std::string& path)
{
    const size_t dot = path.find_last_of('.');
    std::string extension = dot == std::string::npos ? "" : path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "flac")
        return SF_FORMAT_FLAC;
    if (extension == "aif" || extension == "aiff")
        return SF_FORMAT_AIFF;
    if (extension == "ogg" || extension == "oga")
        return SF_FORMAT_OGG;
    if (extension == "caf")
        return SF_FORMAT_CAF;
    if (extension == "w64")
        return SF_FORMAT_W64;
    return SF_FORMAT_WAV;
}

class SndfileReader final : public AudioFileReader
{
public:
    explicit SndfileReader(SNDFILE* file, const SF_INFO& sfInfo) : file(file)
    {
        info.channels = sfInfo.channels;
        info.sampleRate = sfInfo.samplerate;
        info.frames = sfInfo.frames;
        info.format = FormatFromSubtype(sfInfo.format & SF_FORMAT_SUBMASK);
    }
    ~SndfileReader() override { sf_close(file); }

    const AudioFileInfo& Info() const override { return info; }

    int64_t Read(double* interleaved, int64_t frames) override
    {
        const sf_count_t got = sf_readf_double(file, interleaved, frames);
        if (got == 0 && sf_error(file) != SF_ERR_NO_ERROR)
            return -1;
        return got;
    }

private:
    SNDFILE* file;
    AudioFileInfo info;
};

class SndfileWriter final : public AudioFileWriter
{
public:
    SndfileWriter(SNDFILE* file, std::string path, int32_t channels, bool integer)
        : file(file), path(std::move(path)), channels(channels), integer(integer)
    {
    }
    ~SndfileWriter() override
    {
        if (file != nullptr)
            sf_close(file);
    }

    bool Write(const double* interleaved, int64_t frames) override
    {
        if (file == nullptr)
            return false;
        if (!integer)
            return sf_writef_double(file, interleaved, frames) == frames;
        // NaN has no integer value: it is written as silence.
        const int64_t samples = frames * channels;
        scratch.assign(interleaved, interleaved + samples);
        for (double& sample : scratch)
            if (std::isnan(sample))
                sample = 0.0;
        return sf_writef_double(file, scratch.data(), frames) == frames;
    }

    bool Close(std::string& error) override
    {
        if (file == nullptr)
            return true;
        const int result = sf_close(file);
        file = nullptr;
        if (result != 0)
        {
            error = "cannot complete " + path + ": " + sf_error_number(result);
            return false;
        }
        return true;
    }

private:
    SNDFILE* file;
    std::string path;
    int32_t channels;
    bool integer;
    std::vector<double> scratch;
};

} // namespace

std::unique_ptr<AudioFileReader> OpenAudioFileReader(const std::string& path, std::string& error)
{
    struct stat status;
    if (stat(path.c_str(), &status) != 0)
    {
        error = "cannot open " + path + ": no such file";
        return nullptr;
    }
    SF_INFO sfInfo = {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &sfInfo);
    if (file == nullptr)
    {
        error = path + ": unsupported or unreadable audio file (" + sf_strerror(nullptr) + ")";
        return nullptr;
    }
    if (sfInfo.channels < 1 || sfInfo.samplerate < 1)
    {
        sf_close(file);
        error = path + ": audio file without channels or sample rate";
        return nullptr;
    }
    return std::make_unique<SndfileReader>(file, sfInfo);
}

std::unique_ptr<AudioFileWriter> OpenAudioFileWriter(const std::string& path, int32_t channels,
                                                     int32_t sampleRate, SampleFormat format,
                                                     std::string& error)
{
    SF_INFO sfInfo = {};
    sfInfo.channels = channels;
    sfInfo.samplerate = sampleRate;
    const int container = ContainerFromPath(path);
    sfInfo.format = container | SubtypeFromFormat(format);
    if (!sf_format_check(&sfInfo))
    {
        // FLAC has no float samples, Ogg only Vorbis: fall back to what the container holds.
        const int fallback = container == SF_FORMAT_OGG ? SF_FORMAT_VORBIS : SF_FORMAT_PCM_24;
        sfInfo.format = container | fallback;
        if (!sf_format_check(&sfInfo))
        {
            error = path + ": cannot write " + std::to_string(channels) + " channels at " +
                    std::to_string(sampleRate) + " Hz in this format";
            return nullptr;
        }
    }
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &sfInfo);
    if (file == nullptr)
    {
        error = "cannot create " + path + ": " + sf_strerror(nullptr);
        return nullptr;
    }
    // Integer formats clip instead of wrapping around when a plug-in goes above full scale.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const int subtype = sfInfo.format & SF_FORMAT_SUBMASK;
    const bool integer =
        subtype != SF_FORMAT_FLOAT && subtype != SF_FORMAT_DOUBLE && subtype != SF_FORMAT_VORBIS;
    return std::make_unique<SndfileWriter>(file, path, channels, integer);
}

} // namespace host
