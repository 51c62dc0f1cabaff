// gravlen-host drives every format through one interface: the same render through Gravlen's
// VST 3, CLAP and (Linux) LV2 builds gives the VST 2 build's samples bit for bit, with the same
// options taken and refused; bench times all of them and the copy-through floor in one run.
#include "HostPaths.h"
#include "Subprocess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

using namespace host;

namespace
{

ProgramResult Host(std::vector<std::string> args)
{
    args.insert(args.begin(), HostPath());
    return RunProgram(args);
}

// The samples: the data chunk on.
std::string Samples(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t data = bytes.find("data");
    return data == std::string::npos ? "" : bytes.substr(data);
}

std::vector<std::string> OtherFormats()
{
    std::vector<std::string> formats = {GRAVLEN_VST3_BUNDLE, GRAVLEN_CLAP_PATH};
    if (std::string(GRAVLEN_LV2_BUNDLE).size() > 0)
        formats.push_back(GRAVLEN_LV2_BUNDLE);
    return formats;
}

// --key feeds the side chain in every format: a loud key ducks a quiet input alike, bit for bit,
// as a stereo or a mono file; without the switch on External the key changes nothing.
TEST(HostFormats, TheKeyDucksAlikeInEveryFormat)
{
    const std::string prefix = ProcessTempPrefix() + "key-";
    const std::string in = prefix + "in.wav";
    const std::string key = prefix + "key.wav";
    const std::string monoKey = prefix + "mono-key.wav";
    ASSERT_EQ(Host({"generate", in, "--seconds", "1", "--format", "float", "--peak", "-36"}).exitCode, 0);
    ASSERT_EQ(Host({"generate", key, "--seconds", "1", "--format", "float", "--peak", "-3"}).exitCode, 0);
    ASSERT_EQ(Host({"generate", monoKey, "--seconds", "1", "--format", "float", "--channels", "1"}).exitCode,
              0);
    // The switch by each format's own means: VST 2 names are cut at eight characters, LV2 ports
    // take numbers.
    auto external = [](const std::string& module)
    {
        if (module == GravlenPath())
            return std::string("Side Cha=External");
        return std::string(module == GRAVLEN_LV2_BUNDLE ? "Side Chain=1" : "Side Chain=External");
    };
    std::vector<std::string> modules = OtherFormats();
    modules.insert(modules.begin(), GravlenPath());
    for (const std::string& keyFile : {key, monoKey})
    {
        std::string reference;
        for (const std::string& module : modules)
        {
            SCOPED_TRACE(module + " with " + keyFile);
            const std::string out = prefix + "out.wav";
            const ProgramResult r = Host({"process", module, in, out, "--quiet", "--format", "float", "--key",
                                          keyFile, "--set", external(module)});
            ASSERT_EQ(r.exitCode, 0) << Describe(r);
            const std::string samples = Samples(out);
            ASSERT_FALSE(samples.empty());
            if (reference.empty())
                reference = samples;
            EXPECT_EQ(samples, reference) << "differs from the VST 2 build";
        }
        // Its own input: the key is not heard, and the quiet input passes as it is.
        const std::string own = prefix + "own.wav";
        const ProgramResult r =
            Host({"process", GravlenPath(), in, own, "--quiet", "--format", "float", "--key", keyFile});
        ASSERT_EQ(r.exitCode, 0) << Describe(r);
        EXPECT_NE(Samples(own), reference) << "the key ducked nothing";
    }
    const ProgramResult noKey =
        Host({"process", GravlenPath(), in, prefix + "x.wav", "--quiet", "--key", prefix + "missing.wav"});
    EXPECT_NE(noKey.exitCode, 0);
}

TEST(HostFormats, EveryFormatRendersAsTheVst2Build)
{
    const std::string prefix = ProcessTempPrefix() + "formats-";
    const std::string in = prefix + "in.wav";
    ASSERT_EQ(Host({"generate", in, "--seconds", "1", "--format", "float"}).exitCode, 0);
    const std::vector<std::vector<std::string>> cases = {
        {"--preset", "Drums Punch", "--block", "100", "--format", "24"},
        {"--set", "Compress=77", "--set", "Mix=n:0.25", "--block", "4096", "--format", "float"},
    };
    for (const std::vector<std::string>& options : cases)
    {
        std::vector<std::string> args = {"process", GravlenPath(), in, prefix + "vst2.wav", "--quiet"};
        args.insert(args.end(), options.begin(), options.end());
        const ProgramResult reference = Host(args);
        ASSERT_EQ(reference.exitCode, 0) << Describe(reference);
        for (const std::string& plugin : OtherFormats())
        {
            args[1] = plugin;
            args[3] = prefix + "other.wav";
            const ProgramResult other = Host(args);
            ASSERT_EQ(other.exitCode, 0) << plugin << ": " << Describe(other);
            EXPECT_EQ(Samples(prefix + "vst2.wav"), Samples(prefix + "other.wav"))
                << plugin << " " << options[0];
        }
    }
    // A program number is the VST 2 and VST 3 way; the others refuse it, naming --preset.
    for (const std::string& plugin : OtherFormats())
        if (plugin != GRAVLEN_VST3_BUNDLE)
        {
            const ProgramResult refused =
                Host({"process", plugin, in, prefix + "other.wav", "--program", "1"});
            EXPECT_EQ(refused.exitCode, 1) << plugin;
            EXPECT_NE(refused.err.find("--preset"), std::string::npos) << Describe(refused);
        }
    for (const char* name : {"in.wav", "vst2.wav", "other.wav"})
        std::remove((prefix + name).c_str());
}

TEST(HostFormats, BenchTimesEveryFormatInOneRun)
{
    std::vector<std::string> args = {"bench", GravlenPath()};
    for (const std::string& plugin : OtherFormats())
        args.push_back(plugin);
    for (const char* option : {"--floor", "--seconds", "0.05", "--rounds", "1", "--events", "8", "--swing",
                               "--set", "Compress=100", "--set-on", "1:Mix=50"})
        args.push_back(option);
    const ProgramResult result = Host(args);
    ASSERT_EQ(result.exitCode, 0) << Describe(result);
    std::vector<const char*> formats = {"VST 2~", "VST 3 ", "CLAP ", "copy-through floor"};
    if (OtherFormats().size() > 2)
        formats.push_back("LV2~");
    for (const char* format : formats)
        EXPECT_NE(result.out.find(format), std::string::npos) << format << " in:\n" << result.out;
    EXPECT_NE(Host({"bench", GravlenPath(), "--set-on", "2:Mix=50"}).exitCode, 0);
}

} // namespace
