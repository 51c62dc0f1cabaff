#include "GravlenDescription.h"

#include "EffectFactory.h"
#include "GravlenIdentity.h"
#include "GravlenVersion.h"

#include <array>

#ifndef GRAVLEN_MAKER_PAGE_URL
#error "GRAVLEN_MAKER_PAGE_URL must name the maker's web address"
#endif
#ifndef GRAVLEN_MAKER_EMAIL
#error "GRAVLEN_MAKER_EMAIL must name the maker's contact address"
#endif
#ifndef GRAVLEN_MAKER_PAGE
#error "GRAVLEN_MAKER_PAGE must name the maker's web address without a trailing slash"
#endif

namespace
{
constexpr uint32_t kAutomatable = kParameterAutomatable;
constexpr uint32_t kSwitch = kParameterAutomatable | kParameterStepped;

const char* const kClapFeatures[] = {"audio-effect", "compressor", "stereo", nullptr};
const char* const kSideChainTexts[] = {"Internal", "External"};

// The id a VST 3 class replacing a VST 2 plug-in carries, in the order hosts print it: "VST", the
// four characters of the VST 2 unique id, then the lower-case name, zero-padded to 16 bytes.
// Hosts derive it from the VST 2 id themselves to swap one for the other.
constexpr std::array<uint8_t, 16> Vst2MigrationClassId(const char (&uniqueId)[5], const char* name)
{
    std::array<uint8_t, 16> id{'V', 'S', 'T'};
    for (int i = 0; i < 4; ++i)
        id[3 + i] = static_cast<uint8_t>(uniqueId[i]);
    for (int i = 7; i < 16 && *name; ++i, ++name)
        id[i] = static_cast<uint8_t>(*name >= 'A' && *name <= 'Z' ? *name - 'A' + 'a' : *name);
    return id;
}
constexpr std::array<uint8_t, 16> kVst3ClassId = Vst2MigrationClassId(GRAVLEN_VST2_UNIQUE_ID, GRAVLEN_NAME);
} // namespace

// The symbols are those LV2 sessions already hold as state keys; the ids are the VST 2 indices.
const ParameterDescription kGravlenParameters[kGravlenParamCount] = {
    {"Bypass", "bypass", kParamBypass, ParamKind::Bool, 0.0, 0.0, 1.0, 1.0, "", 1.0,
     kSwitch | kParameterIsBypass},
    {"Compress", "compress", kParamCompress, ParamKind::Double, 40.0, 0.0, 100.0, 1.0, "%", 1.0,
     kAutomatable},
    {"Mix", "mix", kParamMix, ParamKind::Double, 70.0, 0.0, 100.0, 1.0, "%", 1.0, kAutomatable},
    {"Input", "input", kParamInput, ParamKind::Double, 0.0, -24.0, 24.0, 0.1, "dB", 1.0, kAutomatable},
    {"MakeUp", "makeup", kParamMakeUp, ParamKind::Double, 0.0, -24.0, 24.0, 0.1, "dB", 1.0, kAutomatable},
    {"Side Chain", "sidechain", kParamSideChain, ParamKind::Bool, 0.0, 0.0, 1.0, 1.0, "", 1.0, kSwitch,
     kSideChainTexts},
};

// The output level of each channel, then the compressor's gain change as the reduction meter shows
// it (scaled by Mix).
const MeterDescription kGravlenMeters[kGravlenMeterCount] = {
    {"Peak Left", "peak_l", MeterKind::Peak},
    {"Peak Right", "peak_r", MeterKind::Peak},
    {"Gain Reduction", "reduction", MeterKind::GainReduction},
};

const EffectDescription& GravlenDescription()
{
    static const EffectDescription description = {
        .name = GRAVLEN_NAME,
        .vendor = GRAVLEN_VENDOR,
        .productName = "",
        .url = GRAVLEN_MAKER_PAGE_URL,
        .email = GRAVLEN_MAKER_EMAIL,
        .version = kGravlenVersionText,
        .versionPacked = (kGravlenVersionMajor << 16) | (kGravlenVersionMinor << 8) | kGravlenVersionPatch,
        .category = "Dynamics",
        .summary = "Stereo compressor",
        .comment = "Stereo compressor with a linked RMS side chain and a fixed 8:1 ratio.",
        .channels = "1-1 2-2",
        .presetCount = kGravlenPresetCount,
        .doesStateChunks = false,
        .isInstrument = false,
        .doesMidi = false,
        .vst2UniqueId = FourCharCode(GRAVLEN_VST2_UNIQUE_ID),
        .vst2MakerId = FourCharCode(GRAVLEN_VST2_MAKER_ID),
        // The LV2 URI: the maker's page (without a trailing slash) and the plug-in's path there.
        .lv2Uri = GRAVLEN_MAKER_PAGE GRAVLEN_LV2_URI_PATH,
        .lv2Class = "lv2:CompressorPlugin",
        .vst3ClassId = {kVst3ClassId[0], kVst3ClassId[1], kVst3ClassId[2], kVst3ClassId[3], kVst3ClassId[4],
                        kVst3ClassId[5], kVst3ClassId[6], kVst3ClassId[7], kVst3ClassId[8], kVst3ClassId[9],
                        kVst3ClassId[10], kVst3ClassId[11], kVst3ClassId[12], kVst3ClassId[13],
                        kVst3ClassId[14], kVst3ClassId[15]},
        .vst3Subcategories = GRAVLEN_VST3_SUBCATEGORIES,
        .clapId = "com.tessavoryworks.gravlen",
        .clapFeatures = kClapFeatures,
        .parameters = kGravlenParameters,
        .parameterCount = kGravlenParamCount,
        .bypassParameter = kParamBypass,
        // Sessions hold states of the five parameters the effect first had: a parameter added
        // later makes it write states that count their values, and these still load.
        .valuesInUncountedStates = 5,
        .meters = kGravlenMeters,
        .meterCount = kGravlenMeterCount,
        // The key of the side chain, stereo.
        .sideChainChannels = 2,
    };
    return description;
}

const EffectDescription& DescribeEffect()
{
    return GravlenDescription();
}
