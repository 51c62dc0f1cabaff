// gravlen-host analyze REF [FILE...] [--match-db DB]: peak, RMS and crest factor of each file,
// the level change of each file against the first (a compressor's gain reduction shows as the
// fall of the crest factor and the RMS difference), and whether the files after the first agree
// sample for sample. Used by the demo.
#include "AudioFile.h"
#include "AudioStats.h"
#include "CommandLine.h"
#include "Commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace host
{

// The exit code carries the verdict: success needs every comparison to match and every file to be
// free of non-finite samples.
int RunAnalyze(const std::vector<std::string>& args)
{
    ParsedArgs parsed;
    std::string error;
    double matchDb = -80.0;
    if (!parsed.Parse(args, {{"match-db", true}}, error) || parsed.Positional().empty() ||
        !parsed.Number("match-db", -400.0, 0.0, -80.0, matchDb, error))
    {
        // An error that is still empty here is taken to mean that the options were fine but no
        // file was named.
        std::fprintf(stderr,
                     "gravlen-host analyze: %s\nusage: gravlen-host analyze REF [FILE...] [--match-db DB]\n",
                     error.empty() ? "expected at least one file" : error.c_str());
        return kExitUsage;
    }
    // One file held entirely in memory. The samples are interleaved, frames * channels of them,
    // and stay loaded until the command ends because the comparison at the end needs them.
    struct Loaded
    {
        std::string path;
        AudioFileInfo info;
        std::unique_ptr<double[]> samples;
        AudioStats stats;
    };
    std::vector<Loaded> files(parsed.Positional().size());
    for (size_t i = 0; i < files.size(); ++i)
    {
        files[i].path = parsed.Positional()[i];
        // The first file that cannot be read ends the command before any of the table is printed.
        if (!ReadWholeAudioFile(files[i].path, files[i].info, files[i].samples, error))
        {
            std::fprintf(stderr, "gravlen-host analyze: %s\n", error.c_str());
            return kExitFailure;
        }
        files[i].stats =
            MeasureInterleaved(files[i].samples.get(), files[i].info.frames, files[i].info.channels);
    }

    std::printf("%-40s %4s %7s %9s %9s %9s %10s %10s\n", "file", "ch", "rate", "peak dB", "RMS dB",
                "crest dB", "RMS diff", "crest diff");
    // Element 0 exists because an empty file list was turned away above.
    const AudioStats& reference = files[0].stats;
    bool allFinite = true;
    for (const Loaded& file : files)
    {
        std::printf("%-40s %4d %7d %9.2f %9.2f %9.2f", file.path.c_str(), file.info.channels,
                    file.info.sampleRate, file.stats.PeakDb(), file.stats.RmsDb(), file.stats.CrestDb());
        // The reference is recognised by its address, so the loop has to bind by reference; a copy
        // would never compare equal. For the other rows the differences are file minus reference:
        // an RMS of -23 dB against -20 dB prints as -3.00.
        if (&file == &files[0])
            std::printf(" %10s %10s\n", "-", "-");
        else
            std::printf(" %+10.2f %+10.2f\n", file.stats.RmsDb() - reference.RmsDb(),
                        file.stats.CrestDb() - reference.CrestDb());
        // Checked for the reference as well, so a NaN in the first file fails the run even when
        // all the comparisons match.
        if (file.stats.nonFinite > 0)
        {
            std::printf("  %lld non-finite samples in %s\n", static_cast<long long>(file.stats.nonFinite),
                        file.path.c_str());
            allFinite = false;
        }
    }

    // Files 2..n are outputs of the same input: compare each with the first of them.
    bool allMatch = true;
    // With one or two files this loop does not run and allMatch stays true.
    for (size_t i = 2; i < files.size(); ++i)
    {
        const Loaded& a = files[1];
        const Loaded& b = files[i];
        // MaxDifference reads the same number of samples from both arrays, so files of unequal
        // shape must not reach it. The mismatch counts as a failure, but the remaining files are
        // still compared.
        if (a.info.channels != b.info.channels || a.info.frames != b.info.frames)
        {
            std::printf("%s and %s differ in shape (%d ch x %lld vs %d ch x %lld)\n", a.path.c_str(),
                        b.path.c_str(), a.info.channels, static_cast<long long>(a.info.frames),
                        b.info.channels, static_cast<long long>(b.info.frames));
            allMatch = false;
            continue;
        }
        const double difference =
            MaxDifference(a.samples.get(), b.samples.get(), a.info.frames * a.info.channels);
        const double differenceDb = AudioStats::ToDb(difference);
        // A difference of 0.001 is -60 dB and fails the default limit of -80. Identical files give
        // -inf, which passes any limit, while a NaN difference arrives as +inf and fails them all.
        const bool match = differenceDb <= matchDb;
        allMatch = allMatch && match;
        if (difference == 0.0)
            std::printf("%s vs %s: identical -> match\n", a.path.c_str(), b.path.c_str());
        else
            std::printf("%s vs %s: largest sample difference %.1f dBFS -> %s\n", a.path.c_str(),
                        b.path.c_str(), differenceDb, match ? "match" : "DIFFER");
    }
    return allMatch && allFinite ? kExitOk : kExitFailure;
}

} // namespace host
