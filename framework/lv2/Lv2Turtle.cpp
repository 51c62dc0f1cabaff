#include "Lv2Turtle.h"

#include "Lv2PortValue.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

namespace
{
struct Prefix
{
    const char* name;
    const char* iri;
};
const Prefix kPrefixes[] = {
    {"atom", "http://lv2plug.in/ns/ext/atom#"},
    {"bufsz", "http://lv2plug.in/ns/ext/buf-size#"},
    {"doap", "http://usefulinc.com/ns/doap#"},
    {"foaf", "http://xmlns.com/foaf/0.1/"},
    {"lv2", "http://lv2plug.in/ns/lv2core#"},
    {"opts", "http://lv2plug.in/ns/ext/options#"},
    {"pg", "http://lv2plug.in/ns/ext/port-groups#"},
    {"pprops", "http://lv2plug.in/ns/ext/port-props#"},
    {"pset", "http://lv2plug.in/ns/ext/presets#"},
    {"rdf", "http://www.w3.org/1999/02/22-rdf-syntax-ns#"},
    {"rdfs", "http://www.w3.org/2000/01/rdf-schema#"},
    {"state", "http://lv2plug.in/ns/ext/state#"},
    {"ui", "http://lv2plug.in/ns/extensions/ui#"},
    {"units", "http://lv2plug.in/ns/extensions/units#"},
    {"urid", "http://lv2plug.in/ns/ext/urid#"},
    {"xsd", "http://www.w3.org/2001/XMLSchema#"},
};

const Prefix* FindPrefix(const std::string& body, size_t at, size_t end)
{
    for (const Prefix& prefix : kPrefixes)
        if (body.compare(at, end - at, prefix.name) == 0)
            return &prefix;
    return nullptr;
}

bool IsNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
}

// The document as hosts read it: every prefixed name written out as the full IRI it stands for,
// and no line indented. Hosts parse the manifest and the plug-in's file whenever they scan or
// instantiate the plug-in; the parser looks up and copies every prefixed name it meets, which
// costs it more than reading the longer IRI, and skipping indentation is work too. The generator
// writes prefixed names (a prefix:local after a delimiter, outside literals and IRIs) so that
// its own code stays readable.
std::string ForHosts(const std::string& body)
{
    std::string turtle;
    turtle.reserve(body.size() * 2);
    bool lineStart = true;
    for (size_t i = 0; i < body.size();)
    {
        const char c = body[i];
        if (lineStart && c == ' ')
        {
            ++i;
            continue;
        }
        lineStart = c == '\n';
        if (c == '"' || c == '<')
        {
            // A literal (escapes included) or an IRI, copied as it is.
            const char close = c == '"' ? '"' : '>';
            size_t end = i + 1;
            while (end < body.size() && body[end] != close)
                end += body[end] == '\\' ? 2 : 1;
            end = std::min(end + 1, body.size());
            turtle.append(body, i, end - i);
            i = end;
            continue;
        }
        if (std::isalpha(static_cast<unsigned char>(c)) && (i == 0 || !IsNameChar(body[i - 1])))
        {
            size_t colon = i;
            while (colon < body.size() && IsNameChar(body[colon]))
                ++colon;
            const Prefix* prefix =
                colon < body.size() && body[colon] == ':' ? FindPrefix(body, i, colon) : nullptr;
            if (prefix)
            {
                size_t end = colon + 1;
                while (end < body.size() && IsNameChar(body[end]))
                    ++end;
                turtle += '<';
                turtle += prefix->iri;
                turtle.append(body, colon + 1, end - colon - 1);
                turtle += '>';
                i = end;
                continue;
            }
            turtle.append(body, i, colon - i);
            i = colon;
            continue;
        }
        turtle += c;
        ++i;
    }
    return turtle;
}

std::string Decimal(double value)
{
    // WriteShortestDecimal asks for at least 32 bytes.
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
    // A Bypass of 0 is written as 1.0 on the enable port.
    return port.isEnable ? Decimal(PortValueFromParam(port, paramValue)) : Decimal(paramValue);
}

// Nothing is escaped here, so the text must already be valid inside angle brackets. A bare file
// name works as a reference relative to the document.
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
    // The match is exact and case-sensitive. An unknown label returns false, which makes
    // PluginTurtle fail instead of describing the port without its unit.
    for (const auto& unit : kUnits)
        if (std::strcmp(unit.label, label) == 0)
        {
            term = unit.term;
            return true;
        }
    return false;
}

// The manifest and the presets document must name a preset identically, so both call this with the
// same name and index. "Warm Bus" ends in "#preset_warm_bus"; the "preset_" part keeps it apart
// from the state key of a parameter with the same name.
std::string PresetUri(const char* pluginUri, const char* presetName, int32_t index)
{
    char symbol[kPortSymbolSize];
    SymbolFromName(presetName, index, symbol);
    return std::string(pluginUri) + "#preset_" + symbol;
}

