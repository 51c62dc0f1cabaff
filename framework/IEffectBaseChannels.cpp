// Channel configurations, connections and the routing of host audio blocks into the effect.
// The block paths run on the host's audio thread without any lock and never allocate: the
// channel buffers are sized by SetBlockSize beforehand. The connection and block-size changes
// run elsewhere and keep the audio thread out of the routing while they work (RoutingChange).
#include "IEffectBase.h"
#include "SampleConversion.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <thread>

namespace
{
constexpr int32_t kSampleSize = static_cast<int32_t>(sizeof(double));

double* Samples(GrowableBuffer& buffer)
{
    return static_cast<double*>(buffer.Data());
}

// The range first … first + count − 1 clipped to 0 … channels − 1, without overflow.
void ClipRange(int32_t first, int32_t count, int32_t channels, int32_t* begin, int32_t* end)
{
    const int64_t from = std::max<int64_t>(first, 0);
    const int64_t to = std::min<int64_t>(static_cast<int64_t>(first) + count, channels);
    *begin = static_cast<int32_t>(from);
    *end = static_cast<int32_t>(std::max(from, to));
}
} // namespace

// A non-audio thread's change of the routing. It raises its mark, then waits for the blocks
// already inside to leave; a block arriving meanwhile sees the mark and stays out. Blocks last
// a fraction of a millisecond, so the wait is short; the audio thread itself never waits.
class IEffectBase::RoutingChange
{
public:
    explicit RoutingChange(IEffectBase& effect) : effect(effect)
    {
        // The host keeps passing the arrays of the routing it had until the change returns: a
        // block kept out meanwhile silences that many.
        int32_t connected = 0;
        for (int32_t i = 0; i < effect.OutputCount(); ++i)
            connected += effect.outputChannels.Get(i)->connected ? 1 : 0;
        effect.outputsDuringChange.store(connected, std::memory_order_relaxed);
        effect.rerouting.store(true, std::memory_order_seq_cst);
        while (effect.audioBlocksInside.load(std::memory_order_seq_cst) != 0)
            std::this_thread::yield();
    }
    ~RoutingChange() { effect.rerouting.store(false, std::memory_order_release); }
    RoutingChange(const RoutingChange&) = delete;
    RoutingChange& operator=(const RoutingChange&) = delete;

private:
    IEffectBase& effect;
};

IEffectBase::AudioBlock::AudioBlock(IEffectBase& effect) : effect(effect)
{
    effect.audioBlocksInside.fetch_add(1, std::memory_order_seq_cst);
    entered = !effect.rerouting.load(std::memory_order_seq_cst);
    if (!entered)
        effect.audioBlocksInside.fetch_sub(1, std::memory_order_release);
}

IEffectBase::AudioBlock::~AudioBlock()
{
    if (entered)
        effect.audioBlocksInside.fetch_sub(1, std::memory_order_release);
}

bool IEffectBase::LegalIO(int32_t inputs, int32_t outputs) const
{
    const int32_t count = channelConfigs.Count();
    for (int32_t i = 0; i < count; ++i)
    {
        const ChannelConfig* config = channelConfigs.Get(i);
        if ((inputs < 0 || inputs == config->inputs) && (outputs < 0 || outputs == config->outputs))
            return true;
    }
    return false;
}

namespace
{
// A channel's entry of the base's pointer arrays.
double*& EntryOf(InputChannel& channel)
{
    return *channel.source;
}

double*& EntryOf(OutputChannel& channel)
{
    return *channel.destination;
}

// Channels first ... first + count - 1 of the list (clipped) take the connection; the entry of
// a channel that is disconnected refers to its own buffer.
template <class Channel>
void SetConnections(const PointerList<Channel>& channels, int32_t first, int32_t count, bool connected)
{
    int32_t begin = 0;
    int32_t end = 0;
    ClipRange(first, count, channels.Count(), &begin, &end);
    for (int32_t i = begin; i < end; ++i)
    {
        Channel* channel = channels.Get(i);
        channel->connected = connected;
        if (!connected)
            EntryOf(*channel) = Samples(channel->ownBuffer);
    }
}

// After the buffers moved: every disconnected channel's entry refers to its buffer again.
template <class Channel> void RepointDisconnected(const PointerList<Channel>& channels)
{
    for (int32_t i = 0; i < channels.Count(); ++i)
    {
        Channel* channel = channels.Get(i);
        if (!channel->connected)
            EntryOf(*channel) = Samples(channel->ownBuffer);
    }
}
} // namespace

