/*
 * Draws a 40-character bar on stderr, rewriting the same line through a carriage return, and ends
 * the line once, from Finish or the destructor.
 */
#include "Progress.h"

#include <cstdio>

namespace host
{

ProgressBar::ProgressBar(int64_t total, bool enabled) : total(total), enabled(enabled && total > 0) {}

ProgressBar::~ProgressBar()
{
    Finish();
}

void ProgressBar::Update(int64_t done)
{
    if (!enabled || finished)
        return;
    // Integer division rounds down, so 999 of 1000 shows 99% and 100% waits for the end. The
    // constructor disables totals of zero or less, so the divisor is positive.
    const int percent = static_cast<int>(done >= total ? 100 : done * 100 / total);
    if (percent == shownPercent)
        return;
    shownPercent = percent;
    constexpr int kWidth = 40;
    char bar[kWidth + 1];
    const int filled = percent * kWidth / 100;
    for (int i = 0; i < kWidth; ++i)
        bar[i] = i < filled ? '#' : '.';
    bar[kWidth] = 0;
    std::fprintf(stderr, "\r[%s] %3d%%", bar, percent);
    std::fflush(stderr);
}

void ProgressBar::Finish()
{
    if (!enabled || finished)
        return;
    finished = true;
    if (shownPercent >= 0)
    {
        std::fputc('\n', stderr);
        std::fflush(stderr);
    }
}

} // namespace host
