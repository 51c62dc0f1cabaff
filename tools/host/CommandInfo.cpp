// gravlen-host info PLUGIN: everything the plug-in tells a host about itself (the VST 2 listing
// here; the other formats' in their own files).
#include "CommandLine.h"
#include "Commands.h"
#include "FormatInfo.h"
#include "HostedPlugin.h"
#include "ParameterTools.h"
#include "PluginInstance.h"

#include <cstdio>
#include <string>

namespace host
{
namespace
{

// Maps a VST 2 plug-in category to text by position, so the table must keep the order of the
// numeric values: 1 is "Effect" and 11 is "Generator". The value comes from the plug-in, so both
// ends are checked before indexing; -1 and 12 both give "?".
const char* CategoryName(intptr_t category)
{
    static const char* const kNames[] = {"Unknown",     "Effect",         "Synth",  "Analysis",
                                         "Mastering",   "Spacializer",    "RoomFx", "SurroundFx",
                                         "Restoration", "OfflineProcess", "Shell",  "Generator"};
    if (category >= 0 && category < static_cast<intptr_t>(sizeof(kNames) / sizeof(kNames[0])))
        return kNames[category];
    return "?";
}

// Collects the names of the set bits, then adds whatever the table does not cover as one
// hexadecimal number. For example, 0x4011 gives "HasEditor CanReplacing 0x4000", and 0 gives
// "none".
std::string DecodeFlags(int32_t flags)
{
    struct Flag
    {
        int32_t bit;
        const char* name;
    };
    static const Flag kFlags[] = {
        {effFlagsHasEditor, "HasEditor"},
        {effFlagsHasClip, "HasClip"},
        {effFlagsHasVu, "HasVu"},
        {effFlagsCanMono, "CanMono"},
        {effFlagsCanReplacing, "CanReplacing"},
        {effFlagsProgramChunks, "ProgramChunks"},
        {effFlagsIsSynth, "IsSynth"},
        {effFlagsNoSoundInStop, "NoSoundInStop"},
        {effFlagsExtIsAsync, "ExtIsAsync"},
        {effFlagsExtHasBuffer, "ExtHasBuffer"},
        {effFlagsCanDoubleReplacing, "CanDoubleReplacing"},
    };
    std::string text;
    int32_t known = 0;
    for (const Flag& flag : kFlags)
    {
        // Gathered for each table entry, set or not, so that ~known below leaves exactly the bits
        // without a name. A new table row needs no other change.
        known |= flag.bit;
        if ((flags & flag.bit) != 0)
            text += std::string(text.empty() ? "" : " ") + flag.name;
    }
    if ((flags & ~known) != 0)
    {
        char rest[32];
        std::snprintf(rest, sizeof(rest), "%s0x%X", text.empty() ? "" : " ",
                      static_cast<unsigned>(flags & ~known));
        text += rest;
    }
    return text.empty() ? "none" : text;
}

// A four-character code as text when all four characters are printable, else "????".
std::string FourChars(int32_t code)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        // The top byte comes first, so 0x56737450 reads "VstP". The unsigned cast keeps the shift
        // free of sign extension. Each unprintable byte is replaced on its own: 0x41420043 gives
        // "AB?C".
        const char c = static_cast<char>((static_cast<uint32_t>(code) >> shift) & 0xFF);
        text += (c >= 32 && c < 127) ? c : '?';
    }
    return text;
}

// Asks the plug-in about each pin through the given opcode, with the pin number as the index
// argument. The same loop serves inputs and outputs; only the opcode, count and title differ.
void PrintPins(PluginInstance& instance, int32_t opcode, int32_t count, const char* title)
{
    for (int32_t i = 0; i < ListedCount(count); ++i)
    {
        // Zeroed for each pin, so fields the plug-in leaves alone read as empty and do not carry
        // over from the pin before. A zero result means that the plug-in described nothing, and
        // the pin is left out.
        VstPinProperties pin = {};
        if (instance.Dispatch(opcode, i, 0, &pin) == 0)
            continue;
        // The plug-in may fill the whole label without a terminator; %s would then read past the
        // array.
        pin.label[sizeof(pin.label) - 1] = 0;
        std::printf("  %s %d: \"%s\"%s%s\n", title, i, pin.label,
                    (pin.flags & kVstPinIsActive) ? " active" : "",
                    (pin.flags & kVstPinIsStereo) ? " stereo" : "");
    }
}

} // namespace

