#include "TestEffects.h"
#if defined(GRAVLEN_COUNT_ALLOCATIONS)
#include "AllocationCounter.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace
{
TEST(PluginLock, TheSameThreadMayTakeItAgain)
{
    PluginLock lock;
    PluginLockGuard outer(lock);
    {
        PluginLockGuard inner(lock);
        EXPECT_TRUE(lock.TryLock());
        lock.Unlock();
    }
    bool otherGotIt = true;
    std::thread other(
        [&]
        {
            otherGotIt = lock.TryLock();
            if (otherGotIt)
                lock.Unlock();
        });
    other.join();
    EXPECT_FALSE(otherGotIt) << "still held by this thread";
}

// A host that records what it is told and whether the plug-in lock was held at the time.
class RecordingEffectHost : public IEffectHost
{
public:
    explicit RecordingEffectHost(PluginLock& lock) : lock(lock) {}

    void BeginEdit(int32_t index) override { Record("begin " + std::to_string(index)); }
    void EndEdit(int32_t index) override { Record("end " + std::to_string(index)); }
    void Automate(int32_t index, double normalized) override
    {
        Record("automate " + std::to_string(index) + " " + std::to_string(normalized));
    }
    void UpdateDisplay() override { Record("update"); }

    std::vector<std::string> calls;
    bool calledUnderLock = false;

private:
    void Record(const std::string& call)
    {
        calls.push_back(call);
        calledUnderLock = calledUnderLock || lock.HeldByThisThread();
    }
    PluginLock& lock;
};

// What comes up under the lock, however deeply nested, reaches the host after the outermost
// release and in the order it came up; without the lock it goes at once.
TEST(PluginLock, HostCallsUnderTheLockWaitForItsRelease)
{
    FiveParamEffect effect;
    RecordingEffectHost host(effect.Lock());
    effect.SetHost(&host);
    {
        PluginLockGuard outer(effect.Lock());
        effect.BeginParameterEdit(1);
        effect.SetParameterFromEditor(1, 0.5); // locks again and reports the change inside
        effect.EndParameterEdit(1);
        effect.ReportPresetChange();
        EXPECT_TRUE(host.calls.empty());
    }
    const std::vector<std::string> expected = {"begin 1", "automate 1 0.500000", "end 1", "update"};
    EXPECT_EQ(host.calls, expected);
    EXPECT_FALSE(host.calledUnderLock);

    effect.BeginParameterEdit(2);
    ASSERT_EQ(host.calls.size(), expected.size() + 1);
    EXPECT_EQ(host.calls.back(), "begin 2");
}

// The audio path takes no lock: with the plug-in lock held on this thread (as a long chunk load
// or a dispatcher call would hold it), blocks on another thread still return. A hang detector,
// not a timing: the generous timeout only keeps a regression from hanging the run.
TEST(PluginLock, AudioBlocksReturnWhileAnotherThreadHoldsTheLock)
{
    FiveParamEffect effect;
    effect.ConnectInputs(0, 2, true);
    effect.ConnectOutputs(0, 2, true);
    effect.SetBlockSize(64);

    effect.Lock().Lock();
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread audio(
        [&]
        {
            std::vector<double> left(64, 0.5), right(64, -0.5);
            std::vector<float> left32(64, 0.5f), right32(64, -0.5f);
            double* in[] = {left.data(), right.data()};
            float* in32[] = {left32.data(), right32.data()};
            for (int i = 0; i < 100; ++i)
            {
                effect.ProcessDoubleBlock(in, in, 64);
                effect.ProcessFloatBlock(in32, in32, 64, false);
                effect.ProcessFloatBlock(in32, in32, 64, true);
            }
            done.set_value();
        });
    const bool returned = finished.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // Released either way: an audio thread stuck on the lock then finishes, and only this case
    // fails.
    effect.Lock().Unlock();
    audio.join();
    EXPECT_TRUE(returned) << "audio blocks waited for the plug-in lock";
}

// Runs body on another thread, which must return within a generous timeout while this thread
// holds the plug-in lock once: a hang detector for calls that must never wait for it. A caller
// that does wait fails this case only: the lock is let go for it to finish, then taken again.
void ReturnsWithoutWaiting(PluginLock& held, const std::function<void()>& body, const char* what)
{
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread caller(
        [&]
        {
            body();
            done.set_value();
        });
    if (finished.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
    {
        ADD_FAILURE() << what << " waited for the plug-in lock";
        held.Unlock();
        caller.join();
        held.Lock();
        return;
    }
    caller.join();
}

int CountOf(const std::vector<std::string>& events, const std::string& event)
{
    return static_cast<int>(std::count(events.begin(), events.end(), event));
}

// A host's sets that find the lock held elsewhere return at once; the value reads back as set,
// reaches the parameter, the effect (once, with the last value) and the audio side when the
// holder lets go.
TEST(HostParameterSet, ABusyLockKeepsTheLastValueForItsHolder)
{
    FiveParamEffect effect;
    {
        PluginLockGuard held(effect.Lock());
        effect.events.clear();
        ReturnsWithoutWaiting(
            effect.Lock(),
            [&]
            {
                for (double v : {0.1, 0.2, 0.3})
                    effect.SetParameterFromHost(1, v);
            },
            "setParameter");
        EXPECT_DOUBLE_EQ(effect.HostParameterValue(1), 0.3) << "reads back as set";
        EXPECT_DOUBLE_EQ(effect.ParamAt(1)->Value(), 40.0) << "not applied under another's hold";
        EXPECT_TRUE(effect.events.empty());
    }
    EXPECT_DOUBLE_EQ(effect.ParamAt(1)->Value(), 30.0);
    EXPECT_DOUBLE_EQ(effect.HostParameterValue(1), 0.3);
    EXPECT_EQ(effect.events, std::vector<std::string>{"changed 1"});
    std::vector<double> audio(5);
    uint64_t version = 0;
    ASSERT_TRUE(effect.ReadParameterSnapshot(audio.data(), 5, &version));
    EXPECT_DOUBLE_EQ(audio[1], 30.0);

    // With the lock free, or held by the setting thread itself, the set is applied before the
    // call returns, as always.
    effect.SetParameterFromHost(2, 0.25);
    EXPECT_DOUBLE_EQ(effect.ParamAt(2)->Value(), 25.0);
    EXPECT_EQ(CountOf(effect.events, "changed 2"), 1);
    PluginLockGuard own(effect.Lock());
    effect.SetParameterFromHost(2, 0.5);
    EXPECT_DOUBLE_EQ(effect.ParamAt(2)->Value(), 50.0);
    EXPECT_EQ(CountOf(effect.events, "changed 2"), 2);
}

// A set that comes while another thread loads a whole state came later: it wins over the load,
// and the audio side sees the load and the set together.
TEST(HostParameterSet, ASetDuringAStateLoadLandsAfterIt)
{
    FiveParamEffect effect;
    StateChunk chunk;
    for (double v : {1.0, 10.0, 20.0, 5.0, -5.0})
        ASSERT_TRUE(chunk.PutDouble(v));
    {
        IEffectBase::StateLoad load(effect);
        ReturnsWithoutWaiting(
            effect.Lock(), [&] { effect.SetParameterFromHost(2, 0.9); }, "setParameter");
        ASSERT_GT(effect.UnserializeParams(chunk, 0), 0);
        EXPECT_DOUBLE_EQ(effect.ParamAt(2)->Value(), 20.0);
    }
    EXPECT_EQ(effect.Values(), (std::vector<double>{1.0, 10.0, 90.0, 5.0, -5.0}));
    std::vector<double> audio(5);
    uint64_t version = 0;
    ASSERT_TRUE(effect.ReadParameterSnapshot(audio.data(), 5, &version));
    EXPECT_EQ(audio, effect.Values());
}

// One thread's sets keep their order: a set left pending, then one that waits for the lock
// (the editor's), ends with the second whoever takes the lock first. Repeated so that both the
// releasing holder and the waiting thread get to take it first.
TEST(HostParameterSet, OneThreadsSetsKeepTheirOrder)
{
    for (int round = 0; round < 200; ++round)
    {
        FiveParamEffect effect;
        std::promise<void> pending;
        std::thread setter;
        {
            PluginLockGuard held(effect.Lock());
            setter = std::thread(
                [&]
                {
                    effect.SetParameterFromHost(3, 0.25);
                    pending.set_value();
                    effect.SetParameterFromEditor(3, 0.75);
                });
            pending.get_future().wait();
        }
        setter.join();
        ASSERT_DOUBLE_EQ(effect.ParamAt(3)->Value(), 12.0) << "round " << round;
        ASSERT_DOUBLE_EQ(effect.HostParameterValue(3), 0.75);
    }
}

// Under a lock taken without waiting (the setting thread may be the audio thread) the host is
// not called: what the effect reports then goes out with the next ordinary release.
class ReportingEffect : public FiveParamEffect
{
public:
    void ParameterChanged(int32_t index) override
    {
        FiveParamEffect::ParameterChanged(index);
        ReportPresetChange();
    }
};

TEST(HostParameterSet, HostCallsFromASetWaitForAnOrdinaryRelease)
{
    ReportingEffect effect;
    RecordingEffectHost host(effect.Lock());
    effect.SetHost(&host);
    effect.SetParameterFromHost(1, 0.5);
    EXPECT_TRUE(host.calls.empty());
    effect.Reset(); // an ordinary hold
    EXPECT_EQ(host.calls, std::vector<std::string>{"update"});
    EXPECT_FALSE(host.calledUnderLock);
}

// Values an adapter stored itself (as the control ports do) are announced as one batch: the
// effect hears every one, and the audio side takes them in one publication, after a hold that
// was busy meanwhile.
TEST(HostParameterSet, AnnouncedValuesArriveAsOneState)
{
    FiveParamEffect effect;
    std::vector<double> audio(5);
    uint64_t version = 0;
    effect.MarkParameterChanged();
    ASSERT_TRUE(effect.ReadParameterSnapshot(audio.data(), 5, &version));
    effect.events.clear();
    {
        PluginLockGuard held(effect.Lock());
        ReturnsWithoutWaiting(
            effect.Lock(),
            [&]
            {
                effect.ParamAt(1)->SetValue(80.0);
                effect.ParamAt(4)->SetValue(6.0);
                effect.AnnounceParameterFromHost(1);
                effect.AnnounceParameterFromHost(4);
                effect.ApplyHostParameterChanges();
            },
            "announcing");
        EXPECT_TRUE(effect.events.empty());
    }
    EXPECT_EQ(effect.events, (std::vector<std::string>{"changed 1", "changed 4"}));
    const uint64_t before = version;
    ASSERT_TRUE(effect.ReadParameterSnapshot(audio.data(), 5, &version));
    EXPECT_EQ(version, before + 1) << "one publication for the batch";
    EXPECT_DOUBLE_EQ(audio[1], 80.0);
    EXPECT_DOUBLE_EQ(audio[4], 6.0);
}
} // namespace

#if defined(GRAVLEN_COUNT_ALLOCATIONS)
namespace
{
// A host that counts what it is told and keeps nothing, so the count sees the plug-in only.
class CountingEffectHost : public IEffectHost
{
public:
    void BeginEdit(int32_t) override { ++calls; }
    void EndEdit(int32_t) override { ++calls; }
    void Automate(int32_t, double) override { ++calls; }
    void UpdateDisplay() override { ++calls; }
    int64_t calls = 0;
};

// An editor gesture allocates nothing: the automation it keeps under the lock goes into room
// the lock made beforehand, and sending it hands that room back. Also when the gesture comes
// inside another hold, and when a thread's release sends the calls another thread kept.
TEST(PluginLock, AnEditorGestureAllocatesNothing)
{
    FiveParamEffect effect;
    CountingEffectHost host;
    effect.SetHost(&host);
    effect.SetParameterFromEditor(1, 0.1); // anything done once, on first use, is done here
    effect.events.reserve(1000);           // the test effect's own record of its hooks
    StartCountingAllocations();
    for (int i = 0; i < 100; ++i)
    {
        effect.BeginParameterEdit(1);
        effect.SetParameterFromEditor(1, i / 100.0);
        effect.EndParameterEdit(1);
    }
    {
        PluginLockGuard outer(effect.Lock());
        for (int i = 0; i < 20; ++i)
            effect.SetParameterFromEditor(2, i / 20.0);
    }
    const int64_t allocations = StopCountingAllocations();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(host.calls, 1 + 300 + 20);
}
} // namespace
#endif
