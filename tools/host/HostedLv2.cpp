// An LV2 plug-in behind the hosted-plug-in interface, found and run through lilv: named by its
// URI (found on LV2_PATH) or by its bundle folder (the bundle's first plug-in). The host gives
// the features these plug-ins ask for (URID map, options with the block bounds and the rate,
// bounded block length), every control input its default, the settings and presets asked for,
// and empty event sequences. LV2 control values change per block only, so bench sends no
// changes; processing is 32-bit.
#include "CommandLine.h"
#include "HostedPlugin.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/presets/presets.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/stat.h>

namespace host
{
namespace
{

constexpr uint32_t kAtomCapacity = 8192;

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string TakeString(LilvNode* node)
{
    std::string text = node && lilv_node_as_string(node) ? lilv_node_as_string(node) : "";
    lilv_node_free(node);
    return text;
}

bool IsDirectory(const std::string& path)
{
    struct stat info = {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The URIs plug-ins map, numbered from 1, for the life of the host object (any thread).
class UridMap
{
public:
    UridMap()
    {
        mapFeature.handle = this;
        mapFeature.map = [](LV2_URID_Map_Handle handle, const char* uri)
        { return static_cast<UridMap*>(handle)->Map(uri); };
        unmapFeature.handle = this;
        unmapFeature.unmap = [](LV2_URID_Unmap_Handle handle, LV2_URID urid)
        { return static_cast<UridMap*>(handle)->Unmap(urid); };
    }
    LV2_URID Map(const char* uri)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri)
                return static_cast<LV2_URID>(i + 1);
        uris.emplace_back(uri);
        return static_cast<LV2_URID>(uris.size());
    }
    const char* Unmap(LV2_URID urid)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
    }
    LV2_URID_Map mapFeature{};
    LV2_URID_Unmap unmapFeature{};

private:
    std::mutex mutex;
    std::vector<std::string> uris;
};

struct Port
{
    enum Kind
    {
        AudioIn,
        AudioOut,
        ControlIn,
        ControlOut,
        AtomIn,
        AtomOut,
        Other
    } kind = Other;
    std::string symbol, name;
    float value = 0.0f, minimum = 0.0f, maximum = 1.0f;
};

class HostedLv2 final : public HostedPlugin
{
public:
    HostedLv2(LilvWorld* world, const LilvPlugin* plugin) : world(world), plugin(plugin) {}
    ~HostedLv2() override
    {
        Stop();
        if (instance)
            lilv_instance_free(instance);
        lilv_world_free(world);
    }

    const char* Format() const override { return "LV2"; }

    int PrintInfo() override
    {
        ReadPorts();
        std::printf("plug-in:     %s\nuri:         %s\nbundle:      %s\nclass:       %s\nauthor:      %s\n",
                    TakeString(lilv_plugin_get_name(plugin)).c_str(),
                    lilv_node_as_uri(lilv_plugin_get_uri(plugin)),
                    lilv_node_as_uri(lilv_plugin_get_bundle_uri(plugin)),
                    lilv_node_as_string(lilv_plugin_class_get_label(lilv_plugin_get_class(plugin))),
                    TakeString(lilv_plugin_get_author_name(plugin)).c_str());
        std::printf("ports:       %zu\n", ports.size());
        static const char* const kKinds[] = {"audio in", "audio out", "control in", "control out",
                                             "event in", "event out", "other"};
        for (size_t i = 0; i < ports.size(); ++i)
        {
            const Port& p = ports[i];
            std::printf("  %3zu  %-11s %-16s %-28s", i, kKinds[p.kind], p.symbol.c_str(), p.name.c_str());
            if (p.kind == Port::ControlIn)
                std::printf(" %g [%g .. %g]", p.value, p.minimum, p.maximum);
            std::printf("\n");
        }
        const std::vector<std::pair<std::string, std::string>> presets = Presets();
        std::printf("presets:     %zu\n", presets.size());
        for (size_t i = 0; i < presets.size(); ++i)
            std::printf("  %3zu  %s\n", i, presets[i].second.c_str());
        return kExitOk;
    }

