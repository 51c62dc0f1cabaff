// gravlen-host process as a careless or hostile user drives it: an output that is the input or
// the plug-in, renders that fail half-way (bad output, cut input, full disk, SIGTERM), settings
// and formats it cannot honour, absurd files. Whatever happens, an earlier output survives byte
// for byte, no temporary file is left, and the message says what went wrong. The inputs are
// generated here, a few bytes each.
#include "AudioFile.h"
#include "HostPaths.h"
#include "Subprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace host;
namespace fs = std::filesystem;

namespace
{

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string, so a
// comparison with non-empty earlier contents also catches an output that was deleted.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Opening an ofstream this way truncates, so the bytes replace whatever the file held; the
// destructor closes it before the host is started.
void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Appends the low bytes of value, least significant first, as WAV headers need: Put(bytes, 44100,
// 4) adds 44 AC 00 00 in hex. With size 2 the upper half of value is dropped.
void Put(std::string& bytes, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A 16-bit PCM WAV file with any header values, however absurd, and frames of silence.
std::string CraftedWav(uint32_t channels, uint32_t rate, uint32_t frames)
{
    // Two bytes per sample: 2 channels and 4 frames make 16 bytes of data.
    const uint32_t data = channels * 2 * frames;
    std::string bytes = "RIFF";
    // The RIFF size leaves out its own 8-byte header. The 36 is 4 for "WAVE", 24 for the fmt chunk
    // with its header and 8 for the data header, so 16 bytes of data give 52.
    Put(bytes, 36 + data, 4);
    bytes += "WAVEfmt ";
    Put(bytes, 16, 4);
    Put(bytes, 1, 2);
    Put(bytes, channels, 2);
    Put(bytes, rate, 4);
    // Unsigned arithmetic wraps here without undefined behaviour: 4000000000 Hz in stereo would
    // need 16000000000 bytes per second and is stored as 3115098112.
    Put(bytes, rate * channels * 2, 4);
    Put(bytes, channels * 2, 2);
    Put(bytes, 16, 2);
    bytes += "data";
    Put(bytes, data, 4);
    bytes.append(data, '\0');
    return bytes;
}

// Every test gets a folder of its own; ctest runs the cases side by side.
class ProcessSafety : public testing::Test
{
protected:
    void SetUp() override
    {
        // The process prefix separates programs running at once, and the test name separates the
        // cases within one program.
        folder =
            ProcessTempPrefix() + "safety-" + testing::UnitTest::GetInstance()->current_test_info()->name();
        // Process ids are reused, so a run that was killed may have left a folder of this name.
        // Its files would upset the tests that compare directory listings.
        fs::remove_all(folder);
        fs::create_directories(folder);
        input = (folder / "in.wav").string();
        // A tenth of a second in stereo: 4410 frames, 8820 samples. Tests below rely on both
        // numbers.
        WriteSignal(input, 2, 44100, 4410);
    }
    void TearDown() override
    {
        std::error_code ignored;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail the test.
        fs::remove_all(folder, ignored);
    }

    // Writes a sine at half of full scale through the host's own writer. The ASSERT macros return
    // from this function only; a failure in SetUp still makes gtest skip the test body.
    static void WriteSignal(const std::string& path, int32_t channels, int32_t rate, int64_t frames)
    {
        std::vector<double> samples(static_cast<size_t>(frames * channels));
        // The index runs over single samples, not frames, so neighbouring channels get slightly
        // different values.
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.5 * std::sin(0.01 * static_cast<double>(i));
        std::string error;
        auto writer = OpenAudioFileWriter(path, channels, rate, SampleFormat::Float32, error);
        ASSERT_NE(writer, nullptr) << error;
        ASSERT_TRUE(writer->Write(samples.data(), frames));
        ASSERT_TRUE(writer->Close(error)) << error;
    }

    // Runs the host with the given arguments. They are taken by value because the program's path
    // is put in front, where RunProgram expects it.
    ProgramResult Host(std::vector<std::string> args, const ProgramOptions& options = {})
    {
        args.insert(args.begin(), HostPath());
        return RunProgram(args, options);
    }

    // The names in the test's folder, to show that nothing was left behind.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // A directory iterator promises no order, and the callers compare whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Filled by SetUp for each test; gtest builds a new fixture object per test, so nothing
    // carries over.
    fs::path folder;
    std::string input;
};

// Names the input or the plug-in as the output in several ways and expects a refusal that leaves
// both files unchanged. Comparing path texts would not be enough, as the later cases use different
// spellings of one file.
TEST_F(ProcessSafety, RefusesAnOutputThatIsTheInputOrThePlugin)
{
    // A copy stands in for the built module: if the host did write over its plug-in, the other
    // tests would still find theirs intact.
    const std::string plugin = (folder / fs::path(TestPluginPath()).filename()).string();
    fs::copy_file(TestPluginPath(), plugin);
    const std::string inputBytes = ReadBytes(input);
    const std::string pluginBytes = ReadBytes(plugin);
    struct Case
    {
        const char* what;
        std::string output;
        const char* message;
    };
    std::vector<Case> cases = {
        {"the input itself", input, "is the input file"},
        {"the input by another spelling", (folder / "." / "in.wav").string(), "is the input file"},
        {"the plug-in", plugin, "is the plug-in"},
    };
#ifndef _WIN32
    // A symbolic link leads back to the input's path, but a hard link is an equal second name with
    // no target to follow. Only the identity of the file itself shows that it is the input.
    fs::create_symlink(input, folder / "link.wav");
    fs::create_hard_link(input, folder / "hard.wav");
    cases.push_back({"a link to the input", (folder / "link.wav").string(), "is the input file"});
    cases.push_back({"a second name of the input", (folder / "hard.wav").string(), "is the input file"});
#endif
    for (const Case& c : cases)
    {
        const ProgramResult result = Host({"process", plugin, input, c.output});
        EXPECT_EQ(result.exitCode, 1) << c.what << "\n" << Describe(result);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.what << "\n" << result.err;
        // Both files are compared after every case, because merely opening one for writing would
        // empty it before the message appeared.
        EXPECT_EQ(ReadBytes(input), inputBytes) << c.what;
        EXPECT_EQ(ReadBytes(plugin), pluginBytes) << c.what;
    }
}

// Each case fails at another stage, from reading the settings to checking the rendered samples,
// and must leave the folder as it was before the run.
TEST_F(ProcessSafety, AFailedRenderLeavesTheOldOutputAndNoTemporaryFile)
{
    const std::string output = (folder / "out.wav").string();
    const std::string old = "an earlier render, kept byte for byte";
    struct Case
    {
        const char* what;
        std::vector<std::string> args;
        const char* message;
    };
    // The .mp3 case names another output, so there the listing is what proves that no out.mp3 was
    // created; out.wav is merely a bystander.
    std::vector<Case> cases = {
        {"non-finite output", {"process", TestModulePath("host_test_nan"), input, output}, "non-finite"},
        {"a refused setting",
         {"process", TestPluginPath(), input, output, "--set", "Gain=loud"},
         "takes a number from"},
        {"an unknown container",
         {"process", TestPluginPath(), input, (folder / "out.mp3").string()},
         "cannot write .mp3"},
    };
#ifndef _WIN32
    // A FLAC file cut in the middle: libsndfile reads part of it, then fails.
    const std::string flac = (folder / "cut.flac").string();
    WriteSignal(flac, 2, 44100, 44100);
    fs::resize_file(flac, fs::file_size(flac) / 2);
    cases.push_back({"a cut input", {"process", TestPluginPath(), flac, output}, "cannot read"});
#endif
    for (const Case& c : cases)
    {
        // Written anew for each case, so damage done by one does not show up as a failure of the
        // next.
        WriteBytes(output, old);
        // Taken after the old output is in place, so the list holds out.wav and, where it was
        // made, cut.flac.
        const std::vector<std::string> before = Files();
        const ProgramResult result = Host(c.args);
        EXPECT_EQ(result.exitCode, 1) << c.what << "\n" << Describe(result);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.what << "\n" << result.err;
        EXPECT_EQ(ReadBytes(output), old) << c.what;
        EXPECT_EQ(Files(), before) << c.what << ": a file was left behind";
    }
    // And a render that succeeds replaces it.
    const ProgramResult result = Host({"process", TestPluginPath(), input, output, "--quiet"});
    // Without this check a host that never writes anything would pass all the cases above.
    ASSERT_EQ(result.exitCode, 0) << Describe(result);
    EXPECT_NE(ReadBytes(output), old);
}

TEST_F(ProcessSafety, ACrashedOrTerminatedRenderLeavesTheOldOutput)
{
    struct Case
    {
        const char* module;
        double limitSeconds; // SIGTERM after this long, 0 for none
        int signal;          // what ends the host (POSIX), 0 for an exit status
        const char* message; // on stderr (POSIX; the plug-in's exit on every platform)
    };
    std::vector<Case> cases = {
        {"host_test_crash_process", 0.0, SIGSEGV, "the plug-in crashed the host (SIGSEGV) during: process"},
        // exit(0) in the third block: no success, and no output.
        {"host_test_exit_process", 0.0, 0, "the plug-in ended the process during the render"},
    };
#ifndef _WIN32
    // The plug-in never returns from processing; SIGTERM arrives after the time limit. (Windows
    // can only terminate a console program from outside, which nothing survives.)
    cases.push_back({"host_test_hang_process", 1.0, SIGTERM, "ended by SIGTERM"});
#endif
    const std::string output = (folder / "out.wav").string();
    for (const Case& c : cases)
    {
        WriteBytes(output, "old");
        ProgramOptions options;
        options.timeLimitSeconds = c.limitSeconds;
        const ProgramResult result = Host({"process", TestModulePath(c.module), input, output}, options);
        EXPECT_NE(result.exitCode, 0) << c.module << "\n" << Describe(result);
        EXPECT_EQ(result.timedOut, c.limitSeconds > 0.0) << c.module;
#ifndef _WIN32
        EXPECT_EQ(result.signal, c.signal) << c.module << "\n" << Describe(result);
        EXPECT_NE(result.err.find(std::string(c.message) + "; " + output + " was left as it was"),
                  std::string::npos)
            << c.module << "\n"
            << Describe(result);
#else
        // An access violation is exception 0xC0000005 there.
        const std::string message =
            c.signal == 0 ? std::string(c.message)
                          : "the plug-in crashed the host (exception 0xC0000005) during: process";
        EXPECT_NE(result.err.find(message + "; " + output + " was left as it was"), std::string::npos)
            << c.module << "\n"
            << Describe(result);
#endif
        EXPECT_EQ(ReadBytes(output), "old") << c.module;
        EXPECT_EQ(Files(), (std::vector<std::string>{"in.wav", "out.wav"})) << c.module;
    }
}

#ifndef _WIN32
TEST_F(ProcessSafety, AFullDiskLeavesTheOldOutputByteForByte)
{
    const std::string big = (folder / "big.wav").string();
    WriteSignal(big, 2, 48000, 48000); // 384 kB of float samples: more than the disk holds
    const fs::path disk = folder / "disk";
    fs::create_directories(disk);
    const std::string output = (disk / "out.wav").string();
    const std::string old(20000, 'x');
    // A small tmpfs where this process may mount one, and everywhere a limit on the size of any
    // file the host writes (ulimit -f), which fails its writes in the same way.
    const bool mounted = geteuid() == 0 && mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") == 0;
    struct Case
    {
        const char* what;
        std::vector<std::string> args;
        const char* message;
    };
    std::vector<Case> cases = {{"a file size limit",
                                {"/bin/sh", "-c", "ulimit -f 64 && exec \"$0\" process \"$1\" \"$2\" \"$3\"",
                                 HostPath(), TestPluginPath(), big, output},
                                "file too large"}};
    if (mounted)
        cases.push_back({"a full tmpfs",
                         {HostPath(), "process", TestPluginPath(), big, output},
                         "no space left on device"});
    for (const Case& c : cases)
    {
        WriteBytes(output, old);
        const ProgramResult result = RunProgram(c.args);
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(disk))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(result.exitCode, 1) << c.what << "\n" << Describe(result);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.what << "\n" << result.err;
        EXPECT_NE(result.err.find("was left as it was"), std::string::npos) << c.what << "\n" << result.err;
        EXPECT_TRUE(ReadBytes(output) == old) << c.what << ": the old output changed";
        EXPECT_EQ(left, (std::vector<std::string>{"out.wav"}))
            << c.what << ": a temporary file was left behind";
    }
    if (mounted)
        umount(disk.c_str());
}

TEST_F(ProcessSafety, APathWithoutAFolderIsAFileHere)
{
    // A module named like a system library: the one in this folder is loaded, not the system's.
    fs::copy_file(TestPluginPath(), folder / "libz.so.1");
    fs::copy_file(TestPluginPath(), folder / "gain.so");
    ProgramOptions here;
    here.workingDirectory = folder.string();
    for (const char* name : {"libz.so.1", "gain.so"})
    {
        const ProgramResult result = Host({"info", name}, here);
        EXPECT_EQ(result.exitCode, 0) << name << "\n" << Describe(result);
        EXPECT_NE(result.out.find("Effect name        Test Gain"), std::string::npos) << name << "\n"
                                                                                      << result.out;
    }
}
#endif

#ifndef _WIN32
// A render stopped by a signal from outside, as a terminal, a pipe or a job control does: the host
// started with some signals ignored (nohup, a background job) and signalled once its temporary
// file is there.
class SignalledRender
{
public:
    SignalledRender(const std::vector<std::string>& args, const std::vector<int>& ignored,
                    const fs::path& errFile)
        : errFile(errFile)
    {
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        pid = fork();
        if (pid == 0)
        {
            for (int signal : ignored)
                std::signal(signal, SIG_IGN);
            const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int none = open("/dev/null", O_RDWR);
            dup2(none, 0);
            dup2(none, 1);
            dup2(err, 2);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    ~SignalledRender()
    {
        if (pid > 0 && !ended)
        {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    // Waits (at most 20 s) until a temporary file in folder holds the output's header: by then
    // the host has armed its handlers.
    static bool WaitForTemporary(const fs::path& folder)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until)
        {
            for (const auto& entry : fs::directory_iterator(folder))
            {
                std::error_code ignored;
                if (entry.path().filename().string().rfind(".out.wav.gravlen-host-", 0) == 0 &&
                    fs::file_size(entry.path(), ignored) > 0)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    void Signal(int signal) const { kill(pid, signal); }
    // Whether it runs on, after ms milliseconds.
    bool StillRunningAfter(int ms)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        int status = 0;
        return waitpid(pid, &status, WNOHANG) == 0;
    }
    // The signal that ended it, waiting at most 20 s (then it is killed: -1).
    int EndingSignal()
    {
        int status = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (waitpid(pid, &status, WNOHANG) == 0)
        {
            if (std::chrono::steady_clock::now() > until)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ended = true;
        return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    std::string Err() const { return ReadBytes(errFile); }

private:
    pid_t pid = -1;
    bool ended = false;
    fs::path errFile;
};

TEST_F(ProcessSafety, EverySignalThatEndsARenderCleansUpAndIgnoredOnesStayIgnored)
{
    const std::string output = (folder / "out.wav").string();
    const std::vector<std::string> args = {HostPath(), "process", TestModulePath("host_test_hang_process"),
                                           input, output};
    struct Case
    {
        const char* what;
        int signal;
        bool ignoredAtStart; // inherited as ignored: the render goes on until a SIGTERM
    };
    const Case cases[] = {
        {"output piped to a reader that went away", SIGPIPE, false},
        {"SIGUSR1", SIGUSR1, false},
        {"SIGUSR2", SIGUSR2, false},
        {"a hang-up", SIGHUP, false},
        {"Ctrl+C", SIGINT, false},
        {"Ctrl+\\", SIGQUIT, false},
        {"an alarm", SIGALRM, false},
        {"a real-time signal", SIGRTMIN + 3, false},
        {"a hang-up under nohup", SIGHUP, true},
        {"Ctrl+C to a background job", SIGINT, true},
    };
    for (const Case& c : cases)
    {
        WriteBytes(output, "old");
        SignalledRender render(args, c.ignoredAtStart ? std::vector<int>{c.signal} : std::vector<int>{},
                               folder / "err.txt");
        ASSERT_TRUE(SignalledRender::WaitForTemporary(folder)) << c.what << ": the render never began";
        render.Signal(c.signal);
        int expected = c.signal;
        if (c.ignoredAtStart)
        {
            EXPECT_TRUE(render.StillRunningAfter(300)) << c.what << ": ended by a signal it was to ignore";
            render.Signal(SIGTERM);
            expected = SIGTERM;
        }
        EXPECT_EQ(render.EndingSignal(), expected) << c.what << "\n" << render.Err();
        const char* abbreviation = sigabbrev_np(expected);
        const std::string name =
            abbreviation ? std::string("SIG") + abbreviation : "signal " + std::to_string(expected);
        EXPECT_NE(render.Err().find("ended by " + name + "; " + output + " was left as it was"),
                  std::string::npos)
            << c.what << "\n"
            << render.Err();
        fs::remove(folder / "err.txt");
        EXPECT_EQ(ReadBytes(output), "old") << c.what;
        EXPECT_EQ(Files(), (std::vector<std::string>{"in.wav", "out.wav"})) << c.what << ": a file was left";
    }
}

TEST_F(ProcessSafety, ARenderKilledOutrightLeavesAFileTheNextRunRemoves)
{
    const std::string output = (folder / "out.wav").string();
    WriteBytes(output, "old");
    {
        SignalledRender render(
            {HostPath(), "process", TestModulePath("host_test_hang_process"), input, output}, {},
            folder / "err.txt");
        ASSERT_TRUE(SignalledRender::WaitForTemporary(folder));
        render.Signal(SIGKILL);
        EXPECT_EQ(render.EndingSignal(), SIGKILL);
    }
    fs::remove(folder / "err.txt");
    std::vector<std::string> left = Files();
    ASSERT_EQ(left.size(), 3u) << "SIGKILL leaves its temporary file";
    // Files of the same pattern that are not stale: one of a process that still runs (this one),
    // and one for another output.
    const std::string live = ".out.wav.gravlen-host-" + std::to_string(getpid()) + ".abcdef";
    const std::string other = ".other.wav.gravlen-host-999999999.abcdef";
    WriteBytes(folder / live, "rendering");
    WriteBytes(folder / other, "not ours to judge");

    const ProgramResult result = Host({"process", TestPluginPath(), input, output, "--quiet"});
    ASSERT_EQ(result.exitCode, 0) << Describe(result);
    EXPECT_NE(ReadBytes(output), "old");
    std::vector<std::string> expected = {live, other, "in.wav", "out.wav"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Files(), expected) << "the killed run's file is gone, the others stay";
}

TEST_F(ProcessSafety, AnOutputThatCannotBeReplacedIsRefusedBeforeTheRender)
{
    // The plug-in never returns from processing: a refusal that waited for the render would time out.
    const std::string hang = TestModulePath("host_test_hang_process");
    fs::create_directories(folder / "folder.wav");
    WriteBytes(folder / "linked.wav", "old");
    fs::create_hard_link(folder / "linked.wav", folder / "other-name.wav");
    mkfifo((folder / "fifo.wav").c_str(), 0644);
    fs::create_symlink("loop.wav", folder / "loop.wav");
    struct Case
    {
        const char* output;
        const char* message;
    };
    const Case cases[] = {
        {"folder.wav", "folder.wav is a folder"},
        {"linked.wav", "linked.wav has 2 names (hard links)"},
        {"fifo.wav", "fifo.wav is not a regular file"},
        {"loop.wav", "too many levels of symbolic links"},
    };
    const std::vector<std::string> before = Files();
    for (const Case& c : cases)
    {
        ProgramOptions options;
        options.timeLimitSeconds = 20.0;
        const ProgramResult result = Host({"process", hang, input, (folder / c.output).string()}, options);
        EXPECT_FALSE(result.timedOut) << c.output << ": the render started";
        EXPECT_EQ(result.exitCode, 1) << c.output << "\n" << Describe(result);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.output << "\n" << result.err;
        EXPECT_EQ(Files(), before) << c.output;
    }
    EXPECT_EQ(ReadBytes(folder / "linked.wav"), "old");
    EXPECT_EQ(ReadBytes(folder / "other-name.wav"), "old");
}

TEST_F(ProcessSafety, ReplacingTheOutputKeepsWhatTheUserSetAndFollowsLinks)
{
    // A link to a file that is not there yet makes the file there and stays a link.
    fs::create_directories(folder / "sub");
    fs::create_symlink("sub/new.wav", folder / "dangling.wav");
    ProgramResult result =
        Host({"process", TestPluginPath(), input, (folder / "dangling.wav").string(), "--quiet"});
    ASSERT_EQ(result.exitCode, 0) << Describe(result);
    EXPECT_TRUE(fs::is_symlink(folder / "dangling.wav"));
    EXPECT_EQ(fs::read_symlink(folder / "dangling.wav"), "sub/new.wav");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / "sub" / "new.wav")));

    // Mode and group (and, for root, the owner) of the file replaced.
    const std::string output = (folder / "out.wav").string();
    WriteBytes(output, "old");
    ASSERT_EQ(chmod(output.c_str(), 0640), 0);
    const bool root = geteuid() == 0;
    if (root)
    {
        ASSERT_EQ(chown(output.c_str(), 4321, 8765), 0);
    }
    result = Host({"process", TestPluginPath(), input, output, "--quiet"});
    ASSERT_EQ(result.exitCode, 0) << Describe(result);
    struct stat status;
    ASSERT_EQ(stat(output.c_str(), &status), 0);
    EXPECT_NE(ReadBytes(output), "old");
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    if (root)
    {
        EXPECT_EQ(status.st_uid, 4321u);
        EXPECT_EQ(status.st_gid, 8765u);
    }
}

TEST_F(ProcessSafety, ValidateEndsWhatAPluginForkedWithEachCheck)
{
    const fs::path log = folder / "forked.txt";
    ProgramOptions options;
    options.extraEnvironment = {"HOST_TEST_FORK_LOG=" + log.string()};
    const ProgramResult result = Host(
        {"validate", TestModulePath("host_test_forking"), "--quick", "--only", "parameters/names"}, options);
    EXPECT_EQ(result.exitCode, 0) << Describe(result);
    std::ifstream pids(log);
    std::vector<long> forked;
    for (long pid = 0; pids >> pid;)
        forked.push_back(pid);
    ASSERT_FALSE(forked.empty()) << "the plug-in forked nothing";
    // Dead, or a zombie waiting for whoever adopted it.
    const auto gone = [](long pid)
    {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line))
            return true;
        const size_t paren = line.rfind(')');
        return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] == 'Z';
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (long pid : forked)
    {
        while (!gone(pid) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(gone(pid)) << "process " << pid << ", forked in a check, still runs";
    }
}
#endif

TEST_F(ProcessSafety, AWavLongerThanItsHeaderSaysIsRenderedAsTheHeaderSaysWithAWarning)
{
    std::string list = "LIST";
    Put(list, 12, 4);
    list += "INFOISFT";
    Put(list, 0, 4);
    struct Case
    {
        const char* what;
        std::string after; // bytes after the 4 frames of the data chunk
        bool warned;
    };
    const Case cases[] = {
        {"a header not updated after 96 more frames", std::string(96 * 4, '\x10'), true},
        {"metadata after the data", list, false},
        {"nothing after the data", "", false},
    };
    const std::string output = (folder / "out.wav").string();
    for (const Case& c : cases)
    {
        WriteBytes(folder / "long.wav", CraftedWav(2, 44100, 4) + c.after);
        const ProgramResult result =
            Host({"process", TestPluginPath(), (folder / "long.wav").string(), output, "--quiet"});
        ASSERT_EQ(result.exitCode, 0) << c.what << "\n" << Describe(result);
        EXPECT_EQ(result.err.find(std::to_string(c.after.size()) +
                                  " more bytes than its header says; only the 4 "
                                  "frames the header gives are rendered") != std::string::npos,
                  c.warned)
            << c.what << "\n"
            << result.err;
        AudioFileInfo info;
        std::unique_ptr<double[]> samples;
        std::string error;
        ASSERT_TRUE(ReadWholeAudioFile(output, info, samples, error)) << error;
        EXPECT_EQ(info.frames, 4) << c.what;
    }
}

TEST_F(ProcessSafety, LeftAsItWasIsSaidOnlyOfAFileThatWasThere)
{
    const std::string output = (folder / "out.wav").string();
    for (bool existed : {false, true})
    {
        if (existed)
            WriteBytes(output, "old");
        const ProgramResult result = Host({"process", TestModulePath("host_test_nan"), input, output});
        EXPECT_EQ(result.exitCode, 1) << Describe(result);
        EXPECT_EQ(result.err.find("was left as it was") != std::string::npos, existed) << result.err;
        EXPECT_EQ(fs::exists(output), existed);
    }
}

TEST_F(ProcessSafety, SettingsThePluginWouldMisreadAreRefused)
{
    const std::string output = (folder / "out.wav").string();
    struct Case
    {
        const char* setting;
        const char* message;
    };
    // The test gain shows -24.0 to 24.0 dB; its Mode shows Soft or Hard.
    const Case refused[] = {
        {"Gain=abc", "\"Gain\" takes a number from -24.0 to 24.0 dB, not \"abc\""},
        {"Gain=", "takes a number from"},
        {"Gain=0x20", "takes a number from"},
        {"Gain=nan", "takes a number from"},
        {"Gain=inf", "takes a number from"},
        {"Gain=1e1", "takes a number from"},
        {"Gain=30", "takes a number from -24.0 to 24.0 dB, not \"30\""},
        // Just outside the range: the plug-in would limit it and the display round it back.
        {"Gain=24.05", "takes a number from -24.0 to 24.0 dB, not \"24.05\""},
        {"Gain=-24.04", "takes a number from -24.0 to 24.0 dB, not \"-24.04\""},
        {"Mode=maybe", "\"Mode\" takes one of: Soft, Hard, not \"maybe\""},
    };
    for (const Case& c : refused)
    {
        const ProgramResult result = Host({"process", TestPluginPath(), input, output, "--set", c.setting});
        EXPECT_EQ(result.exitCode, 1) << c.setting << "\n" << Describe(result);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.setting << "\n" << result.err;
    }
    for (const char* accepted :
         {"Gain=-6", "Gain=-6.0 dB", "Gain=+3.0", "Mode=hard", "Gain=24", "Gain=-24.0"})
    {
        const ProgramResult result = Host({"process", TestPluginPath(), input, output, "--set", accepted});
        EXPECT_EQ(result.exitCode, 0) << accepted << "\n" << Describe(result);
    }
    // Gravlen's own ends: Input -24 to 24 dB in tenths, Compress 0 to 100 % in whole percent.
    if (!GravlenPath().empty())
    {
        struct GravlenCase
        {
            const char* setting;
            int exitCode;
        };
        for (const GravlenCase c :
             {GravlenCase{"Input=24.05", 1}, GravlenCase{"Compress=100.5", 1},
              GravlenCase{"Compress=-0.5", 1}, GravlenCase{"Input=24", 0}, GravlenCase{"Compress=100", 0}})
        {
            const ProgramResult result =
                Host({"process", GravlenPath(), input, output, "--quiet", "--set", c.setting});
            EXPECT_EQ(result.exitCode, c.exitCode) << c.setting << "\n" << Describe(result);
            if (c.exitCode != 0)
            {
                EXPECT_NE(result.err.find("takes a number from"), std::string::npos) << c.setting << "\n"
                                                                                     << result.err;
            }
        }
    }
}

// Renders through a module that produces NaN. The render fails by default, and with
// --allow-nonfinite it succeeds but still reports the count.
TEST_F(ProcessSafety, NonFiniteOutputIsCountedAndFailsUnlessAllowed)
{
    const std::string nan = TestModulePath("host_test_nan");
    const std::string output = (folder / "out.wav").string();
    const ProgramResult refused = Host({"process", nan, input, output});
    EXPECT_EQ(refused.exitCode, 1) << Describe(refused);
    // Every sample is counted, not every frame: 4410 frames of 2 channels make 8820.
    EXPECT_NE(refused.err.find("8820 non-finite output samples"), std::string::npos) << refused.err;
    // No output existed before this run, so a refused render must not create one either.
    EXPECT_FALSE(fs::exists(output));

    struct Case
    {
        const char* format;
        bool zeros; // integer files hold 0 in place of NaN
    };
    for (const Case& c : {Case{"16", true}, Case{"float", false}})
    {
        const ProgramResult result =
            Host({"process", nan, input, output, "--allow-nonfinite", "--format", c.format});
        ASSERT_EQ(result.exitCode, 0) << c.format << "\n" << Describe(result);
        // Permission to write such samples does not silence the warning.
        EXPECT_NE(result.err.find("8820 non-finite output samples"), std::string::npos) << result.err;
        AudioFileInfo info;
        std::unique_ptr<double[]> samples;
        std::string error;
        // ASSERT, because the loop below reads through samples and needs the frame and channel
        // counts in info.
        ASSERT_TRUE(ReadWholeAudioFile(output, info, samples, error)) << error;
        ASSERT_EQ(info.frames, 4410);
        // NaN compares unequal even to itself, so the float file needs isnan where the integer
        // file is compared with 0. The chosen test must be true for each sample.
        for (int64_t i = 0; i < info.frames * info.channels; ++i)
            ASSERT_EQ(c.zeros ? samples[i] == 0.0 : std::isnan(samples[i]), true)
                << c.format << " sample " << i;
    }
}

// Pairs output extensions with requested formats. A supported pair must be announced and readable
// afterwards; an unsupported one must be refused without creating a file.
TEST_F(ProcessSafety, ReportsTheFormatItWritesAndRefusesWhatItCannot)
{
    struct Case
    {
        const char* output;
        const char* format;
        int exitCode;
        const char* message;
    };
    // The input holds 32-bit floats, so "same" asks for float wherever the container can hold it.
    // Which containers exist depends on the platform's build, hence the separate lists.
    const std::vector<Case> cases = {
        {"out.wav", "24", 0, "WAV, 24-bit PCM"},
        {"out.txt", "same", 1, "cannot write .txt files; this build writes"},
        {"out", "same", 1, "cannot write a file without an extension"},
#ifdef _WIN32
        {"out.flac", "same", 1, "cannot write .flac files; this build writes .wav"},
#else
        {"out.flac", "same", 0, "FLAC, 24-bit PCM"}, // the float input does not fit: the nearest
        {"out.flac", "16", 0, "FLAC, 16-bit PCM"},
        {"out.flac", "float", 1, "FLAC cannot hold 32-bit float; it holds 24-bit PCM, 16-bit PCM"},
        {"out.ogg", "same", 0, "Ogg Vorbis"},
        {"out.ogg", "16", 1, "Ogg Vorbis cannot hold 16-bit PCM"},
        {"out.mp3", "same", 1, "cannot write .mp3 files"},
        {"out.opus", "same", 1, "cannot write .opus files"},
#endif
    };
    for (const Case& c : cases)
    {
        const std::string output = (folder / c.output).string();
        // Several cases share a name: the 16-bit out.flac would still be there when the float case
        // checks that nothing was written.
        fs::remove(output);
        const ProgramResult result = Host({"process", TestPluginPath(), input, output, "--format", c.format});
        EXPECT_EQ(result.exitCode, c.exitCode) << c.output << " " << c.format << "\n" << Describe(result);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.output << " " << c.format << "\n"
                                                                 << result.err;
        if (c.exitCode == 0)
        {
            AudioFileInfo info;
            std::unique_ptr<double[]> samples;
            std::string error;
            ASSERT_TRUE(ReadWholeAudioFile(output, info, samples, error)) << error;
            // The length must survive every container, including lossy Ogg Vorbis, where the
            // sample values themselves cannot be compared.
            EXPECT_EQ(info.frames, 4410) << c.output;
            // The announced format is checked against the file's own header for the 24-bit cases;
            // for the others the message and the length have to do.
            if (std::string(c.message).find("24-bit") != std::string::npos)
            {
                EXPECT_EQ(info.format, SampleFormat::Pcm24) << c.output;
            }
        }
        else
        {
            EXPECT_FALSE(fs::exists(output)) << c.output;
        }
    }
}

// Feeds the host headers and options with extreme values. Each must end with an ordinary exit code
// and a message, not with a crash or a huge allocation.
TEST_F(ProcessSafety, AbsurdFilesAndOptionsEndWithAClearMessage)
{
    const std::string output = (folder / "out.wav").string();
    WriteBytes(folder / "rate0.wav", CraftedWav(2, 0, 4));
    // Above 2147483647, the largest signed 32-bit value, so a reader that keeps the rate in an
    // int32_t without checking would see a negative one.
    WriteBytes(folder / "rate4g.wav", CraftedWav(2, 4000000000u, 4));
    WriteBytes(folder / "wide.wav", CraftedWav(256, 44100, 2)); // as many channels as every backend reads
    struct Case
    {
        const char* what;
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    };
    // The wide file has just 2 frames, so its refusal depends on the requested block: 1048576 x
    // 256 is 268435456 samples, whereas the suggested 65536 x 256 is 16777216. Wrong usage exits
    // with 2, a failed render with 1.
    const std::vector<Case> cases = {
        {"a rate of 0 Hz",
         {"process", TestPluginPath(), (folder / "rate0.wav").string(), output},
         1,
         "out of range"},
        {"a rate of 4 GHz",
         {"process", TestPluginPath(), (folder / "rate4g.wav").string(), output},
         1,
         "out of range"},
        {"256 channels in blocks of a million frames",
         {"process", TestPluginPath(), (folder / "wide.wav").string(), output, "--block", "1048576"},
         1,
         "samples a buffer may hold (block x channels); use --block 65536 or less"},
        {"a missing input",
         {"process", TestPluginPath(), (folder / "none.wav").string(), output},
         1,
         "no such file or directory"},
        {"the usage lists every option", {"process"}, 2, "[--allow-nonfinite] [--quiet]"},
    };
    for (const Case& c : cases)
    {
        const ProgramResult result = Host(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.what << "\n" << Describe(result);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.what << "\n" << result.err;
    }
    // One check at the end is enough, as nothing in the loop removes the output: a file written by
    // any case would still be here.
    EXPECT_FALSE(fs::exists(output));
}

#ifndef _WIN32
// The reason the operating system gives for a failed open must reach the user, both for an audio
// input and for a plug-in path.
TEST_F(ProcessSafety, SaysWhatTheSystemSaid)
{
    // The target is relative to the link's own folder, so the link points to itself and opening it
    // can never reach a file.
    fs::create_symlink("loop.wav", folder / "loop.wav");
    const std::string output = (folder / "out.wav").string();
    std::vector<std::pair<std::string, std::string>> cases = {
        {(folder / "loop.wav").string(), "too many levels of symbolic links"},
    };
    // Root reads any file: a permission error needs another user.
    if (geteuid() != 0)
    {
        // TearDown can still delete the file: removing a name needs write permission on the
        // folder, not on the file.
        fs::permissions(input, fs::perms::none);
        cases.push_back({input, "permission denied"});
    }
    for (const auto& [path, message] : cases)
    {
        const ProgramResult result = Host({"process", TestPluginPath(), path, output});
        EXPECT_EQ(result.exitCode, 1) << Describe(result);
        EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
        // The same path is now given as the plug-in, which leads through a different way of
        // opening it. Only the message is compared here.
        const ProgramResult info = Host({"info", path});
        EXPECT_NE(info.err.find(message), std::string::npos) << info.err;
    }
}
#endif

} // namespace
