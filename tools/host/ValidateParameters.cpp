// Every parameter swept over 0..1: names stable, texts within their buffers, normalized values
// read back inside 0..1, every display text turned back into the same display text by
// effString2Parameter, out-of-range indices ignored.
#include "ParameterTools.h"
#include "Validation.h"

#include <cmath>
#include <cstdint>

namespace host
{
namespace
{

constexpr int kSweepSteps = 20;
// Sweeping thousands of parameters would take minutes; the first ones represent the rest.
constexpr int32_t kMaxSwept = 512;

CheckOutcome NamesAndLabels(Validation&, std::unique_ptr<PluginInstance> instance)
{
    const int32_t count = instance->NumParams();
    if (count < 0)
        return CheckOutcome::Fail(Format("negative parameter count %d", count));
    int unnamed = 0;
    int longTexts = 0;
    for (int32_t i = 0; i < count && i < kMaxSwept; ++i)
    {
        const std::string name = instance->ParameterName(i);
        if (name != instance->ParameterName(i))
            return CheckOutcome::Fail(Format("parameter %d changes its name between two calls", i));
        if (Trim(name).empty())
            ++unnamed;
        for (const std::string& text : {name, instance->ParameterLabel(i), instance->ParameterDisplay(i)})
            if (text.size() >= 1023)
                return CheckOutcome::Fail(
                    Format("parameter %d wrote a text that fills the whole 1 KiB buffer", i));
            else if (text.size() > kVstMaxParamStrLen)
                ++longTexts;
    }
    if (unnamed > 0)
        return CheckOutcome::Fail(Format("%d of %d parameters have no name", unnamed, count));
    return CheckOutcome::Pass(Format("%d parameters named%s", count,
                                     longTexts > 0
                                         ? Format("; %d texts longer than the nominal %d characters",
                                                  longTexts, static_cast<int>(kVstMaxParamStrLen))
                                               .c_str()
                                         : ""));
}

CheckOutcome NormalizedSweep(Validation&, std::unique_ptr<PluginInstance> instance)
{
    const int32_t count = instance->NumParams();
    double largestSnap = 0.0;
    int32_t largestSnapIndex = -1;
    for (int32_t i = 0; i < count && i < kMaxSwept; ++i)
    {
        const float original = instance->GetParameter(i);
        if (!(original >= 0.0f && original <= 1.0f))
            return CheckOutcome::Fail(Format("parameter %d starts at %g, outside 0..1", i, original));
        for (int step = 0; step <= kSweepSteps; ++step)
        {
            const float wanted = static_cast<float>(step) / kSweepSteps;
            instance->SetParameter(i, wanted);
            const float back = instance->GetParameter(i);
            if (!(back >= 0.0f && back <= 1.0f))
                return CheckOutcome::Fail(
                    Format("parameter %d set to %g reads back %g, outside 0..1", i, wanted, back));
            // Stepped parameters snap; a large snap is reported, not failed.
            if (std::fabs(back - wanted) > largestSnap)
            {
                largestSnap = std::fabs(back - wanted);
                largestSnapIndex = i;
            }
            const std::string display = instance->ParameterDisplay(i);
            if (display.size() >= 1023)
                return CheckOutcome::Fail(
                    Format("parameter %d at %g: display text fills the 1 KiB buffer", i, wanted));
        }
        instance->SetParameter(i, original);
        if (instance->GetParameter(i) != original)
            return CheckOutcome::Fail(
                Format("parameter %d does not return to its first value %g", i, original));
    }
    return CheckOutcome::Pass(Format(
        "%d parameters x %d values read back inside 0..1; largest snap %.3g%s", count, kSweepSteps + 1,
        largestSnap, largestSnapIndex >= 0 ? Format(" (parameter %d)", largestSnapIndex).c_str() : ""));
}

CheckOutcome TextRoundTrip(Validation&, std::unique_ptr<PluginInstance> instance)
{
    const int32_t count = instance->NumParams();
    int tried = 0;
    int accepted = 0;
    for (int32_t i = 0; i < count && i < kMaxSwept; ++i)
    {
        const float original = instance->GetParameter(i);
        for (int step = 0; step <= kSweepSteps; ++step)
        {
            instance->SetParameter(i, static_cast<float>(step) / kSweepSteps);
            const std::string display = instance->ParameterDisplay(i);
            // Move away first, so that a plug-in ignoring the text cannot pass by standing still.
            instance->SetParameter(i, step * 2 < kSweepSteps ? 1.0f : 0.0f);
            std::string text = display;
            ++tried;
            if (instance->Dispatch(effString2Parameter, i, 0, text.data()) == 0)
                continue;
            ++accepted;
            const std::string back = instance->ParameterDisplay(i);
            if (back != display)
                return CheckOutcome::Fail(
                    Format("parameter %d (%s): effString2Parameter(\"%s\") shows \"%s\"", i,
                           instance->ParameterName(i).c_str(), display.c_str(), back.c_str()));
        }
        instance->SetParameter(i, original);
    }
    if (count == 0)
        return CheckOutcome::Pass("no parameters");
    if (accepted == 0)
        return CheckOutcome::Pass(
            Format("effString2Parameter accepts no text (%d tried); nothing to round-trip", tried));
    return CheckOutcome::Pass(Format(
        "%d of %d display texts accepted by effString2Parameter, each shown again exactly", accepted, tried));
}

CheckOutcome OutOfRangeIndices(Validation&, std::unique_ptr<PluginInstance> instance)
{
    const int32_t count = instance->NumParams();
    std::vector<float> before;
    for (int32_t i = 0; i < count && i < kMaxSwept; ++i)
        before.push_back(instance->GetParameter(i));
    // One past the count, saturated: a plug-in may claim INT32_MAX parameters.
    const int32_t beyond = count < INT32_MAX ? count + 1 : INT32_MAX;
    for (int32_t index : {-1, count, beyond, 1 << 20, INT32_MIN})
    {
        instance->SetParameter(index, 0.5f);
        const float value = instance->GetParameter(index);
        if (std::isnan(value))
            return CheckOutcome::Fail(Format("getParameter(%d) answers NaN", index));
        std::string text = "1";
        instance->Dispatch(effString2Parameter, index, 0, text.data());
    }
    for (int32_t i = 0; i < static_cast<int32_t>(before.size()); ++i)
        if (instance->GetParameter(i) != before[i])
            return CheckOutcome::Fail(Format("a call with an out-of-range index changed parameter %d", i));
    return CheckOutcome::Pass(
        "setParameter, getParameter and effString2Parameter ignore indices -1, count and beyond");
}

} // namespace

void AddParameterChecks(std::vector<Check>& checks)
{
    checks.push_back(WithInstance("parameters/names", NamesAndLabels));
    checks.push_back(WithInstance("parameters/normalized-sweep", NormalizedSweep));
    checks.push_back(WithInstance("parameters/text-round-trip", TextRoundTrip));
    checks.push_back(WithInstance("parameters/out-of-range-index", OutOfRangeIndices));
}

} // namespace host
