// The host table: which host a product text names. Pure and lock-free.
#include "IEffectVST.h"

#include <cstring>

namespace
{
struct HostMatch
{
    const char* text;
    int32_t id;
};

// Tested in this order: the first row whose text occurs anywhere in the product text wins, so a
// text naming both "cubase" and "nuendo" is Cubase's.
constexpr HostMatch kHostTable[] = {
    {"cubase", 3},      {"reaper", 1},      {"nuendo", 4},
    {"cakewalk", 5},    {"samplitude", 8},  {"fruity", 7},
    {"live", 9},        {"melodyne", 12},   {"vstmanlib", 13},
    {"aulab", 14},      {"garageband", 22}, {"forte", 15},
    {"chainer", 16},    {"audition", 17},   {"orion", 18},
    {"sawstudio", 20},  {"logic", 21},      {"digital", 23},
    {"audiomulch", 25}, {"presonus", 26},   {"vst3plugintesthost", 27},
    {"protools", 2},    {"ardour", 28},     {"standalone", 24},
};

constexpr int32_t kProductTextSize = 256;
} // namespace

int32_t HostIdFromProductName(const char* text)
{
    if (!text)
        return 0;
    char lower[kProductTextSize];
    int32_t n = 0;
    for (; n < kProductTextSize - 1 && text[n] != '\0'; ++n)
    {
        const char c = text[n];
        lower[n] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    lower[n] = '\0';
    for (const HostMatch& row : kHostTable)
        if (std::strstr(lower, row.text))
            return row.id;
    return 0;
}
