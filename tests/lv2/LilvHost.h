#pragma once
// A small in-process LV2 host on lilv, the library real hosts use: it loads the built bundle,
// maps URIDs, instantiates Gravlen with the options hosts pass, owns the port buffers, loads
// presets and saves and restores state through lilv's state functions.
#include <lilv/lilv.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// URIDs for the process's lifetime: numbers stay valid across worlds and instances.
class UridTable
{
public:
    UridTable();
    LV2_URID Map(const char* uri);
    const char* Unmap(LV2_URID urid) const;
    LV2_URID_Map* MapFeatureData() { return &map; }
    LV2_URID_Unmap* UnmapFeatureData() { return &unmap; }

private:
    std::vector<std::string> uris;
    LV2_URID_Map map;
    LV2_URID_Unmap unmap;
};

UridTable& Urids();

// A state as a host keeps it between save and restore: each property's type and bytes by key.
struct StateProperty
{
    LV2_URID type;
    std::vector<uint8_t> bytes;
};
using StatePropertyTable = std::map<LV2_URID, StateProperty>;
// The store and retrieve callbacks of a save and a restore into and out of the table the
// handle points at. Every property retrieved is plain old data and portable.
LV2_State_Status StoreStateProperty(LV2_State_Handle table, uint32_t key, const void* value, size_t size,
                                    uint32_t type, uint32_t flags);
const void* RetrieveStateProperty(LV2_State_Handle table, uint32_t key, size_t* size, uint32_t* type,
                                  uint32_t* flags);

// The bundle loaded into a lilv world of its own (no other plug-in is seen).
class Lv2World
{
public:
    Lv2World();
    ~Lv2World();
    LilvWorld* World() const { return world; }
    const LilvPlugin* Plugin() const { return plugin; }
    // The presets' URIs and labels, in the order lilv lists them.
    std::vector<std::pair<std::string, std::string>> Presets() const;

private:
    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
};

class Lv2Host
{
public:
    // withMap false gives the plug-in no URID map (and so no options), as lv2apply does.
    Lv2Host(const Lv2World& world, double sampleRate, int32_t maxBlock, bool withMap = true);
    ~Lv2Host();
    bool Ok() const { return instance != nullptr; }

    void SetControl(const char* symbol, float value);
    float Control(const char* symbol) const;
    // Runs frames through the plug-in in blocks of at most block frames; the output is interleaved.
    std::vector<float> Render(const std::vector<float>& interleavedInput, int32_t block);
    // The key's ports (sc_l, sc_r) take keyLeft and keyRight, null for none (a host that leaves
    // the side chain unconnected).
    void RunBlock(const float* left, const float* right, float* outLeft, float* outRight, uint32_t frames,
                  const float* keyLeft = nullptr, const float* keyRight = nullptr);
    // Switches the instance off and on again, as a host's suspend and resume do (the constructor
    // leaves it on).
    void Deactivate();
    void Activate();
    // Connects no control or latency port (audio only) before the next run.
    void DisconnectControls();

    bool LoadPreset(const std::string& uri);
    LilvState* SaveState();
    bool RestoreState(const LilvState* state);
    const void* Extension(const char* uri) const;
    LV2_Handle Handle() const;
    const std::vector<const LV2_Feature*>& Features() const { return featureList; }

private:
    uint32_t PortIndex(const char* symbol) const;
    static const void* GetPortValue(const char* symbol, void* self, uint32_t* size, uint32_t* type);
    static void SetPortValue(const char* symbol, void* self, const void* value, uint32_t size, uint32_t type);

    const Lv2World& world;
    LilvInstance* instance = nullptr;
    int32_t maxBlock;
    std::vector<float> controls; // one per port; audio ports' entries unused
    uint32_t keyPorts[2] = {UINT32_MAX, UINT32_MAX};
    std::vector<std::vector<float>> audio;
    int32_t optionBlock = 0;
    LV2_Options_Option options[2] = {};
    LV2_Feature mapFeature{};
    LV2_Feature optionsFeature{};
    std::vector<const LV2_Feature*> featureList;
};
