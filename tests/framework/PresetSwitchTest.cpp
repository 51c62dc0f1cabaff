#include "TestEffects.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using Events = std::vector<std::string>;
// The full round of announcements in index order; an exact comparison with it also catches a
// parameter announced twice.
const Events kAnnounceAll{"changed 0", "changed 1", "changed 2", "changed 3", "changed 4"};

Events Concat(Events a, const Events& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What the host adapter does on a program change when the plug-in keeps no chunks of its own.
void SwitchProgram(FiveParamEffect& effect, int32_t index)
{
    // Must come before the load, which overwrites the parameters; otherwise edits made under the
    // old preset would be lost.
    effect.ModifyCurrentPreset();
    effect.LoadPreset(index);
}

class Presets : public testing::Test
{
protected:
    void SetUp() override
    {
        effect.DefineFactoryPresets();
        // Leaves the list empty, so each test sees only the events of its own steps.
        effect.events.clear();
    }
    FiveParamEffect effect;
};

TEST_F(Presets, FactoryNamesAndOutOfRangeNames)
{
    const char* names[] = {"Default", "Hard Compress", "Click", "Vocal Push", "Drums Punch", "Compressed"};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_STREQ(effect.PresetName(i), names[i]);
    // An index outside the bank gives an empty string, not a null pointer, on either side of the
    // range.
    EXPECT_STREQ(effect.PresetName(6), "");
    EXPECT_STREQ(effect.PresetName(-1), "");
}

TEST_F(Presets, FactoryPresetsLeaveTheParametersAndASeventhDoesNothing)
{
    EXPECT_EQ(effect.Values(), (std::vector<double>{0, 40, 70, 0, 0}));
    // All six slots are defined by now, so neither this call nor the fill below finds a slot to
    // use.
    effect.DefinePreset("Seventh", {1, 1.0, 1.0, 1.0, 1.0});
    effect.FillUndefinedPresets(6);
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_STRNE(effect.PresetName(i), "Seventh");
    EXPECT_STREQ(effect.PresetName(5), "Compressed");
    EXPECT_TRUE(effect.events.empty());
}

TEST_F(Presets, LoadPresetSetsAnnouncesRefreshesAndMakesCurrent)
{
    ASSERT_TRUE(effect.LoadPreset(1));
    const std::vector<double> expected{0, 72, 71, 0, 6.1};
    EXPECT_EQ(effect.Values(), expected);
    // The order matters: every parameter is announced first, then the preset change, then one
    // refresh.
    EXPECT_EQ(effect.events, Concat(kAnnounceAll, {"presets", "refresh"}));
    EXPECT_EQ(effect.CurrentPreset(), 1);

    effect.events.clear();
    EXPECT_FALSE(effect.LoadPreset(6));
    EXPECT_FALSE(effect.LoadPreset(-1));
    EXPECT_EQ(effect.CurrentPreset(), 1);
    EXPECT_TRUE(effect.events.empty());
}

TEST_F(Presets, ProgramSwitchStoresTheCurrentValuesFirst)
{
    effect.ParamAt(2)->SetValue(12.0);
    SwitchProgram(effect, 1);
    EXPECT_EQ(effect.ParamAt(2)->Value(), 71.0);
    // This switch first stores preset 1's values, then brings back preset 0 with the Mix of 12
    // that the first switch had saved.
    SwitchProgram(effect, 0);
    EXPECT_EQ(effect.Values(), (std::vector<double>{0, 40, 12, 0, 0})) << "preset 0 kept the changed Mix";
}

TEST_F(Presets, RenameWithAnEmptyNameKeepsTheNameButStoresTheValues)
{
    effect.ParamAt(1)->SetValue(90.0);
    // The empty name is ignored but the 90 is stored: after the parameter moves to 10, loading
    // preset 0 brings 90 back.
    effect.ModifyCurrentPreset("");
    EXPECT_STREQ(effect.PresetName(0), "Default");
    effect.ParamAt(1)->SetValue(10.0);
    ASSERT_TRUE(effect.LoadPreset(0));
    EXPECT_EQ(effect.ParamAt(1)->Value(), 90.0);

    effect.ModifyCurrentPreset("Renamed");
    EXPECT_STREQ(effect.PresetName(0), "Renamed");
    const std::string longName(300, 'x');
    effect.ModifyCurrentPreset(longName.c_str());
    EXPECT_EQ(std::string(effect.PresetName(0)), std::string(255, 'x')) << "cut to fit";
}

TEST_F(Presets, FactoryValuesOutsideTheRangeAreLimitedOnlyOnLoad)
{
    FiveParamEffect wide("1-1 2-2", 1);
    wide.DefinePreset("Loud", {3, 250.0, 70.0, -40.0, 0.0});
    double stored = 0.0;
    // Offset 8 is the second double and 16 the offset after it. The state still holds 250; the
    // load then limits 3 to 1, 250 to 100 and -40 to -24.
    ASSERT_EQ(wide.PresetAt(0)->state.GetDouble(&stored, 8), 16);
    EXPECT_EQ(stored, 250.0);
    ASSERT_TRUE(wide.LoadPreset(0));
    EXPECT_EQ(wide.Values(), (std::vector<double>{1, 100, 70, -24, 0}));
}

TEST_F(Presets, AShortPresetStateFailsAndChangesNothing)
{
    StateChunk& state = effect.MutablePreset(2)->state;
    // Two doubles are left where five are needed. Both could be read, yet neither may reach a
    // parameter, so the load has to know the state is whole before it sets anything.
    state.Clear();
    state.PutDouble(1.0);
    state.PutDouble(55.0);
    effect.ParamAt(4)->SetValue(3.0);
    effect.events.clear();
    const std::vector<double> before = effect.Values();
    EXPECT_FALSE(effect.LoadPreset(2));
    EXPECT_EQ(effect.Values(), before);
    EXPECT_TRUE(effect.events.empty()) << "no announcement, no presets-changed and no refresh";
    EXPECT_EQ(effect.CurrentPreset(), 0);
}

TEST(PresetNaming, AnUndefinedPresetIsNamedByTheUserPresetRule)
{
    FiveParamEffect effect;
    effect.DefinePreset("user preset 1", {0, 1.0, 1.0, 0.0, 0.0});
    effect.DefinePreset("Mine", {0, 2.0, 2.0, 0.0, 0.0});
    effect.DefinePreset("my user preset 5", {0, 3.0, 3.0, 0.0, 0.0});
    effect.ParamAt(1)->SetValue(33.0);
    effect.events.clear();

    ASSERT_TRUE(effect.LoadPreset(4));
    // Two of the names contain "user preset", and 2 + 1 gives 3. The slot number would give 5, and
    // one above the highest number in use would give 6. The next load counts three such names and
    // gets 4.
    EXPECT_STREQ(effect.PresetName(4), "user preset 3");
    EXPECT_TRUE(effect.PresetAt(4)->initialized);
    EXPECT_EQ(effect.Values(), (std::vector<double>{0, 33, 70, 0, 0})) << "no parameter changes";
    EXPECT_EQ(effect.events, (Events{"presets", "refresh"})) << "and no announcements";
    EXPECT_EQ(effect.CurrentPreset(), 4);

    ASSERT_TRUE(effect.LoadPreset(3));
    EXPECT_STREQ(effect.PresetName(3), "user preset 4");
    EXPECT_STREQ(effect.PresetName(5), "empty");
}

TEST(PresetNaming, NewValuesReplaceWhatAnUndefinedPresetStillHeld)
{
    FiveParamEffect effect("1-1 2-2", 2);
    effect.DefinePreset("First", {0, 40.0, 70.0, 0.0, 0.0});
    // A bank may mark a preset undefined and leave its old values in place.
    IEffectPreset* stale = effect.MutablePreset(1);
    stale->state.Clear();
    for (double v : {1.0, 99.0, 99.0, 9.0, 9.0})
        stale->state.PutDouble(v);

    effect.ParamAt(2)->SetValue(20.0);
    ASSERT_TRUE(effect.LoadPreset(1)); // defines it from the parameters
    // The old values are replaced, not added to: appending would give 80 bytes, and the next load
    // would read the stale 99s first.
    EXPECT_EQ(stale->state.Size(), 40);
    effect.ParamAt(2)->SetValue(80.0);
    ASSERT_TRUE(effect.LoadPreset(1));
    EXPECT_EQ(effect.Values(), (std::vector<double>{0, 40, 20, 0, 0}));
}

TEST(PresetNaming, FillUndefinedPresetsNamesThemEmptyWithTheCurrentValues)
{
    FiveParamEffect effect("1-1 2-2", 4);
    EXPECT_STREQ(effect.PresetName(0), "empty");
    effect.DefinePreset("Factory", {0, 50.0, 50.0, 0.0, 0.0});
    effect.ParamAt(1)->SetValue(25.0);
    effect.FillUndefinedPresets(2);
    // "Empty" marks a slot that has been filled and is now defined, while "empty" is the name of a
    // slot still undefined, as preset 3 is here.
    EXPECT_STREQ(effect.PresetName(1), "Empty");
    EXPECT_STREQ(effect.PresetName(2), "Empty");
    EXPECT_FALSE(effect.PresetAt(3)->initialized);
    ASSERT_TRUE(effect.LoadPreset(2));
    EXPECT_EQ(effect.ParamAt(1)->Value(), 25.0);
}

// A value list of the wrong length is the effect's mistake: refused, never padded or cut, and the
// slot stays free for a correct definition.
TEST(PresetNaming, AValueListOfTheWrongLengthIsRefused)
{
    FiveParamEffect effect("1-1 2-2", 1);
    EXPECT_FALSE(effect.DefinePreset("Short", {1, 10.0}));
    EXPECT_FALSE(effect.DefinePreset("Long", {1, 10.0, 20.0, 0.0, 0.0, 5.0}));
    const double four[] = {1, 10.0, 20.0, 0.0};
    EXPECT_FALSE(effect.DefinePreset("Array", four, 4));
    EXPECT_FALSE(effect.PresetAt(0)->initialized);
    EXPECT_TRUE(effect.DefinePreset("Right", {1, 10.0, 20.0, 0.5, -0.5}));
    ASSERT_TRUE(effect.LoadPreset(0));
    EXPECT_EQ(effect.Values(), (std::vector<double>{1, 10, 20, 0.5, -0.5}));
}
} // namespace
