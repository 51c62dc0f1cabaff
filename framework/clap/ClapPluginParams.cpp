// The params extension: the parameter table as CLAP describes it, value texts as the VST 2 build
// shows them, and flush.
#include "ClapPlugin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

int32_t ClapPlugin::IndexOfIdInTable(clap_id id) const
{
    for (int32_t i = 0; i < description.parameterCount; ++i)
        if (description.parameters[i].id == id)
            return i;
    return -1;
}

bool ClapPlugin::ReadParamValueEvent(const clap_event_header_t* header, int32_t* index, double* value) const
{
    if (!header || header->space_id != CLAP_CORE_EVENT_SPACE_ID || header->type != CLAP_EVENT_PARAM_VALUE ||
        header->size < sizeof(clap_event_param_value_t))
        return false;
    const auto* event = reinterpret_cast<const clap_event_param_value_t*>(header);
    *index = IndexOfId(event->param_id);
    *value = event->value;
    return *index >= 0 && std::isfinite(event->value);
}

uint32_t ClapPlugin::ParamCount() const
{
    return static_cast<uint32_t>(std::min(effect->ParamCount(), description.parameterCount));
}

bool ClapPlugin::ParamInfo(uint32_t index, clap_param_info_t* info) const
{
    ExpectMainThread();
    if (!info || index >= ParamCount())
        return false;
    const ParameterDescription& row = description.parameters[index];
    const IEffectParam& param = *effect->ParamAt(static_cast<int32_t>(index));
    *info = clap_param_info_t{};
    info->id = row.id;
    info->flags = 0;
    if (row.flags & kParameterAutomatable)
        info->flags |= CLAP_PARAM_IS_AUTOMATABLE;
    if (row.flags & kParameterStepped)
        info->flags |= CLAP_PARAM_IS_STEPPED;
    if (row.flags & kParameterIsBypass)
        info->flags |= CLAP_PARAM_IS_BYPASS | CLAP_PARAM_IS_STEPPED;
    info->cookie = nullptr;
    std::snprintf(info->name, sizeof info->name, "%s", param.Name());
    info->module[0] = '\0';
    info->min_value = param.Min();
    info->max_value = param.Max();
    info->default_value = row.defaultValue;
    return true;
}

bool ClapPlugin::ParamValue(clap_id id, double* value) const
{
    ExpectMainThread();
    const int32_t index = IndexOfId(id);
    if (index < 0 || !value)
        return false;
    // Changes that came with the last blocks wait in their pending slots for a thread that takes
    // the plug-in lock; the main thread may, so they are the values the host reads back.
    effect->ApplyHostParameterChanges();
    *value = effect->ParamAt(index)->Value();
    return true;
}

bool ClapPlugin::ValueToText(clap_id id, double value, char* text, uint32_t capacity) const
{
    ExpectMainThread();
    const int32_t index = IndexOfId(id);
    if (index < 0 || !text || capacity == 0 || !std::isfinite(value))
        return false;
    const IEffectParam& param = *effect->ParamAt(index);
    // The VST 2 display and its unit label, as one text: "40 %", "-3.5 dB", or a display text
    // ("on") alone.
    const ParamText shown = param.FormatValue(value, false, true);
    const bool named = param.DisplayTextCount() > 0 &&
                       param.DisplayTextFor(static_cast<int32_t>(std::floor(value + 0.5)))[0] != '\0';
    const char* label = named ? "" : param.Label();
    const int written = std::snprintf(text, capacity, label[0] ? "%s %s" : "%s", shown.Get(), label);
    return written >= 0;
}

bool ClapPlugin::TextToValue(clap_id id, const char* text, double* value) const
{
    ExpectMainThread();
    const int32_t index = IndexOfId(id);
    if (index < 0 || !text || !value)
        return false;
    const IEffectParam& param = *effect->ParamAt(index);
    double v = 0.0;
    if (!param.ValueFromText(text, &v))
        return false;
    *value = std::clamp(v, param.Min(), param.Max());
    return true;
}

void ClapPlugin::Flush(const clap_input_events_t* in, const clap_output_events_t* out)
{
    if (active)
        ExpectAudioThread();
    else
        ExpectMainThread();
    if (processing)
        return; // the host must not flush while it processes
    PushEditorEvents(out);
    const uint32_t count = in && in->size ? in->size(in) : 0;
    for (uint32_t e = 0; e < count; ++e)
    {
        int32_t index = -1;
        double value = 0.0;
        // A real value, limited and stepped as a change inside a block is.
        if (ReadParamValueEvent(in->get(in, e), &index, &value))
            effect->SetParameterValueFromHost(index, value);
    }
}