// The stereo groups of the main input and output: hosts that give a plug-in one pad or bus per
// group (GStreamer's lv2 element among them) see one two-channel pad each way instead of four
// single channels.
std::string MainGroupUri(const char* pluginUri, bool isInput)
{
    return std::string(pluginUri) + (isInput ? "#main_in" : "#main_out");
}

std::string AudioPortTurtle(const char* direction, uint32_t index, const Lv2AudioPort& port,
                            const std::string& group, uint32_t channel, uint32_t channelCount)
{
    std::string turtle = "[\n        a lv2:" + std::string(direction) +
                         ", lv2:AudioPort ;\n        lv2:index " + std::to_string(index) +
                         " ;\n        lv2:symbol " + Quoted(port.symbol) + " ;\n        lv2:name " +
                         Quoted(port.name);
    if (port.isSideChain)
        turtle += " ;\n        lv2:portProperty lv2:isSideChain";
    if (channelCount == 2)
        turtle += " ;\n        pg:group " + Uri(group) + " ;\n        lv2:designation " +
                  (channel == 0 ? "pg:left" : "pg:right");
    return turtle + "\n    ]";
}

// The side chain's stereo group: an input group of its own that is the side chain of the main
// input group, so hosts offer it as the plug-in's key input rather than as more main inputs.
std::string SideChainGroupUri(const char* pluginUri)
{
    return std::string(pluginUri) + "#sidechain_in";
}

std::string SideChainGroupTurtle(const std::string& group, const std::string& mainInputGroup)
{
    return "\n" + Uri(group) +
           "\n    a pg:StereoGroup, pg:InputGroup ;\n    lv2:symbol \"sidechain_in\" ;\n" +
           "    rdfs:label \"Side Chain\" ;\n    pg:sideChainOf " + Uri(mainInputGroup) + " .\n";
}

std::string GroupTurtle(const std::string& group, bool isInput)
{
    return "\n" + Uri(group) + "\n    a pg:StereoGroup, " + (isInput ? "pg:InputGroup" : "pg:OutputGroup") +
           " ;\n    lv2:symbol " + Quoted(isInput ? "main_in" : "main_out") + " ;\n    rdfs:label " +
           Quoted(isInput ? "Input" : "Output") + " .\n";
}

