// The part of running a child process that does not depend on the platform.
#include "Subprocess.h"

#include <cstdio>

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

} // namespace host
