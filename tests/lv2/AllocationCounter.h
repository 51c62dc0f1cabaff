#pragma once
// Counts the global operator new calls made on the calling thread while counting is on. The
// plug-in library takes its operator new from the process, so its allocations are counted too.
#include <cstdint>

void StartCountingAllocations();
// The allocations since StartCountingAllocations; stops counting.
int64_t StopCountingAllocations();
