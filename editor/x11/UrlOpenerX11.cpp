// Opening a web address on a Linux desktop: xdg-open, started without a shell, with the address
// as its only argument. Window thread only.
#include "IGraphicsX11.h"

#include <mutex>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
// Started openers not yet waited for; they are collected at later idle calls, so none is left
// behind as a zombie while the host runs.
std::mutex openersMutex;
std::vector<pid_t> runningOpeners;

class DesktopUrlOpener : public IUrlOpener
{
public:
    bool Open(const char* url) override
    {
        if (!url || !*url)
            return false;
        char program[] = "xdg-open";
        std::string address = url;
        char* argv[] = {program, address.data(), nullptr};
        pid_t pid = 0;
        if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0)
            return false;
        std::lock_guard<std::mutex> lock(openersMutex);
        runningOpeners.push_back(pid);
        return true;
    }
};
} // namespace

IUrlOpener& DefaultUrlOpener()
{
    static DesktopUrlOpener opener;
    return opener;
}

void IGraphicsX11::ReapOpeners()
{
    std::lock_guard<std::mutex> lock(openersMutex);
    for (auto it = runningOpeners.begin(); it != runningOpeners.end();)
    {
        // A host that ignores SIGCHLD has them reaped already (ECHILD): forget those too.
        const pid_t done = waitpid(*it, nullptr, WNOHANG);
        it = done == 0 ? it + 1 : runningOpeners.erase(it);
    }
}

bool IGraphicsX11::OpenUrl(const char* url, const char* windowTitle, const char* confirmText,
                           const char* errorText)
{
    (void)windowTitle;
    (void)errorText; // no message box on this desktop layer: a failure is only the result
    if (confirmText)
        return false; // nobody could answer the question
    return url && urlOpener->Open(url);
}
