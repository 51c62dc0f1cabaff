#include "Lv2Turtle.h"

#include "Lv2PortValue.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

namespace
{
const char* const kPrefixes = "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
                              "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
                              "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
                              "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
                              "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                              "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
                              "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
                              "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                              "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                              "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                              "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                              "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n"
                              "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n\n";

std::string Decimal(double value)
{
    char text[40];
    WriteShortestDecimal(value, text, sizeof text);
    return text;
}

// A Turtle string literal: quotes, backslashes and control characters escaped.
std::string Quoted(const char* text)
{
    std::string out = "\"";
    for (const char* c = text; *c != 0; ++c)
    {
        if (*c == '"' || *c == '\\')
            out += '\\';
        if (static_cast<unsigned char>(*c) < 0x20)
        {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(*c));
            out += escaped;
            continue;
        }
        out += *c;
    }
    return out + "\"";
}

// A port's value as the Turtle decimal of the parameter value it carries (the exact double, not
// the float it becomes in the port).
std::string PortDecimal(const Lv2ControlPort& port, double paramValue)
{
    return port.isEnable ? Decimal(PortValueFromParam(port, paramValue)) : Decimal(paramValue);
}

std::string Uri(const std::string& uri)
{
    return "<" + uri + ">";
}

// The units vocabulary's term for a parameter's unit label; "" for a parameter without unit.
bool UnitTerm(const char* label, std::string& term)
{
    static const struct
    {
        const char* label;
        const char* term;
    } kUnits[] = {{"%", "units:pc"}, {"dB", "units:db"}, {"ms", "units:ms"},
                  {"s", "units:s"},  {"Hz", "units:hz"}, {"kHz", "units:khz"}};
    term.clear();
    if (label[0] == 0)
        return true;
    for (const auto& unit : kUnits)
        if (std::strcmp(unit.label, label) == 0)
        {
            term = unit.term;
            return true;
        }
    return false;
}

std::string PresetUri(const char* pluginUri, const char* presetName, int32_t index)
{
    char symbol[kPortSymbolSize];
    SymbolFromName(presetName, index, symbol);
    return std::string(pluginUri) + "#preset_" + symbol;
}

std::string AudioPortTurtle(const char* direction, uint32_t index, const Lv2AudioPort& port)
{
    return "[\n        a lv2:" + std::string(direction) + ", lv2:AudioPort ;\n        lv2:index " +
           std::to_string(index) + " ;\n        lv2:symbol " + Quoted(port.symbol) + " ;\n        lv2:name " +
           Quoted(port.name) + "\n    ]";
}

bool ControlPortTurtle(const IEffectParam& param, const Lv2ControlPort& port, uint32_t index,
                       std::string& turtle, std::string& error)
{
    std::string unit;
    if (!UnitTerm(param.Label(), unit))
    {
        error = std::string("parameter ") + param.Name() + ": no LV2 unit for \"" + param.Label() + "\"";
        return false;
    }
    turtle = "[\n        a lv2:InputPort, lv2:ControlPort ;\n        lv2:index " + std::to_string(index) +
             " ;\n        lv2:symbol " + Quoted(port.symbol) + " ;\n        lv2:name " + Quoted(port.name) +
             " ;\n";
    if (port.isEnable)
        turtle += "        lv2:designation lv2:enabled ;\n";
    if (param.Kind() == ParamKind::Bool)
        turtle += "        lv2:portProperty lv2:toggled ;\n";
    turtle += "        lv2:default " + PortDecimal(port, param.Value()) + " ;\n";
    if (param.Kind() == ParamKind::Bool)
        turtle += "        lv2:minimum 0.0 ;\n        lv2:maximum 1.0";
    else
        turtle +=
            "        lv2:minimum " + Decimal(param.Min()) + " ;\n        lv2:maximum " + Decimal(param.Max());
    // Hosts that step a control move it by the parameter's own step.
    const double steps = (param.Max() - param.Min()) / param.Step();
    if (param.Kind() != ParamKind::Bool && param.Step() > 0.0 && std::fabs(steps - std::round(steps)) < 1e-9)
        turtle +=
            " ;\n        pprops:rangeSteps " + std::to_string(static_cast<long long>(std::round(steps)) + 1);
    if (!unit.empty())
        turtle += " ;\n        units:unit " + unit;
    turtle += "\n    ]";
    return true;
}
} // namespace

std::string StateKeyUri(const char* pluginUri, const char* paramSymbol)
{
    return std::string(pluginUri) + "#" + paramSymbol;
}

std::string ManifestTurtle(const IEffectBase& effect, const Lv2BundleNames& names)
{
    std::string turtle = kPrefixes;
    turtle += Uri(names.uri) + "\n    a lv2:Plugin ;\n    lv2:binary " + Uri(names.binary) +
              " ;\n    rdfs:seeAlso " + Uri(names.pluginFile) + " .\n";
    for (int32_t i = 0; i < effect.PresetCount(); ++i)
    {
        if (!effect.PresetAt(i)->initialized)
            continue;
        turtle += "\n" + Uri(PresetUri(names.uri, effect.PresetName(i), i)) +
                  "\n    a pset:Preset ;\n    lv2:appliesTo " + Uri(names.uri) + " ;\n    rdfs:label " +
                  Quoted(effect.PresetName(i)) + " ;\n    rdfs:seeAlso " + Uri(names.presetsFile) + " .\n";
    }
    return turtle;
}

