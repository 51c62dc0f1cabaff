#pragma once
// The audio router of a plug-in: its legal channel configurations, the channel records through
// which host audio reaches the effect, the widening of 32-bit blocks into 64-bit channel buffers
// and back, and a host block's splitting into pieces: at the parameter changes' frames, and
// where the block is longer than the buffers. One job; the plug-in base owns one and forwards
// its channel and block operations here.
//
// Threads: the block paths (Process…Block, the Attach and Render walks) run on the audio thread,
// take no lock and never allocate. The connection and block-size changes come from other
// threads (under the plug-in lock once other threads run); each waits until no audio block is
// inside the routing, and a block that arrives meanwhile writes silence to the outputs the host
// passed (the routing gate: audioBlocksInside against rerouting, below).
#include "Channels.h"
#include "GrowableBuffer.h"
#include "ParameterChange.h"
#include "PointerList.h"
#include "SideChainInputs.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <utility>

// What the router asks of its owner during a block, on the audio thread: never waits or allocates.
class AudioRouterClient
{
public:
    // The effect's processing of one piece: one channel pointer per channel of the plug-in.
    virtual void ProcessPiece(double** inputs, double** outputs, int32_t frames) = 0;
    // A host block arrived on this thread (inside the routing or kept out of it).
    virtual void NoteAudioThread() = 0;
    // Brackets the pieces of one block that is inside the routing.
    virtual void EnterBlock() = 0;
    virtual void LeaveBlock() = 0;
    // Changes due at the start of the next piece (or left over after the block), as one batch.
    virtual void LeaveChanges(const ParameterChange* changes, int32_t count) = 0;
    // The next piece starts like a new block: it takes the parameter values again.
    virtual void TakeBlockValues() = 0;
    // The same after a piece's own changes only: just the slots those changes left are read again.
    virtual void TakeBlockValuesAfter(const ParameterChange* changes, int32_t count) = 0;
    // Whether a change of parameter index to value would leave the current piece's values as
    // they are (then it is passed over, and no piece ends at it).
    virtual bool RepeatsBlockValue(int32_t index, double value) const = 0;
    // The changes due at one frame of a piece an effect takes at their frames: as LeaveChanges and
    // TakeBlockValuesAfter together, except that the slots follow at the block's end (LeaveBlock).
    virtual void TakeOwnChanges(const ParameterChange* changes, int32_t count) = 0;
    // Whether the effect takes a block's changes at their frames itself, during one piece
    // (AudioRouter::NextChangeFrame, TakeNextChanges), so the block is split only where it is
    // longer than the buffers; otherwise each change ends a piece.
    virtual bool TakesChangesAtFrames() const { return false; }

protected:
    ~AudioRouterClient() = default;
};

class AudioRouter
{
public:
    // Parses the channel text ("inputs-outputs" pairs separated by spaces) and creates one
    // channel per input and output of the widest configuration, all disconnected, buffers empty.
    // sideChainChannels more input channels form the key of an external side chain
    // (SideChainInputs), apart from the main ones and their configurations.
    AudioRouter(const char* channelText, AudioRouterClient& client, int32_t sideChainChannels = 0);
    ~AudioRouter();
    AudioRouter(const AudioRouter&) = delete;
    AudioRouter& operator=(const AudioRouter&) = delete;

    // ---- Configuration: any thread but the audio thread ------------------------------------------
    bool LegalIO(int32_t inputs, int32_t outputs) const;
    void ConnectInputs(int32_t first, int32_t count, bool connected);
    void ConnectOutputs(int32_t first, int32_t count, bool connected);
    // Resizes every channel buffer to frames samples (zeroed); the same size changes nothing.
    void SetBlockSize(int32_t frames);
    int32_t BlockSize() const { return blockSize; }

    // ---- The audio thread ---------------------------------------------------------------------------
    void AttachFloatInputs(float** inputs, int32_t frames);
    void AttachFloatOutputs(float** outputs);
    void AttachDoubleInputs(double** inputs);
    void AttachDoubleOutputs(double** outputs);
    void RenderFloat(int32_t frames, bool accumulate);
    void RenderDouble(int32_t frames);
    // One host block with its parameter changes (see IEffectBase::ProcessFloatBlock).
    void ProcessFloatBlock(float** inputs, float** outputs, int32_t frames, bool accumulate,
                           const ParameterChange* changes, int32_t changeCount);
    void ProcessDoubleBlock(double** inputs, double** outputs, int32_t frames, const ParameterChange* changes,
                            int32_t changeCount);
    // The same with the key: one host array per key channel (a mono key passes one array for
    // both; null, or a null array, is silence there).
    void ProcessFloatBlock(float** inputs, float** outputs, int32_t frames, bool accumulate,
                           const ParameterChange* changes, int32_t changeCount, float** keys);
    void ProcessDoubleBlock(double** inputs, double** outputs, int32_t frames, const ParameterChange* changes,
                            int32_t changeCount, double** keys);
    // The key: its channels, whether the host gives it (a routing change like ConnectInputs), and
    // on the audio thread during a piece its samples (null for silence).
    int32_t SideChainInputCount() const { return sideChain.Count(); }
    const char* SideChainInputLabel(int32_t channel) const { return sideChain.Label(channel); }
    void ConnectSideChain(bool connected);
    bool IsSideChainConnected() const { return sideChain.Connected(); }
    const double* SideChainInput(int32_t channel) const { return sideChain.Channel(channel); }
    uint64_t SilencedBlocks() const { return silencedBlocks.load(std::memory_order_relaxed); }
    bool ContinuesBlock() const { return continuingBlock; }
    // During a piece, for a client that takes changes at their frames: the frame of the piece at
    // which the next change that really changes a value is due (never the frame the piece or the
    // last take started at), or the piece's length when none is due in it; a large number outside
    // such a piece. TakeNextChanges hands the changes due there over as a piece starting there
    // would take them (the values are read again); afterwards NextChangeFrame names the next.
    int32_t NextChangeFrame() const
    {
        return takingChanges ? NextChangeAt() - pieceStart : std::numeric_limits<int32_t>::max();
    }
    void TakeNextChanges();

