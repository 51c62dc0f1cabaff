#include "ParameterTools.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace host
{

std::string Trim(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool ParseNumber(const std::string& text, double& value)
{
    const std::string trimmed = Trim(text);
    if (trimmed.empty())
        return false;
    char* end = nullptr;
    value = std::strtod(trimmed.c_str(), &end);
    return end != nullptr && *end == 0 && std::isfinite(value);
}

bool ParseInteger(const std::string& text, long long& value)
{
    const std::string trimmed = Trim(text);
    if (trimmed.empty())
        return false;
    char* end = nullptr;
    value = std::strtoll(trimmed.c_str(), &end, 10);
    return end != nullptr && *end == 0;
}

int32_t FindParameter(PluginInstance& instance, const std::string& name)
{
    const std::string wanted = Trim(name);
    const int32_t count = instance.NumParams();
    for (int32_t i = 0; i < ListedCount(count); ++i)
        if (EqualsIgnoringCase(Trim(instance.ParameterName(i)), wanted))
            return i;
    long long index = 0;
    if (wanted.size() > 1 && wanted[0] == '#' && ParseInteger(wanted.substr(1), index) && index >= 0 &&
        index < count)
        return static_cast<int32_t>(index);
    return -1;
}

namespace
{

// The leading number of a display text such as "-3.5 dB", if there is one.
bool LeadingNumber(const std::string& text, double& value)
{
    const std::string trimmed = Trim(text);
    char* end = nullptr;
    value = std::strtod(trimmed.c_str(), &end);
    return end != trimmed.c_str() && std::isfinite(value);
}

// Searches 0..1 for the normalized value whose display text is text: an exact (case-blind)
// match first, else, for a number, the closest displayed number. Every value within a display
// step shows the same text, so the middle of the first run of equally good steps is taken (for
// a linear parameter, the value the text stands for). The parameter ends at the value found;
// false (parameter restored) when nothing fits.
bool SearchDisplayText(PluginInstance& instance, int32_t index, const std::string& text)
{
    constexpr int kSteps = 1000;
    const float original = instance.GetParameter(index);
    const std::string wanted = Trim(text);
    double wantedNumber = 0.0;
    const bool isNumber = LeadingNumber(wanted, wantedNumber);
    // Distance of a display text from the wanted one: 0 for the same text, else the numeric
    // distance, infinity when it cannot be compared.
    auto distanceAt = [&](double step)
    {
        instance.SetParameter(index, static_cast<float>(step / kSteps));
        const std::string shown = Trim(instance.ParameterDisplay(index));
        if (EqualsIgnoringCase(shown, wanted))
            return 0.0;
        double shownNumber = 0.0;
        if (isNumber && LeadingNumber(shown, shownNumber))
            return std::fabs(shownNumber - wantedNumber);
        return static_cast<double>(INFINITY);
    };
    int runStart = -1;
    int runEnd = -1;
    double bestDistance = INFINITY;
    for (int step = 0; step <= kSteps; ++step)
    {
        const double distance = distanceAt(step);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            runStart = runEnd = step;
        }
        else if (distance == bestDistance && runEnd == step - 1 && runStart >= 0)
            runEnd = step;
    }
    if (runStart < 0)
    {
        instance.SetParameter(index, original);
        return false;
    }
    const double middle = 0.5 * (runStart + runEnd);
    const double chosen = distanceAt(middle) == bestDistance ? middle : runStart;
    instance.SetParameter(index, static_cast<float>(chosen / kSteps));
    return true;
}

// A plain decimal number, optionally followed by the parameter's unit label: "-6", "31.5",
// "-6 dB". Not hexadecimal, exponents, "nan" or "inf", which strtod would take.
bool ParseDecimalText(const std::string& text, const std::string& label, double& value)
{
    const std::string trimmed = Trim(text);
    size_t i = 0;
    if (i < trimmed.size() && (trimmed[i] == '-' || trimmed[i] == '+'))
        ++i;
    size_t digits = 0;
    bool point = false;
    for (; i < trimmed.size(); ++i)
    {
        const char c = trimmed[i];
        if (std::isdigit(static_cast<unsigned char>(c)))
            ++digits;
        else if (c == '.' && !point)
            point = true;
        else
            break;
    }
    if (digits == 0)
        return false;
    const std::string rest = Trim(trimmed.substr(i));
    if (!rest.empty() && !EqualsIgnoringCase(rest, Trim(label)))
        return false;
    value = std::strtod(trimmed.substr(0, i).c_str(), nullptr);
    return std::isfinite(value);
}

// Half a unit in the last digit a display text shows ("31.0": 0.05): how far a shown number may
// be from the one asked for and still be the same value.
double DisplayTolerance(const std::string& shown)
{
    const std::string trimmed = Trim(shown);
    const size_t point = trimmed.find('.');
    int decimals = 0;
    if (point != std::string::npos)
        for (size_t i = point + 1; i < trimmed.size() && std::isdigit(static_cast<unsigned char>(trimmed[i]));
             ++i)
            ++decimals;
    return 0.5 * std::pow(10.0, -decimals) * (1.0 + 1e-9);
}

// What a parameter shows at normalized value x; the parameter is left at x.
std::string DisplayAt(PluginInstance& instance, int32_t index, float x)
{
    instance.SetParameter(index, x);
    return Trim(instance.ParameterDisplay(index));
}

// How a parameter's values are written, for messages: "a number from -24.0 to 24.0 dB" or "one
// of: off, on". The parameter is restored afterwards.
struct ParameterTexts
{
    bool numeric = false;
    std::string accepted;
    // For a numeric parameter: the numbers shown at 0 and at 1, where they are numbers. A value
    // outside them is refused, not left to the plug-in to limit and the display to round back.
    bool hasLow = false;
    bool hasHigh = false;
    double low = 0.0;
    double high = 0.0;

    bool InRange(double number) const
    {
        const double bottom = hasLow && hasHigh ? std::min(low, high) : low;
        const double top = hasLow && hasHigh ? std::max(low, high) : high;
        const double slack = 1e-9 * std::max(1.0, std::fabs(number));
        if (hasLow && hasHigh)
            return number >= bottom - slack && number <= top + slack;
        if (hasHigh) // "-inf" at 0: a gain that rises to the number shown at 1
            return number <= top + slack;
        return !hasLow || number >= bottom - slack;
    }
};

ParameterTexts DescribeTexts(PluginInstance& instance, int32_t index)
{
    const float original = instance.GetParameter(index);
    ParameterTexts texts;
    const std::string low = DisplayAt(instance, index, 0.0f);
    const std::string middle = DisplayAt(instance, index, 0.5f);
    const std::string high = DisplayAt(instance, index, 1.0f);
    double number = 0.0;
    // A gain may show "-inf" at 0: two numbers of three make a numeric parameter.
    const int numbers = (LeadingNumber(low, number) ? 1 : 0) + (LeadingNumber(middle, number) ? 1 : 0) +
                        (LeadingNumber(high, number) ? 1 : 0);
    texts.numeric = numbers >= 2;
    texts.hasLow = LeadingNumber(low, texts.low) && std::isfinite(texts.low);
    texts.hasHigh = LeadingNumber(high, texts.high) && std::isfinite(texts.high);
    const std::string label = Trim(instance.ParameterLabel(index));
    if (texts.numeric)
        texts.accepted = "a number from " + low + " to " + high + (label.empty() ? "" : " " + label);
    else
    {
        std::vector<std::string> seen;
        constexpr int kSteps = 100;
        for (int step = 0; step <= kSteps && seen.size() < 12; ++step)
        {
            const std::string shown = DisplayAt(instance, index, static_cast<float>(step) / kSteps);
            if (std::find(seen.begin(), seen.end(), shown) == seen.end())
                seen.push_back(shown);
        }
        texts.accepted = "one of:";
        for (size_t i = 0; i < seen.size(); ++i)
            texts.accepted += (i == 0 ? " " : ", ") + seen[i];
    }
    instance.SetParameter(index, original);
    return texts;
}

// Whether the parameter now shows the value asked for: the same text, or for a number the same
// number to the precision the display shows.
bool ShowsValue(PluginInstance& instance, int32_t index, const std::string& wanted, bool numeric,
                double wantedNumber)
{
    const std::string shown = Trim(instance.ParameterDisplay(index));
    if (EqualsIgnoringCase(shown, wanted))
        return true;
    double shownNumber = 0.0;
    return numeric && LeadingNumber(shown, shownNumber) &&
           std::fabs(shownNumber - wantedNumber) <= DisplayTolerance(shown);
}

} // namespace

bool ApplySetting(PluginInstance& instance, const std::string& setting, std::string& description,
                  std::string& error)
{
    const size_t equals = setting.find('=');
    if (equals == std::string::npos || equals == 0)
    {
        error = "--set needs NAME=VALUE, got \"" + setting + "\"";
        return false;
    }
    const std::string name = setting.substr(0, equals);
    const std::string value = setting.substr(equals + 1);
    const int32_t index = FindParameter(instance, name);
    if (index < 0)
    {
        error = "the plug-in has no parameter named \"" + Trim(name) + "\"";
        return false;
    }
    if (value.rfind("n:", 0) == 0)
    {
        double normalized = 0.0;
        if (!ParseNumber(value.substr(2), normalized) || normalized < 0.0 || normalized > 1.0)
        {
            error = "normalized value for \"" + Trim(name) + "\" must be a number from 0 to 1, got \"" +
                    value.substr(2) + "\"";
            return false;
        }
        instance.SetParameter(index, static_cast<float>(normalized));
    }
    else
    {
        // The plug-in's own reading of a text is trusted only when its display then shows that
        // value: many plug-ins read "abc" or "nan" as 0 without complaint.
        const std::string text = Trim(value);
        const ParameterTexts texts = DescribeTexts(instance, index);
        const std::string refusal = "parameter \"" + Trim(instance.ParameterName(index)) + "\" takes " +
                                    texts.accepted + ", not \"" + text + "\"";
        double number = 0.0;
        if (texts.numeric &&
            (!ParseDecimalText(text, instance.ParameterLabel(index), number) || !texts.InRange(number)))
        {
            error = refusal;
            return false;
        }
        const float original = instance.GetParameter(index);
        std::string asked = text;
        const bool taken = instance.Dispatch(effString2Parameter, index, 0, asked.data()) != 0 &&
                           ShowsValue(instance, index, text, texts.numeric, number);
        if (!taken && !(SearchDisplayText(instance, index, text) &&
                        ShowsValue(instance, index, text, texts.numeric, number)))
        {
            instance.SetParameter(index, original);
            error = refusal;
            return false;
        }
    }
    char normalizedText[32];
    std::snprintf(normalizedText, sizeof(normalizedText), "%.6g", instance.GetParameter(index));
    const std::string label = Trim(instance.ParameterLabel(index));
    description = instance.ParameterName(index) + " = " + Trim(instance.ParameterDisplay(index)) +
                  (label.empty() ? "" : " " + label) + " (normalized " + normalizedText + ")";
    return true;
}

std::vector<std::string> ProgramNames(PluginInstance& instance)
{
    const int32_t count = ListedCount(instance.NumPrograms());
    std::vector<std::string> names(count);
    std::vector<int32_t> missing;
    for (int32_t i = 0; i < count; ++i)
    {
        char buffer[1024] = {};
        if (instance.Dispatch(effGetProgramNameIndexed, i, -1, buffer) != 0)
        {
            buffer[sizeof(buffer) - 1] = 0;
            names[i] = buffer;
        }
        else
            missing.push_back(i);
    }
    if (missing.empty())
        return names;
    const intptr_t current = instance.Dispatch(effGetProgram);
    for (int32_t i : missing)
    {
        instance.Dispatch(effSetProgram, 0, i);
        names[i] = instance.DispatchText(effGetProgramName);
    }
    instance.Dispatch(effSetProgram, 0, current);
    return names;
}

int32_t FindProgram(PluginInstance& instance, const std::string& name)
{
    const std::vector<std::string> names = ProgramNames(instance);
    for (size_t i = 0; i < names.size(); ++i)
        if (EqualsIgnoringCase(Trim(names[i]), Trim(name)))
            return static_cast<int32_t>(i);
    return -1;
}

} // namespace host
