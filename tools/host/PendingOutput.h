#pragma once
// The output file of a render, written under a temporary name beside its final place and renamed
// into place only once it is complete. Whatever goes wrong before that (a write or read error, a
// failed check, Ctrl+C, SIGTERM or another signal, a crashing plug-in), an earlier file at the
// final place stays as it was, byte for byte, and no partly written file is left behind; one left
// by a run that was killed outright is removed by the next run into the same place.
// User-interface thread.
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

    // Follows links from finalPath (a link keeps pointing at the new file; a link to a file not
    // there yet makes it there) and checks that what is there may be replaced: before any work.
    // False with error filled.
    bool Check(const std::string& finalPath, std::string& error);
    // Whether a file was at the final place when it was checked.
    bool FinalExists() const { return finalExists; }
    // Creates the temporary file beside the checked place. note ends the line printed when a
    // signal ends the process before Commit. False with error filled.
    bool Start(const std::string& note, std::string& error);
    // Check and Start in one, the note saying that an earlier file was left as it was.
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
    bool finalExists = false;
};

} // namespace host