void IEffectBase::ConnectInputs(int32_t first, int32_t count, bool connected)
{
    RoutingChange change(*this);
    SetConnections(inputChannels, first, count, connected);
}

void IEffectBase::ConnectOutputs(int32_t first, int32_t count, bool connected)
{
    RoutingChange change(*this);
    SetConnections(outputChannels, first, count, connected);
}

void IEffectBase::ConnectSideChain(bool connected)
{
    RoutingChange change(*this);
    sideChain->SetConnected(connected);
}

void IEffectBase::RestrictToStereo()
{
    ConnectInputs(2, InputCount() - 2, false);
    ConnectOutputs(2, OutputCount() - 2, true);
}

// Dispatcher thread, under the plug-in lock; the audio thread is kept out by RoutingChange.
void IEffectBase::SetBlockSize(int32_t frames)
{
    if (frames == blockSize)
        return;
    RoutingChange change(*this);
    // A size whose byte count does not fit a buffer is refused by the buffer like a heap
    // failure; bufferFrames then records what the buffers really hold.
    const int64_t bytes = std::max<int64_t>(frames, 0) * kSampleSize;
    const bool representable = bytes <= std::numeric_limits<int32_t>::max();
    auto resize = [&](GrowableBuffer& buffer)
    {
        if (representable)
            buffer.Resize(static_cast<int32_t>(bytes), true);
        if (buffer.Size() > 0)
            std::memset(buffer.Data(), 0, static_cast<size_t>(buffer.Size()));
    };
    for (int32_t i = 0; i < InputCount(); ++i)
        resize(inputChannels.Get(i)->ownBuffer);
    for (int32_t i = 0; i < OutputCount(); ++i)
        resize(outputChannels.Get(i)->ownBuffer);
    // A key that cannot be widened is silence; the main channels do not depend on it.
    sideChain->SetBlockFrames(representable ? frames : 0);
    RepointDisconnected(inputChannels);
    RepointDisconnected(outputChannels);
    blockSize = frames;
    UpdateBufferFrames();
}

// The frames every channel buffer can take: normally blockSize, less when a buffer could not be
// grown. With no channels at all nothing is buffered and any piece size is safe.
void IEffectBase::UpdateBufferFrames()
{
    int32_t frames = (InputCount() > 0 || OutputCount() > 0) ? std::max(blockSize, 0)
                                                             : std::numeric_limits<int32_t>::max();
    for (int32_t i = 0; i < InputCount(); ++i)
        frames = std::min(frames, inputChannels.Get(i)->ownBuffer.Size() / kSampleSize);
    for (int32_t i = 0; i < OutputCount(); ++i)
        frames = std::min(frames, outputChannels.Get(i)->ownBuffer.Size() / kSampleSize);
    bufferFrames = frames;
}

void IEffectBase::AttachFloatInputs(float** inputs, int32_t frames)
{
    AttachInputsAt(inputs, 0, std::min(frames, bufferFrames));
}

void IEffectBase::AttachFloatOutputs(float** outputs)
{
    AttachOutputsAt(outputs, 0);
}

void IEffectBase::AttachDoubleInputs(double** inputs)
{
    AttachInputsAt(inputs, 0, bufferFrames);
}

void IEffectBase::AttachDoubleOutputs(double** outputs)
{
    AttachOutputsAt(outputs, 0);
}

namespace
{
// Each connected channel takes the next host array, in index order; disconnected channels take
// none. A host array that is missing (a null pointer, or no array list at all) is given as null.
template <class Channel, class Sample, class Visit>
void WalkConnected(const PointerList<Channel>& channels, Sample** arrays, Visit visit)
{
    int32_t cursor = 0;
    for (int32_t i = 0; i < channels.Count(); ++i)
    {
        Channel* channel = channels.Get(i);
        if (!channel->connected)
            continue;
        Sample* array = arrays ? arrays[cursor] : nullptr;
        ++cursor;
        visit(*channel, array);
    }
}
} // namespace

