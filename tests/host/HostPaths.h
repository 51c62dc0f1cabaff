#pragma once
// Where the built host and the plug-ins under test are; CMake fills these in.
#include <ostream>
#include <string>
#include <vector>

struct PluginUnderTest
{
    std::string label; // for test names: letters and digits only
    std::string path;
    std::string effectName;
    std::string vendor;
    std::vector<std::string> parameters; // some of its parameter names
    std::vector<std::string> programs;   // some of its program names
    int inputs;
    int outputs;
    bool doubles; // offers 64-bit processing
    // False for modules that unload libraries of their own holding their allocations: a leak
    // checker then reports those blocks as leaked without any way to attribute them.
    bool leakCheckable = true;
};

// gtest prints a parameter with this instead of its bytes.
inline void PrintTo(const PluginUnderTest& plugin, std::ostream* os)
{
    *os << plugin.label << " (" << plugin.path << ")";
}

const std::string& HostPath();
const std::string& TestPluginPath(); // the working gain module of TestPlugin.cpp
const std::string& BadMagicPluginPath();
const std::string& NoEntryPluginPath();
const std::string& FaultyPluginPath(); // the gain module with planted faults
const std::string& AbsurdPluginPath(); // a record with absurd counts, sizes and texts
// Any of the test modules by its target name, e.g. "host_test_hang_open".
std::string TestModulePath(const std::string& name);
// The folder for a test's files with a prefix of this process's own ("/tmp/p1234-"): test
// programs of several builds run at once on one machine and must not meet in it.
std::string ProcessTempPrefix();
// Gravlen and, on Linux, the installed peers; only those whose module exists.
std::vector<PluginUnderTest> PluginsUnderTest();
// The installed peers alone (Linux).
std::vector<PluginUnderTest> PeerPlugins();
// Gravlen's module, or empty when this build has none.
std::string GravlenPath();
