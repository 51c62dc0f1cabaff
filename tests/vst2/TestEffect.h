#pragma once
// A small effect and the adapter around it, linked directly into the tests: five parameters shaped like
// Gravlen's, two factory presets (the others left undefined), and a log of the hooks it gets.
#include "IEffectVST.h"
#include "RecordingHost.h"

#include <string>
#include <vector>

class FakeEditor : public IEditorLink
{
public:
    struct Push
    {
        int32_t index;
        double value;
        bool isNormalized;
    };

    int32_t EditorWidth() const override { return width; }
    int32_t EditorHeight() const override { return height; }
    void SetParameterFromPlugin(int32_t paramIndex, double value, bool isNormalized) override
    {
        pushes.push_back({paramIndex, value, isNormalized});
    }
    void CreateDrawSurface() override { ++surfaces; }
    void* OpenWindow(void* parent) override
    {
        openedWith = parent;
        ++opens;
        return windowToReturn;
    }
    void CloseWindow() override { ++closes; }

    int32_t width = 326;
    int32_t height = 518;
    void* windowToReturn = this;
    void* openedWith = nullptr;
    int32_t opens = 0;
    int32_t closes = 0;
    int32_t surfaces = 0;
    std::vector<Push> pushes;
};

// The effect: format-neutral, like every effect, with the VST 2 hooks that log.
class TestEffect : public IEffectBase, public IVstEffectHooks
{
public:
    explicit TestEffect(const char* channels = "1-1 2-2", int32_t presetCount = 6, bool doesMidi = false);

    void Reset() override;
    void ParameterChanged(int32_t index) override;
    void ProcessDoubleReplacing(double** inputs, double** outputs, int32_t frames) override;
    void ActivationChanged(bool active) override;
    void EditorOpened() override { log.push_back("EditorOpened"); }
    void EditorClosed() override { log.push_back("EditorClosed"); }
    void HostIdentified(int32_t, int32_t) override { log.push_back("HostIdentified"); }
    void HostBypassChanged() override { log.push_back(IsHostBypassed() ? "HostBypass on" : "HostBypass off"); }

    double Value(int32_t index) const { return ParamAt(index)->Value(); }

    std::vector<std::string> log;
    double gain = 0.5; // what ProcessDoubleReplacing multiplies by
};

// The test effect inside the adapter, as the entry point builds it.
class TestPlugin : public IEffectVST
{
public:
    explicit TestPlugin(audioMasterCallback host = &RecordingHost::Callback, const char* channels = "1-1 2-2",
                        int32_t presetCount = 6, bool doesMidi = false)
        : IEffectVST(host, new TestEffect(channels, presetCount, doesMidi))
    {
    }
    // Takes ownership of effect, a TestEffect or one derived from it.
    explicit TestPlugin(TestEffect* effect, audioMasterCallback host = &RecordingHost::Callback)
        : IEffectVST(host, effect)
    {
    }

    TestEffect& Fx() const { return *static_cast<TestEffect*>(plugin); }
    // Normalized parameter access through the record, as a host would.
    float Get(int32_t index) { return effect.getParameter(&effect, index); }
    intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f)
    {
        return effect.dispatcher(&effect, opcode, index, value, ptr, opt);
    }

    const VstSpeakerArrangement& InputArrangement() const { return inputArrangement; }
    const VstSpeakerArrangement& OutputArrangement() const { return outputArrangement; }
};

enum TestParam : int32_t
{
    kBypass = 0,
    kCompress = 1,
    kMix = 2,
    kInput = 3,
    kMakeUp = 4,
    kTestParamCount = 5,
};
