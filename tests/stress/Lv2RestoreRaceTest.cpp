// An LV2 host that restores state while run() goes on on its audio thread. LV2 forbids it (restore
// is of the instantiation class), but it costs nothing to survive: under ThreadSanitizer (preset
// linux-tsan) the run must stay silent, and every value must end inside its range.
#include "Lv2Plugin.h"

#include <gtest/gtest.h>

#include <lv2/urid/urid.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The host's URID map, for any thread.
struct UridMap
{
    static LV2_URID Map(LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& self = *static_cast<UridMap*>(handle);
        std::lock_guard<std::mutex> hold(self.mutex);
        auto [it, added] = self.ids.emplace(uri, static_cast<LV2_URID>(self.ids.size() + 1));
        return it->second;
    }
    std::mutex mutex;
    std::map<std::string, LV2_URID> ids;
};

// A saved state: key, type and the value's bytes.
struct Saved
{
    std::map<uint32_t, std::pair<uint32_t, double>> values;

    static LV2_State_Status Store(LV2_State_Handle handle, uint32_t key, const void* value, size_t size,
                                  uint32_t type, uint32_t)
    {
        double v = 0.0;
        if (size != sizeof v)
            return LV2_STATE_ERR_BAD_TYPE;
        std::memcpy(&v, value, sizeof v);
        static_cast<Saved*>(handle)->values[key] = {type, v};
        return LV2_STATE_SUCCESS;
    }
    static const void* Retrieve(LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type,
                                uint32_t* flags)
    {
        auto& self = *static_cast<Saved*>(handle);
        auto it = self.values.find(key);
        if (it == self.values.end())
            return nullptr;
        *size = sizeof(double);
        *type = it->second.first;
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        return &it->second.second;
    }
};

TEST(Lv2RestoreRace, ARestoreWhileRunGoesOnRacesOnNothing)
{
    UridMap urids;
    LV2_URID_Map map = {&urids, UridMap::Map};
    const LV2_Feature mapFeature = {LV2_URID__map, &map};
    const LV2_Feature* features[] = {&mapFeature, nullptr};
    std::unique_ptr<Lv2Plugin> plugin = Lv2Plugin::Create(48000.0, features);
    ASSERT_NE(plugin, nullptr);
    const Lv2PortLayout& layout = plugin->Layout();

    constexpr uint32_t kFrames = 64;
    std::vector<std::vector<float>> audio(layout.AudioInputCount() + layout.AudioOutputCount(),
                                          std::vector<float>(kFrames, 0.25f));
    for (uint32_t i = 0; i < audio.size(); ++i)
        plugin->ConnectPort(i, audio[i].data());
    std::vector<float> controls(layout.ControlCount());
    for (uint32_t i = 0; i < layout.ControlCount(); ++i)
    {
        controls[i] = static_cast<float>(plugin->Effect().ParamAt(layout.Control(i).param)->Value());
        plugin->ConnectPort(layout.ControlPort(i), &controls[i]);
    }
    float latency = 0.0f;
    plugin->ConnectPort(layout.LatencyPort(), &latency);
    plugin->Activate();

    // Two states to restore in turn: the defaults, and one with other values.
    Saved first, second;
    ASSERT_EQ(plugin->Save(Saved::Store, &first), LV2_STATE_SUCCESS);
    second = first;
    for (auto& [key, value] : second.values)
    {
        (void)key;
        value.second = 0.0; // inside every range of this effect (0 %, 0 dB, off)
    }

    std::atomic<bool> stop{false};
    std::atomic<int64_t> blocks{0};
    std::thread audioThread(
        [&]
        {
            for (int64_t n = 0; !stop.load(std::memory_order_relaxed); ++n)
            {
                // The host moves a knob now and then, as automation does.
                if (n % 16 == 0 && layout.ControlCount() > 1)
                    controls[1] = static_cast<float>(n % 100);
                plugin->Run(kFrames);
                blocks.fetch_add(1, std::memory_order_relaxed);
            }
        });
    int64_t restores = 0;
    int64_t refused = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < until || blocks.load() < 16)
    {
        Saved& state = restores % 2 ? second : first;
        refused += plugin->Restore(Saved::Retrieve, &state) != LV2_STATE_SUCCESS;
        ++restores;
    }
    stop.store(true);
    audioThread.join();
    plugin->Deactivate();
    std::printf("%lld restores against %lld blocks\n", static_cast<long long>(restores),
                static_cast<long long>(blocks.load()));

    EXPECT_EQ(refused, 0);
    for (int32_t i = 0; i < plugin->Effect().ParamCount(); ++i)
    {
        const IEffectParam* param = plugin->Effect().ParamAt(i);
        EXPECT_TRUE(std::isfinite(param->Value()) && param->Value() >= param->Min() &&
                    param->Value() <= param->Max())
            << i;
    }
    for (const std::vector<float>& channel : audio)
        for (float sample : channel)
            ASSERT_TRUE(std::isfinite(sample));
}
} // namespace
