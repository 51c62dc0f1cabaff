// process allocates nothing: not with parameter events in every block, not in either precision,
// not in blocks of one frame.
#include "AllocationCounter.h"
#include "ClapModuleSupport.h"

#include <gtest/gtest.h>

using namespace claptest;

namespace
{

TEST(ClapAllocationTest, ProcessAllocatesNothing)
{
    for (bool use64 : {false, true})
        for (uint32_t frames : {1u, 512u})
        {
            std::string error;
            auto instance = host::ClapInstance::Load(ClapPath(), error);
            ASSERT_NE(instance, nullptr) << error;
            ASSERT_TRUE(instance->Activate(kSampleRate, 1, 512));
            host::ClapPortBuffers buffers;
            ASSERT_TRUE(buffers.Prepare(*instance, 512, use64, error)) << error;
            std::vector<clap_event_param_value_t> events;
            for (uint32_t e = 0; e < 32; ++e)
                events.push_back(ValueEvent(e * frames / 32, e % 5, e % 5 == 0 ? (e / 5) % 2 : 10.0 + e % 7));
            int64_t allocations = -1;
            instance->RunAudio(
                [&]
                {
                    ASSERT_TRUE(instance->StartProcessing());
                    for (uint32_t j = 0; j < frames; ++j)
                        buffers.SetInput(0, j, 0.3);
                    buffers.Process(*instance, frames, events.data(), 32); // the first block may settle in
                    StartCountingAllocations();
                    for (int block = 0; block < 200; ++block)
                        buffers.Process(*instance, frames, events.data(), 32);
                    allocations = StopCountingAllocations();
                    instance->StopProcessing();
                });
            EXPECT_EQ(allocations, 0) << (use64 ? "64-bit" : "32-bit") << ", blocks of " << frames;
            EXPECT_TRUE(instance->Violations().empty());
        }
}

} // namespace
