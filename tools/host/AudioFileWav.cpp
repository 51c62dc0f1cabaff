// The audio file backend of builds without libsndfile (the Windows build): WAV files through our
// own codec.
#include "AudioFile.h"
#include "WavFile.h"

namespace host
{

std::unique_ptr<AudioFileReader> OpenAudioFileReader(const std::string& path, std::string& error)
{
    return OpenWavReader(path, error);
}

bool ChooseOutputFormat(const std::string& path, int32_t channels, int32_t sampleRate, SampleFormat wanted,
                        bool exact, OutputChoice& choice, std::string& error)
{
    (void)exact; // WAV holds every sample format offered
    // The extension is compared without its dot, since the message below adds one itself.
    const std::string extension = LowerExtension(path);
    if (extension != "wav")
    {
        error = path + ": cannot write " +
                (extension.empty() ? "a file without an extension" : "." + extension + " files") +
                "; this build writes .wav";
        return false;
    }
    // 65535 is the largest channel count that the 16-bit field of a WAV header can hold. The
    // sample rate limits are inclusive.
    if (channels < 1 || channels > 65535 || sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate)
    {
        error = path + ": cannot write " + std::to_string(channels) + " channels at " +
                std::to_string(sampleRate) + " Hz";
        return false;
    }
    // The choice is filled only once both checks have passed, so a refusal sets error and leaves
    // choice as the caller had it.
    choice.channels = channels;
    choice.sampleRate = sampleRate;
    // Other names no concrete format to write, so it becomes Float32; a choice made here therefore
    // carries a definite format into OpenAudioFileWriter.
    choice.format = wanted == SampleFormat::Other ? SampleFormat::Float32 : wanted;
    choice.description = std::string("WAV, ") + SampleFormatName(choice.format);
    return true;
}

std::unique_ptr<AudioFileWriter> OpenAudioFileWriter(const std::string& path, const OutputChoice& choice,
                                                     std::string& error)
{
    return OpenWavWriter(path, choice.channels, choice.sampleRate, choice.format, error);
}

} // namespace host
