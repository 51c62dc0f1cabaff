// States that grow: an effect of three parameters whose states did not count their values, and
// the same effect a build later with a fourth parameter. The later build writes states that count
// their values and reads every state the earlier one wrote (program states and banks, whose
// records carry no length), giving the new parameter its default; the earlier build reads the
// later one's states as far as it knows them.
#include "ChunkBytes.h"
#include "EffectState.h"
#include "IEffectBase.h"
#include "StateReader.h"
#include "VstBankChunk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using Values = std::vector<double>;

// Switch (off), Amount (25 %), Level (-6 dB); the later build adds Side (on by default, so its
// default cannot be mistaken for a zero read from nowhere).
const ParameterDescription kRows[] = {
    {"Switch", "switch", 0, ParamKind::Bool, 0.0, 0.0, 1.0, 1.0, "", 1.0, kParameterStepped},
    {"Amount", "amount", 1, ParamKind::Double, 25.0, 0.0, 100.0, 1.0, "%", 1.0, kParameterAutomatable},
    {"Level", "level", 2, ParamKind::Double, -6.0, -12.0, 12.0, 0.5, "dB", 1.0, kParameterAutomatable},
    {"Side", "side", 3, ParamKind::Bool, 1.0, 0.0, 1.0, 1.0, "", 1.0, kParameterStepped},
};

EffectDescription Describe(int32_t parameters, int32_t uncounted)
{
    EffectDescription d{};
    d.name = "Grower";
    d.vendor = "Maker";
    d.versionPacked = PackVersion(1, 0, 0);
    d.parameters = kRows;
    d.parameterCount = parameters;
    d.bypassParameter = -1;
    d.valuesInUncountedStates = uncounted;
    d.channels = "2-2";
    d.presetCount = 2;
    return d;
}

const EffectDescription kEarlier = Describe(3, 3);
const EffectDescription kLater = Describe(4, 3);
const EffectDescription kCountingFromTheStart = Describe(3, 0);

class Grower : public IEffectBase
{
public:
    explicit Grower(const EffectDescription& d) : IEffectBase(d)
    {
        const double first[] = {0, 40, 3, 0};
        const double second[] = {1, 80, -2.5, 0};
        DefinePreset("First", first, d.parameterCount);
        DefinePreset("Second", second, d.parameterCount);
    }
    Values Now() const
    {
        Values v;
        for (int32_t i = 0; i < ParamCount(); ++i)
            v.push_back(ParamAt(i)->Value());
        return v;
    }
    Values Stored(int32_t preset) const
    {
        Values v;
        double x = 0.0;
        for (int32_t position = 0; (position = PresetAt(preset)->state.GetDouble(&x, position)) >= 0;)
            v.push_back(x);
        return v;
    }
};

std::vector<uint8_t> Program(Grower& effect)
{
    StateChunk chunk;
    EXPECT_TRUE(SaveProgramState(effect, chunk));
    return BytesOf(chunk);
}

std::vector<uint8_t> Bank(Grower& effect)
{
    StateChunk chunk;
    EXPECT_TRUE(SaveBankState(effect, chunk));
    return BytesOf(chunk);
}

bool LoadProgram(Grower& effect, const std::vector<uint8_t>& bytes)
{
    StateChunk chunk;
    CopyInto(chunk, bytes);
    return LoadProgramState(effect, chunk);
}

bool LoadBank(Grower& effect, const std::vector<uint8_t>& bytes)
{
    StateChunk chunk;
    CopyInto(chunk, bytes);
    return LoadBankState(effect, chunk);
}

TEST(StateGrowth, EachBuildWritesTheLayoutItsParametersNeed)
{
    Grower earlier(kEarlier);
    EXPECT_EQ(Program(earlier), ChunkBytes().Header(0x10000).Values({0, 25, -6}).bytes);
    Grower later(kLater);
    EXPECT_EQ(Program(later), ChunkBytes().Header(0x20000).Int32(4).Values({0, 25, -6, 1}).bytes);
    Grower counting(kCountingFromTheStart);
    EXPECT_EQ(Program(counting), ChunkBytes().Header(0x20000).Int32(3).Values({0, 25, -6}).bytes);
    // The current preset (0) takes the current values first.
    EXPECT_EQ(Bank(later), ChunkBytes()
                               .Header(0x20000)
                               .Int32(4)
                               .Record("First", true, {0, 25, -6, 1})
                               .Record("Second", true, {1, 80, -2.5, 0})
                               .bytes);
}

