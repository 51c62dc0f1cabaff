// The system's shell for opening web addresses: the Internet connection state, ShellExecuteA
// and MessageBoxA. Window thread only.
//
// shell32 and wininet are loaded from the system directory when a web address is first opened
// instead of being imported: a host scanning the plug-in never opens one, and loading the two
// with the module added about 6 ms to every instantiation under Wine.
#include "IShellLayer.h"
#include "WinApi.h"

#include <shellapi.h>
#include <wininet.h>

namespace
{
// The function of a system library, loaded on first use and kept for the process; null when
// either is missing.
template <class Function> Function* SystemFunction(const char* library, const char* name)
{
    HMODULE module = LoadLibraryExA(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module)
        return nullptr;
    return reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

class SystemShellLayer : public IShellLayer
{
public:
    bool ConnectedToInternet() override
    {
        static auto* const getConnectedState =
            SystemFunction<decltype(InternetGetConnectedState)>("wininet.dll", "InternetGetConnectedState");
        DWORD flags = 0;
        return getConnectedState && getConnectedState(&flags, 0) != FALSE;
    }

    int32_t OpenInBrowser(void* ownerWindow, const char* url) override
    {
        if (!url || !*url)
            return 0;
        static auto* const shellExecute =
            SystemFunction<decltype(ShellExecuteA)>("shell32.dll", "ShellExecuteA");
        if (!shellExecute)
            return 0; // as ShellExecuteA answers when the system is out of resources
        const auto result = reinterpret_cast<intptr_t>(
            shellExecute(static_cast<HWND>(ownerWindow), "open", url, nullptr, nullptr, SW_SHOWNORMAL));
        // The result is an error code below 33 or an arbitrary value above 32; keep it in range.
        return result > 32 ? 33 : static_cast<int32_t>(result);
    }

    int32_t ShowMessage(void* ownerWindow, const char* text, const char* title, uint32_t flags) override
    {
        return MessageBoxA(static_cast<HWND>(ownerWindow), text, title, flags);
    }
};
} // namespace

IShellLayer& DefaultShellLayer()
{
    static SystemShellLayer layer;
    return layer;
}
