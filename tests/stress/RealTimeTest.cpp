// The audio thread against the others, as real hosts drive it:
//  - state loads (program switches, program and bank chunks) thousands of times while blocks run:
//    every block is processed entirely with the old or entirely with the new settings, and gives
//    exactly what a reference instance driven with those settings alone gives;
//  - a host whose automation and display callbacks take a mutex that its audio thread holds
//    around every processReplacing call, and its own thread around every program load, while
//    the editor drags a knob: nothing deadlocks, and the host sees begin-edit, automate and
//    end-edit in order.
//  - sample-rate, block-size and activation changes while blocks run: nothing races or hangs.
// They run in every native test run and under ThreadSanitizer (preset linux-tsan).
#include "BoundedCase.h"
#include "PluginChecks.h"
#include "PluginUnderTest.h"

#include "EffectFactory.h"
#include "Gravlen.h"
#include "IEffectVST.h"
#include "IGraphics.h"
#include "PluginEntry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
constexpr int32_t kBlockFrames = 64;

// A latch for the threads a case starts: it waits until every one has finished. A deadlock is
// bounded by the case's runner (RunBounded), which fails the case and goes on.
class Watchdog
{
public:
    explicit Watchdog(int threads) : running(threads) {}
    // The last step of each watched thread.
    void Finished()
    {
        if (--running == 0)
            done.set_value();
    }
    void Wait() { allDone.wait(); }

private:
    std::atomic<int> running;
    std::promise<void> done;
    std::future<void> allDone = done.get_future();
};

void JoinAll(std::vector<std::thread>& threads, Watchdog& watchdog)
{
    watchdog.Wait();
    for (std::thread& t : threads)
        t.join();
}

bool SameTargets(const Gravlen::Targets& a, const Gravlen::Targets& b)
{
    return a.thresholdDb == b.thresholdDb && a.mix == b.mix && a.makeupGain == b.makeupGain &&
           a.inputGain == b.inputGain && a.bypassed == b.bypassed;
}

// A stereo test signal block: loud and quiet stretches, so the compressor moves both ways.
void FillBlock(int64_t block, std::vector<double>& left, std::vector<double>& right)
{
    const double level = (block / 8) % 2 ? 0.9 : 0.02;
    for (int32_t i = 0; i < kBlockFrames; ++i)
    {
        const double phase = 0.037 * static_cast<double>(block * kBlockFrames + i);
        left[i] = level * std::sin(phase);
        right[i] = level * std::cos(1.3 * phase);
    }
}

