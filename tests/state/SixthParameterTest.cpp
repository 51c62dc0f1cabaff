// The effect since the Side Chain switch came as its sixth parameter (id 5, off by default), built
// on the framework from the product's table as it is today: the states saved before it, program
// and bank, load with every stored value as then and the new switch, and every parameter added
// after it, at its default.
#include "StateFormats.h"

#include "EffectFactory.h"
#include "EffectState.h"
#include "IEffectBase.h"
#include "VstBankChunk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace statetest;

namespace
{
struct WithSideChain
{
    WithSideChain()
    {
        const EffectDescription& today = DescribeEffect();
        for (int32_t i = 0; i < today.parameterCount; ++i)
            rows.push_back(today.parameters[i]);
        EXPECT_GT(rows.size(), 5u);
        EXPECT_STREQ(rows[5].symbol, "sidechain");
        description = today;
        description.parameters = rows.data();
        description.parameterCount = static_cast<int32_t>(rows.size());
        effect = std::make_unique<IEffectBase>(description); // the product's channels and six presets
        effect->FillUndefinedPresets(6);
        // Every parameter after the first five away from its default: a load must set it.
        const Values away = AwayFromDefaults();
        for (int32_t i = kFirstLayoutParams; i < effect->ParamCount(); ++i)
            effect->ParamAt(i)->SetValue(away[static_cast<size_t>(i)]);
    }
    Values Now() const
    {
        Values v;
        for (int32_t i = 0; i < effect->ParamCount(); ++i)
            v.push_back(effect->ParamAt(i)->Value());
        return v;
    }
    std::vector<ParameterDescription> rows;
    EffectDescription description{};
    std::unique_ptr<IEffectBase> effect;
};

void Fill(StateChunk& chunk, const std::vector<uint8_t>& bytes)
{
    chunk.ResizeZeroed(static_cast<int32_t>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(chunk.Data(), bytes.data(), bytes.size());
}

TEST(SixthParameter, TodaysProgramStatesLoadWithTheNewSwitchOff)
{
    const struct
    {
        const char* file;
        Values values;
    } cases[] = {
        {"vst2-program.bin", {1.0, 31.0, 12.300000339746475, 14.880000114440918, 9.1}},
        {"vst3-state.bin", {0, 73.91, 24.68, 5.280000000000001, -8.0016}},
        {"clap-state.bin", {1.0, 83.25, 47.5, -6.2, 11.7}},
    };
    for (const auto& c : cases)
    {
        WithSideChain later;
        StateChunk chunk;
        Fill(chunk, FileBytes(FixturePath(c.file)));
        ASSERT_TRUE(LoadProgramState(*later.effect, chunk)) << c.file;
        EXPECT_EQ(later.Now(), Full(c.values)) << c.file;
    }
}

TEST(SixthParameter, TodaysBankLoadsRecordByRecord)
{
    WithSideChain later;
    StateChunk saved;
    Fill(saved, FileBytes(FixturePath("vst2-bank.bin")));
    ASSERT_TRUE(LoadBankState(*later.effect, saved));
    EXPECT_STREQ(later.effect->PresetName(2), "Saved Click");
    EXPECT_STREQ(later.effect->PresetName(5), "Compressed");
    EXPECT_EQ(later.Now(), Full({0, 40, 70, 0, 0}));
    ASSERT_TRUE(later.effect->LoadPreset(4));
    EXPECT_EQ(later.Now(), Full({1.0, 31.0, 12.300000339746475, 14.880000114440918, 9.1}));
    ASSERT_TRUE(later.effect->LoadPreset(5));
    EXPECT_EQ(later.Now(), Full({0, 100, 71, 0, 6.8}));

    // What it saves now counts its values, and reads back the same.
    StateChunk bank;
    ASSERT_TRUE(SaveBankState(*later.effect, bank));
    int32_t version = 0;
    bank.GetInt32(&version, 4);
    EXPECT_EQ(version, 0x20000);
    WithSideChain again;
    ASSERT_TRUE(LoadBankState(*again.effect, bank));
    StateChunk bankAgain;
    ASSERT_TRUE(SaveBankState(*again.effect, bankAgain));
    ASSERT_EQ(bankAgain.Size(), bank.Size());
    EXPECT_EQ(std::memcmp(bankAgain.Data(), bank.Data(), static_cast<size_t>(bank.Size())), 0);
}
} // namespace
