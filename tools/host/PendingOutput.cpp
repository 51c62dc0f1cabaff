/*
 * Carries an output file from creation to rename or removal; a non-empty temporary means one is
 * pending, so the destructor's Abandon does nothing after a successful Commit.
 */
#include "PendingOutput.h"

#include "Platform.h"

#include <cstdio>

namespace host
{

PendingOutput::~PendingOutput()
{
    Abandon();
}

bool PendingOutput::Begin(const std::string& finalPath, std::string& error)
{
    Abandon();
    final = ResolveLinks(finalPath);
    if (!CreateFileBeside(final, temporary, error))
    {
        temporary.clear();
        return false;
    }
    RemoveOnAbnormalExit(temporary);
    return true;
}

bool PendingOutput::Commit(std::string& error)
{
    if (temporary.empty())
        return false;
    if (!ReplaceFileWith(temporary, final, error))
    {
        Abandon();
        return false;
    }
    // Disarmed only after the rename, so an interruption before it still removes the temporary
    // file.
    ForgetOnAbnormalExit();
    temporary.clear();
    return true;
}

void PendingOutput::Abandon()
{
    if (temporary.empty())
        return;
    std::remove(temporary.c_str());
    ForgetOnAbnormalExit();
    temporary.clear();
}

} // namespace host