    // Audio thread: brackets one host block around the routing. Entered() is false while another
    // thread re-routes the channels; the block must then leave the channels alone. Nests.
    class AudioBlock
    {
    public:
        explicit AudioBlock(AudioRouter& router);
        ~AudioBlock();
        AudioBlock(const AudioBlock&) = delete;
        AudioBlock& operator=(const AudioBlock&) = delete;
        bool Entered() const { return entered; }

    private:
        AudioRouter& effect;
        bool entered;
    };

    // ---- Reading: any thread -------------------------------------------------------------------------
    int32_t InputCount() const { return inputChannels.Count(); }
    int32_t OutputCount() const { return outputChannels.Count(); }
    const InputChannel* InputChannelAt(int32_t i) const { return inputChannels.Get(i); }
    const OutputChannel* OutputChannelAt(int32_t i) const { return outputChannels.Get(i); }
    int32_t ChannelConfigCount() const { return channelConfigs.Count(); }
    const ChannelConfig* ChannelConfigAt(int32_t i) const { return channelConfigs.Get(i); }

private:
    class RoutingChange;
    std::pair<int32_t, int32_t> ParseChannelConfigs(const char* text);
    void CreateChannels(int32_t inputs, int32_t outputs);
    void UpdateBufferFrames();
    // The routing of one piece of a block, offset into the host's arrays: 32-bit arrays are
    // widened into the channel buffers and narrowed back, 64-bit ones are passed through.
    void AttachInputsAt(float** inputs, int32_t offset, int32_t frames);
    void AttachInputsAt(double** inputs, int32_t offset, int32_t frames);
    void AttachOutputsAt(float** outputs, int32_t offset);
    void AttachOutputsAt(double** outputs, int32_t offset);
    void RenderPiece(float**, int32_t frames, bool accumulate) { RenderFloat(frames, accumulate); }
    void RenderPiece(double**, int32_t frames, bool) { RenderDouble(frames); }
    // The one block path of both sample types, with or without changes.
    template <class Sample>
    void ProcessBlock(Sample** inputs, Sample** outputs, int32_t frames, bool accumulate,
                      const ParameterChange* changes, int32_t changeCount, Sample** keys);
    template <class Sample>
    void ProcessBlockSplitAtChanges(Sample** inputs, Sample** outputs, int32_t frames, bool accumulate,
                                    const ParameterChange* changes, int32_t changeCount, Sample** keys,
                                    int32_t& next);
    // The same for a client that takes the changes at their frames: pieces only at the buffers'
    // size, the changes handed over during each piece.
    template <class Sample>
    void ProcessBlockTakingChanges(Sample** inputs, Sample** outputs, int32_t frames, bool accumulate,
                                   Sample** keys);
    template <class Sample> void SilenceConnectedOutputs(Sample** outputs, int32_t frames);
    // The changes of the block being processed, and the next one not yet handed over.
    void SkipRepeatedChanges();
    bool TakeChangesDueAt(int32_t frame);
    // The frame of the block the next change is taken at: a change the block's order puts before
    // the effect's place is taken just after it, as the split block's next piece would start there.
    int32_t NextChangeAt() const
    {
        if (nextChange >= blockChangeCount)
            return pieceEnd;
        return std::min(pieceEnd, std::max(blockChanges[nextChange].frame, takenAt + 1));
    }

    AudioRouterClient& client;
    PointerList<ChannelConfig> channelConfigs;
    GrowableBuffer inputPointers{4096};  // double* per input channel
    GrowableBuffer outputPointers{4096}; // double* per output channel
    PointerList<InputChannel> inputChannels;
    PointerList<OutputChannel> outputChannels;
    SideChainInputs sideChain;
    int32_t blockSize = 0;
    // Frames every channel buffer really holds (blockSize unless a buffer could not grow); the
    // block paths never process more than this at a time.
    int32_t bufferFrames = 0;
    // The routing gate. Blocks inside the routing, and whether a non-audio thread is re-routing:
    // each side raises its own mark and then looks at the other's (sequentially consistent), so
    // the two never touch the channels at the same time and only the non-audio side ever waits.
    std::atomic<int32_t> audioBlocksInside{0};
    std::atomic<bool> rerouting{false};
    std::atomic<int32_t> outputsDuringChange{0}; // connected outputs when the change began
    std::atomic<uint64_t> silencedBlocks{0};
    bool continuingBlock = false; // audio thread
    // Audio thread: the block's changes while it runs; the current piece and the frame of the
    // block the effect has reached in it (the piece's start, or the last take).
    const ParameterChange* blockChanges = nullptr;
    int32_t blockChangeCount = 0;
    int32_t nextChange = 0;
    int32_t checkedChange = -1; // the change last found real, until the next take
    int32_t blockFrames = 0;
    int32_t pieceStart = 0;
    int32_t pieceEnd = 0;
    int32_t takenAt = 0;
    bool takingChanges = false;
};
