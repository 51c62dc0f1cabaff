#pragma once
// Runs a program to completion and captures its exit status, standard output and standard error
// (through temporary files, so neither stream can block the child).
// Line ends come back as LF on every platform.
#include <string>
#include <vector>

struct ProcessResult
{
    int exitCode = -1; // -1 when the program could not be started or was killed by a signal
    std::string out;
    std::string err;
};

// extraEnvironment: "NAME=VALUE" entries set for the child on top of this process's environment.
ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::vector<std::string>& extraEnvironment = {});
