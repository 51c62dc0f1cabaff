#pragma once
// What the effect may ask of its host, answered for an LV2 host. The plug-in side of LV2 has no
// channel back to the host for edits or automation (its input ports belong to the host, and only
// a UI writes them), so the notifications go nowhere; latency is reported through the latency
// port; time and transport are not asked for, so they read as stopped at 0.
#include "IEffectHost.h"

#include <atomic>
#include <cstdint>

class Lv2EffectHost : public IEffectHost
{
public:
    void BeginEdit(int32_t) override {}
    void EndEdit(int32_t) override {}
    void Automate(int32_t, double) override {}
    void UpdateDisplay() override {}
    bool SendMidi(const MidiMessage&) override { return false; }
    bool SendSysEx(const SysExMessage&) override { return false; }

    void EditorChanged() override {}
    void LatencyChanged(int32_t samples) override { latency.store(samples, std::memory_order_relaxed); }

    int32_t SamplePosition() override { return 0; }
    double Tempo() override { return 0.0; }
    void TimeSignature(int32_t* numerator, int32_t* denominator) override
    {
        if (numerator)
            *numerator = 0;
        if (denominator)
            *denominator = 0;
    }
    void TransportState(TransportInfo* info) override
    {
        if (info)
            *info = TransportInfo{};
    }
    bool IsRenderingOffline() override { return false; }
    // No host table entry: LV2 does not tell the plug-in which host it is in.
    int32_t IdentifyHost(int32_t* version) override
    {
        if (version)
            *version = 0;
        return 0;
    }

    // The audio thread reads what the effect last reported.
    int32_t Latency() const { return latency.load(std::memory_order_relaxed); }

private:
    std::atomic<int32_t> latency{0};
};
