#pragma once
// What an effect may ask of the host it runs in. A format adapter implements IEffectHost and
// hands it to the plug-in base (IEffectBase::SetHost); the effect itself only ever talks to the
// base, which forwards here. The base never calls the notifications with the plug-in lock held:
// what comes up under the lock is kept and sent after the release (PluginLock), in the same
// order.
//
// Only the edits and the display update are asked of every format. What some formats have and
// others lack is a part of its own, which an adapter offers by answering Transport() or Bypass()
// with itself: a format without it implements nothing for it, and the base answers for it as a
// host that knows nothing (no time, no bypass switch of its own). What only one format has and
// the effect never asks for (VST 2's MIDI, its host identification) is that adapter's own.
#include "PluginMessages.h"

#include <cstdint>

// Time and transport, and whether the host renders faster than real time: the audio thread,
// during a block. A field the host does not know is 0.
class IEffectHostTransport
{
public:
    virtual int32_t SamplePosition() = 0;
    virtual double Tempo() = 0;
    virtual void TimeSignature(int32_t* numerator, int32_t* denominator) = 0;
    virtual void TransportState(TransportInfo* info) = 0;
    virtual bool IsRenderingOffline() = 0;

protected:
    ~IEffectHostTransport() = default;
};

// The host's own bypass switch, for a format where it is a state apart from the effect's bypass
// parameter (a host that can never learn that the parameter moved keeps a switch of its own).
// The audio thread reads it at the start of each block; it never waits.
class IEffectHostBypass
{
public:
    virtual bool HostBypassOn() const = 0;

protected:
    ~IEffectHostBypass() = default;
};

class IEffectHost
{
public:
    virtual ~IEffectHost() = default;

    // ---- Notifications: any thread but the audio thread, never under the plug-in lock --------
    // A user gesture on parameter index starts or ends (the editor's thread).
    virtual void BeginEdit(int32_t index) = 0;
    virtual void EndEdit(int32_t index) = 0;
    // The user changed parameter index to a normalized value (0..1); the host records automation.
    virtual void Automate(int32_t index, double normalized) = 0;
    // Parameters or program names changed behind the host's back: it should read them again.
    virtual void UpdateDisplay() = 0;
    // The open editor window changed its size (a new scale): the host should make room for
    // width x height. The editor's thread. True when the host took the new size.
    virtual bool ResizeEditorWindow(int32_t width, int32_t height)
    {
        (void)width, (void)height;
        return false;
    }

    // ---- Adapter bookkeeping: any thread, also under the plug-in lock; never calls the host ----
    // The editor was attached or changed its size: the adapter reads the new size from the base.
    virtual void EditorChanged() {}

    // ---- The parts a format may have (see the top); null where it has none -----------------------
    virtual IEffectHostTransport* Transport() { return nullptr; }
    virtual IEffectHostBypass* Bypass() { return nullptr; }
};
