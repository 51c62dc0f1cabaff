// Windows: LoadLibraryA for modules, _isatty for the progress bar, and a hidden top-level window
// as the parent of a plug-in's editor.
#include "Platform.h"

#include <io.h>
#include <windows.h>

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
        char text[512] = {};
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                       sizeof(text) - 1, nullptr);
        std::string reason = text;
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' '))
            reason.pop_back();
        error =
            "LoadLibrary failed with error " + std::to_string(code) + (reason.empty() ? "" : ": " + reason);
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
