#include "ClapPresetIndex.h"

#include <algorithm>

namespace host
{
namespace
{
constexpr size_t kMaxPresets = 4096;
constexpr uint32_t kMaxProviders = 16;

struct Indexing
{
    ClapPresetIndex index;
    bool pluginLocation = false; // the provider being asked declared one
};

Indexing& From(const clap_preset_discovery_indexer_t* indexer)
{
    return *static_cast<Indexing*>(indexer->indexer_data);
}

Indexing& From(const clap_preset_discovery_metadata_receiver_t* receiver)
{
    return *static_cast<Indexing*>(receiver->receiver_data);
}

ClapPreset* Current(const clap_preset_discovery_metadata_receiver_t* receiver)
{
    std::vector<ClapPreset>& presets = From(receiver).index.presets;
    return presets.empty() ? nullptr : &presets.back();
}
} // namespace

ClapPresetIndex DiscoverPresets(const ClapModule& module)
{
    Indexing found;
    const void* table = module.Factory(CLAP_PRESET_DISCOVERY_FACTORY_ID);
    if (!table)
        table = module.Factory(CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT); // a module built on the draft
    const auto* factory = static_cast<const clap_preset_discovery_factory_t*>(table);
    if (!factory || !factory->count || !factory->get_descriptor || !factory->create)
        return {};
    clap_preset_discovery_indexer_t indexer{};
    indexer.clap_version = CLAP_VERSION;
    indexer.name = "gravlen-host";
    indexer.vendor = "Tessavoryworks";
    indexer.url = "";
    indexer.version = "1";
    indexer.indexer_data = &found;
    indexer.declare_filetype = [](const clap_preset_discovery_indexer_t*,
                                  const clap_preset_discovery_filetype_t*) { return true; };
    indexer.declare_location =
        [](const clap_preset_discovery_indexer_t* i, const clap_preset_discovery_location_t* l)
    {
        if (!l)
            return false;
        From(i).index.locations.push_back({l->flags, l->kind, l->location != nullptr});
        From(i).pluginLocation |= l->kind == CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN;
        return true;
    };
    indexer.declare_soundpack = [](const clap_preset_discovery_indexer_t*,
                                   const clap_preset_discovery_soundpack_t*) { return true; };
    indexer.get_extension = [](const clap_preset_discovery_indexer_t*, const char*) -> const void*
    { return nullptr; };

    clap_preset_discovery_metadata_receiver_t receiver{};
    receiver.receiver_data = &found;
    receiver.on_error = [](const clap_preset_discovery_metadata_receiver_t*, int32_t, const char*) {};
    receiver.begin_preset =
        [](const clap_preset_discovery_metadata_receiver_t* r, const char* name, const char* key)
    {
        std::vector<ClapPreset>& presets = From(r).index.presets;
        presets.push_back({name ? name : "", key ? key : "", "", 0});
        return presets.size() < kMaxPresets;
    };
    receiver.add_plugin_id =
        [](const clap_preset_discovery_metadata_receiver_t* r, const clap_universal_plugin_id_t* id)
    {
        ClapPreset* preset = Current(r);
        if (preset && id && id->abi && id->id && preset->pluginId.empty())
            preset->pluginId = std::string(id->abi) + ":" + id->id;
    };
    receiver.set_soundpack_id = [](const clap_preset_discovery_metadata_receiver_t*, const char*) {};
    receiver.set_flags = [](const clap_preset_discovery_metadata_receiver_t* r, uint32_t flags)
    {
        if (ClapPreset* preset = Current(r))
            preset->flags = flags;
    };
    receiver.add_creator = [](const clap_preset_discovery_metadata_receiver_t*, const char*) {};
    receiver.set_description = [](const clap_preset_discovery_metadata_receiver_t*, const char*) {};
    receiver.set_timestamps = [](const clap_preset_discovery_metadata_receiver_t*, clap_timestamp,
                                 clap_timestamp) {};
    receiver.add_feature = [](const clap_preset_discovery_metadata_receiver_t*, const char*) {};
    receiver.add_extra_info = [](const clap_preset_discovery_metadata_receiver_t*, const char*, const char*) {
    };

    for (uint32_t p = 0; p < std::min(factory->count(factory), kMaxProviders); ++p)
    {
        const clap_preset_discovery_provider_descriptor_t* descriptor = factory->get_descriptor(factory, p);
        if (!descriptor || !descriptor->id)
            continue;
        const clap_preset_discovery_provider_t* provider = factory->create(factory, &indexer, descriptor->id);
        if (!provider)
            continue;
        found.pluginLocation = false;
        if (provider->init(provider) && found.pluginLocation)
            provider->get_metadata(provider, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, &receiver);
        provider->destroy(provider);
    }
    return found.index;
}

clap_event_param_value_t ParamValueEvent(uint32_t time, clap_id id, double value, void* cookie)
{
    clap_event_param_value_t event{};
    event.header = {sizeof event, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
    event.param_id = id;
    event.cookie = cookie;
    event.note_id = -1;
    event.port_index = event.channel = event.key = -1;
    event.value = value;
    return event;
}

} // namespace host
