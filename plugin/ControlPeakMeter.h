#pragma once
// The output level meter: a 101-frame strip from -21 dB (frame 1) to 0 dB (frame 101).
// The audio thread pushes one output magnitude per sample frame; the window thread draws the
// level that has built up since the last draw. Every sample between two draws counts: the
// largest magnitude is held until the next draw, and a louder level shows at once while a
// softer one is approached with a one-second time constant.
//
// Threads: PushPeak and Reset on the audio thread, never waiting. Draw on the window thread.
// SetBypassed on host threads. displayDb, heldPeak and bypassed cross between
// them as single relaxed atomic values; the follower belongs to the audio thread.
#include "EnvelopeFollower.h"
#include "IControl.h"

#include <atomic>
#include <cmath>

class ControlPeakMeter : public IControl
{
public:
    // rect is the position plus one frame of strip; no parameter, alpha-over at weight 1.
    ControlPeakMeter(IEffectBase* plugin, const ControlRect& rect, const BitmapStrip& strip);

    // Window thread. Draws the frame of displayDb, then starts a new peak hold.
    bool Draw(IGraphics* graphics) override;
    // Window thread, at every redraw tick: true when the frame the level calls for differs from
    // the one drawn last (or the control was marked for another reason), so a meter that shows
    // the same frame costs no paint. A tick that finds the same frame starts the next hold as a
    // draw would.
    bool NeedsDraw() override;

    // Audio thread, once per sample frame: a compare chain, a follower step and relaxed stores.
    // The logarithm is only taken when the held peak changed.
    void PushPeak(double level)
    {
        if (bypassed.load(std::memory_order_relaxed))
            return;
        double held = heldPeak.load(std::memory_order_relaxed);
        const double magnitude = std::fabs(level);
        if (magnitude > held) // false for NaN: a bad sample never reaches the display
            held = magnitude;
        if (held <= floorLevel)
            held = floorLevel;
        else if (held >= 1.0)
            held = 1.0;
        heldPeak.store(held, std::memory_order_relaxed);
        if (held != lastHeldPeak)
        {
            lastHeldPeak = held;
            lastHeldDb = 20.0 * std::log10(held);
        }
        displayDb.store(ballistics.Step(lastHeldDb), std::memory_order_relaxed);
    }

    // Audio thread, never waits: frames PushPeak calls in one, with
    // level = max(|left[i]|, |right[i]|) (a NaN on one side counts as the other side), giving
    // exactly their displayDb, heldPeak and ballistics. The hold is read once and written once
    // per block; a draw that resets it meanwhile is noticed (compare-and-swap) and the block is
    // run again from the reset hold, as if that draw had come just before the block, which is
    // also what the draw showed. The logarithm is only taken when the held peak changes.
    void PushPeakBlock(const double* left, const double* right, int frames);

    // Audio thread (or none running): retunes the ballistics for the new rate and shows the floor again.
    // The follower's own value is kept, so a running signal continues without a jump.
    void Reset(double sampleRate);
    // Any thread. While set, pushes change nothing and the meter keeps its frame.
    void SetBypassed(bool isBypassed) { bypassed.store(isBypassed, std::memory_order_relaxed); }
    bool IsBypassed() const { return bypassed.load(std::memory_order_relaxed); }

    // The frame Draw shows for a level in dB, 1..frames of the strip.
    int32_t FrameForDb(double levelDb) const;

    const BitmapStrip& Bitmap() const { return bitmap; }
    double DisplayDb() const { return displayDb.load(std::memory_order_relaxed); }
    double HeldPeak() const { return heldPeak.load(std::memory_order_relaxed); }
    const EnvelopeFollower& Ballistics() const { return ballistics; }

    static constexpr double floorDb = -21.0;
    // floorDb as a magnitude: 10^(-21/20) = 10^-1.05.
    static constexpr double floorLevel = 0.08912509381337455;

protected:
    int32_t drawnFrame = 0; // window thread: the frame Draw drew last (0: none yet)
    BitmapStrip bitmap;
    std::atomic<double> displayDb{floorDb};
    std::atomic<double> heldPeak{floorLevel};
    std::atomic<bool> bypassed{false}; // set by host threads, read by the audio thread
    EnvelopeFollower ballistics;

private:
    // Audio thread only: the last held peak and its level in dB.
    double lastHeldPeak = floorLevel;
    double lastHeldDb = floorDb;
};
