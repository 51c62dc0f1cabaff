#pragma once
// What every bench command measures the same way, whatever kind of module it times.
#include "BlockProcessor.h"
#include "TestSignal.h"

#include <cstdint>
#include <vector>

namespace host
{

// One pass of signal through a VST 2 plug-in in blocks of block frames: the time spent in the
// plug-in's process calls alone, in nanoseconds per frame.
double TimeVst2Pass(BlockProcessor& processor, const StereoSignal& signal, int32_t block);

double Median(std::vector<double> values);

} // namespace host
