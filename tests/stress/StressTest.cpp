// Four threads on one plug-in instance for a few seconds, as a host and an open editor drive it:
//  - audio: the 32-bit replacing, 32-bit accumulating and 64-bit replacing callbacks with block
//    sizes that change from block to block;
//  - automation: setParameter / getParameter and effString2Parameter;
//  - state: effGetChunk / effSetChunk of programs and banks, and effSetProgram switches;
//  - editor: CollectDirtyRect and Paint, as the window's timer does, without the plug-in lock.
// The dispatcher's callbacks take the plug-in lock, so they serialise; setParameter never waits
// for it (a value that finds it busy is applied by its holder on release), and the audio
// callbacks, getParameter and the editor take it not at all: the editor reads the controls'
// values, dirty marks and meters and the parameters' values while the others write them. Built
// with ThreadSanitizer (preset linux-tsan) this is the test that must stay silent.
//
// Nothing may be lost: every chunk the plug-in hands out, handed back, gives the same bytes; every
// output sample is finite; every normalized value read back is inside 0..1.
// GRAVLEN_STRESS_SECONDS sets the duration (default 2 s).
#include "BoundedCase.h"
#include "PluginChecks.h"
#include "PluginUnderTest.h"

#include "IEffectVST.h"
#include "IGraphics.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>
#include <vector>

namespace
{
constexpr int32_t kMaxFrames = 1024;

double StressSeconds()
{
    const char* text = std::getenv("GRAVLEN_STRESS_SECONDS");
    const double seconds = text ? std::atof(text) : 0.0;
    return seconds > 0.0 ? seconds : 2.0;
}

struct Counts
{
    std::atomic<int64_t> blocks{0};
    std::atomic<int64_t> frames{0};
    std::atomic<int64_t> nonFiniteSamples{0};
    std::atomic<int64_t> automationEvents{0};
    std::atomic<int64_t> badNormalized{0};
    std::atomic<int64_t> stateLoads{0};
    std::atomic<int64_t> failedLoads{0};
    std::atomic<int64_t> roundTrips{0};
    std::atomic<int64_t> roundTripsRaced{0};
    std::atomic<int64_t> roundTripMismatches{0};
    std::atomic<int64_t> programSwitches{0};
    std::atomic<int64_t> wrongProgram{0};
    std::atomic<int64_t> paints{0};
    std::atomic<int64_t> failedPaints{0};
};

class StressRun
{
public:
    explicit StressRun(AEffect* effect) : effect(effect), plugin(IEffectVST::FromEffect(effect)) {}

    void Audio()
    {
        static constexpr std::array<int32_t, 9> kBlockSizes = {64, 1, 1024, 333, 0, 128, 7, 512, 1000};
        std::vector<float> in32(2 * kMaxFrames), out32(2 * kMaxFrames);
        std::vector<double> in64(2 * kMaxFrames), out64(2 * kMaxFrames);
        double phase = 0.0;
        for (int64_t n = 0; !stop.load(std::memory_order_relaxed); ++n)
        {
            const int32_t frames = kBlockSizes[n % kBlockSizes.size()];
            for (int32_t i = 0; i < frames; ++i, phase += 0.031)
            {
                // A loud sine with a quiet stretch every so often, so the compressor moves both ways.
                const double level = (n / 16) % 2 ? 0.9 : 0.01;
                in64[i] = level * std::sin(phase);
                in64[kMaxFrames + i] = level * std::cos(phase);
                in32[i] = static_cast<float>(in64[i]);
                in32[kMaxFrames + i] = static_cast<float>(in64[kMaxFrames + i]);
            }
            int64_t bad = 0;
            switch (n % 3)
            {
            case 0:
            {
                float* inputs[4] = {in32.data(), in32.data() + kMaxFrames, nullptr, nullptr};
                float* outputs[2] = {out32.data(), out32.data() + kMaxFrames};
                effect->processReplacing(effect, inputs, outputs, frames);
                bad = CountNonFinite(out32, frames);
                break;
            }
            case 1:
            {
                double* inputs[4] = {in64.data(), in64.data() + kMaxFrames, nullptr, nullptr};
                double* outputs[2] = {out64.data(), out64.data() + kMaxFrames};
                effect->processDoubleReplacing(effect, inputs, outputs, frames);
                bad = CountNonFinite(out64, frames);
                break;
            }
            default:
            {
                std::fill(out32.begin(), out32.end(), 0.0f);
                float* inputs[4] = {in32.data(), in32.data() + kMaxFrames, nullptr, nullptr};
                float* outputs[2] = {out32.data(), out32.data() + kMaxFrames};
                effect->process(effect, inputs, outputs, frames);
                bad = CountNonFinite(out32, frames);
                break;
            }
            }
            counts.nonFiniteSamples += bad;
            counts.frames += frames;
            ++counts.blocks;
        }
    }

