// Channel configurations, connections and the routing of host audio blocks into the effect.
// The block paths run on the host's audio thread without any lock and never allocate: the
// channel buffers are sized by SetBlockSize beforehand. The connection and block-size changes
// run elsewhere and keep the audio thread out of the routing while they work (RoutingChange).
#include "AudioRouter.h"
#include "SampleConversion.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <limits>
#include <thread>

namespace
{
constexpr int32_t kSampleSize = static_cast<int32_t>(sizeof(double));

// Reads a decimal number as the C "%d" conversion does (leading white space, an optional sign)
// and moves `place` past it; false, with `place` and `value` untouched, when none is there or it
// does not fit. std::from_chars instead of sscanf keeps the C library's scanner out of the binary.
bool ScanInt(const char*& place, int& value)
{
    const char* p = place;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    const bool plus = *p == '+';
    if (plus && *(p + 1) == '-')
        return false;
    const char* digits = plus ? p + 1 : p;
    const auto scanned = std::from_chars(digits, digits + std::strlen(digits), value);
    if (scanned.ec != std::errc())
        return false;
    place = scanned.ptr;
    return true;
}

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

AudioRouter::AudioRouter(const char* channelText, AudioRouterClient& owner, int32_t sideChainChannels)
    : client(owner), sideChain(sideChainChannels)
{
    const auto [maxInputs, maxOutputs] = ParseChannelConfigs(channelText ? channelText : "");
    CreateChannels(maxInputs, maxOutputs);
}

AudioRouter::~AudioRouter()
{
    inputChannels.Empty(true);
    outputChannels.Empty(true);
    channelConfigs.Empty(true);
    inputPointers.Resize(0, true);
    outputPointers.Resize(0, true);
}

// Channel text: pairs "inputs-outputs" separated by spaces. Each space starts a new pair, so two
// spaces in a row give two configurations; a pair that does not scan keeps 0 where it failed.
std::pair<int32_t, int32_t> AudioRouter::ParseChannelConfigs(const char* text)
{
    int32_t maxInputs = 0;
    int32_t maxOutputs = 0;
    const char* place = text;
    for (;;)
    {
        int inputs = 0;
        int outputs = 0;
        const char* scan = place;
        if (ScanInt(scan, inputs) && *scan == '-')
        {
            ++scan;
            ScanInt(scan, outputs);
        }
        maxInputs = std::max(maxInputs, static_cast<int32_t>(inputs));
        maxOutputs = std::max(maxOutputs, static_cast<int32_t>(outputs));
        auto* config = new (std::nothrow) ChannelConfig{inputs, outputs};
        if (!config || !channelConfigs.Add(config))
            delete config;
        place = std::strchr(place, ' ');
        if (!place)
            break;
        ++place;
    }
    return {maxInputs, maxOutputs};
}

void AudioRouter::CreateChannels(int32_t inputs, int32_t outputs)
{
    constexpr auto kPointerSize = static_cast<int32_t>(sizeof(double*));
    inputPointers.ResizeZeroed(inputs * kPointerSize);
    outputPointers.ResizeZeroed(outputs * kPointerSize);
    // Every channel refers to its own pointer entry for the plug-in's life: the pointer arrays
    // are never resized after this.
    auto** inputEntries = static_cast<double**>(inputPointers.Data());
    auto** outputEntries = static_cast<double**>(outputPointers.Data());
    const int32_t inputEntryCount = inputPointers.Size() / kPointerSize;
    const int32_t outputEntryCount = outputPointers.Size() / kPointerSize;

    for (int32_t i = 0; i < inputEntryCount; ++i)
    {
        auto* channel = new (std::nothrow) InputChannel();
        if (!channel || !inputChannels.Add(channel))
        {
            delete channel;
            break;
        }
        channel->source = &inputEntries[i];
    }
    for (int32_t i = 0; i < outputEntryCount; ++i)
    {
        auto* channel = new (std::nothrow) OutputChannel();
        if (!channel || !outputChannels.Add(channel))
        {
            delete channel;
            break;
        }
        channel->destination = &outputEntries[i];
    }
    UpdateBufferFrames();
}

// A non-audio thread's change of the routing. It raises its mark, then waits for the blocks
// already inside to leave; a block arriving meanwhile sees the mark and stays out. Blocks last
// a fraction of a millisecond, so the wait is short; the audio thread itself never waits.
class AudioRouter::RoutingChange
{
public:
    explicit RoutingChange(AudioRouter& effect) : effect(effect)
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
    AudioRouter& effect;
};

AudioRouter::AudioBlock::AudioBlock(AudioRouter& effect) : effect(effect)
{
    effect.audioBlocksInside.fetch_add(1, std::memory_order_seq_cst);
    entered = !effect.rerouting.load(std::memory_order_seq_cst);
    if (!entered)
        effect.audioBlocksInside.fetch_sub(1, std::memory_order_release);
}

AudioRouter::AudioBlock::~AudioBlock()
{
    if (entered)
        effect.audioBlocksInside.fetch_sub(1, std::memory_order_release);
}

bool AudioRouter::LegalIO(int32_t inputs, int32_t outputs) const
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
// A channel's entry of the router's pointer arrays.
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

void AudioRouter::ConnectInputs(int32_t first, int32_t count, bool connected)
{
    RoutingChange change(*this);
    SetConnections(inputChannels, first, count, connected);
}

void AudioRouter::ConnectOutputs(int32_t first, int32_t count, bool connected)
{
    RoutingChange change(*this);
    SetConnections(outputChannels, first, count, connected);
}

void AudioRouter::ConnectSideChain(bool connected)
{
    RoutingChange change(*this);
    sideChain.SetConnected(connected);
}

// Dispatcher thread, under the plug-in lock; the audio thread is kept out by RoutingChange.
void AudioRouter::SetBlockSize(int32_t frames)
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
    sideChain.SetBlockFrames(representable ? frames : 0);
    RepointDisconnected(inputChannels);
    RepointDisconnected(outputChannels);
    blockSize = frames;
    UpdateBufferFrames();
}

