#pragma once
// Runs a program to completion (or until a time limit) and captures its exit status, standard
// output and standard error (through temporary files, so neither stream can block the child).
// Line ends come back as LF on every platform.
#include <string>
#include <vector>

namespace host
{

struct ProgramResult
{
    // -1 when the program could not be started (startError says why), was ended by a signal
    // (POSIX) or was stopped at its time limit (Windows).
    int exitCode = -1;
    int signal = 0; // the signal that ended it (POSIX), else 0
    bool timedOut = false;
    // Empty when the program started; else the step that failed and the system's reason.
    std::string startError;
    // Wall-clock time from the start until the program had ended.
    double seconds = 0.0;
    std::string out;
    std::string err;
};

struct ProgramOptions
{
    // "NAME=VALUE" entries set for the child on top of this process's environment (POSIX; the
    // Windows child inherits this process's environment unchanged).
    std::vector<std::string> extraEnvironment;
    // Seconds after which the child is stopped, or 0 for no limit. It is asked to end first
    // (SIGTERM, so it can clean up), and killed when it has not ended a few seconds later; on
    // Windows it is terminated at once.
    double timeLimitSeconds = 0.0;
    // The child's current folder, or empty for this process's.
    std::string workingDirectory;
    // POSIX: the child leads a process group of its own, and whatever of that group still runs
    // when the child ends (processes a plug-in forked) is killed with it; the time limit's signals
    // go to the whole group, and so does a SIGINT, SIGTERM or SIGHUP that ends this process
    // meanwhile (the group no longer gets the terminal's Ctrl+C itself).
    bool ownProcessGroup = false;
};

ProgramResult RunProgram(const std::vector<std::string>& argv, const ProgramOptions& options = {});

// How the program ended (or why it never started), after how long, and what it wrote: for the
// message of a failed check.
std::string Describe(const ProgramResult& result);

// The path of the running program, for starting it again.
std::string ExecutablePath();

// For the two platform files: the whole of a capture file as text with LF line ends (the C
// runtime on Windows writes CR LF), after which the file is removed.
std::string ReadAndRemove(const std::string& path);

} // namespace host
