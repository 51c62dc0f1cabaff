#include "StateFormats.h"

#include "ClapHost.h"
#include "EffectFactory.h"
#include "LoaderPath.h"
#include "PluginInstance.h"
#include "Vst3HostObjects.h"
#include "Vst3Module.h"

#if defined(GRAVLEN_STATE_LV2)
#include "LilvHost.h"

#include <lv2/atom/atom.h>
#include <lv2/state/state.h>

#include <map>
#endif

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace statetest
{
namespace
{
void Put(std::vector<uint8_t>& bytes, const void* value, size_t size)
{
    const auto* p = static_cast<const uint8_t*>(value);
    bytes.insert(bytes.end(), p, p + size); // the layouts are little-endian, as x86-64 is
}

class Vst2Format : public StateFormat
{
public:
    explicit Vst2Format(bool asBank) : asBank(asBank)
    {
        std::string error;
        instance = host::PluginInstance::Load(LoaderPath(GRAVLEN_VST2_PATH), error);
        if (instance)
            instance->Open();
    }
    std::string Name() const override { return asBank ? "vst2 bank" : "vst2 program"; }
    bool LoadBytes(const std::vector<uint8_t>& bytes) override
    {
        std::vector<uint8_t> copy = bytes;
        return instance->Dispatch(effSetChunk, asBank ? 0 : 1, static_cast<intptr_t>(copy.size()),
                                  copy.data()) == 1;
    }
    bool Prepare(const Values& values) override
    {
        std::vector<uint8_t> copy = GoodState(values);
        return instance->Dispatch(effSetChunk, 1, static_cast<intptr_t>(copy.size()), copy.data()) == 1;
    }
    Values Saved() override
    {
        void* data = nullptr;
        const intptr_t size = instance->Dispatch(effGetChunk, 1, 0, &data);
        if (size <= 0 || !data)
            return {};
        const auto* p = static_cast<const uint8_t*>(data);
        return DecodeState(std::vector<uint8_t>(p, p + size));
    }

private:
    bool asBank;
    std::unique_ptr<host::PluginInstance> instance;
};

// A host stream that answers a read at its end with an error, as some hosts' streams do.
class StrictStream : public host::vst3host::MemoryStream
{
public:
    using MemoryStream::MemoryStream;
    vst3::tresult read(void* buffer, vst3::int32 numBytes, vst3::int32* numBytesRead) override
    {
        vst3::int64 position = 0;
        tell(&position);
        if (position >= static_cast<vst3::int64>(Bytes().size()) && numBytes > 0)
        {
            if (numBytesRead)
                *numBytesRead = 0;
            return vst3::kResultFalse;
        }
        return MemoryStream::read(buffer, numBytes, numBytesRead);
    }
};

class Vst3Format : public StateFormat
{
public:
    Vst3Format(bool throughController, bool strictStream = false)
        : throughController(throughController), strictStream(strictStream)
    {
        std::string error;
        static std::shared_ptr<host::Vst3Module> module =
            host::Vst3Module::Load(LoaderPath(GRAVLEN_VST3_BUNDLE), error);
        if (module && module->FirstAudioEffect())
            instance = host::Vst3Instance::Create(module, *module->FirstAudioEffect(), error);
    }
    std::string Name() const override
    {
        return throughController ? "vst3 controller"
               : strictStream    ? "vst3 component, strict stream"
                                 : "vst3 component";
    }
    bool LoadBytes(const std::vector<uint8_t>& bytes) override
    {
        std::unique_ptr<host::vst3host::MemoryStream> stream =
            strictStream ? std::make_unique<StrictStream>(bytes)
                         : std::make_unique<host::vst3host::MemoryStream>(bytes);
        const bool taken =
            (throughController ? instance->Controller()->setState(stream.get())
                               : instance->Component()->setState(stream.get())) == vst3::kResultOk;
        stream->tell(&position);
        return taken;
    }
    int64_t StreamPosition() const override { return position; }
    Values Saved() override
    {
        std::vector<uint8_t> bytes;
        return instance->SaveState(bytes) ? DecodeState(bytes) : Values{};
    }

private:
    bool throughController;
    bool strictStream;
    vst3::int64 position = -1;
    std::unique_ptr<host::Vst3Instance> instance;
};

class ClapFormat : public StateFormat
{
public:
    ClapFormat()
    {
        std::string error;
        static std::shared_ptr<host::ClapModule> module =
            host::ClapModule::Load(LoaderPath(GRAVLEN_CLAP_PATH), error);
        if (module)
            instance = host::ClapInstance::Create(module, "", error);
    }
    std::string Name() const override { return "clap"; }
    bool LoadBytes(const std::vector<uint8_t>& bytes) override { return instance->LoadState(bytes); }
    Values Saved() override
    {
        std::vector<uint8_t> bytes;
        return instance->SaveState(bytes) ? DecodeState(bytes) : Values{};
    }

private:
    std::unique_ptr<host::ClapInstance> instance;
};

#if defined(GRAVLEN_STATE_LV2)

std::string StateKey(const std::string& symbol)
{
    return std::string(DescribeEffect().lv2Uri) + "#" + symbol;
}

const Lv2World& World()
{
    static Lv2World world;
    return world;
}

class Lv2Format : public StateFormat
{
public:
    Lv2Format() : host(World(), 48000.0, 512) {}
    std::string Name() const override { return "lv2"; }
    bool TakesBytes() const override { return false; }
    bool LoadBytes(const std::vector<uint8_t>&) override { return false; }
    bool LoadLv2(const Lv2State& state) override
    {
        StatePropertyTable table;
        for (const Lv2Property& p : state)
            table[Urids().Map(StateKey(p.symbol).c_str())] =
                StateProperty{Urids().Map(p.isFloat ? LV2_ATOM__Float : LV2_ATOM__Double), p.bytes};
        return Interface().restore(host.Handle(), RetrieveStateProperty, &table, 0, host.Features().data()) ==
               LV2_STATE_SUCCESS;
    }
    Values Saved() override
    {
        StatePropertyTable table;
        if (Interface().save(host.Handle(), StoreStateProperty, &table, 0, host.Features().data()) !=
            LV2_STATE_SUCCESS)
            return {};
        Values values;
        for (int32_t i = 0; i < ParamCount(); ++i)
        {
            const auto found = table.find(Urids().Map(StateKey(Symbol(i)).c_str()));
            double v = 0.0;
            if (found == table.end() || found->second.bytes.size() != sizeof v)
                return {};
            std::memcpy(&v, found->second.bytes.data(), sizeof v);
            values.push_back(v);
        }
        return values;
    }

private:
    const LV2_State_Interface& Interface() const
    {
        return *static_cast<const LV2_State_Interface*>(host.Extension(LV2_STATE__interface));
    }
    Lv2Host host;
};
#endif
} // namespace

Lv2State Lv2Of(const Values& values)
{
    Lv2State state;
    for (size_t i = 0; i < values.size() && i < static_cast<size_t>(ParamCount()); ++i)
    {
        Lv2Property p{Symbol(static_cast<int32_t>(i)), {}};
        Put(p.bytes, &values[i], sizeof(double));
        state.push_back(p);
    }
    return state;
}

#if defined(GRAVLEN_STATE_LV2)
Values Lv2RestoredValues(const std::string& turtle, std::vector<float>* ports)
{
    LilvState* state = lilv_state_new_from_string(World().World(), Urids().MapFeatureData(), turtle.c_str());
    if (!state)
        return {};
    Lv2Host host(World(), 48000.0, 512);
    host.RestoreState(state);
    lilv_state_free(state);
    // The bypass is the enable port; every other parameter's port has its symbol.
    ports->clear();
    for (int32_t i = 0; i < ParamCount(); ++i)
        ports->push_back(host.Control(i == DescribeEffect().bypassParameter ? "enabled" : Symbol(i)));
    StatePropertyTable table;
    const auto* iface = static_cast<const LV2_State_Interface*>(host.Extension(LV2_STATE__interface));
    if (iface->save(host.Handle(), StoreStateProperty, &table, 0, host.Features().data()) !=
        LV2_STATE_SUCCESS)
        return {};
    Values values;
    for (int32_t i = 0; i < ParamCount(); ++i)
    {
        const auto found = table.find(Urids().Map(StateKey(Symbol(i)).c_str()));
        double v = 0.0;
        if (found != table.end() && found->second.bytes.size() == sizeof v)
            std::memcpy(&v, found->second.bytes.data(), sizeof v);
        values.push_back(v);
    }
    return values;
}
#endif

std::unique_ptr<StateFormat> NewFormat(const std::string& name)
{
    if (name == "vst2 program" || name == "vst2 bank")
        return std::make_unique<Vst2Format>(name == "vst2 bank");
    if (name == "vst3 component" || name == "vst3 controller")
        return std::make_unique<Vst3Format>(name == "vst3 controller");
    if (name == "vst3 component, strict stream")
        return std::make_unique<Vst3Format>(false, true);
    if (name == "clap")
        return std::make_unique<ClapFormat>();
#if defined(GRAVLEN_STATE_LV2)
    if (name == "lv2")
        return std::make_unique<Lv2Format>();
#endif
    return nullptr;
}

std::vector<std::string> FormatNames()
{
    std::vector<std::string> names = {"vst2 program",    "vst2 bank",
                                      "vst3 component",  "vst3 component, strict stream",
                                      "vst3 controller", "clap"};
#if defined(GRAVLEN_STATE_LV2)
    names.push_back("lv2");
#endif
    return names;
}

std::vector<uint8_t> StateBytes(const Values& values, int32_t version)
{
    std::vector<uint8_t> bytes = {0x74, 0x66, 0x66, 0x70};
    Put(bytes, &version, 4);
    for (double v : values)
        Put(bytes, &v, 8);
    return bytes;
}

std::vector<uint8_t> Counted(const Values& values, int32_t count)
{
    std::vector<uint8_t> bytes = StateBytes({}, 0x20000);
    Put(bytes, &count, 4);
    for (double v : values)
        Put(bytes, &v, 8);
    return bytes;
}

std::vector<uint8_t> GoodState(const Values& values)
{
    return values.size() > static_cast<size_t>(kFirstLayoutParams)
               ? Counted(values, static_cast<int32_t>(values.size()))
               : StateBytes(values);
}

std::vector<uint8_t> BareBytes(const Values& values)
{
    std::vector<uint8_t> bytes;
    for (double v : values)
        Put(bytes, &v, 8);
    return bytes;
}

std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string FixturePath(const char* name)
{
    return LoaderPath(std::string(GRAVLEN_STATE_FIXTURES) + "/" + name);
}

int32_t ParamCount()
{
    return DescribeEffect().parameterCount;
}

const char* Symbol(int32_t index)
{
    return DescribeEffect().parameters[index].symbol;
}

Values Full(Values stored)
{
    for (int32_t i = static_cast<int32_t>(stored.size()); i < ParamCount(); ++i)
        stored.push_back(DescribeEffect().parameters[i].defaultValue);
    return stored;
}

Values AwayFromDefaults(Values stored)
{
    for (int32_t i = static_cast<int32_t>(stored.size()); i < ParamCount(); ++i)
    {
        const ParameterDescription& row = DescribeEffect().parameters[i];
        stored.push_back(row.defaultValue != row.maxValue ? row.maxValue : row.minValue);
    }
    return stored;
}

Values DecodeState(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < 8 || std::memcmp(bytes.data(), "\x74\x66\x66\x70", 4) != 0)
        return {};
    int32_t version = 0;
    std::memcpy(&version, bytes.data() + 4, 4);
    if (version == 0x10000)
    {
        if (bytes.size() != 8 + 8 * static_cast<size_t>(kFirstLayoutParams))
            return {};
        Values values(kFirstLayoutParams);
        std::memcpy(values.data(), bytes.data() + 8, 8 * kFirstLayoutParams);
        return Full(values);
    }
    int32_t count = 0;
    if (version != 0x20000 || bytes.size() < 12)
        return {};
    std::memcpy(&count, bytes.data() + 8, 4);
    if (count < 0 || bytes.size() != 12 + 8 * static_cast<size_t>(count))
        return {};
    Values values(static_cast<size_t>(count));
    std::memcpy(values.data(), bytes.data() + 12, 8 * static_cast<size_t>(count));
    return values;
}
} // namespace statetest
