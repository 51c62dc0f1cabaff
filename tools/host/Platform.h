#pragma once
// The few services the host needs from the operating system, behind a neutral interface:
// loading a plug-in module, asking whether a stream is a terminal, and a parent window for a
// plug-in's editor. PlatformPosix.cpp and PlatformWin.cpp hold the only system calls.
#include <cstdint>
#include <cstdio>
#include <string>

namespace host
{

// A loaded shared library (dlopen on Linux, LoadLibraryA on Windows). Any thread.
class ModuleHandle
{
public:
    ModuleHandle() = default;
    ~ModuleHandle() { Unload(); }
    ModuleHandle(const ModuleHandle&) = delete;
    ModuleHandle& operator=(const ModuleHandle&) = delete;

    // Loads the library at path; on failure returns false and fills error with the system's reason.
    bool Load(const std::string& path, std::string& error);
    // The address of an exported symbol, or null.
    void* Symbol(const char* name) const;
    void Unload();
    // Forgets the handle without unloading: the library stays in the process until it exits.
    void Keep() { handle = nullptr; }
    bool IsLoaded() const { return handle != nullptr; }

private:
    void* handle = nullptr;
};

// Reports a crash of the process (a plug-in's fault or failed assertion) on stdout with the
// text last given to SetCrashContext, then ends the process with status 3. For the validator:
// the report then names the check and the call in which the plug-in died.
void InstallCrashReporter();
// Any thread; copies text (cut to 255 bytes) into a static buffer the crash handler prints.
void SetCrashContext(const char* text);
// The text last given to SetCrashContext, followed by the plug-in calls in progress
// (CallTracker.h), e.g. "audio/sample-rates: processReplacing". Async-signal-safe: it writes
// into a static buffer, which is what it returns.
const char* DescribeCrashContext();

// Ends the process at once with the given status, running no exit handlers and no destructors
// (a plug-in may hold the loader lock or be stuck in a call).
[[noreturn]] void ExitNow(int status);

// The C library's text for an errno value, starting with a small letter so that it reads well
// after a colon ("permission denied").
std::string SystemErrorText(int errorNumber);

// Which file a path names, after following links: device and inode on Linux, volume serial
// number and file index on Windows. Two paths name the same file exactly when these agree.
struct FileIdentity
{
    uint64_t volume = 0;
    uint64_t file = 0;
    bool operator==(const FileIdentity& other) const { return volume == other.volume && file == other.file; }
};
// False when path names no existing file (or one this process may not look at).
bool IdentifyFile(const std::string& path, FileIdentity& identity);

// The file a path leads to once every link is followed, so that replacing it replaces the file
// and not a link to it, also when the last link points at a file that does not exist yet (it is
// then created there). False with error filled for a loop of links.
bool ResolveLinks(const std::string& path, std::string& resolved, std::string& error);

// Whether the file at path (links already followed) may be replaced by a new file: true when
// nothing is there (exists false) or a regular file with one name that this process may replace
// in its folder. False with error saying why not: a folder, a device or other special file, a
// file with other names (hard links, which a replacement would leave pointing at the old
// contents), a file in a folder that only lets its owner replace it.
bool CheckReplaceable(const std::string& path, bool& exists, std::string& error);

// Creates a new, empty file in the folder of beside, with a name no other file has, and returns
// its path. A file later renamed onto beside keeps beside's permissions and group (Linux, where
// the process may set them) where beside exists. False with error filled in the system's words.
// On Linux the name is ".NAME.gravlen-host-PID.XXXXXX", and the process holds a lock on the file
// until ForgetOnAbnormalExit: see RemoveStaleFilesBeside.
bool CreateFileBeside(const std::string& beside, std::string& created, std::string& error);
// Removes what an earlier render into beside left when it was killed outright (SIGKILL, a power
// cut): files of CreateFileBeside's naming for beside whose process no longer runs and which no
// process holds locked. A file of a process that still runs (or a reused process id) is left
// alone. Linux; nothing elsewhere.
void RemoveStaleFilesBeside(const std::string& beside);
// Renames from onto to, replacing to if it exists, in one step: to is never missing or partly
// written. False with error filled.
bool ReplaceFileWith(const std::string& from, const std::string& to, std::string& error);
// Removes the file at path if the process is interrupted or ended by a signal (Ctrl+C, SIGTERM,
// SIGHUP, SIGPIPE, any signal whose default ends the process and may be caught; one the process
// inherited as ignored stays ignored) or crashes before ForgetOnAbnormalExit, prints a line on
// stderr saying what ended it followed by note (after a crash: the plug-in call it was in), then
// lets the process end as it would have: by the same signal on Linux, with the exception's code
// on Windows, after closing every open stream so the file can go. One path at a time.
void RemoveOnAbnormalExit(const std::string& path, const std::string& note);
void ForgetOnAbnormalExit();
// For an exit hook: removes the file RemoveOnAbnormalExit armed, if any, at once.
void RemovePendingFileNow();

// While armed, a call of exit() (by a plug-in: the host itself returns from main) removes the
// pending file, prints "the plug-in ended the process during the render" and note on stderr and
// ends the process with status 1 instead. Any thread.
void EndNonZeroIfExited(const char* context, const std::string& note);
void AllowExit();

// True when the stream is attached to a terminal (the progress bar is drawn only then).
bool IsTerminal(std::FILE* stream);

// A window a plug-in editor can be opened in: a hidden top-level window on Windows. Platforms
// without a window layer give none (IsAvailable() false). The window belongs to the thread that
// created it, which must also destroy it and pump its messages.
class EditorParentWindow
{
public:
    EditorParentWindow() = default;
    ~EditorParentWindow() { Destroy(); }
    EditorParentWindow(const EditorParentWindow&) = delete;
    EditorParentWindow& operator=(const EditorParentWindow&) = delete;

    static bool IsAvailable();
    bool Create(int widthPx, int heightPx);
    void Destroy();
    // The native handle the plug-in receives with effEditOpen.
    void* NativeHandle() const { return handle; }
    // Handles the messages waiting for this thread's windows, so the editor's timer can run.
    static void PumpMessages();

private:
    void* handle = nullptr;
};

} // namespace host
