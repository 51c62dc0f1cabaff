// The part of running a child process that does not depend on the platform.
#include "Subprocess.h"

#include <cstdio>
#include <string>

namespace host
{

std::string ReadAndRemove(const std::string& path)
{
    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "rb"))
    {
        char buffer[4096];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
            for (size_t i = 0; i < got; ++i)
                if (buffer[i] != '\r')
                    text += buffer[i];
        std::fclose(file);
    }
    std::remove(path.c_str());
    return text;
}

std::string Describe(const ProgramResult& result)
{
    char ending[160];
    if (!result.startError.empty())
        std::snprintf(ending, sizeof(ending), "not started after %.2f s", result.seconds);
    else if (result.timedOut)
        std::snprintf(ending, sizeof(ending), "stopped at its time limit after %.2f s", result.seconds);
    else if (result.signal != 0)
        std::snprintf(ending, sizeof(ending), "ended by signal %d after %.2f s", result.signal,
                      result.seconds);
    else if (result.exitCode < 0 || result.exitCode > 255)
        // A Windows exception code such as 0xC0000005 reads better in hexadecimal.
        std::snprintf(ending, sizeof(ending), "exit status %d (0x%08X) after %.2f s", result.exitCode,
                      static_cast<unsigned>(result.exitCode), result.seconds);
    else
        std::snprintf(ending, sizeof(ending), "exit status %d after %.2f s", result.exitCode, result.seconds);
    std::string text = ending;
    if (!result.startError.empty())
        text += ": " + result.startError;
    return text + "\n--- stdout\n" + result.out + "--- stderr\n" + result.err;
}

} // namespace host