    void Automation()
    {
        static constexpr std::array<const char*, 8> kTexts = {"12.5", "-3",  "on",  "off",
                                                              "250",  "abc", "0.5", "-1e9"};
        for (int64_t n = 0; !stop.load(std::memory_order_relaxed); ++n)
        {
            const auto index = static_cast<int32_t>(n % effect->numParams);
            // Odd while a change is under way: a state round trip that overlapped one cannot
            // expect its two saves to match.
            automationEpoch.fetch_add(1);
            if (n % 8 == 7)
                Dispatch(effect, effString2Parameter, index, 0,
                         const_cast<char*>(kTexts[(n / 8) % kTexts.size()]));
            else
                effect->setParameter(effect, index, static_cast<float>((n * 37 % 101) / 100.0));
            automationEpoch.fetch_add(1);
            const float readBack = effect->getParameter(effect, index);
            if (!std::isfinite(readBack) || readBack < 0.0f || readBack > 1.0f)
                ++counts.badNormalized;
            ++counts.automationEvents;
            if (n % 64 == 0)
                std::this_thread::yield();
        }
    }

    void State()
    {
        for (int64_t n = 0; !stop.load(std::memory_order_relaxed); ++n)
        {
            const bool isBank = n % 2 == 1;
            if (n % 5 == 4)
            {
                const auto program = static_cast<int32_t>((n / 5) % effect->numPrograms);
                Dispatch(effect, effSetProgram, 0, program);
                ++counts.programSwitches;
                if (Dispatch(effect, effGetProgram) != program)
                    ++counts.wrongProgram;
            }
            else if (n % 5 == 3)
            {
                // Save, load and save again with the plug-in lock held around all three, so no
                // other thread can come between them (a setParameter meanwhile waits in its
                // pending slot until this hold ends): the two saves must be identical.
                PluginLockGuard guard(plugin->Lock());
                RoundTrip(isBank, true);
            }
            else
            {
                const int64_t before = automationEpoch.load();
                const bool equal = RoundTrip(isBank, false);
                const int64_t after = automationEpoch.load();
                if (before != after || before % 2 != 0)
                    ++counts.roundTripsRaced; // an automation change came in between
                else if (!equal)
                    ++counts.roundTripMismatches;
                else
                    ++counts.roundTrips;
            }
        }
    }

    void Editor(IGraphics* graphics)
    {
        while (!stop.load(std::memory_order_relaxed))
        {
            ControlRect rect{};
            if (graphics->CollectDirtyRect(rect))
            {
                if (graphics->Paint(rect))
                    ++counts.paints;
                else
                    ++counts.failedPaints;
            }
            std::this_thread::yield();
        }
    }

    AEffect* effect;
    IEffectVST* plugin;
    Counts counts;
    std::atomic<bool> stop{false};
    std::atomic<int64_t> automationEpoch{0};

private:
    template <class Sample> static int64_t CountNonFinite(const std::vector<Sample>& out, int32_t frames)
    {
        int64_t bad = 0;
        for (int32_t i = 0; i < frames; ++i)
            bad += !std::isfinite(out[i]) + !std::isfinite(out[kMaxFrames + i]);
        return bad;
    }

