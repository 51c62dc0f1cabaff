#include "Subprocess.h"

#include <windows.h>

#include <cstdio>

namespace host
{

namespace
{

// Quotes one argument by the rules CommandLineToArgvW and the C runtime use.
std::string Quote(const std::string& arg)
{
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos)
        return arg;
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (char c : arg)
    {
        if (c == '\\')
        {
            ++backslashes;
            continue;
        }
        if (c == '"')
            quoted.append(backslashes * 2 + 1, '\\');
        else
            quoted.append(backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

HANDLE CreateCaptureFile(const std::string& path)
{
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}
} // namespace

ProgramResult RunProgram(const std::vector<std::string>& argv, const ProgramOptions& options)
{
    // Only the sanitizer settings of the Linux build use extra variables; the Windows build has
    // no sanitizers, so the child simply inherits this process's environment.
    ProgramResult result;
    char directory[MAX_PATH];
    GetTempPathA(MAX_PATH, directory);
    char outPath[MAX_PATH];
    char errPath[MAX_PATH];
    GetTempFileNameA(directory, "hso", 0, outPath);
    GetTempFileNameA(directory, "hse", 0, errPath);
    HANDLE out = CreateCaptureFile(outPath);
    HANDLE err = CreateCaptureFile(errPath);
    std::string commandLine;
    for (const std::string& arg : argv)
        commandLine += (commandLine.empty() ? "" : " ") + Quote(arg);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process = {};
    const char* folder = options.workingDirectory.empty() ? nullptr : options.workingDirectory.c_str();
    if (CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, folder, &startup,
                       &process))
    {
        const DWORD limitMs = options.timeLimitSeconds > 0.0
                                  ? static_cast<DWORD>(options.timeLimitSeconds * 1000.0 + 0.5)
                                  : INFINITE;
        if (WaitForSingleObject(process.hProcess, limitMs) == WAIT_TIMEOUT)
        {
            // Windows has no polite request to end a console program that is not reading its
            // console; the child is stopped at once.
            result.timedOut = true;
            TerminateProcess(process.hProcess, 1);
            WaitForSingleObject(process.hProcess, INFINITE);
        }
        DWORD code = 0;
        if (GetExitCodeProcess(process.hProcess, &code))
            result.exitCode = result.timedOut ? -1 : static_cast<int>(code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(out);
    CloseHandle(err);
    result.out = ReadAndRemove(outPath);
    result.err = ReadAndRemove(errPath);
    return result;
}

std::string ExecutablePath()
{
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::string(path, length) : std::string();
}

} // namespace host
