// The processor: setup and the audio block. process takes no lock, allocates nothing and calls
// the host for nothing but the block's own parameter lists: the host's changes are merged into a
// list made beforehand and handed to the base's block path, which applies each at its frame.
#include "Vst3Plugin.h"

#include "ProcessingSetup.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using namespace vst3;

tresult Vst3Plugin::setupProcessing(ProcessSetup& setup)
{
    try
    {
        if (setup.symbolicSampleSize != kSample32 && setup.symbolicSampleSize != kSample64)
            return kResultFalse;
        PluginLockGuard guard(effect->Lock());
        // VST 3 declares no smallest block.
        if (!SetUpProcessing(*effect, setup.sampleRate, 0, setup.maxSamplesPerBlock))
            return kResultFalse;
        silence32.assign(static_cast<size_t>(setup.maxSamplesPerBlock), 0.0f);
        silence64.assign(static_cast<size_t>(setup.maxSamplesPerBlock), 0.0);
        maxBlockFrames = setup.maxSamplesPerBlock;
        // Half a second of audio: a kept set no block delivered by then never comes (KeptWatch).
        keptExpiryFrames = static_cast<int32_t>(std::clamp(setup.sampleRate * 0.5, 1.0, 1.0e9));
        processMode = setup.processMode;
        return kResultOk;
    }
    catch (...)
    {
        return kOutOfMemory;
    }
}

// Some hosts call it on the audio thread: takes no lock and never waits.
tresult Vst3Plugin::setProcessing(TBool state)
{
    processing.store(state != 0, std::memory_order_relaxed);
    if (!state)
        HandKeptValuesToEffect(); // the processor takes no more blocks to deliver them in
    return kResultOk;
}

namespace
{
// A point's frame: at most the block's last.
int32_t PointFrame(int32 offset, int32_t lastFrame)
{
    return std::clamp<int32_t>(offset, 0, lastFrame);
}
} // namespace

// Moves the head to the next point at or after its cursor that the merge is to see; false when
// the queue has no more (a point that cannot be read ends it). A point that repeats the queue's
// last change passed on is passed over at once rather than merged and dropped, when the point
// after it is not earlier (the order of a host's unsorted queue is merged as it comes); a repeat
// that ends its queue is passed over too. A flat lane costs one getPoint and one comparison per
// point: the head's fields stay in registers across the host's calls.
bool Vst3Plugin::ReadHead(QueueHead& head, int32_t lastFrame)
{
    IParamValueQueue* const queue = head.queue;
    const int32_t points = head.points;
    const double passed = head.passed;
    int32_t cursor = head.cursor;
    int32 offset = 0;
    ParamValue point = 0.0;
    if (!queue || cursor >= points || queue->getPoint(cursor, offset, point) != kResultOk)
    {
        head.cursor = points;
        return false;
    }
    // In a run of repeats only the offset is kept (the value is the passed one, as far as the
    // merge and the settling can tell: a zero's sign changes neither); its frame is worked out
    // when the run ends. The frame order can only go back where the offset does.
    int32 runOffset = offset;
    double value = point;
    while (value == passed)
    {
        if (cursor + 1 >= points || queue->getPoint(cursor + 1, offset, point) != kResultOk)
        {
            if (cursor + 1 >= points)
            {
                head.lastPoint = passed;
                head.lastRead = true;
            }
            head.cursor = points;
            return false;
        }
        if (offset < runOffset && PointFrame(offset, lastFrame) < PointFrame(runOffset, lastFrame))
        {
            // The earlier point is read again when the merge reaches it.
            value = passed;
            break;
        }
        ++cursor;
        runOffset = offset;
        value = point;
    }
    if (cursor == points - 1)
    {
        head.lastPoint = value;
        head.lastRead = true;
    }
    head.cursor = cursor;
    head.frame = PointFrame(runOffset, lastFrame);
    head.value = value;
    return true;
}

