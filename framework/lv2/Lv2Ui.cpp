#include "Lv2Ui.h"

#include "EffectFactory.h"
#include "Lv2MeterHold.h"

#include <cmath>
#include <cstring>

namespace
{
const LV2_Feature* FindFeature(const LV2_Feature* const* features, const char* uri)
{
    for (; features && *features; ++features)
        if ((*features)->URI && std::strcmp((*features)->URI, uri) == 0)
            return *features;
    return nullptr;
}

const void* FeatureData(const LV2_Feature* const* features, const char* uri)
{
    const LV2_Feature* feature = FindFeature(features, uri);
    return feature ? feature->data : nullptr;
}
} // namespace

std::unique_ptr<Lv2Ui> Lv2Ui::Create(LV2UI_Write_Function write, LV2UI_Controller controller,
                                     const LV2_Feature* const* features, LV2UI_Widget* widget)
{
    if (!write || !widget)
        return nullptr;
    std::unique_ptr<IEffectBase> effect(CreateEffect());
    if (!effect || !effect->Editor())
        return nullptr;
    std::unique_ptr<Lv2Ui> ui(new Lv2Ui(std::move(effect), write, controller));
    if (!ui->layout.Valid() || !ui->Open(features, widget))
        return nullptr;
    return ui;
}

Lv2Ui::Lv2Ui(std::unique_ptr<IEffectBase> ownEffect, LV2UI_Write_Function writeFunction,
             LV2UI_Controller hostController)
    : effect(std::move(ownEffect)), layout(*effect, effect->Description()), write(writeFunction),
      controller(hostController), lastMeterStep(Clock::now())
{
    effect->SetHost(this);
    // This effect's meters are fed by the UI itself (StepMeters) and read by its editor's tick,
    // both on the UI thread: the editor's ring, from the start, so no level the ports sent before
    // the first tick is lost.
    if (MeterFeed* meters = effect->Meters())
        meters->Attach(MeterFeed::kEditorSlots);
    // The controls and the mascot show the defaults until the host sends the port values.
    effect->NotifyAllParameters();
    portValues.resize(layout.ControlCount());
    gesture.assign(layout.ControlCount(), GestureState::None);
    for (uint32_t i = 0; i < layout.ControlCount(); ++i)
    {
        const Lv2ControlPort& port = layout.Control(i);
        portValues[i] = PortValueFromParam(port, effect->ParamAt(port.param)->Value());
    }
}

Lv2Ui::~Lv2Ui()
{
    if (windowOpen)
    {
        effect->EditorClosed();
        effect->Editor()->CloseWindow();
    }
    // The effect goes first: it may still talk to its host, which is this object, while it goes.
    effect.reset();
}

bool Lv2Ui::Open(const LV2_Feature* const* features, LV2UI_Widget* widget)
{
    touch = static_cast<const LV2UI_Touch*>(FeatureData(features, LV2_UI__touch));
    if (touch && !touch->touch)
        touch = nullptr;
    resize = static_cast<const LV2UI_Resize*>(FeatureData(features, LV2_UI__resize));
    if (resize && !resize->ui_resize)
        resize = nullptr;
    // The parent window id is the feature's data itself; 0 is no window.
    void* parent = const_cast<void*>(FeatureData(features, LV2_UI__parent));
    if (!parent)
        return false;
    IEditorLink* editor = effect->Editor();
    void* window = editor->OpenWindow(parent);
    if (!window)
        return false;
    windowOpen = true;
    effect->EditorOpened();
    *widget = window;
    // The size the window opened at (the editor's, at the screen's scale), unless the window
    // layer has announced it already.
    if (announcedWidth != editor->EditorWidth() || announcedHeight != editor->EditorHeight())
        ResizeEditorWindow(editor->EditorWidth(), editor->EditorHeight());
    return true;
}

bool Lv2Ui::ResizeEditorWindow(int32_t width, int32_t height)
{
    if (!resize)
        return false;
    announcedWidth = width;
    announcedHeight = height;
    return resize->ui_resize(resize->handle, width, height) == 0;
}

