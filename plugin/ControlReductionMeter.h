#pragma once
// The gain-reduction meter: a 101-frame strip from 0 dB (frame 1) to -21 dB of reduction
// (frame 101). The audio thread pushes the compressor's gain change once per sample frame; the
// deepest reduction since the last draw is held, a deeper one shows at once and the recovery
// towards 0 dB follows with a one-second time constant.
//
// Threads: PushReduction and Reset on the audio thread, never waiting. Draw on the window
// thread. SetBypassed on host threads. displayDb, heldDb and bypassed cross as
// single relaxed atomic values; the follower belongs to the audio thread.
#include "EnvelopeFollower.h"
#include "IControl.h"

#include <atomic>

class ControlReductionMeter : public IControl
{
public:
    // rect is the position plus one frame of strip; no parameter, alpha-over at weight 1.
    ControlReductionMeter(IEffectBase* plugin, const ControlRect& rect, const BitmapStrip& strip);

    // Window thread. Draws the frame of displayDb, then starts a new hold.
    bool Draw(IGraphics* graphics) override;
    // Window thread, at every redraw tick: true when the frame the level calls for differs from
    // the one drawn last (or the control was marked for another reason), so a meter that shows
    // the same frame costs no paint. A tick that finds the same frame starts the next hold as a
    // draw would.
    bool NeedsDraw() override;

    // Audio thread, once per sample frame, with a gain change in dB (zero or negative):
    // a compare chain, a follower step and relaxed stores.
    void PushReduction(double db)
    {
        if (bypassed.load(std::memory_order_relaxed))
            return;
        double held = heldDb.load(std::memory_order_relaxed);
        if (db < held) // false for NaN
            held = db;
        if (held < floorDb)
            held = floorDb;
        else if (held > 0.0)
            held = 0.0;
        heldDb.store(held, std::memory_order_relaxed);
        displayDb.store(ballistics.Step(held), std::memory_order_relaxed);
    }

    // Audio thread, never waits: frames PushReduction calls in one, with
    // db = mixShare x reductionDb[i], giving exactly their displayDb, heldDb and ballistics. The
    // hold is read once and written once per block; a draw that resets it meanwhile is noticed
    // (compare-and-swap) and the block is run again from the reset hold, as if that draw had come
    // just before the block, which is also what the draw showed.
    void PushReductionBlock(const double* reductionDb, double mixShare, int frames);

    // Audio thread (or none running): retunes the ballistics and shows no reduction; the follower's own
    // value is kept.
    void Reset(double sampleRate);
    // Any thread. While set, pushes change nothing and the meter keeps its frame.
    void SetBypassed(bool isBypassed) { bypassed.store(isBypassed, std::memory_order_relaxed); }
    bool IsBypassed() const { return bypassed.load(std::memory_order_relaxed); }

    // The frame Draw shows for a reduction in dB, 1..frames of the strip.
    int32_t FrameForDb(double reductionDb) const;

    const BitmapStrip& Bitmap() const { return bitmap; }
    double DisplayDb() const { return displayDb.load(std::memory_order_relaxed); }
    double HeldDb() const { return heldDb.load(std::memory_order_relaxed); }
    const EnvelopeFollower& Ballistics() const { return ballistics; }

    static constexpr double floorDb = -21.0;

protected:
    int32_t drawnFrame = 0; // window thread: the frame Draw drew last (0: none yet)
    BitmapStrip bitmap;
    std::atomic<double> displayDb{0.0};
    std::atomic<double> heldDb{0.0};
    std::atomic<bool> bypassed{false}; // set by host threads, read by the audio thread
    EnvelopeFollower ballistics;
};
