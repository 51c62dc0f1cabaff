// Program and bank chunks handed to and taken from the host.
#include "TestEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace
{
// Moves plug-in state out through effGetChunk and back in through effSetChunk, then compares
// bytes, parameter values, presets and editor pushes. A program chunk is an 8-byte header followed
// by one 8-byte double per parameter; a bank chunk has a header of the same size followed by one
// record per preset. The GetChunk helper copies the plug-in's buffer at once, so later calls
// cannot alter what a test compares, and SetChunk hands in a copy of its own. Round trips load
// into a second instance, and the last test feeds random bytes.
std::vector<uint8_t> Bytes(const void* data, intptr_t size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(p, p + size);
}

void PutDouble(std::vector<uint8_t>& bytes, double v)
{
    uint8_t b[8];
    std::memcpy(b, &v, 8); // x86-64 is little-endian, as the chunk layout is
    bytes.insert(bytes.end(), b, b + 8);
}

class ChunkTest : public ::testing::Test
{
protected:
    RecordingHost host;
    std::unique_ptr<TestPlugin> plugin = std::make_unique<TestPlugin>();

    // Index 0 asks for the bank and 1 for the program, here and in SetChunk. The checks are EXPECT
    // because ASSERT needs a function returning void, so a failed call falls through to an empty
    // vector.
    std::vector<uint8_t> GetChunk(TestPlugin& from, bool bank)
    {
        void* data = nullptr;
        const intptr_t size = from.Dispatch(effGetChunk, bank ? 0 : 1, 0, &data);
        EXPECT_GT(size, 0);
        EXPECT_NE(data, nullptr);
        return size > 0 && data ? Bytes(data, size) : std::vector<uint8_t>{};
    }
    intptr_t SetChunk(TestPlugin& into, bool bank, std::vector<uint8_t> bytes)
    {
        return into.Dispatch(effSetChunk, bank ? 0 : 1, static_cast<intptr_t>(bytes.size()), bytes.data());
    }
};

TEST_F(ChunkTest, ProgramChunkIsHeaderThenParameterState)
{
    const std::vector<uint8_t> chunk = GetChunk(*plugin, false);
    ASSERT_EQ(chunk.size(), 48u);
    const std::vector<uint8_t> header(chunk.begin(), chunk.begin() + 8);
    EXPECT_EQ(header, (std::vector<uint8_t>{0x74, 0x66, 0x66, 0x70, 0x00, 0x00, 0x01, 0x00}));
    double values[5];
    std::memcpy(values, chunk.data() + 8, sizeof(values));
    EXPECT_EQ(values[kCompress], 40.0);
    EXPECT_EQ(values[kMix], 70.0);
    // Bytes 16 to 23 hold the second double (8 + 8 * 1), so this pins the byte order of the 40.0
    // read above.
    EXPECT_EQ(std::vector<uint8_t>(chunk.begin() + 16, chunk.begin() + 24),
              (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0x44, 0x40}));
}

TEST_F(ChunkTest, GetChunkWithoutPointerWritesNothing)
{
    EXPECT_EQ(plugin->Dispatch(effGetChunk, 0, 0, nullptr), 0);
    EXPECT_EQ(plugin->Dispatch(effGetChunk, 1, 0, nullptr), 0);
}

TEST_F(ChunkTest, BankChunkHoldsEveryPresetAndTheCurrentState)
{
    plugin->Effect()->setParameter(plugin->Effect(), kMix, 0.5f); // stored into preset 0 before the write
    const std::vector<uint8_t> chunk = GetChunk(*plugin, true);
    // After the 8 header bytes each preset takes 4 bytes, its name, 1 more byte and, if
    // initialized, 5 doubles = 40 bytes.
    size_t expected = 8;
    for (int32_t i = 0; i < plugin->Fx().PresetCount(); ++i)
        expected += 4 + std::strlen(plugin->Fx().PresetName(i)) + 1 +
                    (plugin->Fx().PresetAt(i)->initialized ? 40 : 0);
    EXPECT_EQ(chunk.size(), expected);
    double mix = 0.0;
    // The values of preset 0 start at 8 + 4 + 7 + 1 = 20 and kMix is parameter 2, so its double
    // sits at byte 36.
    std::memcpy(&mix, chunk.data() + 8 + 4 + 7 + 1 + 8 * kMix, 8); // preset 0 is "Default"
    EXPECT_EQ(mix, 50.0);
}

