#pragma once
// Runs a program to completion and captures its exit status, standard output and standard error
// (through temporary files, so neither stream can block the child).
#include <string>
#include <vector>

struct ProcessResult
{
    int exitCode = -1; // -1 when the program could not be started or was killed by a signal
    std::string out;
    std::string err;
};

ProcessResult RunProcess(const std::vector<std::string>& argv);
