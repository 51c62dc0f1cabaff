// What the bundle tells hosts beyond the ports' ranges, read through lilv: the stereo groups
// that make one two-channel pad each way, the meter ports, the UI, the project's facts, and
// that the presets live in the Turtle alone.
#include "EffectFactory.h"
#include "LilvHost.h"
#include "Lv2PortLayout.h"
#include "Lv2Turtle.h"

#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/core/lv2.h>
#include <lv2/port-groups/port-groups.h>
#include <lv2/ui/ui.h>
#include <lv2/units/units.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

namespace
{
// The one object of subject and predicate as a string ("" when there is none).
std::string Value(LilvWorld* world, const LilvNode* subject, const char* predicate)
{
    LilvNode* p = lilv_new_uri(world, predicate);
    LilvNode* value = lilv_world_get(world, subject, p, nullptr);
    const std::string text = value ? lilv_node_as_string(value) : "";
    lilv_node_free(value);
    lilv_node_free(p);
    return text;
}

std::string PortValue(const LilvPlugin* plugin, const LilvPort* port, LilvWorld* world, const char* predicate)
{
    LilvNode* p = lilv_new_uri(world, predicate);
    LilvNode* value = lilv_port_get(plugin, port, p);
    const std::string text = value ? lilv_node_as_string(value) : "";
    lilv_node_free(value);
    lilv_node_free(p);
    return text;
}

// The built bundle in a lilv world of its own.
class Lv2Described : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(plugin, nullptr); }
    Lv2World world;
    LilvWorld* w = world.World();
    const LilvPlugin* plugin = world.Plugin();
};

TEST_F(Lv2Described, TheAudioPortsFormOneStereoGroupEachWay)
{
    const LilvNode* uri = lilv_plugin_get_uri(plugin);
    const std::string mainInput = Value(w, uri, LV2_PORT_GROUPS__mainInput);
    const std::string mainOutput = Value(w, uri, LV2_PORT_GROUPS__mainOutput);
    ASSERT_FALSE(mainInput.empty());
    ASSERT_FALSE(mainOutput.empty());
    EXPECT_NE(mainInput, mainOutput);

    const struct
    {
        uint32_t index;
        const std::string& group;
        const char* designation;
    } ports[] = {{0, mainInput, LV2_PORT_GROUPS__left},
                 {1, mainInput, LV2_PORT_GROUPS__right},
                 {2, mainOutput, LV2_PORT_GROUPS__left},
                 {3, mainOutput, LV2_PORT_GROUPS__right}};
    for (const auto& p : ports)
    {
        SCOPED_TRACE(p.index);
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p.index);
        EXPECT_EQ(PortValue(plugin, port, w, LV2_PORT_GROUPS__group), p.group);
        EXPECT_EQ(PortValue(plugin, port, w, LV2_CORE__designation), p.designation);
    }
    for (const std::string& group : {mainInput, mainOutput})
    {
        LilvNode* node = lilv_new_uri(w, group.c_str());
        LilvNode* type = lilv_new_uri(w, LILV_NS_RDF "type");
        LilvNode* stereo = lilv_new_uri(w, LV2_PORT_GROUPS__StereoGroup);
        EXPECT_TRUE(lilv_world_ask(w, node, type, stereo)) << group;
        EXPECT_FALSE(Value(w, node, LV2_CORE__symbol).empty()) << group;
        for (LilvNode* n : {node, type, stereo})
            lilv_node_free(n);
    }
}

