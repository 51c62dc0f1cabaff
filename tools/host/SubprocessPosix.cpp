#include "Subprocess.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace host
{

namespace
{

// How long a child asked to end (SIGTERM) may take to clean up before it is killed.
constexpr auto kGraceAfterTerm = std::chrono::seconds(3);

// The child's environment: ours, with every variable named in extra replaced.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extra)
{
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string variable = *entry;
        bool replaced = false;
        // The compared prefix includes the '=', so "A=1" replaces "A=0" but leaves "AB=2" alone.
        // Entries of extra must have the form NAME=value.
        for (const std::string& added : extra)
            replaced =
                replaced || variable.compare(0, added.find('=') + 1, added, 0, added.find('=') + 1) == 0;
        if (!replaced)
            variables.push_back(variable);
    }
    variables.insert(variables.end(), extra.begin(), extra.end());
    return variables;
}

// The child and, when it leads a group, its group. The group is ended before the child is
// reaped: while the child is a zombie its number cannot name another group.
struct Child
{
    pid_t pid = 0;
    bool group = false;

    void Signal(int signal) const { kill(group ? -pid : pid, signal); }
    bool Ended() const
    {
        siginfo_t info = {};
        return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
               info.si_pid == pid;
    }
    int Reap() const
    {
        if (group)
            kill(-pid, SIGKILL);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
        {
        }
        return status;
    }
};

// Waits for the child until deadline; true when it ended.
bool WaitUntil(const Child& child, std::chrono::steady_clock::time_point deadline)
{
    for (;;)
    {
        if (child.Ended())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int WaitWithLimit(const Child& child, double limitSeconds, bool& timedOut)
{
    if (limitSeconds <= 0.0)
    {
        siginfo_t info = {};
        while (waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR)
        {
        }
        return child.Reap();
    }
    const auto started = std::chrono::steady_clock::now();
    const auto limit = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(limitSeconds));
    if (WaitUntil(child, started + limit))
        return child.Reap();
    timedOut = true;
    child.Signal(SIGTERM);
    if (!WaitUntil(child, std::chrono::steady_clock::now() + kGraceAfterTerm))
        child.Signal(SIGKILL);
    return child.Reap();
}

// While a child leads a group of its own, a signal that ends this process ends the group first.
volatile sig_atomic_t runningGroup = 0;

void EndGroupAndSelf(int signal)
{
    if (runningGroup > 0)
        kill(-static_cast<pid_t>(runningGroup), SIGKILL);
    std::signal(signal, SIG_DFL);
    raise(signal);
}

class GroupForwarding
{
public:
    explicit GroupForwarding(pid_t group)
    {
        if (group <= 0)
            return;
        runningGroup = group;
        for (size_t i = 0; i < kSignals.size(); ++i)
        {
            struct sigaction ours = {};
            ours.sa_handler = EndGroupAndSelf;
            sigemptyset(&ours.sa_mask);
            installed[i] = sigaction(kSignals[i], nullptr, &previous[i]) == 0 &&
                           previous[i].sa_handler != SIG_IGN && sigaction(kSignals[i], &ours, nullptr) == 0;
        }
    }
    ~GroupForwarding()
    {
        for (size_t i = 0; i < kSignals.size(); ++i)
            if (installed[i])
                sigaction(kSignals[i], &previous[i], nullptr);
        runningGroup = 0;
    }

private:
    static constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM, SIGHUP};
    std::array<struct sigaction, 3> previous{};
    std::array<bool, 3> installed{};
};

} // namespace

ProgramResult RunProgram(const std::vector<std::string>& argv, const ProgramOptions& options)
{
    ProgramResult result;
    const auto started = std::chrono::steady_clock::now();
    const auto secondsSinceStart = [&started]
    { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(); };
    const char* directory = std::getenv("TMPDIR");
    const std::string base =
        std::string(directory != nullptr && *directory != 0 ? directory : "/tmp") + "/gravlen-host-";
    std::string outPath = base + "out-XXXXXX";
    std::string errPath = base + "err-XXXXXX";
    const int outFd = mkstemp(outPath.data());
    const int outError = errno;
    const int errFd = mkstemp(errPath.data());
    if (outFd < 0 || errFd < 0)
    {
        result.startError = "cannot create a capture file " + (outFd < 0 ? outPath : errPath) + ": " +
                            std::strerror(outFd < 0 ? outError : errno);
        if (outFd >= 0)
        {
            close(outFd);
            unlink(outPath.c_str());
        }
        if (errFd >= 0)
        {
            close(errFd);
            unlink(errPath.c_str());
        }
        result.seconds = secondsSinceStart();
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (!options.workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.workingDirectory.c_str());
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> variables = ChildEnvironment(options.extraEnvironment);
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (options.ownProcessGroup)
    {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(outFd);
    close(errFd);
    if (spawned == 0)
    {
        const Child child = {pid, options.ownProcessGroup};
        const GroupForwarding forwarding(options.ownProcessGroup ? pid : 0);
        const int status = WaitWithLimit(child, options.timeLimitSeconds, result.timedOut);
        if (WIFEXITED(status))
            result.exitCode = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            result.signal = WTERMSIG(status);
    }
    else
        result.startError = "cannot start " + argv.front() + ": " + std::strerror(spawned);
    result.seconds = secondsSinceStart();
    result.out = ReadAndRemove(outPath);
    result.err = ReadAndRemove(errPath);
    return result;
}

std::string ExecutablePath()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return "";
    // readlink writes no terminator; the size passed above keeps one byte free for it.
    path[length] = 0;
    return path;
}

} // namespace host
