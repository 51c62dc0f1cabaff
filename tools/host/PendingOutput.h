#pragma once
// The output file of a render, written under a temporary name beside its final place and renamed
// into place only once it is complete. Whatever goes wrong before that (a write or read error, a
// failed check, Ctrl+C, SIGTERM, a crashing plug-in), an earlier file at the final place stays as
// it was, byte for byte, and no partly written file is left behind. User-interface thread.
#include <string>

namespace host
{

class PendingOutput
{
public:
    PendingOutput() = default;
    // Removes the temporary file unless Commit succeeded.
    ~PendingOutput();
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;

    // Creates the temporary file beside finalPath (after following links, so that a link to the
    // output keeps pointing at the new file). False with error filled.
    bool Begin(const std::string& finalPath, std::string& error);
    const std::string& TemporaryPath() const { return temporary; }
    // Renames the temporary file onto the final place. False with error filled (the temporary
    // file is then removed).
    bool Commit(std::string& error);
    // Removes the temporary file now.
    void Abandon();

private:
    std::string final;
    std::string temporary;
};

} // namespace host
