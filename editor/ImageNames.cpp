#include "ImageNames.h"

#include <cstring>

bool HasPngExtension(const char* name)
{
    if (!name)
        return false;
    const char* dot = std::strrchr(name, '.');
    if (!dot)
        return false;
    const char* ext = dot + 1;
    if (std::strlen(ext) != 3)
        return false;
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(ext[0]) == 'p' && lower(ext[1]) == 'n' && lower(ext[2]) == 'g';
}

int32_t DoubleScaleResourceId(int32_t resourceId)
{
    return resourceId + kDoubleScaleResourceOffset;
}

int32_t DoubleScalePartCount(int32_t frames)
{
    return frames >= kFrameDeltaMinFrames ? (frames + kFramesPerPart - 1) / kFramesPerPart : 1;
}

int32_t DoubleScalePartResourceId(int32_t resourceId, int32_t part)
{
    return resourceId + kDoubleScaleResourceOffset * part;
}

std::string DoubleScalePartName(const char* name, int32_t part)
{
    std::string full = DoubleScaleImageName(name);
    if (part <= 1)
        return full;
    const size_t slash = full.rfind('/');
    const size_t dot = full.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return full + "-" + std::to_string(part);
    return full.substr(0, dot) + "-" + std::to_string(part) + full.substr(dot);
}

std::string DoubleScaleImageName(const char* name)
{
    if (!name)
        return {};
    const std::string full(name);
    const size_t slash = full.rfind('/');
    const size_t fileStart = slash == std::string::npos ? 0 : slash + 1;
    return full.substr(0, fileStart) + "2x/" + full.substr(fileStart);
}
