#pragma once
// A path the build wrote (a Unix path) as this platform's loader takes it: unchanged on Linux;
// under Wine the Unix root is drive Z: and Windows separates with backslashes.
#include <algorithm>
#include <string>

inline std::string LoaderPath(std::string path)
{
#if defined(_WIN32)
    if (!path.empty() && path[0] == '/')
        path = "Z:" + path;
    std::replace(path.begin(), path.end(), '/', '\\');
#endif
    return path;
}
