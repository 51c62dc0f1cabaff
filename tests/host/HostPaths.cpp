#include "HostPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace
{
bool Exists(const std::string& path)
{
    // A build without a module may leave its path empty, which counts as absent.
    if (path.empty())
        return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    std::fclose(file);
    return true;
}
} // namespace

const std::string& HostPath()
{
    // A local static is built on the first call, so the reference stays valid for the whole run
    // and works even from code that runs before main.
    static const std::string path = GRAVLEN_HOST_PATH;
    return path;
}

const std::string& TestPluginPath()
{
    static const std::string path = HOST_TEST_PLUGIN_PATH;
    return path;
}

const std::string& AbsurdPluginPath()
{
    static const std::string path = HOST_TEST_ABSURD_PATH;
    return path;
}

const std::string& BadMagicPluginPath()
{
    static const std::string path = HOST_TEST_BADMAGIC_PATH;
    return path;
}

const std::string& NoEntryPluginPath()
{
    static const std::string path = HOST_TEST_NOENTRY_PATH;
    return path;
}

const std::string& FaultyPluginPath()
{
    static const std::string path = HOST_TEST_FAULTY_PATH;
    return path;
}

std::string ProcessTempPrefix()
{
    // TempDir ends with a separator. The closing dash keeps process 12 from sharing a prefix with
    // process 123.
    return testing::TempDir() + "p" + std::to_string(getpid()) + "-";
}

std::string TestModulePath(const std::string& name)
{
    return std::string(HOST_TEST_MODULE_DIR) + "/" + name + HOST_TEST_MODULE_SUFFIX;
}

std::vector<PluginUnderTest> PeerPlugins()
{
    std::vector<PluginUnderTest> peers;
    // Peers are told apart by label alone: a further module of our own in the table must be
    // excluded here too, or it is taken for a peer.
    for (const PluginUnderTest& plugin : PluginsUnderTest())
        if (plugin.label != "TestGain" && plugin.label != "Gravlen")
            peers.push_back(plugin);
    return peers;
}

std::string GravlenPath()
{
    return GRAVLEN_PLUGIN_PATH;
}

std::vector<PluginUnderTest> PluginsUnderTest()
{
    std::vector<PluginUnderTest> all = {
        {"TestGain",
         TestPluginPath(),
         "Test Gain",
         "Host Tests",
         {"Gain", "Mode"},
         {"Unity", "Quiet"},
         2,
         2,
         true},
        {"Gravlen",
         GravlenPath(),
         "Gravlen",
         "Tessavoryworks",
         {"Bypass", "Compress", "Mix", "Input", "MakeUp", "Side Cha"},
         {"Default", "Hard Compress", "Click", "Vocal Push", "Drums Punch", "Compressed"},
         4, // the main inputs, then the key's
         2,
         true},
        {"ZamComp",
         GRAVLEN_PEER_ZAMCOMP,
         "ZamComp",
         "Damien Zammit",
         {"Attack", "Threshold", "Sidechain"},
         {},
         2,
         1,
         false},
        {"ZamCompX2",
         GRAVLEN_PEER_ZAMCOMPX2,
         "ZamCompX2",
         "Damien Zammit",
         {"Attack", "Ratio"},
         {},
         3,
         2,
         false},
        // The LSP modules are stubs that load and unload a shared core library of their own.
        {"LspCompressorStereo",
         GRAVLEN_PEER_LSP_COMPRESSOR,
         "Compressor Stereo",
         "LSP VST",
         {"bypass", "cr"},
         {},
         2,
         2,
         false,
         false},
        {"LspSidechainCompressorStereo",
         GRAVLEN_PEER_LSP_SC_COMPRESSOR,
         "Sidechain Compressor Stereo",
         "LSP VST",
         {"bypass", "scs"},
         {},
         4,
         2,
         false,
         false},
    };
    std::vector<PluginUnderTest> present;
    for (PluginUnderTest& plugin : all)
        if (Exists(plugin.path))
            present.push_back(plugin);
    return present;
}
