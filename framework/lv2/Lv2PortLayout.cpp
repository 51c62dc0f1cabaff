#include "Lv2PortLayout.h"

#include "Lv2PortValue.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace
{
// The texts joined into to, cut to fit. The layout is built at every instantiation: plain copies
// cost a host less than formatting them.
template <size_t N> void JoinText(char (&to)[N], std::initializer_list<const char*> parts)
{
    size_t length = 0;
    for (const char* part : parts)
        for (const char* c = part ? part : ""; *c != 0 && length < N - 1; ++c)
            to[length++] = *c;
    to[length] = 0;
}

// Stereo channels are named the way hosts label them; other counts are numbered.
Lv2AudioPort AudioPort(bool isInput, uint32_t channel, uint32_t count)
{
    Lv2AudioPort port{};
    port.isSideChain = false;
    const char* direction = isInput ? "in" : "out";
    const char* title = isInput ? "In" : "Out";
    if (count == 2)
    {
        JoinText(port.symbol, {direction, channel == 0 ? "_l" : "_r"});
        JoinText(port.name, {channel == 0 ? "Left " : "Right ", title});
    }
    else if (count == 1)
    {
        JoinText(port.symbol, {direction});
        JoinText(port.name, {title});
    }
    else
    {
        std::snprintf(port.symbol, sizeof port.symbol, "%s_%u", direction,
                      static_cast<unsigned>(channel + 1));
        std::snprintf(port.name, sizeof port.name, "%s %u", title, static_cast<unsigned>(channel + 1));
    }
    return port;
}

// The key's channels: "sc_l", "sc_r" ("Side Chain Left", ...), or numbered.
Lv2AudioPort SideChainPort(uint32_t channel, uint32_t count)
{
    Lv2AudioPort port{};
    port.isSideChain = true;
    if (count == 2)
    {
        JoinText(port.symbol, {channel == 0 ? "sc_l" : "sc_r"});
        JoinText(port.name, {"Side Chain ", channel == 0 ? "Left" : "Right"});
    }
    else
    {
        std::snprintf(port.symbol, sizeof port.symbol, "sc_%u", static_cast<unsigned>(channel + 1));
        std::snprintf(port.name, sizeof port.name, "Side Chain %u", static_cast<unsigned>(channel + 1));
    }
    return port;
}

} // namespace

void SymbolFromName(const char* name, int32_t index, char (&symbol)[kPortSymbolSize])
{
    int32_t length = 0;
    // Stopping at 30 characters leaves room for the terminator even when the first pass writes
    // two: "2nd Gain" becomes "_2nd_gain". A null name counts as empty.
    for (const char* c = name ? name : ""; *c != 0 && length < kPortSymbolSize - 2; ++c)
    {
        const unsigned char ch = static_cast<unsigned char>(*c);
        if (length == 0 && std::isdigit(ch))
            symbol[length++] = '_';
        symbol[length++] = std::isalnum(ch) && ch < 0x80 ? static_cast<char>(std::tolower(ch)) : '_';
    }
    symbol[length] = 0;
    if (length == 0)
        std::snprintf(symbol, sizeof symbol, "param%d", static_cast<int>(index));
}

Lv2PortLayout::Lv2PortLayout(const IEffectBase& effect, const EffectDescription& description)
{
    const uint32_t inputCount = static_cast<uint32_t>(effect.InputCount());
    const uint32_t keyCount = static_cast<uint32_t>(effect.SideChainInputCount());
    const uint32_t outputCount = static_cast<uint32_t>(effect.OutputCount());
    mainInputs = inputCount;
    for (uint32_t i = 0; i < inputCount; ++i)
        inputs.push_back(AudioPort(true, i, inputCount));
    for (uint32_t i = 0; i < keyCount; ++i)
        inputs.push_back(SideChainPort(i, keyCount));
    for (uint32_t i = 0; i < outputCount; ++i)
        outputs.push_back(AudioPort(false, i, outputCount));

    valid = description.parameters && description.parameterCount == effect.ParamCount();
    if (!valid)
        return;
    // The parameters of the first release (those its states held without counting them) have
    // their ports before the latency and meters; later ones follow every other port.
    const int32_t first = description.valuesInUncountedStates;
    leadingControls = static_cast<uint32_t>(first > 0 ? std::min(first, description.parameterCount)
                                                      : description.parameterCount);
    for (int32_t i = 0; i < description.parameterCount; ++i)
    {
        const ParameterDescription& row = description.parameters[i];
        Lv2ControlPort port{};
        port.param = i;
        port.paramSymbol = row.symbol;
        // The enable port carries a two-state bypass inverted; any other bypass is a plain port.
        port.isEnable = i == description.bypassParameter && effect.ParamAt(i)->Kind() == ParamKind::Bool;
        JoinText(port.symbol, {port.isEnable ? "enabled" : row.symbol});
        JoinText(port.name, {port.isEnable ? "Enabled" : row.name});
        controls.push_back(port);
    }

    const int32_t meterCount = description.meters ? std::min(description.meterCount, kMaxMeterOutputs) : 0;
    for (int32_t i = 0; i < meterCount; ++i)
    {
        const MeterDescription& row = description.meters[i];
        Lv2MeterPort port{row.kind, i, {}, {}};
        JoinText(port.symbol, {row.symbol});
        JoinText(port.name, {row.name});
        meters.push_back(port);
    }
}

Lv2PortRef Lv2PortLayout::Find(uint32_t port) const
{
    if (port < FirstAudioOutput())
        return {Lv2PortKind::AudioInput, port - FirstAudioInput()};
    if (port < FirstControl())
        return {Lv2PortKind::AudioOutput, port - FirstAudioOutput()};
    if (port < LatencyPort())
        return {Lv2PortKind::Control, port - FirstControl()};
    if (port == LatencyPort())
        return {Lv2PortKind::Latency, 0};
    if (port < FirstSideChainInput())
        return {Lv2PortKind::Meter, port - FirstMeter()};
    if (port < FirstLateControl())
        return {Lv2PortKind::AudioInput, mainInputs + (port - FirstSideChainInput())};
    if (port < PortCount())
        return {Lv2PortKind::Control, leadingControls + (port - FirstLateControl())};
    return {};
}

float PortValueFromParam(const Lv2ControlPort& port, double paramValue)
{
    // Bypass 1 shows as 0 and Bypass 0 as 1; ParamValueFromPort inverts with the same 0.5
    // threshold.
    if (port.isEnable)
        return paramValue >= 0.5 ? 0.0f : 1.0f;
    return static_cast<float>(paramValue);
}

double ParamValueFromPort(const Lv2ControlPort& port, const IEffectParam& param, float portValue)
{
    if (port.isEnable)
        return portValue >= 0.5f ? 0.0 : 1.0;
    return param.SnapToStep(DecimalFromPortFloat(portValue));
}