// The default is what the port reads before the first block (silence, no reduction): a host that
// shows or forwards an output port before running the plug-in starts it there.
std::string MeterPortTurtle(const Lv2MeterPort& port, uint32_t index)
{
    const bool isPeak = port.kind == MeterKind::Peak;
    return "[\n        a lv2:OutputPort, lv2:ControlPort ;\n        lv2:index " + std::to_string(index) +
           " ;\n        lv2:symbol " + Quoted(port.symbol) + " ;\n        lv2:name " + Quoted(port.name) +
           " ;\n        lv2:default " + Decimal(isPeak ? kMeterFloorDb : 0.0) + " ;\n        lv2:minimum " +
           Decimal(kMeterFloorDb) + " ;\n        lv2:maximum " + Decimal(isPeak ? kPeakCeilingDb : 0.0) +
           " ;\n        units:unit units:db\n    ]";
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
    // A switch with texts of its own: generic UIs show them (the enable port is a plain toggle).
    const bool ownTexts =
        param.Kind() == ParamKind::Bool && !port.isEnable &&
        (std::strcmp(param.DisplayTextFor(0), "off") != 0 || std::strcmp(param.DisplayTextFor(1), "on") != 0);
    if (ownTexts)
        turtle += "        lv2:scalePoint [ rdfs:label " + Quoted(param.DisplayTextFor(0)) +
                  " ; rdf:value 0 ] , [ rdfs:label " + Quoted(param.DisplayTextFor(1)) +
                  " ; rdf:value 1 ] ;\n";
    // A two-state port's values are the integers 0 and 1 (the range lv2:enabled has), which
    // every host also reads as a number; a Turtle true would not be.
    if (param.Kind() == ParamKind::Bool)
        turtle += "        lv2:default " +
                  std::string(PortValueFromParam(port, param.Value()) >= 0.5f ? "1" : "0") +
                  " ;\n        lv2:minimum 0 ;\n        lv2:maximum 1";
    else
        turtle += "        lv2:default " + PortDecimal(port, param.Value()) + " ;\n        lv2:minimum " +
                  Decimal(param.Min()) + " ;\n        lv2:maximum " + Decimal(param.Max());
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

std::string UiUriOf(const char* pluginUri)
{
    return std::string(pluginUri) + "#ui";
}

Lv2Version Lv2VersionOf(int32_t packed)
{
    const int32_t major = packed >> 16;
    const int32_t minor = (packed >> 8) & 0xFF;
    const int32_t patch = packed & 0xFF;
    return {1000 * major + minor, 2 * patch};
}

std::string StateKeyUri(const char* pluginUri, const char* paramSymbol)
{
    return std::string(pluginUri) + "#" + paramSymbol;
}

std::string ManifestTurtle(const IEffectBase& effect, const Lv2BundleNames& names)
{
    std::string turtle = Uri(names.uri) + "\n    a lv2:Plugin ;\n    lv2:binary " + Uri(names.binary) +
                         " ;\n    rdfs:seeAlso " + Uri(names.pluginFile) + " .\n";
    // Each preset as the presets vocabulary lists it: what it is, what it applies to and where it
    // is described. Its label and values are in the presets' file, which hosts read only when
    // they list or load presets (they load a preset's resource before they read its label).
    for (int32_t i = 0; i < effect.PresetCount(); ++i)
    {
        if (!effect.PresetAt(i)->initialized)
            continue;
        turtle += "\n" + Uri(PresetUri(names.uri, effect.PresetName(i), i)) +
                  "\n    a pset:Preset ;\n    lv2:appliesTo " + Uri(names.uri) + " ;\n    rdfs:seeAlso " +
                  Uri(names.presetsFile) + " .\n";
    }
    if (names.uiBinary && names.uiFile)
        turtle += "\n" + Uri(UiUriOf(names.uri)) + "\n    a ui:X11UI ;\n    ui:binary " +
                  Uri(names.uiBinary) + " ;\n    rdfs:seeAlso " + Uri(names.uiFile) + " .\n";
    return ForHosts(turtle);
}

bool PluginTurtle(const IEffectBase& effect, const Lv2PortLayout& layout, const Lv2BundleNames& names,
                  std::string& turtle, std::string& error)
{
    std::set<std::string> symbols{"latency"};
    const Lv2Version version = Lv2VersionOf(effect.Version());
    const bool isStereo = layout.MainAudioInputCount() == 2 && layout.AudioOutputCount() == 2;
    const bool stereoKey = isStereo && layout.SideChainInputCount() == 2;
    std::string maintainer = "[\n        foaf:name " + Quoted(effect.MakerName()) +
                             " ;\n        foaf:homepage " + Uri(names.makerPage);
    if (names.makerEmail && names.makerEmail[0] != 0)
        maintainer += " ;\n        foaf:mbox " + Uri(std::string("mailto:") + names.makerEmail);
    maintainer += "\n    ]";
    const std::string project = std::string(names.uri) + "#project";
    // The maintainer is the project's: lilv (and the hosts built on it) read a plug-in's author
    // from its project when the plug-in names none, so naming it twice would only be parsed twice.
    turtle = Uri(names.uri) + "\n    a lv2:Plugin, " + names.pluginClass + " ;\n";
    turtle += "    doap:name " + Quoted(effect.EffectName()) + " ;\n";
    turtle += "    doap:shortdesc " +
              Quoted(effect.Description().summary ? effect.Description().summary : "") + " ;\n";
    if (names.license && names.license[0] != 0)
        turtle += "    doap:license " + Uri(names.license) + " ;\n";
    turtle += "    lv2:project " + Uri(project) + " ;\n";
    turtle += "    lv2:minorVersion " + std::to_string(version.minor) + " ;\n";
    turtle += "    lv2:microVersion " + std::to_string(version.micro) + " ;\n";
    turtle += "    rdfs:comment " + Quoted(effect.Description().comment ? effect.Description().comment : "") +
              " ;\n";
    if (names.uiBinary && names.uiFile)
        turtle += "    ui:ui " + Uri(UiUriOf(names.uri)) + " ;\n";
    if (isStereo)
        turtle += "    pg:mainInput " + Uri(MainGroupUri(names.uri, true)) + " ;\n    pg:mainOutput " +
                  Uri(MainGroupUri(names.uri, false)) + " ;\n";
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
    const std::string inputGroup = MainGroupUri(names.uri, true);
    const std::string outputGroup = MainGroupUri(names.uri, false);
    const std::string sideChainGroup = SideChainGroupUri(names.uri);
    auto addInput = [&](uint32_t i)
    {
        const Lv2AudioPort& port = layout.AudioInput(i);
        const bool key = port.isSideChain;
        const uint32_t channel = key ? i - layout.MainAudioInputCount() : i;
        const bool grouped = key ? stereoKey : isStereo;
        return add(AudioPortTurtle("InputPort", layout.AudioInputPort(i), port,
                                   key ? sideChainGroup : inputGroup, channel, grouped ? 2 : 0),
                   port.symbol);
    };
    auto addControl = [&](uint32_t i)
    {
        const Lv2ControlPort& port = layout.Control(i);
        std::string text;
        return ControlPortTurtle(*effect.ParamAt(port.param), port, layout.ControlPort(i), text, error) &&
               add(text, port.symbol);
    };
    for (uint32_t i = 0; i < layout.MainAudioInputCount(); ++i)
        if (!addInput(i))
            return false;
    for (uint32_t i = 0; i < layout.AudioOutputCount(); ++i)
        if (!add(AudioPortTurtle("OutputPort", layout.FirstAudioOutput() + i, layout.AudioOutput(i),
                                 outputGroup, i, isStereo ? 2 : 0),
                 layout.AudioOutput(i).symbol))
            return false;
    for (uint32_t i = 0; i < layout.LeadingControlCount(); ++i)
        if (!addControl(i))
            return false;
    ports +=
        " , [\n        a lv2:OutputPort, lv2:ControlPort ;\n        lv2:index " +
        std::to_string(layout.LatencyPort()) +
        " ;\n        lv2:symbol \"latency\" ;\n        lv2:name \"Latency\" ;\n"
        "        lv2:designation lv2:latency ;\n        lv2:portProperty lv2:integer, pprops:notOnGUI ;\n"
        "        lv2:minimum 0 ;\n        lv2:maximum 192000 ;\n        units:unit units:frame\n    ]";
    for (uint32_t i = 0; i < layout.MeterCount(); ++i)
        if (!add(MeterPortTurtle(layout.Meter(i), layout.FirstMeter() + i), layout.Meter(i).symbol))
            return false;
    for (uint32_t i = layout.MainAudioInputCount(); i < layout.AudioInputCount(); ++i)
        if (!addInput(i))
            return false;
    for (uint32_t i = layout.LeadingControlCount(); i < layout.ControlCount(); ++i)
        if (!addControl(i))
            return false;
    turtle += ports + " .\n";
    if (isStereo)
        turtle += GroupTurtle(inputGroup, true) + GroupTurtle(outputGroup, false);
    if (stereoKey)
        turtle += SideChainGroupTurtle(sideChainGroup, inputGroup);
    turtle += "\n" + Uri(project) + "\n    a doap:Project ;\n    doap:name " + Quoted(effect.EffectName()) +
              " ;\n    doap:maintainer " + maintainer + " .\n";

    // The state holds each parameter's exact value under a property of its own (declared in the
    // presets' file, beside the states that use them).
    std::set<std::string> keys;
    for (uint32_t c = 0; c < layout.ControlCount(); ++c)
    {
        const Lv2ControlPort& port = layout.Control(c);
        if (!keys.insert(port.paramSymbol).second)
        {
            error = std::string("two parameters with the symbol \"") + port.paramSymbol + "\"";
            return false;
        }
    }
    turtle = ForHosts(turtle);
    return true;
}

std::string PresetsTurtle(IEffectBase& effect, const Lv2PortLayout& layout, const Lv2BundleNames& names)
{
    std::string turtle;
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
    // The state's properties: one per parameter, holding its exact value.
    for (uint32_t c = 0; c < layout.ControlCount(); ++c)
    {
        const Lv2ControlPort& port = layout.Control(c);
        turtle += Uri(StateKeyUri(names.uri, port.paramSymbol)) + "\n    a lv2:Parameter ;\n    rdfs:label " +
                  Quoted(effect.ParamAt(port.param)->Name()) + " ;\n    rdfs:range atom:Double .\n\n";
    }
    return ForHosts(turtle);
}

std::string UiTurtle(const Lv2PortLayout& layout, const Lv2BundleNames& names)
{
    if (!names.uiBinary)
        return "";
    // The UI embeds itself in the host's window and needs nothing else of it: no access to the
    // plug-in instance, so the host may run the audio in another process. The meter ports are
    // the ones it must hear of; hosts send the input ports' values anyway.
    std::string turtle = Uri(UiUriOf(names.uri)) + "\n    a ui:X11UI ;\n    ui:binary " +
                         Uri(names.uiBinary) +
                         " ;\n    lv2:requiredFeature ui:parent ;\n"
                         "    lv2:optionalFeature ui:resize, ui:touch, ui:idleInterface ;\n"
                         "    lv2:extensionData ui:idleInterface";
    for (uint32_t i = 0; i < layout.MeterCount(); ++i)
        turtle += std::string(i == 0 ? " ;\n    ui:portNotification " : " , ") + "[\n        ui:plugin " +
                  Uri(names.uri) + " ;\n        lv2:symbol " + Quoted(layout.Meter(i).symbol) +
                  " ;\n        ui:protocol ui:floatProtocol\n    ]";
    return ForHosts(turtle + " .\n");
}
