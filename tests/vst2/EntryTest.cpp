// The entry logic: creation under the entry lock, undefined presets filled, at least one program.
#include "EffectFactory.h"
#include "PluginEntry.h"
#include "TestEffect.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <thread>
#include <vector>

namespace
{
// Selects what CreateEffect does. That function takes no arguments, so the choice reaches it
// through the variable below.
enum class Creation
{
    Normal,
    NoPresets,
    Fails,
    Throws,
};
Creation creation = Creation::Normal;
} // namespace

// The test program's effect: what the entry point creates.
IEffectBase* CreateEffect()
{
    switch (creation)
    {
    case Creation::NoPresets:
        return new TestEffect("1-1 2-2", 0);
    case Creation::Fails:
        return nullptr;
    case Creation::Throws:
        throw std::bad_alloc();
    default:
        return new TestEffect();
    }
}

namespace
{
class EntryTest : public ::testing::Test
{
protected:
    // Puts the shared choice back even when an ASSERT has ended the test early, so the next test
    // starts with a normal effect.
    void TearDown() override { creation = Creation::Normal; }
    static void Close(AEffect* effect) { effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f); }
    RecordingHost host;
};

TEST_F(EntryTest, CreatesTheEffectAndFillsUndefinedPresets)
{
    AEffect* effect = CreatePluginForHost(&RecordingHost::Callback);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->magic, kEffectMagic);
    auto* plugin = IEffectVST::FromEffect(effect);
    EXPECT_STREQ(plugin->Plugin()->PresetName(1), "Hard Compress");
    // The test effect names programs 0 and 1 itself; the entry point fills 2 to 5.
    for (int32_t i = 2; i < 6; ++i)
    {
        EXPECT_TRUE(plugin->Plugin()->PresetAt(i)->initialized);
        EXPECT_STREQ(plugin->Plugin()->PresetName(i), "Empty");
    }
    Close(effect);
}

TEST_F(EntryTest, AtLeastOneProgram)
{
    creation = Creation::NoPresets;
    AEffect* effect = CreatePluginForHost(&RecordingHost::Callback);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->numPrograms, 1);
    char name[32] = "x";
    // The record claims one program although the effect was made with no presets, so asking for
    // its name is refused.
    EXPECT_EQ(effect->dispatcher(effect, effGetProgramNameIndexed, 0, 0, name, 0.0f), 0);
    Close(effect);
}

TEST_F(EntryTest, FailedCreationReturnsNullAndReleasesTheLock)
{
    for (Creation failure : {Creation::Fails, Creation::Throws})
    {
        creation = failure;
        EXPECT_EQ(CreatePluginForHost(&RecordingHost::Callback), nullptr);
        // Both failures, a null effect and an exception, have to leave the lock free. ASSERT keeps
        // unlock from running on a lock this thread does not hold.
        ASSERT_TRUE(EntryLock().try_lock());
        EntryLock().unlock();
    }
}

TEST_F(EntryTest, ConcurrentCreationFromManyThreads)
{
    std::vector<AEffect*> effects(8, nullptr);
    std::vector<std::thread> threads;
    // The threads write to different elements of a vector that no longer grows, so the results
    // need no lock of their own; they are read after the joins.
    for (size_t i = 0; i < effects.size(); ++i)
        threads.emplace_back([&effects, i] { effects[i] = CreatePluginForHost(nullptr); });
    for (std::thread& t : threads)
        t.join();
    for (AEffect* effect : effects)
    {
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->numPrograms, 6);
        Close(effect);
    }
}
} // namespace
