// The installed peer plug-ins through the validator, as a reference: each report is printed and
// its summary recorded as a test property; what the peers fail (or a peer crashing before the
// report begins) does not fail the run.
#include "HostPaths.h"
#include "Subprocess.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace host;

namespace
{

class PeerValidation : public testing::TestWithParam<PluginUnderTest>
{
};

TEST_P(PeerValidation, Report)
{
    const ProgramResult result = RunProgram({HostPath(), "validate", GetParam().path});
    std::cout << result.out;
    const size_t summary = result.out.find("Summary: ");
    const std::string line = summary == std::string::npos
                                 ? "no summary (exit " + std::to_string(result.exitCode) + ")"
                                 : result.out.substr(summary, result.out.find('\n', summary) - summary);
    RecordProperty("summary", line);
    std::cout << GetParam().label << ": " << line << std::endl;
}

std::string TestName(const testing::TestParamInfo<PluginUnderTest>& info)
{
    return info.param.label;
}

INSTANTIATE_TEST_SUITE_P(Peers, PeerValidation, testing::ValuesIn(PeerPlugins()), TestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(PeerValidation);

} // namespace
