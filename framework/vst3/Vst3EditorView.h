#pragma once
// The plug-in's view: the effect's editor, at its fixed size, in a window the host owns (an HWND
// on Windows, an X11 window id on Linux). On Linux the editor's events and redraws run from a
// timer on the host's run loop, which the host's frame provides; on Windows the editor's own
// window timer runs them. Keys the editor does not use are left to the host.
//
// Content scale: the host's factor goes to the editor, which multiplies its fixed size by it;
// getSize, checkSizeConstraint and onSize answer that scaled fixed size, and the view asks its
// frame for the room whenever the editor's size changes while it is open.
//
// Threads: the host's user-interface thread only. The view holds a reference to the plug-in.
#include "Vst3ThreadTimer.h"
#include "Vst3View.h"

#include <atomic>
#include <cstdint>

class Vst3Plugin;

class Vst3EditorView final : public vst3::IPlugView,
                             public vst3::IPlugViewContentScaleSupport,
                             public vst3::ITimerHandler
{
public:
    explicit Vst3EditorView(Vst3Plugin& plugin);

    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override;
    vst3::uint32 addRef() override;
    vst3::uint32 release() override;

    vst3::tresult isPlatformTypeSupported(vst3::FIDString type) override;
    vst3::tresult attached(void* parent, vst3::FIDString type) override;
    vst3::tresult removed() override;
    vst3::tresult onWheel(float) override { return vst3::kResultFalse; }
    vst3::tresult onKeyDown(vst3::char16, vst3::int16, vst3::int16) override { return vst3::kResultFalse; }
    vst3::tresult onKeyUp(vst3::char16, vst3::int16, vst3::int16) override { return vst3::kResultFalse; }
    vst3::tresult getSize(vst3::ViewRect* size) override;
    vst3::tresult onSize(vst3::ViewRect* newSize) override;
    vst3::tresult onFocus(vst3::TBool) override { return vst3::kResultOk; }
    vst3::tresult setFrame(vst3::IPlugFrame* frame) override;
    vst3::tresult canResize() override { return vst3::kResultFalse; }
    vst3::tresult checkSizeConstraint(vst3::ViewRect* rect) override;

    vst3::tresult setContentScaleFactor(ScaleFactor factor) override;

    // The run loop's timer: the editor's events and redraw tick.
    void onTimer() override;

    // Whether a timer runs for the open view (the run loop's or the message loop's).
    bool HasTimer() const { return open && (runLoop || threadTimer.Running()); }

    // The editor's size changed while open: asks the frame for width x height. True when the
    // frame took it.
    bool ResizeFrame(int32_t width, int32_t height);

private:
    ~Vst3EditorView();
    // Where the host's content scale meets the editor; true when the editor takes factor.
    bool ApplyContentScale(float factor);
    void StopTimer();
    // The message loop's timer, where the host has no run loop: only the host's notices.
    static void DeliverFromThreadTimer(void* view);

    std::atomic<uint32_t> references{1};
    Vst3Plugin& plugin;
    vst3::IPlugFrame* frame = nullptr;
    vst3::IRunLoop* runLoop = nullptr;
    Vst3ThreadTimer threadTimer;
    bool open = false;
};