int PrintVst2Info(const std::string& path, PluginInstance& plugin)
{
    PluginInstance* instance = &plugin;
    AEffect* effect = instance->Effect();
    std::printf("Plug-in            %s\n", path.c_str());
    std::printf("Entry point        %s\n", instance->Module().EntryName());
    std::printf("Magic              0x%08X (%s)\n", static_cast<unsigned>(effect->magic),
                FourChars(effect->magic).c_str());
    std::printf("Unique ID          '%s' (%d, 0x%08X)\n", FourChars(effect->uniqueID).c_str(),
                effect->uniqueID, static_cast<unsigned>(effect->uniqueID));
    std::printf("Version            %d\n", effect->version);
    std::printf("Inputs             %d\n", effect->numInputs);
    std::printf("Outputs            %d\n", effect->numOutputs);
    std::printf("Parameters         %d\n", effect->numParams);
    std::printf("Programs           %d\n", effect->numPrograms);
    std::printf("Flags              0x%X (%s)\n", static_cast<unsigned>(effect->flags),
                DecodeFlags(effect->flags).c_str());
    std::printf("Initial delay      %d samples\n", effect->initialDelay);

    instance->Open();
    const intptr_t category = instance->Dispatch(effGetPlugCategory);
    std::printf("Effect name        %s\n", instance->DispatchText(effGetEffectName).c_str());
    std::printf("Vendor             %s\n", instance->DispatchText(effGetVendorString).c_str());
    std::printf("Product            %s\n", instance->DispatchText(effGetProductString).c_str());
    std::printf("Vendor version     %lld\n", static_cast<long long>(instance->Dispatch(effGetVendorVersion)));
    std::printf("VST version        %lld\n", static_cast<long long>(instance->Dispatch(effGetVstVersion)));
    std::printf("Category           %lld (%s)\n", static_cast<long long>(category), CategoryName(category));
    if (effect->initialDelay != 0)
        std::printf("Latency            %d samples after open\n", effect->initialDelay);
    const intptr_t tail = instance->Dispatch(effGetTailSize);
    std::printf("Tail size          %lld\n", static_cast<long long>(tail));

    std::printf("Pins\n");
    PrintPins(*instance, effGetInputProperties, effect->numInputs, "input");
    PrintPins(*instance, effGetOutputProperties, effect->numOutputs, "output");

    std::printf("Parameters (index, name, display, label, normalized)\n");
    for (int32_t i = 0; i < ListedCount(effect->numParams); ++i)
    {
        std::printf("  %3d  %-24s %-16s %-8s %.6f\n", i, instance->ParameterName(i).c_str(),
                    instance->ParameterDisplay(i).c_str(), instance->ParameterLabel(i).c_str(),
                    static_cast<double>(instance->GetParameter(i)));
    }
    std::printf("Programs (current %lld)\n", static_cast<long long>(instance->Dispatch(effGetProgram)));
    const std::vector<std::string> names = ProgramNames(*instance);
    for (size_t i = 0; i < names.size(); ++i)
        std::printf("  %3zu  %s\n", i, names[i].c_str());
    if (effect->numParams > kMaxListedItems || effect->numPrograms > kMaxListedItems)
        std::printf("(only the first %d parameters and programs are listed)\n", kMaxListedItems);
    instance->Close();
    return kExitOk;
}

int RunInfo(const std::vector<std::string>& args)
{
    ParsedArgs parsed;
    std::string error;
    if (!parsed.Parse(args, {}, error) || parsed.Positional().size() != 1)
    {
        std::fprintf(stderr, "gravlen-host info: %s\nusage: gravlen-host info PLUGIN\n",
                     error.empty() ? "expected one plug-in" : error.c_str());
        return kExitUsage;
    }
    std::unique_ptr<HostedPlugin> plugin = HostedPlugin::Load(parsed.Positional()[0], error);
    if (!plugin)
    {
        std::fprintf(stderr, "gravlen-host: %s\n", error.c_str());
        return kExitFailure;
    }
    return plugin->PrintInfo();
}

} // namespace host
