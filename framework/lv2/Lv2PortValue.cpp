#include "Lv2PortValue.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace
{
// Every power of ten up to 1e22 is exact in a double, so one multiplication or division by it
// of an exact mantissa is the correctly rounded value of the decimal.
constexpr int32_t kMaxExactPower = 22;
constexpr double kPowersOfTen[kMaxExactPower + 1] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
} // namespace

double DecimalFromPortFloat(float value)
{
    const double widened = static_cast<double>(value);
    if (!std::isfinite(value) || value == 0.0f)
        return widened;
    // The shortest digits in scientific form: "-d.ddddddddde-XX", at most nine digits.
    char text[32];
    const std::to_chars_result written =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    if (written.ec != std::errc())
        return widened;
    const char* p = text;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    int64_t mantissa = 0;
    int32_t fractionDigits = 0;
    bool inFraction = false;
    for (; p < written.ptr && *p != 'e'; ++p)
    {
        if (*p == '.')
        {
            inFraction = true;
            continue;
        }
        mantissa = mantissa * 10 + (*p - '0');
        fractionDigits += inFraction ? 1 : 0;
    }
    int32_t exponent = 0;
    if (p < written.ptr &&
        std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), written.ptr, exponent).ec != std::errc())
        return widened;
    const int32_t power = exponent - fractionDigits;
    if (power > kMaxExactPower || power < -kMaxExactPower)
        return widened;
    const double m = static_cast<double>(mantissa);
    const double magnitude = power >= 0 ? m * kPowersOfTen[power] : m / kPowersOfTen[-power];
    return negative ? -magnitude : magnitude;
}

void WriteShortestDecimal(double value, char* text, int32_t size)
{
    if (size <= 0)
        return;
    text[0] = 0;
    const std::to_chars_result written = std::to_chars(text, text + size - 3, value);
    if (written.ec != std::errc())
        return;
    *written.ptr = 0;
    if (std::isfinite(value) && std::strpbrk(text, ".e") == nullptr)
        std::strcat(text, ".0");
}
