// The module's one export, clap_entry: the plug-in factory with the effect's descriptor, and the
// preset-discovery factory through which hosts list the factory presets by name. Built into the
// plug-in module only.
#include "ClapPlugin.h"

#include "EffectFactory.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#if defined(_WIN32)
#define MODULE_EXPORT __declspec(dllexport)
#else
#define MODULE_EXPORT __attribute__((visibility("default")))
#endif

namespace
{
const clap_plugin_descriptor_t& Descriptor()
{
    static const clap_plugin_descriptor_t descriptor = []
    {
        const EffectDescription& d = DescribeEffect();
        clap_plugin_descriptor_t result{};
        result.clap_version = CLAP_VERSION;
        result.id = d.clapId;
        result.name = d.name;
        result.vendor = d.vendor;
        result.url = d.url;
        result.manual_url = "";
        result.support_url = "";
        result.version = d.version;
        result.description = d.summary;
        result.features = d.clapFeatures;
        return result;
    }();
    return descriptor;
}

// ---- Plug-in factory ----------------------------------------------------------------------------

const clap_plugin_factory_t kPluginFactory = {
    [](const clap_plugin_factory_t*) -> uint32_t { return 1; },
    [](const clap_plugin_factory_t*, uint32_t index) -> const clap_plugin_descriptor_t*
    { return index == 0 ? &Descriptor() : nullptr; },
    [](const clap_plugin_factory_t*, const clap_host_t* host, const char* id) -> const clap_plugin_t*
    {
        if (!host || !id || std::strcmp(id, Descriptor().id) != 0 ||
            !clap_version_is_compatible(host->clap_version))
            return nullptr;
        ClapPlugin* plugin = ClapPlugin::Create(host, &Descriptor());
        return plugin ? plugin->Record() : nullptr;
    },
};

// ---- Preset discovery ---------------------------------------------------------------------------

const clap_preset_discovery_provider_descriptor_t& ProviderDescriptor()
{
    static const clap_preset_discovery_provider_descriptor_t descriptor = []
    {
        static const std::string id = std::string(DescribeEffect().clapId) + ".factory-presets";
        static const std::string name = std::string(DescribeEffect().name) + " factory presets";
        return clap_preset_discovery_provider_descriptor_t{CLAP_VERSION, id.c_str(), name.c_str(),
                                                           DescribeEffect().vendor};
    }();
    return descriptor;
}

struct PresetProvider
{
    clap_preset_discovery_provider_t record{};
    const clap_preset_discovery_indexer_t* indexer = nullptr;
    std::vector<std::string> names; // the effect's presets, in index order
};

PresetProvider& Provider(const clap_preset_discovery_provider_t* provider)
{
    return *static_cast<PresetProvider*>(provider->provider_data);
}

bool ProviderInit(const clap_preset_discovery_provider_t* provider)
{
    PresetProvider& self = Provider(provider);
    try
    {
        // The names come from the effect itself, so the list is the one the plug-in loads.
        std::unique_ptr<IEffectBase> effect(CreateEffect());
        if (!effect)
            return false;
        effect->FillUndefinedPresets(effect->PresetCount());
        for (int32_t i = 0; i < effect->PresetCount(); ++i)
            self.names.emplace_back(effect->PresetName(i));
    }
    catch (...)
    {
        return false;
    }
    clap_preset_discovery_location_t location{};
    location.flags = CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT;
    location.name = DescribeEffect().name;
    location.kind = CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN;
    location.location = nullptr;
    return self.indexer->declare_location && self.indexer->declare_location(self.indexer, &location);
}

bool ProviderMetadata(const clap_preset_discovery_provider_t* provider, uint32_t kind, const char*,
                      const clap_preset_discovery_metadata_receiver_t* receiver)
{
    PresetProvider& self = Provider(provider);
    if (kind != CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN || !receiver || !receiver->begin_preset)
        return false;
    const clap_universal_plugin_id_t pluginId = {"clap", DescribeEffect().clapId};
    for (size_t i = 0; i < self.names.size(); ++i)
    {
        char key[24];
        std::snprintf(key, sizeof key, "%zu", i);
        if (!receiver->begin_preset(receiver, self.names[i].c_str(), key))
            return true; // the host wants no more
        if (receiver->add_plugin_id)
            receiver->add_plugin_id(receiver, &pluginId);
        if (receiver->set_flags)
            receiver->set_flags(receiver, CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT);
        if (receiver->add_creator)
            receiver->add_creator(receiver, DescribeEffect().vendor);
    }
    return true;
}

const clap_preset_discovery_provider_t* CreateProvider(const clap_preset_discovery_factory_t*,
                                                       const clap_preset_discovery_indexer_t* indexer,
                                                       const char* id)
{
    if (!indexer || !id || std::strcmp(id, ProviderDescriptor().id) != 0)
        return nullptr;
    try
    {
        auto* provider = new PresetProvider();
        provider->indexer = indexer;
        provider->record.desc = &ProviderDescriptor();
        provider->record.provider_data = provider;
        provider->record.init = [](const clap_preset_discovery_provider_t* p)
        {
            try
            {
                return ProviderInit(p);
            }
            catch (...)
            {
                return false;
            }
        };
        provider->record.destroy = [](const clap_preset_discovery_provider_t* p) { delete &Provider(p); };
        provider->record.get_metadata = [](const clap_preset_discovery_provider_t* p, uint32_t kind,
                                           const char* location,
                                           const clap_preset_discovery_metadata_receiver_t* receiver)
        {
            try
            {
                return ProviderMetadata(p, kind, location, receiver);
            }
            catch (...)
            {
                return false;
            }
        };
        provider->record.get_extension = [](const clap_preset_discovery_provider_t*,
                                            const char*) -> const void* { return nullptr; };
        return &provider->record;
    }
    catch (...)
    {
        return nullptr;
    }
}

const clap_preset_discovery_factory_t kPresetFactory = {
    [](const clap_preset_discovery_factory_t*) -> uint32_t { return 1; },
    [](const clap_preset_discovery_factory_t*,
       uint32_t index) -> const clap_preset_discovery_provider_descriptor_t*
    { return index == 0 ? &ProviderDescriptor() : nullptr; },
    CreateProvider,
};

// ---- Entry --------------------------------------------------------------------------------------

std::atomic<int32_t> initCount{0};

bool EntryInit(const char*)
{
    ++initCount;
    return true;
}

void EntryDeinit()
{
    --initCount;
}

const void* EntryFactory(const char* id)
{
    if (!id)
        return nullptr;
    if (std::strcmp(id, CLAP_PLUGIN_FACTORY_ID) == 0)
        return &kPluginFactory;
    if (std::strcmp(id, CLAP_PRESET_DISCOVERY_FACTORY_ID) == 0 ||
        std::strcmp(id, CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT) == 0)
        return &kPresetFactory;
    return nullptr;
}
} // namespace

extern "C" MODULE_EXPORT const clap_plugin_entry_t clap_entry = {CLAP_VERSION, EntryInit, EntryDeinit,
                                                                 EntryFactory};
