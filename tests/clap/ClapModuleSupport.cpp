#include "ClapModuleSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace claptest
{

Signal TestSignal(int32_t frames)
{
    Signal s;
    s.left.resize(frames);
    s.right.resize(frames);
    uint32_t noise = 12345;
    double phase = 0.0;
    for (int32_t j = 0; j < frames; ++j)
    {
        noise = noise * 1664525u + 1013904223u;
        const double white = (static_cast<double>(noise >> 8) / 8388608.0) - 1.0;
        phase += 0.002 + 0.05 * j / frames;
        // Level steps every 3000 frames so the compressor attacks and releases.
        const double level = ((j / 3000) % 2 == 0) ? 0.8 : 0.05;
        s.left[j] = level * (0.7 * std::sin(phase) + 0.3 * white);
        s.right[j] = level * (0.6 * std::sin(1.3 * phase) - 0.2 * white);
    }
    return s;
}

std::vector<uint8_t> StateBytes(const std::vector<double>& values)
{
    std::vector<uint8_t> bytes = {0x74, 0x66, 0x66, 0x70, 0x00, 0x00, 0x01, 0x00};
    for (double v : values)
    {
        uint8_t b[8];
        std::memcpy(b, &v, 8); // little-endian on every platform we build for
        bytes.insert(bytes.end(), b, b + 8);
    }
    return bytes;
}

std::vector<uint8_t> CountedStateBytes(const std::vector<double>& values)
{
    std::vector<uint8_t> bytes = {0x74, 0x66, 0x66, 0x70, 0x00, 0x00, 0x02, 0x00};
    const auto count = static_cast<int32_t>(values.size());
    uint8_t c[4];
    std::memcpy(c, &count, 4);
    bytes.insert(bytes.end(), c, c + 4);
    const std::vector<uint8_t> rest = StateBytes(values);
    bytes.insert(bytes.end(), rest.begin() + 8, rest.end());
    return bytes;
}

Channels RenderClap(host::ClapInstance& instance, const Signal& signal,
                    const std::vector<int32_t>& blockSizes, bool use64,
                    const std::vector<BlockEvents>& events, std::vector<clap_process_status>* statuses)
{
    const int32_t frames = static_cast<int32_t>(signal.left.size());
    const int32_t largest = *std::max_element(blockSizes.begin(), blockSizes.end());
    Channels out(2, std::vector<double>(frames));
    if (!instance.IsActive())
    {
        EXPECT_TRUE(instance.Activate(kSampleRate, 1, static_cast<uint32_t>(largest)));
    }
    host::ClapPortBuffers buffers;
    std::string error;
    EXPECT_TRUE(buffers.Prepare(instance, static_cast<uint32_t>(largest), use64, error)) << error;
    instance.RunAudio(
        [&]
        {
            EXPECT_TRUE(instance.StartProcessing());
            int32_t block = 0;
            for (int32_t start = 0; start < frames; ++block)
            {
                const int32_t size = blockSizes[std::min<size_t>(block, blockSizes.size() - 1)];
                const int32_t n = std::min(size, frames - start);
                for (int32_t j = 0; j < n; ++j)
                {
                    buffers.SetInput(0, j, signal.left[start + j]);
                    buffers.SetInput(1, j, signal.right[start + j]);
                }
                const clap_event_param_value_t* list = nullptr;
                uint32_t count = 0;
                for (const BlockEvents& e : events)
                    if (e.block == block)
                    {
                        list = e.events.data();
                        count = static_cast<uint32_t>(e.events.size());
                    }
                const clap_process_status status =
                    buffers.Process(instance, static_cast<uint32_t>(n), list, count);
                if (statuses)
                    statuses->push_back(status);
                for (int32_t j = 0; j < n; ++j)
                {
                    out[0][start + j] = buffers.Output(0, j);
                    out[1][start + j] = buffers.Output(1, j);
                }
                start += n;
            }
            instance.StopProcessing();
        });
    return out;
}

Channels RenderVst2(const Signal& signal, int32_t blockFrames, int32_t program, bool use64)
{
    const int32_t frames = static_cast<int32_t>(signal.left.size());
    Channels out(2, std::vector<double>(frames));
    std::string error;
    std::shared_ptr<host::PluginModule> module = host::PluginModule::Load(Vst2Path(), error);
    EXPECT_NE(module, nullptr) << error;
    if (!module)
        return out;
    std::unique_ptr<host::PluginInstance> vst =
        host::PluginInstance::CreateOpened(module, kSampleRate, blockFrames, error);
    EXPECT_NE(vst, nullptr) << error;
    if (!vst)
        return out;
    vst->Resume();
    if (program >= 0)
        vst->Dispatch(effSetProgram, 0, program);
    std::vector<float> f32(4 * static_cast<size_t>(blockFrames));
    std::vector<double> f64(4 * static_cast<size_t>(blockFrames));
    for (int32_t start = 0; start < frames; start += blockFrames)
    {
        const int32_t n = std::min(blockFrames, frames - start);
        void* ins[4] = {};
        void* outs[2];
        for (int c = 0; c < 2; ++c)
        {
            const std::vector<double>& from = c == 0 ? signal.left : signal.right;
            if (use64)
            {
                ins[c] = f64.data() + c * blockFrames;
                outs[c] = f64.data() + (2 + c) * blockFrames;
                std::copy(from.begin() + start, from.begin() + start + n, f64.begin() + c * blockFrames);
            }
            else
            {
                ins[c] = f32.data() + c * blockFrames;
                outs[c] = f32.data() + (2 + c) * blockFrames;
                for (int32_t j = 0; j < n; ++j)
                    f32[c * blockFrames + j] = static_cast<float>(from[start + j]);
            }
        }
        vst->Process(use64 ? host::Precision::Double : host::Precision::Single, ins, outs, 2, n);
        for (int c = 0; c < 2; ++c)
            for (int32_t j = 0; j < n; ++j)
                out[c][start + j] = use64 ? f64[(2 + c) * blockFrames + j]
                                          : static_cast<double>(f32[(2 + c) * blockFrames + j]);
    }
    vst->Suspend();
    vst->Close();
    return out;
}

} // namespace claptest
