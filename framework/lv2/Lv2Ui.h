#pragma once
// The plug-in's own editor for LV2 hosts, in a UI binary of its own. It holds an instance of the
// effect that never processes audio: its parameters and its editor are the face the user sees,
// kept in step with the plug-in through ports alone, so the UI works wherever the host runs the
// audio (another process too), with no access to the plug-in instance.
//
//   user edits    editor -> effect (SetParameterFromEditor) -> Lv2Ui as its host -> write_function,
//                 each gesture between ui:touch begin and end when the host offers it
//   host changes  port_event -> the parameter, its controls and ParameterChanged; nothing is
//                 written back, so automation, presets and restores never echo
//   meters        port_event of the meter ports (values held by the plug-in) -> the effect's meter
//                 outputs, as blocks as long as the time that passed, so the editor's tick runs
//                 the same ballistics on them as beside the audio
//
// The window's size goes to the host through ui:resize when it offers it: at opening and whenever
// the editor's scale changes it.
//
// Threads: every entry is the host's UI thread, as LV2 requires of UI calls.
#include "IEffectBase.h"
#include "IEffectHost.h"
#include "Lv2PortLayout.h"

#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

class Lv2Ui : private IEffectHost
{
public:
    // Null when the effect cannot be made, the host gives no parent window or write function, or
    // the window cannot be opened. *widget receives the editor's X11 window id.
    static std::unique_ptr<Lv2Ui> Create(LV2UI_Write_Function write, LV2UI_Controller controller,
                                         const LV2_Feature* const* features, LV2UI_Widget* widget);
    ~Lv2Ui() override;
    Lv2Ui(const Lv2Ui&) = delete;
    Lv2Ui& operator=(const Lv2Ui&) = delete;

    // Plain float values (format 0) of the plug-in's control and meter ports; anything else is
    // ignored.
    void PortEvent(uint32_t port, uint32_t bufferSize, uint32_t format, const void* buffer);
    // Events, meters and redraws. 0 while the UI is fine.
    int Idle();

    IEffectBase& Effect() { return *effect; }
    const Lv2PortLayout& Layout() const { return layout; }

private:
    using Clock = std::chrono::steady_clock;

    Lv2Ui(std::unique_ptr<IEffectBase> effect, LV2UI_Write_Function write, LV2UI_Controller controller);
    bool Open(const LV2_Feature* const* features, LV2UI_Widget* widget);
    void ControlPortEvent(uint32_t control, float value);
    // The time since the last step, at the values last received, as one block of the effect's
    // meter outputs.
    void StepMeters();
    // The control port of a parameter, or -1.
    int32_t ControlOfParam(int32_t index) const;
    void WritePort(uint32_t control, float value);

    // ---- IEffectHost: what the editor's effect tells its host ----------------------------------
    void BeginEdit(int32_t index) override;
    void EndEdit(int32_t index) override;
    void Automate(int32_t index, double normalized) override;
    void UpdateDisplay() override {}
    // The window took a new size (a new scale): ui:resize, when the host offers it.
    bool ResizeEditorWindow(int32_t width, int32_t height) override;

    std::unique_ptr<IEffectBase> effect;
    Lv2PortLayout layout;
    LV2UI_Write_Function write;
    LV2UI_Controller controller;
    const LV2UI_Touch* touch = nullptr;
    const LV2UI_Resize* resize = nullptr;
    int32_t announcedWidth = 0; // the size last given to ui:resize
    int32_t announcedHeight = 0;
    // The port value each control input was last set to by either side: an event with the same
    // value is the host repeating it and changes nothing.
    std::vector<float> portValues;
    enum class GestureState : uint8_t
    {
        None,
        Open,    // between BeginEdit and EndEdit, nothing written yet
        Touched, // the host was told of the gesture
    };
    std::vector<GestureState> gesture; // per control port
    MeterValues levels;                // as the meter ports last said
    Clock::time_point lastMeterStep;
    bool windowOpen = false;
};
