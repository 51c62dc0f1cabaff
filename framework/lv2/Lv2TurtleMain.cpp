// The bundle's generator, run by the build: makes an instance of the effect and writes the
// manifest, the plug-in description and the presets from it, so the Turtle files describe exactly
// the parameters, ranges, defaults, units and presets the library has.
//
//   lv2-turtle OUT_DIR BINARY PLUGIN_TTL PRESETS_TTL MAKER_PAGE UI_BINARY UI_TTL LICENSE
#include "Lv2Plugin.h"
#include "Lv2Turtle.h"

#include <cstdio>
#include <string>

namespace
{
bool WriteFile(const std::string& path, const std::string& text)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
    {
        std::fprintf(stderr, "lv2-turtle: cannot write %s\n", path.c_str());
        return false;
    }
    const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && ok;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 9)
    {
        std::fprintf(stderr,
                     "usage: lv2-turtle OUT_DIR BINARY PLUGIN_TTL PRESETS_TTL MAKER_PAGE UI_BINARY UI_TTL "
                     "LICENSE\n");
        return 2;
    }
    const std::string dir = argv[1];
    const EffectDescription& description = DescribeEffect();
    const Lv2BundleNames names{description.lv2Uri,
                               description.lv2Class,
                               argv[2],
                               argv[3],
                               argv[4],
                               argv[5],
                               argv[6],
                               argv[7],
                               description.email,
                               argv[8]};
    // Two instances: the description reads the defaults, the presets load each preset in turn.
    std::unique_ptr<IEffectBase> effect(CreateEffect());
    std::unique_ptr<IEffectBase> presetEffect(CreateEffect());
    if (!effect || !presetEffect)
    {
        std::fprintf(stderr, "lv2-turtle: the effect could not be created\n");
        return 1;
    }
    const Lv2PortLayout layout(*effect, description);
    if (!layout.Valid())
    {
        std::fprintf(stderr, "lv2-turtle: the parameter table does not match the effect\n");
        return 1;
    }
    std::string plugin;
    std::string error;
    if (!PluginTurtle(*effect, layout, names, plugin, error))
    {
        std::fprintf(stderr, "lv2-turtle: %s\n", error.c_str());
        return 1;
    }
    const bool written =
        WriteFile(dir + "/manifest.ttl", ManifestTurtle(*effect, names)) &&
        WriteFile(dir + "/" + names.pluginFile, plugin) &&
        WriteFile(dir + "/" + names.presetsFile, PresetsTurtle(*presetEffect, layout, names)) &&
        WriteFile(dir + "/" + names.uiFile, UiTurtle(layout, names));
    return written ? 0 : 1;
}