bool PluginTurtle(const IEffectBase& effect, const Lv2PortLayout& layout, const Lv2BundleNames& names,
                  std::string& turtle, std::string& error)
{
    std::set<std::string> symbols{"latency"};
    const int32_t version = effect.Version();
    turtle = kPrefixes;
    turtle += Uri(names.uri) + "\n    a lv2:Plugin, " + names.pluginClass + ", doap:Project ;\n";
    turtle += "    doap:name " + Quoted(effect.EffectName()) + " ;\n";
    turtle += "    doap:maintainer [\n        foaf:name " + Quoted(effect.MakerName()) +
              " ;\n        foaf:homepage " + Uri(names.makerPage) + "\n    ] ;\n";
    turtle += "    lv2:minorVersion " + std::to_string((version >> 8) & 0xFF) + " ;\n";
    turtle += "    lv2:microVersion " + std::to_string(version & 0xFF) + " ;\n";
    turtle +=
        "    rdfs:comment " +
        Quoted("Stereo compressor with a linked RMS side chain and a fixed 8:1 ratio. This LV2 build has "
               "no editor window of its own: hosts show their generic controls.") +
        " ;\n";
    turtle += "    lv2:optionalFeature lv2:hardRTCapable, urid:map, opts:options ;\n";
    turtle += "    opts:supportedOption bufsz:maxBlockLength ;\n";
    turtle += "    lv2:extensionData state:interface ;\n";
    turtle += "    lv2:port ";

    std::string ports;
    auto add = [&](const std::string& port, const char* symbol)
    {
        if (!symbols.insert(symbol).second)
        {
            error = std::string("two ports with the symbol \"") + symbol + "\"";
            return false;
        }
        ports += (ports.empty() ? "" : " , ") + port;
        return true;
    };
    for (uint32_t i = 0; i < layout.AudioInputCount(); ++i)
        if (!add(AudioPortTurtle("InputPort", layout.FirstAudioInput() + i, layout.AudioInput(i)),
                 layout.AudioInput(i).symbol))
            return false;
    for (uint32_t i = 0; i < layout.AudioOutputCount(); ++i)
        if (!add(AudioPortTurtle("OutputPort", layout.FirstAudioOutput() + i, layout.AudioOutput(i)),
                 layout.AudioOutput(i).symbol))
            return false;
    for (uint32_t i = 0; i < layout.ControlCount(); ++i)
    {
        const Lv2ControlPort& port = layout.Control(i);
        std::string text;
        if (!ControlPortTurtle(*effect.ParamAt(port.param), port, layout.FirstControl() + i, text, error) ||
            !add(text, port.symbol))
            return false;
    }
    ports +=
        " , [\n        a lv2:OutputPort, lv2:ControlPort ;\n        lv2:index " +
        std::to_string(layout.LatencyPort()) +
        " ;\n        lv2:symbol \"latency\" ;\n        lv2:name \"Latency\" ;\n"
        "        lv2:designation lv2:latency ;\n        lv2:portProperty lv2:integer, pprops:notOnGUI ;\n"
        "        lv2:minimum 0 ;\n        lv2:maximum 192000 ;\n        units:unit units:frame\n    ]";
    turtle += ports + " .\n";

    // The state holds each parameter's exact value under a property of its own.
    std::set<std::string> keys;
    for (uint32_t c = 0; c < layout.ControlCount(); ++c)
    {
        const Lv2ControlPort& port = layout.Control(c);
        if (!keys.insert(port.paramSymbol).second)
        {
            error = std::string("two parameters with the symbol \"") + port.paramSymbol + "\"";
            return false;
        }
        turtle += "\n" + Uri(StateKeyUri(names.uri, port.paramSymbol)) +
                  "\n    a lv2:Parameter ;\n    rdfs:label " + Quoted(effect.ParamAt(port.param)->Name()) +
                  " ;\n    rdfs:range atom:Double .\n";
    }
    return true;
}

std::string PresetsTurtle(IEffectBase& effect, const Lv2PortLayout& layout, const Lv2BundleNames& names)
{
    std::string turtle = kPrefixes;
    for (int32_t i = 0; i < effect.PresetCount(); ++i)
    {
        if (!effect.PresetAt(i)->initialized || !effect.LoadPreset(i))
            continue;
        turtle += Uri(PresetUri(names.uri, effect.PresetName(i), i)) +
                  "\n    a pset:Preset ;\n    lv2:appliesTo " + Uri(names.uri) + " ;\n    rdfs:label " +
                  Quoted(effect.PresetName(i)) + " ;\n    lv2:port ";
        // Port values for every host, and the exact values as state for hosts that restore it.
        std::string ports;
        std::string state;
        for (uint32_t c = 0; c < layout.ControlCount(); ++c)
        {
            const Lv2ControlPort& port = layout.Control(c);
            const IEffectParam& param = *effect.ParamAt(port.param);
            ports += std::string(c == 0 ? "" : " , ") + "[\n        lv2:symbol " + Quoted(port.symbol) +
                     " ;\n        pset:value " + PortDecimal(port, param.Value()) + "\n    ]";
            state += std::string(c == 0 ? "" : " ;\n") + "        " +
                     Uri(StateKeyUri(names.uri, port.paramSymbol)) + " \"" + Decimal(param.Value()) +
                     "\"^^xsd:double";
        }
        turtle += ports + " ;\n    state:state [\n" + state + "\n    ] .\n\n";
    }
    return turtle;
}
