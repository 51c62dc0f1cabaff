// gravlen-host: a command-line host for VST 2, VST 3, CLAP and (Linux) LV2 plug-ins of any maker.
#include "CommandLine.h"
#include "Commands.h"
#include "GravlenVersion.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace
{

// The first line, with the version, is printed by PrintUsage.
const char* const kUsage =
    "\n"
    "usage:\n"
    "  gravlen-host --version\n"
    "  gravlen-host info PLUGIN          (PLUGIN: a VST 2 module, a .vst3, a .clap, an LV2 URI or .lv2)\n"
    "  gravlen-host process PLUGIN IN OUT [--program N | --preset NAME] [--set NAME=VALUE]...\n"
    "                       [--block N] [--precision 32|64] [--format same|16|24|32|float]\n"
    "                       [--allow-nonfinite] [--quiet]\n"
    "  gravlen-host bench PLUGIN [PLUGIN...] [--block N] [--seconds S] [--rounds R]\n"
    "                     [--precision 32|64] [--set NAME=VALUE]... [--set-on K:NAME=VALUE]...\n"
    "                     [--events N [--swing]] [--floor]\n"
    "  gravlen-host bench --realtime PLUGIN [PLUGIN...] [--seconds S]\n"
    "  gravlen-host validate PLUGIN [--quick] [--only TEXT] [--in-process] [--timeout S]\n"
    "\n"
    "--set NAME=VALUE sets a parameter by its name (or #INDEX): VALUE is the plug-in's own display\n"
    "text (e.g. Compress=31, Bypass=on), or n:X for the normalized value X from 0 to 1.\n";

void PrintUsage(std::FILE* to)
{
    std::fprintf(to, "gravlen-host %s: a command-line host for VST 2, VST 3, CLAP and LV2 plug-ins\n%s",
                 kGravlenVersionText, kUsage);
}

int RunCommand(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ||
        std::strcmp(argv[1], "help") == 0)
    {
        PrintUsage(argc < 2 ? stderr : stdout);
        return argc < 2 ? host::kExitUsage : host::kExitOk;
    }
    if (std::strcmp(argv[1], "--version") == 0)
    {
        // The build's project version, the same number the plug-in reports to its hosts.
        std::printf("gravlen-host %s\n", kGravlenVersionText);
        return host::kExitOk;
    }
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    // info, process and bench take a plug-in of any format (HostedPlugin.h); validate and
    // bench --realtime a VST 2 one.
    if (command == "info")
        return host::RunInfo(args);
    if (command == "process")
        return host::RunProcess(args);
    if (command == "bench")
        return host::RunBench(args);
    if (command == "validate")
        return host::RunValidate(args);
    if (command == "generate")
        return host::RunGenerate(args);
    if (command == "analyze")
        return host::RunAnalyze(args);
    std::fprintf(stderr, "gravlen-host: unknown command \"%s\"\n\n", command.c_str());
    PrintUsage(stderr);
    return host::kExitUsage;
}

} // namespace

int main(int argc, char** argv)
{
    // A plug-in's absurd answers (sizes, counts) can still end in a failed allocation somewhere;
    // that is a failure with a message, not an abort.
    try
    {
        return RunCommand(argc, argv);
    }
    catch (const std::exception& exception)
    {
        std::fprintf(stderr, "gravlen-host: %s\n", exception.what());
    }
    catch (...)
    {
        std::fprintf(stderr, "gravlen-host: unexpected exception\n");
    }
    return host::kExitFailure;
}
