// The Gravlen effect: identity, parameters and presets, what each parameter does to the engine
// and the controls, and the audio loop's input gain, bypass, block handling and retuning.
#include "ControlDigits.h"
#include "ControlKnob.h"
#include "ControlSliderKnob.h"
#include "EffectRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

namespace
{
constexpr int kRate = 44100;
constexpr int kTwentyMs = 882;

TEST(GravlenIdentity, IsTheDeclaredPlugIn)
{
    EffectRig rig;
    Gravlen& e = *rig.effect;
    EXPECT_STREQ(e.EffectName(), "Gravlen");
    EXPECT_STREQ(e.MakerName(), "Tessavoryworks");
    EXPECT_STREQ(e.ProductName(), "");
    EXPECT_EQ(e.UniqueId(), FourCharCode("Rzt7"));
    EXPECT_EQ(e.MakerId(), FourCharCode("Qn5d"));
    EXPECT_EQ(e.Version(), PackVersion(1, 0, 1));
    EXPECT_EQ(e.ParamCount(), DescribeEffect().parameterCount);
    EXPECT_EQ(e.PresetCount(), 6);
    EXPECT_FALSE(e.DoesStateChunks());
    EXPECT_FALSE(e.IsInstrument());
    EXPECT_FALSE(e.Description().doesMidi);
    EXPECT_TRUE(e.LegalIO(1, 1));
    EXPECT_TRUE(e.LegalIO(2, 2));
    EXPECT_FALSE(e.LegalIO(1, 2));
}

// The parameters saved sessions and hosts' automation know are pinned; any later one is checked
// against its row of the description.
TEST(GravlenIdentity, DeclaresItsParameters)
{
    struct Expected
    {
        const char* name;
        ParamKind kind;
        double min, max, step, value;
        const char* label;
        int32_t precision;
        const char* text;
    };
    const Expected expected[] = {
        {"Bypass", ParamKind::Bool, 0, 1, 1, 0, "", 0, "off"},
        {"Compress", ParamKind::Double, 0, 100, 1, 40, "%", 0, "40"},
        {"Mix", ParamKind::Double, 0, 100, 1, 70, "%", 0, "70"},
        {"Input", ParamKind::Double, -24, 24, 0.1, 0, "dB", 1, "0.0"},
        {"MakeUp", ParamKind::Double, -24, 24, 0.1, 0, "dB", 1, "0.0"},
        {"Side Chain", ParamKind::Bool, 0, 1, 1, 0, "", 0, "Internal"},
    };
    EffectRig rig;
    const EffectDescription& description = DescribeEffect();
    ASSERT_GE(rig.effect->ParamCount(), static_cast<int32_t>(std::size(expected)));
    for (int32_t i = 0; i < rig.effect->ParamCount(); ++i)
    {
        const IEffectParam* p = rig.effect->ParamAt(i);
        if (i >= static_cast<int32_t>(std::size(expected)))
        {
            const ParameterDescription& d = description.parameters[i];
            EXPECT_STREQ(p->Name(), d.name);
            EXPECT_EQ(p->Kind(), d.kind) << d.name;
            EXPECT_EQ(p->Min(), d.minValue) << d.name;
            EXPECT_EQ(p->Max(), d.maxValue) << d.name;
            EXPECT_EQ(p->Value(), d.defaultValue) << d.name;
            continue;
        }
        const Expected& x = expected[i];
        EXPECT_STREQ(p->Name(), x.name);
        EXPECT_EQ(p->Kind(), x.kind) << x.name;
        EXPECT_EQ(p->Min(), x.min) << x.name;
        EXPECT_EQ(p->Max(), x.max) << x.name;
        EXPECT_EQ(p->Step(), x.step) << x.name;
        EXPECT_EQ(p->Shape(), 1.0) << x.name;
        EXPECT_EQ(p->Value(), x.value) << x.name;
        EXPECT_STREQ(p->Label(), x.label);
        EXPECT_EQ(p->DisplayPrecision(), x.precision) << x.name;
        EXPECT_STREQ(p->FormatCurrentValue().Get(), x.text);
    }
    EXPECT_STREQ(rig.effect->ParamAt(0)->DisplayTextFor(1), "on");
    EXPECT_STREQ(rig.effect->ParamAt(5)->DisplayTextFor(1), "External");
}

TEST(GravlenIdentity, DefinesTheSixFactoryPresetsInOrder)
{
    struct Expected
    {
        const char* name;
        double values[6];
    };
    // Every factory preset listens to its own input.
    const Expected expected[] = {
        {"Default", {0, 40, 70, 0, 0, 0}},         {"Hard Compress", {0, 72, 71, 0, 6.1, 0}},
        {"Click", {0, 60, 99, 0, 10, 0}},          {"Vocal Push", {0, 40, 85, 0.9, 9, 0}},
        {"Drums Punch", {0, 31, 94, 1.0, 9.1, 0}}, {"Compressed", {0, 100, 71, 0, 6.8, 0}},
    };
    EffectRig rig;
    for (int32_t i = 0; i < 6; ++i)
    {
        const IEffectPreset* preset = rig.effect->PresetAt(i);
        EXPECT_TRUE(preset->initialized);
        EXPECT_STREQ(preset->name, expected[i].name);
        ASSERT_EQ(preset->state.Size(), rig.effect->ParamCount() * 8);
        int32_t position = 0;
        for (int32_t p = 0; p < static_cast<int32_t>(std::size(expected[i].values)); ++p)
        {
            double stored = -1.0;
            position = preset->state.GetDouble(&stored, position);
            ASSERT_GT(position, 0);
            EXPECT_EQ(stored, expected[i].values[p]) << expected[i].name << " #" << p;
        }
    }
}

TEST(GravlenConstruction, ConfiguresTheEngineAndStartsSilent)
{
    std::unique_ptr<Gravlen> effect(static_cast<Gravlen*>(CreateEffect()));
    const CompressorEngine& engine = effect->Engine();
    EXPECT_EQ(engine.ratio, 8.0);
    EXPECT_DOUBLE_EQ(engine.envelope.riseCoefficient, 0.9924699152338644);
    EXPECT_DOUBLE_EQ(engine.envelope.fallCoefficient, 0.9977349953069204);
    // Before the host opens the plug-in no parameter has reached the engine.
    EXPECT_EQ(engine.thresholdDb, 0.0);
    EXPECT_EQ(engine.mix, 1.0);
    EXPECT_EQ(engine.makeupGain, 1.0);
    EXPECT_EQ(effect->InputGain(), 1.0);
    EXPECT_FALSE(effect->IsBypassed());
    EXPECT_EQ(effect->InputGainSmoother().value, 0.0);
    EXPECT_DOUBLE_EQ(effect->InputGainSmoother().coefficient, 0.005652895885512876);

    effect->NotifyAllParameters(); // what opening does
    // The audio side takes the values over before its next block, as Engine() does here.
    const CompressorEngine& opened = effect->Engine();
    EXPECT_DOUBLE_EQ(opened.thresholdDb, -28.8);
    EXPECT_DOUBLE_EQ(opened.mix, 0.7);
    EXPECT_EQ(opened.bypass, 0.0);
}

TEST(GravlenParameters, CompressSetsTheThresholdAndTheMascot)
{
    struct Case
    {
        double compress;
        double thresholdDb;
        int32_t face;
    };
    const Case cases[] = {{0, 0.0, 1}, {40, -28.8, 3}, {90, -64.8, 6}, {100, -72.0, 6}};
    EffectRig rig;
    ASSERT_NE(rig.Mascot(), nullptr);
    for (const Case& c : cases)
    {
        rig.SetExact(kParamCompress, c.compress);
        EXPECT_NEAR(rig.effect->Engine().thresholdDb, c.thresholdDb, 1e-12) << c.compress;
        EXPECT_EQ(rig.Mascot()->Amount(), c.compress / 100.0) << c.compress;
        EXPECT_EQ(rig.Mascot()->CurrentFrame(), c.face) << c.compress;
    }
}

TEST(GravlenParameters, GainsAndMixBecomeLinearTargets)
{
    EffectRig rig;
    rig.SetReal(kParamInput, -24.0); // the normalized value 0 from the host
    EXPECT_NEAR(rig.effect->InputGain(), 0.0630957344480193, 1e-15);
    rig.SetExact(kParamMakeUp, 6.1);
    EXPECT_DOUBLE_EQ(rig.effect->Engine().makeupGain, 2.018366363681561);
    rig.SetReal(kParamMix, 25.0);
    EXPECT_DOUBLE_EQ(rig.effect->Engine().mix, 0.25);

    // A normalized value below 0 (outside the interface's range) leaves the parameter below its
    // minimum; the engine still gets a target inside the range.
    rig.SetNormalized(kParamMix, -1.0f);
    EXPECT_EQ(rig.effect->Engine().mix, 0.0);
    rig.SetNormalized(kParamCompress, -0.5f);
    EXPECT_EQ(rig.effect->Engine().thresholdDb, 0.0);

    // An index outside the parameters changes nothing.
    const double mix = rig.effect->Engine().mix;
    rig.effect->ParameterChanged(kGravlenParamCount);
    rig.effect->ParameterChanged(-1);
    EXPECT_EQ(rig.effect->Engine().mix, mix);
}

TEST(GravlenParameters, BypassSwitchesAtHalfAndGreysTheLevelControls)
{
    EffectRig rig;
    IGraphics* graphics = rig.Graphics();
    ASSERT_NE(graphics, nullptr);
    ASSERT_GE(graphics->ControlCount(), 16);

    rig.SetNormalized(kParamBypass, 0.4999f);
    EXPECT_FALSE(rig.effect->IsBypassed());
    EXPECT_EQ(rig.effect->Engine().bypass, 0.0);

    rig.SetNormalized(kParamBypass, 0.5f);
    EXPECT_TRUE(rig.effect->IsBypassed());
    EXPECT_EQ(rig.effect->Engine().bypass, 1.0);
    // Meters (4, 5), knobs (7, 8), readouts (9, 10, 13, 14), sliders (11, 12) and the side-chain
    // switch (15) grey out; the background, link areas, mascot and bypass switch (0, 1, 2, 3, 6)
    // stay. A control added after these greys when it sets a level: when it has a parameter
    // other than the bypass.
    for (int32_t i = 0; i < graphics->ControlCount(); ++i)
    {
        const int32_t param = graphics->ControlAt(i)->ParamIndex();
        const bool levelControl = i < 16 ? i == 4 || i == 5 || i >= 7 : param >= 0 && param != kParamBypass;
        EXPECT_EQ(graphics->ControlAt(i)->IsGrayed(), levelControl) << "control " << i;
    }
    EXPECT_TRUE(rig.PeakMeter()->IsBypassed());
    EXPECT_TRUE(rig.ReductionMeter()->IsBypassed());

    rig.SetNormalized(kParamBypass, 0.0f);
    EXPECT_FALSE(rig.effect->IsBypassed());
    for (int32_t i = 0; i < graphics->ControlCount(); ++i)
    {
        EXPECT_FALSE(graphics->ControlAt(i)->IsGrayed()) << "control " << i;
    }
    EXPECT_FALSE(rig.PeakMeter()->IsBypassed());
}

// The host's own bypass (VST 2's effSetBypass) is a state beside the parameter: heard bypassed
// while either is on, shown as a greyed face (mascot included) with the BYPASS switch left where
// the parameter is.
TEST(GravlenParameters, HostBypassIsAStateOfItsOwnAndGreysTheWholeFace)
{
    EffectRig rig;
    IGraphics* graphics = rig.Graphics();
    ASSERT_NE(graphics, nullptr);
    ASSERT_GE(graphics->ControlCount(), 16);
    struct Case
    {
        bool host;
        float parameter;
        bool heardBypassed;
    };
    const Case cases[] = {{true, 0.0f, true},  {true, 1.0f, true}, {true, 0.0f, true},  {false, 0.0f, false},
                          {false, 1.0f, true}, {true, 1.0f, true}, {false, 0.0f, false}};
    for (const Case& c : cases)
    {
        rig.SetHostBypass(c.host);
        rig.SetNormalized(kParamBypass, c.parameter);
        const std::string what =
            std::string("host ") + (c.host ? "on" : "off") + ", parameter " + std::to_string(c.parameter);
        EXPECT_EQ(rig.effect->IsBypassed(), c.heardBypassed) << what;
        EXPECT_EQ(rig.effect->Engine().bypass, c.heardBypassed ? 1.0 : 0.0) << what;
        EXPECT_EQ(rig.effect->ParamAt(kParamBypass)->Value(), c.parameter)
            << what << ": the host never moves it";
        EXPECT_EQ(graphics->ControlAt(6)->IsGrayed(), false) << what;
        EXPECT_EQ(graphics->ControlAt(6)->Value(), c.parameter) << what << ": the switch shows the parameter";
        EXPECT_EQ(rig.Mascot()->IsGrayed(), c.host) << what;
        for (int32_t i : {4, 5, 7, 8, 9, 10, 11, 12, 13, 14})
            EXPECT_EQ(graphics->ControlAt(i)->IsGrayed(), c.heardBypassed) << what << ", control " << i;
        EXPECT_EQ(rig.PeakMeter()->IsBypassed(), c.heardBypassed) << what;
    }

    // The host's bypass glides like the parameter's and ends on the input bit for bit.
    rig.SetHostBypass(false);
    rig.SetExact(kParamCompress, 80.0);
    const StereoSignal program = MakeProgramSignal(kRate);
    rig.Process(program);
    rig.SetHostBypass(true);
    const StereoSignal out = rig.Process(program);
    double gliding = 0.0; // the first 10 ms still differ from the input: no hard cut
    for (size_t i = 0; i < 441; ++i)
        gliding = std::max(gliding, std::fabs(out.left[i] - program.left[i]));
    EXPECT_GT(gliding, 1e-3);
    for (size_t i = kRate / 2; i < out.left.size(); ++i)
    {
        ASSERT_EQ(out.left[i], program.left[i]) << i;
        ASSERT_EQ(out.right[i], program.right[i]) << i;
    }
}

// Bypass fades to the untouched input within about 20 ms without a step, whatever the input
// gain, and ends bit for bit on the input; the meters freeze meanwhile.
TEST(GravlenAudio, BypassConvergesToTheInputWithoutAStep)
{
    EffectRig rig;
    rig.SetExact(kParamCompress, 80.0);
    rig.SetExact(kParamInput, 9.0);
    rig.SetExact(kParamMakeUp, 6.0);
    const StereoSignal program = MakeProgramSignal(3 * kRate);
    StereoSignal warmUp{std::vector<double>(program.left.begin(), program.left.begin() + kRate),
                        std::vector<double>(program.right.begin(), program.right.begin() + kRate)};
    const StereoSignal before = rig.Process(warmUp);
    const double frozenLevel = rig.PeakMeter()->DisplayDb();
    const double frozenReduction = rig.ReductionMeter()->DisplayDb();
    ASSERT_LT(frozenReduction, -3.0);

    rig.SetNormalized(kParamBypass, 1.0f);
    StereoSignal rest{std::vector<double>(program.left.begin() + kRate, program.left.end()),
                      std::vector<double>(program.right.begin() + kRate, program.right.end())};
    const StereoSignal out = rig.Process(rest, 333);
    // No step: across the switch the output moves no faster from frame to frame than the
    // compressed output before it or the input after it do on their own.
    auto largestDelta = [](const std::vector<double>& x, size_t from, size_t to)
    {
        double largest = 0.0;
        for (size_t i = from + 1; i < to; ++i)
        {
            largest = std::max(largest, std::fabs(x[i] - x[i - 1]));
        }
        return largest;
    };
    const double ownMotion =
        std::max(largestDelta(before.left, 0, before.left.size()), largestDelta(rest.left, 0, 4 * kTwentyMs));
    EXPECT_LE(largestDelta(out.left, 0, 4 * kTwentyMs), 1.1 * ownMotion);
    EXPECT_LE(std::fabs(out.left[0] - before.left.back()), 1.1 * ownMotion);
    // 20 ms after the switch, within 1.5 % of full scale (the program peaks near 0.7).
    for (size_t i = kTwentyMs; i < kTwentyMs + 441; ++i)
    {
        ASSERT_NEAR(out.left[i], rest.left[i], 0.015) << i;
    }
    // Settled: bit for bit.
    for (size_t i = kRate; i < out.left.size(); ++i)
    {
        ASSERT_EQ(out.left[i], rest.left[i]) << i;
        ASSERT_EQ(out.right[i], rest.right[i]) << i;
    }
    EXPECT_EQ(rig.PeakMeter()->DisplayDb(), frozenLevel);
    EXPECT_EQ(rig.ReductionMeter()->DisplayDb(), frozenReduction);
    EXPECT_EQ(rig.Mascot()->CurrentFrame(), 5); // the face keeps following Compress 80
}

// With Compress 0 (threshold 0 dB) a quiet sine is never compressed, so the output is the input
// times the settled input and make-up gains, and the dry/wet blend is transparent.
TEST(GravlenAudio, InputAndMakeUpGainsScaleTheSignal)
{
    struct Case
    {
        double inputDb, makeupDb;
        bool bypass;
        double factor;
    };
    const Case cases[] = {
        {-24.0, 0.0, false, 0.0630957344480193},
        {0.0, 6.1, false, 2.018366363681561},
        {-24.0, 6.1, true, 1.0}, // bypassed: neither gain applies
    };
    for (const Case& c : cases)
    {
        EffectRig rig;
        rig.SetReal(kParamCompress, 0.0);
        rig.SetExact(kParamInput, c.inputDb);
        rig.SetExact(kParamMakeUp, c.makeupDb);
        rig.SetNormalized(kParamBypass, c.bypass ? 1.0f : 0.0f);
        const StereoSignal in = MakeSine(kRate, -30.0, 440.0);
        const StereoSignal out = rig.Process(in);
        EXPECT_EQ(rig.effect->Engine().gainReductionDb, 0.0);
        for (size_t i = kRate / 2; i < in.left.size(); ++i)
        {
            ASSERT_NEAR(out.left[i], in.left[i] * c.factor, 1e-12) << c.inputDb << "/" << c.makeupDb;
            ASSERT_NEAR(out.right[i], in.right[i] * c.factor, 1e-12);
        }
    }
}

TEST(GravlenAudio, EmptyOrNegativeBlocksLeaveTheOutputsUntouched)
{
    EffectRig rig;
    double inL[4] = {0.5, 0.5, 0.5, 0.5}, inR[4] = {0.5, 0.5, 0.5, 0.5};
    double outL[4] = {7, 7, 7, 7}, outR[4] = {7, 7, 7, 7};
    double* inputs[2] = {inL, inR};
    double* outputs[2] = {outL, outR};
    for (int32_t frames : {0, -1, -512, std::numeric_limits<int32_t>::min()})
    {
        rig.effect->ProcessDoubleReplacing(inputs, outputs, frames);
        for (int i = 0; i < 4; ++i)
        {
            ASSERT_EQ(outL[i], 7.0);
            ASSERT_EQ(outR[i], 7.0);
        }
    }
    EXPECT_EQ(rig.effect->InputGainSmoother().value, 0.0);
    EXPECT_EQ(rig.effect->Engine().detector.value, 0.0);
}

TEST(GravlenAudio, InPlaceProcessingMatchesSeparateBuffers)
{
    EffectRig separate;
    EffectRig inPlace;
    const StereoSignal in = MakeProgramSignal(5000);
    const StereoSignal expected = separate.Process(in, 512);
    StereoSignal buffer = in;
    for (size_t start = 0; start < buffer.left.size(); start += 512)
    {
        const int32_t count = static_cast<int32_t>(std::min<size_t>(512, buffer.left.size() - start));
        double* channels[2] = {&buffer.left[start], &buffer.right[start]};
        inPlace.effect->ProcessDoubleReplacing(channels, channels, count);
    }
    EXPECT_EQ(buffer.left, expected.left);
    EXPECT_EQ(buffer.right, expected.right);
}

// Hosts that hand outputs overlapping the inputs other than exactly in place: each layout must
// give the separate-buffer result, wherever it lands.
TEST(GravlenAudio, OutputsCrossingTheInputsMatchSeparateBuffers)
{
    const StereoSignal in = MakeProgramSignal(5000);
    EffectRig separate;
    const StereoSignal expected = separate.Process(in, 512);
    const size_t n = in.left.size();
    enum class Layout
    {
        Swapped,      // left output in the right input's array and the other way round
        SharedOutput, // one array for both outputs: the right channel's result stays there
        ShiftedByOne, // each output one frame before its input in the same array
    };
    for (Layout layout : {Layout::Swapped, Layout::SharedOutput, Layout::ShiftedByOne})
    {
        EffectRig rig;
        // One frame of room in front for the shifted layout.
        std::vector<double> left(n + 1), right(n + 1), shared(n);
        std::copy(in.left.begin(), in.left.end(), left.begin() + 1);
        std::copy(in.right.begin(), in.right.end(), right.begin() + 1);
        for (size_t start = 0; start < n; start += 512)
        {
            const int32_t count = static_cast<int32_t>(std::min<size_t>(512, n - start));
            double* inputs[2] = {&left[start + 1], &right[start + 1]};
            double* outputs[2] = {};
            if (layout == Layout::Swapped)
                outputs[0] = &right[start + 1], outputs[1] = &left[start + 1];
            else if (layout == Layout::SharedOutput)
                outputs[0] = outputs[1] = &shared[start];
            else
                outputs[0] = &left[start], outputs[1] = &right[start];
            rig.effect->ProcessDoubleReplacing(inputs, outputs, count);
        }
        for (size_t i = 0; i < n; ++i)
        {
            const int which = static_cast<int>(layout);
            if (layout == Layout::Swapped)
            {
                ASSERT_EQ(right[i + 1], expected.left[i]) << which << " frame " << i;
                ASSERT_EQ(left[i + 1], expected.right[i]) << which << " frame " << i;
            }
            else if (layout == Layout::SharedOutput)
                ASSERT_EQ(shared[i], expected.right[i]) << which << " frame " << i;
            else
            {
                ASSERT_EQ(left[i], expected.left[i]) << which << " frame " << i;
                ASSERT_EQ(right[i], expected.right[i]) << which << " frame " << i;
            }
        }
    }
}

TEST(GravlenAudio, MetersFollowTheOutputAndTheMixScaledReduction)
{
    EffectRig rig;
    rig.SetReal(kParamCompress, 100.0);
    rig.Process(MakeSine(kRate / 2, -6.0));
    EXPECT_GT(rig.PeakMeter()->DisplayDb(), -21.0);
    const double reduction = rig.ReductionMeter()->DisplayDb();
    EXPECT_LT(reduction, -15.0);
    // The meter shows the engine's reduction times Mix (0.7): the reduction meter's hold is the
    // deepest mix-scaled value pushed.
    EXPECT_NEAR(rig.ReductionMeter()->HeldDb(), std::max(-21.0, 0.7 * rig.effect->Engine().gainReductionDb),
                0.5);

    EffectRig dry;
    dry.SetReal(kParamCompress, 100.0);
    dry.SetReal(kParamMix, 0.0);
    dry.Process(MakeSine(kRate / 2, -6.0));
    EXPECT_LT(dry.effect->Engine().gainReductionDb, -15.0);
    EXPECT_EQ(dry.ReductionMeter()->DisplayDb(), 0.0);
}

TEST(GravlenPresets, DrumsPunchArrivesThroughSixParameterChangesInOrder)
{
    struct Recorder : Gravlen
    {
        Recorder() = default;
        void ParameterChanged(int32_t index) override
        {
            calls.push_back(index);
            Gravlen::ParameterChanged(index);
        }
        std::vector<int32_t> calls;
    };
    Recorder effect;
    effect.NotifyAllParameters();
    effect.calls.clear();
    ASSERT_TRUE(effect.LoadPreset(4));
    std::vector<int32_t> everyParameter(effect.ParamCount());
    std::iota(everyParameter.begin(), everyParameter.end(), 0);
    EXPECT_EQ(effect.calls, everyParameter);
    EXPECT_EQ(effect.CurrentPreset(), 4);
    EXPECT_FALSE(effect.IsBypassed());
    EXPECT_EQ(effect.Engine().bypass, 0.0);
    EXPECT_DOUBLE_EQ(effect.Engine().thresholdDb, 0.31 * -72.0);
    EXPECT_DOUBLE_EQ(effect.Engine().mix, 0.94);
    EXPECT_DOUBLE_EQ(effect.InputGain(), std::pow(10.0, 1.0 / 20.0));
    EXPECT_DOUBLE_EQ(effect.Engine().makeupGain, std::pow(10.0, 9.1 / 20.0));
    EXPECT_EQ(effect.Engine().externalKey, 0.0);
}

// A new sample rate retunes the coefficients of the engine, the input-gain smoother and the
// meters; the running signal continues from the same smoothed values.
TEST(GravlenAudio, SampleRateChangeRetunesWithoutAJump)
{
    EffectRig rig;
    rig.SetReal(kParamCompress, 70.0);
    rig.SetReal(kParamInput, 6.0);
    const StereoSignal program = MakeProgramSignal(kRate);
    rig.Process(program);
    Gravlen& e = *rig.effect;
    const CompressorEngine before = e.Engine();
    const double gainBefore = e.InputGainSmoother().value;
    EffectRig twin; // the same history, left at 44100 Hz
    twin.SetReal(kParamCompress, 70.0);
    twin.SetReal(kParamInput, 6.0);
    twin.Process(program);

    rig.effect->SetSampleRate(48000.0);
    rig.effect->Reset();
    EXPECT_DOUBLE_EQ(e.InputGainSmoother().coefficient, 0.00519479323606542);
    EXPECT_DOUBLE_EQ(e.Engine().detector.coefficient, 0.0006958642896156553);
    EXPECT_DOUBLE_EQ(e.Engine().envelope.riseCoefficient, std::exp(-5.0 / (15.0 * 48000.0 * 0.001)));
    EXPECT_DOUBLE_EQ(rig.PeakMeter()->Ballistics().fallCoefficient,
                     std::exp(-5.0 / (5000.0 * 48000.0 * 0.001)));
    EXPECT_EQ(e.InputGainSmoother().value, gainBefore);
    EXPECT_EQ(e.Engine().detector.value, before.detector.value);
    EXPECT_EQ(e.Engine().envelope.value, before.envelope.value);
    EXPECT_EQ(e.Engine().thresholdSmoother.value, before.thresholdSmoother.value);
    EXPECT_EQ(e.Engine().mixSmoother.value, before.mixSmoother.value);

    // The next frames differ from the un-retuned twin only through the slightly changed time
    // constants: by a thousandth of the signal at first, and slowly drifting apart afterwards.
    const StereoSignal next = MakeProgramSignal(441);
    const StereoSignal retuned = rig.Process(next);
    const StereoSignal reference = twin.Process(next);
    for (size_t i = 0; i < 3; ++i)
    {
        ASSERT_NEAR(retuned.left[i], reference.left[i], 1e-3 * std::fabs(reference.left[i]) + 1e-9) << i;
    }
    for (size_t i = 0; i < next.left.size(); ++i)
    {
        ASSERT_NEAR(retuned.left[i], reference.left[i], 0.01) << i;
    }
}
} // namespace

