// Gravlen.lv2 as built, loaded by lilv as a host loads it, against the effect driven directly
// through the plug-in base.
#include "AllocationCounter.h"
#include "EffectFactory.h"
#include "LilvHost.h"
#include "Lv2Plugin.h"

#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/units/units.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <thread>

namespace
{
constexpr double kRate = 44100.0;
constexpr int32_t kMaxBlock = 4096;

// Half a second of two detuned tones with bursts: loud enough to be compressed, quiet enough
// between the bursts to show release.
std::vector<float> TestSignal()
{
    const int32_t frames = 22050;
    // Samples are interleaved, left then right, so frame i occupies elements 2i and 2i + 1. Render
    // and FirstDifference depend on this layout.
    std::vector<float> signal(2 * frames);
    for (int32_t i = 0; i < frames; ++i)
    {
        const double t = i / kRate;
        // Stretches of 2205 frames, 50 ms each, alternate between amplitudes 0.9 and 0.05.
        const double burst = (i / 2205) % 2 == 0 ? 0.9 : 0.05;
        signal[2 * i] = static_cast<float>(burst * std::sin(2 * M_PI * 220.0 * t));
        signal[2 * i + 1] = static_cast<float>(burst * std::sin(2 * M_PI * 331.0 * t + 0.3));
    }
    return signal;
}

// The effect opened the way both adapters open it, then driven through the base alone.
class Reference
{
public:
    explicit Reference(int32_t maxBlock = kMaxBlock) : fx(CreateEffect())
    {
        fx->ConnectInputs(0, fx->InputCount(), true);
        fx->ConnectOutputs(0, fx->OutputCount(), true);
        fx->NotifyAllParameters();
        fx->SetSampleRate(kRate);
        fx->Reset();
        fx->SetBlockSize(maxBlock);
        fx->Reset();
        fx->ActivationChanged(true);
    }
    void Set(int32_t index, double value)
    {
        fx->ParamAt(index)->SetValue(value);
        fx->ParameterChanged(index);
    }
    std::vector<float> Render(const std::vector<float>& input, int32_t block, size_t firstFrame = 0,
                              size_t frameCount = SIZE_MAX)
    {
        const size_t frames = std::min(input.size() / 2 - firstFrame, frameCount);
        std::vector<float> output(2 * frames);
        for (size_t start = 0; start < frames; start += static_cast<size_t>(block))
        {
            const size_t count = std::min(frames - start, static_cast<size_t>(block));
            std::vector<float> l(count), r(count), ol(count), or_(count);
            for (size_t i = 0; i < count; ++i)
            {
                l[i] = input[2 * (firstFrame + start + i)];
                r[i] = input[2 * (firstFrame + start + i) + 1];
            }
            float* in[2] = {l.data(), r.data()};
            float* out[2] = {ol.data(), or_.data()};
            fx->ProcessFloatBlock(in, out, static_cast<int32_t>(count), false);
            for (size_t i = 0; i < count; ++i)
            {
                output[2 * (start + i)] = ol[i];
                output[2 * (start + i) + 1] = or_[i];
            }
        }
        return output;
    }
    std::unique_ptr<IEffectBase> fx;
};

// Offsets are in frames and are doubled for the interleaved samples; the range must lie inside the
// input.
std::vector<float> Slice(const std::vector<float>& input, size_t firstFrame, size_t frames)
{
    return std::vector<float>(input.begin() + 2 * firstFrame, input.begin() + 2 * (firstFrame + frames));
}

// The first frame where two renders differ, or -1.
int64_t FirstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    // Renders of different length count as differing from frame 0.
    if (a.size() != b.size())
        return 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
            return static_cast<int64_t>(i / 2);
    return -1;
}

const Lv2World& World()
{
    // Built at the first call and then shared by the tests, so the world is set up once per
    // process.
    static Lv2World world;
    return world;
}

std::string StateKey(const char* symbol)
{
    return std::string(DescribeEffect().lv2Uri) + "#" + symbol;
}

StateProperty DoubleProperty(double v)
{
    StateProperty p{Urids().Map(LV2_ATOM__Double), std::vector<uint8_t>(sizeof v)};
    std::memcpy(p.bytes.data(), &v, sizeof v);
    return p;
}

