// Instantiation through lilv under the sample-rate and block-size rule every format shares: a
// rate the effect does not run at, or block bounds a host gives that contradict each other, make
// no instance; bounds a host leaves out are not asked for.
#include "LilvHost.h"

#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>

#include <limits>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace
{

const Lv2World& SetupWorld()
{
    static Lv2World world;
    return world;
}

// Whether lilv gets an instance at this rate with these bufsz options (none when left out;
// -99 in the messages).
bool Instantiates(double sampleRate, std::optional<int32_t> minBlock, std::optional<int32_t> maxBlock)
{
    LV2_Feature mapFeature = {LV2_URID__map, Urids().MapFeatureData()};
    std::vector<LV2_Options_Option> options;
    int32_t minValue = minBlock.value_or(0), maxValue = maxBlock.value_or(0);
    const LV2_URID intType = Urids().Map(LV2_ATOM__Int);
    if (minBlock)
        options.push_back({LV2_OPTIONS_INSTANCE, 0, Urids().Map(LV2_BUF_SIZE__minBlockLength),
                           sizeof(int32_t), intType, &minValue});
    if (maxBlock)
        options.push_back({LV2_OPTIONS_INSTANCE, 0, Urids().Map(LV2_BUF_SIZE__maxBlockLength),
                           sizeof(int32_t), intType, &maxValue});
    options.push_back({LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr});
    LV2_Feature optionsFeature = {LV2_OPTIONS__options, options.data()};
    const LV2_Feature* features[] = {&mapFeature, &optionsFeature, nullptr};
    LilvInstance* instance = lilv_plugin_instantiate(SetupWorld().Plugin(), sampleRate, features);
    if (!instance)
        return false;
    lilv_instance_free(instance);
    return true;
}

TEST(Lv2SetupRule, RefusesRatesAndBlockBoundsTheEffectCannotRunAt)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::pair<double, bool> rates[] = {
        {48000.0, true}, {0.0, false},   {-48000.0, false}, {nan, false},       {inf, false},
        {999.0, false},  {1000.0, true}, {1536000.0, true}, {1536001.0, false}, {1e12, false},
    };
    for (const auto& [rate, accepted] : rates)
        EXPECT_EQ(Instantiates(rate, std::nullopt, 512), accepted) << rate << " Hz";

    // The smallest and the largest block, each given or not. The effect buffers at most 65536
    // frames and runs longer blocks in pieces: a larger largest block is still taken.
    const std::optional<int32_t> none;
    const std::tuple<std::optional<int32_t>, std::optional<int32_t>, bool> blocks[] = {
        {none, none, true},     {1, 4096, true},
        {none, 1, true},        {0, 512, true},
        {none, 1 << 20, true},  {513, 512, false},
        {none, 0, false},       {none, -1, false},
        {-1, 512, false},       {none, (1 << 20) + 1, false},
        {1 << 21, none, false},
    };
    for (const auto& [minBlock, maxBlock, accepted] : blocks)
        EXPECT_EQ(Instantiates(48000.0, minBlock, maxBlock), accepted)
            << "blocks " << minBlock.value_or(-99) << " to " << maxBlock.value_or(-99);
}

} // namespace
