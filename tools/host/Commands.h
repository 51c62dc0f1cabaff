#pragma once
// The subcommands of gravlen-host. Each takes the arguments after its name and returns the
// process exit status (CommandLine.h: 0 success, 1 failure, 2 bad usage). They run on the main
// thread, which is the host's user-interface thread.
#include <string>
#include <vector>

namespace host
{

int RunInfo(const std::vector<std::string>& args);
int RunProcess(const std::vector<std::string>& args);
int RunBench(const std::vector<std::string>& args);
int RunValidate(const std::vector<std::string>& args);
// Not listed in the usage text: helpers of the demo and the tests.
int RunGenerate(const std::vector<std::string>& args);
int RunAnalyze(const std::vector<std::string>& args);

} // namespace host