// A missing host input reads as silence instead of being dereferenced.
void IEffectBase::AttachInputsAt(float** inputs, int32_t offset, int32_t frames)
{
    WalkConnected(inputChannels, inputs,
                  [&](InputChannel& channel, const float* from)
                  {
                      double* own = Samples(channel.ownBuffer);
                      if (own)
                      {
                          if (from)
                              WidenSamples(from + offset, own, frames);
                          else
                              std::fill(own, own + frames, 0.0);
                      }
                      *channel.source = own;
                  });
}

void IEffectBase::AttachInputsAt(double** inputs, int32_t offset, int32_t frames)
{
    WalkConnected(inputChannels, inputs,
                  [&](InputChannel& channel, double* from)
                  {
                      if (from)
                      {
                          *channel.source = from + offset;
                          return;
                      }
                      double* own = Samples(channel.ownBuffer);
                      if (own)
                          std::fill(own, own + frames, 0.0);
                      *channel.source = own;
                  });
}

void IEffectBase::AttachOutputsAt(float** outputs, int32_t offset)
{
    WalkConnected(outputChannels, outputs,
                  [&](OutputChannel& channel, float* to)
                  {
                      *channel.destination = Samples(channel.ownBuffer);
                      channel.floatDestination = to ? to + offset : nullptr;
                  });
}

// A missing host output is written into the channel's own buffer, which nobody reads.
void IEffectBase::AttachOutputsAt(double** outputs, int32_t offset)
{
    WalkConnected(outputChannels, outputs,
                  [&](OutputChannel& channel, double* to)
                  { *channel.destination = to ? to + offset : Samples(channel.ownBuffer); });
}

void IEffectBase::RenderFloat(int32_t frames, bool accumulate)
{
    frames = std::min(frames, bufferFrames);
    if (frames <= 0)
        return;
    ProcessDoubleReplacing(static_cast<double**>(inputPointers.Data()),
                           static_cast<double**>(outputPointers.Data()), frames);
    for (int32_t i = 0; i < OutputCount(); ++i)
    {
        OutputChannel* channel = outputChannels.Get(i);
        const double* own = Samples(channel->ownBuffer);
        float* to = channel->floatDestination;
        if (!channel->connected || !own || !to)
            continue;
        if (accumulate)
            AccumulateSamples(own, to, frames);
        else
            NarrowSamples(own, to, frames);
    }
}

void IEffectBase::RenderDouble(int32_t frames)
{
    if (frames <= 0)
        return;
    ProcessDoubleReplacing(static_cast<double**>(inputPointers.Data()),
                           static_cast<double**>(outputPointers.Data()), frames);
}

template <class Sample> void IEffectBase::SilenceConnectedOutputs(Sample** outputs, int32_t frames)
{
    if (!outputs)
        return;
    WalkConnected(outputChannels, outputs,
                  [&](OutputChannel&, Sample* to)
                  {
                      if (to)
                          std::fill(to, to + frames, Sample(0));
                  });
}

