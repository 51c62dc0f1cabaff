#pragma once
// Runs a program to completion and captures its exit status, standard output and standard error
// (through temporary files, so neither stream can block the child).
// Line ends come back as LF on every platform.
#include <string>
#include <vector>

namespace host
{

struct ProgramResult
{
    int exitCode = -1; // -1 when the program could not be started or was killed by a signal
    std::string out;
    std::string err;
};

// extraEnvironment: "NAME=VALUE" entries set for the child on top of this process's environment.
ProgramResult RunProgram(const std::vector<std::string>& argv,
                         const std::vector<std::string>& extraEnvironment = {});

// The path of the running program, for starting it again.
std::string ExecutablePath();

} // namespace host
