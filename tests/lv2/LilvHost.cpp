#include "LilvHost.h"
#include "EffectFactory.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace
{
// Guards the URI list in both Map and Unmap, as a plug-in may call either from a thread of its
// own.
std::mutex uridMutex;

LV2_URID MapUri(LV2_URID_Map_Handle handle, const char* uri)
{
    return static_cast<UridTable*>(handle)->Map(uri);
}

const char* UnmapUrid(LV2_URID_Unmap_Handle handle, LV2_URID urid)
{
    return static_cast<UridTable*>(handle)->Unmap(urid);
}
} // namespace

// Both feature structs carry this table's address as their handle, so the table must stay where it
// was built: a copy's callbacks would still reach the original.
UridTable::UridTable() : map{this, MapUri}, unmap{this, UnmapUrid} {}

LV2_URID UridTable::Map(const char* uri)
{
    std::lock_guard<std::mutex> guard(uridMutex);
    // A URID is the list index plus one, since 0 is reserved in LV2 for "no URID". The first URI
    // mapped gets 1, the second 2, and mapping the first again returns 1. Entries are never
    // removed or reordered, which keeps the numbers stable.
    for (size_t i = 0; i < uris.size(); ++i)
        if (uris[i] == uri)
            return static_cast<LV2_URID>(i + 1);
    uris.emplace_back(uri);
    return static_cast<LV2_URID>(uris.size());
}

const char* UridTable::Unmap(LV2_URID urid) const
{
    std::lock_guard<std::mutex> guard(uridMutex);
    return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
}

UridTable& Urids()
{
    static UridTable table;
    return table;
}

Lv2World::Lv2World() : world(lilv_world_new())
{
    LilvNode* bundle = lilv_new_uri(world, GRAVLEN_LV2_BUNDLE_URI);
    lilv_world_load_bundle(world, bundle);
    lilv_node_free(bundle);
    LilvNode* uri = lilv_new_uri(world, DescribeEffect().lv2Uri);
    plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    lilv_node_free(uri);
    for (const auto& preset : Presets())
    {
        LilvNode* node = lilv_new_uri(world, preset.first.c_str());
        lilv_world_load_resource(world, node);
        lilv_node_free(node);
    }
}

Lv2World::~Lv2World()
{
    lilv_world_free(world);
}

std::vector<std::pair<std::string, std::string>> Lv2World::Presets() const
{
    std::vector<std::pair<std::string, std::string>> result;
    if (!plugin)
        return result;
    LilvNode* presetClass = lilv_new_uri(world, LV2_PRESETS__Preset);
    LilvNode* label = lilv_new_uri(world, LILV_NS_RDFS "label");
    LilvNodes* presets = lilv_plugin_get_related(plugin, presetClass);
    LILV_FOREACH(nodes, i, presets)
    {
        const LilvNode* preset = lilv_nodes_get(presets, i);
        // The label may sit in the preset's own data file, so that is loaded before the lookup. A
        // preset without a label is listed with an empty one.
        lilv_world_load_resource(world, preset);
        LilvNode* name = lilv_world_get(world, preset, label, nullptr);
        result.emplace_back(lilv_node_as_uri(preset), name ? lilv_node_as_string(name) : "");
        lilv_node_free(name);
    }
    lilv_nodes_free(presets);
    lilv_node_free(label);
    lilv_node_free(presetClass);
    return result;
}

