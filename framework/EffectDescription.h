#pragma once
// What an effect says about itself, in one place that every format adapter reads: its names and
// ids per format, its category, and its parameter table. The framework defines the shapes; the
// effect (plugin/) fills them in, so no product fact lives in the framework.
//
// The ids and symbols are a promise to saved sessions and projects: once shipped, a parameter's
// symbol and id never change, and neither do the effect's ids.
#include "IEffectParam.h"
#include "MeterOutputs.h"

#include <cstdint>

// Packs four characters into a code, the first character in the most significant byte.
constexpr int32_t FourCharCode(const char (&code)[5])
{
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint8_t>(code[0])) << 24) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 16) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 8) |
                                static_cast<uint32_t>(static_cast<uint8_t>(code[3])));
}

// Packs a version: major in bits 16 and up, minor in bits 8-15, bugfix in bits 0-7.
constexpr int32_t PackVersion(int32_t major, int32_t minor, int32_t bugfix)
{
    return (major << 16) | ((minor & 0xFF) << 8) | (bugfix & 0xFF);
}

// Flags of one parameter row.
enum ParameterFlag : uint32_t
{
    kParameterAutomatable = 1u << 0,
    kParameterStepped = 1u << 1,  // takes only whole steps (a switch or a list)
    kParameterIsBypass = 1u << 2, // the effect's bypass; hosts' own bypass buttons may drive it
};

// One row of the parameter table. The row's place in the table is its index inside the plug-in.
struct ParameterDescription
{
    const char* name;   // display name ("Compress")
    const char* symbol; // stable, lower case, [a-z0-9_] ("compress"): LV2 state keys, port symbols
    uint32_t id;        // stable numeric id: VST 2 index, VST 3 ParamID, CLAP clap_id
    ParamKind kind;
    double defaultValue; // in the parameter's unit
    double minValue;
    double maxValue;
    double step;
    const char* unit; // "%", "dB", "" for none
    double shape;     // normalized-to-real curve exponent (1 is linear)
    uint32_t flags;   // ParameterFlag bits
    // A two-state parameter's texts for off and on, in this order; null for "off" and "on".
    const char* const* valueTexts = nullptr;
};

// Everything the plug-in base is built from (IEffectBase's one constructor): the identity every
// format reports, the channel configurations, the number of presets, what the effect does, and
// the parameter table. The base keeps a copy; the texts and the table it points to must live
// as long as the effect.
struct EffectDescription
{
    const char* name;        // the effect's name, given to the host
    const char* vendor;      // the maker
    const char* productName; // a product name apart from the effect's name, "" for none
    const char* url;         // the maker's web address (the makerPageUrl build setting)
    const char* email;       // the maker's contact address
    const char* version;     // "1.0.1"
    int32_t versionPacked;   // major << 16 | minor << 8 | patch
    const char* category;    // a plain word for hosts that take one ("Dynamics")
    const char* summary;     // a few words on what it is, for a host's plug-in list
    const char* comment;     // one sentence more, for hosts that show a description

    // The construction list: the legal channel configurations as "inputs-outputs" pairs
    // separated by spaces ("1-1 2-2"), the number of presets, and three flags.
    const char* channels;
    int32_t presetCount;
    bool doesStateChunks; // false: the current preset is stored before the host switches presets
    bool isInstrument;    // the category hosts are told
    bool doesMidi;        // takes and sends MIDI (in VST 2, the only format that carries it here)

    // Per format.
    int32_t vst2UniqueId;            // four-character code
    int32_t vst2MakerId;             // four-character code
    const char* lv2Uri;              // under the maker's web address
    const char* lv2Class;            // "lv2:CompressorPlugin"
    uint8_t vst3ClassId[16];         // the component class id in the order hosts print it
    const char* vst3Subcategories;   // "Fx|Dynamics"
    const char* clapId;              // reverse domain ("com.example.plugin")
    const char* const* clapFeatures; // null-terminated list

    // One parameter per row, in index order. A description without a table (null) gives that
    // many blank parameters, which the effect defines itself.
    const ParameterDescription* parameters;
    int32_t parameterCount;
    int32_t bypassParameter; // index into parameters, -1 for none
    // The values a state holds that does not count them (the first state layout, StateReader):
    // the parameters the effect had when it began to write such states. Fixed for good once
    // states were saved; 0 for an effect that never wrote them (its states always count).
    int32_t valuesInUncountedStates;

    // The meters, outputs the audio side measures for every window of its blocks (MeterFeed); at most
    // kMaxMeterOutputs. Their symbols are as stable as the parameters'.
    const MeterDescription* meters = nullptr;
    int32_t meterCount = 0;
    // Input channels of an external side chain (a key: another signal the effect listens to),
    // beside the main inputs; 0 for none.
    int32_t sideChainChannels = 0;
};
