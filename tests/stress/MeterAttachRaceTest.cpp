// An editor opened while the audio runs: its first redraw tick brings the meters their ring while
// the audio thread measures and publishes into the feed. Built with ThreadSanitizer (preset
// linux-tsan) the hand-over must stay silent, and the meters, starting from rest, follow the
// audio from the tick on.
#include "BoundedCase.h"
#include "ControlPeakMeter.h"
#include "IEffectVST.h"
#include "IGraphics.h"
#include "PluginUnderTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
constexpr int32_t kMaxFrames = 1024;

ControlPeakMeter* PeakMeterOf(IGraphics& graphics)
{
    for (int32_t i = 0; i < graphics.ControlCount(); ++i)
        if (auto* meter = dynamic_cast<ControlPeakMeter*>(graphics.ControlAt(i)))
            return meter;
    return nullptr;
}

TEST(MeterAttachRace, AnEditorsFirstTickWhileTheAudioRunsTakesTheMetersFromThere)
{
    RunBounded("audio and the editor's first ticks",
               []
               {
                   AEffect* effect = CreatePluginUnderTest(kMaxFrames);
                   ASSERT_NE(effect, nullptr);
                   IGraphics* graphics = EditorOf(effect);
                   ASSERT_NE(graphics, nullptr);
                   ControlPeakMeter* peak = PeakMeterOf(*graphics);
                   ASSERT_NE(peak, nullptr);
                   MeterFeed* meters = IEffectVST::FromEffect(effect)->Plugin()->Meters();
                   ASSERT_NE(meters, nullptr);
                   EXPECT_FALSE(meters->Attached()) << "no editor has ticked: the instance holds no ring";
                   const double restDb = peak->DisplayDb();

                   std::atomic<bool> stop{false};
                   std::atomic<int64_t> blocks{0};
                   std::thread audio(
                       [&]
                       {
                           // A steady tone at -6 dB in blocks of changing sizes, some longer than a window.
                           static constexpr int32_t kSizes[] = {64, 1, 1024, 333, 128, 7, 512};
                           std::vector<float> left(kMaxFrames), right(kMaxFrames);
                           double phase = 0.0;
                           for (int64_t n = 0; !stop.load(std::memory_order_relaxed); ++n)
                           {
                               const int32_t frames = kSizes[n % 7];
                               for (int32_t i = 0; i < frames; ++i, phase += 0.031)
                                   left[i] = right[i] = static_cast<float>(0.5 * std::sin(phase));
                               float* inputs[4] = {left.data(), right.data(), nullptr, nullptr};
                               float* outputs[2] = {left.data(), right.data()};
                               effect->processReplacing(effect, inputs, outputs, frames);
                               blocks.fetch_add(1, std::memory_order_relaxed);
                           }
                       });
                   const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
                   auto waitForBlocks = [&](int64_t count)
                   {
                       while (blocks.load(std::memory_order_relaxed) < count &&
                              std::chrono::steady_clock::now() < deadline)
                           std::this_thread::yield();
                   };
                   waitForBlocks(500); // audio ran before the editor's first tick
                   // The window's timer: ticks while the audio goes on.
                   const int64_t attachedAt = blocks.load(std::memory_order_relaxed);
                   int64_t ticks = 0;
                   for (; blocks.load(std::memory_order_relaxed) < attachedAt + 3000 &&
                          std::chrono::steady_clock::now() < deadline;
                        ++ticks)
                   {
                       ControlRect dirty{};
                       if (graphics->CollectDirtyRect(dirty))
                           graphics->Paint(dirty);
                       std::this_thread::yield();
                   }
                   stop = true;
                   audio.join();
                   ControlRect dirty{};
                   graphics->CollectDirtyRect(dirty);

                   EXPECT_LT(std::chrono::steady_clock::now(), deadline) << "the audio thread stalled";
                   EXPECT_GT(ticks, 0);
                   EXPECT_TRUE(meters->Attached());
                   EXPECT_EQ(meters->Slots(), MeterFeed::kEditorSlots);
                   EXPECT_GT(peak->DisplayDb(), restDb + 6.0)
                       << "the meter follows the tone after the attach";
                   ClosePluginUnderTest(effect);
               });
}
} // namespace
