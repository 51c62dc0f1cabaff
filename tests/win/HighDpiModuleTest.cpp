// The real plug-in module on a screen of 192 DPI: a host that knows about DPI (as today's hosts
// do) is told, and gets, the editor at twice the size through VST 2.
//
// Wine reads the DPI when a process starts, so the test sets it in the prefix's registry and
// runs its other half in a child process of this executable, which reports what it measured in
// a file; the setting is put back after.
#include "WinTestSupport.h"

#include "VstInterface.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
constexpr const char* kChildVariable = "GRAVLEN_DPI_CHILD"; // the report file's path
constexpr const char* kDesktopKey = "Control Panel\\Desktop";

intptr_t SilentHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

// The desktop's LogPixels value for the life of the object, then the one before.
class PrefixDpi
{
public:
    explicit PrefixDpi(DWORD dpi)
    {
        RegCreateKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key,
                        nullptr);
        DWORD size = sizeof before;
        hadBefore = RegQueryValueExA(key, "LogPixels", nullptr, nullptr, reinterpret_cast<BYTE*>(&before),
                                     &size) == ERROR_SUCCESS;
        RegSetValueExA(key, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
    }
    ~PrefixDpi()
    {
        if (hadBefore)
            RegSetValueExA(key, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&before), sizeof before);
        else
            RegDeleteValueA(key, "LogPixels");
        RegCloseKey(key);
    }

private:
    HKEY key = nullptr;
    DWORD before = 0;
    bool hadBefore = false;
};

// Runs this executable again with only `filter`, the child variable naming `report`; its exit
// code.
DWORD RunChild(const char* filter, const std::string& report)
{
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string command = std::string("\"") + self + "\" --gtest_filter=" + filter;
    SetEnvironmentVariableA(kChildVariable, report.c_str());
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    const BOOL started =
        CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
    const DWORD startError = GetLastError();
    SetEnvironmentVariableA(kChildVariable, nullptr);
    if (!started)
    {
        ADD_FAILURE() << "cannot start " << command << ": CreateProcess error " << startError;
        return 0xFFFF;
    }
    DWORD code = 0xFFFE;
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &code);
    else
    {
        ADD_FAILURE() << command << " had not ended after 60 s and was terminated";
        TerminateProcess(process.hProcess, 0xFFFD); // a hung child is a failure, not a hang
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

TEST(HighDpiModule, At192DpiTheEditorOpensAtTwiceItsSize)
{
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "the child runs the other half";
    char folder[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, folder);
    const std::string report = std::string(folder) + "gravlen-dpi-report-" + std::to_string(GetCurrentProcessId()) + ".txt";
    DeleteFileA(report.c_str());
    {
        PrefixDpi dpi(192);
        EXPECT_EQ(0u, RunChild("HighDpiChild.*", report));
    }
    // rect width, rect height, window width, window height, as the child measured them.
    int told[2] = {}, opened[2] = {};
    std::FILE* file = std::fopen(report.c_str(), "r");
    ASSERT_NE(file, nullptr) << "the child did not report";
    const int read = std::fscanf(file, "%d %d %d %d", &told[0], &told[1], &opened[0], &opened[1]);
    std::fclose(file);
    DeleteFileA(report.c_str());
    ASSERT_EQ(4, read);
    EXPECT_EQ(652, told[0]);
    EXPECT_EQ(1036, told[1]);
    EXPECT_EQ(652, opened[0]);
    EXPECT_EQ(1036, opened[1]);
}

TEST(HighDpiChild, ADpiAwareHostGetsTheEditorAt652By1036)
{
    const char* report = std::getenv(kChildVariable);
    if (!report)
        GTEST_SKIP() << "runs as the child of the test above";
    SetProcessDPIAware();
    HMODULE module = LoadLibraryA(GRAVLEN_MODULE_PATH);
    ASSERT_NE(module, nullptr) << GRAVLEN_MODULE_PATH;
    auto entry =
        reinterpret_cast<VstPluginMainProc>(reinterpret_cast<void*>(GetProcAddress(module, "VSTPluginMain")));
    ASSERT_NE(entry, nullptr);
    AEffect* effect = entry(SilentHost);
    ASSERT_NE(effect, nullptr);
    auto dispatch = [effect](int32_t opcode, intptr_t value = 0, void* ptr = nullptr)
    { return effect->dispatcher(effect, opcode, 0, value, ptr, 0.0f); };
    dispatch(effOpen);

    ERect* rect = nullptr;
    ASSERT_EQ(1, dispatch(effEditGetRect, 0, &rect));
    ASSERT_NE(rect, nullptr);
    {
        HostWindow host(0, 0, 700, 1080);
        ASSERT_EQ(1, dispatch(effEditOpen, 0, host.Handle()));
        HWND child = FindWindowExA(host.Handle(), nullptr, kEditorWindowClass, nullptr);
        ASSERT_NE(child, nullptr);
        RECT client = {};
        ASSERT_TRUE(GetClientRect(child, &client));
        std::FILE* file = std::fopen(report, "w");
        ASSERT_NE(file, nullptr);
        std::fprintf(file, "%d %d %d %d\n", static_cast<int>(rect->right - rect->left),
                     static_cast<int>(rect->bottom - rect->top), static_cast<int>(client.right - client.left),
                     static_cast<int>(client.bottom - client.top));
        std::fclose(file);
        PumpFor(300);
        // What a musician sees on that screen, kept as an artifact.
        const Screenshot shot = CaptureWindow(child, true); // the screen is shorter than the window
        EXPECT_EQ(652, shot.width);
        EXPECT_FALSE(WriteScreenshotPng(shot, "editor-192dpi.png").empty());
        dispatch(effEditClose);
    }
    dispatch(effClose);
    FreeLibrary(module);
}

} // namespace
