// Reading chunks the way the host adapters do, through the framework's program and bank loads.
// Every read edge case is one row; a row's position says whether the chunk is taken (0 or more)
// or refused (-1). A chunk that cannot be read whole changes nothing: every value, name, flag and
// stored state stays as it was.
#include "ChunkBytes.h"
#include "EffectState.h"
#include "TestEffects.h"
#include "VstBankChunk.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace
{
using Values = std::vector<double>;
// The last four numbers occur in no row's bytes and differ from preset 0, so a failed read that
// still changed one of these parameters shows up.
const Values kBefore{1, 11, 22, 3.3, 4.4}; // parameter values before each read
// What preset 0 holds once the factory presets are defined; rows whose failed read must leave it
// alone expect exactly this.
const Values kDefault{0, 40, 70, 0, 0};
const std::vector<std::string> kFactoryNames{"Default",    "Hard Compress", "Click",
                                             "Vocal Push", "Drums Punch",   "Compressed"};

// One row gives the bytes to read and the state expected afterwards. An empty names or defined
// list makes its check loop run zero times, so a row can leave out what it does not test.
struct ReadCase
{
    const char* what;
    bool bank;
    std::vector<uint8_t> bytes;
    // The offset just past the last byte used, or -1 when the read fails. Trailing bytes do not
    // count: a program chunk ends at 48 with or without "xyz" behind it.
    int32_t position;                 // final position of the read
    Values values;                    // the parameters afterwards
    std::vector<std::string> names{}; // every preset's name afterwards, when given
    std::vector<bool> defined{};      // every preset's flag afterwards, when given
    int32_t preset = -1;              // a preset whose stored values are checked, when not -1
    Values presetValues{};
};

// Holds nothing: each row builds its own effect in the test body, so no row sees what another one
// left behind.
class ChunkReading : public testing::TestWithParam<ReadCase>
{
};

bool ReadLikeTheAdapter(FiveParamEffect& effect, const std::vector<uint8_t>& bytes, bool bank)
{
    StateChunk chunk;
    CopyInto(chunk, bytes);
    return bank ? LoadBankState(effect, chunk) : LoadProgramState(effect, chunk);
}

Values StoredValues(const IEffectPreset* preset)
{
    Values values;
    // GetDouble returns the offset of the next value, or a negative number when no whole double is
    // left, and that is the only way out of this loop. A state of 40 bytes moves through 8, 16,
    // 24, 32 and 40 and gives five values.
    for (int32_t position = 0;;)
    {
        double v = 0.0;
        position = preset->state.GetDouble(&v, position);
        if (position < 0)
            return values;
        values.push_back(v);
    }
}

TEST_P(ChunkReading, RestoresWhatTheBytesHold)
{
    const ReadCase& c = GetParam();
    FiveParamEffect effect;
    effect.DefineFactoryPresets();
    for (int32_t i = 0; i < 5; ++i)
        effect.ParamAt(i)->SetValue(kBefore[i]);
    effect.events.clear();

    EXPECT_EQ(ReadLikeTheAdapter(effect, c.bytes, c.bank), c.position >= 0) << c.what;
    const Values values = effect.Values();
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_NEAR(values[i], c.values[i], 1e-12) << c.what << ": parameter " << i;
    for (size_t i = 0; i < c.names.size(); ++i)
        EXPECT_EQ(effect.PresetName(static_cast<int32_t>(i)), c.names[i]) << c.what << ": preset " << i;
    for (size_t i = 0; i < c.defined.size(); ++i)
        EXPECT_EQ(effect.PresetAt(static_cast<int32_t>(i))->initialized, c.defined[i])
            << c.what << ": preset " << i;
    if (c.preset >= 0)
    {
        EXPECT_EQ(StoredValues(effect.PresetAt(c.preset)), c.presetValues) << c.what;
    }
    // A read that succeeded announces every parameter.
    if (c.position >= 0)
    {
        EXPECT_NE(std::find(effect.events.begin(), effect.events.end(), "changed 4"), effect.events.end())
            << c.what;
    }
}

const std::vector<std::string> kSixNames{"One", "Two", "Three", "Four", "Five", "Six"};
// From the second column on no number occurs twice, so a value that lands in the wrong preset or
// the wrong parameter is noticed.
const std::vector<Values> kSixValues{{0, 45, 55, 1.5, 2.5}, {1, 46, 56, 1.6, 2.6}, {0, 47, 57, 1.7, 2.7},
                                     {1, 48, 58, 1.8, 2.8}, {0, 49, 59, 1.9, 2.9}, {1, 50, 60, 2.0, 3.0}};

// Gives 8 + 6 * 45 + 22 = 300 bytes, the names adding 22. The builder is returned instead of its
// bytes so that a row can still append to it or cut it.
ChunkBytes SixRecords()
{
    ChunkBytes bytes;
    bytes.Header();
    for (int32_t i = 0; i < 6; ++i)
        bytes.Record(kSixNames[i], true, kSixValues[i]);
    return bytes;
}

std::vector<ReadCase> ReadCases()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto six = SixRecords().bytes;
    const int32_t sixSize = static_cast<int32_t>(six.size());
    auto withName = [](int32_t index, const std::string& name)
    {
        ChunkBytes bytes;
        bytes.Header();
        for (int32_t i = 0; i < 6; ++i)
            bytes.Record(i == index ? name : kSixNames[i], true, kSixValues[i]);
        return bytes.bytes;
    };
    auto withSecondLength = [](int32_t length)
    {
        return ChunkBytes()
            .Header()
            .Record("One", true, {0, 45, 55, 1.5, 2.5})
            .Int32(length)
            .Raw("Two")
            .Byte(1)
            .Values({1, 46, 56, 1.6, 2.6})
            .bytes;
    };
    const std::string longName(300, 'L');

    return {
        // ---- program chunks and bare state ----
        {"program chunk",
         false,
         ChunkBytes().Header().Values({1, 50, 60, -3, 4}).bytes,
         48,
         {1, 50, 60, -3, 4},
         {},
         {},
         0,
         {1, 50, 60, -3, 4}},
        {"bare state without header",
         false,
         ChunkBytes().Values({0, 10, 20, 1, 2}).bytes,
         40,
         {0, 10, 20, 1, 2}},
        {"truncated at the fourth value",
         false,
         ChunkBytes().Header().Values({1, 55, 66}).bytes,
         -1,
         kBefore,
         kFactoryNames,
         {},
         0,
         kDefault},
        {"6-byte header", false, ChunkBytes().Int32(0x70666674).Byte(0).Byte(0).bytes, -1, kBefore},
        {"empty chunk", false, {}, -1, kBefore, {}, {}, 0, kDefault},
        {"250 limited to 100",
         false,
         ChunkBytes().Header().Values({0, 250, 70, 0, 0}).bytes,
         48,
         {0, 100, 70, 0, 0}},
        {"below the range",
         false,
         ChunkBytes().Header().Values({-1, 40, 70, -99, 0}).bytes,
         48,
         {0, 40, 70, -24, 0}},
        {"extra trailing bytes",
         false,
         ChunkBytes().Header().Values({0, 41, 71, 0, 0}).Raw("xyz").bytes,
         48,
         {0, 41, 71, 0, 0}},
        {"a stored NaN refuses the state", false, ChunkBytes().Header().Values({0, nan, 71, 0, 0}).bytes, -1,
         kBefore},

        // ---- banks ----
        {"six presets",
         true,
         six,
         sixSize,
         {0, 45, 55, 1.5, 2.5},
         kSixNames,
         {true, true, true, true, true, true},
         5,
         {1, 50, 60, 2.0, 3.0}},
        {"L = 0 takes the previous name",
         true,
         withName(1, ""),
         sixSize - 3,
         {0, 45, 55, 1.5, 2.5},
         {"One", "One", "Three", "Four", "Five", "Six"}},
        {"zero inside the name",
         true,
         withName(1, std::string("ab\0cd", 5)),
         sixSize + 2,
         {0, 45, 55, 1.5, 2.5},
         {"One", "ab", "Three", "Four", "Five", "Six"},
         {},
         2,
         kSixValues[2]},
        {"undefined preset keeps its stored values",
         true,
         ChunkBytes()
             .Header()
             .Record("One", true, {0, 45, 55, 1.5, 2.5})
             .Record("Blank", false)
             .Record("Three", true, {0, 47, 57, 1.7, 2.7})
             .Record("Four", true, {1, 48, 58, 1.8, 2.8})
             .Record("Five", true, {0, 49, 59, 1.9, 2.9})
             .Record("Six", true, {1, 50, 60, 2.0, 3.0})
             .bytes,
         sixSize + 2 - 40,
         {0, 45, 55, 1.5, 2.5},
         {"One", "Blank", "Three", "Four", "Five", "Six"},
         {true, false, true, true, true, true},
         1,
         {0, 72, 71, 0, 6.1}},
        {"extra trailing bytes",
         true,
         SixRecords().Raw("tail!").bytes,
         sixSize,
         {0, 45, 55, 1.5, 2.5},
         kSixNames},
        {"truncated inside the fifth state",
         true,
         SixRecords().Cut(48 + 17).bytes,
         -1,
         kBefore,
         kFactoryNames,
         {true, true, true, true, true, true},
         4,
         {0, 31, 94, 1.0, 9.1}},
        {"truncated right after the fifth flag", true, SixRecords().Cut(48 + 40).bytes, -1, kBefore,
         kFactoryNames},
        {"huge name length", true, withSecondLength(0x7FFFFFF0), -1, kBefore, kFactoryNames, {}, 0, kDefault},
        {"negative name length",
         true,
         withSecondLength(-4),
         -1,
         kBefore,
         kFactoryNames,
         {},
         1,
         {0, 72, 71, 0, 6.1}},
        {"250 stored as 100",
         true,
         ChunkBytes()
             .Header()
             .Record("One", true, {0, 250, 55, 1.5, 2.5})
             .Record("Two", true, {1, 46, 56, 1.6, 2.6})
             .Record("Three", true, kSixValues[2])
             .Record("Four", true, kSixValues[3])
             .Record("Five", true, kSixValues[4])
             .Record("Six", true, kSixValues[5])
             .bytes,
         sixSize,
         {0, 100, 55, 1.5, 2.5},
         kSixNames,
         {},
         0,
         {0, 100, 55, 1.5, 2.5}},
        {"name longer than 255 is cut",
         true,
         withName(0, longName),
         sixSize - 3 + 300,
         {0, 45, 55, 1.5, 2.5},
         {std::string(255, 'L'), "Two", "Three", "Four", "Five", "Six"}},
        // Not even the first name: program 0 keeps its name.
        {"header only", true, ChunkBytes().Header().bytes, -1, kBefore, kFactoryNames},
        {"truncated inside the second name",
         true,
         SixRecords().Cut(sixSize - 8 - 48 - 6).bytes,
         -1,
         kBefore,
         kFactoryNames,
         {true, true, true, true, true, true},
         1,
         {0, 72, 71, 0, 6.1}},
        {"a program chunk and junk read as a bank",
         true,
         ChunkBytes().Header().Values({1, 50, 60, -3, 4}).Raw(std::string(1000, '\x9c')).bytes,
         -1,
         kBefore,
         kFactoryNames,
         {true, true, true, true, true, true},
         0,
         kDefault},
        {"bank without header is state",
         true,
         ChunkBytes().Values({0, 10, 20, 1, 2}).bytes,
         40,
         {0, 10, 20, 1, 2},
         kFactoryNames},
        {"bank of an unknown version is refused", true,
         ChunkBytes().Header(0xFFFF).Values({0, 10, 20, 1, 2}).bytes, -1, kBefore, kFactoryNames},
        {"program of an unknown version is refused", false,
         ChunkBytes().Header(0x30000).Values({0, 10, 20, 1, 2}).bytes, -1, kBefore, kFactoryNames},
    };
}