Lv2Host::Lv2Host(const Lv2World& w, double sampleRate, int32_t block, bool withMap)
    : world(w), maxBlock(block), optionBlock(block)
{
    const LilvPlugin* plugin = world.Plugin();
    const uint32_t ports = lilv_plugin_get_num_ports(plugin);
    controls.assign(ports, 0.0f);
    std::vector<float> defaults(ports);
    lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
    for (uint32_t i = 0; i < ports; ++i)
        controls[i] = std::isnan(defaults[i]) ? 0.0f : defaults[i];
    audio.assign(4, std::vector<float>(static_cast<size_t>(maxBlock)));

    if (withMap)
    {
        mapFeature = {LV2_URID__map, Urids().MapFeatureData()};
        options[0] = {LV2_OPTIONS_INSTANCE,
                      0,
                      Urids().Map(LV2_BUF_SIZE__maxBlockLength),
                      sizeof(int32_t),
                      Urids().Map(LV2_ATOM__Int),
                      &optionBlock};
        optionsFeature = {LV2_OPTIONS__options, options};
        featureList = {&mapFeature, &optionsFeature};
    }
    featureList.push_back(nullptr);
    instance = lilv_plugin_instantiate(plugin, sampleRate, featureList.data());
    if (!instance)
        return;
    // Audio ports are connected per block (RunBlock); until then, and the key for good unless a
    // block brings one, they hold no buffer.
    LilvNode* audioClass = lilv_new_uri(world.World(), LV2_CORE__AudioPort);
    for (uint32_t i = 0; i < ports; ++i)
    {
        const bool isAudio = lilv_port_is_a(plugin, lilv_plugin_get_port_by_index(plugin, i), audioClass);
        lilv_instance_connect_port(instance, i, isAudio ? nullptr : &controls[i]);
    }
    lilv_node_free(audioClass);
    keyPorts[0] = PortIndex("sc_l");
    keyPorts[1] = PortIndex("sc_r");
    lilv_instance_activate(instance);
}

Lv2Host::~Lv2Host()
{
    if (instance)
    {
        lilv_instance_deactivate(instance);
        lilv_instance_free(instance);
    }
}

void Lv2Host::Deactivate()
{
    lilv_instance_deactivate(instance);
}

void Lv2Host::Activate()
{
    lilv_instance_activate(instance);
}

// An unknown symbol gives UINT32_MAX, which makes at() throw in SetControl and Control, while the
// state callbacks test for it.
uint32_t Lv2Host::PortIndex(const char* symbol) const
{
    LilvNode* node = lilv_new_string(world.World(), symbol);
    const LilvPort* port = lilv_plugin_get_port_by_symbol(world.Plugin(), node);
    lilv_node_free(node);
    return port ? lilv_port_get_index(world.Plugin(), port) : UINT32_MAX;
}

void Lv2Host::SetControl(const char* symbol, float value)
{
    controls.at(PortIndex(symbol)) = value;
}

float Lv2Host::Control(const char* symbol) const
{
    return controls.at(PortIndex(symbol));
}

void Lv2Host::DisconnectControls()
{
    for (uint32_t i = 4; i < controls.size(); ++i)
        if (i != keyPorts[0] && i != keyPorts[1])
            lilv_instance_connect_port(instance, i, nullptr);
}

void Lv2Host::RunBlock(const float* left, const float* right, float* outLeft, float* outRight,
                       uint32_t frames, const float* keyLeft, const float* keyRight)
{
    lilv_instance_connect_port(instance, 0, const_cast<float*>(left));
    lilv_instance_connect_port(instance, 1, const_cast<float*>(right));
    lilv_instance_connect_port(instance, 2, outLeft);
    lilv_instance_connect_port(instance, 3, outRight);
    if (keyPorts[0] != UINT32_MAX)
        lilv_instance_connect_port(instance, keyPorts[0], const_cast<float*>(keyLeft));
    if (keyPorts[1] != UINT32_MAX)
        lilv_instance_connect_port(instance, keyPorts[1], const_cast<float*>(keyRight));
    lilv_instance_run(instance, frames);
}