TEST(RealTime, StateLoadsReachTheAudioWhole)
{
    RunBounded("state loads against the audio thread",
               []
               {
                   AEffect* effect = CreatePluginUnderTest(kBlockFrames);
                   ASSERT_NE(effect, nullptr);
                   auto* gravlen = dynamic_cast<Gravlen*>(IEffectVST::FromEffect(effect)->Plugin());
                   ASSERT_NE(gravlen, nullptr);

                   // The two settings the loads switch between: factory presets 0 and 1.
                   Gravlen::Targets targets[2];
                   for (int32_t p = 0; p < 2; ++p)
                   {
                       Gravlen scratch;
                       scratch.NotifyAllParameters();
                       ASSERT_TRUE(scratch.LoadPreset(p));
                       scratch.Engine(); // takes the settings over, as a block would
                       targets[p] = scratch.BlockTargets();
                   }
                   ASSERT_FALSE(SameTargets(targets[0], targets[1]));

                   // Chunks holding one or the other; the bank leaves program 0 current.
                   Dispatch(effect, effSetProgram, 0, 1);
                   const std::vector<uint8_t> programQ = GetChunkBytes(effect, false);
                   Dispatch(effect, effSetProgram, 0, 0);
                   const std::vector<uint8_t> programP = GetChunkBytes(effect, false);
                   const std::vector<uint8_t> bank = GetChunkBytes(effect, true);
                   ASSERT_FALSE(programP.empty());
                   ASSERT_FALSE(bank.empty());

                   // The reference: a fresh instance with the same history (opened, reset, switched on),
                   // driven with whichever settings the block under test ran with. It lives on the audio
                   // thread alone.
                   std::unique_ptr<Gravlen> reference(static_cast<Gravlen*>(CreateEffect()));
                   ASSERT_NE(reference, nullptr);
                   reference->NotifyAllParameters();
                   reference->Reset();
                   reference->ActivationChanged(true);

                   std::atomic<bool> loaderDone{false};
                   std::atomic<bool> audioGaveUp{false};
                   std::atomic<int64_t> blocks{0};
                   int64_t loads = 0;
                   int64_t mixtures = 0;
                   int64_t mismatches = 0;
                   int64_t blocksWith[2] = {0, 0};
                   Watchdog watchdog(2);

                   std::vector<std::thread> threads;
                   threads.emplace_back(
                       [&]
                       {
                           std::vector<double> left(kBlockFrames), right(kBlockFrames);
                           std::vector<double> outLeft(kBlockFrames), outRight(kBlockFrames);
                           std::vector<double> refLeft(kBlockFrames), refRight(kBlockFrames);
                           int32_t referencePreset = 0;
                           for (int64_t n = 0; !loaderDone.load(); ++n)
                           {
                               FillBlock(n, left, right);
                               double* in[4] = {left.data(), right.data(), nullptr, nullptr};
                               double* out[2] = {outLeft.data(), outRight.data()};
                               effect->processDoubleReplacing(effect, in, out, kBlockFrames);

                               const Gravlen::Targets used = gravlen->BlockTargets();
                               int32_t preset = -1;
                               for (int32_t p = 0; p < 2; ++p)
                                   if (SameTargets(used, targets[p]))
                                       preset = p;
                               if (preset < 0)
                               {
                                   std::printf("block %lld ran with threshold %.17g mix %.17g makeup %.17g "
                                               "input %.17g bypass %d\n",
                                               static_cast<long long>(n), used.thresholdDb, used.mix,
                                               used.makeupGain, used.inputGain, used.bypassed ? 1 : 0);
                                   ++mixtures;
                                   break; // the histories part here; later blocks cannot be compared
                               }
                               ++blocksWith[preset];
                               if (preset != referencePreset)
                               {
                                   reference->LoadPreset(preset);
                                   referencePreset = preset;
                               }
                               double* refOut[2] = {refLeft.data(), refRight.data()};
                               reference->ProcessDoubleReplacing(in, refOut, kBlockFrames);
                               if (outLeft != refLeft || outRight != refRight)
                               {
                                   ++mismatches;
                                   break;
                               }
                               ++blocks;
                           }
                           audioGaveUp = true;
                           watchdog.Finished();
                       });
                   threads.emplace_back(
                       [&]
                       {
                           // Thousands of loads, and on until the audio thread has run through plenty of
                           // blocks.
                           for (int64_t n = 0; n < 4000 || (blocks.load() < 2000 && !audioGaveUp.load()); ++n)
                           {
                               switch (n % 5)
                               {
                               case 0:
                                   Dispatch(effect, effSetProgram, 0, 1);
                                   break;
                               case 1:
                                   SetChunkBytes(effect, false, programP);
                                   break;
                               case 2:
                                   Dispatch(effect, effSetProgram, 0, 0);
                                   break;
                               case 3:
                                   SetChunkBytes(effect, false, programQ);
                                   break;
                               default:
                                   SetChunkBytes(effect, true, bank);
                                   break;
                               }
                               ++loads;
                               if (n % 16 == 0)
                                   std::this_thread::yield();
                           }
                           loaderDone = true;
                           watchdog.Finished();
                       });
                   JoinAll(threads, watchdog);

                   std::printf(
                       "state loads: %lld loads, %lld blocks compared (%lld with program 0, %lld with 1)\n",
                       static_cast<long long>(loads), static_cast<long long>(blocks.load()),
                       static_cast<long long>(blocksWith[0]), static_cast<long long>(blocksWith[1]));
                   EXPECT_EQ(mixtures, 0) << "a block ran with settings that are neither the old nor the new";
                   EXPECT_EQ(mismatches, 0) << "a block differs from the reference driven with its settings";
                   EXPECT_GE(loads, 4000);
                   EXPECT_GT(blocksWith[0], 0);
                   EXPECT_GT(blocksWith[1], 0);
                   ClosePluginUnderTest(effect);
               });
}

