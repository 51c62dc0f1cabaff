// Windows: LoadLibraryA for modules, _isatty for the progress bar, and a hidden top-level window
// as the parent of a plug-in's editor.
#include "Platform.h"

#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace host
{

namespace
{

LONG WINAPI OnCrash(EXCEPTION_POINTERS* exception)
{
    char text[1024]; // wsprintfA writes at most 1024 bytes
    const DWORD code = exception != nullptr && exception->ExceptionRecord != nullptr
                           ? exception->ExceptionRecord->ExceptionCode
                           : 0;
    const int length =
        wsprintfA(text, "\r\nFAIL  the plug-in crashed the host (exception 0x%08lX) during: %s\r\n",
                  static_cast<unsigned long>(code), DescribeCrashContext());
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, static_cast<DWORD>(length), &written, nullptr);
    ExitProcess(3);
    return EXCEPTION_EXECUTE_HANDLER;
}
} // namespace

namespace
{
std::string SystemMessage(DWORD code)
{
    char text[512] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                   sizeof(text) - 1, nullptr);
    std::string reason = text;
    while (!reason.empty() &&
           (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ' || reason.back() == '.'))
        reason.pop_back();
    return reason.empty() ? "error " + std::to_string(code) : reason;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\:");
    if (slash == std::string::npos)
        return ".";
    return path.substr(0, slash + 1);
}
} // namespace

void ExitNow(int status)
{
    // ExitProcess would run the DLLs' detach handlers, and a plug-in stuck in its entry point
    // can hold the loader lock they need.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
    for (;;)
    {
    }
}

void InstallCrashReporter()
{
    SetUnhandledExceptionFilter(OnCrash);
}

bool ModuleHandle::Load(const std::string& path, std::string& error)
{
    Unload();
    // No error dialog boxes: a missing dependency must become an error message, not a popup.
    const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE module = LoadLibraryA(path.c_str());
    const DWORD code = GetLastError();
    SetErrorMode(previousMode);
    if (module == nullptr)
    {
        error = "LoadLibrary failed with error " + std::to_string(code) + ": " + SystemMessage(code);
        return false;
    }
    handle = module;
    return true;
}

void* ModuleHandle::Symbol(const char* name) const
{
    if (handle == nullptr)
        return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

void ModuleHandle::Unload()
{
    if (handle != nullptr)
    {
        FreeLibrary(static_cast<HMODULE>(handle));
        handle = nullptr;
    }
}

bool IdentifyFile(const std::string& path, FileIdentity& identity)
{
    // Backup semantics lets a folder be opened too; no access is asked, so a file another
    // program holds open still answers.
    HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION information = {};
    const bool known = GetFileInformationByHandle(file, &information) != 0;
    CloseHandle(file);
    if (!known)
        return false;
    identity.volume = information.dwVolumeSerialNumber;
    identity.file = (static_cast<uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    return true;
}

bool ResolveLinks(const std::string& path, std::string& resolved, std::string&)
{
    // Links are rare on Windows and MoveFileEx replaces a link's target's name, not the link:
    // the path is used as it is.
    resolved = path;
    return true;
}

bool CheckReplaceable(const std::string& path, bool& exists, std::string& error)
{
    exists = false;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return true;
    exists = true;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
    {
        error = path + " is a folder; name a file in it";
        return false;
    }
    HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return true; // the rename will say what is wrong
    BY_HANDLE_FILE_INFORMATION information = {};
    const bool known = GetFileInformationByHandle(file, &information) != 0;
    CloseHandle(file);
    if (known && information.nNumberOfLinks > 1)
    {
        error = path + " has " + std::to_string(information.nNumberOfLinks) +
                " names (hard links); a new file under this name would leave the others with the old "
                "contents: remove the other names or choose another output";
        return false;
    }
    return true;
}

void RemoveStaleFilesBeside(const std::string&)
{
    // GetTempFileName's names tell no process apart: nothing is removed here.
}

bool CreateFileBeside(const std::string& beside, std::string& created, std::string& error)
{
    char name[MAX_PATH];
    if (GetTempFileNameA(FolderOf(beside).c_str(), "ghp", 0, name) == 0)
    {
        error = "cannot create a file in " + FolderOf(beside) + ": " + SystemMessage(GetLastError());
        return false;
    }
    created = name;
    return true;
}

bool ReplaceFileWith(const std::string& from, const std::string& to, std::string& error)
{
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    error = "cannot rename " + from + " to " + to + ": " + SystemMessage(GetLastError());
    return false;
}

namespace
{
char removeOnExitPath[MAX_PATH + 1] = "";
char endingNote[MAX_PATH + 128] = "";
volatile LONG removeOnExitArmed = 0;

// Only for a process about to end: Windows deletes no file that is still open, so every stream
// is closed first, whatever the interrupted thread was doing with it.
void RemoveNow()
{
    if (InterlockedExchange(&removeOnExitArmed, 0) == 0)
        return;
    _fcloseall();
    DeleteFileA(removeOnExitPath);
}

// Straight to the standard error handle: the C runtime's streams may be in any state.
void WriteError(const char* text)
{
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
}

// What ended a render, while one is armed: "ended by Ctrl+C" or the crash and its call.
void ReportEnding(const char* what, DWORD code)
{
    if (removeOnExitArmed == 0)
        return;
    WriteError("\ngravlen-host process: ");
    WriteError(what);
    if (code != 0)
    {
        char hex[] = "0x00000000";
        for (int i = 0; i < 8; ++i)
            hex[9 - i] = "0123456789ABCDEF"[(code >> (4 * i)) & 0xF];
        WriteError(" (exception ");
        WriteError(hex);
        WriteError(") during: ");
        WriteError(DescribeCrashContext());
    }
    WriteError(endingNote);
    WriteError("\n");
}

BOOL WINAPI OnConsoleControl(DWORD)
{
    ReportEnding("ended by Ctrl+C", 0);
    RemoveNow();
    TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    return TRUE;
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* exception)
{
    // The process ends here, with the exception's code as its exit status. The C runtime's own
    // filter (installed at start-up) would pass the exception on to a debugger, which Wine starts.
    const DWORD code = exception != nullptr && exception->ExceptionRecord != nullptr
                           ? exception->ExceptionRecord->ExceptionCode
                           : 1;
    ReportEnding("the plug-in crashed the host", code);
    RemoveNow();
    TerminateProcess(GetCurrentProcess(), code);
    return EXCEPTION_EXECUTE_HANDLER;
}
} // namespace

void RemoveOnAbnormalExit(const std::string& path, const std::string& note)
{
    static const bool installed = []
    {
        SetConsoleCtrlHandler(OnConsoleControl, TRUE);
        SetUnhandledExceptionFilter(OnUnhandledException);
        return true;
    }();
    (void)installed;
    InterlockedExchange(&removeOnExitArmed, 0);
    const size_t length = path.size() < MAX_PATH ? path.size() : MAX_PATH;
    std::memcpy(removeOnExitPath, path.data(), length);
    removeOnExitPath[length] = 0;
    const size_t noteLength = note.size() < sizeof(endingNote) - 1 ? note.size() : sizeof(endingNote) - 1;
    std::memcpy(endingNote, note.data(), noteLength);
    endingNote[noteLength] = 0;
    InterlockedExchange(&removeOnExitArmed, 1);
}

void ForgetOnAbnormalExit()
{
    InterlockedExchange(&removeOnExitArmed, 0);
}

void RemovePendingFileNow()
{
    RemoveNow();
}

bool IsTerminal(std::FILE* stream)
{
    return _isatty(_fileno(stream)) != 0;
}

namespace
{
constexpr const char* kParentClassName = "GravlenHostEditorParent";

LRESULT CALLBACK ParentWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

bool RegisterParentClass()
{
    static const bool registered = []
    {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = ParentWindowProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kParentClassName;
        windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
        return RegisterClassA(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered;
}
} // namespace

bool EditorParentWindow::IsAvailable()
{
    return true;
}

bool EditorParentWindow::Create(int widthPx, int heightPx)
{
    Destroy();
    if (!RegisterParentClass())
        return false;
    // Never shown: the editor's child window lives in it, but nothing appears on the screen.
    HWND window = CreateWindowExA(0, kParentClassName, "gravlen-host editor", WS_OVERLAPPEDWINDOW, 0, 0,
                                  widthPx > 0 ? widthPx : 640, heightPx > 0 ? heightPx : 480, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
    handle = window;
    return window != nullptr;
}

void EditorParentWindow::Destroy()
{
    if (handle != nullptr)
    {
        DestroyWindow(static_cast<HWND>(handle));
        handle = nullptr;
    }
}

void EditorParentWindow::PumpMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

} // namespace host
