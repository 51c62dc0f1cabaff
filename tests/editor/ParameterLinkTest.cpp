// Values between the plug-in and the controls: attaching the editor through the real plug-in
// base, refreshes after a preset or state load, host pushes, and value entry.
#include "EditorTestSupport.h"
#include "ITextControl.h"

#include <gtest/gtest.h>

namespace
{
class Plain : public IControl
{
public:
    Plain(IEffectBase* plugin, int32_t paramIndex) : IControl(plugin, {0, 0, 10, 10}, paramIndex, DrawBlend{})
    {
    }
    bool Draw(IGraphics*) override { return true; }
};

// Checks, at the moment the base asks for the drawing surface, that every push has happened and
// the editor is not yet stored.
class AttachProbe : public RecordingGraphics
{
public:
    using RecordingGraphics::RecordingGraphics;

    void CreateDrawSurface() override
    {
        surfaceCalls++;
        editorStoredBeforeSurface = Plugin()->Editor() != nullptr;
        for (int32_t i = 0; i < ControlCount(); ++i)
            valuesAtSurface.push_back(ControlAt(i)->Value());
        RecordingGraphics::CreateDrawSurface();
    }

    int surfaceCalls = 0;
    bool editorStoredBeforeSurface = true;
    std::vector<double> valuesAtSurface;
};

TEST(EditorAttach, EveryBoundControlGetsItsValueBeforeTheEditorIsStored)
{
    TestPlugin plugin; // parameter 3 is 40 of 0..100, parameter 1 is 20 of 0..100
    auto* editor = new AttachProbe(&plugin);
    editor->AddControl(new Plain(&plugin, 3));
    editor->AddControl(new Plain(&plugin, 1));
    editor->AddControl(new Plain(&plugin, -1));
    editor->AddControl(new Plain(&plugin, 3));
    plugin.AttachEditor(editor);

    EXPECT_EQ(plugin.Editor(), editor);
    EXPECT_EQ(editor->surfaceCalls, 1);
    EXPECT_FALSE(editor->editorStoredBeforeSurface);
    EXPECT_EQ(editor->valuesAtSurface, (std::vector<double>{0.4, 0.2, 0.0, 0.4}));
    EXPECT_NE(editor->DrawSurface(), nullptr);
    // The pushed value is also each control's default, and the pushes sent nothing back.
    EXPECT_DOUBLE_EQ(editor->ControlAt(0)->DefaultValue(), 0.4);
    EXPECT_LT(editor->ControlAt(2)->DefaultValue(), 0.0);
    EXPECT_TRUE(plugin.calls.empty());
}

TEST(EditorAttach, RefreshConvertsRealValuesForEveryBoundControl)
{
    TestPlugin plugin;
    auto* editor = new RecordingGraphics(&plugin);
    editor->AddControl(new Plain(&plugin, 3));
    editor->AddControl(new Plain(&plugin, 2));
    editor->AddControl(new Plain(&plugin, 3));
    plugin.AttachEditor(editor);
    for (int32_t i = 0; i < editor->ControlCount(); ++i)
        editor->ControlAt(i)->MarkClean();

    plugin.ParamAt(3)->SetValue(70.0);
    plugin.ParamAt(2)->SetValue(12.0);
    plugin.RefreshParameterControls();
    EXPECT_DOUBLE_EQ(editor->ControlAt(0)->Value(), 0.7);
    EXPECT_DOUBLE_EQ(editor->ControlAt(1)->Value(), 0.75);
    EXPECT_DOUBLE_EQ(editor->ControlAt(2)->Value(), 0.7);
    EXPECT_TRUE(editor->ControlAt(0)->IsDirty());
    EXPECT_TRUE(editor->ControlAt(0)->RedrawAgain());
    EXPECT_DOUBLE_EQ(editor->ControlAt(0)->DefaultValue(), 0.4); // the default stays the first push
    EXPECT_TRUE(plugin.calls.empty());
}

TEST(EditorAttach, PushesReachOnlyControlsOfThatParameter)
{
    TestPlugin plugin;
    RecordingGraphics editor(&plugin);
    editor.AddControl(new Plain(&plugin, 1));
    editor.AddControl(new Plain(&plugin, 2));
    editor.SetParameterFromPlugin(1, 0.25, true);
    EXPECT_DOUBLE_EQ(editor.ControlAt(0)->Value(), 0.25);
    EXPECT_DOUBLE_EQ(editor.ControlAt(1)->Value(), 0.0);
    // Real values are clamped into the parameter's range before normalising.
    editor.SetParameterFromPlugin(2, 48.0, false);
    EXPECT_DOUBLE_EQ(editor.ControlAt(1)->Value(), 1.0);
    // A parameter the plug-in does not have changes nothing.
    editor.SetParameterFromPlugin(9, 1.0, false);
    EXPECT_DOUBLE_EQ(editor.ControlAt(0)->Value(), 0.25);
}

class Prompt : public ::testing::Test
{
protected:
    Prompt()
    {
        control = new Plain(&plugin, 0);
        graphics.AddControl(control);
        control->SetValueFromPlugin(0.0);
    }

