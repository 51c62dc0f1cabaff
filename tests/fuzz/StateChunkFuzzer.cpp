// The state chunk's readers on their own, with arbitrary bytes and arbitrary positions: typed
// reads at fuzzed positions, the chunk header, and the parameter and preset-bank layouts read into
// a five-parameter effect built on the plug-in base. Every read must stay inside the data and
// report either the position after what it read or -1; whatever was read must leave the effect
// with finite values in range and names that fit; and a bank the effect writes after reading
// must read back into the same bytes. The whole-state loads every format uses take a state or
// change nothing, and a stream read only as far as the reader asks loads as the whole bytes do.
//
// Input: bytes 0-3 a little-endian position for the typed reads, byte 4 the preset to make
// current, then the chunk.
#include "BankEffect.h"
#include "BankNames.h"
#include "EffectState.h"
#include "FuzzCheck.h"

#include "IEffectBase.h"
#include "StateChunk.h"
#include "StateReader.h"
#include "VstBankChunk.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{
int32_t LittleEndian32(const uint8_t* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// A read result is -1 or exactly the position plus what was read, never past the data.
void CheckPosition(int32_t result, int32_t position, int64_t width, int32_t size)
{
    if (result == -1)
        return;
    FUZZ_CHECK(position >= 0);
    FUZZ_CHECK(result == position + width);
    FUZZ_CHECK(result <= size);
}

void CheckEffect(const BankEffect& effect)
{
    for (int32_t i = 0; i < effect.ParamCount(); ++i)
    {
        const IEffectParam* p = effect.ParamAt(i);
        FUZZ_CHECK(std::isfinite(p->Value()));
        FUZZ_CHECK(p->Value() >= p->Min() && p->Value() <= p->Max());
    }
    for (int32_t i = 0; i < effect.PresetCount(); ++i)
        FUZZ_CHECK(std::strlen(effect.PresetName(i)) <= 255);
}

void TypedReads(const StateChunk& chunk, int32_t position)
{
    const int32_t size = chunk.Size();
    int32_t i = 0;
    double d = 0.0;
    bool b = false;
    CheckPosition(chunk.GetInt32(&i, position), position, 4, size);
    CheckPosition(chunk.GetDouble(&d, position), position, 8, size);
    CheckPosition(chunk.GetBool(&b, position), position, 1, size);

    TextBuffer text;
    const int32_t afterText = chunk.GetText(&text, position);
    FUZZ_CHECK(afterText == -1 || (afterText >= position + 4 && afterText <= size));
    FUZZ_CHECK(std::strlen(text.Get()) <= 255);

    int32_t headerPosition = position;
    const int32_t version = ReadChunkHeader(chunk, &headerPosition);
    FUZZ_CHECK(headerPosition == position || headerPosition == -1 || headerPosition == position + 8);
    FUZZ_CHECK(headerPosition != -1 || version == 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5 || size > (1u << 20))
        return 0;
    const int32_t position = LittleEndian32(data);
    const int32_t current = data[4] % 6;

    StateChunk chunk;
    const auto chunkSize = static_cast<int32_t>(size - 5);
    chunk.ResizeZeroed(chunkSize);
    FUZZ_CHECK(chunk.Size() == chunkSize);
    if (chunkSize > 0)
        std::memcpy(chunk.Data(), data + 5, static_cast<size_t>(chunkSize));

    TypedReads(chunk, position);
    TypedReads(chunk, 0);
    TypedReads(chunk, chunkSize > 0 ? position % chunkSize : 0);

    // The layouts, from the position after the header as the adapter reads them.
    int32_t start = 0;
    const int32_t version = ReadChunkHeader(chunk, &start);
    {
        BankEffect effect;
        const int32_t after = effect.UnserializeParams(chunk, start);
        FUZZ_CHECK(after == -1 || (start >= 0 && after == start + 8 * effect.ParamCount()));
        CheckEffect(effect);
    }
    {
        BankEffect effect;
        effect.LoadPreset(current);
        const int32_t after = UnserializePresets(effect, chunk, start);
        FUZZ_CHECK(after == -1 || (after >= start && after <= chunkSize));
        CheckEffect(effect);

        // What the effect now holds, written and read back, writes the same bank again (after one
        // pass that settles empty names, see BankNamesRoundTrip).
        const int passes = BankNamesRoundTrip(effect) ? 1 : 2;
        StateChunk first, second;
        for (int pass = 0; pass < passes; ++pass)
        {
            FUZZ_CHECK(WriteChunkHeader(first));
            FUZZ_CHECK(SerializePresets(effect, first));
            int32_t firstStart = 0;
            FUZZ_CHECK(ReadChunkHeader(first, &firstStart) == kChunkVersion);
            FUZZ_CHECK(UnserializePresets(effect, first, firstStart) == first.Size());
        }
        FUZZ_CHECK(WriteChunkHeader(second));
        FUZZ_CHECK(SerializePresets(effect, second));
        FUZZ_CHECK(second.Size() == first.Size());
        FUZZ_CHECK(std::memcmp(first.Data(), second.Data(), static_cast<size_t>(first.Size())) == 0);
    }
    {
        // As a program and as a bank: refused changes nothing.
        for (bool bank : {false, true})
        {
            BankEffect effect;
            effect.LoadPreset(current);
            StateChunk before;
            FUZZ_CHECK(SaveBankState(effect, before));
            const bool taken = bank ? LoadBankState(effect, chunk) : LoadProgramState(effect, chunk);
            CheckEffect(effect);
            StateChunk after;
            FUZZ_CHECK(SaveBankState(effect, after));
            if (!taken)
                FUZZ_CHECK(after.Size() == before.Size() &&
                           std::memcmp(after.Data(), before.Data(), static_cast<size_t>(after.Size())) == 0);
        }
    }
    {
        // A host's stream: the reader says how far to read; that prefix loads as the whole does.
        BankEffect whole;
        BankEffect streamed;
        const StateReader reader(streamed);
        StateChunk prefix;
        for (int32_t wanted = reader.ProgramBytesWanted(prefix); wanted > prefix.Size();
             wanted = reader.ProgramBytesWanted(prefix))
        {
            const int32_t have = prefix.Size();
            const int32_t take = wanted < chunkSize ? wanted : chunkSize;
            if (take <= have)
                break;
            prefix.ResizeZeroed(take);
            std::memcpy(static_cast<uint8_t*>(prefix.Data()) + have, chunk.Bytes() + have,
                        static_cast<size_t>(take - have));
        }
        FUZZ_CHECK(prefix.Size() <= chunkSize);
        FUZZ_CHECK(LoadProgramState(whole, chunk) == LoadProgramState(streamed, prefix));
        for (int32_t i = 0; i < whole.ParamCount(); ++i)
            FUZZ_CHECK(whole.ParamAt(i)->Value() == streamed.ParamAt(i)->Value());
    }
    (void)version;
    return 0;
}
