#pragma once
// info, process and bench for VST 3 modules, with the same options as for VST 2 ones. main.cpp
// sends a command here when its plug-in (for bench: any of them) is a VST 3 module; bench then
// measures VST 2 and VST 3 plug-ins side by side in one run.
#include <string>
#include <vector>

namespace host
{

// Whether a command's arguments name a VST 3 module where it takes its plug-in(s).
bool NamesVst3Plugin(const std::string& command, const std::vector<std::string>& args);

int RunVst3Info(const std::vector<std::string>& args);
int RunVst3Process(const std::vector<std::string>& args);
int RunVst3Bench(const std::vector<std::string>& args);

} // namespace host
