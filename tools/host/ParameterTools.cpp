#include "ParameterTools.h"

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
        std::string text = Trim(value);
        if (instance.Dispatch(effString2Parameter, index, 0, text.data()) == 0 &&
            !SearchDisplayText(instance, index, text))
        {
            error = "parameter \"" + Trim(name) + "\" does not accept the value \"" + text + "\"";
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
