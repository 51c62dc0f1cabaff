#pragma once
// Binds the plug-in base to LV2: owns one effect, connects the host's port buffers, turns control
// port values into parameter changes at the start of each block, runs the audio through the
// base's channel buffers, and saves and restores the exact parameter values as LV2 state.
//
// Threads, as LV2 classes them: Create, the destructor, Activate, Deactivate and Restore are the
// instantiation class (never concurrent with anything else on the instance); Run is the audio
// thread; Save may run on any thread while Run runs. LV2 hands parameter values to the audio
// thread (the control ports): Run hands them to the block as changes at its start, which only
// fill the parameters' pending slots; Save takes the plug-in lock, whose taking applies them,
// and stores the published state. Run never takes the lock, so Save never waits for it.
#include "EffectFactory.h"
#include "Lv2EffectHost.h"
#include "Lv2MeterHold.h"
#include "Lv2PortLayout.h"

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class Lv2Plugin
{
public:
    // Instantiation class. Wraps the module's effect (CreateEffect), described by
    // DescribeEffect. Null when the effect cannot be made or the sample rate is unusable;
    // features may be null. Reads the URID map (for state and options) and the host's largest
    // block, when it tells one.
    static std::unique_ptr<Lv2Plugin> Create(double sampleRate, const LV2_Feature* const* features);
    ~Lv2Plugin();
    Lv2Plugin(const Lv2Plugin&) = delete;
    Lv2Plugin& operator=(const Lv2Plugin&) = delete;

    // Any class but audio; a port number past the last port is ignored.
    void ConnectPort(uint32_t port, void* data);
    void Activate();
    void Deactivate();
    // Audio thread; never allocates or waits.
    void Run(uint32_t frames);

    LV2_State_Status Save(LV2_State_Store_Function store, LV2_State_Handle handle);
    // Takes every parameter from the state or none: a value of another type or size, one that is
    // not finite or lies outside the parameter's range, or a state without any of the keys is
    // refused unchanged. A key that is missing (a session saved before that parameter existed)
    // gives its parameter the default, and the other values load.
    LV2_State_Status Restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    IEffectBase& Effect() { return *effect; }
    const Lv2PortLayout& Layout() const { return layout; }

private:
    Lv2Plugin(std::unique_ptr<IEffectBase> effect, const LV2_URID_Map* map);
    bool MapStateKeys();
    // Audio thread: a change at frame 0 for every control port whose value moved since the last
    // block, into portChanges; returns their count.
    int32_t CollectPortChanges();
    // The value, applied and announced as in every format (ApplyParameterValue); the caller
    // brackets a set of them in a StateLoad.
    void SetParameter(int32_t index, double value);
    // Audio thread: the block's values into the hold, the hold's values into the meter ports.
    void WriteMeterPorts(const MeterValues& block, uint32_t frames);

    Lv2EffectHost host; // declared before the effect, which uses it until it is destroyed
    std::unique_ptr<IEffectBase> effect;
    Lv2PortLayout layout;
    const LV2_URID_Map* map = nullptr;
    LV2_URID doubleType = 0;
    std::vector<LV2_URID> stateKeys; // one per parameter; empty without a URID map

    std::vector<float*> audioInputs;
    std::vector<float*> audioOutputs;
    std::vector<const float*> controlPorts;
    // The port value each parameter was last taken from (or shown as, after a restore): only a
    // port that differs from it changes the parameter, so an exact value from the state survives
    // the host writing back the float it rounds to. Atomic (relaxed): a host may restore while
    // Run goes on, which LV2 forbids but costs nothing to survive.
    std::unique_ptr<std::atomic<float>[]> lastPortValues;
    std::vector<ParameterChange> portChanges; // this block's; sized at instantiation
    float* latencyPort = nullptr;
    std::vector<float*> meterPorts; // one per layout meter
    Lv2MeterHold meterHold;
};
