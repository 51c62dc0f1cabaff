// gravlen-host run as a program on real plug-ins: info describes them, process renders files of
// any rate, length and channel count into files of the right shape, and every kind of bad input
// ends with a message and a non-zero exit status.
#include "AudioFile.h"
#include "AudioStats.h"
#include "GravlenVersion.h"
#include "HostPaths.h"
#include "Subprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace host;

namespace
{

std::string TempFile(const std::string& name)
{
    return ProcessTempPrefix() + "hostcmd-" + name;
}

ProgramResult Host(std::vector<std::string> args)
{
    args.insert(args.begin(), HostPath());
    return RunProgram(args);
}

// Runs the host on a plug-in; in sanitizer builds, leak checking is turned off for plug-ins whose
// own leaks cannot be told apart from the host's.
ProgramResult HostOn(const PluginUnderTest& plugin, std::vector<std::string> args)
{
    args.insert(args.begin(), HostPath());
    if (plugin.leakCheckable)
        return RunProgram(args);
    const char* options = std::getenv("ASAN_OPTIONS");
    ProgramOptions withoutLeakCheck;
    withoutLeakCheck.extraEnvironment = {std::string("ASAN_OPTIONS=") + (options != nullptr ? options : "") +
                                         ":detect_leaks=0"};
    return RunProgram(args, withoutLeakCheck);
}

// A short two-tone signal with a loud burst in the middle, written with the host's own backend.
void WriteInput(const std::string& path, int32_t channels, int32_t rate, int64_t frames)
{
    std::vector<double> samples(static_cast<size_t>(frames * channels));
    for (int64_t i = 0; i < frames; ++i)
    {
        const double burst = (i > frames / 3 && i < frames / 2) ? 0.8 : 0.1;
        for (int32_t c = 0; c < channels; ++c)
            samples[i * channels + c] =
                burst * std::sin(2.0 * 3.14159265358979323846 * (220.0 + 110.0 * c) * i / rate);
    }
    std::string error;
    auto writer = OpenAudioFileWriter(path, channels, rate, SampleFormat::Float32, error);
    ASSERT_NE(writer, nullptr) << error;
    ASSERT_TRUE(writer->Write(samples.data(), frames));
    ASSERT_TRUE(writer->Close(error)) << error;
}

struct Loaded
{
    AudioFileInfo info;
    std::unique_ptr<double[]> samples;
    AudioStats stats;
};

Loaded Load(const std::string& path)
{
    Loaded loaded;
    std::string error;
    EXPECT_TRUE(ReadWholeAudioFile(path, loaded.info, loaded.samples, error)) << error;
    if (loaded.samples)
        loaded.stats = MeasureInterleaved(loaded.samples.get(), loaded.info.frames, loaded.info.channels);
    return loaded;
}

class PluginCommands : public testing::TestWithParam<PluginUnderTest>
{
};

TEST_P(PluginCommands, InfoDescribesThePlugin)
{
    const PluginUnderTest& plugin = GetParam();
    const ProgramResult result = HostOn(plugin, {"info", plugin.path});
    ASSERT_EQ(result.exitCode, 0) << Describe(result);
    EXPECT_NE(result.out.find("Magic              0x56737450 (VstP)"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Effect name        " + plugin.effectName + "\n"), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("Vendor             " + plugin.vendor + "\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Inputs             " + std::to_string(plugin.inputs) + "\n"),
              std::string::npos);
    EXPECT_NE(result.out.find("Outputs            " + std::to_string(plugin.outputs) + "\n"),
              std::string::npos);
    for (const std::string& name : plugin.parameters)
        EXPECT_NE(result.out.find("  " + name + " "), std::string::npos) << name << "\n" << result.out;
    for (const std::string& name : plugin.programs)
        EXPECT_NE(result.out.find("  " + name + "\n"), std::string::npos) << name << "\n" << result.out;
}

struct RenderCase
{
    int32_t channels;
    int32_t rate;
    int64_t frames;
    const char* block;
    const char* precision;
};

TEST_P(PluginCommands, ProcessKeepsLengthRateAndGivesFiniteAudio)
{
    const PluginUnderTest& plugin = GetParam();
    // Block sizes that leave a short last block, rates from telephone to high resolution.
    const RenderCase cases[] = {
        {2, 44100, 44100, "512", "32"},
        {1, 96000, 30001, "100", "32"},
        {2, 8000, 4097, "4096", "64"},
        {2, 192000, 1, "64", "32"},
    };
    for (const RenderCase& c : cases)
    {
        if (std::string(c.precision) == "64" && !plugin.doubles)
            continue;
        const std::string tag =
            plugin.label + "-" + std::to_string(c.channels) + "-" + std::to_string(c.rate);
        const std::string in = TempFile(tag + "-in.wav");
        const std::string out = TempFile(tag + "-out.wav");
        WriteInput(in, c.channels, c.rate, c.frames);
        const ProgramResult result =
            HostOn(plugin, {"process", plugin.path, in, out, "--block", c.block, "--precision", c.precision});
        ASSERT_EQ(result.exitCode, 0) << tag << "\n" << Describe(result);
        const Loaded rendered = Load(out);
        EXPECT_EQ(rendered.info.frames, c.frames) << tag;
        EXPECT_EQ(rendered.info.sampleRate, c.rate) << tag;
        EXPECT_EQ(rendered.info.channels, plugin.outputs == 2 ? 2 : c.channels) << tag;
        EXPECT_EQ(rendered.stats.nonFinite, 0) << tag;
        if (c.frames > 1000)
        {
            EXPECT_GT(rendered.stats.peak, 1e-4) << tag << ": the plug-in's output is silent";
        }
        std::remove(in.c_str());
        std::remove(out.c_str());
    }
}

TEST_P(PluginCommands, FailsCleanlyOnAMissingInputFile)
{
    const ProgramResult result =
        HostOn(GetParam(),
               {"process", GetParam().path, TempFile("no-such-input.wav"), TempFile("never-written.wav")});
    EXPECT_EQ(result.exitCode, 1) << Describe(result);
    EXPECT_NE(result.err.find("no-such-input.wav"), std::string::npos) << result.err;
}

std::string TestName(const testing::TestParamInfo<PluginUnderTest>& info)
{
    return info.param.label;
}

INSTANTIATE_TEST_SUITE_P(Plugins, PluginCommands, testing::ValuesIn(PluginsUnderTest()), TestName);

// ---- The host's own behaviour, on the test gain module --------------------------------------

class GainRender : public testing::Test
{
protected:
    void SetUp() override { WriteInput(in, 2, 48000, 48000); }
    void TearDown() override
    {
        std::remove(in.c_str());
        std::remove(out.c_str());
    }

    double GainOfRenderDb(const std::vector<std::string>& extra)
    {
        std::vector<std::string> args = {"process", TestPluginPath(), in, out};
        args.insert(args.end(), extra.begin(), extra.end());
        lastResult = Host(args);
        EXPECT_EQ(lastResult.exitCode, 0) << Describe(lastResult);
        return Load(out).stats.RmsDb() - Load(in).stats.RmsDb();
    }

    std::string in =
        TempFile(std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-in.wav");
    std::string out =
        TempFile(std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-out.wav");
    ProgramResult lastResult;
};

TEST_F(GainRender, SetFindsTheDisplayTextWhenThePluginRefusesIt)
{
    // The module answers 0 to effString2Parameter: the host searches its display texts.
    EXPECT_NEAR(GainOfRenderDb({"--set", "Gain=-6.0"}), -6.0, 0.01);
    EXPECT_NE(lastResult.err.find("set Gain = -6.0 dB"), std::string::npos) << lastResult.err;
    // A number without the display's decimals takes the closest displayed value.
    EXPECT_NEAR(GainOfRenderDb({"--set", "gain=3"}), 3.0, 0.01);
    EXPECT_NEAR(GainOfRenderDb({"--set", "Gain=n:0.75", "--precision", "64"}), 12.0, 0.01);
    EXPECT_NEAR(GainOfRenderDb({"--set", "#0=n:0.25"}), -12.0, 0.01);
}

TEST_F(GainRender, ProgramsByNumberAndByName)
{
    // Program 1, "Quiet", sets -12 dB; the module has no indexed program names, so the host
    // finds the name by switching programs.
    EXPECT_NEAR(GainOfRenderDb({"--program", "1"}), -12.0, 0.01);
    EXPECT_NEAR(GainOfRenderDb({"--preset", "quiet"}), -12.0, 0.01);
    EXPECT_NEAR(GainOfRenderDb({"--preset", "Quiet", "--set", "Gain=0.0"}), 0.0, 0.01)
        << "settings apply after the program";
}

TEST_F(GainRender, AccumulatingOnlyPluginsGetSilentOutputBuffers)
{
    // The module has no replacing 32-bit callback; the accumulating one adds into the outputs,
    // so any stale sample left there would show as a gain above unity.
    EXPECT_NEAR(GainOfRenderDb({"--block", "37"}), 0.0, 0.001);
}

TEST(HostErrors, BadInputsEndWithAMessageAndFailure)
{
    const std::string textFile = TempFile("not-audio.txt");
    const std::string fakeModule = TempFile("not-a-plugin.so");
    for (const std::string& path : {textFile, fakeModule})
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("this is not what it claims to be\n", file);
        std::fclose(file);
    }
    const std::string in = TempFile("errors-in.wav");
    WriteInput(in, 2, 44100, 1000);
    const std::string out = TempFile("errors-out.wav");
    struct Case
    {
        const char* what;
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"missing plug-in", {"info", TempFile("missing.so")}, 1, "no such file"},
        {"text file as plug-in", {"info", fakeModule}, 1, "not a loadable module"},
        {"module without entry point",
         {"info", NoEntryPluginPath()},
         1,
         "exports neither VSTPluginMain nor main"},
        {"record without magic", {"info", BadMagicPluginPath()}, 1, "magic 0x12345678"},
        {"process with a text file as plug-in", {"process", fakeModule, in, out}, 1, "not a loadable module"},
        {"unsupported audio file", {"process", TestPluginPath(), textFile, out}, 1, "not-audio.txt"},
        {"unknown parameter",
         {"process", TestPluginPath(), in, out, "--set", "Volume=3"},
         1,
         "no parameter named"},
        {"value out of range",
         {"process", TestPluginPath(), in, out, "--set", "Gain=n:1.5"},
         1,
         "from 0 to 1"},
        {"malformed setting", {"process", TestPluginPath(), in, out, "--set", "Gain"}, 1, "NAME=VALUE"},
        {"unknown preset",
         {"process", TestPluginPath(), in, out, "--preset", "Loud"},
         1,
         "\"Unity\" \"Quiet\""},
        {"program out of range",
         {"process", TestPluginPath(), in, out, "--program", "2"},
         1,
         "does not exist"},
        {"bad block size", {"process", TestPluginPath(), in, out, "--block", "0"}, 2, "--block"},
        {"bad precision", {"process", TestPluginPath(), in, out, "--precision", "16"}, 2, "32 or 64"},
        {"missing argument", {"process", TestPluginPath(), in}, 2, "usage"},
        {"unknown command", {"frobnicate"}, 2, "unknown command"},
        {"plug-in claiming a billion inputs",
         {"process", AbsurdPluginPath(), in, out},
         1,
         "1073741824 inputs"},
        {"output in a missing folder",
         {"process", TestPluginPath(), in, TempFile("no/such/dir/out.wav")},
         1,
         "out.wav"},
    };
    for (const Case& c : cases)
    {
        const ProgramResult result = Host(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.what << "\n" << Describe(result);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.what << "\n" << result.err;
    }
    for (const std::string& path : {textFile, fakeModule, in, out})
        std::remove(path.c_str());
}

// The version comes from the build's project version; a hand-kept copy in the tool would drift.
TEST(HostVersion, VersionAndUsageNameTheProjectVersion)
{
    const std::string expected = std::string("gravlen-host ") + kGravlenVersionText;
    const ProgramResult version = Host({"--version"});
    EXPECT_EQ(version.exitCode, 0) << Describe(version);
    std::string line = version.out;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) // Windows ends lines with CR LF
        line.pop_back();
    EXPECT_EQ(line, expected);

    const ProgramResult help = Host({"--help"});
    EXPECT_EQ(help.exitCode, 0) << Describe(help);
    EXPECT_EQ(help.out.rfind(expected + ":", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("gravlen-host --version"), std::string::npos) << help.out;

    // Without a command the usage goes to the error stream, with the same first line.
    const ProgramResult bare = Host({});
    EXPECT_EQ(bare.exitCode, 2) << Describe(bare);
    EXPECT_EQ(bare.err.rfind(expected + ":", 0), 0u) << bare.err;
}

// A program that cannot be started is told apart from one that ran and failed: the result says
// which step failed and why, and the message of a failed check shows it. A start that fails
// without a reason leaves nothing to go on.
TEST(ProgramStart, AProgramThatCannotStartSaysWhyAndOneThatRanSaysHowItEnded)
{
    const std::string missing = TempFile("no-such-program.exe");
    std::remove(missing.c_str());
    const ProgramResult notStarted = RunProgram({missing, "--version"});
    EXPECT_EQ(notStarted.exitCode, -1);
    EXPECT_NE(notStarted.startError.find(missing), std::string::npos) << notStarted.startError;
    EXPECT_EQ(Describe(notStarted).rfind("not started after ", 0), 0u) << Describe(notStarted);
    EXPECT_NE(Describe(notStarted).find(notStarted.startError), std::string::npos) << Describe(notStarted);

    const ProgramResult ran = Host({"frobnicate"});
    EXPECT_EQ(ran.startError, "");
    EXPECT_EQ(ran.exitCode, 2);
    EXPECT_GT(ran.seconds, 0.0);
    const std::string described = Describe(ran);
    EXPECT_EQ(described.rfind("exit status 2 after ", 0), 0u) << described;
    EXPECT_NE(described.find("--- stderr\n" + ran.err), std::string::npos) << described;
}

TEST(HostErrors, InfoOnAbsurdCountsListsABoundedNumberOfItems)
{
    // Two billion parameters and programs whose texts carry no terminating zero: the listing
    // stops at a bound, each text ends inside its buffer, and nothing is allocated per claim.
    const ProgramResult result = Host({"info", AbsurdPluginPath()});
    EXPECT_EQ(result.exitCode, 0) << Describe(result);
    EXPECT_NE(result.out.find("Parameters         2147483647"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("only the first 4096 parameters and programs are listed"), std::string::npos)
        << result.out.substr(result.out.size() > 300 ? result.out.size() - 300 : 0);
    EXPECT_NE(result.out.find(std::string(1023, 'x')), std::string::npos);
    EXPECT_EQ(result.out.find(std::string(1024, 'x')), std::string::npos) << "a text ran past its buffer";
}

// Gravlen through the host: its presets and parameters by name change the sound as they should.
class GravlenRender : public testing::Test
{
protected:
    void SetUp() override
    {
        if (GravlenPath().empty())
            GTEST_SKIP() << "this build has no Gravlen module";
        const ProgramResult generated = Host({"generate", in, "--seconds", "2", "--rate", "44100"});
        ASSERT_EQ(generated.exitCode, 0) << Describe(generated);
    }
    void TearDown() override
    {
        std::remove(in.c_str());
        std::remove(out.c_str());
    }

    Loaded Render(const std::vector<std::string>& extra)
    {
        std::vector<std::string> args = {"process", GravlenPath(), in, out};
        args.insert(args.end(), extra.begin(), extra.end());
        const ProgramResult result = Host(args);
        EXPECT_EQ(result.exitCode, 0) << Describe(result);
        return Load(out);
    }

    // Named after the test: ctest runs the cases of this fixture side by side.
    std::string in = TempFile(std::string("gravlen-") +
                              testing::UnitTest::GetInstance()->current_test_info()->name() + "-in.wav");
    std::string out = TempFile(std::string("gravlen-") +
                               testing::UnitTest::GetInstance()->current_test_info()->name() + "-out.wav");
};

// The gain from input to output over 20 ms windows, in dB: constant for a plain gain, varying
// with the level for a compressor.
std::vector<double> WindowGainsDb(const Loaded& input, const Loaded& output)
{
    const int64_t window = input.info.sampleRate / 50;
    std::vector<double> gains;
    for (int64_t start = window * 5; start + window <= input.info.frames; start += window)
    {
        double in = 0.0;
        double out = 0.0;
        for (int64_t i = start * 2; i < (start + window) * 2; ++i)
        {
            in += input.samples[i] * input.samples[i];
            out += output.samples[i] * output.samples[i];
        }
        if (in > 1e-8)
            gains.push_back(10.0 * std::log10(out / in));
    }
    return gains;
}

TEST_F(GravlenRender, DrumsPunchCompressesTheDrumLoop)
{
    const Loaded input = Load(in);
    for (const char* precision : {"32", "64"})
    {
        const Loaded punched = Render({"--preset", "Drums Punch", "--precision", precision});
        ASSERT_EQ(punched.info.frames, input.info.frames);
        const std::vector<double> gains = WindowGainsDb(input, punched);
        ASSERT_FALSE(gains.empty());
        const auto [low, high] = std::minmax_element(gains.begin(), gains.end());
        // Loud stretches are turned down more than quiet ones: the gain moves by several dB.
        EXPECT_GT(*high - *low, 3.0) << precision;
        // The preset's 9.1 dB of make-up keeps the loop louder overall.
        EXPECT_GT(punched.stats.RmsDb(), input.stats.RmsDb()) << precision;
        EXPECT_EQ(punched.stats.nonFinite, 0);
    }
}

TEST_F(GravlenRender, BypassByDisplayTextPassesTheInputThrough)
{
    const Loaded input = Load(in);
    const Loaded bypassed = Render({"--preset", "Compressed", "--set", "Bypass=on"});
    ASSERT_EQ(bypassed.info.frames, input.info.frames);
    // After the 20 ms fade-in of a new instance the output is the input.
    double largest = 0.0;
    for (int64_t i = 4410 * 2; i < input.info.frames * 2; ++i)
        largest = std::max(largest, std::fabs(bypassed.samples[i] - input.samples[i]));
    EXPECT_LT(largest, 1e-4);
}

// What a float WAV written by the host holds before its samples, as the published WAV rules ask
// for every format but PCM: a fmt chunk with its cbSize (the 18-byte WAVE_FORMAT_IEEE_FLOAT one,
// at any channel count) and a fact chunk with the frame count. Without the cbSize, readers such
// as sox warn.
struct FloatWavHeader
{
    uint32_t fmtSize = 0;
    uint16_t tag = 0;
    uint16_t cbSize = 0xFFFF;
    int64_t factFrames = -1;
};

FloatWavHeader ReadFloatWavHeader(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    std::vector<unsigned char> bytes(4096);
    bytes.resize(file ? std::fread(bytes.data(), 1, bytes.size(), file) : 0);
    if (file)
        std::fclose(file);
    auto u16 = [&](size_t at) { return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8); };
    auto u32 = [&](size_t at) { return static_cast<uint32_t>(u16(at) | u16(at + 2) << 16); };
    FloatWavHeader header;
    for (size_t at = 12; at + 8 <= bytes.size();)
    {
        const std::string id(bytes.begin() + at, bytes.begin() + at + 4);
        const uint32_t size = u32(at + 4);
        if (id == "data")
            break;
        if (id == "fmt " && at + 8 + size <= bytes.size())
        {
            header.fmtSize = size;
            header.tag = u16(at + 8);
            if (size >= 18)
                header.cbSize = u16(at + 24);
        }
        if (id == "fact" && size >= 4)
            header.factFrames = u32(at + 8);
        at += 8 + size + (size & 1);
    }
    return header;
}

TEST(HostWavOutput, FloatFilesCarryTheFmtExtensionAndAFactChunk)
{
    const std::string in = TempFile("float-in.wav"), out = TempFile("float-out.wav");
    ASSERT_EQ(Host({"generate", in, "--seconds", "0.25", "--format", "float"}).exitCode, 0);
    const ProgramResult rendered = Host({"process", GravlenPath(), in, out, "--format", "float", "--quiet"});
    ASSERT_EQ(rendered.exitCode, 0) << Describe(rendered);
    for (const std::string& path : {in, out})
    {
        const FloatWavHeader header = ReadFloatWavHeader(path);
        EXPECT_EQ(header.fmtSize, 18u) << path;
        EXPECT_EQ(header.tag, 3u) << path; // WAVE_FORMAT_IEEE_FLOAT
        EXPECT_EQ(header.cbSize, 0u) << path;
        EXPECT_EQ(header.factFrames, 12000) << path;
    }
    // Beyond two channels too (sox warns about the extensible chunk with a float subformat).
    std::vector<double> silence(6 * 100, 0.0);
    std::string error;
    auto writer = OpenAudioFileWriter(out, 6, 48000, SampleFormat::Float32, error);
    ASSERT_NE(writer, nullptr) << error;
    ASSERT_TRUE(writer->Write(silence.data(), 100));
    ASSERT_TRUE(writer->Close(error)) << error;
    const FloatWavHeader wide = ReadFloatWavHeader(out);
    EXPECT_EQ(wide.fmtSize, 18u);
    EXPECT_EQ(wide.tag, 3u);
    EXPECT_EQ(wide.cbSize, 0u);
    EXPECT_EQ(wide.factFrames, 100);
    std::remove(in.c_str());
    std::remove(out.c_str());
}

TEST(HostGenerate, WritesTheRequestedShape)
{
    const std::string out = TempFile("generated.wav");
    const ProgramResult result =
        Host({"generate", out, "--seconds", "0.5", "--rate", "22050", "--channels", "1"});
    ASSERT_EQ(result.exitCode, 0) << Describe(result);
    const Loaded generated = Load(out);
    EXPECT_EQ(generated.info.channels, 1);
    EXPECT_EQ(generated.info.sampleRate, 22050);
    EXPECT_EQ(generated.info.frames, 11025);
    EXPECT_GT(generated.stats.peak, 0.5);
    std::remove(out.c_str());
}

// --peak puts the largest sample at the level asked for (the demo's mix-bus headroom); a level
// above full scale is a usage error.
TEST(HostGenerate, PeakSetsTheLargestSample)
{
    const std::string out = TempFile("generated-peak.wav");
    for (const char* peakDb : {"-10", "-30", "0"})
    {
        const ProgramResult result = Host({"generate", out, "--seconds", "1", "--peak", peakDb});
        ASSERT_EQ(result.exitCode, 0) << Describe(result);
        EXPECT_NEAR(Load(out).stats.peak, std::pow(10.0, std::atof(peakDb) / 20.0), 1e-6) << peakDb;
    }
    EXPECT_EQ(Host({"generate", out, "--peak", "3"}).exitCode, 2);
    std::remove(out.c_str());
}

} // namespace
