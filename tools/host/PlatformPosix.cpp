// Linux: dlopen for modules, isatty for the progress bar. There is no editor window layer here,
// so editors are not opened.
#include "Platform.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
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

constexpr const char* kTemporaryMark = ".gravlen-host-";
} // namespace

bool ResolveLinks(const std::string& path, std::string& resolved, std::string& error)
{
    // Link by link rather than realpath, which gives up on a link to a file that is not there yet.
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops)
    {
        struct stat status;
        if (lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
        {
            resolved = current;
            return true;
        }
        char target[PATH_MAX + 1];
        const ssize_t length = readlink(current.c_str(), target, PATH_MAX);
        if (length <= 0)
        {
            error = current + ": " + SystemErrorText(errno);
            return false;
        }
        target[length] = 0;
        current = target[0] == '/' ? std::string(target) : FolderOf(current) + "/" + target;
    }
    error = path + ": " + SystemErrorText(ELOOP);
    return false;
}

bool CheckReplaceable(const std::string& path, bool& exists, std::string& error)
{
    struct stat status;
    exists = false;
    if (lstat(path.c_str(), &status) != 0)
    {
        if (errno == ENOENT)
            return true;
        error = path + ": " + SystemErrorText(errno);
        return false;
    }
    exists = true;
    if (S_ISDIR(status.st_mode))
    {
        error = path + " is a folder; name a file in it";
        return false;
    }
    if (!S_ISREG(status.st_mode))
    {
        error = path + " is not a regular file (a device, pipe or socket), which a render must not replace";
        return false;
    }
    if (status.st_nlink > 1)
    {
        error = path + " has " + std::to_string(status.st_nlink) +
                " names (hard links); a new file under this name would leave the others with the old "
                "contents: remove the other names or choose another output";
        return false;
    }
    // In a folder with the sticky bit (/tmp) only the owner of a file, or of the folder, may
    // replace it.
    struct stat folder;
    const uid_t user = geteuid();
    if (stat(FolderOf(path).c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) && user != 0 &&
        status.st_uid != user && folder.st_uid != user)
    {
        error = path + " belongs to another user in a folder where only owners may replace files";
        return false;
    }
    return true;
}

namespace
{
// The lock held on the file being rendered, for RemoveStaleFilesBeside in other processes.
int heldTemporary = -1;

void ReleaseHeldTemporary()
{
    if (heldTemporary >= 0)
        close(heldTemporary);
    heldTemporary = -1;
}
} // namespace

bool CreateFileBeside(const std::string& beside, std::string& created, std::string& error)
{
    // Hidden, named after the file it stands in for, so that a leftover is easy to place, and
    // after this process, so that a later run can tell one whose process is gone.
    std::string pattern =
        FolderOf(beside) + "/." + NameOf(beside) + kTemporaryMark + std::to_string(getpid()) + ".XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
    {
        error = "cannot create a file in " + FolderOf(beside) + ": " + SystemErrorText(errno);
        return false;
    }
    flock(fd, LOCK_EX | LOCK_NB);
    // mkstemp makes the file private; the result gets the permissions and group the output
    // already has (the owner too for root), or the permissions a newly created file would get.
    // The group first: changing it clears the set-group-id bit.
    struct stat status;
    mode_t mode = 0;
    if (stat(beside.c_str(), &status) == 0)
    {
        const int ignored =
            fchown(fd, geteuid() == 0 ? status.st_uid : static_cast<uid_t>(-1), status.st_gid);
        (void)ignored; // not a member of that group: the file keeps ours
        mode = status.st_mode & 07777;
    }
    else
    {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);
    ReleaseHeldTemporary();
    heldTemporary = fd;
    created = pattern;
    return true;
}

