// Builds without lilv (Windows) host no LV2 plug-ins: every path is a VST 2, VST 3 or CLAP module.
#include "HostedPlugin.h"

namespace host
{

bool IsLv2Name(const std::string&)
{
    return false;
}

std::unique_ptr<HostedPlugin> LoadHostedLv2(const std::string& path, std::string& error)
{
    error = path + ": this build hosts no LV2 plug-ins";
    return nullptr;
}

} // namespace host
