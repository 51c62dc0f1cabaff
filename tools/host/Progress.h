#pragma once
// A one-line progress bar on stderr, drawn only when stderr is a terminal, redrawn only when
// the shown percentage changes.
#include <cstdint>

namespace host
{

class ProgressBar
{
public:
    ProgressBar(int64_t total, bool enabled);
    ~ProgressBar();
    void Update(int64_t done);
    // Completes the line (no-op when disabled or already finished).
    void Finish();

private:
    int64_t total;
    bool enabled;
    int shownPercent = -1;
    bool finished = false;
};

} // namespace host