// Gives direct access to the plug-in's save and restore, past lilv's own state functions, so tests
// can hand over tables that a well-behaved host would not produce.
const LV2_State_Interface& StateInterface(const Lv2Host& host)
{
    const void* iface = host.Extension(LV2_STATE__interface);
    EXPECT_NE(iface, nullptr);
    return *static_cast<const LV2_State_Interface*>(iface);
}

StatePropertyTable SaveTable(const Lv2Host& host)
{
    StatePropertyTable table;
    EXPECT_EQ(StateInterface(host).save(host.Handle(), StoreStateProperty, &table, 0, host.Features().data()),
              LV2_STATE_SUCCESS);
    return table;
}

LV2_State_Status RestoreTable(const Lv2Host& host, const StatePropertyTable& table)
{
    return StateInterface(host).restore(host.Handle(), RetrieveStateProperty,
                                        const_cast<StatePropertyTable*>(&table), 0, host.Features().data());
}

double SavedValue(const StatePropertyTable& table, const char* symbol)
{
    const auto found = table.find(Urids().Map(StateKey(symbol).c_str()));
    double v = std::numeric_limits<double>::quiet_NaN();
    if (found != table.end() && found->second.bytes.size() == sizeof v)
        std::memcpy(&v, found->second.bytes.data(), sizeof v);
    return v;
}

// ---- Description -------------------------------------------------------------------------------

