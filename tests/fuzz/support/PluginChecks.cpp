#include "PluginChecks.h"

#include "IEffectVST.h"
#include "PluginUnderTest.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// Larger than any text the plug-in may write, with a guard byte pattern behind the part it may use:
// a text that runs on past its record shows up as a changed guard.
constexpr size_t kTextRoom = 512;
constexpr uint8_t kGuard = 0xA5;

bool TextFits(const char* what, int32_t index, const uint8_t* buffer, size_t limit)
{
    const void* zero = std::memchr(buffer, 0, limit);
    if (!zero)
    {
        std::fprintf(stderr, "%s %d: no terminating zero within %zu bytes\n", what, index, limit);
        return false;
    }
    for (size_t i = limit; i < kTextRoom; ++i)
        if (buffer[i] != kGuard)
        {
            std::fprintf(stderr, "%s %d: wrote past %zu bytes\n", what, index, limit);
            return false;
        }
    return true;
}
} // namespace

bool ParametersAreSane(AEffect* effect)
{
    const IEffectBase* plugin =
        IEffectVST::FromEffect(effect) ? IEffectVST::FromEffect(effect)->Plugin() : nullptr;
    if (!plugin)
        return false;
    for (int32_t i = 0; i < plugin->ParamCount(); ++i)
    {
        const IEffectParam* param = plugin->ParamAt(i);
        const double v = param->Value();
        if (!std::isfinite(v) || v < param->Min() || v > param->Max())
        {
            std::fprintf(stderr, "parameter %d: value %.17g outside %g..%g\n", i, v, param->Min(),
                         param->Max());
            return false;
        }
        const float normalized = effect->getParameter(effect, i);
        if (!std::isfinite(normalized) || normalized < 0.0f || normalized > 1.0f)
        {
            std::fprintf(stderr, "parameter %d: normalized value %.9g outside 0..1\n", i, normalized);
            return false;
        }
    }
    return true;
}

bool TextsAreSane(AEffect* effect)
{
    uint8_t buffer[kTextRoom];
    for (int32_t i = 0; i < effect->numParams; ++i)
        for (int32_t opcode : {effGetParamLabel, effGetParamDisplay, effGetParamName})
        {
            std::memset(buffer, kGuard, sizeof buffer);
            Dispatch(effect, opcode, i, 0, buffer);
            if (!TextFits("parameter text", i, buffer, 32))
                return false;
        }
    for (int32_t i = 0; i < effect->numPrograms; ++i)
    {
        std::memset(buffer, kGuard, sizeof buffer);
        Dispatch(effect, effGetProgramNameIndexed, i, 0, buffer);
        if (!TextFits("preset name", i, buffer, 256))
            return false;
    }
    std::memset(buffer, kGuard, sizeof buffer);
    Dispatch(effect, effGetProgramName, 0, 0, buffer);
    return TextFits("current preset name", -1, buffer, 256);
}

std::vector<uint8_t> GetChunkBytes(AEffect* effect, bool isBank)
{
    void* data = nullptr;
    const intptr_t size = Dispatch(effect, effGetChunk, isBank ? 0 : 1, 0, &data);
    if (size <= 0 || !data)
        return {};
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

intptr_t SetChunkBytes(AEffect* effect, bool isBank, const std::vector<uint8_t>& bytes)
{
    // A copy of its own, as a host hands over bytes it keeps in its project, not the plug-in's buffer.
    // An empty chunk still comes with a valid pointer.
    std::vector<uint8_t> copy = bytes;
    uint8_t none = 0;
    return Dispatch(effect, effSetChunk, isBank ? 0 : 1, static_cast<intptr_t>(copy.size()),
                    copy.empty() ? &none : copy.data());
}