// A block longer than the buffers (a host that changed the block size late, or never set one)
// is split into pieces the buffers can hold; each piece sees the host arrays from its offset.
// With no buffers at all the replacing paths write silence and the accumulating one leaves the
// outputs as they are.
//
// Parameter changes split the block at their frames. Each goes into its parameter's pending
// slot, as a host's set between two blocks would, and the piece from its frame on starts like a
// new block: the values are taken again (published state, pending sets over it), so a change at
// frame k sounds exactly like two blocks split at k with the set between them. The editor and
// ParameterChanged follow on the next thread that takes the plug-in lock; the audio thread only
// writes the slots. Changes at or past the block's end are left for the next block.
template <class Sample>
void IEffectBase::ProcessBlock(Sample** inputs, Sample** outputs, int32_t frames, bool accumulate,
                               const ParameterChange* changes, int32_t changeCount, Sample** keys)
{
    if (!changes)
        changeCount = 0;
    int32_t next = 0;
    if (frames > 0)
    {
        AudioBlock block(*this);
        if (block.Entered() && bufferFrames <= 0 && !accumulate)
            SilenceConnectedOutputs(outputs, frames);
        // Kept out while another thread re-routes the channels or resizes their buffers: the
        // host's outputs must not keep what they held (stale audio, or the dry input in place).
        if (!block.Entered())
        {
            silencedBlocks.fetch_add(1, std::memory_order_relaxed);
            const int32_t connected = outputsDuringChange.load(std::memory_order_relaxed);
            for (int32_t i = 0; !accumulate && outputs && i < connected; ++i)
                if (outputs[i])
                    std::fill(outputs[i], outputs[i] + frames, Sample(0));
        }
        if (audioThread.load(std::memory_order_relaxed) != std::this_thread::get_id())
            audioThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
        if (block.Entered() && bufferFrames > 0)
        {
            insideBlock = true;
            // A change to the value its parameter already runs with changes nothing: it is not
            // left, and no piece ends at it. Only the changes before the next real one are passed
            // over; after a real change at a frame, every change at that frame is taken in turn.
            auto skipRepeats = [&]
            {
                while (next < changeCount && handOver && changes[next].frame < frames &&
                       handOver->RepeatsBlockValue(changes[next].index, changes[next].value))
                    ++next;
            };
            for (int32_t offset = 0; offset < frames;)
            {
                skipRepeats();
                const bool startsAtChange = next < changeCount && changes[next].frame <= offset;
                if (startsAtChange && handOver)
                    handOver->BeginBatch();
                for (; next < changeCount && changes[next].frame <= offset; ++next)
                    LeaveValue(changes[next].index, changes[next].value);
                if (startsAtChange && handOver)
                    handOver->EndBatch();
                if ((offset == 0 || startsAtChange) && handOver)
                {
                    handOver->TakeBlockValues();
                    skipRepeats();
                }
                int32_t end = std::min(frames - offset, bufferFrames) + offset;
                if (next < changeCount)
                    end = std::min(end, std::max(changes[next].frame, offset + 1));
                continuingBlock = offset > 0 && !startsAtChange;
                AttachInputsAt(inputs, offset, end - offset);
                sideChain->Attach(keys, offset, end - offset);
                AttachOutputsAt(outputs, offset);
                RenderPiece(outputs, end - offset, accumulate);
                offset = end;
            }
            sideChain->Detach();
            continuingBlock = false;
            insideBlock = false;
            PublishBlockMeters();
        }
    }
    const bool rest = next < changeCount && handOver;
    if (rest)
        handOver->BeginBatch();
    for (; next < changeCount; ++next)
        LeaveValue(changes[next].index, changes[next].value);
    if (rest)
        handOver->EndBatch();
}

void IEffectBase::ProcessFloatBlock(float** inputs, float** outputs, int32_t frames, bool accumulate)
{
    ProcessBlock<float>(inputs, outputs, frames, accumulate, nullptr, 0, nullptr);
}

void IEffectBase::ProcessDoubleBlock(double** inputs, double** outputs, int32_t frames)
{
    ProcessBlock<double>(inputs, outputs, frames, false, nullptr, 0, nullptr);
}

void IEffectBase::ProcessFloatBlock(float** inputs, float** outputs, int32_t frames, bool accumulate,
                                    const ParameterChange* changes, int32_t changeCount)
{
    ProcessBlock<float>(inputs, outputs, frames, accumulate, changes, changeCount, nullptr);
}

void IEffectBase::ProcessDoubleBlock(double** inputs, double** outputs, int32_t frames,
                                     const ParameterChange* changes, int32_t changeCount)
{
    ProcessBlock<double>(inputs, outputs, frames, false, changes, changeCount, nullptr);
}

void IEffectBase::ProcessFloatBlock(float** inputs, float** outputs, int32_t frames, bool accumulate,
                                    const ParameterChange* changes, int32_t changeCount, float** keys)
{
    ProcessBlock(inputs, outputs, frames, accumulate, changes, changeCount, keys);
}

void IEffectBase::ProcessDoubleBlock(double** inputs, double** outputs, int32_t frames,
                                     const ParameterChange* changes, int32_t changeCount, double** keys)
{
    ProcessBlock(inputs, outputs, frames, false, changes, changeCount, keys);
}

// Pass-through: input i to output i, silence on the outputs that have no input. memmove, since
// hosts may process in place (the same array as input and output).
void IEffectBase::ProcessDoubleReplacing(double** inputs, double** outputs, int32_t frames)
{
    if (!outputs || frames <= 0)
        return;
    const int32_t shared = std::min(InputCount(), OutputCount());
    for (int32_t i = 0; i < OutputCount(); ++i)
    {
        double* to = outputs[i];
        if (!to)
            continue;
        const double* from = (i < shared && inputs) ? inputs[i] : nullptr;
        if (from)
            std::memmove(to, from, static_cast<size_t>(frames) * sizeof(double));
        else
            std::fill(to, to + frames, 0.0);
    }
}
