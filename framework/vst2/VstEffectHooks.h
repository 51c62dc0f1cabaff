#pragma once
// What an effect may add for VST 2 alone: MIDI in and out, the names of MIDI keys, and a notice
// that the host was identified. No other format carries these, so the plug-in base knows nothing
// of them; an effect that wants them derives from IVstEffectHooks besides IEffectBase, and the
// VST 2 adapter finds the hooks on the effect it wraps. Without them the adapter answers as the
// defaults below do.
#include <cstdint>

struct MidiMessage
{
    int32_t offset = 0; // frame within the current block
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
};

struct SysExMessage
{
    int32_t offset = 0;
    int32_t size = 0;              // bytes
    const uint8_t* data = nullptr; // not owned
};

// MIDI to the host, for an effect that declares MIDI (EffectDescription::doesMidi); a host told
// that the plug-in sends none has no port for it, and nothing goes out then.
class IVstMidiOut
{
public:
    // Kept while this thread holds the plug-in lock and sent once the dispatcher call that holds
    // it ends (then true once kept); otherwise sent at once, also from the audio thread, and true
    // when the host took it.
    virtual bool SendMidiMessage(const MidiMessage& message) = 0;
    // Sent at once (the bytes are the caller's): never under the plug-in lock.
    virtual bool SendSysEx(const SysExMessage& message) = 0;

protected:
    ~IVstMidiOut() = default;
};

class IVstEffectHooks
{
public:
    // effOpen, under the plug-in lock, after the host was identified and before the parameters
    // are announced: hostId from the host table (0 for an unknown host), hostVersion packed like
    // the effect's version.
    virtual void HostIdentified(int32_t hostId, int32_t hostVersion) { (void)hostId, (void)hostVersion; }
    // effProcessEvents, under the plug-in lock, in the host's order. By default a MIDI message
    // goes back out (a MIDI effect passes what it does not use through).
    virtual void HandleMidiMessage(const MidiMessage& message, IVstMidiOut& out)
    {
        out.SendMidiMessage(message);
    }
    virtual void HandleSysEx(const SysExMessage& message, IVstMidiOut& out) { (void)message, (void)out; }
    // The name of a MIDI key into text (at least 64 bytes, empty on entry); false for none.
    virtual bool MidiNoteName(int32_t note, char* text)
    {
        (void)note, (void)text;
        return false;
    }

protected:
    ~IVstEffectHooks() = default;
};
