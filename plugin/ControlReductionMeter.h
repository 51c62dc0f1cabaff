#pragma once
// The gain-reduction meter: a 101-frame strip from 0 dB (frame 1) to -21 dB of reduction
// (frame 101). The editor's tick hands it, block by block, the deepest gain change the audio
// measured and the frames it covered; the deepest reduction since the last draw is held, a deeper
// one shows at once and the recovery towards 0 dB follows with a one-second time constant.
//
// Threads: Advance, Reset, Draw and NeedsDraw on the window thread (the editor's tick);
// SetBypassed on host threads (a relaxed atomic).
#include "EnvelopeFollower.h"
#include "IControl.h"

#include <atomic>
#include <cstdint>

class ControlReductionMeter : public IControl
{
public:
    // rect is the position plus one frame of strip; no parameter, alpha-over at weight 1.
    ControlReductionMeter(IEffectBase* plugin, const ControlRect& rect, const BitmapStrip& strip);

    // Window thread. Draws the frame of the shown reduction, then starts a new hold.
    bool Draw(IGraphics* graphics) override;
    // Window thread, at every redraw tick: true when the frame the reduction calls for differs
    // from the one drawn last (or the control was marked for another reason). A tick that finds
    // the same frame starts the next hold as a draw would.
    bool NeedsDraw() override;

    // Window thread: one block of audio, db its deepest gain change (zero or negative; a NaN
    // counts as none), frames its length. Nothing while bypassed.
    void Advance(double db, int64_t frames);
    // Window thread: retunes the recovery and shows no reduction; the follower's own value is
    // kept.
    void Reset(double sampleRate);
    // Any thread. While set, blocks change nothing and the meter keeps its frame.
    void SetBypassed(bool isBypassed) { bypassed.store(isBypassed, std::memory_order_relaxed); }
    bool IsBypassed() const { return bypassed.load(std::memory_order_relaxed); }

    // The frame Draw shows for a reduction in dB, 1..frames of the strip.
    int32_t FrameForDb(double reductionDb) const;

    const BitmapStrip& Bitmap() const { return bitmap; }
    double DisplayDb() const { return displayDb; }
    double HeldDb() const { return heldDb; }
    const EnvelopeFollower& Ballistics() const { return ballistics; }

    static constexpr double floorDb = -21.0;

protected:
    int32_t drawnFrame = 0; // the frame Draw drew last (0: none yet)
    BitmapStrip bitmap;
    double displayDb = 0.0;
    double heldDb = 0.0; // deepest reduction since the last draw, within floorDb..0
    std::atomic<bool> bypassed{false};
    EnvelopeFollower ballistics;
};