TEST_F(ChunkTest, ProgramChunkRoundTripIntoAFreshInstance)
{
    plugin->Dispatch(effString2Parameter, kCompress, 0, const_cast<char*>("63"));
    plugin->Dispatch(effString2Parameter, kMakeUp, 0, const_cast<char*>("-7.5"));
    plugin->Dispatch(effString2Parameter, kBypass, 0, const_cast<char*>("on"));
    const std::vector<uint8_t> chunk = GetChunk(*plugin, false);

    TestPlugin fresh;
    auto* editor = new FakeEditor;
    fresh.Fx().AttachEditor(editor);
    editor->pushes.clear();
    EXPECT_EQ(SetChunk(fresh, false, chunk), 1);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(fresh.Fx().Value(i), plugin->Fx().Value(i)) << i;
    EXPECT_EQ(editor->pushes.size(), 5u) << "the controls are refreshed";
    // The empty test comes first so that pushes[0] is not read from an empty vector. A load pushes
    // plain values, whereas setParameter pushes normalized ones.
    EXPECT_FALSE(editor->pushes.empty() || editor->pushes[0].isNormalized);
    // The loaded state went into the current preset as well.
    fresh.Dispatch(effSetProgram, 0, 1);
    // Leaving preset 0 and returning reloads the parameters from it, so 63 instead of the initial
    // 40 proves that the load was stored there.
    fresh.Dispatch(effSetProgram, 0, 0);
    EXPECT_EQ(fresh.Fx().Value(kCompress), 63.0);
}

TEST_F(ChunkTest, BankChunkRoundTripRestoresNamesValuesAndCurrentPreset)
{
    plugin->Dispatch(effSetProgram, 0, 1);
    plugin->Dispatch(effSetProgramName, 0, 0, const_cast<char*>("A rather long preset name from the bank"));
    plugin->Dispatch(effString2Parameter, kMix, 0, const_cast<char*>("12"));
    const std::vector<uint8_t> chunk = GetChunk(*plugin, true);

    TestPlugin fresh;
    fresh.Dispatch(effSetProgram, 0, 1); // the bank restores the current preset's values into the parameters
    EXPECT_EQ(SetChunk(fresh, true, chunk), 1);
    for (int32_t i = 0; i < fresh.Fx().PresetCount(); ++i)
    {
        EXPECT_STREQ(fresh.Fx().PresetName(i), plugin->Fx().PresetName(i)) << i;
        EXPECT_EQ(fresh.Fx().PresetAt(i)->initialized, plugin->Fx().PresetAt(i)->initialized) << i;
    }
    EXPECT_EQ(fresh.Fx().Value(kMix), 12.0);
    // The 72 belongs to preset 1, whose kCompress this test never edits; preset 0 would give 40.
    EXPECT_EQ(fresh.Fx().Value(kCompress), 72.0);
}

// Without the header, a block is parameter state from byte 0 only when it is exactly one value
// per parameter, each inside its range; anything else is refused and changes nothing.
TEST_F(ChunkTest, ChunksWithoutHeaderAreParameterStateOnlyWhenExactAndInRange)
{
    for (bool bank : {false, true})
    {
        TestPlugin target;
        std::vector<uint8_t> raw;
        for (double v : {1.0, 12.0, 34.0, -5.5, 24.0})
            PutDouble(raw, v);
        EXPECT_EQ(SetChunk(target, bank, raw), 1) << bank;
        EXPECT_EQ(target.Fx().Value(kBypass), 1.0);
        EXPECT_EQ(target.Fx().Value(kCompress), 12.0);
        EXPECT_EQ(target.Fx().Value(kMix), 34.0);
        EXPECT_EQ(target.Fx().Value(kInput), -5.5);
        EXPECT_EQ(target.Fx().Value(kMakeUp), 24.0);

        TestPlugin refusing;
        std::vector<uint8_t> outOfRange;
        for (double v : {1.0, 12.0, 34.0, -5.5, 250.0})
            PutDouble(outOfRange, v);
        std::vector<uint8_t> longer = raw;
        longer.push_back(0);
        for (const std::vector<uint8_t>& bytes : {outOfRange, longer})
        {
            EXPECT_EQ(SetChunk(refusing, bank, bytes), 0) << bank;
            EXPECT_EQ(refusing.Fx().Value(kMakeUp), 0.0);
            EXPECT_EQ(refusing.Fx().Value(kCompress), 40.0);
        }
    }
}

TEST_F(ChunkTest, NonFiniteStoredValuesRefuseTheWholeChunk)
{
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL})
    {
        std::vector<uint8_t> chunk = {0x74, 0x66, 0x66, 0x70, 0x00, 0x00, 0x01, 0x00};
        for (double v : {0.0, 55.0, bad, 1.0, 3.0})
            PutDouble(chunk, v);
        EXPECT_EQ(SetChunk(*plugin, false, chunk), 0) << bad;
        EXPECT_EQ(plugin->Fx().Value(kCompress), 40.0) << bad;
        EXPECT_EQ(plugin->Fx().Value(kMix), 70.0) << bad;
        EXPECT_EQ(plugin->Fx().Value(kMakeUp), 0.0) << bad;
    }
}

TEST_F(ChunkTest, ProgramChunkWithExtraBytesIsAccepted)
{
    std::vector<uint8_t> chunk = GetChunk(*plugin, false);
    chunk.insert(chunk.end(), {1, 2, 3, 4, 5});
    EXPECT_EQ(SetChunk(*plugin, false, chunk), 1);
}

