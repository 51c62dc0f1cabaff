#include "GravlenDescription.h"

#include "EffectFactory.h"
#include "GravlenVersion.h"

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
} // namespace

// The symbols are those LV2 sessions already hold as state keys; the ids are the VST 2 indices.
const ParameterDescription kGravlenParameters[kGravlenParamCount] = {
    {"Bypass", "bypass", kParamBypass, ParamKind::Bool, 0.0, 0.0, 1.0, 1.0, "", 1.0,
     kSwitch | kParameterIsBypass},
    {"Compress", "compress", kParamCompress, ParamKind::Double, 40.0, 0.0, 100.0, 1.0, "%", 1.0, kAutomatable},
    {"Mix", "mix", kParamMix, ParamKind::Double, 70.0, 0.0, 100.0, 1.0, "%", 1.0, kAutomatable},
    {"Input", "input", kParamInput, ParamKind::Double, 0.0, -24.0, 24.0, 0.1, "dB", 1.0, kAutomatable},
    {"MakeUp", "makeup", kParamMakeUp, ParamKind::Double, 0.0, -24.0, 24.0, 0.1, "dB", 1.0, kAutomatable},
};

const EffectDescription& GravlenDescription()
{
    static const EffectDescription description = {
        "Gravlen",
        "Tessavoryworks",
        GRAVLEN_MAKER_PAGE_URL,
        GRAVLEN_MAKER_EMAIL,
        kGravlenVersionText,
        (kGravlenVersionMajor << 16) | (kGravlenVersionMinor << 8) | kGravlenVersionPatch,
        "Dynamics",
        FourCharCode("Rzt7"),
        FourCharCode("Qn5d"),
        // The LV2 URI: every LV2 session names the plug-in by it, so it never changes.
        GRAVLEN_MAKER_PAGE "/plugins/gravlen",
        "lv2:CompressorPlugin",
        // A VST 3 class that replaces a VST 2 plug-in carries its id in the published form: "VST",
        // the four characters of the VST 2 unique id, then the lower-case name, zero-padded.
        {'V', 'S', 'T', 'R', 'z', 't', '7', 'g', 'r', 'a', 'v', 'l', 'e', 'n', 0, 0},
        "Fx|Dynamics",
        "com.tessavoryworks.gravlen",
        kClapFeatures,
        kGravlenParameters,
        kGravlenParamCount,
        kParamBypass,
    };
    return description;
}

const EffectDescription& DescribeEffect()
{
    return GravlenDescription();
}
