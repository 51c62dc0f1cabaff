#pragma once
// Legal channel counts and the per-channel records through which audio reaches the effect.
#include "GrowableBuffer.h"
#include "TextBuffer.h"

#include <cstdint>

struct ChannelConfig
{
    int32_t inputs = 0;
    int32_t outputs = 0;
};

struct InputChannel
{
    bool connected = false;
    double** source = nullptr;       // this channel's entry of the router's inputPointers
    GrowableBuffer ownBuffer{4096};  // 64-bit samples
    TextBuffer label;
};

struct OutputChannel
{
    bool connected = false;
    double** destination = nullptr;  // this channel's entry of the router's outputPointers
    float* floatDestination = nullptr; // the host's 32-bit array for the current block
    GrowableBuffer ownBuffer{4096};
    TextBuffer label;
};
