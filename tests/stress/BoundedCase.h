#pragma once
// A case whose threads may deadlock runs its body on a thread of its own, and the test waits for
// that thread at most a bounded wall-clock time. A body that hangs fails its case and the binary
// goes on with the next one: the body's thread is left behind, blocked, so everything its own
// threads use (on its stack, or the instance it opened and never closed) stays alive.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

// Generous: it only has to end a real deadlock, on a loaded two-core machine.
constexpr std::chrono::seconds kDeadlockLimit{300};

inline void RunBounded(const char* what, std::function<void()> body,
                       std::chrono::seconds limit = kDeadlockLimit)
{
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread caseThread(
        [body = std::move(body), done]
        {
            body();
            done->set_value();
        });
    if (finished.wait_for(limit) == std::future_status::ready)
    {
        caseThread.join();
        return;
    }
    caseThread.detach();
    ADD_FAILURE() << "deadlock: " << what << " did not finish within " << limit.count()
                  << " s; its threads are left blocked";
}
