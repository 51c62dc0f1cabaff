// Gravlen's description: the ids and symbols saved sessions hold, the parameters the effect
// defines from its table, and the factory presets checked against the table.
#include "EffectFactory.h"
#include "Gravlen.h"
#include "GravlenDescription.h"
#include "GravlenPresets.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace
{
// Once shipped, none of these may change: VST 2 hosts store parameters by index, LV2 sessions by
// port symbol and state key, VST 3 and CLAP projects by these ids.
TEST(GravlenDescription, PinsEveryParameterSymbolAndId)
{
    const struct
    {
        const char* name;
        const char* symbol;
        uint32_t id;
        ParamKind kind;
        uint32_t flags;
    } pinned[] = {
        {"Bypass", "bypass", 0, ParamKind::Bool,
         kParameterAutomatable | kParameterStepped | kParameterIsBypass},
        {"Compress", "compress", 1, ParamKind::Double, kParameterAutomatable},
        {"Mix", "mix", 2, ParamKind::Double, kParameterAutomatable},
        {"Input", "input", 3, ParamKind::Double, kParameterAutomatable},
        {"MakeUp", "makeup", 4, ParamKind::Double, kParameterAutomatable},
        {"Side Chain", "sidechain", 5, ParamKind::Bool, kParameterAutomatable | kParameterStepped},
    };
    const EffectDescription& d = DescribeEffect();
    ASSERT_EQ(&d, &GravlenDescription());
    ASSERT_EQ(d.parameterCount, static_cast<int32_t>(std::size(pinned)));
    for (int32_t i = 0; i < d.parameterCount; ++i)
    {
        SCOPED_TRACE(pinned[i].name);
        const ParameterDescription& row = d.parameters[i];
        EXPECT_STREQ(row.name, pinned[i].name);
        EXPECT_STREQ(row.symbol, pinned[i].symbol);
        EXPECT_EQ(row.id, pinned[i].id);
        EXPECT_EQ(row.id, static_cast<uint32_t>(i)); // the id is the VST 2 index
        EXPECT_EQ(row.kind, pinned[i].kind);
        EXPECT_EQ(row.flags, pinned[i].flags);
    }
    EXPECT_EQ(d.bypassParameter, kParamBypass);
}

TEST(GravlenDescription, PinsTheEffectIdsOfEveryFormat)
{
    const EffectDescription& d = DescribeEffect();
    EXPECT_STREQ(d.name, "Gravlen");
    EXPECT_STREQ(d.vendor, "Tessavoryworks");
    EXPECT_STREQ(d.category, "Dynamics");
    EXPECT_EQ(d.vst2UniqueId, FourCharCode("Rzt7"));
    EXPECT_EQ(d.vst2MakerId, FourCharCode("Qn5d"));
    const std::string url = d.url;
    EXPECT_EQ(d.lv2Uri, url.substr(0, url.find_last_not_of('/') + 1) + "/plugins/gravlen");
    EXPECT_STREQ(d.lv2Class, "lv2:CompressorPlugin");
    // The VST 3 class id as hosts print it on every system: "VST", the VST 2 unique id, then the
    // lower-case name, zero-padded (the form a VST 3 class replacing a VST 2 plug-in takes).
    std::string printedClassId;
    for (uint8_t byte : d.vst3ClassId)
    {
        char digits[3] = {};
        std::snprintf(digits, sizeof digits, "%02X", byte);
        printedClassId += digits;
    }
    EXPECT_EQ(printedClassId, "565354527A7437677261766C656E0000");
    EXPECT_STREQ(d.vst3Subcategories, "Fx|Dynamics");
    EXPECT_STREQ(d.clapId, "com.tessavoryworks.gravlen");
    ASSERT_NE(d.clapFeatures, nullptr);
    EXPECT_STREQ(d.clapFeatures[0], "audio-effect");
}

// The effect takes its identity and every parameter from the description: nothing is declared twice.
TEST(GravlenDescription, IsWhatTheEffectDeclares)
{
    std::unique_ptr<IEffectBase> effect(CreateEffect());
    ASSERT_NE(effect, nullptr);
    const EffectDescription& d = DescribeEffect();
    // The effect's copy points at the same tables: one description, read one way.
    EXPECT_EQ(effect->Description().parameters, d.parameters);
    EXPECT_EQ(std::memcmp(effect->Description().vst3ClassId, d.vst3ClassId, 16), 0);
    EXPECT_STREQ(effect->Description().channels, "1-1 2-2");
    EXPECT_EQ(effect->PresetCount(), d.presetCount);
    EXPECT_EQ(d.presetCount, 6);
    EXPECT_FALSE(d.doesStateChunks || d.isInstrument || d.doesMidi);
    EXPECT_STREQ(effect->EffectName(), d.name);
    EXPECT_STREQ(effect->MakerName(), d.vendor);
    EXPECT_EQ(effect->UniqueId(), d.vst2UniqueId);
    EXPECT_EQ(effect->MakerId(), d.vst2MakerId);
    EXPECT_EQ(effect->Version(), d.versionPacked);
    EXPECT_EQ(effect->BypassParameter(), d.bypassParameter);
    ASSERT_EQ(effect->ParamCount(), d.parameterCount);
    for (int32_t i = 0; i < d.parameterCount; ++i)
    {
        const ParameterDescription& row = d.parameters[i];
        const IEffectParam& param = *effect->ParamAt(i);
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(param.Name(), row.name);
        EXPECT_STREQ(param.Label(), row.unit);
        EXPECT_EQ(param.Kind(), row.kind);
        EXPECT_EQ(param.Value(), row.defaultValue);
        EXPECT_EQ(param.Min(), row.minValue);
        EXPECT_EQ(param.Max(), row.maxValue);
        EXPECT_EQ(param.Step(), row.step);
        EXPECT_EQ(param.Shape(), row.shape);
    }
}

// The side chain's switch shows its own texts everywhere a value text is asked for, takes them
// typed, and its default is the internal side chain; the key's channels follow the main ones.
TEST(GravlenDescription, SideChainIsASwitchWithItsOwnTexts)
{
    std::unique_ptr<IEffectBase> effect(CreateEffect());
    ASSERT_NE(effect, nullptr);
    const IEffectParam& param = *effect->ParamAt(kParamSideChain);
    EXPECT_EQ(param.Value(), 0.0);
    EXPECT_STREQ(param.FormatValue(0.0, false, true).Get(), "Internal");
    EXPECT_STREQ(param.FormatValue(1.0, false, true).Get(), "External");
    EXPECT_STREQ(param.FormatValue(1.0, true, true).Get(), "External");
    EXPECT_STREQ(param.DisplayLabel(), "");
    int32_t value = -1;
    EXPECT_TRUE(param.MapDisplayText("External", &value));
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(param.MapDisplayText("on", &value)) << "only its own texts";
    // Bypass keeps its own.
    EXPECT_STREQ(effect->ParamAt(kParamBypass)->FormatValue(1.0, false, true).Get(), "on");
    EXPECT_EQ(effect->InputCount(), 2);
    EXPECT_EQ(effect->SideChainInputCount(), 2);
    EXPECT_STREQ(effect->SideChainInputLabel(0), "Side Chain L");
    EXPECT_STREQ(effect->SideChainInputLabel(1), "Side Chain R");
    EXPECT_EQ(effect->OutputCount(), 2);
    for (const GravlenFactoryPreset& preset : kGravlenFactoryPresets)
        EXPECT_EQ(preset.values[kParamSideChain], 0.0) << preset.name;
}

// A preset row must give exactly one value per parameter: a short or long row does not compile.
template <class... Values> constexpr bool kPresetRowCompiles = requires(Values... values)
{
    FactoryPreset("x", values...);
};
// A row of Count values.
template <std::size_t Count, class... Values> struct PresetRowOf : PresetRowOf<Count - 1, double, Values...>
{
};
template <class... Values> struct PresetRowOf<0, Values...>
{
    static constexpr bool compiles = kPresetRowCompiles<Values...>;
};
static_assert(PresetRowOf<kGravlenParamCount>::compiles);
static_assert(!PresetRowOf<kGravlenParamCount - 1>::compiles);
static_assert(!PresetRowOf<kGravlenParamCount + 1>::compiles);

TEST(GravlenDescription, FactoryPresetsAreTheTablesRows)
{
    std::unique_ptr<IEffectBase> effect(CreateEffect());
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(effect->PresetCount(), kGravlenPresetCount);
    for (int32_t p = 0; p < kGravlenPresetCount; ++p)
    {
        const GravlenFactoryPreset& row = kGravlenFactoryPresets[p];
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(effect->PresetName(p), row.name);
        ASSERT_TRUE(effect->LoadPreset(p));
        for (int32_t i = 0; i < effect->ParamCount(); ++i)
            EXPECT_EQ(effect->ParamAt(i)->Value(), row.values[i]) << i;
    }
}
} // namespace
