#pragma once
// What `info` prints for each format, called by that format's hosted plug-in (HostedPlugin.h).
#include <memory>
#include <string>

namespace host
{

class PluginInstance;
class Vst3Module;
class ClapModule;

int PrintVst2Info(const std::string& path, PluginInstance& instance);
int PrintVst3Info(const std::string& path, const std::shared_ptr<Vst3Module>& module);
int PrintClapInfo(const std::string& path, const std::shared_ptr<ClapModule>& module);

} // namespace host
