// The gui extension: the editor's window embedded in the host's, through the same window layer
// the VST 2 build opens. On X11 nothing delivers events or timers by itself, so the host's
// timer-support drives the editor's redraw tick and its posix-fd-support the display connection;
// the plug-in runs no thread of its own. Win32 windows have their own timer.
#include "ClapPlugin.h"

#include <cmath>
#include <cstring>

namespace
{
#if defined(_WIN32)
constexpr const char* kWindowApi = CLAP_WINDOW_API_WIN32;
constexpr bool kHostDrivesWindow = false;
#else
constexpr const char* kWindowApi = CLAP_WINDOW_API_X11;
constexpr bool kHostDrivesWindow = true;
#endif
// The editor's redraw period: its 25 frames per second.
constexpr uint32_t kWindowTimerMs = 40;
} // namespace

bool ClapPlugin::GuiApiSupported(const char* api, bool floating) const
{
    ExpectMainThread();
    if (!api || floating || std::strcmp(api, kWindowApi) != 0 || !effect->Editor())
        return false;
    // Without the host's timer an X11 window would never redraw.
    return !kHostDrivesWindow || hostTimers != nullptr;
}

bool ClapPlugin::GuiPreferredApi(const char** api, bool* floating) const
{
    if (!api || !floating || !GuiApiSupported(kWindowApi, false))
        return false;
    *api = kWindowApi;
    *floating = false;
    return true;
}

bool ClapPlugin::GuiCreate(const char* api, bool floating)
{
    if (guiCreated || !GuiApiSupported(api, floating))
        return false;
    guiCreated = true;
    return true;
}

void ClapPlugin::CloseEditorWindow()
{
    if (!windowOpen)
        return;
    if (windowTimer != CLAP_INVALID_ID && hostTimers)
        hostTimers->unregister_timer(host, windowTimer);
    windowTimer = CLAP_INVALID_ID;
    if (windowFd >= 0 && hostFds)
        hostFds->unregister_fd(host, windowFd);
    windowFd = -1;
    {
        PluginLockGuard guard(effect->Lock());
        effect->EditorClosed();
    }
    effect->Editor()->CloseWindow();
    windowOpen = false;
}

void ClapPlugin::GuiDestroy()
{
    ExpectMainThread();
    CloseEditorWindow();
    guiCreated = false;
}

bool ClapPlugin::GuiSetScale(double scale)
{
    ExpectMainThread();
    // The editor draws itself at the host's scale: its size (GuiSize) follows.
    IEditorLink* editor = effect->Editor();
    return editor && std::isfinite(scale) && scale > 0.0 && editor->SetContentScale(scale);
}

bool ClapPlugin::ResizeEditorWindow(int32_t width, int32_t height)
{
    if (!hostGui || width <= 0 || height <= 0)
        return false;
    return hostGui->request_resize(host, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
}

bool ClapPlugin::GuiSize(uint32_t* width, uint32_t* height) const
{
    ExpectMainThread();
    const IEditorLink* editor = effect->Editor();
    if (!editor || !width || !height)
        return false;
    *width = static_cast<uint32_t>(editor->EditorWidth());
    *height = static_cast<uint32_t>(editor->EditorHeight());
    return true;
}

bool ClapPlugin::GuiSetSize(uint32_t width, uint32_t height)
{
    uint32_t w = 0, h = 0;
    return GuiSize(&w, &h) && width == w && height == h;
}

bool ClapPlugin::GuiSetParent(const clap_window_t* window)
{
    ExpectMainThread();
    if (!guiCreated || !window || !window->api || std::strcmp(window->api, kWindowApi) != 0)
        return false;
    CloseEditorWindow();
    void* parent =
        kHostDrivesWindow ? reinterpret_cast<void*>(static_cast<uintptr_t>(window->x11)) : window->win32;
    if (!parent || !effect->Editor()->OpenWindow(parent))
        return false;
    windowOpen = true;
    {
        PluginLockGuard guard(effect->Lock());
        effect->EditorOpened();
    }
    if (kHostDrivesWindow)
    {
        if (!hostTimers->register_timer(host, kWindowTimerMs, &windowTimer))
            windowTimer = CLAP_INVALID_ID;
        const int fd = effect->Editor()->EventSource();
        if (fd >= 0 && hostFds && hostFds->register_fd(host, fd, CLAP_POSIX_FD_READ | CLAP_POSIX_FD_ERROR))
            windowFd = fd;
    }
    return true;
}

void ClapPlugin::OnTimer(clap_id timer)
{
    ExpectMainThread();
    if (windowOpen && timer == windowTimer)
        effect->Editor()->IdleWindow();
}

void ClapPlugin::OnFd(int fd, clap_posix_fd_flags_t)
{
    ExpectMainThread();
    if (windowOpen && fd == windowFd)
        effect->Editor()->IdleWindow();
}