    TestPlugin plugin;
    RecordingGraphics graphics{&plugin};
    Plain* control;
    const ControlRect rect{39, 225, 64, 237};
};

TEST_F(Prompt, SwitchOffersItsTextsWithTheCurrentOneChecked)
{
    graphics.menus.choice = 1;
    graphics.PromptParameterInput(control, plugin.ParamAt(0), &rect);
    EXPECT_EQ(graphics.menus.shown, 1);
    EXPECT_EQ(graphics.menus.rect, rect);
    EXPECT_EQ(graphics.menus.texts, (std::vector<std::string>{"off", "on"}));
    EXPECT_EQ(graphics.menus.checks, (std::vector<bool>{true, false}));
    // Choosing "on" is a user value: sent to the plug-in and drawn twice.
    EXPECT_DOUBLE_EQ(control->Value(), 1.0);
    EXPECT_DOUBLE_EQ(plugin.ParamAt(0)->Value(), 1.0);
    EXPECT_TRUE(control->RedrawAgain());
    EXPECT_EQ(graphics.entriesShown, 0);
}

TEST_F(Prompt, EveryItemEqualToTheCurrentTextIsChecked)
{
    // Parameter 4 is on, with the texts "off", "on", and "on" again for value 2.
    graphics.PromptParameterInput(control, plugin.ParamAt(4), &rect);
    EXPECT_EQ(graphics.menus.texts, (std::vector<std::string>{"off", "on", "on"}));
    EXPECT_EQ(graphics.menus.checks, (std::vector<bool>{false, true, true}));
    // No choice: nothing changes.
    EXPECT_DOUBLE_EQ(control->Value(), 0.0);
    EXPECT_TRUE(plugin.calls.empty());
}

TEST_F(Prompt, ChosenIndexIsNormalizedThroughTheParameter)
{
    graphics.menus.choice = 2;
    graphics.PromptParameterInput(control, plugin.ParamAt(4), &rect);
    // Index 2 lies above the switch's maximum 1: ToNormalized clamps it to 1.
    EXPECT_DOUBLE_EQ(control->Value(), 1.0);
}

struct EntryCase
{
    int32_t param;
    double value;
    const char* text;
};

TEST_F(Prompt, NumericParametersOpenTextEntryWithTheCurrentValue)
{
    const EntryCase cases[] = {
        {1, 20.0, "20"},    {1, 37.9, "37"},   {1, -0.0, "0"},
        {3, 40.0, "40"}, // display text "forty" ignored
        {2, -3.46, "-3.5"}, {2, 12.0, "12.0"}, {2, -24.0, "-24.0"},
    };
    for (const EntryCase& c : cases)
    {
        plugin.ParamAt(c.param)->SetValue(c.value);
        graphics.PromptParameterInput(control, plugin.ParamAt(c.param), &rect);
        EXPECT_EQ(graphics.entryText, c.text) << c.param << " " << c.value;
        EXPECT_EQ(graphics.entryParam, plugin.ParamAt(c.param));
    }
    EXPECT_EQ(graphics.entryControl, control);
    EXPECT_EQ(graphics.entryRect, rect);
    EXPECT_EQ(graphics.entryStyleSize, control->Style().size);
    EXPECT_EQ(graphics.menus.shown, 0);
}

struct HostFloatCase
{
    int32_t param;
    float normalized; // as a host keeps it
    const char* text;
};

// Values a host hands back as 32-bit floats land a hair off their display step, often below
// it (Mix 0.9 comes back as 89.9999976). The box opens with exactly what the readout shows.
TEST_F(Prompt, AValueFromAHostsFloatOpensWithTheTextTheReadoutShows)
{
    const HostFloatCase cases[] = {
        {1, 0.9f, "90"},
        {1, 0.7f, "70"},
        {1, 0.29f, "29"},
        {1, 0.57f, "57"},
        {1, 0.14f, "14"}, // 14.00000006: above its step
        {2, static_cast<float>(20.5 / 48.0), "-3.5"},
        {2, static_cast<float>(23.9 / 48.0), "-0.1"},
    };
    for (const HostFloatCase& c : cases)
    {
        IEffectParam* param = plugin.ParamAt(c.param);
        param->SetFromNormalized(static_cast<double>(c.normalized));
        graphics.PromptParameterInput(control, param, &rect);
        EXPECT_EQ(graphics.entryText, c.text) << c.param << " " << c.normalized;
        EXPECT_EQ(graphics.entryText, param->FormatCurrentValue().Get()) << "the readout's text";
    }
    EXPECT_EQ(graphics.menus.shown, 0);
}

TEST_F(Prompt, MissingControlParameterOrRectangleDoesNothing)
{
    graphics.PromptParameterInput(nullptr, plugin.ParamAt(1), &rect);
    graphics.PromptParameterInput(control, nullptr, &rect);
    graphics.PromptParameterInput(control, plugin.ParamAt(1), nullptr);
    graphics.PromptParameterInput(control, plugin.ParamAt(0), nullptr);
    EXPECT_EQ(graphics.entriesShown, 0);
    EXPECT_EQ(graphics.menus.shown, 0);
}
} // namespace
