#include "ScreenScale.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr double kBaseDpi = 96.0;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The value of the resource named `name` on its own line of `resources`, or null. Resource
// lines read "name:<blanks>value"; the last definition counts, as for the X resource manager.
const char* ResourceValue(const char* resources, const char* name)
{
    const size_t nameLength = std::strlen(name);
    const char* found = nullptr;
    for (const char* line = resources; line && *line;)
    {
        const char* p = line;
        while (IsBlank(*p))
            ++p;
        if (std::strncmp(p, name, nameLength) == 0)
        {
            const char* q = p + nameLength;
            while (IsBlank(*q))
                ++q;
            if (*q == ':')
            {
                ++q;
                while (IsBlank(*q))
                    ++q;
                found = q;
            }
        }
        const char* end = std::strchr(line, '\n');
        line = end ? end + 1 : nullptr;
    }
    return found;
}
} // namespace

double ScaleForDpi(double dpi)
{
    return dpi > 0.0 ? dpi / kBaseDpi : 0.0;
}

double ScaleFromX11Settings(const char* resources, const char* gdkScale)
{
    if (const char* dpiText = resources ? ResourceValue(resources, "Xft.dpi") : nullptr)
    {
        // from_chars rather than strtod: it reads the same whatever the process locale says the
        // decimal point is, and on Windows it avoids linking a second number scanner.
        const char* lineEnd = std::strchr(dpiText, '\n');
        double dpi = 0.0;
        const auto scanned =
            std::from_chars(dpiText, lineEnd ? lineEnd : dpiText + std::strlen(dpiText), dpi);
        if (scanned.ec == std::errc() && dpi > 0.0 && dpi < 10000.0)
            return ScaleForDpi(dpi);
    }
    if (gdkScale && *gdkScale)
    {
        char* end = nullptr;
        const long factor = std::strtol(gdkScale, &end, 10);
        if (end != gdkScale && *end == '\0' && factor >= 1 && factor <= 16)
            return static_cast<double>(factor);
    }
    return 0.0;
}
