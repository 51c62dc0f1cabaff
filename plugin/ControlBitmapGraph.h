#pragma once
// The mascot face: six expressions that follow the Compress amount, from relaxed (frame 1) to
// straining (frame 6). A click with any button opens the maker's web page.
//
// Threads: SetAmount under the plug-in lock on whatever thread changes Compress; Draw and
// MouseDown on the window thread. amount crosses as one relaxed atomic value.
#include "IControl.h"

#include <atomic>

class ControlBitmapGraph : public IControl
{
public:
    // rect is the position plus one frame of strip; no parameter, alpha-over at weight 1.
    // amount starts at 0.5, the middle face, until the effect reports Compress.
    ControlBitmapGraph(IEffectBase* plugin, const ControlRect& rect, const BitmapStrip& strip);

    void MouseDown(int32_t x, int32_t y, const MouseModifiers& mods) override;
    bool Draw(IGraphics* graphics) override;

    // 0..1; the caller marks the control dirty afterwards.
    void SetAmount(double newAmount) { amount.store(newAmount, std::memory_order_relaxed); }
    double Amount() const { return amount.load(std::memory_order_relaxed); }
    // The face Draw shows for the current amount, 1..frames.
    int32_t CurrentFrame() const;

    const BitmapStrip& Bitmap() const { return bitmap; }

protected:
    BitmapStrip bitmap;
    std::atomic<double> amount{0.5};
};
