#pragma once
// The sample rate and block sizes a host may run the effect at: one rule, which every format's
// setup call applies before it changes anything (CLAP activate, VST 3 setupProcessing, VST 2
// effSetSampleRate and effSetBlockSize, LV2 instantiate).
//
// Sample rates from 1 kHz to 1536 kHz. Every time constant of the effect is a few milliseconds
// (the shortest, the 15 ms attack, is 15 frames at 1 kHz), so below that a frame outlasts what
// the followers are meant to resolve. 1536 kHz is eight times 192 kHz, above every rate audio
// hardware and hosts offer; there the longest smoother still has a coefficient that a double
// tells apart from 1. A rate that is not a finite number is refused like one out of range.
//
// Blocks of 1 to 2^20 frames (about 22 s at 48 kHz; each channel buffer then takes 8 MiB). A
// host that declares a smallest block (CLAP) must declare one no larger than its largest; 0 means
// it declares none.
#include <cstdint>

class IEffectBase;

constexpr double kMinSampleRate = 1000.0;
constexpr double kMaxSampleRate = 1536000.0;
constexpr int64_t kMaxBlockFrames = int64_t{1} << 20;

// Any thread; pure.
bool IsSupportedSampleRate(double sampleRate);
bool AreSupportedBlockBounds(int64_t minFrames, int64_t maxFrames);

// Dispatcher thread, while the audio thread is kept out (inactive, or not processing). Applies
// the rule, then sets the sample rate and the block size the way a VST 2 host does (each followed
// by the effect's Reset), under the plug-in lock. False, with nothing changed, when the rule
// refuses the settings.
bool SetUpProcessing(IEffectBase& effect, double sampleRate, int64_t minFrames, int64_t maxFrames);
