// The meter ports: the levels the plug-in writes after every block for a UI that runs apart from
// the audio, held long enough for a host that reads them at its own pace.
#include "EffectFactory.h"
#include "LilvHost.h"
#include "Lv2MeterHold.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr double kRate = 44100.0;
// The effect's meters: two output peaks, then the reduction.
constexpr MeterKind kKinds[] = {MeterKind::Peak, MeterKind::Peak, MeterKind::GainReduction};

MeterValues Values(double left, double right, double reductionDb)
{
    MeterValues values;
    values.value[0] = left;
    values.value[1] = right;
    values.value[2] = reductionDb;
    return values;
}

// A level that one block shows is seen by every reading in the 50 ms after the block and by none
// from 100 ms after it, whatever the block size and wherever the block falls in the hold period.
TEST(Lv2MeterHold, EveryBlocksLevelsAreHeldForOneToTwoHoldPeriods)
{
    const uint32_t periodFrames = static_cast<uint32_t>(kRate * Lv2MeterHold::kHoldSeconds);
    for (const uint32_t block : {64u, 441u, 1000u, 4096u})
        for (const int32_t loudBlock : {0, 1, 3, 7})
        {
            SCOPED_TRACE(testing::Message() << "blocks of " << block << ", loud block " << loudBlock);
            Lv2MeterHold hold(kKinds, 3, kRate);
            for (int32_t b = 0; b < loudBlock + 400; ++b)
            {
                MeterValues levels;
                if (b == loudBlock)
                    levels = Values(0.5, 0.25, -9.0);
                hold.Add(levels, block);
                if (b < loudBlock)
                    continue;
                const uint64_t framesAfter = static_cast<uint64_t>(b - loudBlock) * block;
                const double* held = hold.Held().value;
                const bool shown = held[0] == 0.5 && held[1] == 0.25 && held[2] == -9.0;
                const bool silent = held[0] == 0.0 && held[1] == 0.0 && held[2] == 0.0;
                if (framesAfter < periodFrames)
                    ASSERT_TRUE(shown) << "block " << b;
                else if (framesAfter >= 2 * periodFrames + block)
                    ASSERT_TRUE(silent) << "block " << b;
                else
                    ASSERT_TRUE(shown || silent) << "block " << b;
            }
        }
}

TEST(Lv2MeterHold, PortValuesStayInTheirRangeAndBadLevelsCountAsSilence)
{
    Lv2MeterHold hold(kKinds, 3, kRate);
    hold.Add(Values(NAN, -0.5, NAN), 64);
    EXPECT_EQ(hold.Held().value[0], 0.0);
    EXPECT_EQ(hold.Held().value[1], 0.5) << "a magnitude, whatever the sign";
    EXPECT_EQ(hold.Held().value[2], 0.0);
    hold.Add(Values(0.0, 0.0, 3.0), 64);
    EXPECT_EQ(hold.Held().value[2], 0.0) << "a gain change above 0 dB is no reduction";

    const struct
    {
        double magnitude;
        float peakDb;
    } peaks[] = {
        {0.0, kMeterFloorDb}, {1e-9, kMeterFloorDb}, {0.5, -6.0206f}, {1.0, 0.0f}, {1000.0, kPeakCeilingDb}};
    for (const auto& p : peaks)
    {
        EXPECT_NEAR(PeakPortDb(p.magnitude), p.peakDb, 1e-4) << p.magnitude;
        if (p.peakDb > kMeterFloorDb && p.peakDb < kPeakCeilingDb)
        {
            EXPECT_NEAR(PeakFromPortDb(PeakPortDb(p.magnitude)), p.magnitude, 1e-6) << p.magnitude;
        }
    }
    EXPECT_EQ(PeakFromPortDb(kMeterFloorDb), 0.0);
    EXPECT_EQ(PeakFromPortDb(NAN), 0.0);
    EXPECT_EQ(ReductionPortDb(-6.5), -6.5f);
    EXPECT_EQ(ReductionPortDb(-500.0), kMeterFloorDb);
    EXPECT_EQ(ReductionPortDb(2.0), 0.0f);
}

