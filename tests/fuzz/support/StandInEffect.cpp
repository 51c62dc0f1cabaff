// Linked in place of the Gravlen effect while its library is not part of the build: the same
// identity, parameters and factory presets on the real adapter, a plain gain as its processing
// and a window-less editor whose value texts read the parameters the way the real readouts do.
// It lets the harnesses exercise the adapter, the state code and the editor core today.
#include "EffectFactory.h"

#include "IGraphicsOffscreen.h"
#include "ITextControl.h"

#include <cmath>
#include <new>

namespace
{
class StandInEffect : public IEffectVST
{
public:
    explicit StandInEffect(audioMasterCallback host)
        : IEffectVST(host, 5, "1-1 2-2", 6, "Gravlen", "", "Tessavoryworks", PackVersion(1, 0, 1),
                     FourCharCode("Rzt7"), FourCharCode("Qn5d"), false, false, false)
    {
        ParamAt(0)->DefineBool("Bypass", false, "");
        ParamAt(1)->DefineDouble("Compress", 40.0, 0.0, 100.0, 1.0, "%", 1.0);
        ParamAt(2)->DefineDouble("Mix", 70.0, 0.0, 100.0, 1.0, "%", 1.0);
        ParamAt(3)->DefineDouble("Input", 0.0, -24.0, 24.0, 0.1, "dB", 1.0);
        ParamAt(4)->DefineDouble("MakeUp", 0.0, -24.0, 24.0, 0.1, "dB", 1.0);

        // One value text per parameter, stacked, as the effect's readouts show them. Window-less on
        // every platform: the harnesses only paint into the surface.
        IGraphics* graphics = new (std::nothrow) IGraphicsOffscreen(this, 326, 518, 25);
        if (graphics)
        {
            for (int32_t i = 0; i < ParamCount(); ++i)
            {
                const ControlRect rect{10, 10 + 24 * i, 110, 30 + 24 * i};
                graphics->AddControl(new (std::nothrow) ICaptionControl(this, rect, i, TextStyle{}));
            }
            AttachEditor(graphics);
        }

        DefinePreset("Default", {0, 40.0, 70.0, 0.0, 0.0});
        DefinePreset("Hard Compress", {0, 72.0, 71.0, 0.0, 6.1});
        DefinePreset("Click", {0, 60.0, 99.0, 0.0, 10.0});
        DefinePreset("Vocal Push", {0, 40.0, 85.0, 0.9, 9.0});
        DefinePreset("Drums Punch", {0, 31.0, 94.0, 1.0, 9.1});
        DefinePreset("Compressed", {0, 100.0, 71.0, 0.0, 6.8});
    }

    // Plug-in lock held (parameter callbacks, state loads).
    void ParameterChanged(int32_t index) override
    {
        IEffectVST::ParameterChanged(index);
        const double makeUpDb = ParamAt(4)->Value();
        gain = ParamAt(0)->Value() >= 0.5 ? 1.0 : std::pow(10.0, makeUpDb / 20.0);
    }

    // Audio thread, plug-in lock held.
    void ProcessDoubleReplacing(double** inputs, double** outputs, int32_t frames) override
    {
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < frames; ++i)
                outputs[c][i] = gain * inputs[c][i];
    }

private:
    double gain = 1.0;
};
} // namespace

IEffectVST* CreateEffect(audioMasterCallback hostCallback)
{
    return new (std::nothrow) StandInEffect(hostCallback);
}
