#pragma once
// How a meter's shown value follows its held value over a stretch of frames: the meter's
// EnvelopeFollower stepped that many times towards one target, in one go. Runs where the meter is
// shown (the editor's tick), once per block the audio measured, not once per sample.
#include "EnvelopeFollower.h"

#include <cmath>
#include <cstdint>

// frames steps of follower towards target (the follower's coefficient raised to frames), landing
// on the target as Step does once the distance is negligible. frames <= 0 changes nothing.
inline double FollowOver(EnvelopeFollower& follower, double target, int64_t frames)
{
    if (frames <= 0 || target == follower.value)
        return follower.value;
    const double retained = target > follower.value ? follower.riseCoefficient : follower.fallCoefficient;
    const double factor = frames == 1 ? retained : std::pow(retained, static_cast<double>(frames));
    double next = target + (follower.value - target) * factor;
    if (!(std::fabs(next - target) >= kEnvelopeSnapDistance)) // also lands a NaN distance
        next = target;
    follower.value = next;
    return next;
}
