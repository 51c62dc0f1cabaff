// Linux: dlopen for modules, isatty for the progress bar. There is no editor window layer here,
// so editors are not opened.
#include "Platform.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host
{

namespace
{
void WriteText(const char* text)
{
    ssize_t ignored = write(STDOUT_FILENO, text, std::strlen(text));
    (void)ignored;
}

// Async-signal-safe: write() and _exit() only.
void OnCrash(int signal)
{
    const char* name = signal == SIGSEGV   ? "SIGSEGV"
                       : signal == SIGABRT ? "SIGABRT"
                       : signal == SIGBUS  ? "SIGBUS"
                       : signal == SIGFPE  ? "SIGFPE"
                                           : "SIGILL";
    WriteText("\nFAIL  the plug-in crashed the host (");
    WriteText(name);
    WriteText(") during: ");
    WriteText(DescribeCrashContext());
    WriteText("\n");
    _exit(3);
}
} // namespace

void InstallCrashReporter()
{
    for (int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
        std::signal(signal, OnCrash);
}

void ExitNow(int status)
{
    _exit(status);
}

bool ModuleHandle::Load(const std::string& path, std::string& error)
{
    Unload();
    // RTLD_LOCAL keeps every plug-in's symbols apart; RTLD_NOW reports missing symbols here,
    // not in the middle of an audio block.
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        const char* reason = dlerror();
        error = reason != nullptr ? reason : "dlopen failed";
        return false;
    }
    return true;
}

void* ModuleHandle::Symbol(const char* name) const
{
    return handle != nullptr ? dlsym(handle, name) : nullptr;
}

void ModuleHandle::Unload()
{
    if (handle != nullptr)
    {
        dlclose(handle);
        handle = nullptr;
    }
}

bool IdentifyFile(const std::string& path, FileIdentity& identity)
{
    struct stat status;
    if (stat(path.c_str(), &status) != 0)
        return false;
    identity.volume = static_cast<uint64_t>(status.st_dev);
    identity.file = static_cast<uint64_t>(status.st_ino);
    return true;
}

std::string ResolveLinks(const std::string& path)
{
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr)
        return path;
    return resolved;
}

namespace
{
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

bool CreateFileBeside(const std::string& beside, std::string& created, std::string& error)
{
    // Hidden, and named after the file it stands in for, so that a leftover is easy to place.
    std::string pattern = FolderOf(beside) + "/." + NameOf(beside) + ".XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
    {
        error = "cannot create a file in " + FolderOf(beside) + ": " + SystemErrorText(errno);
        return false;
    }
    // mkstemp makes the file private; the result gets the permissions the output already has,
    // or those a newly created file would get.
    struct stat status;
    mode_t mode = 0;
    if (stat(beside.c_str(), &status) == 0)
        mode = status.st_mode & 07777;
    else
    {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);
    close(fd);
    created = pattern;
    return true;
}

bool ReplaceFileWith(const std::string& from, const std::string& to, std::string& error)
{
    if (std::rename(from.c_str(), to.c_str()) == 0)
        return true;
    error = "cannot rename " + from + " to " + to + ": " + SystemErrorText(errno);
    return false;
}

namespace
{
char removeOnExitPath[PATH_MAX + 1] = "";
volatile sig_atomic_t removeOnExitArmed = 0;
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL};

// Async-signal-safe: unlink, signal and raise only. The signal is blocked while this runs, so
// the raised one arrives with the default action once it returns, and ends the process as the
// signal would have.
void RemoveAndEnd(int signal)
{
    if (removeOnExitArmed)
        unlink(removeOnExitPath);
    std::signal(signal, SIG_DFL);
    raise(signal);
}
} // namespace

void RemoveOnAbnormalExit(const std::string& path)
{
    removeOnExitArmed = 0;
    const size_t length = path.size() < PATH_MAX ? path.size() : PATH_MAX;
    std::memcpy(removeOnExitPath, path.data(), length);
    removeOnExitPath[length] = 0;
    removeOnExitArmed = 1;
    for (int signal : kEndingSignals)
        std::signal(signal, RemoveAndEnd);
    // A file size limit (ulimit -f) then fails the write with EFBIG, reported like a full disk,
    // instead of ending the process with SIGXFSZ.
    std::signal(SIGXFSZ, SIG_IGN);
}

void ForgetOnAbnormalExit()
{
    removeOnExitArmed = 0;
}

bool IsTerminal(std::FILE* stream)
{
    return isatty(fileno(stream)) != 0;
}

bool EditorParentWindow::IsAvailable()
{
    return false;
}

bool EditorParentWindow::Create(int, int)
{
    return false;
}

void EditorParentWindow::Destroy()
{
    handle = nullptr;
}

void EditorParentWindow::PumpMessages() {}

} // namespace host
