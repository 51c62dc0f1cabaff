// Linux: dlopen for modules, isatty for the progress bar. There is no editor window layer here,
// so editors are not opened.
#include "Platform.h"

#include <dlfcn.h>
#include <unistd.h>

namespace host
{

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
