#include "Vst3EditorView.h"

#include "Vst3Plugin.h"

#include <cmath>
#include <cstring>

using namespace vst3;

namespace
{
// Often enough for the editor's 25 frames a second and for prompt mouse handling.
constexpr TimerInterval kTimerMs = 16;

#if defined(_WIN32)
constexpr const char* kPlatformType = kPlatformTypeHWND;
#else
constexpr const char* kPlatformType = kPlatformTypeX11EmbedWindowID;
#endif
} // namespace

Vst3EditorView::Vst3EditorView(Vst3Plugin& owner) : plugin(owner)
{
    plugin.addRef();
}

Vst3EditorView::~Vst3EditorView()
{
    if (open)
        removed();
    plugin.ViewClosed(this);
    plugin.release();
}

tresult Vst3EditorView::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    void* found = nullptr;
    if (SameUid(iid, FUnknown::iid) || SameUid(iid, IPlugView::iid))
        found = static_cast<IPlugView*>(this);
    else if (SameUid(iid, IPlugViewContentScaleSupport::iid))
        found = static_cast<IPlugViewContentScaleSupport*>(this);
    else if (SameUid(iid, ITimerHandler::iid))
        found = static_cast<ITimerHandler*>(this);
    *obj = found;
    if (!found)
        return kNoInterface;
    addRef();
    return kResultOk;
}

uint32 Vst3EditorView::addRef()
{
    return references.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32 Vst3EditorView::release()
{
    const uint32_t left = references.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    return left;
}

tresult Vst3EditorView::isPlatformTypeSupported(FIDString type)
{
    return type && std::strcmp(type, kPlatformType) == 0 ? kResultTrue : kResultFalse;
}

tresult Vst3EditorView::attached(void* parent, FIDString type)
{
    try
    {
        IEditorLink* editor = plugin.Effect().Editor();
        // A view is attached once until removed: a second attach changes nothing.
        if (open || !editor || !parent || isPlatformTypeSupported(type) != kResultTrue)
            return kResultFalse;
        // Opened without the plug-in lock: the window layer's event handling takes it itself.
        if (!editor->OpenWindow(parent))
            return kResultFalse;
        open = true;
        plugin.Effect().EditorOpened();
#if !defined(_WIN32)
        void* found = nullptr;
        if (frame && frame->queryInterface(IRunLoop::iid.bytes, &found) == kResultOk && found)
        {
            runLoop = static_cast<IRunLoop*>(found);
            if (runLoop->registerTimer(this, kTimerMs) != kResultOk)
            {
                runLoop->release();
                runLoop = nullptr;
            }
        }
#endif
        if (!runLoop)
            threadTimer.Start(kTimerMs, &Vst3EditorView::DeliverFromThreadTimer, this);
        return kResultOk;
    }
    catch (...)
    {
        return kInternalError;
    }
}

void Vst3EditorView::StopTimer()
{
    threadTimer.Stop();
    if (!runLoop)
        return;
    runLoop->unregisterTimer(this);
    runLoop->release();
    runLoop = nullptr;
}

tresult Vst3EditorView::removed()
{
    StopTimer();
    if (!open)
        return kResultFalse; // nothing attached: nothing happened
    open = false;
    if (IEditorLink* editor = plugin.Effect().Editor())
    {
        plugin.Effect().EditorClosed();
        editor->CloseWindow();
    }
    return kResultOk;
}

void Vst3EditorView::onTimer()
{
    if (!open)
        return;
    plugin.DeliverPendingRestart();
    if (IEditorLink* editor = plugin.Effect().Editor())
        editor->IdleWindow();
}

void Vst3EditorView::DeliverFromThreadTimer(void* view)
{
    auto* self = static_cast<Vst3EditorView*>(view);
    if (self->open)
        self->plugin.DeliverPendingRestart();
}

tresult Vst3EditorView::getSize(ViewRect* size)
{
    const IEditorLink* editor = plugin.Effect().Editor();
    if (!size || !editor)
        return kInvalidArgument;
    *size = ViewRect{0, 0, editor->EditorWidth(), editor->EditorHeight()};
    return kResultOk;
}

tresult Vst3EditorView::onSize(ViewRect* newSize)
{
    // The editor has one size at each scale; a host that resizes its window anyway keeps the
    // editor as it is.
    return newSize ? kResultOk : kInvalidArgument;
}

bool Vst3EditorView::ResizeFrame(int32_t width, int32_t height)
{
    if (!frame || !open)
        return false;
    ViewRect size{0, 0, width, height};
    return frame->resizeView(this, &size) == kResultOk;
}

tresult Vst3EditorView::setFrame(IPlugFrame* newFrame)
{
    // The frame outlives the view (the host owns both); no reference is kept.
    frame = newFrame;
    return kResultOk;
}

tresult Vst3EditorView::checkSizeConstraint(ViewRect* rect)
{
    const IEditorLink* editor = plugin.Effect().Editor();
    if (!rect || !editor)
        return kInvalidArgument;
    rect->right = rect->left + editor->EditorWidth();
    rect->bottom = rect->top + editor->EditorHeight();
    return kResultTrue;
}

tresult Vst3EditorView::setContentScaleFactor(ScaleFactor factor)
{
    return ApplyContentScale(factor) ? kResultOk : kResultFalse;
}

bool Vst3EditorView::ApplyContentScale(float factor)
{
    IEditorLink* editor = plugin.Effect().Editor();
    return editor && std::isfinite(factor) && factor > 0.0f && editor->SetContentScale(factor);
}
