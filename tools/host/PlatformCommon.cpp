// The crash context shared by both platforms' crash reporters.
#include "CallTracker.h"
#include "Platform.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace host
{
namespace
{

char crashContext[256] = "";
// Each DescribeCrashContext call overwrites this, so an earlier returned pointer shows the latest
// description.
char described[512] = "";

// Appends text at length, keeping the terminating zero inside the buffer.
size_t Append(char* buffer, size_t size, size_t length, const char* text)
{
    // The + 1 reserves room for the zero: with size 512, at most 511 characters fit and the rest
    // is dropped.
    for (size_t i = 0; text[i] != 0 && length + 1 < size; ++i)
        buffer[length++] = text[i];
    buffer[length] = 0;
    return length;
}

} // namespace

void SetCrashContext(const char* text)
{
    Append(crashContext, sizeof(crashContext), 0, text);
}

const char* DescribeCrashContext()
{
    size_t length = Append(described, sizeof(described), 0, crashContext);
    const char* separator = length > 0 ? ": " : "";
    for (CallSlot slot : {CallSlot::Control, CallSlot::Audio})
        if (const char* call = CallInProgress(slot))
        {
            length = Append(described, sizeof(described), length, separator);
            length = Append(described, sizeof(described), length, call);
            separator = " while ";
        }
    return described;
}

namespace
{
std::atomic<bool> exitGuardArmed{false};
char exitContext[64] = "";
char exitNote[1024] = "";

// Runs inside exit(), on whichever thread called it.
void EndNonZero()
{
    if (!exitGuardArmed.exchange(false))
        return;
    RemovePendingFileNow();
    std::fprintf(stderr, "\ngravlen-host %s: the plug-in ended the process during the render%s\n",
                 exitContext, exitNote);
    std::fflush(stderr);
    ExitNow(1);
}
} // namespace

void EndNonZeroIfExited(const char* context, const std::string& note)
{
    static const bool registered = std::atexit(EndNonZero) == 0;
    (void)registered;
    Append(exitContext, sizeof(exitContext), 0, context);
    Append(exitNote, sizeof(exitNote), 0, note.c_str());
    exitGuardArmed.store(true);
}

void AllowExit()
{
    exitGuardArmed.store(false);
}

std::string SystemErrorText(int errorNumber)
{
    std::string text = std::strerror(errorNumber);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF.
    if (!text.empty())
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

} // namespace host
