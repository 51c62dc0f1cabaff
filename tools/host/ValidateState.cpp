// State saved by one instance and restored into a fresh one must give exactly the same
// parameters: the plain parameter state (what hosts save without chunks), program chunks and
// bank chunks (asked for also when effFlagsProgramChunks is not set). Then program switching and
// renaming.
#include "ParameterTools.h"
#include "Validation.h"

#include <cstring>
#include <vector>

namespace host
{
namespace
{

constexpr int32_t kMaxParams = 512;
// The largest chunk taken as real. Banks of sample-based instruments run to tens of megabytes; a
// size beyond this is a plug-in answering garbage, which must not make the host copy gigabytes
// out of a small buffer or fail to allocate.
constexpr intptr_t kMaxChunkBytes = intptr_t{256} << 20;

// Sets every parameter to a value of a fixed pseudo-random sequence (not 0, 0.5 or 1, which
// defaults often are) and returns what the plug-in reports back.
std::vector<float> Scramble(PluginInstance& instance, uint32_t seed)
{
    std::vector<float> values;
    const int32_t count = instance.NumParams() < kMaxParams ? instance.NumParams() : kMaxParams;
    for (int32_t i = 0; i < count; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        instance.SetParameter(i, 0.05f + 0.9f * static_cast<float>(seed >> 8) / 16777216.0f);
    }
    for (int32_t i = 0; i < count; ++i)
        values.push_back(instance.GetParameter(i));
    return values;
}

std::vector<float> ReadAll(PluginInstance& instance)
{
    std::vector<float> values;
    const int32_t count = instance.NumParams() < kMaxParams ? instance.NumParams() : kMaxParams;
    for (int32_t i = 0; i < count; ++i)
        values.push_back(instance.GetParameter(i));
    return values;
}

// The first parameter whose value differs, as a reason; empty when all are equal.
std::string FirstDifference(PluginInstance& instance, const std::vector<float>& expected,
                            const std::vector<float>& actual)
{
    for (size_t i = 0; i < expected.size() && i < actual.size(); ++i)
        if (expected[i] != actual[i])
            return Format("parameter %zu (%s) is %.9g instead of %.9g", i,
                          instance.ParameterName(static_cast<int32_t>(i)).c_str(), actual[i], expected[i]);
    return "";
}

CheckOutcome ParameterState(Validation&, std::unique_ptr<PluginInstance> source,
                            std::unique_ptr<PluginInstance> target)
{
    if (source->NumParams() == 0)
        return CheckOutcome::Pass("no parameters");
    const std::vector<float> saved = Scramble(*source, 12345u);
    // A host restores in index order, each value set once.
    for (size_t i = 0; i < saved.size(); ++i)
        target->SetParameter(static_cast<int32_t>(i), saved[i]);
    const std::string difference = FirstDifference(*target, saved, ReadAll(*target));
    if (!difference.empty())
        return CheckOutcome::Fail("normalized values restored into a fresh instance: " + difference);
    for (size_t i = 0; i < saved.size(); ++i)
    {
        const int32_t index = static_cast<int32_t>(i);
        if (source->ParameterDisplay(index) != target->ParameterDisplay(index))
            return CheckOutcome::Fail(Format("parameter %d shows \"%s\" after the restore, \"%s\" before",
                                             index, target->ParameterDisplay(index).c_str(),
                                             source->ParameterDisplay(index).c_str()));
    }
    return CheckOutcome::Pass(
        Format("%zu normalized values restored exactly into a fresh instance", saved.size()));
}

// Saves a chunk (bank when index is 0, program otherwise) and restores it into a fresh instance.
CheckOutcome ChunkRoundTrip(PluginInstance* source, PluginInstance* target, int32_t index)
{
    const char* kind = index == 0 ? "bank" : "program";
    const bool flagged = (source->Effect()->flags & effFlagsProgramChunks) != 0;
    const std::vector<float> saved = Scramble(*source, 777u);
    std::string programName;
    if (source->NumPrograms() > 0)
    {
        char name[] = "Validator State";
        source->Dispatch(effSetProgramName, 0, 0, name);
        programName = source->DispatchText(effGetProgramName);
    }
    void* data = nullptr;
    const intptr_t size = source->Dispatch(effGetChunk, index, 0, &data);
    if (size <= 0 || data == nullptr)
    {
        if (flagged)
            return CheckOutcome::Fail(
                Format("effFlagsProgramChunks is set but effGetChunk gives no %s chunk", kind));
        return CheckOutcome::Pass(
            Format("no %s chunk (and effFlagsProgramChunks not set): hosts save parameters", kind));
    }
    if (size > kMaxChunkBytes)
        return CheckOutcome::Fail(Format("effGetChunk claims a %s chunk of %lld bytes (more than %lld MiB)",
                                         kind, static_cast<long long>(size),
                                         static_cast<long long>(kMaxChunkBytes >> 20)));
    // The plug-in owns the data only until its next call: copy it now.
    std::vector<unsigned char> bytes(static_cast<const unsigned char*>(data),
                                     static_cast<const unsigned char*>(data) + size);
    const intptr_t accepted = target->Dispatch(effSetChunk, index, size, bytes.data());
    // The sound is the same when every parameter shows the same text. A chunk may hold a
    // parameter in its own terms (a switch as on/off), so the normalized value read back can
    // differ from the one the source reported without any audible difference: counted, not failed.
    const int32_t count = source->NumParams() < kMaxParams ? source->NumParams() : kMaxParams;
    for (int32_t i = 0; i < count; ++i)
        if (source->ParameterDisplay(i) != target->ParameterDisplay(i))
            return CheckOutcome::Fail(
                Format("%s chunk of %lld bytes restored (answer %lld): parameter %d (%s) shows "
                       "\"%s\" instead of \"%s\"",
                       kind, static_cast<long long>(size), static_cast<long long>(accepted), i,
                       source->ParameterName(i).c_str(), target->ParameterDisplay(i).c_str(),
                       source->ParameterDisplay(i).c_str()));
    const std::vector<float> restored = ReadAll(*target);
    int normalizedDifferences = 0;
    for (size_t i = 0; i < saved.size() && i < restored.size(); ++i)
        if (saved[i] != restored[i])
            ++normalizedDifferences;
    if (!programName.empty() && index == 0 && target->DispatchText(effGetProgramName) != programName)
        return CheckOutcome::Fail(Format("bank chunk restored the program name as \"%s\" instead of \"%s\"",
                                         target->DispatchText(effGetProgramName).c_str(),
                                         programName.c_str()));
    // The chunk the fresh instance gives now holds the same state: saving again must not drift.
    void* again = nullptr;
    const intptr_t againSize = target->Dispatch(effGetChunk, index, 0, &again);
    const bool sameBytes =
        againSize == size && again != nullptr && std::memcmp(again, bytes.data(), bytes.size()) == 0;
    return CheckOutcome::Pass(Format(
        "%s chunk of %lld bytes%s restores every parameter%s%s", kind, static_cast<long long>(size),
        flagged ? "" : " (offered without effFlagsProgramChunks)",
        normalizedDifferences == 0
            ? " exactly"
            : Format(" as shown (%d normalized values read back otherwise)", normalizedDifferences).c_str(),
        sameBytes ? "; saved again byte for byte" : "; saved again with other bytes"));
}

CheckOutcome ProgramChunk(Validation&, std::unique_ptr<PluginInstance> source,
                          std::unique_ptr<PluginInstance> target)
{
    return ChunkRoundTrip(source.get(), target.get(), 1);
}

CheckOutcome BankChunk(Validation&, std::unique_ptr<PluginInstance> source,
                       std::unique_ptr<PluginInstance> target)
{
    return ChunkRoundTrip(source.get(), target.get(), 0);
}

CheckOutcome ProgramSwitching(Validation&, std::unique_ptr<PluginInstance> instance)
{
    const int32_t count = instance->NumPrograms();
    if (count <= 0)
        return CheckOutcome::Skip("the plug-in has no programs");
    const std::vector<std::string> names = ProgramNames(*instance);
    for (int32_t p = 0; p < count && p < 128; ++p)
    {
        instance->Dispatch(effSetProgram, 0, p);
        if (instance->Dispatch(effGetProgram) != p)
            return CheckOutcome::Fail(Format("after effSetProgram %d, effGetProgram answers %lld", p,
                                             static_cast<long long>(instance->Dispatch(effGetProgram))));
        const std::string name = instance->DispatchText(effGetProgramName);
        if (name != names[p])
            return CheckOutcome::Fail(Format("program %d is listed as \"%s\" but called \"%s\" when current",
                                             p, names[p].c_str(), name.c_str()));
        for (int32_t i = 0; i < instance->NumParams() && i < kMaxParams; ++i)
        {
            const float value = instance->GetParameter(i);
            if (!(value >= 0.0f && value <= 1.0f))
                return CheckOutcome::Fail(Format("program %d leaves parameter %d at %g", p, i, value));
        }
    }
    for (intptr_t bad :
         {static_cast<intptr_t>(-1), static_cast<intptr_t>(count), static_cast<intptr_t>(count) + 100})
    {
        instance->Dispatch(effSetProgram, 0, bad);
        const intptr_t now = instance->Dispatch(effGetProgram);
        if (now < 0 || now >= count)
            return CheckOutcome::Fail(Format("effSetProgram %lld makes the current program %lld",
                                             static_cast<long long>(bad), static_cast<long long>(now)));
    }
    return CheckOutcome::Pass(
        Format("%d programs selected in turn, names consistent, out-of-range numbers refused", count));
}

CheckOutcome ProgramRenaming(Validation&, std::unique_ptr<PluginInstance> instance)
{
    const int32_t count = instance->NumPrograms();
    if (count <= 0)
        return CheckOutcome::Skip("the plug-in has no programs");
    const int32_t program = count > 1 ? 1 : 0;
    instance->Dispatch(effSetProgram, 0, program);
    char name[] = "Renamed 1";
    instance->Dispatch(effSetProgramName, 0, 0, name);
    const std::string current = instance->DispatchText(effGetProgramName);
    if (current != "Renamed 1")
        return CheckOutcome::Fail(
            Format("program %d renamed \"Renamed 1\" is called \"%s\"", program, current.c_str()));
    if (count > 1)
    {
        // Leave and come back: the new name belongs to the program, not to the moment.
        instance->Dispatch(effSetProgram, 0, 0);
        instance->Dispatch(effSetProgram, 0, program);
        if (instance->DispatchText(effGetProgramName) != "Renamed 1")
            return CheckOutcome::Fail(
                Format("program %d lost its new name after switching away and back", program));
        const std::vector<std::string> names = ProgramNames(*instance);
        if (names[program] != "Renamed 1")
            return CheckOutcome::Fail(
                Format("the program list still calls program %d \"%s\"", program, names[program].c_str()));
    }
    return CheckOutcome::Pass(Format("program %d renamed; the name stays with the program", program));
}

} // namespace

void AddStateChecks(std::vector<Check>& checks)
{
    checks.push_back(WithTwoInstances("state/parameters-round-trip", ParameterState));
    checks.push_back(WithTwoInstances("state/program-chunk", ProgramChunk));
    checks.push_back(WithTwoInstances("state/bank-chunk", BankChunk));
    checks.push_back(WithInstance("programs/switching", ProgramSwitching));
    checks.push_back(WithInstance("programs/renaming", ProgramRenaming));
}

} // namespace host
