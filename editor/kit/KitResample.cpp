#include "KitResample.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// One output pixel along an axis: the source pixels it covers and how much of each.
struct Tap
{
    int32_t first = 0;
    std::vector<float> weights; // sum to 1
};

std::vector<Tap> AreaTaps(int32_t sourceLength, int32_t targetLength)
{
    std::vector<Tap> taps(static_cast<size_t>(targetLength));
    const double ratio = static_cast<double>(sourceLength) / static_cast<double>(targetLength);
    for (int32_t i = 0; i < targetLength; ++i)
    {
        const double begin = i * ratio;
        const double end = (i + 1) * ratio;
        Tap& tap = taps[static_cast<size_t>(i)];
        tap.first = static_cast<int32_t>(std::floor(begin));
        const int32_t last = std::min(sourceLength - 1, static_cast<int32_t>(std::ceil(end)) - 1);
        for (int32_t s = tap.first; s <= last; ++s)
        {
            const double covered = std::min(end, s + 1.0) - std::max(begin, static_cast<double>(s));
            tap.weights.push_back(static_cast<float>(covered / ratio));
        }
    }
    return taps;
}

struct Premultiplied
{
    float a, r, g, b;
};

Premultiplied Unpack(uint32_t pixel)
{
    const float a = static_cast<float>(pixel >> 24) / 255.0f;
    return {a, a * static_cast<float>((pixel >> 16) & 0xFF), a * static_cast<float>((pixel >> 8) & 0xFF),
            a * static_cast<float>(pixel & 0xFF)};
}

uint32_t Pack(const Premultiplied& p)
{
    if (!(p.a > 0.5f / 255.0f))
        return 0;
    auto channel = [&](float v) {
        const float straight = v / p.a;
        return static_cast<uint32_t>(std::clamp(straight + 0.5f, 0.0f, 255.0f));
    };
    const auto alpha = static_cast<uint32_t>(std::clamp(p.a * 255.0f + 0.5f, 0.0f, 255.0f));
    return alpha << 24 | channel(p.r) << 16 | channel(p.g) << 8 | channel(p.b);
}
} // namespace

KitMemBitmap* KitResampleFrames(const KitBitmap& source, int32_t frames, int32_t frameWidth,
                                int32_t frameHeight)
{
    const int32_t sourceWidth = source.Width();
    if (frames <= 0 || sourceWidth <= 0 || source.Height() % frames != 0 || !source.Pixels())
        return nullptr;
    const int32_t sourceFrameHeight = source.Height() / frames;
    if (sourceFrameHeight <= 0 || frameWidth <= 0 || frameHeight <= 0 ||
        static_cast<int64_t>(frameHeight) * frames > kKitMaxHeight ||
        !KitSizeIsSane(frameWidth, frameHeight * frames))
        return nullptr;
    auto* target = new KitMemBitmap(frameWidth, frameHeight * frames);
    if (!target->Pixels())
    {
        delete target;
        return nullptr;
    }

    const std::vector<Tap> across = AreaTaps(sourceWidth, frameWidth);
    const std::vector<Tap> down = AreaTaps(sourceFrameHeight, frameHeight);
    // One frame at a time: its rows resized across into `wide`, then its columns down.
    std::vector<Premultiplied> wide(static_cast<size_t>(sourceFrameHeight) * static_cast<size_t>(frameWidth));
    for (int32_t f = 0; f < frames; ++f)
    {
        for (int32_t y = 0; y < sourceFrameHeight; ++y)
        {
            const uint32_t* row = source.Row(f * sourceFrameHeight + y);
            Premultiplied* out = &wide[static_cast<size_t>(y) * static_cast<size_t>(frameWidth)];
            for (int32_t x = 0; x < frameWidth; ++x)
            {
                const Tap& tap = across[static_cast<size_t>(x)];
                Premultiplied sum{0, 0, 0, 0};
                for (size_t k = 0; k < tap.weights.size(); ++k)
                {
                    const Premultiplied p = Unpack(row[tap.first + static_cast<int32_t>(k)]);
                    const float w = tap.weights[k];
                    sum.a += w * p.a, sum.r += w * p.r, sum.g += w * p.g, sum.b += w * p.b;
                }
                out[x] = sum;
            }
        }
        for (int32_t y = 0; y < frameHeight; ++y)
        {
            const Tap& tap = down[static_cast<size_t>(y)];
            uint32_t* row = target->Row(f * frameHeight + y);
            for (int32_t x = 0; x < frameWidth; ++x)
            {
                Premultiplied sum{0, 0, 0, 0};
                for (size_t k = 0; k < tap.weights.size(); ++k)
                {
                    const Premultiplied& p =
                        wide[static_cast<size_t>(tap.first + static_cast<int32_t>(k)) * static_cast<size_t>(frameWidth) +
                             static_cast<size_t>(x)];
                    const float w = tap.weights[k];
                    sum.a += w * p.a, sum.r += w * p.r, sum.g += w * p.g, sum.b += w * p.b;
                }
                row[x] = Pack(sum);
            }
        }
    }
    return target;
}