    // True when the save after the load equals the save before it. With mustMatch (the lock held
    // throughout) a difference counts as lost state at once.
    bool RoundTrip(bool isBank, bool mustMatch)
    {
        const std::vector<uint8_t> saved = GetChunkBytes(effect, isBank);
        if (saved.empty())
        {
            ++counts.failedLoads;
            return false;
        }
        if (SetChunkBytes(effect, isBank, saved) != 1)
            ++counts.failedLoads;
        ++counts.stateLoads;
        const bool equal = GetChunkBytes(effect, isBank) == saved;
        if (mustMatch)
            ++(equal ? counts.roundTrips : counts.roundTripMismatches);
        return equal;
    }
};

TEST(ThreadingStress, FourThreadsLoseNothing)
{
    AEffect* effect = CreatePluginUnderTest(kMaxFrames);
    ASSERT_NE(effect, nullptr);
    IGraphics* graphics = EditorOf(effect);
    StressRun run(effect);

    const double seconds = StressSeconds();
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    threads.emplace_back([&] { run.Audio(); });
    threads.emplace_back([&] { run.Automation(); });
    threads.emplace_back([&] { run.State(); });
    if (graphics)
        threads.emplace_back([&] { run.Editor(graphics); });
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    run.stop = true;
    for (std::thread& t : threads)
        t.join();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    const Counts& c = run.counts;
    std::printf("stress: %.2f s: %lld blocks (%lld frames), %lld automation events, %lld state loads "
                "(%lld round trips compared, %lld overlapped an automation change), %lld program switches, "
                "%lld paints%s\n",
                elapsed, static_cast<long long>(c.blocks), static_cast<long long>(c.frames),
                static_cast<long long>(c.automationEvents), static_cast<long long>(c.stateLoads),
                static_cast<long long>(c.roundTrips), static_cast<long long>(c.roundTripsRaced),
                static_cast<long long>(c.programSwitches), static_cast<long long>(c.paints),
                graphics ? "" : " (no editor attached)");

    EXPECT_EQ(c.nonFiniteSamples, 0);
    EXPECT_EQ(c.badNormalized, 0);
    EXPECT_EQ(c.failedLoads, 0);
    EXPECT_EQ(c.roundTripMismatches, 0);
    EXPECT_EQ(c.wrongProgram, 0);
    EXPECT_EQ(c.failedPaints, 0);
    // Every thread made progress: the lock is fair enough that none starved.
    EXPECT_GT(c.blocks, 0);
    EXPECT_GT(c.automationEvents, 0);
    EXPECT_GT(c.roundTrips, 0);
    EXPECT_GT(c.programSwitches, 0);
    if (graphics)
    {
        EXPECT_GT(c.paints, 0);
    }

    // Afterwards, alone: still sane, and a final save - load - save of both kinds is exact.
    EXPECT_TRUE(ParametersAreSane(effect));
    EXPECT_TRUE(TextsAreSane(effect));
    for (bool isBank : {false, true})
    {
        const std::vector<uint8_t> saved = GetChunkBytes(effect, isBank);
        ASSERT_FALSE(saved.empty());
        EXPECT_EQ(SetChunkBytes(effect, isBank, saved), 1);
        EXPECT_EQ(GetChunkBytes(effect, isBank), saved);
    }
    ClosePluginUnderTest(effect);
}

// setParameter from the audio thread (right before each block, as automation playback does) and
// from an automation thread, each on parameters of its own, while a third thread keeps taking
// the plug-in lock for saves and dispatcher questions. No set waits for the lock, each reads back
// as its thread set it (a later value always wins over an earlier pending one), and once every
// thread has stopped no value is left pending: the parameters hold the last values set.
TEST(ThreadingStress, SetsNeverWaitAndNoneIsStranded)
{
    RunBounded("setParameter against the plug-in lock",
               []
               {
                   AEffect* effect = CreatePluginUnderTest(kMaxFrames);
                   ASSERT_NE(effect, nullptr);
                   IEffectBase* base = IEffectVST::FromEffect(effect)->Plugin();
                   constexpr int32_t kSets = 20000;
                   constexpr double kTolerance = 2e-3; // the parameters' steps
                   auto valueAt = [](int32_t n, int32_t param) { return ((n * (param + 3)) % 101) / 100.0; };

                   std::atomic<bool> stop{false};
                   std::atomic<int64_t> wrongReadBacks{0};
                   std::atomic<int64_t> saves{0};
                   auto setter = [&](int32_t firstParam, bool audio)
                   {
                       std::vector<float> buffer(2 * kMaxFrames, 0.1f);
                       float* channels[4] = {buffer.data(), buffer.data() + kMaxFrames, nullptr, nullptr};
                       for (int32_t n = 0; n < kSets; ++n)
                       {
                           for (int32_t param = firstParam; param < firstParam + 2; ++param)
                           {
                               const double v = valueAt(n, param);
                               effect->setParameter(effect, param, static_cast<float>(v));
                               if (std::fabs(effect->getParameter(effect, param) - v) > kTolerance)
                                   ++wrongReadBacks;
                           }
                           if (audio)
                               effect->processReplacing(effect, channels, channels, 64);
                       }
                   };
                   std::thread state(
                       [&]
                       {
                           char text[256] = {};
                           for (int64_t n = 0; !stop.load(std::memory_order_relaxed); ++n)
                           {
                               if (n % 2 == 0)
                               {
                                   saves += !GetChunkBytes(effect, n % 4 == 0).empty();
                                   continue;
                               }
                               PluginLockGuard held(base->Lock());
                               for (int32_t param = 0; param < effect->numParams; ++param)
                                   Dispatch(effect, effGetParamDisplay, param, 0, text);
                               Dispatch(effect, effGetProgramName, 0, 0, text);
                           }
                       });
                   std::thread setters(
                       [&]
                       {
                           std::thread automation([&] { setter(3, false); });
                           setter(1, true);
                           automation.join();
                       });
                   // A set that waits forever for the plug-in lock hangs here; the case's runner bounds it.
                   setters.join();
                   stop = true;
                   state.join();

                   EXPECT_EQ(wrongReadBacks.load(), 0);
                   EXPECT_GT(saves.load(), 0);
                   for (int32_t param = 1; param < 5; ++param)
                   {
                       const double last = valueAt(kSets - 1, param);
                       EXPECT_NEAR(base->ParamAt(param)->NormalizedValue(), last, kTolerance)
                           << "parameter " << param;
                       EXPECT_NEAR(effect->getParameter(effect, param), last, kTolerance)
                           << "parameter " << param;
                   }
                   ClosePluginUnderTest(effect);
               });
}
} // namespace