INSTANTIATE_TEST_SUITE_P(IEffectBase, ChunkReading, testing::ValuesIn(ReadCases()));

// A bank read beforehand is taken in one step: one preset per place, then the current preset
// loads. Any other count takes nothing (the caller still owns every preset) and changes nothing.
TEST(ReplacePresets, TakesOnePerPresetOrNothing)
{
    FiveParamEffect effect;
    effect.DefineFactoryPresets();
    const auto makePresets = [](int32_t count, PointerList<IEffectPreset>& list)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            auto* preset = new IEffectPreset();
            preset->SetName(("bank " + std::to_string(i)).c_str());
            preset->initialized = true;
            for (double v : {1.0, 10.0 + i, 20.0, 1.5, -2.5})
                preset->state.PutDouble(v);
            list.Add(preset);
        }
    };

    PointerList<IEffectPreset> tooFew;
    makePresets(effect.PresetCount() - 1, tooFew);
    effect.events.clear();
    EXPECT_FALSE(effect.ReplacePresets(tooFew));
    EXPECT_EQ(tooFew.Count(), effect.PresetCount() - 1) << "nothing taken";
    tooFew.Empty(true);
    for (int32_t i = 0; i < effect.PresetCount(); ++i)
        EXPECT_EQ(effect.PresetName(i), kFactoryNames[static_cast<size_t>(i)]);
    EXPECT_EQ(effect.Values(), kDefault);
    EXPECT_TRUE(effect.events.empty());

    PointerList<IEffectPreset> whole;
    makePresets(effect.PresetCount(), whole);
    ASSERT_TRUE(effect.LoadPreset(2));
    EXPECT_TRUE(effect.ReplacePresets(whole));
    EXPECT_EQ(whole.Count(), 0) << "the bank owns them";
    for (int32_t i = 0; i < effect.PresetCount(); ++i)
        EXPECT_EQ(effect.PresetName(i), "bank " + std::to_string(i));
    EXPECT_EQ(effect.CurrentPreset(), 2);
    EXPECT_EQ(effect.Values(), (Values{1, 12, 20, 1.5, -2.5})) << "the current preset loaded";
}
} // namespace
