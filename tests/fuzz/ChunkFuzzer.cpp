// effSetChunk with whatever bytes a host's project file holds, through the real dispatcher of a
// fresh plug-in instance. Afterwards the instance must still be sane (finite values in range,
// texts that fit their records, finite audio), a chunk it refused must have changed nothing, and
// its own chunks must round-trip: what effGetChunk hands out, handed back, gives the same bytes
// again.
//
// Input: byte 0 chooses the kind (bit 0: bank) and what follows the load (bit 1: switch to the
// preset (byte 0 >> 2) % 8, an index that may be out of range); the rest is the chunk.
#include "BankNames.h"
#include "FuzzCheck.h"
#include "PluginChecks.h"
#include "PluginUnderTest.h"

#include "IEffectVST.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
constexpr int32_t kFrames = 64;

bool ProcessIsFinite(AEffect* effect)
{
    std::vector<double> in(2 * kFrames), out(2 * kFrames, 0.0);
    for (int32_t i = 0; i < kFrames; ++i)
        in[i] = in[kFrames + i] = std::sin(0.1 * i);
    double* inputs[4] = {in.data(), in.data() + kFrames, nullptr, nullptr};
    double* outputs[2] = {out.data(), out.data() + kFrames};
    effect->processDoubleReplacing(effect, inputs, outputs, kFrames);
    for (double v : out)
        if (!std::isfinite(v))
            return false;
    return true;
}

// Save, load, save again: the same bytes. A bank holding an empty preset name after a named one
// changes once on reading (the empty name takes the one before it) and is stable from then on.
void CheckRoundTrip(AEffect* effect, bool isBank)
{
    const bool exact = !isBank || BankNamesRoundTrip(*IEffectVST::FromEffect(effect)->Plugin());
    std::vector<uint8_t> saved = GetChunkBytes(effect, isBank);
    FUZZ_CHECK(!saved.empty());
    FUZZ_CHECK(SetChunkBytes(effect, isBank, saved) == 1);
    std::vector<uint8_t> again = GetChunkBytes(effect, isBank);
    if (!exact)
    {
        saved = again;
        FUZZ_CHECK(SetChunkBytes(effect, isBank, saved) == 1);
        again = GetChunkBytes(effect, isBank);
    }
    FUZZ_CHECK(again == saved);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    const bool isBank = (mode & 1) != 0;
    const std::vector<uint8_t> chunk(data + 1, data + size);

    AEffect* effect = CreatePluginUnderTest(kFrames);
    FUZZ_CHECK(effect != nullptr);

    const std::vector<uint8_t> bankBefore = GetChunkBytes(effect, true);
    const std::vector<uint8_t> programBefore = GetChunkBytes(effect, false);
    const intptr_t loaded = SetChunkBytes(effect, isBank, chunk);
    FUZZ_CHECK(loaded == 0 || loaded == 1);
    // A refused chunk changes nothing: every preset, name and value as before.
    if (loaded == 0)
    {
        FUZZ_CHECK(GetChunkBytes(effect, true) == bankBefore);
        FUZZ_CHECK(GetChunkBytes(effect, false) == programBefore);
    }
    if (mode & 2)
        Dispatch(effect, effSetProgram, 0, (mode >> 2) % 8);

    FUZZ_CHECK(ParametersAreSane(effect));
    FUZZ_CHECK(TextsAreSane(effect));
    FUZZ_CHECK(ProcessIsFinite(effect));
    CheckRoundTrip(effect, false);
    CheckRoundTrip(effect, true);
    FUZZ_CHECK(ParametersAreSane(effect));

    ClosePluginUnderTest(effect);
    return 0;
}
