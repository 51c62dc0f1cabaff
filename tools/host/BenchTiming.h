#pragma once
// What every bench measures the same way, whatever kind of module it times.
#include "HostedPlugin.h"
#include "TestSignal.h"

#include <cstdint>
#include <vector>

namespace host
{

// One pass of signal through a started plug-in in blocks of block frames: the time spent in its
// process calls alone (with the changes it was planned to get), in nanoseconds per frame.
double TimePass(HostedPlugin& plugin, const StereoSignal& signal, int32_t block);

double Median(std::vector<double> values);

} // namespace host
