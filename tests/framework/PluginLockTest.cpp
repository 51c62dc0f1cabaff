#include "TestEffects.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
    bool SendMidi(const MidiMessage& message) override
    {
        Record("midi " + std::to_string(message.status));
        return true;
    }
    bool SendSysEx(const SysExMessage&) override { return false; }
    void EditorChanged() override {}
    void LatencyChanged(int32_t) override {}
    int32_t SamplePosition() override { return 0; }
    double Tempo() override { return 0.0; }
    void TimeSignature(int32_t*, int32_t*) override {}
    void TransportState(TransportInfo*) override {}
    bool IsRenderingOffline() override { return false; }
    int32_t IdentifyHost(int32_t* version) override
    {
        *version = 0;
        return 0;
    }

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

    PluginLockGuard held(effect.Lock());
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
    if (!returned)
    {
        std::fprintf(stderr, "audio blocks waited for the plug-in lock\n");
        std::_Exit(1); // the audio thread is stuck on the lock this thread holds
    }
    audio.join();
}
} // namespace
