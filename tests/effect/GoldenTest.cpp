// Each factory preset, loaded and run over a fixed signal, gives exactly what the compressor
// library gives when driven directly with the same targets: input gain smoother, then the
// engine's frame.
#include "EffectRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct Targets
{
    double thresholdDb, mix, inputGain, makeupGain, bypass;
};

StereoSignal RunEngineDirectly(const Targets& t, const StereoSignal& input)
{
    CompressorEngine engine;
    engine.envelope.SetRiseTime(15.0);
    engine.envelope.SetFallTime(50.0);
    engine.ratio = 8.0;
    engine.thresholdDb = t.thresholdDb;
    engine.mix = t.mix;
    engine.makeupGain = t.makeupGain;
    engine.bypass = t.bypass;
    OnePoleSmoother inputGain(44100.0, 20.0, 0.0, -5.0);
    StereoSignal out = input;
    for (size_t i = 0; i < out.left.size(); ++i)
    {
        const double g = inputGain.Step(t.bypass >= 0.5 ? 1.0 : t.inputGain);
        out.left[i] *= g;
        out.right[i] *= g;
        engine.ProcessFrame(out.left[i], out.right[i]);
    }
    return out;
}

double Db(double db)
{
    return std::pow(10.0, db / 20.0);
}

TEST(GravlenGolden, EveryFactoryPresetMatchesTheEngineDrivenDirectly)
{
    const Targets presets[] = {
        {40 * -72.0 / 100, 0.70, Db(0.0), Db(0.0), 0.0},  {72 * -72.0 / 100, 0.71, Db(0.0), Db(6.1), 0.0},
        {60 * -72.0 / 100, 0.99, Db(0.0), Db(10.0), 0.0}, {40 * -72.0 / 100, 0.85, Db(0.9), Db(9.0), 0.0},
        {31 * -72.0 / 100, 0.94, Db(1.0), Db(9.1), 0.0},  {100 * -72.0 / 100, 0.71, Db(0.0), Db(6.8), 0.0},
    };
    const StereoSignal input = MakeProgramSignal(2 * 44100);
    for (int32_t p = 0; p < 6; ++p)
    {
        EffectRig rig;
        ASSERT_TRUE(rig.effect->LoadPreset(p));
        const CompressorEngine& engine = rig.effect->Engine();
        ASSERT_DOUBLE_EQ(engine.thresholdDb, presets[p].thresholdDb) << p;
        ASSERT_DOUBLE_EQ(engine.mix, presets[p].mix) << p;
        ASSERT_DOUBLE_EQ(engine.makeupGain, presets[p].makeupGain) << p;
        ASSERT_DOUBLE_EQ(rig.effect->InputGain(), presets[p].inputGain) << p;
        // Drive the library with the effect's own targets so that the comparison can be exact.
        const Targets exact{engine.thresholdDb, engine.mix, rig.effect->InputGain(), engine.makeupGain,
                            engine.bypass};
        const StereoSignal expected = RunEngineDirectly(exact, input);
        const StereoSignal actual = rig.Process(input, p % 2 == 0 ? 512 : 64);
        EXPECT_EQ(actual.left, expected.left) << rig.effect->PresetName(p);
        EXPECT_EQ(actual.right, expected.right) << rig.effect->PresetName(p);
    }
}
} // namespace
