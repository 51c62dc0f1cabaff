#pragma once
// The key of an external side chain: input channels beside the main ones that the effect listens
// to (its detector hears them) but never processes or passes on. Kept apart from the main
// channels, so that a host or caller that knows nothing of the key hands over the arrays it
// always did: no key means a key of silence.
//
// Threads: SetConnected and SetBlockFrames run on a non-audio thread while no block is inside
// the routing (the plug-in base's routing change keeps blocks out); Attach, Detach and Channel
// run on the audio thread, never wait and never allocate.
#include "GrowableBuffer.h"
#include "PointerList.h"
#include "TextBuffer.h"

#include <cstdint>

class SideChainInputs
{
public:
    // channels key channels (0 for none), connected, named "Side Chain L" and "Side Chain R" for
    // a stereo key, "Side Chain 1", ... otherwise.
    explicit SideChainInputs(int32_t channels);
    SideChainInputs(const SideChainInputs&) = delete;
    SideChainInputs& operator=(const SideChainInputs&) = delete;

    int32_t Count() const { return channelCount; }
    const char* Label(int32_t channel) const;

    // Whether the host gives the key (a VST 2 host that said it passes only the main inputs
    // does not). Disconnected, the key is silence and no host array is read.
    void SetConnected(bool on) { connected = on; }
    bool Connected() const { return connected; }
    // Room to widen frames 32-bit samples per channel. False when a buffer could not grow: then
    // 32-bit keys are silence.
    bool SetBlockFrames(int32_t frames);

    // Audio thread: the key of one piece of a block, frames frames from offset into the host's
    // arrays (one per key channel; a null list or a null array is silence there). 64-bit arrays
    // are read in place, 32-bit ones widened into the own buffers when first read: an effect
    // that does not listen to its key this piece costs no widening.
    void Attach(float** keys, int32_t offset, int32_t frames);
    void Attach(double** keys, int32_t offset, int32_t frames);
    // After the block: no key until the next Attach.
    void Detach();
    // The samples of a key channel for the piece attached, or null for silence. The host's
    // arrays must still hold the piece (they do until the block returns).
    const double* Channel(int32_t channel) const;

private:
    static constexpr int32_t kMaxChannels = 8;
    int32_t channelCount = 0;
    bool connected = true;
    int32_t bufferFrames = 0;
    GrowableBuffer buffers[kMaxChannels];
    TextBuffer labels[kMaxChannels];
    // Whether a piece's arrays give any key channel.
    template <class Sample> bool Given(Sample* const* keys) const;
    // Widens a channel's 32-bit piece into its own buffer (or shares a mono key's first one).
    void Widen(int32_t channel) const;

    // The piece's 32-bit arrays from its offset, kept until Channel widens them; the widening
    // changes what Channel returns, never what it means, hence mutable.
    mutable const float* unwidened[kMaxChannels] = {};
    const float* floatSources[kMaxChannels] = {};
    int32_t pieceFrames = 0;
    // Whether any array below may be set: false after Detach, and kept false by pieces without a
    // key (one with a key sets it; Detach clears it at the block's end).
    bool holding = false;
    mutable const double* attached[kMaxChannels] = {};
};
