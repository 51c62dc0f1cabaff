#include "IEffectParam.h"

#include "DecimalText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace
{
constexpr int32_t kMaxDisplayPrecision = 6;

// Copies a text into a fixed field, cut to fit with its terminator.
void CopyText(char (&to)[kParamTextSize], const char* from)
{
    std::snprintf(to, sizeof to, "%s", from ? from : "");
}

// How many 32-bit float steps of the normalized value a value text tolerates: hosts keep
// parameters as 32-bit normalized floats, and a value read back from one lies up to a step or
// two off, on either side. 70 % comes back as 69.9999988; a text that truncates must still say 70.
constexpr double kRoundTripFloatSteps = 4.0;

// The whole-number part of v as display texts are keyed (truncated toward zero, but a value within
// slack of the next whole number away from zero counts as that number), or false when v has none
// that fits.
bool IntegerPart(double v, double slack, int32_t* part)
{
    const double whole = std::trunc(v + std::copysign(slack, v));
    if (!(whole >= std::numeric_limits<int32_t>::min() && whole <= std::numeric_limits<int32_t>::max()))
        return false; // NaN, infinite or out of range: no display text can match
    *part = static_cast<int32_t>(whole);
    return true;
}
} // namespace

IEffectParam::IEffectParam() = default;

void IEffectParam::DefineDouble(const char* name, double initialValue, double min, double max, double step,
                                const char* label, double shape)
{
    if (kind == ParamKind::Unset)
        kind = ParamKind::Double;
    CopyText(this->name, name);
    CopyText(this->label, label);

    if (std::isfinite(initialValue))
        value.store(initialValue, std::memory_order_relaxed);
    this->min = min;
    this->max = min + step > max ? min + step : max;
    this->step = step;

    // As many decimals as the step needs to be shown exactly: 0.1 needs 1, 0.25 needs 2. Steps
    // without a short decimal form stop at the limit.
    int32_t precision = 0;
    double s = step;
    while (precision < kMaxDisplayPrecision && std::floor(s) != s)
    {
        ++precision;
        s *= 10.0;
    }
    displayPrecision = precision;

    if (shape != 0.0)
        this->shape = shape;
}

void IEffectParam::DefineBool(const char* name, bool defaultOn, const char* label, const char* offText,
                              const char* onText)
{
    if (kind == ParamKind::Unset)
        kind = ParamKind::Bool;
    DefineDouble(name, defaultOn ? 1.0 : 0.0, 0.0, 1.0, 1.0, label, 1.0);
    AddDisplayText(0, offText);
    AddDisplayText(1, onText);
}

void IEffectParam::AddDisplayText(int32_t value, const char* text)
{
    const int32_t oldSize = displayTexts.Size();
    const int32_t wanted = oldSize + static_cast<int32_t>(sizeof(DisplayText));
    displayTexts.Resize(wanted, false);
    if (displayTexts.Size() != wanted)
        return; // no memory: the parameter keeps the texts it had
    auto* entry = reinterpret_cast<DisplayText*>(static_cast<uint8_t*>(displayTexts.Data()) + oldSize);
    entry->value = value;
    CopyText(entry->text, text);
}

int32_t IEffectParam::DisplayTextCount() const
{
    return displayTexts.Size() / static_cast<int32_t>(sizeof(DisplayText));
}

const DisplayText* IEffectParam::FindDisplayText(int32_t intValue) const
{
    const auto* entries = static_cast<const DisplayText*>(displayTexts.Data());
    const int32_t count = DisplayTextCount();
    for (int32_t i = 0; i < count; ++i)
        if (entries[i].value == intValue)
            return &entries[i];
    return nullptr;
}

const char* IEffectParam::DisplayTextFor(int32_t intValue) const
{
    const DisplayText* entry = FindDisplayText(intValue);
    return entry ? entry->text : "";
}

bool IEffectParam::MapDisplayText(const char* text, int32_t* value) const
{
    if (!text)
        return false;
    const auto* entries = static_cast<const DisplayText*>(displayTexts.Data());
    const int32_t count = DisplayTextCount();
    for (int32_t i = 0; i < count; ++i)
    {
        if (std::strcmp(entries[i].text, text) == 0)
        {
            if (value)
                *value = entries[i].value;
            return true;
        }
    }
    return false;
}

void IEffectParam::SetValue(double v)
{
    const double limited = v < min ? min : (v > max ? max : v);
    // A NaN passes both comparisons; it would latch every smoother that follows the value.
    if (std::isfinite(limited))
        value.store(limited, std::memory_order_relaxed);
}

