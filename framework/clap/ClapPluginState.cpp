// The state extension (the VST 2 program chunk, byte for byte) and the factory presets through
// preset-load.
#include "ClapPlugin.h"

#include "EffectState.h"
#include "StateChunk.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
// A state is a few dozen bytes; a stream that goes on past this is not one of ours.
constexpr int64_t kMaxStateBytes = 1 << 20;
} // namespace

bool ClapPlugin::SaveState(const clap_ostream_t* stream)
{
    ExpectMainThread();
    if (!stream || !stream->write)
        return false;
    effect->ApplyHostParameterChanges(); // the values the last blocks' changes left
    StateChunk chunk;
    if (!SaveProgramState(*effect, chunk))
        return false;
    const uint8_t* bytes = chunk.Bytes();
    int64_t left = chunk.Size();
    while (left > 0)
    {
        const int64_t written = stream->write(stream, bytes, static_cast<uint64_t>(left));
        if (written <= 0 || written > left)
            return false;
        bytes += written;
        left -= written;
    }
    return true;
}

bool ClapPlugin::LoadState(const clap_istream_t* stream)
{
    ExpectMainThread();
    if (!stream || !stream->read)
        return false;
    std::vector<uint8_t> bytes;
    try
    {
        uint8_t buffer[4096];
        for (;;)
        {
            const int64_t got = stream->read(stream, buffer, sizeof buffer);
            if (got < 0 || got > static_cast<int64_t>(sizeof buffer))
                return false;
            if (got == 0)
                break;
            bytes.insert(bytes.end(), buffer, buffer + got);
            if (static_cast<int64_t>(bytes.size()) > kMaxStateBytes)
                return false;
        }
    }
    catch (...)
    {
        return false;
    }
    StateChunk chunk;
    chunk.ResizeZeroed(static_cast<int32_t>(bytes.size()));
    if (chunk.Size() != static_cast<int32_t>(bytes.size()))
        return false;
    if (!bytes.empty())
        std::memcpy(chunk.Data(), bytes.data(), bytes.size());
    if (!LoadProgramState(*effect, chunk)) // taken whole, by the audio side too, or refused unchanged
        return false;
    TellHostValuesChanged();
    return true;
}

bool ClapPlugin::LoadPresetFromLocation(uint32_t kind, const char* location, const char* loadKey)
{
    ExpectMainThread();
    auto refuse = [&](const char* why)
    {
        ReportPreset(false, kind, location, loadKey, why);
        return false;
    };
    // The presets live inside the plug-in: the key is the preset's index.
    if (kind != CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN || !loadKey || !*loadKey)
        return refuse("the presets are inside the plug-in");
    char* end = nullptr;
    const long index = std::strtol(loadKey, &end, 10);
    if (*end != '\0' || index < 0 || index >= effect->PresetCount())
        return refuse("no such preset");
    // The switch lets go of the plug-in lock before it returns: the host hears of it outside.
    if (!effect->SwitchPreset(static_cast<int32_t>(index)))
        return refuse("the preset could not be loaded");
    TellHostValuesChanged();
    ReportPreset(true, kind, location, loadKey, nullptr);
    return true;
}
