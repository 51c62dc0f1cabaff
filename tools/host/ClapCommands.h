#pragma once
// gravlen-host's commands for CLAP modules (.clap files): info, process and bench, run through
// the strict host (ClapHost.h). The command line dispatches here when the plug-in is a .clap.
#include <string>
#include <vector>

namespace host
{

int RunClapInfo(const std::vector<std::string>& args);
int RunClapProcess(const std::vector<std::string>& args);
// Also takes VST 2 plug-ins beside the CLAP ones, measured in the same rounds.
int RunClapBench(const std::vector<std::string>& args);
// Whether a command's plug-in arguments name a CLAP module (any positional for bench, the first
// otherwise).
bool NamesClapModule(const std::vector<std::string>& args, bool anyPositional);

} // namespace host
