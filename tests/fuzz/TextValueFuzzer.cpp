// Text that becomes a parameter value: the strict decimal reader, effString2Parameter for every
// parameter (and indices outside the range), the editor's entry box conversion (the box's text,
// at most 31 characters, to a real value and on to the normalized value a control receives), and
// the value texts made from arbitrary numbers.
// Whatever the text, a number read is finite, the reader never looks past the text, and every
// parameter ends finite and inside its range with a value text that fits its 32-byte record.
//
// Input: the text (cut at the first zero byte, as a host's C string would be). The same bytes,
// when there are at least 8 of them, also give a double and a float for the value texts.
#include "FuzzCheck.h"
#include "PluginChecks.h"
#include "PluginUnderTest.h"

#include "DecimalText.h"
#include "IEffectVST.h"

#include "EntryLogic.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace
{
// One instance for the whole run: the properties checked hold whatever earlier inputs did to it.
AEffect* Instance()
{
    static AEffect* effect = CreatePluginUnderTest(64);
    return effect;
}

void CheckDecimalReaders(const std::string& text)
{
    const char* begin = text.c_str();
    double value = -1.0;
    const char* end = nullptr;
    const bool found = ReadLeadingDecimal(begin, &value, &end);
    FUZZ_CHECK(std::isfinite(value));
    FUZZ_CHECK(end >= begin && end <= begin + text.size());
    if (!found)
    {
        FUZZ_CHECK(value == 0.0);
        FUZZ_CHECK(end == begin);
    }

    double whole = -1.0;
    const bool parsed = ParseDecimalText(begin, &whole);
    FUZZ_CHECK(std::isfinite(whole));
    if (parsed)
    {
        // The whole text is a number, so the leading number is that same number.
        FUZZ_CHECK(found);
        FUZZ_CHECK(std::memcmp(&whole, &value, sizeof value) == 0);
    }
}

// What the window does when a typed value is committed: the text's value, normalized for the
// control, which hands it to the plug-in. Checked on a copy of each parameter's definition so the
// shared instance is not changed behind the adapter's back.
void CheckEntryConversion(AEffect* effect, const std::string& text)
{
    const std::string boxText = text.substr(0, 31);
    const IEffectBase* plugin = IEffectVST::FromEffect(effect)->Plugin();
    for (int32_t i = 0; i < plugin->ParamCount(); ++i)
    {
        const IEffectParam* param = plugin->ParamAt(i);
        const double value = EntryTextToValue(*param, boxText.c_str());
        FUZZ_CHECK(std::isfinite(value));
        const double normalized = param->ToNormalized(value);
        FUZZ_CHECK(std::isfinite(normalized) && normalized >= 0.0 && normalized <= 1.0);
        const double real = param->FromNormalized(normalized);
        FUZZ_CHECK(std::isfinite(real) && real >= param->Min() && real <= param->Max());
    }
}

void CheckValueTexts(AEffect* effect, const uint8_t* data, size_t size)
{
    if (size < 8)
        return;
    double d = 0.0;
    float f = 0.0f;
    std::memcpy(&d, data, sizeof d);
    std::memcpy(&f, data, sizeof f);
    const IEffectBase* plugin = IEffectVST::FromEffect(effect)->Plugin();
    for (int32_t i = 0; i < plugin->ParamCount(); ++i)
    {
        const IEffectParam* param = plugin->ParamAt(i);
        for (bool normalized : {false, true})
            for (bool useDisplayTexts : {false, true})
            {
                const ParamText text = param->FormatValue(d, normalized, useDisplayTexts);
                FUZZ_CHECK(std::memchr(text.text, 0, sizeof text.text) != nullptr);
            }
        // The host's way to the same texts: effVendorSpecific 7 with the value as opt. A value
        // that is no number has no text, and the host's buffer is left as it was.
        char buffer[256];
        std::memset(buffer, 0x5A, sizeof buffer);
        FUZZ_CHECK(Dispatch(effect, effVendorSpecific, 7, i, buffer, f) == 0xBEEF);
        if (std::isfinite(f))
            FUZZ_CHECK(std::memchr(buffer, 0, 32) != nullptr);
        else
            FUZZ_CHECK(buffer[0] == 0x5A && buffer[31] == 0x5A);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AEffect* effect = Instance();
    FUZZ_CHECK(effect != nullptr);
    const std::string text(reinterpret_cast<const char*>(data),
                           strnlen(reinterpret_cast<const char*>(data), size));

    CheckDecimalReaders(text);

    for (int32_t i = -1; i <= effect->numParams; ++i)
    {
        const intptr_t answer = Dispatch(effect, effString2Parameter, i, 0, const_cast<char*>(text.c_str()));
        const bool inRange = i >= 0 && i < effect->numParams;
        FUZZ_CHECK(inRange ? (answer == 0 || answer == 1) : answer == 0);
    }
    FUZZ_CHECK(ParametersAreSane(effect));
    FUZZ_CHECK(TextsAreSane(effect));

    CheckEntryConversion(effect, text);
    CheckValueTexts(effect, data, size);
    return 0;
}