// The key: two inputs marked as side chain, in a stereo input group that is the side chain of the
// main input group; its switch is a toggle whose values carry the switch's texts.
TEST_F(Lv2Described, TheKeyIsAStereoSideChainGroupOfTheMainInput)
{
    const LilvNode* uri = lilv_plugin_get_uri(plugin);
    const std::string mainInput = Value(w, uri, LV2_PORT_GROUPS__mainInput);
    LilvNode* isSideChain = lilv_new_uri(w, LV2_CORE_PREFIX "isSideChain");
    LilvNode* input = lilv_new_uri(w, LV2_CORE__InputPort);
    LilvNode* audio = lilv_new_uri(w, LV2_CORE__AudioPort);
    std::string keyGroup;
    const struct
    {
        uint32_t index;
        const char* symbol;
        const char* designation;
    } ports[] = {{13, "sc_l", LV2_PORT_GROUPS__left}, {14, "sc_r", LV2_PORT_GROUPS__right}};
    for (const auto& p : ports)
    {
        SCOPED_TRACE(p.index);
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p.index);
        ASSERT_NE(port, nullptr);
        EXPECT_STREQ(lilv_node_as_string(lilv_port_get_symbol(plugin, port)), p.symbol);
        EXPECT_TRUE(lilv_port_is_a(plugin, port, input));
        EXPECT_TRUE(lilv_port_is_a(plugin, port, audio));
        EXPECT_TRUE(lilv_port_has_property(plugin, port, isSideChain));
        EXPECT_EQ(PortValue(plugin, port, w, LV2_CORE__designation), p.designation);
        keyGroup = PortValue(plugin, port, w, LV2_PORT_GROUPS__group);
        EXPECT_NE(keyGroup, mainInput);
    }
    LilvNode* group = lilv_new_uri(w, keyGroup.c_str());
    EXPECT_EQ(Value(w, group, LV2_PORT_GROUPS__sideChainOf), mainInput);
    LilvNode* type = lilv_new_uri(w, LILV_NS_RDF "type");
    LilvNode* stereo = lilv_new_uri(w, LV2_PORT_GROUPS__StereoGroup);
    LilvNode* inputGroup = lilv_new_uri(w, LV2_PORT_GROUPS__InputGroup);
    EXPECT_TRUE(lilv_world_ask(w, group, type, stereo));
    EXPECT_TRUE(lilv_world_ask(w, group, type, inputGroup));

    // No other port is a side chain.
    for (uint32_t i = 0; i < lilv_plugin_get_num_ports(plugin); ++i)
        if (i != 13 && i != 14)
        {
            EXPECT_FALSE(
                lilv_port_has_property(plugin, lilv_plugin_get_port_by_index(plugin, i), isSideChain))
                << i;
        }

    const LilvPort* toggle = lilv_plugin_get_port_by_index(plugin, 15);
    ASSERT_NE(toggle, nullptr);
    EXPECT_STREQ(lilv_node_as_string(lilv_port_get_symbol(plugin, toggle)), "sidechain");
    LilvScalePoints* points = lilv_port_get_scale_points(plugin, toggle);
    std::map<float, std::string> texts;
    LILV_FOREACH(scale_points, i, points)
    {
        const LilvScalePoint* point = lilv_scale_points_get(points, i);
        texts[lilv_node_as_float(lilv_scale_point_get_value(point))] =
            lilv_node_as_string(lilv_scale_point_get_label(point));
    }
    lilv_scale_points_free(points);
    EXPECT_EQ(texts, (std::map<float, std::string>{{0.0f, "Internal"}, {1.0f, "External"}}));
    for (LilvNode* n : {isSideChain, input, audio, group, type, stereo, inputGroup})
        lilv_node_free(n);
}

TEST_F(Lv2Described, MeterPortsFollowEveryOtherPortInDecibels)
{
    std::unique_ptr<IEffectBase> effect(CreateEffect());
    const Lv2PortLayout layout(*effect, DescribeEffect());
    ASSERT_EQ(layout.MeterCount(), 3u);
    EXPECT_EQ(layout.FirstMeter(), layout.LatencyPort() + 1);
    LilvNode* output = lilv_new_uri(w, LV2_CORE__OutputPort);
    LilvNode* control = lilv_new_uri(w, LV2_CORE__ControlPort);
    const char* symbols[] = {"peak_l", "peak_r", "reduction"};
    const float maxima[] = {kPeakCeilingDb, kPeakCeilingDb, 0.0f};
    // What a meter reads before the first block: silence, no reduction. A host that shows or
    // forwards an output port before it runs the plug-in starts from the default.
    const float defaults[] = {kMeterFloorDb, kMeterFloorDb, 0.0f};
    for (uint32_t i = 0; i < layout.MeterCount(); ++i)
    {
        SCOPED_TRACE(symbols[i]);
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, layout.FirstMeter() + i);
        ASSERT_NE(port, nullptr);
        EXPECT_STREQ(lilv_node_as_string(lilv_port_get_symbol(plugin, port)), symbols[i]);
        EXPECT_TRUE(lilv_port_is_a(plugin, port, output) && lilv_port_is_a(plugin, port, control));
        LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
        lilv_port_get_range(plugin, port, &def, &min, &max);
        EXPECT_EQ(lilv_node_as_float(min), kMeterFloorDb);
        EXPECT_EQ(lilv_node_as_float(max), maxima[i]);
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(lilv_node_as_float(def), defaults[i]);
        EXPECT_EQ(PortValue(plugin, port, w, LV2_UNITS__unit), LV2_UNITS__db);
        for (LilvNode* n : {def, min, max})
            lilv_node_free(n);
    }
    lilv_node_free(output);
    lilv_node_free(control);
}