void IEffectParam::SetFromNormalized(double x)
{
    // A NaN from the host leaves the value: it would latch every smoother that follows it.
    const double v = ValueFromNormalized(x);
    if (std::isfinite(v))
        value.store(v, std::memory_order_relaxed);
}

double IEffectParam::ValueFromNormalized(double x) const
{
    if (std::isnan(x))
        return x;
    // Hosts and controls send values outside 0..1 too; below 0 the mapping would give a value
    // under min (shown as "-100 %"), or NaN under a fractional shape.
    const double v = SnapToStep(FromNormalized(LimitNormalized(x)));
    return v < max ? v : max; // rounding in the mapping may pass max by a hair
}

double IEffectParam::LimitValue(double v) const
{
    v = SnapToStep(v);
    return v < min ? min : (v > max ? max : v);
}

double IEffectParam::SnapToStep(double v) const
{
    return kind != ParamKind::Double ? std::floor(v / step + 0.5) * step : v;
}

bool IEffectParam::ValueFromText(const char* text, double* value) const
{
    if (!text || !value)
        return false;
    if (DisplayTextCount() > 0)
    {
        int32_t mapped = 0;
        if (!MapDisplayText(text, &mapped))
            return false;
        *value = mapped;
        return true;
    }
    ReadLeadingDecimal(text, value); // no number reads as 0
    return true;
}

double IEffectParam::RoundTripSlack(double v) const
{
    if (!std::isfinite(v))
        return 0.0;
    // The real width of a few float steps at v's normalized value: through the mapping, so it
    // holds for any shape and range (the linear mapping, the usual one, without its powers).
    const double range = max - min;
    const double c = v < min ? min : (v > max ? max : v);
    const double x = shape == 1.0 ? (c - min) / range : ToNormalized(v);
    const float f = static_cast<float>(x);
    const double floatStep = static_cast<double>(std::nextafter(f, 2.0f)) - static_cast<double>(f);
    const double slack =
        shape == 1.0 ? kRoundTripFloatSteps * floatStep * range
                     : std::fabs(FromNormalized(x + kRoundTripFloatSteps * floatStep) - FromNormalized(x));
    // Where a float step is wider than a display step (huge ranges) no text survives anyway; a
    // hundredth of a display step keeps real fractions truncating as they always did.
    static constexpr double kLimits[kMaxDisplayPrecision + 1] = {1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8};
    const double limit = kLimits[std::clamp(displayPrecision, 0, kMaxDisplayPrecision)];
    return std::isfinite(slack) && slack < limit ? slack : limit;
}

// x to the power 1 is x exactly: the linear mapping, the usual one, needs no pow (which hosts'
// automation calls once per change on the audio thread).
double IEffectParam::FromNormalized(double x) const
{
    return (shape == 1.0 ? x : std::pow(x, shape)) * (max - min) + min;
}

double IEffectParam::ToNormalized(double v) const
{
    const double c = v < min ? min : (v > max ? max : v);
    const double x = (c - min) / (max - min);
    return shape == 1.0 ? x : std::pow(x, 1.0 / shape);
}

ParamText IEffectParam::FormatValue(double v, bool isNormalized, bool useDisplayTexts) const
{
    ParamText result;
    if (isNormalized)
        v = FromNormalized(std::isnan(v) ? v : LimitNormalized(v));

    int32_t whole = 0;
    const bool hasWhole = IntegerPart(v, RoundTripSlack(v), &whole);
    if (useDisplayTexts && hasWhole && DisplayTextCount() > 0)
    {
        const DisplayText* entry = FindDisplayText(whole);
        if (entry && entry->text[0] != 0)
        {
            CopyText(result.text, entry->text);
            return result;
        }
    }

    if (displayPrecision == 0)
    {
        if (hasWhole)
            std::snprintf(result.text, sizeof result.text, "%d", static_cast<int>(whole));
        else // beyond the integer range: the same truncation, printed as a real
            std::snprintf(result.text, sizeof result.text, "%.0f", std::trunc(v));
    }
    else
    {
        std::snprintf(result.text, sizeof result.text, "%.*f", static_cast<int>(displayPrecision), v);
    }
    return result;
}

const char* IEffectParam::DisplayLabel() const
{
    int32_t whole = 0;
    if (DisplayTextCount() > 0 && IntegerPart(Value(), RoundTripSlack(Value()), &whole))
    {
        const DisplayText* entry = FindDisplayText(whole);
        if (entry && entry->text[0] != 0)
            return "";
    }
    return label;
}
