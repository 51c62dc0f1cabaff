#include "Lv2PortLayout.h"

#include "Lv2PortValue.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// Stereo channels are named the way hosts label them; other counts are numbered.
Lv2AudioPort AudioPort(bool isInput, uint32_t channel, uint32_t count)
{
    Lv2AudioPort port{};
    const char* direction = isInput ? "in" : "out";
    const char* title = isInput ? "In" : "Out";
    if (count == 2)
    {
        std::snprintf(port.symbol, sizeof port.symbol, "%s_%s", direction, channel == 0 ? "l" : "r");
        std::snprintf(port.name, sizeof port.name, "%s %s", channel == 0 ? "Left" : "Right", title);
    }
    else if (count == 1)
    {
        std::snprintf(port.symbol, sizeof port.symbol, "%s", direction);
        std::snprintf(port.name, sizeof port.name, "%s", title);
    }
    else
    {
        std::snprintf(port.symbol, sizeof port.symbol, "%s_%u", direction,
                      static_cast<unsigned>(channel + 1));
        std::snprintf(port.name, sizeof port.name, "%s %u", title, static_cast<unsigned>(channel + 1));
    }
    return port;
}

} // namespace

void SymbolFromName(const char* name, int32_t index, char (&symbol)[kPortSymbolSize])
{
    int32_t length = 0;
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
    const uint32_t outputCount = static_cast<uint32_t>(effect.OutputCount());
    for (uint32_t i = 0; i < inputCount; ++i)
        inputs.push_back(AudioPort(true, i, inputCount));
    for (uint32_t i = 0; i < outputCount; ++i)
        outputs.push_back(AudioPort(false, i, outputCount));

    valid = description.parameters && description.parameterCount == effect.ParamCount();
    if (!valid)
        return;
    for (int32_t i = 0; i < description.parameterCount; ++i)
    {
        const ParameterDescription& row = description.parameters[i];
        Lv2ControlPort port{};
        port.param = i;
        port.paramSymbol = row.symbol;
        // The enable port carries a two-state bypass inverted; any other bypass is a plain port.
        port.isEnable = i == description.bypassParameter && effect.ParamAt(i)->Kind() == ParamKind::Bool;
        if (port.isEnable)
        {
            std::snprintf(port.symbol, sizeof port.symbol, "enabled");
            std::snprintf(port.name, sizeof port.name, "Enabled");
        }
        else
        {
            std::snprintf(port.symbol, sizeof port.symbol, "%s", row.symbol);
            std::snprintf(port.name, sizeof port.name, "%s", row.name);
        }
        controls.push_back(port);
    }

    const int32_t meterCount = description.meters ? std::min(description.meterCount, kMaxMeterOutputs) : 0;
    for (int32_t i = 0; i < meterCount; ++i)
    {
        const MeterDescription& row = description.meters[i];
        Lv2MeterPort port{row.kind, i, {}, {}};
        std::snprintf(port.symbol, sizeof port.symbol, "%s", row.symbol);
        std::snprintf(port.name, sizeof port.name, "%s", row.name);
        meters.push_back(port);
    }
}

float PortValueFromParam(const Lv2ControlPort& port, double paramValue)
{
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
