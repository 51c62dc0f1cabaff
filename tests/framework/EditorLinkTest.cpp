#include "TestEffects.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Records what the plug-in asks of its editor, and whether the plug-in had already stored it.
class FakeEditor : public IEditorLink
{
public:
    FakeEditor(const IEffectBase* effect, bool* destroyed) : effect(effect), destroyed(destroyed) {}
    ~FakeEditor() override { *destroyed = true; }

    int32_t EditorWidth() const override { return 326; }
    int32_t EditorHeight() const override { return 518; }
    void SetParameterFromPlugin(int32_t paramIndex, double value, bool isNormalized) override
    {
        calls.push_back("set " + std::to_string(paramIndex) + " " + std::to_string(value) +
                        (isNormalized ? " normalized" : " real") +
                        (effect->Editor() == this ? " stored" : ""));
    }
    void CreateDrawSurface() override
    {
        calls.push_back(std::string("surface") + (effect->Editor() == this ? " stored" : ""));
    }
    void* OpenWindow(void*) override { return nullptr; }
    void CloseWindow() override {}

    std::vector<std::string> calls;

private:
    const IEffectBase* effect;
    bool* destroyed;
};

TEST(EditorLink, AttachPushesNormalizedValuesThenCreatesTheSurfaceThenStores)
{
    FiveParamEffect effect;
    effect.ParamAt(3)->SetValue(12.0); // -24..24: normalized 0.75
    bool destroyed = false;
    auto* editor = new FakeEditor(&effect, &destroyed);
    effect.AttachEditor(editor);
    EXPECT_EQ(effect.Editor(), editor);
    EXPECT_EQ(editor->calls,
              (std::vector<std::string>{"set 0 0.000000 normalized", "set 1 0.400000 normalized",
                                        "set 2 0.700000 normalized", "set 3 0.750000 normalized",
                                        "set 4 0.500000 normalized", "surface"}));
}

TEST(EditorLink, AttachingNoEditorChangesNothing)
{
    FiveParamEffect effect;
    effect.AttachEditor(nullptr);
    EXPECT_EQ(effect.Editor(), nullptr);
    effect.RefreshParameterControls(); // no editor: nothing to refresh, no crash
}

TEST(EditorLink, RefreshSendsRealValues)
{
    FiveParamEffect effect;
    bool destroyed = false;
    auto* editor = new FakeEditor(&effect, &destroyed);
    effect.AttachEditor(editor);
    editor->calls.clear();
    effect.ParamAt(1)->SetValue(55.0);
    effect.RefreshParameterControls();
    EXPECT_EQ(editor->calls,
              (std::vector<std::string>{"set 0 0.000000 real stored", "set 1 55.000000 real stored",
                                        "set 2 70.000000 real stored", "set 3 0.000000 real stored",
                                        "set 4 0.000000 real stored"}));
}

TEST(EditorLink, ThePluginDestroysItsEditor)
{
    bool destroyed = false;
    bool replacedDestroyed = false;
    {
        FiveParamEffect effect;
        effect.AttachEditor(new FakeEditor(&effect, &replacedDestroyed));
        effect.AttachEditor(new FakeEditor(&effect, &destroyed));
        EXPECT_TRUE(replacedDestroyed) << "a replaced editor is not leaked";
        EXPECT_FALSE(destroyed);
    }
    EXPECT_TRUE(destroyed);
}

class ReportingEffect : public FiveParamEffect
{
public:
    void ReportParameterChange(int32_t index, double normalized) override
    {
        events.push_back("report " + std::to_string(index) + " " + std::to_string(normalized) + " value " +
                         std::to_string(ParamAt(index)->Value()));
    }
};

TEST(EditorLink, AnEditorChangeIsStoredReportedAndAnnounced)
{
    ReportingEffect effect;
    effect.SetParameterFromEditor(1, 0.25);
    EXPECT_EQ(effect.events, (std::vector<std::string>{"report 1 0.250000 value 25.000000", "changed 1"}));
    effect.events.clear();
    effect.SetParameterFromEditor(0, 0.6);
    EXPECT_EQ(effect.ParamAt(0)->Value(), 1.0) << "a switch snaps";
    effect.SetParameterFromEditor(9, 0.5); // not a parameter: ignored
}
} // namespace