namespace
{
// A new instance in silence: from the first tick of its first open on, both meters show their
// rest (frame 1), whether the editor opens before the audio starts, during it, or long after
// (the feed's ring long overwritten), at the host's rate and block size.
TEST(GravlenMeters, SilenceShowsTheRestFromTheFirstTickOfTheFirstOpen)
{
    const struct
    {
        double rate;
        int32_t block;
        double secondsBeforeOpen;
    } cases[] = {{44100.0, 512, 0.0}, {48000.0, 64, 0.02}, {96000.0, 32, 3.0}, {48000.0, 4096, 1.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, blocks of " << c.block << ", open after "
                                        << c.secondsBeforeOpen << " s");
        std::unique_ptr<IEffectBase> effect(CreateEffect());
        effect->ConnectInputs(0, 2, true);
        effect->ConnectOutputs(0, 2, true);
        effect->SetSampleRate(c.rate);
        effect->SetBlockSize(c.block);
        effect->Reset();
        effect->NotifyAllParameters();
        effect->ActivationChanged(true);
        auto* graphics = dynamic_cast<IGraphics*>(effect->Editor());
        ASSERT_NE(graphics, nullptr);
        auto* peak = dynamic_cast<ControlPeakMeter*>(graphics->ControlAt(4));
        auto* reduction = dynamic_cast<ControlReductionMeter*>(graphics->ControlAt(5));
        ASSERT_TRUE(peak && reduction);
        std::vector<float> silence(static_cast<size_t>(c.block), 0.0f), out(silence.size());
        float* inputs[2] = {silence.data(), silence.data()};
        float* outputs[2] = {out.data(), out.data()};
        auto play = [&](double seconds)
        {
            for (int64_t frames = 0; frames < static_cast<int64_t>(seconds * c.rate); frames += c.block)
                effect->ProcessFloatBlock(inputs, outputs, c.block, false);
        };
        play(c.secondsBeforeOpen);
        for (int32_t tick = 0; tick < 50; ++tick) // 2 s of ticks at 25 a second
        {
            ControlRect dirty;
            if (graphics->CollectDirtyRect(dirty))
                graphics->Paint(dirty);
            ASSERT_EQ(peak->FrameForDb(peak->DisplayDb()), 1) << "tick " << tick;
            ASSERT_EQ(reduction->FrameForDb(reduction->DisplayDb()), 1) << "tick " << tick;
            ASSERT_EQ(peak->DisplayDb(), ControlPeakMeter::floorDb) << "tick " << tick;
            play(0.04);
        }
    }
}
} // namespace