TEST(Lv2Description, EveryParameterIsAControlPortWithTheEffectsRangeDefaultAndUnit)
{
    const Lv2World& world = World();
    ASSERT_NE(world.Plugin(), nullptr);
    LilvWorld* w = world.World();
    const LilvPlugin* plugin = world.Plugin();
    Reference reference;
    const IEffectBase& fx = *reference.fx;

    LilvNode* compressor = lilv_new_uri(w, LV2_CORE__CompressorPlugin);
    LilvNode* rdfType = lilv_new_uri(w, LILV_NS_RDF "type");
    EXPECT_TRUE(lilv_world_ask(w, lilv_plugin_get_uri(plugin), rdfType, compressor));
    // Audio, the first release's controls, latency, the meters (one peak per output and the
    // reduction), then the key's two inputs and the side chain's switch.
    const Lv2PortLayout layout(fx, DescribeEffect());
    EXPECT_EQ(lilv_plugin_get_num_ports(plugin), 4u + fx.ParamCount() + 1 + fx.OutputCount() + 1 + 2);
    EXPECT_TRUE(lilv_plugin_has_latency(plugin));
    EXPECT_EQ(lilv_plugin_get_latency_port_index(plugin), 4u + layout.LeadingControlCount());

    LilvNode* unitProperty = lilv_new_uri(w, LV2_UNITS__unit);
    LilvNode* enabled = lilv_new_uri(w, LV2_CORE__enabled);
    LilvNode* toggled = lilv_new_uri(w, LV2_CORE__toggled);
    const std::map<std::string, std::string> units = {{"%", LV2_UNITS__pc}, {"dB", LV2_UNITS__db}, {"", ""}};
    for (int32_t i = 0; i < fx.ParamCount(); ++i)
    {
        const IEffectParam& param = *fx.ParamAt(i);
        SCOPED_TRACE(param.Name());
        const LilvPort* port =
            lilv_plugin_get_port_by_index(plugin, layout.ControlPort(static_cast<uint32_t>(i)));
        ASSERT_NE(port, nullptr);
        LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
        lilv_port_get_range(plugin, port, &def, &min, &max);
        LilvNode* name = lilv_port_get_name(plugin, port);
        const std::string symbol = lilv_node_as_string(lilv_port_get_symbol(plugin, port));
        if (param.Kind() == ParamKind::Bool && std::string(param.Name()) == "Bypass")
        {
            // Hosts' bypass buttons drive this port: 1 processes, 0 bypasses.
            EXPECT_EQ(symbol, "enabled");
            EXPECT_EQ(lilv_plugin_get_port_by_designation(plugin, nullptr, enabled), port);
            EXPECT_TRUE(lilv_port_has_property(plugin, port, toggled));
            EXPECT_EQ(lilv_node_as_float(def), param.Value() >= 0.5 ? 0.0f : 1.0f);
        }
        else
        {
            EXPECT_STREQ(lilv_node_as_string(name), param.Name());
            EXPECT_EQ(lilv_node_as_float(def), static_cast<float>(param.Value()));
            EXPECT_EQ(lilv_node_as_float(min), static_cast<float>(param.Min()));
            EXPECT_EQ(lilv_node_as_float(max), static_cast<float>(param.Max()));
            LilvNodes* unit = lilv_port_get_value(plugin, port, unitProperty);
            const std::string unitUri = unit ? lilv_node_as_uri(lilv_nodes_get_first(unit)) : "";
            ASSERT_TRUE(units.count(param.Label())) << "unit " << param.Label();
            EXPECT_EQ(unitUri, units.at(param.Label()));
            lilv_nodes_free(unit);
        }
        lilv_node_free(name);
        lilv_node_free(def);
        lilv_node_free(min);
        lilv_node_free(max);
    }

    std::vector<std::string> labels;
    for (const auto& preset : world.Presets())
        labels.push_back(preset.second);
    std::vector<std::string> names;
    for (int32_t i = 0; i < fx.PresetCount(); ++i)
        names.emplace_back(fx.PresetName(i));
    std::sort(labels.begin(), labels.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(labels, names);

    for (LilvNode* node : {compressor, rdfType, unitProperty, enabled, toggled})
        lilv_node_free(node);
}

// ---- Audio -------------------------------------------------------------------------------------

std::string PresetUri(const std::string& name)
{
    for (const auto& preset : World().Presets())
        if (preset.second == name)
            return preset.first;
    return "";
}

// Every factory preset, loaded as a host loads it (state and port values, or port values alone
// for a host without URID map), in blocks of one frame, a typical size and more than the largest
// block the host announced.
TEST(Lv2Audio, EveryPresetSoundsAsTheEffectsOwnPresetAtEveryBlockSize)
{
    const std::vector<float> input = TestSignal();
    // Serves for preset names and their count alone; the audio comes from a new Reference in each
    // round, so no state carries over.
    Reference names;
    for (int32_t preset = 0; preset < names.fx->PresetCount(); ++preset)
    {
        const std::string name = names.fx->PresetName(preset);
        for (const bool withMap : {true, false})
        {
            for (const int32_t block : {1, 256, 5000})
            {
                SCOPED_TRACE(name + (withMap ? " with state" : " ports only") + ", block " +
                             std::to_string(block));
                // Announcing the largest block takes URIDs, so the host without a map is given
                // kMaxBlock. The 5000-frame block exceeds both limits, and 22050 frames make four
                // of them and a rest of 2050.
                Lv2Host host(World(), kRate, withMap ? 1024 : kMaxBlock, withMap);
                ASSERT_TRUE(host.Ok());
                ASSERT_TRUE(host.LoadPreset(PresetUri(name)));
                Reference reference;
                ASSERT_TRUE(reference.fx->LoadPreset(preset));
                EXPECT_EQ(FirstDifference(host.Render(input, block), reference.Render(input, block)), -1);
            }
        }
    }
}

// The first run after an activation runs at the control values in force from its first frame:
// a new instance does not fade in (lv2apply and other one-shot hosts make one per render).
TEST(Lv2Audio, TheFirstRunAfterAnActivationRunsAtItsSettings)
{
    const std::vector<float> input = TestSignal();
    const std::vector<float> head(input.begin(), input.begin() + 2 * 2048);
    struct Case
    {
        const char* symbol;
        float value;
    };
    for (const Case& c : {Case{"enabled", 0.0f}, Case{"mix", 0.0f}})
    {
        Lv2Host host(World(), kRate, 1024);
        ASSERT_TRUE(host.Ok());
        host.SetControl(c.symbol, c.value);
        EXPECT_EQ(FirstDifference(host.Render(head, 512), head), -1)
            << c.symbol << ": the input, bit for bit";
    }

    // At the defaults: the same as an instance that was already running (in silence) and was
    // switched off and on again.
    Lv2Host fresh(World(), kRate, 1024);
    Lv2Host running(World(), kRate, 1024);
    ASSERT_TRUE(fresh.Ok());
    ASSERT_TRUE(running.Ok());
    running.Render(std::vector<float>(2 * 8192, 0.0f), 512);
    running.Deactivate();
    running.Activate();
    const std::vector<float> actual = fresh.Render(head, 512);
    EXPECT_EQ(FirstDifference(actual, running.Render(head, 512)), -1);
    EXPECT_NE(FirstDifference(actual, head), -1) << "and it compresses";
}

// Control ports moved between blocks, the enable port included (the bypass glides out and back
// in), take effect at the same block boundary as the same values set on the effect.
TEST(Lv2Audio, ControlChangesBetweenBlocksEqualTheSameChangesOnTheEffect)
{
    const std::vector<float> input = TestSignal();
    // Each change holds the value twice, as the port's float and as the parameter's double. The
    // two differ in sense for the enable port, and in rounding for values such as 3.3, yet the
    // audio must match bit for bit.
    struct Change
    {
        size_t frame;
        const char* symbol;
        float port;
        int32_t param;
        double value;
    } const changes[] = {
        {2048, "compress", 80.0f, 1, 80.0}, {4096, "input", 3.3f, 3, 3.3},
        {6144, "enabled", 0.0f, 0, 1.0},    {9216, "mix", 55.0f, 2, 55.0},
        {12288, "enabled", 1.0f, 0, 0.0},   {14336, "makeup", -2.7f, 4, -2.7},
    };
    Lv2Host host(World(), kRate, 1024);
    ASSERT_TRUE(host.Ok());
    Reference reference;
    std::vector<float> lv2, direct;
    size_t at = 0;
    // One pass more than there are changes: the last renders the tail after the final change. The
    // change frames are multiples of 512, so no block is cut short before the tail.
    for (size_t c = 0; c <= std::size(changes); ++c)
    {
        const size_t end = c < std::size(changes) ? changes[c].frame : input.size() / 2;
        // The host gets a copy of the range while the reference reads it by offset; both continue
        // from where the previous pass stopped.
        const std::vector<float> a = host.Render(Slice(input, at, end - at), 512);
        const std::vector<float> b = reference.Render(input, 512, at, end - at);
        lv2.insert(lv2.end(), a.begin(), a.end());
        direct.insert(direct.end(), b.begin(), b.end());
        if (c < std::size(changes))
        {
            // Both sides change after rendering up to the frame, so the new value is first heard
            // in the next block.
            host.SetControl(changes[c].symbol, changes[c].port);
            reference.Set(changes[c].param, changes[c].value);
        }
        at = end;
    }
    EXPECT_EQ(FirstDifference(lv2, direct), -1);
}

TEST(Lv2Audio, RunAllocatesNothingWhileControlsMove)
{
    Lv2Host host(World(), kRate, 256);
    ASSERT_TRUE(host.Ok());
    std::vector<float> l(256, 0.5f), r(256, -0.25f), ol(256), or_(256);
    host.RunBlock(l.data(), r.data(), ol.data(), or_.data(), 256); // first block outside the count
    // From here the host's own SetControl and RunBlock calls are counted too, so they must not
    // allocate either.
    StartCountingAllocations();
    for (int32_t block = 0; block < 64; ++block)
    {
        host.SetControl("compress", static_cast<float>(block % 100));
        // Blocks 0, 7, 14 and so on up to 63 switch the effect off for one block, so the bypass
        // transitions are part of what is measured.
        host.SetControl("enabled", block % 7 == 0 ? 0.0f : 1.0f);
        host.SetControl("makeup", block * 0.1f);
        host.RunBlock(l.data(), r.data(), ol.data(), or_.data(), 256);
    }
    // Counting stops while the arguments are evaluated, before the test framework could allocate
    // for a failure message.
    EXPECT_EQ(StopCountingAllocations(), 0);
}

// Hosts may hand the same buffers for input and output (Ardour does unless a plug-in forbids it).
TEST(Lv2Audio, InPlaceBuffersGiveTheSameOutput)
{
    const std::vector<float> input = TestSignal();
    Lv2Host separate(World(), kRate, 1024);
    Lv2Host inPlace(World(), kRate, 1024);
    ASSERT_TRUE(separate.Ok() && inPlace.Ok());
    const std::vector<float> expected = separate.Render(input, 300);
    std::vector<float> output;
    // The blocks are fed by hand because RunBlock must get the same pointers for input and output.
    // The size of 300 matches the separate render, with 150 frames in the last block.
    for (size_t start = 0; start < input.size() / 2; start += 300)
    {
        const size_t count = std::min<size_t>(300, input.size() / 2 - start);
        std::vector<float> l(count), r(count);
        for (size_t i = 0; i < count; ++i)
        {
            l[i] = input[2 * (start + i)];
            r[i] = input[2 * (start + i) + 1];
        }
        inPlace.RunBlock(l.data(), r.data(), l.data(), r.data(), static_cast<uint32_t>(count));
        for (size_t i = 0; i < count; ++i)
        {
            output.push_back(l[i]);
            output.push_back(r[i]);
        }
    }
    EXPECT_EQ(FirstDifference(output, expected), -1);
}

// What hosts do that they should not, or need not: no sample rate, no control ports connected,
// NaN on a port, no URID map.
TEST(Lv2Audio, SurvivesUnusualHosts)
{
    const LilvPlugin* plugin = World().Plugin();
    for (const double rate : {0.0, -44100.0, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(lilv_plugin_instantiate(plugin, rate, nullptr), nullptr) << rate;

    const std::vector<float> input = TestSignal();
    Reference reference;
    const std::vector<float> defaults = reference.Render(input, 512);

    Lv2Host unconnected(World(), kRate, 1024);
    unconnected.DisconnectControls();
    EXPECT_EQ(FirstDifference(unconnected.Render(input, 512), defaults), -1);

    Lv2Host nan(World(), kRate, 1024);
    nan.SetControl("compress", std::numeric_limits<float>::quiet_NaN());
    nan.SetControl("input", std::numeric_limits<float>::infinity());
    EXPECT_EQ(FirstDifference(nan.Render(input, 512), defaults), -1);
    EXPECT_EQ(nan.Control("latency"), 0.0f);

    Lv2Host noMap(World(), kRate, kMaxBlock, false);
    ASSERT_TRUE(noMap.Ok());
    StatePropertyTable table;
    const LV2_State_Interface& state = StateInterface(noMap);
    EXPECT_NE(state.save(noMap.Handle(), StoreStateProperty, &table, 0, nullptr), LV2_STATE_SUCCESS);
    EXPECT_NE(state.restore(noMap.Handle(), RetrieveStateProperty, &table, 0, nullptr), LV2_STATE_SUCCESS);
    EXPECT_EQ(FirstDifference(noMap.Render(input, 512), defaults), -1);
}

// ---- State -------------------------------------------------------------------------------------

// Values no port float can hold go through save and restore unchanged, into a new instance that
// lilv also gives the rounded port values: it sounds exactly like the effect at those values.
TEST(Lv2State, ExactValuesSurviveSaveAndRestoreThroughLilv)
{
    const double compress = 100.0 / 3.0;
    const double makeup = 1.0 / 7.0;
    Lv2Host source(World(), kRate, 1024);
    ASSERT_TRUE(source.Ok());
    StatePropertyTable table = SaveTable(source);
    table[Urids().Map(StateKey("compress").c_str())] = DoubleProperty(compress);
    table[Urids().Map(StateKey("makeup").c_str())] = DoubleProperty(makeup);
    ASSERT_EQ(RestoreTable(source, table), LV2_STATE_SUCCESS);
    // A host shows restored values on its ports, rounded to floats; they must not round the
    // parameters.
    source.SetControl("compress", static_cast<float>(compress));
    source.SetControl("makeup", static_cast<float>(makeup));

    LilvState* saved = source.SaveState();
    ASSERT_NE(saved, nullptr);
    Lv2Host restored(World(), kRate, 1024);
    ASSERT_TRUE(restored.RestoreState(saved));
    lilv_state_free(saved);
    EXPECT_EQ(restored.Control("compress"), static_cast<float>(compress));

    const StatePropertyTable again = SaveTable(restored);
    EXPECT_EQ(SavedValue(again, "compress"), compress);
    EXPECT_EQ(SavedValue(again, "makeup"), makeup);
    EXPECT_EQ(SavedValue(again, "mix"), 70.0);

    const std::vector<float> input = TestSignal();
    Reference reference;
    reference.Set(1, compress);
    reference.Set(4, makeup);
    const std::vector<float> expected = reference.Render(input, 512);
    EXPECT_EQ(FirstDifference(restored.Render(input, 512), expected), -1);
    EXPECT_EQ(FirstDifference(source.Render(input, 512), expected), -1);
}

// A session saved before a parameter existed lacks its key: the other values load, and that
// parameter takes its default, whatever it held before.
TEST(Lv2State, AMissingKeyLoadsTheRestAndKeepsThatParametersDefault)
{
    Lv2Host host(World(), kRate, 256);
    ASSERT_TRUE(host.Ok());
    host.SetControl("compress", 63.0f);
    host.SetControl("makeup", 4.4f);
    std::vector<float> l(256, 0.1f), r(256, 0.1f), ol(256), or_(256);
    host.RunBlock(l.data(), r.data(), ol.data(), or_.data(), 256);
    StatePropertyTable table = SaveTable(host);
    table[Urids().Map(StateKey("mix").c_str())] = DoubleProperty(12.5);
    table.erase(Urids().Map(StateKey("makeup").c_str()));
    ASSERT_EQ(RestoreTable(host, table), LV2_STATE_SUCCESS);
    const StatePropertyTable after = SaveTable(host);
    EXPECT_EQ(SavedValue(after, "compress"), 63.0);
    EXPECT_EQ(SavedValue(after, "mix"), 12.5);
    EXPECT_EQ(SavedValue(after, "makeup"), 0.0) << "the default, not the 4.4 it held";
}

// A state is taken whole or not at all: each of these leaves every value and the sound as they
// were.
TEST(Lv2State, MalformedOrForeignStateIsRefusedWithoutChange)
{
    const LV2_URID compress = Urids().Map(StateKey("compress").c_str());
    const LV2_URID bypass = Urids().Map(StateKey("bypass").c_str());
    struct Case
    {
        const char* what;
        void (*spoil)(StatePropertyTable&, LV2_URID compress, LV2_URID bypass);
    } const cases[] = {
        {"empty", [](StatePropertyTable& t, LV2_URID, LV2_URID) { t.clear(); }},
        {"another plug-in's keys",
         [](StatePropertyTable& t, LV2_URID, LV2_URID)
         {
             StatePropertyTable foreign;
             for (const auto& entry : t)
                 foreign[Urids().Map(("urn:other:" + std::to_string(entry.first)).c_str())] = entry.second;
             t = foreign;
         }},
        {"a float, not a double",
         [](StatePropertyTable& t, LV2_URID c, LV2_URID)
         {
             const float f = 20.0f;
             t[c] = StateProperty{Urids().Map(LV2_ATOM__Float), std::vector<uint8_t>(4)};
             std::memcpy(t[c].bytes.data(), &f, 4);
         }},
        {"a double of four bytes", [](StatePropertyTable& t, LV2_URID c, LV2_URID) { t[c].bytes.resize(4); }},
        {"not a number",
         [](StatePropertyTable& t, LV2_URID c, LV2_URID) { t[c] = DoubleProperty(std::nan("")); }},
        {"infinite", [](StatePropertyTable& t, LV2_URID c, LV2_URID) { t[c] = DoubleProperty(HUGE_VAL); }},
    };
    const std::vector<float> input = TestSignal();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Lv2Host host(World(), kRate, 1024);
        Lv2Host twin(World(), kRate, 1024);
        ASSERT_TRUE(host.Ok() && twin.Ok());
        for (Lv2Host* h : {&host, &twin})
        {
            h->SetControl("compress", 63.0f);
            h->SetControl("makeup", 4.4f);
        }
        // Both settle on the port values, then the host is handed the spoilt state.
        host.Render(Slice(input, 0, 512), 512);
        twin.Render(Slice(input, 0, 512), 512);
        const StatePropertyTable before = SaveTable(host);
        StatePropertyTable spoilt = before;
        for (auto& entry : spoilt)
            if (entry.first == compress)
                entry.second = DoubleProperty(12.0); // a valid change that must not be taken either
        c.spoil(spoilt, compress, bypass);
        EXPECT_NE(RestoreTable(host, spoilt), LV2_STATE_SUCCESS);
        const StatePropertyTable after = SaveTable(host);
        EXPECT_EQ(SavedValue(after, "compress"), 63.0);
        EXPECT_EQ(SavedValue(after, "makeup"), 4.4);
        EXPECT_EQ(SavedValue(after, "bypass"), 0.0);
        EXPECT_EQ(FirstDifference(host.Render(Slice(input, 512, 8192), 512),
                                  twin.Render(Slice(input, 512, 8192), 512)),
                  -1);
    }
}
// Whatever a host hands back as state, restore either takes a whole set of valid values or
// changes nothing: random tables of our keys and foreign ones, random types, sizes and bytes.
TEST(Lv2State, RandomStatesAreTakenWholeOrNotAtAll)
{
    Lv2Host host(World(), kRate, 256);
    ASSERT_TRUE(host.Ok());
    const char* const symbols[] = {"bypass", "compress", "mix", "input", "makeup"};
    const LV2_URID types[] = {Urids().Map(LV2_ATOM__Double), Urids().Map(LV2_ATOM__Float),
                              Urids().Map(LV2_ATOM__Int), 0};
    uint64_t seed = 0x9E3779B97F4A7C15ull;
    auto next = [&seed]
    {
        seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
        return seed;
    };
    Reference limits;
    int32_t taken = 0;
    for (int32_t round = 0; round < 3000; ++round)
    {
        StatePropertyTable table;
        for (const char* symbol : symbols)
        {
            if (next() % 8 == 0)
                continue; // now and then a key is missing
            const uint64_t kind = next() % 4;
            double v = 0.0;
            if (kind == 0)
                v = static_cast<double>(next() % 49) - 24.0; // mostly in range
            else if (kind == 1)
                v = static_cast<double>(next() % 2);
            else
            {
                const uint64_t bits = next();
                std::memcpy(&v, &bits, sizeof v); // anything, NaN and infinities included
            }
            StateProperty p = DoubleProperty(v);
            if (next() % 16 == 0)
                p.type = types[next() % 4];
            if (next() % 16 == 0)
                p.bytes.resize(next() % 12);
            table[Urids().Map(StateKey(symbol).c_str())] = p;
        }
        if (next() % 4 == 0)
            table[Urids().Map("urn:other:key")] = DoubleProperty(1.0);
        const StatePropertyTable before = SaveTable(host);
        const bool ok = RestoreTable(host, table) == LV2_STATE_SUCCESS;
        const StatePropertyTable after = SaveTable(host);
        for (int32_t i = 0; i < 5; ++i)
        {
            const double v = SavedValue(after, symbols[i]);
            ASSERT_TRUE(std::isfinite(v));
            ASSERT_GE(v, limits.fx->ParamAt(i)->Min());
            ASSERT_LE(v, limits.fx->ParamAt(i)->Max());
            const double stored = SavedValue(table, symbols[i]);
            const bool missing = table.count(Urids().Map(StateKey(symbols[i]).c_str())) == 0;
            if (ok)
                ASSERT_EQ(v, missing ? limits.fx->ParamAt(i)->Value()
                                     : limits.fx->ParamAt(i)->LimitValue(stored))
                    << symbols[i];
            else
                ASSERT_EQ(v, SavedValue(before, symbols[i])) << symbols[i];
        }
        taken += ok ? 1 : 0;
    }
    EXPECT_GT(taken, 0) << "no valid state was drawn"; // the draw does make valid states now and then
}

// Save may run on another thread while the audio thread changes parameters: every saved set is
// the set of one moment, never half of one block's changes.
TEST(Lv2State, SaveDuringRunTakesOneMomentsValues)
{
    Lv2Host host(World(), kRate, 64);
    ASSERT_TRUE(host.Ok());
    std::vector<float> l(64, 0.1f), r(64, 0.1f), ol(64), or_(64);
    host.SetControl("compress", 50.0f);
    host.SetControl("mix", 50.0f);
    host.RunBlock(l.data(), r.data(), ol.data(), or_.data(), 64);
    std::atomic<bool> running{true};
    std::thread audio(
        [&]
        {
            for (int32_t block = 1; block <= 20000; ++block)
            {
                // Compress and Mix move together, so a consistent set always has them equal.
                const float v = static_cast<float>(block % 100);
                host.SetControl("compress", v);
                host.SetControl("mix", v);
                host.RunBlock(l.data(), r.data(), ol.data(), or_.data(), 64);
            }
            running = false;
        });
    int32_t saves = 0;
    int32_t torn = 0;
    while (running || saves == 0)
    {
        const StatePropertyTable table = SaveTable(host);
        torn += SavedValue(table, "compress") == SavedValue(table, "mix") ? 0 : 1;
        ++saves;
    }
    audio.join();
    EXPECT_EQ(torn, 0) << "of " << saves << " saves";
}
} // namespace
