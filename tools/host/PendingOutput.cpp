#include "PendingOutput.h"

#include "Platform.h"

#include <cstdio>

namespace host
{

PendingOutput::~PendingOutput()
{
    Abandon();
}

bool PendingOutput::Check(const std::string& finalPath, std::string& error)
{
    Abandon();
    final.clear();
    std::string resolved;
    if (!ResolveLinks(finalPath, resolved, error) || !CheckReplaceable(resolved, finalExists, error))
        return false;
    final = resolved;
    return true;
}

bool PendingOutput::Begin(const std::string& finalPath, std::string& error)
{
    return Check(finalPath, error) &&
           Start(finalExists ? "; " + finalPath + " was left as it was" : std::string(), error);
}

bool PendingOutput::Start(const std::string& note, std::string& error)
{
    Abandon();
    if (final.empty())
        return false;
    RemoveStaleFilesBeside(final);
    if (!CreateFileBeside(final, temporary, error))
    {
        temporary.clear();
        return false;
    }
    RemoveOnAbnormalExit(temporary, note);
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