// The frames every channel buffer can take: normally blockSize, less when a buffer could not be
// grown. With no channels at all nothing is buffered and any piece size is safe.
void AudioRouter::UpdateBufferFrames()
{
    int32_t frames = (InputCount() > 0 || OutputCount() > 0) ? std::max(blockSize, 0)
                                                             : std::numeric_limits<int32_t>::max();
    for (int32_t i = 0; i < InputCount(); ++i)
        frames = std::min(frames, inputChannels.Get(i)->ownBuffer.Size() / kSampleSize);
    for (int32_t i = 0; i < OutputCount(); ++i)
        frames = std::min(frames, outputChannels.Get(i)->ownBuffer.Size() / kSampleSize);
    bufferFrames = frames;
}

void AudioRouter::AttachFloatInputs(float** inputs, int32_t frames)
{
    AttachInputsAt(inputs, 0, std::min(frames, bufferFrames));
}

void AudioRouter::AttachFloatOutputs(float** outputs)
{
    AttachOutputsAt(outputs, 0);
}

void AudioRouter::AttachDoubleInputs(double** inputs)
{
    AttachInputsAt(inputs, 0, bufferFrames);
}

void AudioRouter::AttachDoubleOutputs(double** outputs)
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
void AudioRouter::AttachInputsAt(float** inputs, int32_t offset, int32_t frames)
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

void AudioRouter::AttachInputsAt(double** inputs, int32_t offset, int32_t frames)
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

void AudioRouter::AttachOutputsAt(float** outputs, int32_t offset)
{
    WalkConnected(outputChannels, outputs,
                  [&](OutputChannel& channel, float* to)
                  {
                      *channel.destination = Samples(channel.ownBuffer);
                      channel.floatDestination = to ? to + offset : nullptr;
                  });
}

// A missing host output is written into the channel's own buffer, which nobody reads.
void AudioRouter::AttachOutputsAt(double** outputs, int32_t offset)
{
    WalkConnected(outputChannels, outputs,
                  [&](OutputChannel& channel, double* to)
                  { *channel.destination = to ? to + offset : Samples(channel.ownBuffer); });
}

