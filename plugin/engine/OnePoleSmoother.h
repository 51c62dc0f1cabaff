#pragma once
// A one-pole smoother: on every sample its value covers a fixed share (`coefficient`) of the
// remaining distance to the target. With decayExponent -5 the value is within e^-5 (0.7 %) of a
// constant target after timeMs.
//
// Not thread-safe; its owner serialises all access (the plug-in lock for the effect's smoothers).
#include "FlushDenormal.h"

#include <cmath>

class OnePoleSmoother
{
public:
    // Stores the settings and computes the coefficient for sampleRate.
    OnePoleSmoother(double sampleRate, double timeMs, double value, double decayExponent);

    // Stores the rate and recomputes the coefficient; the value stays. A rate that is not a
    // positive finite number is ignored (rate and coefficient keep their previous values), so a
    // bad host setting cannot make the smoother unstable.
    void SetSampleRate(double newSampleRate);

    // Audio thread, never blocks or allocates. Moves the value towards target and returns it.
    // Sitting on the target costs one comparison; a NaN target counts as different.
    //
    // Near the target the step (target - value) x coefficient eventually rounds away (below half
    // a unit in the last place of the value: within about 0.5 / coefficient units, 88 for a
    // 20 ms smoother at 44.1 kHz), and the plain formula would stop there for good, short of the
    // target and recomputing on every sample. At that point the value lands on the target
    // instead, so that a settled smoother really sits on its target: a settled bypass passes the
    // input bit for bit, and settled smoothers cost nothing.
    double Step(double target)
    {
        if (target != value)
        {
            const double next = FlushDenormal(value + (target - value) * coefficient);
            // (A coefficient of 0 is a smoother that never moves, not one that has stalled.)
            value = (next == value && coefficient > 0.0) ? target : next;
        }
        return value;
    }

    // The same as Step, bit for bit, for a smoother that is usually gliding: the plain step is
    // taken at once when it can be told apart from the value and lies outside the flushed range,
    // which is then exactly what Step gives (the value moved, so it was not on its target; the
    // flush leaves it; it did not round away). Its tests run beside the next step instead of
    // lengthening the chain from value to value, so a loop of these costs the step's three
    // operations per sample; anything else (a settled smoother, a landing, a NaN) takes Step's
    // own way.
    double Glide(double target)
    {
        const double moved = value + (target - value) * coefficient;
        if (__builtin_expect(std::fabs(moved) >= kDenormalBound && moved != value, 1))
        {
            value = moved;
            return value;
        }
        return Step(target);
    }

    // Fields in this order; the owner may read them and set `value` directly.
    double sampleRate;
    double timeMs;
    double coefficient;
    double value;
    double decayExponent;

private:
    void ComputeCoefficient();
};
