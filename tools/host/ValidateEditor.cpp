// The editor opened and closed while the audio thread processes, in a hidden top-level window of
// the host's, with the window's messages (the editor's timer among them) pumped in between.
#include "HostCallback.h"
#include "Platform.h"
#include "Validation.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace host
{
namespace
{

// The calling thread plays the host's UI thread and drives the editor, while a second thread runs
// blocks through the same instance until told to stop. Once that thread is started, a failure is
// stored in a string instead of returned, because destroying a std::thread that is still joinable
// terminates the program.
CheckOutcome EditorWhileProcessing(Validation& validation, std::unique_ptr<PluginInstance> instance)
{
    std::string error;
    // This case comes before the window-layer test, so a plug-in without an editor is checked on
    // builds that have no window layer too.
    if ((instance->Effect()->flags & effFlagsHasEditor) == 0)
    {
        if (instance->Dispatch(effEditOpen) != 0)
            return CheckOutcome::Fail("effEditOpen answered without effFlagsHasEditor and without a window");
        return CheckOutcome::Skip("the plug-in has no editor (effFlagsHasEditor not set)");
    }
    if (!EditorParentWindow::IsAvailable())
        return CheckOutcome::Skip("this platform build of the host has no window layer for editors");

    BlockProcessor processor;
    if (!processor.Prepare(*instance, 2, 256, Precision::Single, error))
        return CheckOutcome::Fail(error);
    instance->Resume();
    std::atomic<bool> stop{false};
    std::atomic<int64_t> blocks{0};
    std::thread audio(
        [&]
        {
            ProcessLevelScope level(kVstProcessLevelRealtime);
            // Relaxed order is enough: the flag publishes no other data, and the join below makes
            // the final block count visible.
            while (!stop.load(std::memory_order_relaxed))
            {
                processor.FillInputs(0.3, 256);
                processor.Run(256);
                blocks.fetch_add(1, std::memory_order_relaxed);
                // The pause is far shorter than the 5.8 ms that 256 frames last at 44.1 kHz, so
                // many blocks fall within each open and close.
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        });

    ERect* rect = nullptr;
    // The plug-in stores a pointer to its own rectangle here; if it leaves the pointer null, the
    // window is requested as 0x0.
    instance->Dispatch(effEditGetRect, 0, 0, &rect);
    const int width = rect != nullptr ? rect->right - rect->left : 0;
    const int height = rect != nullptr ? rect->bottom - rect->top : 0;
    EditorParentWindow window;
    std::string failure;
    const int rounds = validation.Quick() ? 2 : 4;
    if (!window.Create(width, height))
        failure = "the host could not create a parent window";
    for (int round = 0; round < rounds && failure.empty(); ++round)
    {
        if (instance->Dispatch(effEditOpen, 0, 0, window.NativeHandle()) == 0)
        {
            failure = Format("effEditOpen answered 0 (round %d)", round + 1);
            break;
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        // With a 10 ms sleep per pass, each round gives the open editor at most about 20 idle
        // calls.
        while (std::chrono::steady_clock::now() < until)
        {
            EditorParentWindow::PumpMessages();
            instance->Dispatch(effEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Automation while the editor is open: the controls follow from another thread.
        for (int32_t i = 0; i < instance->NumParams(); ++i)
            instance->SetParameter(i, instance->GetParameter(i));
        EditorParentWindow::PumpMessages();
        instance->Dispatch(effEditClose);
        EditorParentWindow::PumpMessages();
    }
    // The audio thread uses the instance and processor by reference, so it must have ended before
    // the instance is closed.
    stop.store(true);
    audio.join();
    instance->Close();
    window.Destroy();
    if (!failure.empty())
        return CheckOutcome::Fail(failure);
    return CheckOutcome::Pass(Format("opened and closed %d times (%dx%d) during %lld audio blocks", rounds,
                                     width, height, static_cast<long long>(blocks.load())));
}

} // namespace

void AddEditorChecks(std::vector<Check>& checks)
{
    checks.push_back(WithInstance("editor/open-close-while-processing", EditorWhileProcessing, 44100.0, 256));
}

} // namespace host
