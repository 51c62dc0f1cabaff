// Instantiation, ports and the audio block.
#include "Lv2Plugin.h"

#include "ProcessingSetup.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace
{
// Channel buffers for this many frames unless the host tells its largest block; longer blocks
// are processed in pieces by the base.
constexpr int32_t kDefaultBlockFrames = 4096;
constexpr int32_t kMaxBufferFrames = 65536;

const void* FindFeature(const LV2_Feature* const* features, const char* uri)
{
    for (; features && *features; ++features)
        if ((*features)->URI && std::strcmp((*features)->URI, uri) == 0)
            return (*features)->data;
    return nullptr;
}

// The host's bufsz option of the given key (minBlockLength, maxBlockLength) as an integer, or
// none when it gives none that can be read.
std::optional<int64_t> BlockOption(const LV2_Options_Option* options, const LV2_URID_Map* map,
                                   const char* key)
{
    if (!options || !map)
        return std::nullopt;
    const LV2_URID wanted = map->map(map->handle, key);
    const LV2_URID intType = map->map(map->handle, LV2_ATOM__Int);
    for (; options->key != 0; ++options)
        if (options->key == wanted && options->type == intType && options->size == sizeof(int32_t) &&
            options->value)
            return *static_cast<const int32_t*>(options->value);
    return std::nullopt;
}
} // namespace

std::unique_ptr<Lv2Plugin> Lv2Plugin::Create(double sampleRate, const LV2_Feature* const* features)
{
    if (!IsSupportedSampleRate(sampleRate))
        return nullptr;
    const auto* map = static_cast<const LV2_URID_Map*>(FindFeature(features, LV2_URID__map));
    if (map && !map->map)
        map = nullptr;
    // LV2 needs no block bounds; those a host gives must agree with each other and the rule.
    const auto* options = static_cast<const LV2_Options_Option*>(FindFeature(features, LV2_OPTIONS__options));
    const std::optional<int64_t> minBlock = BlockOption(options, map, LV2_BUF_SIZE__minBlockLength);
    const std::optional<int64_t> maxBlock = BlockOption(options, map, LV2_BUF_SIZE__maxBlockLength);
    if (!AreSupportedBlockBounds(minBlock.value_or(0), maxBlock.value_or(kMaxBlockFrames)))
        return nullptr;
    std::unique_lock<std::mutex> creation(EffectCreationLock()); // serialised in every format
    // LV2 hosts list and load the presets from the bundle's Turtle and set them through the
    // ports and the state: the instance's own presets are never loaded, so none is filled.
    std::unique_ptr<IEffectBase> effect(CreateEffectForHost(false));
    if (!effect)
        return nullptr;
    std::unique_ptr<Lv2Plugin> plugin(new Lv2Plugin(std::move(effect), map));
    if (!plugin->layout.Valid() || !plugin->MapStateKeys())
        return nullptr;

    // The order a VST 2 host opens a plug-in in: every parameter announced, then the sample rate,
    // then the block size, so both formats start from the same state.
    IEffectBase& fx = *plugin->effect;
    fx.ConnectInputs(0, fx.InputCount(), true);
    fx.ConnectOutputs(0, fx.OutputCount(), true);
    fx.NotifyAllParameters();
    const int64_t bufferFrames =
        maxBlock ? std::min<int64_t>(*maxBlock, kMaxBufferFrames) : int64_t{kDefaultBlockFrames};
    if (!SetUpProcessing(fx, sampleRate, 0, bufferFrames))
        return nullptr;
    plugin->meterHold.SetSampleRate(sampleRate);
    // The meter ports take what each run measured right after it, on the audio thread: one slot
    // per run, read before the next, whatever the run's length.
    if (MeterFeed* meters = fx.Meters())
        meters->Attach(MeterFeed::kMinSlots, MeterFeed::kHostBlockWindows);
    return plugin;
}

Lv2Plugin::Lv2Plugin(std::unique_ptr<IEffectBase> ownEffect, const LV2_URID_Map* urids)
    : effect(std::move(ownEffect)), layout(*effect, effect->Description()), map(urids)
{
    effect->SetHost(&host);
    audioInputs.assign(layout.AudioInputCount(), nullptr);
    audioOutputs.assign(layout.AudioOutputCount(), nullptr);
    controlPorts.assign(layout.ControlCount(), nullptr);
    meterPorts.assign(layout.MeterCount(), nullptr);
    MeterKind kinds[kMaxMeterOutputs] = {};
    const uint32_t meters = std::min<uint32_t>(layout.MeterCount(), kMaxMeterOutputs);
    for (uint32_t i = 0; i < meters; ++i)
        kinds[i] = layout.Meter(i).kind;
    meterHold = Lv2MeterHold(kinds, static_cast<int32_t>(meters));
    portChanges.assign(layout.ControlCount(), ParameterChange{});
    lastPortValues = std::make_unique<std::atomic<float>[]>(layout.ControlCount());
    for (uint32_t i = 0; i < layout.ControlCount(); ++i)
    {
        const Lv2ControlPort& port = layout.Control(i);
        lastPortValues[i].store(PortValueFromParam(port, effect->ParamAt(port.param)->Value()),
                                std::memory_order_relaxed);
    }
}

