// gravlen-host generate OUT [--seconds S] [--rate HZ] [--channels 1|2] [--format 16|24|32|float]
//                          [--peak DB]:
// writes the drum-and-bass test signal (TestSignal.h), for the demo and the tests, scaled so its
// largest sample sits at DB dBFS (default -1, the generator's own level).
#include "AudioFile.h"
#include "CommandLine.h"
#include "Commands.h"
#include "TestSignal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace host
{

int RunGenerate(const std::vector<std::string>& args)
{
    ParsedArgs parsed;
    std::string error;
    long long rate = 48000;
    long long channels = 2;
    double seconds = 8.0;
    double peakDb = -1.0;
    if (!parsed.Parse(args,
                      {{"seconds", true}, {"rate", true}, {"channels", true}, {"format", true}, {"peak", true}},
                      error) ||
        parsed.Positional().size() != 1 || !parsed.Integer("rate", 1000, 1000000, 48000, rate, error) ||
        !parsed.Integer("channels", 1, 2, 2, channels, error) ||
        !parsed.Number("seconds", 0.0, 36000.0, 8.0, seconds, error) ||
        !parsed.Number("peak", -120.0, 0.0, -1.0, peakDb, error))
    {
        std::fprintf(stderr,
                     "gravlen-host generate: %s\nusage: gravlen-host generate OUT [--seconds S] [--rate HZ] "
                     "[--channels 1|2] [--format 16|24|32|float] [--peak DB]\n",
                     error.empty() ? "expected one output file" : error.c_str());
        return kExitUsage;
    }
    const std::string formatText = parsed.Value("format", "float");
    SampleFormat format = SampleFormat::Float32;
    if (formatText == "16")
        format = SampleFormat::Pcm16;
    else if (formatText == "24")
        format = SampleFormat::Pcm24;
    else if (formatText == "32")
        format = SampleFormat::Pcm32;
    else if (formatText != "float")
    {
        std::fprintf(stderr, "gravlen-host generate: --format must be 16, 24, 32 or float\n");
        return kExitUsage;
    }
    StereoSignal signal = GenerateDrumAndBass(static_cast<int32_t>(rate), static_cast<int64_t>(seconds * rate));
    if (peakDb != -1.0)
    {
        // The generator peaks at -1 dBFS; other levels are one exact factor from its own peak.
        double peak = 0.0;
        for (int64_t i = 0; i < signal.Frames(); ++i)
            peak = std::max({peak, std::fabs(signal.left[i]), std::fabs(signal.right[i])});
        const double factor = peak > 0.0 ? std::pow(10.0, peakDb / 20.0) / peak : 0.0;
        for (int64_t i = 0; i < signal.Frames(); ++i)
        {
            signal.left[i] *= factor;
            signal.right[i] *= factor;
        }
    }
    std::unique_ptr<AudioFileWriter> writer = OpenAudioFileWriter(
        parsed.Positional()[0], static_cast<int32_t>(channels), static_cast<int32_t>(rate), format, error);
    if (!writer)
    {
        std::fprintf(stderr, "gravlen-host generate: %s\n", error.c_str());
        return kExitFailure;
    }
    std::vector<double> frames(static_cast<size_t>(signal.Frames() * channels));
    for (int64_t i = 0; i < signal.Frames(); ++i)
    {
        if (channels == 1)
            frames[i] = 0.5 * (signal.left[i] + signal.right[i]);
        else
        {
            frames[2 * i] = signal.left[i];
            frames[2 * i + 1] = signal.right[i];
        }
    }
    if (!writer->Write(frames.data(), signal.Frames()) || !writer->Close(error))
    {
        std::fprintf(stderr, "gravlen-host generate: %s\n",
                     error.empty() ? ("cannot write " + parsed.Positional()[0]).c_str() : error.c_str());
        return kExitFailure;
    }
    return kExitOk;
}

} // namespace host
