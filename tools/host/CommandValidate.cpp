// gravlen-host validate PLUGIN: placeholder until the check battery lands.
#include "CommandLine.h"
#include "Commands.h"

#include <cstdio>

namespace host
{

int RunValidate(const std::vector<std::string>&)
{
    std::fprintf(stderr, "gravlen-host validate: not available yet\n");
    return kExitFailure;
}

} // namespace host