TEST(StateGrowth, TheLaterBuildReadsTheEarlierBuildsStatesWithTheNewParameterAtItsDefault)
{
    Grower earlier(kEarlier);
    earlier.LoadPreset(1);
    earlier.ParamAt(1)->SetValue(66.0);
    const std::vector<uint8_t> program = Program(earlier);
    const std::vector<uint8_t> bank = Bank(earlier);
    const std::vector<uint8_t> bare = ChunkBytes().Values({1, 12, 4.5}).bytes;

    Grower later(kLater);
    later.ParamAt(3)->SetValue(0.0); // not the default: a load must set it
    ASSERT_TRUE(LoadProgram(later, program));
    EXPECT_EQ(later.Now(), (Values{1, 66, -2.5, 1}));
    later.ParamAt(3)->SetValue(0.0);
    ASSERT_TRUE(LoadProgram(later, bare));
    EXPECT_EQ(later.Now(), (Values{1, 12, 4.5, 1}));

    // Each record holds three values, and the next record starts right after them.
    Grower fromBank(kLater);
    ASSERT_TRUE(LoadBank(fromBank, bank));
    EXPECT_STREQ(fromBank.PresetName(1), "Second");
    EXPECT_EQ(fromBank.Stored(0), (Values{0, 40, 3, 1}));
    EXPECT_EQ(fromBank.Stored(1), (Values{1, 66, -2.5, 1}));
    EXPECT_EQ(fromBank.Now(), (Values{0, 40, 3, 1})) << "the current preset, 0, is loaded";

    // And what the later build writes, it reads back exactly.
    fromBank.ParamAt(3)->SetValue(0.0);
    const std::vector<uint8_t> laterBank = Bank(fromBank);
    Grower again(kLater);
    ASSERT_TRUE(LoadBank(again, laterBank));
    EXPECT_EQ(Bank(again), laterBank);
    EXPECT_EQ(again.Now(), (Values{0, 40, 3, 0}));
}

TEST(StateGrowth, TheEarlierBuildTakesWhatItKnowsOfALaterState)
{
    Grower later(kLater);
    later.ParamAt(0)->SetValue(1.0);
    later.ParamAt(3)->SetValue(0.0);
    Grower earlier(kEarlier);
    ASSERT_TRUE(LoadProgram(earlier, Program(later)));
    EXPECT_EQ(earlier.Now(), (Values{1, 25, -6}));
    ASSERT_TRUE(LoadBank(earlier, Bank(later)));
    EXPECT_EQ(earlier.Stored(1), (Values{1, 80, -2.5}));
}

// A counted state's own damage: the count and the values it promises.
TEST(StateGrowth, ACountedStateIsTakenWholeOrRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        bool bank;
        bool taken;
        Values now;
    } const cases[] = {
        {"no values: every default",
         ChunkBytes().Header(0x20000).Int32(0).bytes,
         false,
         true,
         {0, 25, -6, 1}},
        {"no count", ChunkBytes().Header(0x20000).bytes, false, false, {}},
        {"count past the values",
         ChunkBytes().Header(0x20000).Int32(3).Values({1, 2}).bytes,
         false,
         false,
         {}},
        {"negative count", ChunkBytes().Header(0x20000).Int32(-2).bytes, false, false, {}},
        {"a NaN the build does not know",
         ChunkBytes().Header(0x20000).Int32(5).Values({1, 2, 3, 0, nan}).bytes,
         false,
         true,
         {1, 2, 3, 0}},
        {"a switch at 0.5 and a level off its step",
         ChunkBytes().Header(0x20000).Int32(4).Values({0.5, 2, 3.3, 0.49}).bytes,
         false,
         true,
         {1, 2, 3.3, 0}},
        {"a bank cut inside its second record",
         ChunkBytes()
             .Header(0x20000)
             .Int32(4)
             .Record("A", true, {0, 1, 2, 0})
             .Record("B", true, {1, 2})
             .bytes,
         true,
         false,
         {}},
        {"a bank with a NaN in a record",
         ChunkBytes().Header(0x20000).Int32(2).Record("A", true, {0, 1}).Record("B", true, {nan, 2}).bytes,
         true,
         false,
         {}},
    };
    for (const Case& c : cases)
    {
        Grower effect(kLater);
        effect.ParamAt(1)->SetValue(77.0);
        const Values before = effect.Now();
        EXPECT_EQ(c.bank ? LoadBank(effect, c.bytes) : LoadProgram(effect, c.bytes), c.taken) << c.what;
        EXPECT_EQ(effect.Now(), c.taken ? c.now : before) << c.what;
        if (!c.taken)
        {
            EXPECT_STREQ(effect.PresetName(0), "First") << c.what;
            EXPECT_EQ(effect.Stored(1), (Values{1, 80, -2.5, 0})) << c.what;
        }
    }
}

// A host's stream is read exactly as far as the state goes.
TEST(StateGrowth, AStreamReaderIsToldHowFarTheStateGoes)
{
    Grower later(kLater);
    const StateReader reader(later);
    auto wanted = [&reader](const std::vector<uint8_t>& prefix)
    {
        StateChunk chunk;
        CopyInto(chunk, prefix);
        return reader.ProgramBytesWanted(chunk);
    };
    EXPECT_EQ(wanted({}), 8);
    EXPECT_EQ(wanted(ChunkBytes().Header(0x10000).bytes), 8 + 3 * 8);
    EXPECT_EQ(wanted(ChunkBytes().Header(0x20000).bytes), 12);
    EXPECT_EQ(wanted(ChunkBytes().Header(0x20000).Int32(6).bytes), 12 + 6 * 8);
    EXPECT_EQ(wanted(ChunkBytes().Values({1}).bytes), 3 * 8 + 1) << "bare: one more, to see it ends";
    EXPECT_EQ(wanted(ChunkBytes().Header(0x30000).bytes), 8) << "unknown: no further";
    EXPECT_EQ(wanted(ChunkBytes().Header(0x20000).Int32(-1).bytes), 12);
}
} // namespace
