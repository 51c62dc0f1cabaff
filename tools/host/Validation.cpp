#include "Validation.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace host
{

Validation::Validation(std::shared_ptr<PluginModule> module, bool quick)
    : module(std::move(module)), quick(quick)
{
}

std::unique_ptr<PluginInstance> Validation::NewRawInstance(std::string& error)
{
    return PluginInstance::Create(module, error);
}

std::unique_ptr<PluginInstance> Validation::NewInstance(std::string& error, double sampleRate,
                                                        int32_t blockFrames)
{
    return PluginInstance::CreateOpened(module, sampleRate, blockFrames, error);
}

Check WithInstance(std::string name, InstanceCheck run, double sampleRate, int32_t blockFrames)
{
    return {std::move(name), [run = std::move(run), sampleRate, blockFrames](Validation& validation)
            {
                std::string error;
                std::unique_ptr<PluginInstance> instance =
                    validation.NewInstance(error, sampleRate, blockFrames);
                if (!instance)
                    return CheckOutcome::Fail(error);
                return run(validation, std::move(instance));
            }};
}

Check WithTwoInstances(std::string name, InstancePairCheck run)
{
    return {std::move(name), [run = std::move(run)](Validation& validation)
            {
                std::string error;
                std::unique_ptr<PluginInstance> first = validation.NewInstance(error);
                std::unique_ptr<PluginInstance> second = first ? validation.NewInstance(error) : nullptr;
                if (!second)
                    return CheckOutcome::Fail(error);
                return run(validation, std::move(first), std::move(second));
            }};
}

BlockSchedule FixedBlocks(int32_t frames)
{
    return [frames](int64_t remaining)
    { return static_cast<int32_t>(remaining < frames ? remaining : frames); };
}

RenderResult Render(BlockProcessor& processor, const std::vector<double>& left,
                    const std::vector<double>& right, const BlockSchedule& nextBlock, bool keepOutput)
{
    RenderResult result;
    const double* channels[2] = {left.data(), right.data()};
    const int64_t total = static_cast<int64_t>(left.size());
    const int32_t outputs = processor.PluginOutputs();
    if (keepOutput)
    {
        result.left.reserve(static_cast<size_t>(total));
        result.right.reserve(static_cast<size_t>(total));
    }
    int64_t offset = 0;
    while (offset < total)
    {
        int32_t frames = nextBlock(total - offset);
        if (frames < 1)
            frames = 1;
        if (frames > processor.MaxFrames())
            frames = processor.MaxFrames();
        if (frames > total - offset)
            frames = static_cast<int32_t>(total - offset);
        processor.LoadPlanar(channels, offset, frames);
        processor.Run(frames);
        for (int32_t i = 0; i < frames; ++i)
        {
            bool finite = true;
            for (int32_t c = 0; c < outputs; ++c)
            {
                const double x = processor.Output(c, i);
                if (!std::isfinite(x))
                    finite = false;
                else if (std::fabs(x) > result.peak)
                    result.peak = std::fabs(x);
            }
            if (!finite)
            {
                ++result.nonFinite;
                if (result.firstNonFinite < 0)
                    result.firstNonFinite = offset + i;
                result.lastNonFinite = offset + i;
            }
            if (keepOutput)
            {
                result.left.push_back(processor.Output(0, i));
                result.right.push_back(processor.Output(outputs > 1 ? 1 : 0, i));
            }
        }
        offset += frames;
    }
    result.frames = total;
    return result;
}

std::string Format(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
}

} // namespace host
