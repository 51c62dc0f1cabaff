#pragma once
// Our own WAV codec: RIFF/WAVE with PCM 8/16/24/32-bit and IEEE float 32/64-bit samples
// (plain and WAVE_FORMAT_EXTENSIBLE headers) for reading, PCM 16/24/32 and float 32 for writing.
// It is the audio file backend of the Windows build, where libsndfile is not available, and is
// built on every platform so that it is tested against libsndfile.
#include "AudioFile.h"

#include <memory>
#include <string>

namespace host
{

std::unique_ptr<AudioFileReader> OpenWavReader(const std::string& path, std::string& error);
std::unique_ptr<AudioFileWriter> OpenWavWriter(const std::string& path, int32_t channels, int32_t sampleRate,
                                               SampleFormat format, std::string& error);

} // namespace host
