#pragma once
// One automatable parameter: its real value in its own unit, the mapping to and from the
// normalized 0..1 value hosts and controls use, and its value text and unit label.
// No lock of its own: callers hold the plug-in lock.
#include "GrowableBuffer.h"

#include <atomic>

#include <cstdint>

enum class ParamKind : int32_t
{
    Unset = 0,
    Bool = 1,
    Int = 2,
    Enum = 3,
    Double = 4,
};

constexpr int32_t kParamTextSize = 32;

struct DisplayText
{
    int32_t value;
    char text[kParamTextSize];
};

// A value text returned by value, so formatting never allocates (it runs on host threads
// that may be the audio thread).
struct ParamText
{
    char text[kParamTextSize] = {};
    const char* Get() const { return text; }
};

class IEffectParam
{
public:
    IEffectParam();

    void DefineBool(const char* name, bool defaultOn, const char* label, const char* offText = "off",
                    const char* onText = "on");
    void DefineDouble(const char* name, double initialValue, double min, double max, double step,
                      const char* label, double shape);
    void AddDisplayText(int32_t value, const char* text);

    // The first display text for intValue, or "" when there is none.
    const char* DisplayTextFor(int32_t intValue) const;
    // The value of the first display text equal to text (exact, case-sensitive).
    bool MapDisplayText(const char* text, int32_t* value) const;

    void SetValue(double v);
    // x is limited to 0..1 first; a NaN leaves the value.
    void SetFromNormalized(double x);
    // What SetFromNormalized(x) stores, without storing it (NaN for a NaN x). Any thread: reads
    // only what is fixed after construction.
    double ValueFromNormalized(double x) const;
    // A real value as a host's real-valued set stores it: limited to min..max and, for every
    // kind but Double, rounded to the step first. Any thread, like ValueFromNormalized.
    double LimitValue(double v) const;
    // v rounded to the nearest whole step for every kind but Double, which takes any value;
    // not limited to the range. The one step rule of every format. Any thread.
    double SnapToStep(double v) const;
    // A text a user typed or a host sent, as a real value: a parameter with display texts takes
    // exactly one of those (false for any other text); every other parameter takes the text's
    // leading decimal number, 0 when it has none. Not limited to the range: the caller limits,
    // or stores through SetValue. Any thread.
    bool ValueFromText(const char* text, double* value) const;
    double NormalizedValue() const { return ToNormalized(Value()); }
    double ToNormalized(double v) const;
    double FromNormalized(double x) const;
    // A normalized value as it may enter (from a host, a control or a text): limited to 0..1.
    static double LimitNormalized(double x) { return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x); }

    // A normalized v is limited to 0..1 first. Whole-number truncation tolerates the few float
    // steps a value loses on its way through a host's 32-bit normalized float.
    ParamText FormatValue(double v, bool isNormalized, bool useDisplayTexts) const;
    ParamText FormatCurrentValue() const { return FormatValue(Value(), false, true); }
    // The unit to show beside the current value text: "" when a display text replaces the number.
    const char* DisplayLabel() const;

    ParamKind Kind() const { return kind; }
    double Value() const { return value.load(std::memory_order_relaxed); }
    double Min() const { return min; }
    double Max() const { return max; }
    double Step() const { return step; }
    double Shape() const { return shape; }
    int32_t DisplayPrecision() const { return displayPrecision; }
    const char* Name() const { return name; }
    const char* Label() const { return label; }
    int32_t DisplayTextCount() const;

private:
    const DisplayText* FindDisplayText(int32_t intValue) const;
    // The real width, at v, of a few 32-bit float steps of the normalized value.
    double RoundTripSlack(double v) const;

    ParamKind kind = ParamKind::Unset;
    // Written under the plug-in lock; the editor's window thread reads it without the lock to
    // draw value texts, so it is a single atomic value.
    std::atomic<double> value{0.0};
    double min = 0.0;
    double max = 1.0;
    double step = 1.0;
    double shape = 1.0;
    int32_t displayPrecision = 0;
    char name[kParamTextSize] = {};
    char label[kParamTextSize] = {};
    GrowableBuffer displayTexts{4096};
};