void RemoveStaleFilesBeside(const std::string& beside)
{
    const std::string prefix = "." + NameOf(beside) + kTemporaryMark;
    DIR* folder = opendir(FolderOf(beside).c_str());
    if (!folder)
        return;
    while (const dirent* entry = readdir(folder))
    {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        // PID.XXXXXX after the prefix
        char* end = nullptr;
        const long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
        if (pid <= 0 || !end || *end != '.' || std::strlen(end) != 7)
            continue;
        // A process of that number still runs: perhaps it renders now (or the number was reused,
        // and the file stays for a later run).
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;
        const std::string path = FolderOf(beside) + "/" + name;
        const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat status;
        // No process holds its lock: not one of another system's processes sharing the folder.
        if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid() &&
            flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlink(path.c_str());
        close(fd);
    }
    closedir(folder);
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
char endingNote[PATH_MAX + 128] = "";
volatile sig_atomic_t removeOnExitArmed = 0;
// Every signal whose default action ends the process and that a handler may catch, besides the
// real-time ones (added at run time). SIGXFSZ is ignored instead (below).
constexpr int kEndingSignals[] = {SIGHUP,    SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                                  SIGFPE,    SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                                  SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR,  SIGSYS};

bool IsCrash(int signal)
{
    return signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE ||
           signal == SIGABRT || signal == SIGTRAP || signal == SIGSYS;
}

void WriteError(const char* text)
{
    ssize_t ignored = write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

// The signal's name without strsignal, which is not async-signal-safe.
void WriteSignalName(int signal)
{
    if (const char* name = sigabbrev_np(signal))
    {
        WriteError("SIG");
        WriteError(name);
        return;
    }
    char digits[16];
    int n = 0;
    for (unsigned value = static_cast<unsigned>(signal); n == 0 || value > 0; value /= 10)
        digits[n++] = static_cast<char>('0' + value % 10);
    WriteError("signal ");
    char text[16];
    for (int i = 0; i < n; ++i)
        text[i] = digits[n - 1 - i];
    text[n] = 0;
    WriteError(text);
}

// Async-signal-safe: unlink, write, signal and raise only. The signal is blocked while this
// runs, so the raised one arrives with the default action once it returns, and ends the process
// as the signal would have.
void RemoveAndEnd(int signal)
{
    if (removeOnExitArmed)
    {
        removeOnExitArmed = 0;
        unlink(removeOnExitPath);
        if (IsCrash(signal))
        {
            WriteError("\ngravlen-host process: the plug-in crashed the host (");
            WriteSignalName(signal);
            WriteError(") during: ");
            WriteError(DescribeCrashContext());
        }
        else
        {
            WriteError("\ngravlen-host process: ended by ");
            WriteSignalName(signal);
        }
        WriteError(endingNote);
        WriteError("\n");
    }
    std::signal(signal, SIG_DFL);
    raise(signal);
}

void CatchEndingSignal(int signal)
{
    struct sigaction current = {};
    if (sigaction(signal, nullptr, &current) != 0)
        return;
    // Ignored when the process started (nohup, a background job): the user asked for that.
    if (current.sa_handler == SIG_IGN)
        return;
    struct sigaction ours = {};
    ours.sa_handler = RemoveAndEnd;
    sigemptyset(&ours.sa_mask);
    sigaction(signal, &ours, nullptr);
}
} // namespace

void RemoveOnAbnormalExit(const std::string& path, const std::string& note)
{
    removeOnExitArmed = 0;
    const size_t length = path.size() < PATH_MAX ? path.size() : PATH_MAX;
    std::memcpy(removeOnExitPath, path.data(), length);
    removeOnExitPath[length] = 0;
    const size_t noteLength = note.size() < sizeof(endingNote) - 1 ? note.size() : sizeof(endingNote) - 1;
    std::memcpy(endingNote, note.data(), noteLength);
    endingNote[noteLength] = 0;
    removeOnExitArmed = 1;
    for (int signal : kEndingSignals)
        CatchEndingSignal(signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        CatchEndingSignal(signal);
    // A file size limit (ulimit -f) then fails the write with EFBIG, reported like a full disk,
    // instead of ending the process with SIGXFSZ.
    std::signal(SIGXFSZ, SIG_IGN);
}

void ForgetOnAbnormalExit()
{
    removeOnExitArmed = 0;
    ReleaseHeldTemporary();
}

void RemovePendingFileNow()
{
    if (removeOnExitArmed)
    {
        removeOnExitArmed = 0;
        unlink(removeOnExitPath);
    }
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