void AudioRouter::RenderFloat(int32_t frames, bool accumulate)
{
    frames = std::min(frames, bufferFrames);
    if (frames <= 0)
        return;
    client.ProcessPiece(static_cast<double**>(inputPointers.Data()),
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

void AudioRouter::RenderDouble(int32_t frames)
{
    if (frames <= 0)
        return;
    client.ProcessPiece(static_cast<double**>(inputPointers.Data()),
                        static_cast<double**>(outputPointers.Data()), frames);
}

template <class Sample> void AudioRouter::SilenceConnectedOutputs(Sample** outputs, int32_t frames)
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

// The pieces of a block split at its changes: each change ends a piece, and the next starts
// like a new block (see ProcessBlock). next is the first change not yet left.
template <class Sample>
void AudioRouter::ProcessBlockSplitAtChanges(Sample** inputs, Sample** outputs, int32_t frames,
                                             bool accumulate, const ParameterChange* changes,
                                             int32_t changeCount, Sample** keys, int32_t& next)
{
    // A change to the value its parameter already runs with changes nothing: it is not
    // left, and no piece ends at it. Only the changes before the next real one are passed
    // over; after a real change at a frame, every change at that frame is taken in turn.
    auto skipRepeats = [&]
    {
        while (next < changeCount && changes[next].frame < frames &&
               client.RepeatsBlockValue(changes[next].index, changes[next].value))
            ++next;
    };
    for (int32_t offset = 0; offset < frames;)
    {
        skipRepeats();
        int32_t due = 0;
        while (next + due < changeCount && changes[next + due].frame <= offset)
            ++due;
        const bool startsAtChange = due > 0;
        const int32_t firstLeft = next;
        if (startsAtChange)
            client.LeaveChanges(changes + next, due);
        next += due;
        if (offset == 0 || startsAtChange)
        {
            // After its own changes only, the take reads again just the slots they left.
            if (startsAtChange)
                client.TakeBlockValuesAfter(changes + firstLeft, due);
            else
                client.TakeBlockValues();
            skipRepeats();
        }
        int32_t end = std::min(frames - offset, bufferFrames) + offset;
        if (next < changeCount)
            end = std::min(end, std::max(changes[next].frame, offset + 1));
        continuingBlock = offset > 0 && !startsAtChange;
        AttachInputsAt(inputs, offset, end - offset);
        sideChain.Attach(keys, offset, end - offset);
        AttachOutputsAt(outputs, offset);
        RenderPiece(outputs, end - offset, accumulate);
        offset = end;
    }
}

// The changes of a block whose effect takes them at their frames, by the same rules as the
// split block's pieces: repeats of the values the piece runs with are passed over; the changes due
// at a frame are taken together, over the values (their slots follow at the block's end).
// A change found real stays so until the next take (it is not asked again before it).
void AudioRouter::SkipRepeatedChanges()
{
    if (nextChange == checkedChange)
        return;
    while (nextChange < blockChangeCount && blockChanges[nextChange].frame < blockFrames &&
           client.RepeatsBlockValue(blockChanges[nextChange].index, blockChanges[nextChange].value))
        ++nextChange;
    checkedChange = nextChange;
}

bool AudioRouter::TakeChangesDueAt(int32_t frame)
{
    SkipRepeatedChanges();
    int32_t due = 0;
    while (nextChange + due < blockChangeCount && blockChanges[nextChange + due].frame <= frame)
        ++due;
    if (due == 0)
        return false;
    client.TakeOwnChanges(blockChanges + nextChange, due);
    nextChange += due;
    checkedChange = -1;
    SkipRepeatedChanges();
    return true;
}

void AudioRouter::TakeNextChanges()
{
    if (!takingChanges)
        return;
    const int32_t frame = NextChangeAt();
    if (frame >= pieceEnd)
        return;
    TakeChangesDueAt(frame);
    takenAt = frame;
}

template <class Sample>
void AudioRouter::ProcessBlockTakingChanges(Sample** inputs, Sample** outputs, int32_t frames,
                                            bool accumulate, Sample** keys)
{
    checkedChange = -1;
    if (!TakeChangesDueAt(0))
    {
        client.TakeBlockValues();
        checkedChange = -1;
        SkipRepeatedChanges();
    }
    for (int32_t offset = 0; offset < frames;)
    {
        const bool startsAtChange = offset > 0 && TakeChangesDueAt(offset);
        const int32_t end = std::min(frames - offset, bufferFrames) + offset;
        continuingBlock = offset > 0 && !startsAtChange;
        AttachInputsAt(inputs, offset, end - offset);
        sideChain.Attach(keys, offset, end - offset);
        AttachOutputsAt(outputs, offset);
        pieceStart = offset;
        pieceEnd = end;
        takenAt = offset;
        takingChanges = true;
        RenderPiece(outputs, end - offset, accumulate);
        // What the effect did not take (it processed nothing) is taken as it would have been.
        while (NextChangeAt() < pieceEnd)
            TakeNextChanges();
        takingChanges = false;
        offset = end;
    }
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
void AudioRouter::ProcessBlock(Sample** inputs, Sample** outputs, int32_t frames, bool accumulate,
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
        client.NoteAudioThread();
        if (block.Entered() && bufferFrames > 0)
        {
            client.EnterBlock();
            if (changeCount > 0 && client.TakesChangesAtFrames())
            {
                blockChanges = changes;
                blockChangeCount = changeCount;
                nextChange = 0;
                blockFrames = frames;
                ProcessBlockTakingChanges(inputs, outputs, frames, accumulate, keys);
                next = nextChange;
                blockChanges = nullptr;
                blockChangeCount = 0;
            }
            else
                ProcessBlockSplitAtChanges(inputs, outputs, frames, accumulate, changes, changeCount, keys,
                                           next);
            sideChain.Detach();
            continuingBlock = false;
            client.LeaveBlock();
        }
    }
    if (next < changeCount)
        client.LeaveChanges(changes + next, changeCount - next);
}

void AudioRouter::ProcessFloatBlock(float** inputs, float** outputs, int32_t frames, bool accumulate,
                                    const ParameterChange* changes, int32_t changeCount)
{
    ProcessBlock<float>(inputs, outputs, frames, accumulate, changes, changeCount, nullptr);
}

void AudioRouter::ProcessDoubleBlock(double** inputs, double** outputs, int32_t frames,
                                     const ParameterChange* changes, int32_t changeCount)
{
    ProcessBlock<double>(inputs, outputs, frames, false, changes, changeCount, nullptr);
}

void AudioRouter::ProcessFloatBlock(float** inputs, float** outputs, int32_t frames, bool accumulate,
                                    const ParameterChange* changes, int32_t changeCount, float** keys)
{
    ProcessBlock(inputs, outputs, frames, accumulate, changes, changeCount, keys);
}

void AudioRouter::ProcessDoubleBlock(double** inputs, double** outputs, int32_t frames,
                                     const ParameterChange* changes, int32_t changeCount, double** keys)
{
    ProcessBlock(inputs, outputs, frames, false, changes, changeCount, keys);
}
