// Instantiation through lilv under the sample-rate and block-size rule every format shares: a
// rate the effect does not run at, or block bounds a host gives that contradict each other, make
// no instance; bounds a host leaves out are not asked for.
#include "LilvHost.h"

#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>

#include <limits>
#include <optional>
#include <vector>

namespace
{

const Lv2World& SetupWorld()
{
    static Lv2World world;
    return world;
}

// Whether lilv gets an instance at this rate with these bufsz options (none when left out).
bool Instantiates(double sampleRate, std::optional<int32_t> minBlock, std::optional<int32_t> maxBlock)
{
    LV2_Feature mapFeature = {LV2_URID__map, Urids().MapFeatureData()};
    std::vector<LV2_Options_Option> options;
    int32_t minValue = minBlock.value_or(0), maxValue = maxBlock.value_or(0);
    const LV2_URID intType = Urids().Map(LV2_ATOM__Int);
    if (minBlock)
        options.push_back({LV2_OPTIONS_INSTANCE, 0, Urids().Map(LV2_BUF_SIZE__minBlockLength), sizeof(int32_t),
                           intType, &minValue});
    if (maxBlock)
        options.push_back({LV2_OPTIONS_INSTANCE, 0, Urids().Map(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t),
                           intType, &maxValue});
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
    const std::optional<int32_t> none;
    const struct
    {
        double rate;
        std::optional<int32_t> minBlock, maxBlock;
        bool accepted;
    } cases[] = {
        {48000.0, none, none, true},
        {48000.0, 1, 4096, true},
        {48000.0, none, 1, true},
        {48000.0, 0, 512, true},
        {48000.0, none, 1 << 20, true}, // more than it buffers: longer blocks run in pieces
        {1000.0, none, 512, true},
        {1536000.0, none, 512, true},
        {0.0, none, 512, false},
        {-48000.0, none, 512, false},
        {nan, none, 512, false},
        {inf, none, 512, false},
        {999.0, none, 512, false},
        {1536001.0, none, 512, false},
        {1e12, none, 512, false},
        {48000.0, 513, 512, false},
        {48000.0, none, 0, false},
        {48000.0, none, -1, false},
        {48000.0, -1, 512, false},
        {48000.0, none, (1 << 20) + 1, false},
        {48000.0, 1 << 21, none, false}, // more than any block the effect takes
    };
    for (const auto& c : cases)
        EXPECT_EQ(Instantiates(c.rate, c.minBlock, c.maxBlock), c.accepted)
            << c.rate << " Hz, blocks " << (c.minBlock ? *c.minBlock : -99) << " to "
            << (c.maxBlock ? *c.maxBlock : -99);
}

} // namespace
