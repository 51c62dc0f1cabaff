// Instances created and destroyed the way hosts and their plug-in scanners do it: many times in a
// row, without ever being opened or resumed, and from two threads at once.
#include "HostCallback.h"
#include "Validation.h"

#include <atomic>
#include <thread>

namespace host
{
namespace
{

// One full life: create, open, configure, resume, one block of audio, suspend, close. Scanners'
// throw-away instances (every fourth) are closed right after creation, and every third one gets
// effMainsChanged(0) without ever having been resumed.
bool OneLife(Validation& validation, int round, std::string& error)
{
    std::unique_ptr<PluginInstance> instance = validation.NewRawInstance(error);
    if (!instance)
        return false;
    if (round % 4 == 3)
        return true; // closed unopened by the destructor
    instance->Open();
    if (round % 3 == 2)
        instance->Dispatch(effMainsChanged, 0, 0);
    instance->SetSampleRate(48000.0);
    instance->SetBlockSize(256);
    BlockProcessor processor;
    if (!processor.Prepare(*instance, 2, 256, Precision::Single, error))
        return false;
    instance->Resume();
    processor.FillInputs(0.25, 256);
    processor.Run(256);
    instance->Suspend();
    instance->Close();
    return true;
}

CheckOutcome RepeatedLifecycle(Validation& validation)
{
    const int rounds = validation.Quick() ? 8 : 32;
    for (int round = 0; round < rounds; ++round)
    {
        std::string error;
        if (!OneLife(validation, round, error))
            return CheckOutcome::Fail(Format("instance %d: %s", round + 1, error.c_str()));
    }
    return CheckOutcome::Pass(
        Format("%d instances created and closed (some opened, resumed and processed, some "
               "closed unopened)",
               rounds));
}

CheckOutcome ConcurrentLifecycle(Validation& validation)
{
    const int rounds = validation.Quick() ? 4 : 16;
    std::atomic<int> failures{0};
    std::string errors[2];
    auto worker = [&](int thread)
    {
        for (int round = 0; round < rounds; ++round)
        {
            std::string error;
            if (!OneLife(validation, round, error))
            {
                failures.fetch_add(1);
                errors[thread] = error;
                return;
            }
        }
    };
    std::thread first(worker, 0);
    std::thread second(worker, 1);
    first.join();
    second.join();
    if (failures.load() != 0)
        return CheckOutcome::Fail("creation failed while another thread created instances: " +
                                  (errors[0].empty() ? errors[1] : errors[0]));
    return CheckOutcome::Pass(
        Format("two threads created, used and closed %d instances each at the same time", rounds));
}

CheckOutcome SideBySide(Validation&, std::unique_ptr<PluginInstance> a, std::unique_ptr<PluginInstance> b)
{
    // Several live instances must not share state: a parameter set on one leaves the others alone.
    if (a->Effect() == b->Effect())
        return CheckOutcome::Fail("two instances share one effect record");
    if (a->NumParams() == 0)
        return CheckOutcome::Pass("two instances with distinct records (no parameters to compare)");
    const float before = b->GetParameter(0);
    a->SetParameter(0, before > 0.5f ? 0.0f : 1.0f);
    if (b->GetParameter(0) != before)
        return CheckOutcome::Fail("setting parameter 0 on one instance changed it on another");
    return CheckOutcome::Pass("two live instances keep their parameters apart");
}

} // namespace

void AddLifecycleChecks(std::vector<Check>& checks)
{
    checks.push_back({"lifecycle/repeat", RepeatedLifecycle});
    checks.push_back({"lifecycle/two-threads", ConcurrentLifecycle});
    checks.push_back(WithTwoInstances("lifecycle/independent-instances", SideBySide));
}

} // namespace host