void Lv2Ui::PortEvent(uint32_t port, uint32_t bufferSize, uint32_t format, const void* buffer)
{
    if (format != 0 || bufferSize != sizeof(float) || !buffer)
        return;
    float value;
    std::memcpy(&value, buffer, sizeof value);
    if (!std::isfinite(value))
        return;
    const Lv2PortRef ref = layout.Find(port);
    if (ref.kind == Lv2PortKind::Control)
    {
        ControlPortEvent(ref.slot, value);
        return;
    }
    if (ref.kind != Lv2PortKind::Meter)
        return;
    // What was shown so far runs up to now, then the new level takes over.
    StepMeters();
    const Lv2MeterPort& meter = layout.Meter(ref.slot);
    if (meter.meter < kMaxMeterOutputs)
        levels.value[meter.meter] = MeterFromPortDb(meter.kind, value);
}

void Lv2Ui::ControlPortEvent(uint32_t control, float value)
{
    if (value == portValues[control])
        return; // what the UI wrote, coming back, or the host repeating itself
    portValues[control] = value;
    const Lv2ControlPort& port = layout.Control(control);
    IEffectParam* param = effect->ParamAt(port.param);
    // As a host's change reaches the plug-in: the value, the controls (they only become dirty),
    // then the effect, which greys, moves the mascot and so on. None of it is reported back.
    param->SetValue(ParamValueFromPort(port, *param, value));
    if (IEditorLink* editor = effect->Editor())
        editor->SetParameterFromPlugin(port.param, param->Value(), false);
    effect->ParameterChanged(port.param);
}

void Lv2Ui::StepMeters()
{
    const Clock::time_point now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - lastMeterStep).count();
    // Beyond a few seconds the meters have settled on what the values show.
    constexpr double kLongestSeconds = 10.0;
    MeterFeed* meters = effect->Meters();
    if (!meters || !(seconds > 0.0))
        return;
    const double frames = std::min(seconds, kLongestSeconds) * effect->SampleRate() + 0.5;
    const auto whole = static_cast<int32_t>(frames);
    if (whole <= 0)
        return; // the time is kept for the next step
    lastMeterStep = now;
    meters->Publish(levels.value, whole);
}

int Lv2Ui::Idle()
{
    StepMeters();
    if (IEditorLink* editor = effect->Editor())
        editor->IdleWindow();
    return 0;
}

int32_t Lv2Ui::ControlOfParam(int32_t index) const
{
    for (uint32_t i = 0; i < layout.ControlCount(); ++i)
        if (layout.Control(i).param == index)
            return static_cast<int32_t>(i);
    return -1;
}

void Lv2Ui::WritePort(uint32_t control, float value)
{
    portValues[control] = value;
    write(controller, layout.ControlPort(control), sizeof value, 0, &value);
}

// A gesture reaches the host's touch only once it changes something: a click that moves nothing
// (on a readout, say) leaves the host's automation alone.
void Lv2Ui::BeginEdit(int32_t index)
{
    const int32_t control = ControlOfParam(index);
    if (control >= 0 && gesture[control] == GestureState::None)
        gesture[control] = GestureState::Open;
}

void Lv2Ui::EndEdit(int32_t index)
{
    const int32_t control = ControlOfParam(index);
    if (control < 0)
        return;
    const bool touched = gesture[control] == GestureState::Touched;
    gesture[control] = GestureState::None;
    if (touched && touch)
        touch->touch(touch->handle, layout.ControlPort(control), false);
}

void Lv2Ui::Automate(int32_t index, double)
{
    const int32_t control = ControlOfParam(index);
    if (control < 0)
        return;
    // The parameter holds what the editor stored; the port carries it in the port's own terms.
    const float value = PortValueFromParam(layout.Control(control), effect->ParamAt(index)->Value());
    // A change outside a drag (a typed value, a double-click back to the default, a wheel notch)
    // is a gesture of its own for the host's automation.
    const bool single = gesture[control] == GestureState::None;
    if (gesture[control] != GestureState::Touched)
    {
        gesture[control] = GestureState::Touched;
        if (touch)
            touch->touch(touch->handle, layout.ControlPort(control), true);
    }
    WritePort(static_cast<uint32_t>(control), value);
    if (single)
        EndEdit(index);
}
