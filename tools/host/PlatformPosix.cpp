// Linux: dlopen for modules, isatty for the progress bar. There is no editor window layer here,
// so editors are not opened.
#include "Platform.h"

#include <csignal>
#include <cstring>
#include <dlfcn.h>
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