// Half a second of a steady tone, louder on the left, at the settings a case asks for.
struct MeterRun
{
    float peakLeft;
    float peakRight;
    float reduction;
    // What the effect itself measured for its meters over the same blocks, held as the plug-in
    // holds them.
    MeterValues expected;
    float outputPeakLeft; // of the last 100 ms of the rendered output
};

MeterRun RunTone(float compress, float mix)
{
    Lv2World world;
    Lv2Host host(world, kRate, 512);
    EXPECT_TRUE(host.Ok());
    host.SetControl("compress", compress);
    host.SetControl("mix", mix);
    std::unique_ptr<IEffectBase> reference(CreateEffect());
    reference->ConnectInputs(0, 2, true);
    reference->ConnectOutputs(0, 2, true);
    reference->SetSampleRate(kRate);
    reference->SetBlockSize(512);
    reference->Reset();
    reference->ParamAt(1)->SetValue(compress);
    reference->ParamAt(2)->SetValue(mix);
    reference->NotifyAllParameters();
    reference->ActivationChanged(true);
    reference->Meters()->Attach(MeterFeed::kEditorSlots);
    Lv2MeterHold hold(kKinds, 3, kRate);

    MeterRun run{};
    std::vector<float> l(512), r(512), ol(512), orr(512), rl(512), rr(512);
    const int32_t blocks = 43;
    for (int32_t b = 0; b < blocks; ++b)
    {
        for (int32_t i = 0; i < 512; ++i)
        {
            const double t = (b * 512 + i) / kRate;
            l[i] = static_cast<float>(0.8 * std::sin(2 * M_PI * 220.0 * t));
            r[i] = static_cast<float>(0.2 * std::sin(2 * M_PI * 330.0 * t));
        }
        host.RunBlock(l.data(), r.data(), ol.data(), orr.data(), 512);
        float* in[2] = {l.data(), r.data()};
        float* out[2] = {rl.data(), rr.data()};
        reference->ProcessFloatBlock(in, out, 512, false);
        MeterValues levels;
        reference->Meters()->Visit(
            [&](const double* values, int64_t)
            {
                for (int32_t i = 0; i < 3; ++i)
                    levels.value[i] = CombineMeter(kKinds[i], levels.value[i], values[i]);
            });
        hold.Add(levels, 512);
        if (b >= blocks - 8)
            for (float v : ol)
                run.outputPeakLeft = std::max(run.outputPeakLeft, std::fabs(v));
    }
    run.peakLeft = host.Control("peak_l");
    run.peakRight = host.Control("peak_r");
    run.reduction = host.Control("reduction");
    run.expected = hold.Held();
    return run;
}