// The parameter's index for a queue's id: the slot's last answer when the id is the same.
int32_t Vst3Plugin::QueueIndex(int32_t slot, ParamID id)
{
    QueueHead& head = queueHeads[slot];
    if (!head.idKnown || head.id != id)
    {
        head.id = id;
        head.idIndex = IndexOfId(id);
        head.idKnown = true;
    }
    return head.idIndex;
}

// The real value of a point: the parameter's last conversion when the point is the same
// normalized value (bit for bit), so a lane that holds still converts nothing.
double Vst3Plugin::PointValue(int32_t index, double normalized)
{
    LastConversion& last = lastConversions[static_cast<size_t>(index)];
    if (std::memcmp(&last.normalized, &normalized, sizeof normalized) != 0)
    {
        last.normalized = normalized;
        last.value = ValueFromHost(index, normalized);
    }
    return last.value;
}

// The queues' points merged in time order (at the same frame, the earlier queue first; within a
// queue, its order), each at most at the block's last frame. The program parameter is the
// controller's business (setParamNormalized) and is skipped here.
int32_t Vst3Plugin::CollectChanges(IParameterChanges* changes, int32_t frames)
{
    headsOf = nullptr;
    if (!changes)
        return 0;
    const int32_t listed = changes->getParameterCount();
    const int32_t queues = std::min<int32_t>(listed, static_cast<int32_t>(queueHeads.size()));
    if (listed == queues)
    {
        headsOf = changes;
        headsListed = queues;
    }
    const int32_t lastFrame = std::max(frames - 1, 0);
    int32_t live = 0;
    for (int32_t q = 0; q < queues; ++q)
    {
        QueueHead& head = queueHeads[q];
        head.queue = changes->getParameterData(q);
        head.cursor = 0;
        head.points = head.queue ? head.queue->getPointCount() : 0;
        head.index = head.queue ? QueueIndex(q, head.queue->getParameterId()) : -1;
        head.passed = std::numeric_limits<double>::quiet_NaN();
        head.lastRead = false;
        live += ReadHead(head, lastFrame) ? 1 : 0;
    }
    int32_t count = 0;
    while (count < kMaxChanges && live > 0)
    {
        int32_t best = -1;
        for (int32_t q = 0; q < queues; ++q)
        {
            const QueueHead& head = queueHeads[q];
            if (head.cursor < head.points && (best < 0 || head.frame < queueHeads[best].frame))
                best = q;
        }
        QueueHead& head = queueHeads[best];
        const int32_t frame = head.frame;
        const double value = head.value;
        // A point that repeats the last change passed on from its queue sets the value that change
        // set, and would only be passed over by the effect (it splits nothing): it is dropped
        // here, before its conversion, and leaves room for real changes.
        const bool passes = head.index >= 0 && std::isfinite(value) && value != head.passed;
        if (passes)
            head.passed = value;
        ++head.cursor;
        if (!ReadHead(head, lastFrame))
            --live;
        if (!passes)
            continue;
        // The real value a VST 2 host's setParameter would give for the same normalized value.
        blockChanges[count++] = ParameterChange{frame, head.index, PointValue(head.index, value)};
    }
    return count;
}

