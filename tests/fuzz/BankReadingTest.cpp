// Reading a bank that runs out inside a record. The record's flag says "defined", but its values
// are not there: the bank is refused whole, so no preset comes out defined without values (the
// next bank the plug-in writes would then hold a defined record without them and could not be
// read), and nothing read before the cut is kept either.
#include "BankEffect.h"
#include "BankNames.h"

#include "StateChunk.h"
#include "VstBankChunk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
void Fill(StateChunk& chunk, const std::vector<uint8_t>& bytes)
{
    chunk.ResizeZeroed(static_cast<int32_t>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(chunk.Data(), bytes.data(), bytes.size());
}

std::vector<uint8_t> BytesOf(const StateChunk& chunk)
{
    return std::vector<uint8_t>(chunk.Bytes(), chunk.Bytes() + chunk.Size());
}

std::vector<uint8_t> SaveBank(BankEffect& effect)
{
    StateChunk chunk;
    EXPECT_TRUE(WriteChunkHeader(chunk));
    EXPECT_TRUE(SerializePresets(effect, chunk));
    return BytesOf(chunk);
}

// Three records: "A" defined with all five values, "B" undefined, "C" flagged defined and cut
// off after two of its values.
void WriteCutBank(StateChunk& chunk)
{
    WriteChunkHeader(chunk);
    chunk.PutText("A");
    chunk.PutBool(true);
    for (double v : {0.0, 50.0, 60.0, 1.0, 2.0})
        chunk.PutDouble(v);
    chunk.PutText("B");
    chunk.PutBool(false);
    chunk.PutText("C");
    chunk.PutBool(true);
    chunk.PutDouble(0.0);
    chunk.PutDouble(10.0);
}
} // namespace

TEST(BankReading, RecordCutOffChangesNoPreset)
{
    BankEffect effect;
    ASSERT_FALSE(effect.PresetAt(2)->initialized);
    const std::vector<uint8_t> before = SaveBank(effect);
    StateChunk cut;
    WriteCutBank(cut);
    int32_t position = 0;
    ASSERT_EQ(ReadChunkHeader(cut, &position), kChunkVersion);
    EXPECT_EQ(UnserializePresets(effect, cut, position), -1);

    EXPECT_FALSE(effect.PresetAt(2)->initialized);
    EXPECT_EQ(effect.PresetAt(2)->state.Size(), 0);
    EXPECT_EQ(SaveBank(effect), before) << "names, flags and stored values as they were";
}

TEST(BankReading, BankSavedAfterACutBankReadsBackIntoTheSameBytes)
{
    BankEffect effect;
    StateChunk cut;
    WriteCutBank(cut);
    int32_t position = 0;
    ReadChunkHeader(cut, &position);
    UnserializePresets(effect, cut, position);
    ASSERT_TRUE(BankNamesRoundTrip(effect));

    const std::vector<uint8_t> saved = SaveBank(effect);
    StateChunk again;
    Fill(again, saved);
    position = 0;
    ASSERT_EQ(ReadChunkHeader(again, &position), kChunkVersion);
    EXPECT_EQ(UnserializePresets(effect, again, position), again.Size());
    EXPECT_EQ(SaveBank(effect), saved);
}

TEST(BankReading, RecordCutOffKeepsTheValuesAPresetAlreadyHeld)
{
    // Preset 1 holds values of its own; a record that flags it defined and then runs out keeps them.
    BankEffect effect;
    const std::vector<uint8_t> before(effect.PresetAt(1)->state.Bytes(),
                                      effect.PresetAt(1)->state.Bytes() + effect.PresetAt(1)->state.Size());
    StateChunk chunk;
    WriteChunkHeader(chunk);
    chunk.PutText("A");
    chunk.PutBool(false);
    chunk.PutText("B");
    chunk.PutBool(true);
    chunk.PutDouble(1.0);
    int32_t position = 0;
    ReadChunkHeader(chunk, &position);
    EXPECT_EQ(UnserializePresets(effect, chunk, position), -1);
    EXPECT_TRUE(effect.PresetAt(1)->initialized);
    EXPECT_EQ(BytesOf(effect.PresetAt(1)->state), before);
}
