#include "GravlenDescription.h"

#include "EffectFactory.h"
#include "GravlenVersion.h"

#ifndef GRAVLEN_MAKER_PAGE_URL
#error "GRAVLEN_MAKER_PAGE_URL must name the maker's web address"
#endif
#ifndef GRAVLEN_MAKER_EMAIL
#error "GRAVLEN_MAKER_EMAIL must name the maker's contact address"
#endif
#ifndef GRAVLEN_LV2_URI
#error "GRAVLEN_LV2_URI must name the plug-in's LV2 URI"
#endif

namespace
{
constexpr uint32_t kAutomatable = kParameterAutomatable;
constexpr uint32_t kSwitch = kParameterAutomatable | kParameterStepped;

const char* const kClapFeatures[] = {"audio-effect", "compressor", "stereo", nullptr};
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
};

const EffectDescription& GravlenDescription()
{
    static const EffectDescription description = {
        .name = "Gravlen",
        .vendor = "Tessavoryworks",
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
        .vst2UniqueId = FourCharCode("Rzt7"),
        .vst2MakerId = FourCharCode("Qn5d"),
        .lv2Uri = GRAVLEN_LV2_URI,
        .lv2Class = "lv2:CompressorPlugin",
        // A VST 3 class that replaces a VST 2 plug-in carries its id in the published form: "VST",
        // the four characters of the VST 2 unique id, then the lower-case name, zero-padded.
        .vst3ClassId = {'V', 'S', 'T', 'R', 'z', 't', '7', 'g', 'r', 'a', 'v', 'l', 'e', 'n', 0, 0},
        .vst3Subcategories = "Fx|Dynamics",
        .clapId = "com.tessavoryworks.gravlen",
        .clapFeatures = kClapFeatures,
        .parameters = kGravlenParameters,
        .parameterCount = kGravlenParamCount,
        .bypassParameter = kParamBypass,
    };
    return description;
}

const EffectDescription& DescribeEffect()
{
    return GravlenDescription();
}
