// The hand-over of parameter values to the audio thread: what the audio thread does per block,
// whatever the other threads do meanwhile, and that nothing set is lost on the way.
#include "ParameterHandOver.h"
#include "TestEffects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace
{
// Records on which threads the effect hears of changes and the editor is pushed: the work that
// must never land on the audio thread.
class ThreadWatchingEffect : public FiveParamEffect
{
public:
    class Editor : public IEditorLink
    {
    public:
        explicit Editor(ThreadWatchingEffect& effect) : effect(effect) {}
        int32_t EditorWidth() const override { return 10; }
        int32_t EditorHeight() const override { return 10; }
        void SetParameterFromPlugin(int32_t, double, bool) override { effect.Count(effect.editorPushes); }
        void CreateDrawSurface() override {}
        void* OpenWindow(void*) override { return nullptr; }
        void CloseWindow() override {}

    private:
        ThreadWatchingEffect& effect;
    };

    ThreadWatchingEffect() { AttachEditor(new Editor(*this)); }
    void ParameterChanged(int32_t index) override
    {
        IEffectBase::ParameterChanged(index); // not the recording one: the threads run for a while
        Count(changes);
    }
    void Count(std::atomic<int64_t>* counters)
    {
        const bool onAudio = audioThread.load() == std::this_thread::get_id();
        counters[onAudio ? 1 : 0].fetch_add(1);
    }

    std::atomic<std::thread::id> audioThread{};
    std::atomic<int64_t> changes[2] = {};      // [0] other threads, [1] the audio thread
    std::atomic<int64_t> editorPushes[2] = {}; // likewise
};

// Three threads hammer the host's set and the editor while the audio thread, a VST 2 host's
// audio thread, sets a parameter of its own before every block: each block lays the pending
// sets over the published state exactly once, and never runs an editor push or ParameterChanged.
TEST(ParameterHandOver, TheAudioThreadDoesOneOverlayPerBlockAndNoOtherThreadsWork)
{
    ThreadWatchingEffect effect;
    effect.SetBlockSize(64);
    effect.NotifyAllParameters();
    constexpr int32_t kBlocks = 3000;
    std::atomic<bool> done{false};
    std::vector<std::thread> setters;
    for (int32_t t = 0; t < 3; ++t)
        setters.emplace_back(
            [&, t]
            {
                for (int64_t n = 0; !done.load(); ++n)
                {
                    const double v = static_cast<double>((n * 7 + t) % 100) / 100.0;
                    if (t == 2 && n % 4 == 0)
                        effect.SetParameterFromEditor(2, v);
                    else
                        effect.SetParameterFromHost(1 + t, v);
                }
            });

    std::vector<double> left(64, 0.25), right(64, -0.25);
    double* in[2] = {left.data(), right.data()};
    double* out[2] = {left.data(), right.data()};
    uint64_t mostPerBlock = 0;
    std::thread audio(
        [&]
        {
            effect.audioThread.store(std::this_thread::get_id());
            for (int32_t block = 0; block < kBlocks; ++block)
            {
                if (block > 0) // after the first block this thread is the audio thread
                    effect.SetParameterFromHost(4, (block % 10) / 10.0);
                const uint64_t before = effect.ParameterOverlays();
                effect.ProcessDoubleBlock(in, out, 64);
                mostPerBlock = std::max(mostPerBlock, effect.ParameterOverlays() - before);
            }
        });
    audio.join();
    done.store(true);
    for (std::thread& setter : setters)
        setter.join();

    EXPECT_EQ(mostPerBlock, 1u);
    EXPECT_EQ(effect.changes[1].load(), 0) << "ParameterChanged on the audio thread";
    EXPECT_EQ(effect.editorPushes[1].load(), 0) << "editor pushes on the audio thread";
    EXPECT_GT(effect.changes[0].load(), 0);

    // The audio thread's own last set is not lost: the next ordinary holder applies it.
    EXPECT_DOUBLE_EQ(effect.HostParameterValue(4), 0.9);
    effect.Reset();
    EXPECT_DOUBLE_EQ(effect.ParamAt(4)->Value(), effect.ParamAt(4)->FromNormalized(0.9));
}

// What the audio thread sets is heard from its next block on, though nothing else ran.
TEST(ParameterHandOver, AnAudioThreadSetIsHeardAtTheNextBlockAndAppliedByTheNextHolder)
{
    FiveParamEffect effect;
    effect.SetBlockSize(16);
    effect.NotifyAllParameters();
    std::vector<double> samples(16, 0.0);
    double* io[2] = {samples.data(), samples.data()};
    effect.ProcessDoubleBlock(io, io, 16); // this thread now runs the blocks
    effect.events.clear();

    effect.SetParameterFromHost(1, 0.8);
    EXPECT_TRUE(effect.events.empty()) << "nothing but the slot on the audio thread";
    EXPECT_DOUBLE_EQ(effect.ParamAt(1)->Value(), 40.0);
    EXPECT_DOUBLE_EQ(effect.HostParameterValue(1), 0.8);

    std::vector<double> heard(5);
    uint64_t version = 0;
    effect.ProcessDoubleBlock(io, io, 16);
    ASSERT_TRUE(effect.ReadParameterSnapshot(heard.data(), 5, &version));
    EXPECT_DOUBLE_EQ(heard[1], 80.0);

    effect.FollowHostParameterChanges(); // the editor's redraw tick
    EXPECT_DOUBLE_EQ(effect.ParamAt(1)->Value(), 80.0);
    EXPECT_EQ(effect.events, std::vector<std::string>{"changed 1"});
}

namespace
{
// Three plain parameters for a hand-over, each case starting from 1, 1 and 3.
struct ThreeParameters
{
    IEffectParam params[3];
    PointerList<IEffectParam> list;
    ThreeParameters()
    {
        for (IEffectParam& p : params)
        {
            p.DefineDouble("p", 0.0, -10.0, 10.0, 0.0, "", 1.0);
            EXPECT_TRUE(list.Add(&p));
        }
    }
    void SetStartValues()
    {
        params[0].SetValue(1.0);
        params[1].SetValue(1.0);
        params[2].SetValue(3.0);
    }
};
} // namespace

// A take right after a block's own changes reads again only the slots they left, and still
// takes whatever else came since the last take: a set another thread left (any parameter,
// including a changed one), a newly published state, a change the block could not leave.
TEST(ParameterHandOver, ATakeAfterTheBlocksOwnChangesStillTakesEverythingElse)
{
    ThreeParameters three;
    IEffectParam* params = three.params;
    PointerList<IEffectParam>& list = three.list;
    struct Case
    {
        const char* what;
        std::function<void(ParameterHandOver&)> meanwhile; // before the block's own leave
        ParameterChange change;
        double expected[3];
    };
    const Case cases[] = {
        {"its own change only", [](ParameterHandOver&) {}, {5, 1, 2.0}, {1.0, 2.0, 3.0}},
        {"beyond the range, limited", [](ParameterHandOver&) {}, {5, 1, 25.0}, {1.0, 10.0, 3.0}},
        {"another thread's set of another parameter",
         [](ParameterHandOver& h) { h.LeaveValue(2, -4.0); },
         {5, 1, 2.0},
         {1.0, 2.0, -4.0}},
        {"another thread's set of the same parameter, before it",
         [](ParameterHandOver& h) { h.LeaveValue(1, 7.0); },
         {5, 1, 2.0},
         {1.0, 2.0, 3.0}},
        {"a state published meanwhile",
         [&](ParameterHandOver& h)
         {
             params[0].SetValue(-1.5);
             h.Publish();
         },
         {5, 1, 2.0},
         {-1.5, 2.0, 3.0}},
        {"a change that could not be left", [](ParameterHandOver&) {}, {5, 1, std::nan("")}, {1.0, 1.0, 3.0}},
    };
    for (const Case& c : cases)
    {
        three.SetStartValues();
        ParameterHandOver handOver(list);
        ASSERT_TRUE(handOver.Ready());
        handOver.Publish();
        handOver.TakeBlockValues();
        c.meanwhile(handOver);
        if (std::isfinite(c.change.value))
            handOver.LeaveValue(c.change.index, c.change.value);
        handOver.TakeBlockValuesAfter(&c.change, 1);
        double values[3] = {};
        uint64_t version = 0;
        ASSERT_TRUE(handOver.ReadBlockValues(values, 3, &version)) << c.what;
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(values[i], c.expected[i]) << c.what << ", parameter " << i;
        // Nothing came since: the same values, and nothing new to read.
        handOver.TakeBlockValuesAfter(nullptr, 0);
        EXPECT_FALSE(handOver.ReadBlockValues(values, 3, &version)) << c.what;
    }
}

// The changes a block takes at their frames reach their slots at its end. When nothing else came
// meanwhile, the values the block ended with are still what a take finds, so the next block knows
// a repeat of them without another take; anything else that came (a set, a publication) makes it
// take again, and the take finds what came.
TEST(ParameterHandOver, TheBlocksOwnChangesLeftAtItsEndAreKnownAsRepeatsUnlessSomethingElseCame)
{
    ThreeParameters three;
    IEffectParam* params = three.params;
    PointerList<IEffectParam>& list = three.list;
    struct Case
    {
        const char* what;
        std::vector<ParameterChange> changes; // all at one frame
        std::function<void(ParameterHandOver&)> meanwhile; // before the block's end
        bool repeats;                                     // whether 2.0 for parameter 1 repeats then
        double expected[3];                               // what the next take gives
    };
    const Case cases[] = {
        {"one change, nothing else", {{5, 1, 2.0}}, [](ParameterHandOver&) {}, true, {1.0, 2.0, 3.0}},
        {"two changes at one frame", {{5, 1, 6.0}, {5, 1, 2.0}}, [](ParameterHandOver&) {}, true, {1.0, 2.0, 3.0}},
        {"another thread's set of another parameter",
         {{5, 1, 2.0}},
         [](ParameterHandOver& h) { h.LeaveValue(2, -4.0); },
         false,
         {1.0, 2.0, -4.0}},
        {"another thread's set of the same parameter, before the block's end",
         {{5, 1, 2.0}},
         [](ParameterHandOver& h) { h.LeaveValue(1, 7.0); },
         false,
         {1.0, 2.0, 3.0}},
        {"a state published meanwhile",
         {{5, 1, 2.0}},
         [&](ParameterHandOver& h)
         {
             params[0].SetValue(-1.5);
             h.Publish();
         },
         false,
         {-1.5, 2.0, 3.0}},
    };
    for (const Case& c : cases)
    {
        three.SetStartValues();
        ParameterHandOver handOver(list);
        ASSERT_TRUE(handOver.Ready());
        handOver.Publish();
        handOver.TakeBlockValues();
        handOver.TakeOwnChanges(c.changes.data(), static_cast<int32_t>(c.changes.size()));
        c.meanwhile(handOver);
        handOver.LeaveOwnChanges();
        EXPECT_EQ(handOver.RepeatsBlockValue(1, 2.0), c.repeats) << c.what;
        EXPECT_FALSE(handOver.RepeatsBlockValue(1, 1.0)) << c.what << ": the value before the change";
        handOver.TakeBlockValues();
        double values[3] = {};
        uint64_t version = 0;
        ASSERT_TRUE(handOver.ReadBlockValues(values, 3, &version)) << c.what;
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(values[i], c.expected[i]) << c.what << ", parameter " << i;
        EXPECT_TRUE(handOver.RepeatsBlockValue(1, values[1])) << c.what << ": after the take";
        // A change to the value held changes nothing a reader would read again.
        const ParameterChange same{0, 1, values[1]};
        handOver.TakeOwnChanges(&same, 1);
        EXPECT_FALSE(handOver.ReadBlockValues(values, 3, &version)) << c.what;
        handOver.LeaveOwnChanges();
    }
}

// Every entry point publishes the whole state once, however many parameters it touches.
TEST(ParameterHandOver, EachEntryPointPublishesOnce)
{
    FiveParamEffect effect;
    const std::pair<const char*, std::function<void()>> entries[] = {
        {"NotifyAllParameters", [&] { effect.NotifyAllParameters(); }},
        {"host set", [&] { effect.SetParameterFromHost(2, 0.33); }},
        {"editor set", [&] { effect.SetParameterFromEditor(3, 0.66); }},
    };
    for (const auto& [name, entry] : entries)
    {
        const uint64_t before = effect.ParameterPublications();
        entry();
        EXPECT_EQ(effect.ParameterPublications() - before, 1u) << name;
    }
}
} // namespace