Lv2Plugin::~Lv2Plugin() = default;

void Lv2Plugin::ConnectPort(uint32_t port, void* data)
{
    float* buffer = static_cast<float*>(data);
    const Lv2PortRef ref = layout.Find(port);
    switch (ref.kind)
    {
    case Lv2PortKind::AudioInput:
        audioInputs[ref.slot] = buffer;
        break;
    case Lv2PortKind::AudioOutput:
        audioOutputs[ref.slot] = buffer;
        break;
    case Lv2PortKind::Control:
        controlPorts[ref.slot] = buffer;
        break;
    case Lv2PortKind::Latency:
        latencyPort = buffer;
        break;
    case Lv2PortKind::Meter:
        meterPorts[ref.slot] = buffer;
        break;
    case Lv2PortKind::None:
        break;
    }
}

void Lv2Plugin::Activate()
{
    effect->ActivationChanged(true);
}

void Lv2Plugin::Deactivate()
{
    effect->ActivationChanged(false);
    effect->Reset();
}

void Lv2Plugin::SetParameter(int32_t index, double value)
{
    effect->ApplyParameterValue(index, value);
}

// A port that moved since the last block is a change at the block's start, handed to the block
// with the audio (the audio thread leaves it in the parameter's pending slot; the editor and the
// effect's ParameterChanged follow on the next thread that takes the plug-in lock).
int32_t Lv2Plugin::CollectPortChanges()
{
    int32_t count = 0;
    for (uint32_t i = 0; i < layout.ControlCount(); ++i)
    {
        const float* port = controlPorts[i];
        if (!port)
            continue;
        const float value = *port;
        // A NaN would differ from itself on every block; it and the infinities change nothing.
        if (value == lastPortValues[i].load(std::memory_order_relaxed) || !std::isfinite(value))
            continue;
        lastPortValues[i].store(value, std::memory_order_relaxed);
        const Lv2ControlPort& control = layout.Control(i);
        const IEffectParam& param = *effect->ParamAt(control.param);
        portChanges[count++] = ParameterChange{0, control.param, ParamValueFromPort(control, param, value)};
    }
    return count;
}

void Lv2Plugin::Run(uint32_t frames)
{
    try
    {
        const int32_t changeCount = CollectPortChanges();
        if (latencyPort)
            *latencyPort = static_cast<float>(effect->Latency());
        const int32_t count = static_cast<int32_t>(std::min<uint32_t>(frames, INT32_MAX));
        // The key may be left unconnected (null): the base then gives the effect silence there.
        const auto mainInputsEnd = audioInputs.begin() + layout.MainAudioInputCount();
        const bool inputsPresent =
            std::none_of(audioInputs.begin(), mainInputsEnd, [](const float* p) { return p == nullptr; });
        if (!inputsPresent)
        {
            effect->ProcessFloatBlock(nullptr, nullptr, 0, false, portChanges.data(), changeCount);
            for (float* out : audioOutputs)
                if (out)
                    std::fill(out, out + count, 0.0f);
            WriteMeterPorts(MeterValues{}, frames);
            return;
        }
        if (std::any_of(audioOutputs.begin(), audioOutputs.end(),
                        [](const float* p) { return p == nullptr; }))
        {
            effect->ProcessFloatBlock(nullptr, nullptr, 0, false, portChanges.data(), changeCount);
            return;
        }
        // The main inputs, then the key's ports.
        effect->ProcessFloatBlock(audioInputs.data(), audioOutputs.data(), count, false, portChanges.data(),
                                  changeCount, audioInputs.data() + layout.MainAudioInputCount());
        // What the effect measured over this run (one block, or the pieces it was split into).
        MeterValues block;
        if (MeterFeed* meters = effect->Meters())
            meters->Visit(
                [&](const double* values, int64_t)
                {
                    for (int32_t i = 0; i < meters->Count(); ++i)
                        block.value[i] = CombineMeter(meters->Kind(i), block.value[i], values[i]);
                });
        WriteMeterPorts(block, frames);
    }
    catch (...)
    {
        // Nothing may unwind into the host.
    }
}

void Lv2Plugin::WriteMeterPorts(const MeterValues& block, uint32_t frames)
{
    meterHold.Add(block, frames);
    const MeterValues& held = meterHold.Held();
    for (uint32_t i = 0; i < layout.MeterCount(); ++i)
    {
        float* port = meterPorts[i];
        if (!port)
            continue;
        const Lv2MeterPort& meter = layout.Meter(i);
        *port = MeterPortDb(meter.kind, held.value[meter.meter]);
    }
}
