#include "BenchTiming.h"

#include <algorithm>
#include <chrono>

namespace host
{

double TimePass(HostedPlugin& plugin, const StereoSignal& signal, int32_t block)
{
    const double* channels[2] = {signal.left.data(), signal.right.data()};
    const int64_t frames = signal.Frames();
    std::chrono::steady_clock::duration busy{};
    plugin.RunAudio(
        [&]
        {
            for (int64_t offset = 0; offset < frames; offset += block)
            {
                const int32_t count = static_cast<int32_t>(std::min<int64_t>(block, frames - offset));
                plugin.LoadPlanar(channels, offset, count);
                plugin.QueueChanges(count);
                const auto start = std::chrono::steady_clock::now();
                plugin.Process(count);
                busy += std::chrono::steady_clock::now() - start;
            }
        });
    return std::chrono::duration<double, std::nano>(busy).count() / static_cast<double>(frames);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

} // namespace host