std::vector<float> Lv2Host::Render(const std::vector<float>& input, int32_t block)
{
    const size_t frames = input.size() / 2;
    std::vector<float> output(input.size());
    // The last block may be short: 1000 frames at block 256 run as 256, 256, 256 and 232. The
    // block must be above zero or start would never advance.
    for (size_t start = 0; start < frames; start += static_cast<size_t>(block))
    {
        const size_t count = std::min(frames - start, static_cast<size_t>(block));
        std::vector<float> l(count), r(count), ol(count), or_(count);
        for (size_t i = 0; i < count; ++i)
        {
            l[i] = input[2 * (start + i)];
            r[i] = input[2 * (start + i) + 1];
        }
        RunBlock(l.data(), r.data(), ol.data(), or_.data(), static_cast<uint32_t>(count));
        for (size_t i = 0; i < count; ++i)
        {
            output[2 * (start + i)] = ol[i];
            output[2 * (start + i) + 1] = or_[i];
        }
    }
    return output;
}

const void* Lv2Host::GetPortValue(const char* symbol, void* self, uint32_t* size, uint32_t* type)
{
    Lv2Host* host = static_cast<Lv2Host*>(self);
    const uint32_t index = host->PortIndex(symbol);
    if (index == UINT32_MAX)
        return nullptr;
    *size = sizeof(float);
    *type = Urids().Map(LV2_ATOM__Float);
    return &host->controls[index];
}

void Lv2Host::SetPortValue(const char* symbol, void* self, const void* value, uint32_t size, uint32_t type)
{
    Lv2Host* host = static_cast<Lv2Host*>(self);
    const uint32_t index = host->PortIndex(symbol);
    // A value of another size or type, such as an 8-byte double, is skipped and the control keeps
    // its current value.
    if (index == UINT32_MAX || size != sizeof(float) || type != Urids().Map(LV2_ATOM__Float))
        return;
    std::memcpy(&host->controls[index], value, sizeof(float));
}

bool Lv2Host::LoadPreset(const std::string& uri)
{
    LilvNode* node = lilv_new_uri(world.World(), uri.c_str());
    // This finds the preset's data because the Lv2World constructor has already loaded every
    // listed preset.
    LilvState* state = lilv_state_new_from_world(world.World(), Urids().MapFeatureData(), node);
    lilv_node_free(node);
    if (!state)
        return false;
    lilv_state_restore(state, instance, SetPortValue, this, 0, featureList.data());
    lilv_state_free(state);
    return true;
}

LilvState* Lv2Host::SaveState()
{
    // The four nulls are the directories for state files, none of which are used. The caller owns
    // the result and frees it with lilv_state_free.
    return lilv_state_new_from_instance(world.Plugin(), instance, Urids().MapFeatureData(), nullptr, nullptr,
                                        nullptr, nullptr, GetPortValue, this, 0, featureList.data());
}

bool Lv2Host::RestoreState(const LilvState* state)
{
    if (!state)
        return false;
    lilv_state_restore(state, instance, SetPortValue, this, 0, featureList.data());
    return true;
}

const void* Lv2Host::Extension(const char* uri) const
{
    return lilv_instance_get_extension_data(instance, uri);
}

LV2_Handle Lv2Host::Handle() const
{
    return lilv_instance_get_handle(instance);
}

LV2_State_Status StoreStateProperty(LV2_State_Handle handle, uint32_t key, const void* value, size_t size,
                                    uint32_t type, uint32_t)
{
    const auto* bytes = static_cast<const uint8_t*>(value);
    (*static_cast<StatePropertyTable*>(handle))[key] =
        StateProperty{type, std::vector<uint8_t>(bytes, bytes + size)};
    return LV2_STATE_SUCCESS;
}

const void* RetrieveStateProperty(LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type,
                                  uint32_t* flags)
{
    const StatePropertyTable& table = *static_cast<const StatePropertyTable*>(handle);
    const auto found = table.find(key);
    if (found == table.end())
        return nullptr;
    *size = found->second.bytes.size();
    *type = found->second.type;
    *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    // A property of no bytes is still there (null would say it is missing).
    static const uint8_t kNoBytes = 0;
    return found->second.bytes.empty() ? &kNoBytes : found->second.bytes.data();
}
