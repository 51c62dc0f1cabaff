/*
 * Runs a child program on POSIX systems with a time limit and captures its output. Standard output
 * and error go to two temporary files instead of pipes, so the child cannot stall on a full pipe
 * while the parent only waits. The parent spawns, waits, and reads and deletes the files once the
 * wait is over. The wait polls up to the limit, then escalates from SIGTERM to SIGKILL.
 */
#include "Subprocess.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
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

// Waits for pid until deadline; true with status filled when it ended.
bool WaitUntil(pid_t pid, std::chrono::steady_clock::time_point deadline, int& status)
{
    for (;;)
    {
        // WNOHANG returns 0 while the child runs. Asking before the deadline test means a child
        // that ended during the last sleep still counts as ended.
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid || (ended < 0 && errno != EINTR))
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// A limit of zero or less waits without end. With a limit of 10 s, a child that ignores SIGTERM is
// killed after about 13 s. timedOut stays true even if the child exits by itself during the grace
// period.
int WaitWithLimit(pid_t pid, double limitSeconds, bool& timedOut)
{
    int status = 0;
    if (limitSeconds <= 0.0)
    {
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
        {
        }
        return status;
    }
    const auto started = std::chrono::steady_clock::now();
    const auto limit = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(limitSeconds));
    if (WaitUntil(pid, started + limit, status))
        return status;
    timedOut = true;
    kill(pid, SIGTERM);
    if (WaitUntil(pid, std::chrono::steady_clock::now() + kGraceAfterTerm, status))
        return status;
    kill(pid, SIGKILL);
    // SIGKILL cannot be caught, so this wait needs no deadline; it also reaps the child.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    return status;
}

} // namespace

ProgramResult RunProgram(const std::vector<std::string>& argv, const ProgramOptions& options)
{
    ProgramResult result;
    const char* directory = std::getenv("TMPDIR");
    const std::string base =
        std::string(directory != nullptr && *directory != 0 ? directory : "/tmp") + "/gravlen-host-";
    std::string outPath = base + "out-XXXXXX";
    std::string errPath = base + "err-XXXXXX";
    const int outFd = mkstemp(outPath.data());
    const int errFd = mkstemp(errPath.data());
    if (outFd < 0 || errFd < 0)
        return result;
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
    // envp points into variables, which must stay alive and unchanged until posix_spawn returns.
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so the first argument must be a path to the program.
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(outFd);
    close(errFd);
    if (spawned == 0)
    {
        const int status = WaitWithLimit(pid, options.timeLimitSeconds, result.timedOut);
        if (WIFEXITED(status))
            result.exitCode = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            result.signal = WTERMSIG(status);
    }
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
