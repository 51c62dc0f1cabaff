// gravlen-host with VST 3 modules: info describes the bundle, and a render through Gravlen.vst3
// is the same file as the render of the same settings through the VST 2 build.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace
{

std::string RunShell(const std::string& command, int* status)
{
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return "cannot start " + command + ": " + std::strerror(errno);
    char buffer[4096];
    while (size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, got);
    *status = pclose(pipe);
    return output;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The samples of a WAV file: its data chunk on. The header before it holds a PEAK chunk with the
// time of writing, which differs between two renders a second apart.
std::string ReadSamples(const std::string& path)
{
    const std::string bytes = ReadFile(path);
    const size_t data = bytes.find("data");
    return data == std::string::npos ? bytes : bytes.substr(data);
}

const std::string kHost = GRAVLEN_HOST_PATH;

TEST(Vst3HostTool, InfoDescribesTheBundleAndAPeer)
{
    int status = -1;
    const std::string gravlen = RunShell(kHost + " info " GRAVLEN_VST3_BUNDLE, &status);
    EXPECT_EQ(status, 0) << gravlen;
    for (const char* fact : {"Tessavoryworks", "565354527A7437677261766C656E0000", "Fx|Dynamics", "single",
                             "Compress", "bypass", "program-change", "Hard Compress"})
        EXPECT_NE(gravlen.find(fact), std::string::npos) << fact << " in:\n" << gravlen;
    const std::string zam = RunShell(kHost + " info /usr/lib/vst3/ZamCompX2.vst3", &status);
    EXPECT_EQ(status, 0) << zam;
    EXPECT_NE(zam.find("separate controller"), std::string::npos) << zam;
}

TEST(Vst3HostTool, ProcessRendersAsTheVst2Build)
{
    const std::string dir = testing::TempDir() + "vst3-host-" + std::to_string(getpid());
    const std::string in = dir + "-in.wav";
    int status = -1;
    ASSERT_EQ((RunShell(kHost + " generate " + in + " --seconds 2 --format float", &status), status), 0);
    for (const char* options :
         {"--program 1", "--preset \"Drums Punch\" --block 100", "--set Compress=77 --set Bypass=on",
          "--set Mix=n:0.25 --precision 64 --block 4096"})
    {
        const std::string out2 = dir + "-vst2.wav", out3 = dir + "-vst3.wav";
        const std::string vst2 = RunShell(
            kHost + " process " GRAVLEN_VST2_PATH " " + in + " " + out2 + " --quiet " + options, &status);
        ASSERT_EQ(status, 0) << vst2;
        const std::string vst3 = RunShell(
            kHost + " process " GRAVLEN_VST3_BUNDLE " " + in + " " + out3 + " --quiet " + options, &status);
        ASSERT_EQ(status, 0) << vst3;
        EXPECT_EQ(ReadSamples(out2), ReadSamples(out3)) << options;
        std::remove(out2.c_str());
        std::remove(out3.c_str());
    }
    std::remove(in.c_str());
}

} // namespace