// A binary's bytes, read from the file a lilv node names.
std::string FileBytes(const LilvNode* fileUri)
{
    char* path = lilv_file_uri_parse(lilv_node_as_uri(fileUri), nullptr);
    std::ifstream file(path ? path : "", std::ios::binary);
    lilv_free(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Hosts list and load the presets from the Turtle, so the DSP library builds no preset of its own
// when it starts: none of their names is in it (as the zero-terminated text a name is kept as,
// so that a longer word such as a symbol's name does not count). The UI binary, whose effect
// keeps its presets, holds every name, which shows that the search finds them.
TEST_F(Lv2Described, OnlyTheTurtleAndTheUiBinaryHoldThePresets)
{
    const std::vector<std::pair<std::string, std::string>> presets = world.Presets();
    ASSERT_FALSE(presets.empty());
    const std::string dsp = FileBytes(lilv_plugin_get_library_uri(plugin));
    LilvUIs* uis = lilv_plugin_get_uis(plugin);
    ASSERT_EQ(lilv_uis_size(uis), 1u);
    const std::string ui = FileBytes(lilv_ui_get_binary_uri(lilv_uis_get(uis, lilv_uis_begin(uis))));
    lilv_uis_free(uis);
    ASSERT_FALSE(dsp.empty());
    ASSERT_FALSE(ui.empty());
    for (const auto& [uri, label] : presets)
    {
        SCOPED_TRACE(label);
        const std::string text = label + std::string(1, '\0');
        EXPECT_EQ(dsp.find(text), std::string::npos);
        EXPECT_NE(ui.find(text), std::string::npos);
    }
}

TEST_F(Lv2Described, NamesItsProjectMaintainerLicenceAndAStableVersion)
{
    const LilvNode* uri = lilv_plugin_get_uri(plugin);
    EXPECT_EQ(Value(w, uri, "http://usefulinc.com/ns/doap#shortdesc"), "Stereo compressor");
    EXPECT_EQ(Value(w, uri, "http://usefulinc.com/ns/doap#license").rfind("https://", 0), 0u);
    const std::string project = Value(w, uri, LV2_CORE__project);
    ASSERT_FALSE(project.empty());
    LilvNode* projectNode = lilv_new_uri(w, project.c_str());
    EXPECT_EQ(Value(w, projectNode, "http://usefulinc.com/ns/doap#name"), "Gravlen");
    lilv_node_free(projectNode);
    LilvNode* email = lilv_plugin_get_author_email(plugin);
    ASSERT_NE(email, nullptr);
    EXPECT_EQ(std::string(lilv_node_as_uri(email)), std::string("mailto:") + DescribeEffect().email);
    lilv_node_free(email);

    // The project's own version, as the mapping gives it.
    const Lv2Version expected = Lv2VersionOf(std::unique_ptr<IEffectBase>(CreateEffect())->Version());
    EXPECT_EQ(Value(w, uri, LV2_CORE__minorVersion), std::to_string(expected.minor));
    EXPECT_EQ(Value(w, uri, LV2_CORE__microVersion), std::to_string(expected.micro));

    // The UI and the enabled port's default, a plain 1 that every host reads as a number.
    EXPECT_EQ(Value(w, uri, LV2_UI__ui), UiUriOf(lilv_node_as_uri(uri)));
    LilvNode* enabled = lilv_new_uri(w, LV2_CORE__enabled);
    const LilvPort* enabledPort = lilv_plugin_get_port_by_designation(plugin, nullptr, enabled);
    ASSERT_NE(enabledPort, nullptr);
    LilvNode* def = nullptr;
    lilv_port_get_range(plugin, enabledPort, &def, nullptr, nullptr);
    ASSERT_NE(def, nullptr);
    EXPECT_TRUE(lilv_node_is_int(def));
    EXPECT_EQ(lilv_node_as_int(def), 1);
    lilv_node_free(def);
    lilv_node_free(enabled);
}
} // namespace
