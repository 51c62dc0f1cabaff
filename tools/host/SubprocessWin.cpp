#include "Subprocess.h"

#include <windows.h>

#include <chrono>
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

// The system's text for an error code, on one line, and the code.
std::string ErrorText(DWORD code)
{
    char* text = nullptr;
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length > 0 && text != nullptr ? std::string(text, length) : "unknown error";
    LocalFree(text);
    while (!message.empty() && (message.back() == '\r' || message.back() == '\n' || message.back() == ' ' ||
                                message.back() == '.'))
        message.pop_back();
    return message + " (error " + std::to_string(code) + ")";
}

// Two capture files in the temporary folder, opened for the child to inherit; closed with it.
struct CaptureFiles
{
    std::string outPath;
    std::string errPath;
    HANDLE out = INVALID_HANDLE_VALUE;
    HANDLE err = INVALID_HANDLE_VALUE;

    // Empty on success, else what failed.
    std::string Open()
    {
        char directory[MAX_PATH];
        const DWORD length = GetTempPathA(MAX_PATH, directory);
        if (length == 0 || length >= MAX_PATH)
            return "no temporary folder: " + ErrorText(GetLastError());
        std::string error = OpenOne(directory, "hso", outPath, out);
        return error.empty() ? OpenOne(directory, "hse", errPath, err) : error;
    }

    static std::string OpenOne(const char* directory, const char* prefix, std::string& path, HANDLE& handle)
    {
        char name[MAX_PATH];
        if (GetTempFileNameA(directory, prefix, 0, name) == 0)
            return std::string("cannot name a capture file in ") + directory + ": " +
                   ErrorText(GetLastError());
        path = name;
        handle = CreateCaptureFile(path);
        if (handle == INVALID_HANDLE_VALUE)
            return "cannot open the capture file " + path + ": " + ErrorText(GetLastError());
        return "";
    }

    void Close()
    {
        for (HANDLE* handle : {&out, &err})
            if (*handle != INVALID_HANDLE_VALUE)
            {
                CloseHandle(*handle);
                *handle = INVALID_HANDLE_VALUE;
            }
    }
};

// What a failed CreateProcess means, beyond the system's text where that says little: under Wine,
// "internal error" is a new process that ended while it was starting, before it ran any of its
// own code, and Wine's error messages say why.
std::string StartFailure(DWORD code)
{
    std::string text = ErrorText(code);
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    if (code == ERROR_INTERNAL_ERROR && ntdll != nullptr &&
        GetProcAddress(ntdll, "wine_get_version") != nullptr)
        text += "; under Wine: the new process ended while it was starting (WINEDEBUG=err+all shows why)";
    return text;
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

ProgramResult RunProgram(const std::vector<std::string>& argv, const ProgramOptions& options)
{
    // Only the sanitizer settings of the Linux build use extra variables; the Windows build has
    // no sanitizers, so the child simply inherits this process's environment.
    ProgramResult result;
    const auto started = std::chrono::steady_clock::now();
    CaptureFiles capture;
    result.startError = capture.Open();
    if (!result.startError.empty())
    {
        capture.Close();
        for (const std::string& path : {capture.outPath, capture.errPath})
            if (!path.empty())
                DeleteFileA(path.c_str());
        result.seconds = SecondsSince(started);
        return result;
    }
    std::string commandLine;
    for (const std::string& arg : argv)
        commandLine += (commandLine.empty() ? "" : " ") + Quote(arg);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = capture.out;
    startup.hStdError = capture.err;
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
    else
        result.startError = "CreateProcess failed for " + argv.front() + ": " + StartFailure(GetLastError());
    result.seconds = SecondsSince(started);
    capture.Close();
    result.out = ReadAndRemove(capture.outPath);
    result.err = ReadAndRemove(capture.errPath);
    return result;
}

std::string ExecutablePath()
{
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::string(path, length) : std::string();
}

} // namespace host