// Sample-rate, block-size and activation changes from another thread while blocks run, as real
// hosts send them: every output stays finite, nothing waits for ever, and under ThreadSanitizer
// nothing races. A block that arrives while the channel buffers are being resized is skipped.
TEST(RealTime, ResetsWhileTheAudioThreadRuns)
{
    RunBounded("resets against the audio thread",
               []
               {
                   AEffect* effect = CreatePluginUnderTest(kBlockFrames);
                   ASSERT_NE(effect, nullptr);
                   std::atomic<bool> resetsDone{false};
                   std::atomic<int64_t> blocks{0};
                   std::atomic<int64_t> nonFinite{0};
                   Watchdog watchdog(2);

                   std::vector<std::thread> threads;
                   threads.emplace_back(
                       [&]
                       {
                           std::vector<double> left(kBlockFrames), right(kBlockFrames);
                           std::vector<float> left32(kBlockFrames), right32(kBlockFrames);
                           for (int64_t n = 0; !resetsDone.load() || n < 1000; ++n)
                           {
                               FillBlock(n, left, right);
                               for (int32_t i = 0; i < kBlockFrames; ++i)
                               {
                                   left32[i] = static_cast<float>(left[i]);
                                   right32[i] = static_cast<float>(right[i]);
                               }
                               double* io[4] = {left.data(), right.data(), nullptr, nullptr};
                               float* io32[4] = {left32.data(), right32.data(), nullptr, nullptr};
                               if (n % 2 == 0)
                                   effect->processDoubleReplacing(effect, io, io, kBlockFrames);
                               else
                                   effect->processReplacing(effect, io32, io32, kBlockFrames);
                               for (int32_t i = 0; i < kBlockFrames; ++i)
                                   nonFinite += !std::isfinite(left[i]) + !std::isfinite(right[i]) +
                                                !std::isfinite(left32[i]) + !std::isfinite(right32[i]);
                               ++blocks;
                           }
                           watchdog.Finished();
                       });
                   threads.emplace_back(
                       [&]
                       {
                           static constexpr float kRates[] = {44100.0f, 48000.0f, 96000.0f, 22050.0f};
                           static constexpr intptr_t kSizes[] = {64, 32, 256, 17, 1024};
                           for (int32_t n = 0; n < 2000; ++n)
                           {
                               Dispatch(effect, effSetSampleRate, 0, 0, nullptr, kRates[n % 4]);
                               Dispatch(effect, effSetBlockSize, 0, kSizes[n % 5]);
                               if (n % 7 == 0)
                               {
                                   Dispatch(effect, effMainsChanged, 0, 0);
                                   Dispatch(effect, effMainsChanged, 0, 1);
                               }
                           }
                           resetsDone = true;
                           watchdog.Finished();
                       });
                   JoinAll(threads, watchdog);

                   EXPECT_EQ(nonFinite.load(), 0);
                   EXPECT_GE(blocks.load(), 1000);
                   ClosePluginUnderTest(effect);
               });
}

// ---- A host that holds its own mutex around processing ----------------------------------------

struct LockingHost
{
    // What the host's audio thread holds around every processReplacing and its own thread around
    // every call into the plug-in; re-entrant, as the plug-in may call back inside such a call.
    std::recursive_mutex mutex;
    std::vector<std::pair<int32_t, int32_t>> calls; // opcode, index; under mutex
    std::atomic<int64_t> updates{0};
};
LockingHost* lockingHost = nullptr;

intptr_t LockingHostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                             float opt)
{
    (void)effect, (void)value, (void)ptr, (void)opt;
    switch (opcode)
    {
    case audioMasterBeginEdit:
    case audioMasterAutomate:
    case audioMasterEndEdit:
    {
        std::lock_guard<std::recursive_mutex> guard(lockingHost->mutex);
        lockingHost->calls.emplace_back(opcode, index);
        return 1;
    }
    case audioMasterUpdateDisplay:
    {
        std::lock_guard<std::recursive_mutex> guard(lockingHost->mutex);
        ++lockingHost->updates;
        return 1;
    }
    default:
        return 0;
    }
}

