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

std::unique_ptr<AudioFileWriter> OpenAudioFileWriter(const std::string& path, int32_t channels,
                                                     int32_t sampleRate, SampleFormat format,
                                                     std::string& error)
{
    return OpenWavWriter(path, channels, sampleRate, format, error);
}

} // namespace host
