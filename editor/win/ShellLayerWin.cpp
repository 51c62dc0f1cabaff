// The system's shell for opening web addresses: the Internet connection state, ShellExecuteA
// and MessageBoxA. Window thread only.
#include "IShellLayer.h"
#include "WinApi.h"

#include <shellapi.h>
#include <wininet.h>

namespace
{
class SystemShellLayer : public IShellLayer
{
public:
    bool ConnectedToInternet() override
    {
        DWORD flags = 0;
        return InternetGetConnectedState(&flags, 0) != FALSE;
    }

    int32_t OpenInBrowser(void* ownerWindow, const char* url) override
    {
        if (!url || !*url)
            return 0;
        const auto result = reinterpret_cast<intptr_t>(
            ShellExecuteA(static_cast<HWND>(ownerWindow), "open", url, nullptr, nullptr, SW_SHOWNORMAL));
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