TEST(RealTime, AHostLockingAroundProcessingNeverDeadlocks)
{
    RunBounded("the editor or the program loads against the host's mutex",
               []
               {
                   LockingHost host;
                   lockingHost = &host;
                   AEffect* effect = CreatePluginForHost(&LockingHostCallback);
                   ASSERT_NE(effect, nullptr);
                   Dispatch(effect, effOpen);
                   Dispatch(effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
                   Dispatch(effect, effSetBlockSize, 0, kBlockFrames);
                   Dispatch(effect, effMainsChanged, 0, 1);
                   IGraphics* graphics = EditorOf(effect);
                   ASSERT_NE(graphics, nullptr);

                   // The Compress knob: the first control bound to its parameter.
                   ControlRect knob{};
                   for (int32_t i = 0; i < graphics->ControlCount(); ++i)
                       if (graphics->ControlAt(i)->ParamIndex() == kParamCompress)
                       {
                           knob = graphics->ControlAt(i)->Rect();
                           break;
                       }
                   ASSERT_GT(knob.right, knob.left);
                   const int32_t x = (knob.left + knob.right) / 2;
                   const int32_t y = (knob.top + knob.bottom) / 2;

                   constexpr int32_t kGestures = 300;
                   std::atomic<bool> stop{false};
                   Watchdog watchdog(2);

                   std::vector<std::thread> threads;
                   threads.emplace_back(
                       [&]
                       {
                           std::vector<float> left(kBlockFrames, 0.25f), right(kBlockFrames, -0.25f);
                           float* in[4] = {left.data(), right.data(), nullptr, nullptr};
                           while (!stop.load())
                           {
                               std::lock_guard<std::recursive_mutex> guard(host.mutex);
                               effect->processReplacing(effect, in, in, kBlockFrames);
                           }
                       });
                   threads.emplace_back(
                       [&]
                       {
                           MouseModifiers mods;
                           mods.left = true;
                           for (int32_t g = 0; g < kGestures; ++g)
                           {
                               graphics->HandleMouseDown(x, y, mods);
                               for (int32_t step = 1; step <= 8; ++step)
                                   graphics->HandleMouseDrag(x, y - (g % 2 ? step : -step) * 3, mods);
                               graphics->HandleMouseUp(x, y, mods);
                           }
                           watchdog.Finished();
                       });
                   threads.emplace_back(
                       [&]
                       {
                           for (int32_t n = 0; n < 4 * kGestures; ++n)
                           {
                               std::lock_guard<std::recursive_mutex> guard(host.mutex);
                               Dispatch(effect, effSetProgram, 0, n % 3);
                           }
                           watchdog.Finished();
                       });
                   // The audio thread runs until the other two are through; then the watchdog's wait ends.
                   watchdog.Wait();
                   stop = true;
                   for (std::thread& t : threads)
                       t.join();

                   // Every gesture: begin-edit, then automation, then end-edit, for the knob's parameter.
                   int32_t gestures = 0;
                   int32_t automations = 0;
                   bool inGesture = false;
                   bool ordered = true;
                   for (const auto& [opcode, index] : host.calls)
                   {
                       if (index != kParamCompress)
                           continue;
                       if (opcode == audioMasterBeginEdit)
                       {
                           ordered = ordered && !inGesture;
                           inGesture = true;
                       }
                       else if (opcode == audioMasterAutomate)
                       {
                           ordered = ordered && inGesture;
                           ++automations;
                       }
                       else if (opcode == audioMasterEndEdit)
                       {
                           ordered = ordered && inGesture;
                           inGesture = false;
                           ++gestures;
                       }
                   }
                   EXPECT_TRUE(ordered);
                   EXPECT_FALSE(inGesture);
                   EXPECT_EQ(gestures, kGestures);
                   EXPECT_GT(automations, 0);
                   EXPECT_GT(host.updates.load(), 0)
                       << "program loads tell the host to read the parameters again";
                   Dispatch(effect, effClose);
                   lockingHost = nullptr;
               });
}
} // namespace