TEST(Lv2MeterPorts, ThePluginWritesTheLevelsItsOwnMetersAreFed)
{
    const struct
    {
        const char* name;
        float compress;
        float mix;
        bool reduces;
    } cases[] = {
        {"no compression", 0.0f, 70.0f, false},
        {"deep compression", 100.0f, 70.0f, true},
        {"deep compression, all dry", 100.0f, 0.0f, false}, // the reduction shows scaled by Mix
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const MeterRun run = RunTone(c.compress, c.mix);
        EXPECT_EQ(run.peakLeft, PeakPortDb(run.expected.value[0]));
        EXPECT_EQ(run.peakRight, PeakPortDb(run.expected.value[1]));
        EXPECT_EQ(run.reduction, ReductionPortDb(run.expected.value[2]));
        // The port shows the output as the host hears it, to float rounding.
        EXPECT_NEAR(run.peakLeft, 20.0 * std::log10(run.outputPeakLeft), 1e-3);
        EXPECT_GT(run.peakLeft, run.peakRight + 6.0f) << "the channels are not swapped or mixed";
        if (c.reduces)
            EXPECT_LT(run.reduction, -10.0f);
        else
            EXPECT_EQ(run.reduction, 0.0f);
    }
}
// The ports after every run equal what the effect's own meters measured over it, for runs of any
// length up to the largest the plug-in accepts (the host's maxBlockLength, or without options the
// setup rule's bound), where a short burst may fall anywhere in a long run. The reference reads
// every slot of the effect's ring after every block, as an editor's tick does.
TEST(Lv2MeterPorts, EveryRunLengthShowsWhatTheEffectMeasuredOverIt)
{
    std::vector<uint32_t> everyLength;
    for (uint32_t frames = 1; frames <= 4096; frames += frames < 300 ? 1 : 97)
        everyLength.push_back(frames);
    for (const uint32_t frames : {383u, 384u, 385u, 1023u, 1024u, 1025u, 4095u, 4096u})
        everyLength.push_back(frames);
    const struct
    {
        const char* name;
        bool withOptions;
        int32_t largest;
        std::vector<uint32_t> lengths;
    } hosts[] = {
        {"maxBlockLength 4096", true, 4096, everyLength},
        {"no options", false, 1 << 20, {1u, 129u, 70000u, 1u << 20, 200000u, 64u}},
    };
    for (const auto& h : hosts)
    {
        SCOPED_TRACE(h.name);
        Lv2World world;
        Lv2Host host(world, kRate, h.largest, h.withOptions);
        ASSERT_TRUE(host.Ok());
        host.SetControl("compress", 100.0f);
        std::unique_ptr<IEffectBase> reference(CreateEffect());
        reference->ConnectInputs(0, 2, true);
        reference->ConnectOutputs(0, 2, true);
        reference->SetSampleRate(kRate);
        reference->SetBlockSize(h.largest);
        reference->Reset();
        reference->ParamAt(1)->SetValue(100.0);
        reference->NotifyAllParameters();
        reference->ActivationChanged(true);
        // Big enough for every slot of the longest run.
        reference->Meters()->Attach(static_cast<uint32_t>(h.largest / kMeterWindowFrames + 2));
        Lv2MeterHold hold(kKinds, 3, kRate);

        std::vector<float> l(h.largest), r(h.largest), ol(h.largest), orr(h.largest), rl(h.largest),
            rr(h.largest);
        uint64_t position = 0;
        int32_t mismatches = 0;
        float deepest = 0.0f;
        for (const uint32_t frames : h.lengths)
        {
            for (uint32_t i = 0; i < frames; ++i, ++position)
            {
                // A quiet tone, with a burst of 40 frames every 5000, louder on the left.
                const double t = static_cast<double>(position) / kRate;
                const double level = position % 5000 < 40 ? 0.9 : 0.05;
                l[i] = static_cast<float>(level * std::sin(2 * M_PI * 220.0 * t));
                r[i] = static_cast<float>(0.5 * level * std::sin(2 * M_PI * 330.0 * t));
            }
            host.RunBlock(l.data(), r.data(), ol.data(), orr.data(), frames);
            float* in[2] = {l.data(), r.data()};
            float* out[2] = {rl.data(), rr.data()};
            reference->ProcessFloatBlock(in, out, static_cast<int32_t>(frames), false);
            MeterValues levels;
            reference->Meters()->Visit(
                [&](const double* values, int64_t)
                {
                    for (int32_t i = 0; i < 3; ++i)
                        levels.value[i] = CombineMeter(kKinds[i], levels.value[i], values[i]);
                });
            hold.Add(levels, frames);
            const MeterValues& expected = hold.Held();
            deepest = std::min(deepest, host.Control("reduction"));
            const bool equal = host.Control("peak_l") == PeakPortDb(expected.value[0]) &&
                               host.Control("peak_r") == PeakPortDb(expected.value[1]) &&
                               host.Control("reduction") == ReductionPortDb(expected.value[2]);
            if (!equal && ++mismatches <= 5)
                ADD_FAILURE() << "after a run of " << frames << " frames at " << position << ": ports "
                              << host.Control("peak_l") << ", " << host.Control("peak_r") << ", "
                              << host.Control("reduction") << " dB, expected "
                              << PeakPortDb(expected.value[0]) << ", " << PeakPortDb(expected.value[1])
                              << ", " << ReductionPortDb(expected.value[2]);
        }
        EXPECT_EQ(mismatches, 0);
        EXPECT_LT(deepest, -1.0f) << "the bursts were compressed: the test sees the meters move";
    }
}
} // namespace