TEST_F(ChunkTest, RejectedChunksReturnZeroWithoutRefreshingTheEditor)
{
    auto* editor = new FakeEditor;
    plugin->Fx().AttachEditor(editor);
    editor->pushes.clear();

    std::vector<uint8_t> truncated = GetChunk(*plugin, false);
    // 36 bytes: the header, three whole doubles and half of the fourth.
    truncated.resize(8 + 3 * 8 + 4);
    EXPECT_EQ(SetChunk(*plugin, false, truncated), 0);
    std::vector<uint8_t> headerOnlyPart = {0x74, 0x66, 0x66, 0x70, 0x00, 0x00}; // magic, half a version
    EXPECT_EQ(SetChunk(*plugin, true, headerOnlyPart), 0);
    EXPECT_TRUE(editor->pushes.empty());

    const double compress = plugin->Fx().Value(kCompress);
    uint8_t bytes[4] = {};
    EXPECT_EQ(plugin->Dispatch(effSetChunk, 1, -4, bytes), 0);
    EXPECT_EQ(plugin->Dispatch(effSetChunk, 0, 16, nullptr), 0);
    EXPECT_EQ(plugin->Fx().Value(kCompress), compress) << "a refused chunk changes nothing";
}

TEST_F(ChunkTest, TheBytesLastHandedOutStayAsTheyWereUntilTheNextGetChunk)
{
    // The host keeps the pointer effGetChunk gave it and reads it later; a chunk it hands in
    // meanwhile, refused or taken, must not show through that pointer.
    std::vector<uint8_t> refusedBank = GetChunk(*plugin, false);
    refusedBank.insert(refusedBank.end(), 1000, 0xA5); // a program chunk with junk, given as a bank
    std::vector<uint8_t> cutProgram = GetChunk(*plugin, false);
    cutProgram.resize(30);
    std::vector<uint8_t> otherProgram = GetChunk(*plugin, false);
    otherProgram[8 + 8 * kCompress + 7] ^= 0x01; // another Compress value: a chunk that is taken
    struct Case
    {
        const char* what;
        bool bank;
        std::vector<uint8_t> bytes;
        intptr_t expected;
    };
    const Case cases[] = {
        {"refused bank", true, refusedBank, 0},
        {"refused program", false, cutProgram, 0},
        {"header only, as a bank", true, {0x74, 0x66, 0x66, 0x70, 0x00, 0x00, 0x01}, 0},
        {"program taken", false, otherProgram, 1},
        {"bank taken", true, GetChunk(*plugin, true), 1},
    };
    for (const Case& c : cases)
    {
        for (bool handedOutBank : {false, true})
        {
            void* data = nullptr;
            const intptr_t size = plugin->Dispatch(effGetChunk, handedOutBank ? 0 : 1, 0, &data);
            ASSERT_GT(size, 0);
            const std::vector<uint8_t> before = Bytes(data, size);
            std::vector<uint8_t> in = c.bytes;
            EXPECT_EQ(SetChunk(*plugin, c.bank, in), c.expected) << c.what;
            EXPECT_EQ(Bytes(data, size), before)
                << c.what << (handedOutBank ? ", bank handed out" : ", program");
        }
    }
}

TEST_F(ChunkTest, RandomBytesNeverCrashAndLeaveValuesInRange)
{
    // The fixed seed gives the same bytes on every run, so a failure can be repeated. One plug-in
    // takes all 300 rounds, so each load starts from whatever the earlier ones left.
    std::mt19937 random(1234);
    for (int32_t round = 0; round < 300; ++round)
    {
        std::vector<uint8_t> bytes(random() % 400);
        for (uint8_t& b : bytes)
            b = static_cast<uint8_t>(random());
        // Even rounds load a bank, so the bank reader meets a valid header in rounds 0, 6, 12 and
        // so on, provided at least 8 bytes were drawn.
        if (round % 3 == 0 && bytes.size() >= 8) // with a valid header, so the bank reader runs
            std::memcpy(bytes.data(), "\x74\x66\x66\x70\x00\x00\x01\x00", 8);
        const bool bank = round % 2 == 0;
        const intptr_t result = SetChunk(*plugin, bank, bytes);
        EXPECT_TRUE(result == 0 || result == 1);
        for (int32_t i = 0; i < 5; ++i)
        {
            const IEffectParam* p = plugin->Fx().ParamAt(i);
            EXPECT_GE(p->Value(), p->Min());
            EXPECT_LE(p->Value(), p->Max());
        }
        char name[64];
        for (int32_t i = 0; i < plugin->Fx().PresetCount(); ++i)
            EXPECT_LE(std::strlen(plugin->Fx().PresetName(i)), 255u);
        plugin->Dispatch(effGetProgramNameIndexed, round % 6, 0, name);
        EXPECT_LE(std::strlen(name), static_cast<size_t>(kVstMaxProgNameLen));
    }
    // The temporary pointer slot lives until the end of the full expression, so effGetChunk can
    // still write to it. The check is that a bank can be saved after all the random input.
    EXPECT_GT(plugin->Dispatch(effGetChunk, 0, 0, std::make_unique<void*>().get()), 0);
}
} // namespace
