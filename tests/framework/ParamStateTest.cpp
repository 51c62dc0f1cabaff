// Writing state: the program chunk of the defaults and the bank of the factory presets, byte for
// byte, and what the writers report when the chunk cannot grow.
#include "ChunkBytes.h"
#include "FailingAllocator.h"
#include "TestEffects.h"
#include "VstBankChunk.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// The size is 8 header bytes plus five doubles of 8 bytes, 8 + 40 = 48. Numbers are stored low
// byte first: 40.0 is 0x4044000000000000, so its bytes end in 44 40. The bytes are spelled out
// here because a layout change made in both the writer and ChunkBytes would still pass a
// comparison between those two.
TEST(StateWriting, ProgramChunkOfTheDefaultsIs48KnownBytes)
{
    FiveParamEffect effect;
    StateChunk chunk;
    ASSERT_TRUE(WriteChunkHeader(chunk));
    ASSERT_TRUE(effect.WriteState(chunk));
    const std::vector<uint8_t> expected{
        0x74, 0x66, 0x66, 0x70, 0x00, 0x00, 0x01, 0x00,  // magic, version 1.0.0
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // Bypass 0.0
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x44, 0x40,  // Compress 40.0
        0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x51, 0x40,  // Mix 70.0
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // Input 0.0
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}; // MakeUp 0.0
    EXPECT_EQ(BytesOf(chunk), expected);

    // The version bytes 00 00 01 00 read back as 0x10000, and the position moves from 0 to 8,
    // where the first value starts.
    int32_t position = 0;
    EXPECT_EQ(ReadChunkHeader(chunk, &position), 0x10000);
    EXPECT_EQ(position, 8);
}

// SerializeParams neither writes a header nor clears the chunk: the one byte put first stays in
// front of the 40 bytes of values, 41 in all.
TEST(StateWriting, SerializeParamsAppendsAfterWhatTheChunkHolds)
{
    FiveParamEffect effect;
    effect.ParamAt(3)->SetValue(-3.5);
    StateChunk chunk;
    chunk.PutBool(true);
    ASSERT_TRUE(effect.SerializeParams(chunk));
    EXPECT_EQ(BytesOf(chunk), ChunkBytes().Byte(1).Values({0, 40, 70, -3.5, 0}).bytes);
}

TEST(StateWriting, BankOfTheSixFactoryPresetsByteForByte)
{
    FiveParamEffect effect;
    effect.DefineFactoryPresets();
    StateChunk chunk;
    ASSERT_TRUE(WriteChunkHeader(chunk));
    ASSERT_TRUE(SerializePresets(effect, chunk));

    const std::vector<uint8_t> expected = ChunkBytes()
                                              .Header()
                                              .Record("Default", true, {0, 40, 70, 0, 0})
                                              .Record("Hard Compress", true, {0, 72, 71, 0, 6.1})
                                              .Record("Click", true, {0, 60, 99, 0, 10})
                                              .Record("Vocal Push", true, {0, 40, 85, 0.9, 9})
                                              .Record("Drums Punch", true, {0, 31, 94, 1.0, 9.1})
                                              .Record("Compressed", true, {0, 100, 71, 0, 6.8})
                                              .bytes;
    EXPECT_EQ(BytesOf(chunk), expected);
    EXPECT_EQ(chunk.Size(), 8 + 6 * (4 + 1 + 40) + 7 + 13 + 5 + 10 + 11 + 10);
    // The first record spelled out: length 7, "Default", defined, Bypass 0.0.
    const std::vector<uint8_t> firstRecord{7,   0, 0, 0, 'D', 'e', 'f', 'a', 'u', 'l',
                                           't', 1, 0, 0, 0,   0,   0,   0,   0,   0};
    EXPECT_TRUE(std::equal(firstRecord.begin(), firstRecord.end(), chunk.Bytes() + 8));
}

TEST(StateWriting, AnUndefinedPresetIsWrittenAsNameAndZero)
{
    FiveParamEffect effect("1-1 2-2", 2);
    effect.DefinePreset("Only", {1, 50.0, 60.0, 1.5, -2.0});
    StateChunk chunk;
    ASSERT_TRUE(SerializePresets(effect, chunk));
    EXPECT_EQ(BytesOf(chunk),
              ChunkBytes().Record("Only", true, {1, 50, 60, 1.5, -2}).Record("empty", false).bytes);
}

TEST(StateWriting, WritersReportAChunkThatCannotGrow)
{
    FiveParamEffect effect;
    effect.DefineFactoryPresets();
    StateChunk program;
    StateChunk bank;
    FailingAllocator fail;
    EXPECT_FALSE(WriteChunkHeader(program));
    EXPECT_FALSE(effect.SerializeParams(program));
    EXPECT_FALSE(SerializePresets(effect, bank));
    EXPECT_EQ(bank.Size(), 0);
}
} // namespace