template <class Sample> void Vst3Plugin::ProcessAudio(ProcessData& data, int32_t changeCount)
{
    AudioBusBuffers& in = data.inputs[0];
    AudioBusBuffers& out = data.outputs[0];
    Sample** inputs = reinterpret_cast<Sample**>(in.channelBuffers32);
    Sample** outputs = reinterpret_cast<Sample**>(out.channelBuffers32);
    const int32_t frames = data.numSamples;
    // A silent input as the host flags it: read as zeros, whatever its buffer holds.
    Sample* silentInputs[2] = {};
    const std::vector<Sample>& silence = [this]() -> const std::vector<Sample>&
    {
        if constexpr (sizeof(Sample) == sizeof(float))
            return silence32;
        else
            return silence64;
    }();
    if (in.silenceFlags != 0 && frames <= static_cast<int32_t>(silence.size()))
    {
        for (int c = 0; c < 2; ++c)
            silentInputs[c] = (in.silenceFlags >> c) & 1 ? const_cast<Sample*>(silence.data()) : inputs[c];
        inputs = silentInputs;
    }
    // The key: from the aux bus while the host has it on, a mono key on both sides; null
    // (silence) otherwise.
    Sample* key[2] = {};
    if (HasKeyBus() && keyBusActive.load(std::memory_order_relaxed) && data.numInputs >= 2)
    {
        const AudioBusBuffers& bus = data.inputs[kKeyBus];
        Sample** channels = reinterpret_cast<Sample**>(bus.channelBuffers32);
        if (bus.numChannels >= 1 && channels)
        {
            const int32_t second = bus.numChannels >= 2 ? 1 : 0;
            for (int c = 0; c < 2; ++c)
            {
                const int32_t from = c == 0 ? 0 : second;
                const bool silent =
                    ((bus.silenceFlags >> from) & 1) != 0 && frames <= static_cast<int32_t>(silence.size());
                key[c] = silent ? const_cast<Sample*>(silence.data()) : channels[from];
            }
        }
    }
    if constexpr (sizeof(Sample) == sizeof(float))
    {
        effect->ProcessFloatBlock(inputs, outputs, frames, false, blockChanges.data(), changeCount, key);
    }
    else
    {
        effect->ProcessDoubleBlock(inputs, outputs, frames, blockChanges.data(), changeCount, key);
    }
    // Tell the host which outputs came out exactly silent.
    out.silenceFlags = 0;
    for (int c = 0; c < 2; ++c)
    {
        const Sample* samples = outputs[c];
        if (std::all_of(samples, samples + frames, [](Sample s) { return s == Sample(0); }))
            out.silenceFlags |= uint64_t(1) << c;
    }
}

tresult Vst3Plugin::process(ProcessData& data)
{
    try
    {
        const int32_t frames = std::max<int32_t>(data.numSamples, 0);
        const int32_t changeCount = CollectChanges(data.inputParameterChanges, frames);
        processContext = data.processContext;
        processMode = data.processMode;
        const bool haveAudio = frames > 0 && data.numInputs >= 1 && data.numOutputs >= 1 && data.inputs &&
                               data.outputs && data.inputs[0].numChannels == 2 &&
                               data.outputs[0].numChannels == 2 && data.inputs[0].channelBuffers32 &&
                               data.outputs[0].channelBuffers32 && data.inputs[0].channelBuffers32[0] &&
                               data.inputs[0].channelBuffers32[1] && data.outputs[0].channelBuffers32[0] &&
                               data.outputs[0].channelBuffers32[1];
        if (!haveAudio)
        {
            // A flush (no frames or no buffers): the changes are applied all the same.
            effect->ProcessFloatBlock(nullptr, nullptr, 0, false, blockChanges.data(), changeCount);
        }
        else if (data.symbolicSampleSize == kSample64)
        {
            ProcessAudio<double>(data, changeCount);
        }
        else
        {
            ProcessAudio<float>(data, changeCount);
        }
        processContext = nullptr;
        SettleControllerValues(data.inputParameterChanges, frames);
        ReportValuesAfterProgramSwitch(data.outputParameterChanges);
        return kResultOk;
    }
    catch (...)
    {
        processContext = nullptr;
        return kInternalError;
    }
}

// The effect's values: what the processor now runs with, also where the host has written its own
// older copy back into the controller meanwhile. A host without an output list learns them when
// it re-reads the values.
void Vst3Plugin::ReportValuesAfterProgramSwitch(IParameterChanges* outputs)
{
    if (!valuesToReport.exchange(false, std::memory_order_acquire) || !outputs)
        return;
    for (int32_t i = 0; i < effect->ParamCount() && i < description.parameterCount; ++i)
    {
        int32 queueIndex = 0;
        IParamValueQueue* queue = outputs->addParameterData(description.parameters[i].id, queueIndex);
        int32 pointIndex = 0;
        if (queue)
            queue->addPoint(0, effect->HostParameterValue(i), pointIndex);
    }
}
