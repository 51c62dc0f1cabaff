// Backend-independent helpers of AudioFile.h.
#include "AudioFile.h"

#include <algorithm>
#include <cctype>
#include <new>

namespace host
{

const char* SampleFormatName(SampleFormat format)
{
    switch (format)
    {
    case SampleFormat::Pcm16:
        return "16-bit PCM";
    case SampleFormat::Pcm24:
        return "24-bit PCM";
    case SampleFormat::Pcm32:
        return "32-bit PCM";
    case SampleFormat::Float32:
        return "32-bit float";
    case SampleFormat::Other:
        break;
    }
    return "other";
}

std::string LowerExtension(const std::string& path)
{
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of("/\\");
    // A dot before the last separator belongs to a directory: "out.d/take" gives "", while
    // "take.WAV" gives "wav".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    std::string extension = path.substr(dot + 1);
    // std::tolower is undefined for negative values, which a plain char can hold, hence the
    // unsigned char.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

std::unique_ptr<AudioFileWriter> OpenAudioFileWriter(const std::string& path, int32_t channels,
                                                     int32_t sampleRate, SampleFormat format,
                                                     std::string& error)
{
    OutputChoice choice;
    // Passing false for exact lets the format give way to one the container holds. Only the
    // container, channel count or rate can make this fail.
    if (!ChooseOutputFormat(path, channels, sampleRate, format, false, choice, error))
        return nullptr;
    return OpenAudioFileWriter(path, choice, error);
}

bool ReadWholeAudioFile(const std::string& path, AudioFileInfo& info, std::unique_ptr<double[]>& samples,
                        std::string& error)
{
    std::unique_ptr<AudioFileReader> reader = OpenAudioFileReader(path, error);
    if (!reader)
        return false;
    info = reader->Info();
    const int64_t total = info.frames * info.channels;
    // The nothrow form turns a failed allocation into null, which is reported below; an empty file
    // still gets one element.
    samples.reset(new (std::nothrow) double[total > 0 ? total : 1]);
    if (!samples)
    {
        error = "not enough memory for " + path;
        return false;
    }
    int64_t done = 0;
    while (done < info.frames)
    {
        // Read may return less than asked for, so the loop goes on from there. The offset counts
        // doubles: after 100 stereo frames it is 200.
        const int64_t got = reader->Read(samples.get() + done * info.channels, info.frames - done);
        if (got < 0)
        {
            error = "read error in " + path;
            return false;
        }
        if (got == 0)
            break;
        done += got;
    }
    // The data can end before the announced length, so frames is lowered to what was read. Samples
    // past it are uninitialised.
    info.frames = done;
    return true;
}

} // namespace host
