/*
 * Turns text into a finite double in two passes: a hand-written scan fixes where the number ends
 * and estimates its size, then std::from_chars converts exactly that span. The strict variant runs
 * the prefix reader and accepts its result only if nothing but white space is left.
 */
#include "DecimalText.h"

#include <cfloat>
#include <charconv>
#include <cstddef>
#include <cstdint>

namespace
{
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
} // namespace

bool ReadLeadingDecimal(const char* text, double* value, const char** end)
{
    double dummy = 0.0;
    double& result = value ? *value : dummy;
    result = 0.0;
    if (end)
        *end = text;
    if (!text)
        return false;

    const char* p = text;
    while (IsSpace(*p))
        ++p;
    bool negative = false;
    // The sign is consumed here because std::from_chars accepts no leading plus; it is applied
    // again at the end.
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    const char* mantissa = p;

    // The magnitude's decimal exponent is estimated from the digits alone, so that a number
    // std::from_chars cannot represent is known to be too large or too small.
    int64_t magnitude = 0;
    bool seenNonZero = false;
    int32_t digits = 0;
    for (; IsDigit(*p); ++p, ++digits)
    {
        seenNonZero = seenNonZero || *p != '0';
        if (seenNonZero)
            ++magnitude;
    }
    if (*p == '.')
    {
        ++p;
        for (; IsDigit(*p); ++p, ++digits)
        {
            if (!seenNonZero)
            {
                // Zeros right after the point lower the estimate: "0.001" gives -2, "123" gives 3,
                // so the value lies below ten to that power.
                if (*p == '0')
                    --magnitude;
                else
                    seenNonZero = true;
            }
        }
    }
    // Rejects "." and "inf" alike, with end still at the start of text.
    if (digits == 0)
        return false;
    const char* numberEnd = p;
    if (*p == 'e' || *p == 'E')
    {
        // Looks ahead on a copy, so "2e+" reads as 2 and end stays at the 'e'.
        const char* q = p + 1;
        bool negativeExponent = false;
        if (*q == '+' || *q == '-')
            negativeExponent = *q++ == '-';
        if (IsDigit(*q))
        {
            int64_t exponent = 0;
            // Further digits are skipped once the exponent reaches 100000, so it cannot overflow.
            for (; IsDigit(*q); ++q)
                if (exponent < 100000)
                    exponent = exponent * 10 + (*q - '0');
            magnitude += negativeExponent ? -exponent : exponent;
            numberEnd = q;
        }
    }

    double parsed = 0.0;
    const auto [ptr, error] = std::from_chars(mantissa, numberEnd, parsed, std::chars_format::general);
    // "1e400" estimates 401 and becomes DBL_MAX; "1e-400" estimates -399 and becomes 0.
    if (error == std::errc::result_out_of_range)
        parsed = (seenNonZero && magnitude > 0) ? DBL_MAX : 0.0;
    else if (error != std::errc() || ptr != numberEnd)
        return false;
    result = negative ? -parsed : parsed;
    if (end)
        *end = numberEnd;
    return true;
}

bool ParseDecimalText(const char* text, double* value)
{
    const char* end = nullptr;
    if (!ReadLeadingDecimal(text, value, &end))
        return false;
    while (IsSpace(*end))
        ++end;
    if (*end != '\0')
    {
        // The prefix was already stored, so "12 x" must clear the 12.
        if (value)
            *value = 0.0;
        return false;
    }
    return true;
}
