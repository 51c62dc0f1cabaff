#pragma once
// The output level meter: a 101-frame strip from -21 dB (frame 1) to 0 dB (frame 101).
// The editor's tick hands it, block by block, the largest output magnitude the audio measured
// and the frames it covered; every block between two draws counts: the largest magnitude is held
// until the next draw, and a louder level shows at once while a softer one is approached with a
// one-second time constant, as a follower stepped once per sample would.
//
// Threads: Advance, Reset, Draw and NeedsDraw on the window thread (the editor's tick);
// SetBypassed on host threads (a relaxed atomic).
#include "EnvelopeFollower.h"
#include "IControl.h"

#include <atomic>
#include <cstdint>

class ControlPeakMeter : public IControl
{
public:
    // rect is the position plus one frame of strip; no parameter, alpha-over at weight 1.
    ControlPeakMeter(IEffectBase* plugin, const ControlRect& rect, const BitmapStrip& strip);

    // Window thread. Draws the frame of the shown level, then starts a new peak hold.
    bool Draw(IGraphics* graphics) override;
    // Window thread, at every redraw tick: true when the frame the level calls for differs from
    // the one drawn last (or the control was marked for another reason), so a meter that shows
    // the same frame costs no paint. A tick that finds the same frame starts the next hold as a
    // draw would.
    bool NeedsDraw() override;

    // Window thread: one block of audio, level its largest output magnitude (a NaN counts as
    // silence), frames its length. Nothing while bypassed.
    void Advance(double level, int64_t frames);
    // Window thread: retunes the fall for the new rate and shows the floor again. The follower's
    // own value is kept, so a running signal continues without a jump.
    void Reset(double sampleRate);
    // Any thread. While set, blocks change nothing and the meter keeps its frame.
    void SetBypassed(bool isBypassed) { bypassed.store(isBypassed, std::memory_order_relaxed); }
    bool IsBypassed() const { return bypassed.load(std::memory_order_relaxed); }

    // The frame Draw shows for a level in dB, 1..frames of the strip.
    int32_t FrameForDb(double levelDb) const;

    const BitmapStrip& Bitmap() const { return bitmap; }
    double DisplayDb() const { return displayDb; }
    double HeldPeak() const { return heldPeak; }
    const EnvelopeFollower& Ballistics() const { return ballistics; }

    static constexpr double floorDb = -21.0;
    // floorDb as a magnitude: 10^(-21/20) = 10^-1.05.
    static constexpr double floorLevel = 0.08912509381337455;

protected:
    int32_t drawnFrame = 0; // the frame Draw drew last (0: none yet)
    BitmapStrip bitmap;
    double displayDb = floorDb;
    double heldPeak = floorLevel; // largest magnitude since the last draw, within floor..1
    double heldDb = floorDb;      // heldPeak in dB
    std::atomic<bool> bypassed{false};
    EnvelopeFollower ballistics;
};