    bool Configure(const HostedSetup& setup, std::string& error) override
    {
        ReadPorts();
        sampleRate = static_cast<float>(setup.sampleRate);
        minBlock = 1;
        maxBlock = setup.maxFrames;
        const LV2_URID intType = urids.Map(LV2_ATOM__Int), floatType = urids.Map(LV2_ATOM__Float);
        options = {
            {LV2_OPTIONS_INSTANCE, 0, urids.Map(LV2_BUF_SIZE__minBlockLength), sizeof(int32_t), intType,
             &minBlock},
            {LV2_OPTIONS_INSTANCE, 0, urids.Map(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t), intType,
             &maxBlock},
            {LV2_OPTIONS_INSTANCE, 0, urids.Map(LV2_BUF_SIZE__nominalBlockLength), sizeof(int32_t), intType,
             &maxBlock},
            {LV2_OPTIONS_INSTANCE, 0, urids.Map(LV2_PARAMETERS__sampleRate), sizeof(float), floatType,
             &sampleRate},
            {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
        };
        features = {{LV2_URID__map, &urids.mapFeature},
                    {LV2_URID__unmap, &urids.unmapFeature},
                    {LV2_OPTIONS__options, options.data()},
                    {LV2_BUF_SIZE__boundedBlockLength, nullptr}};
        featureList.clear();
        for (LV2_Feature& feature : features)
            featureList.push_back(&feature);
        featureList.push_back(nullptr);
        instance = lilv_plugin_instantiate(plugin, setup.sampleRate, featureList.data());
        if (!instance)
        {
            error = "the plug-in " + std::string(lilv_node_as_uri(lilv_plugin_get_uri(plugin))) +
                    " could not be instantiated (a feature it needs, or its library)";
            return false;
        }
        if (setup.program >= 0)
        {
            error = "LV2 plug-ins take --preset NAME, not --program";
            return false;
        }
        if (!setup.presetName.empty() && !LoadPreset(setup.presetName, setup.verbose, error))
            return false;
        for (const std::string& setting : setup.settings)
            if (!ApplySetting(setting, setup.skipMissingParameters, setup.verbose, error))
                return false;
        name = TakeString(lilv_plugin_get_name(plugin));
        return true;
    }
    int32_t Inputs() const override { return Count(Port::AudioIn); }
    int32_t Outputs() const override { return Count(Port::AudioOut); }
    std::string Name() override { return name; }

    bool PrepareBuffers(int32_t fileChannels, std::string& error) override
    {
        if (Outputs() == 0)
        {
            error = "the plug-in has no audio outputs";
            return false;
        }
        const size_t frames = static_cast<size_t>(maxBlock);
        audio.assign(ports.size(), {});
        atoms.assign(ports.size(), {});
        inputs.clear();
        outputs.clear();
        const LV2_URID sequence = urids.Map(LV2_ATOM__Sequence);
        for (uint32_t i = 0; i < ports.size(); ++i)
        {
            Port& p = ports[i];
            switch (p.kind)
            {
            case Port::AudioIn:
            case Port::AudioOut:
            case Port::Other:
                audio[i].assign(frames, 0.0f);
                lilv_instance_connect_port(instance, i, audio[i].data());
                if (p.kind == Port::AudioIn)
                    inputs.push_back(audio[i].data());
                if (p.kind == Port::AudioOut)
                    outputs.push_back(audio[i].data());
                break;
            case Port::ControlIn:
            case Port::ControlOut:
                lilv_instance_connect_port(instance, i, &p.value);
                break;
            case Port::AtomIn:
            case Port::AtomOut:
            {
                // 64-bit aligned: a sequence header, then room for what a plug-in writes.
                atoms[i].assign(kAtomCapacity / sizeof(uint64_t), 0);
                auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(atoms[i].data());
                seq->atom.type = p.kind == Port::AtomIn ? sequence : 0;
                seq->atom.size = p.kind == Port::AtomIn ? sizeof(LV2_Atom_Sequence_Body)
                                                        : kAtomCapacity - sizeof(LV2_Atom);
                if (p.kind == Port::AtomOut)
                    atomOutputs.push_back(seq);
                lilv_instance_connect_port(instance, i, seq);
                break;
            }
            }
        }
        map = MapChannels(fileChannels, Inputs(), Outputs());
        return true;
    }
    Precision UsedPrecision() const override { return Precision::Single; }

    bool Start(std::string&) override
    {
        lilv_instance_activate(instance);
        active = true;
        return true;
    }
    void Stop() override
    {
        if (active)
            lilv_instance_deactivate(instance);
        active = false;
    }
    void Process(int32_t frames) override
    {
        // An output sequence's size is the room the plug-in may fill, given again every block.
        for (LV2_Atom_Sequence* seq : atomOutputs)
            seq->atom.size = kAtomCapacity - sizeof(LV2_Atom);
        lilv_instance_run(instance, static_cast<uint32_t>(frames));
    }

protected:
    void SetInput(int32_t input, int32_t frame, double value) override
    {
        inputs[input][frame] = static_cast<float>(value);
    }
    double Output(int32_t output, int32_t frame) const override { return outputs[output][frame]; }

private:
    int32_t Count(Port::Kind kind) const
    {
        return static_cast<int32_t>(
            std::count_if(ports.begin(), ports.end(), [kind](const Port& p) { return p.kind == kind; }));
    }

    void ReadPorts()
    {
        if (!ports.empty())
            return;
        LilvNode* audioClass = lilv_new_uri(world, LV2_CORE__AudioPort);
        LilvNode* controlClass = lilv_new_uri(world, LV2_CORE__ControlPort);
        LilvNode* inputClass = lilv_new_uri(world, LV2_CORE__InputPort);
        LilvNode* atomClass = lilv_new_uri(world, LV2_ATOM__AtomPort);
        const uint32_t count = lilv_plugin_get_num_ports(plugin);
        std::vector<float> minimum(count), maximum(count), defaults(count);
        lilv_plugin_get_port_ranges_float(plugin, minimum.data(), maximum.data(), defaults.data());
        for (uint32_t i = 0; i < count; ++i)
        {
            const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
            Port p;
            p.symbol = lilv_node_as_string(lilv_port_get_symbol(plugin, port));
            p.name = TakeString(lilv_port_get_name(plugin, port));
            const bool in = lilv_port_is_a(plugin, port, inputClass);
            if (lilv_port_is_a(plugin, port, audioClass))
                p.kind = in ? Port::AudioIn : Port::AudioOut;
            else if (lilv_port_is_a(plugin, port, controlClass))
                p.kind = in ? Port::ControlIn : Port::ControlOut;
            else if (lilv_port_is_a(plugin, port, atomClass))
                p.kind = in ? Port::AtomIn : Port::AtomOut;
            p.minimum = std::isnan(minimum[i]) ? 0.0f : minimum[i];
            p.maximum = std::isnan(maximum[i]) ? 1.0f : maximum[i];
            p.value = std::isnan(defaults[i]) ? p.minimum : defaults[i];
            ports.push_back(p);
        }
        for (LilvNode* node : {audioClass, controlClass, inputClass, atomClass})
            lilv_node_free(node);
    }

    // The plug-in's presets: URI and label.
    std::vector<std::pair<std::string, std::string>> Presets()
    {
        std::vector<std::pair<std::string, std::string>> found;
        LilvNode* presetClass = lilv_new_uri(world, LV2_PRESETS__Preset);
        LilvNode* label = lilv_new_uri(world, "http://www.w3.org/2000/01/rdf-schema#label");
        LilvNodes* related = lilv_plugin_get_related(plugin, presetClass);
        LILV_FOREACH(nodes, i, related)
        {
            const LilvNode* preset = lilv_nodes_get(related, i);
            lilv_world_load_resource(world, preset);
            LilvNodes* labels = lilv_world_find_nodes(world, preset, label, nullptr);
            std::string text = labels && lilv_nodes_size(labels) > 0
                                   ? lilv_node_as_string(lilv_nodes_get_first(labels))
                                   : lilv_node_as_uri(preset);
            lilv_nodes_free(labels);
            found.emplace_back(lilv_node_as_uri(preset), text);
        }
        lilv_nodes_free(related);
        lilv_node_free(label);
        lilv_node_free(presetClass);
        return found;
    }

    bool LoadPreset(const std::string& wanted, bool verbose, std::string& error)
    {
        for (const auto& [uri, label] : Presets())
        {
            if (Lower(label) != Lower(wanted))
                continue;
            LilvNode* node = lilv_new_uri(world, uri.c_str());
            LilvState* state = lilv_state_new_from_world(world, &urids.mapFeature, node);
            lilv_node_free(node);
            if (!state)
            {
                error = "the plug-in's preset \"" + label + "\" could not be read";
                return false;
            }
            lilv_state_restore(
                state, instance,
                [](const char* symbol, void* data, const void* value, uint32_t size, uint32_t type)
                {
                    auto* self = static_cast<HostedLv2*>(data);
                    if (size == sizeof(float) && type == self->urids.Map(LV2_ATOM__Float))
                        for (Port& p : self->ports)
                            if (p.symbol == symbol && p.kind == Port::ControlIn)
                                std::memcpy(&p.value, value, sizeof(float));
                },
                this, 0, featureList.data());
            lilv_state_free(state);
            if (verbose)
                std::fprintf(stderr, "preset: %s\n", label.c_str());
            return true;
        }
        error = "the plug-in has no preset named \"" + wanted + "\"";
        return false;
    }

    // NAME=VALUE: NAME a control input's symbol or name (either letter case), VALUE a number in
    // the port's own unit, limited to nothing (outside the range is refused), or n:X from 0 to 1.
    bool ApplySetting(const std::string& setting, bool skipMissing, bool verbose, std::string& error)
    {
        const size_t equals = setting.find('=');
        if (equals == std::string::npos)
        {
            error = "--set " + setting + ": expected NAME=VALUE";
            return false;
        }
        const std::string key = Lower(setting.substr(0, equals)), text = setting.substr(equals + 1);
        Port* port = nullptr;
        for (Port& p : ports)
            if (p.kind == Port::ControlIn && (Lower(p.symbol) == key || Lower(p.name) == key))
                port = &p;
        if (!port)
        {
            if (skipMissing)
                return true;
            error = "--set " + setting + ": the plug-in has no control input \"" + setting.substr(0, equals) +
                    "\"";
            return false;
        }
        const bool normalized = text.rfind("n:", 0) == 0;
        char* end = nullptr;
        const double number = std::strtod(text.c_str() + (normalized ? 2 : 0), &end);
        while (end && *end == ' ')
            ++end;
        const bool ok = end != text.c_str() && std::isfinite(number) &&
                        (normalized ? (*end == '\0' && number >= 0.0 && number <= 1.0)
                                    : number >= port->minimum && number <= port->maximum);
        if (!ok)
        {
            error = "\"" + port->name + "\" takes a number from " + std::to_string(port->minimum) + " to " +
                    std::to_string(port->maximum) + " (or n:X from 0 to 1)";
            return false;
        }
        port->value = static_cast<float>(normalized ? port->minimum + number * (port->maximum - port->minimum)
                                                    : number);
        if (verbose)
            std::fprintf(stderr, "set %s = %g\n", port->name.c_str(), port->value);
        return true;
    }

    LilvWorld* world;
    const LilvPlugin* plugin;
    LilvInstance* instance = nullptr;
    UridMap urids;
    std::vector<Port> ports;
    std::string name;
    float sampleRate = 48000.0f;
    int32_t minBlock = 1, maxBlock = 512;
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> features;
    std::vector<const LV2_Feature*> featureList;
    std::vector<std::vector<float>> audio;
    std::vector<std::vector<uint64_t>> atoms;
    std::vector<LV2_Atom_Sequence*> atomOutputs;
    std::vector<float*> inputs, outputs;
    bool active = false;
};

} // namespace

bool IsLv2Name(const std::string& path)
{
    if (path.find("://") != std::string::npos || path.rfind("urn:", 0) == 0)
        return true;
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    return trimmed.size() > 4 && Lower(trimmed.substr(trimmed.size() - 4)) == ".lv2" && IsDirectory(trimmed);
}

namespace
{

// LV2_PATH with every folder absolute: lilv takes each one as a URI, and a relative one is not.
void MakeLv2PathAbsolute()
{
    const char* value = std::getenv("LV2_PATH");
    if (!value)
        return;
    std::string list = value, absolute;
    for (size_t from = 0; from <= list.size();)
    {
        const size_t colon = std::min(list.find(':', from), list.size());
        std::string folder = list.substr(from, colon - from);
        if (!folder.empty() && folder[0] != '/' && folder[0] != '~')
        {
            char* real = realpath(folder.c_str(), nullptr);
            folder = real ? real : "";
            std::free(real);
        }
        if (!folder.empty())
            absolute += (absolute.empty() ? "" : ":") + folder;
        from = colon + 1;
    }
    setenv("LV2_PATH", absolute.c_str(), 1);
}

} // namespace

std::unique_ptr<HostedPlugin> LoadHostedLv2(const std::string& path, std::string& error)
{
    MakeLv2PathAbsolute();
    LilvWorld* world = lilv_world_new();
    const LilvPlugin* found = nullptr;
    if (IsDirectory(path))
    {
        char* real = realpath(path.c_str(), nullptr);
        std::string folder = real ? real : path;
        std::free(real);
        LilvNode* bundle = lilv_new_file_uri(world, nullptr, (folder + "/").c_str());
        lilv_world_load_bundle(world, bundle);
        const LilvPlugins* plugins = lilv_world_get_all_plugins(world);
        LILV_FOREACH(plugins, i, plugins)
        if (!found && lilv_node_equals(lilv_plugin_get_bundle_uri(lilv_plugins_get(plugins, i)), bundle))
            found = lilv_plugins_get(plugins, i);
        lilv_node_free(bundle);
    }
    else
    {
        lilv_world_load_all(world);
        LilvNode* uri = lilv_new_uri(world, path.c_str());
        found = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
        lilv_node_free(uri);
    }
    if (!found)
    {
        error = path + ": no LV2 plug-in of that " + (IsDirectory(path) ? "bundle" : "URI on LV2_PATH");
        lilv_world_free(world);
        return nullptr;
    }
    return std::make_unique<HostedLv2>(world, found);
}

} // namespace host
