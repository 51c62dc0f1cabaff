// What real hosts do around the plain opcodes and what trips plug-ins there: hosts keep
// parameters as 32-bit normalized floats (a text must read the same after a save and reload),
// a host told that the plug-in sends no MIDI has no port for it, and a host whose project holds
// a damaged chunk goes on with the plug-in as it was when the plug-in refuses the chunk.
#include "Validation.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace host
{
namespace
{

// Sweeping thousands of parameters would take minutes; the first ones represent the rest.
constexpr int32_t kMaxChecked = 512;
constexpr int32_t kMaxPrograms = 128;
constexpr intptr_t kMaxChunkBytes = intptr_t{256} << 20;

int32_t CheckedParams(PluginInstance& instance)
{
    return std::min(ListedCount(instance.NumParams()), kMaxChecked);
}

// ---- Texts after a host's save and reload ---------------------------------------------------------

struct TextRoundTrips
{
    int tried = 0;
    int changed = 0;
    std::string firstChange; // "70" -> "69"
};

// The value the plug-in holds now (set by a program or from a text, so possibly not a float),
// saved as a host saves it and restored into the other instance.
void SaveAndRestore(PluginInstance& source, PluginInstance& restored, int32_t index, TextRoundTrips& result)
{
    const std::string before = source.ParameterDisplay(index);
    if (before != source.ParameterDisplay(index))
        return; // a text that changes by itself (a meter) says nothing here
    restored.SetParameter(index, source.GetParameter(index));
    const std::string after = restored.ParameterDisplay(index);
    ++result.tried;
    if (after == before)
        return;
    if (++result.changed == 1)
        result.firstChange = Format("\"%s\" -> \"%s\"", before.c_str(), after.c_str());
}

CheckOutcome TextsSurviveTheHostsFloats(Validation& validation, std::unique_ptr<PluginInstance> source,
                                        std::unique_ptr<PluginInstance> restored)
{
    const int32_t count = CheckedParams(*source);
    if (count == 0)
        return CheckOutcome::Pass("no parameters");
    std::vector<TextRoundTrips> results(static_cast<size_t>(count));

    // The values a program holds, as the plug-in defined them.
    const int32_t programs = std::min(ListedCount(source->NumPrograms()), kMaxPrograms);
    for (int32_t p = 0; p < programs; ++p)
    {
        source->Dispatch(effSetProgram, 0, p);
        for (int32_t i = 0; i < count; ++i)
            SaveAndRestore(*source, *restored, i, results[i]);
    }
    // A sweep of normalized values, and the values a typed text gives: every display text of
    // the sweep handed back as text.
    const int steps = validation.Quick() ? 20 : 100;
    for (int32_t i = 0; i < count; ++i)
    {
        for (int step = 0; step <= steps; ++step)
        {
            source->SetParameter(i, static_cast<float>(step) / static_cast<float>(steps));
            SaveAndRestore(*source, *restored, i, results[i]);
            std::string text = source->ParameterDisplay(i);
            text.push_back('\0');
            if (source->Dispatch(effString2Parameter, i, 0, text.data()) != 0)
                SaveAndRestore(*source, *restored, i, results[i]);
        }
    }

    std::string changes;
    std::string stable;
    int failed = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const TextRoundTrips& r = results[i];
        const std::string name = source->ParameterName(i);
        if (r.changed > 0)
        {
            ++failed;
            changes += Format("%s%s: %d of %d texts change (%s)", changes.empty() ? "" : "; ", name.c_str(),
                              r.changed, r.tried, r.firstChange.c_str());
        }
        stable += Format("%s%s %d", stable.empty() ? "" : ", ", name.c_str(), r.tried);
    }
    if (failed > 0)
        return CheckOutcome::Fail(
            Format("after getParameter and setParameter on a fresh instance, %d of %d parameters read "
                   "otherwise: %s",
                   failed, count, changes.c_str()));
    return CheckOutcome::Pass("texts read the same after a save and reload as 32-bit floats: " + stable);
}

// ---- MIDI to a host that was told there is none -----------------------------------------------------

// A list of events as a host sends it after a program change: a note-off for every key.
struct NoteOffs
{
    NoteOffs()
    {
        for (int key = 0; key < 128; ++key)
        {
            notes[key] = VstMidiEvent{};
            notes[key].type = kVstMidiType;
            notes[key].byteSize = sizeof(VstMidiEvent);
            notes[key].deltaFrames = key % 64;
            notes[key].midiData[0] = static_cast<char>(0x80);
            notes[key].midiData[1] = static_cast<char>(key);
        }
        bytes.resize(offsetof(VstEvents, events) + 128 * sizeof(VstEvent*));
        auto* list = reinterpret_cast<VstEvents*>(bytes.data());
        list->numEvents = 128;
        list->reserved = 0;
        for (int key = 0; key < 128; ++key)
        {
            VstEvent* event = reinterpret_cast<VstEvent*>(&notes[key]);
            std::memcpy(bytes.data() + offsetof(VstEvents, events) + key * sizeof(VstEvent*), &event,
                        sizeof event);
        }
    }
    VstEvents* List() { return reinterpret_cast<VstEvents*>(bytes.data()); }

    VstMidiEvent notes[128];
    std::vector<unsigned char> bytes;
};

CheckOutcome NoMidiUnlessAnnounced(Validation&, std::unique_ptr<PluginInstance> instance)
{
    for (const char* text : {"sendVstEvents", "sendVstMidiEvent"})
    {
        std::vector<char> copy(text, text + std::strlen(text) + 1);
        if (instance->Dispatch(effCanDo, 0, 0, copy.data()) == 1)
            return CheckOutcome::Pass(Format("the plug-in says it sends MIDI (canDo \"%s\" 1)", text));
    }
    const Precision precision = instance->Supports(Precision::Single) ? Precision::Single : Precision::Double;
    const bool canProcess = instance->Supports(precision);
    const int32_t frames = 64;
    const int32_t inputs = std::min(ListedCount(instance->NumInputs()), 64);
    const int32_t outputs = std::min(ListedCount(instance->NumOutputs()), 64);
    std::vector<float> floats(static_cast<size_t>(inputs + outputs) * frames, 0.0f);
    std::vector<double> doubles(floats.size(), 0.0);
    std::vector<void*> in, out;
    for (int32_t c = 0; c < inputs + outputs; ++c)
    {
        void* channel = precision == Precision::Single ? static_cast<void*>(floats.data() + c * frames)
                                                       : static_cast<void*>(doubles.data() + c * frames);
        (c < inputs ? in : out).push_back(channel);
    }
    instance->Resume();
    NoteOffs noteOffs;
    const int32_t programs = std::min(ListedCount(instance->NumPrograms()), 8);
    for (int32_t round = 0; round < std::max(programs, 1); ++round)
    {
        if (programs > 0)
            instance->Dispatch(effSetProgram, 0, round);
        instance->Dispatch(effProcessEvents, 0, 0, noteOffs.List());
        if (canProcess)
            instance->Process(precision, in.data(), out.data(), outputs, frames);
    }
    instance->Suspend();
    const int64_t sent = instance->Context().eventsReceived.load();
    if (sent > 0)
        return CheckOutcome::Fail(Format("%lld events sent through audioMasterProcessEvents although canDo "
                                         "\"sendVstEvents\" is not 1 (the host has no port for them)",
                                         static_cast<long long>(sent)));
    return CheckOutcome::Pass(Format("canDo \"sendVstEvents\" is not 1, and %d x 128 note-offs%s brought no "
                                     "MIDI back",
                                     std::max(programs, 1), canProcess ? " and blocks" : ""));
}

// ---- A refused chunk --------------------------------------------------------------------------------

// Everything a host can see of the plug-in's state.
struct VisibleState
{
    std::vector<float> values;
    std::vector<std::string> texts;
    std::vector<std::string> programNames;
    intptr_t program = 0;
    std::vector<unsigned char> bank;
    std::vector<unsigned char> programChunk;
};

std::vector<unsigned char> ChunkOf(PluginInstance& instance, int32_t index)
{
    void* data = nullptr;
    const intptr_t size = instance.Dispatch(effGetChunk, index, 0, &data);
    if (size <= 0 || size > kMaxChunkBytes || data == nullptr)
        return {};
    return std::vector<unsigned char>(static_cast<const unsigned char*>(data),
                                      static_cast<const unsigned char*>(data) + size);
}

VisibleState StateOf(PluginInstance& instance)
{
    VisibleState state;
    const int32_t count = CheckedParams(instance);
    for (int32_t i = 0; i < count; ++i)
    {
        state.values.push_back(instance.GetParameter(i));
        state.texts.push_back(instance.ParameterDisplay(i));
    }
    const int32_t programs = std::min(ListedCount(instance.NumPrograms()), kMaxPrograms);
    for (int32_t p = 0; p < programs; ++p)
    {
        char name[1024] = {};
        instance.Dispatch(effGetProgramNameIndexed, p, 0, name);
        name[sizeof name - 1] = '\0';
        state.programNames.push_back(name);
    }
    state.program = instance.Dispatch(effGetProgram);
    state.bank = ChunkOf(instance, 0);
    state.programChunk = ChunkOf(instance, 1);
    return state;
}

// What differs between two states, or "" when nothing does. Chunk bytes count only when the
// plug-in writes the same bytes twice for the same state.
std::string Difference(PluginInstance& instance, const VisibleState& before, const VisibleState& after,
                       bool compareChunks)
{
    for (size_t i = 0; i < before.values.size() && i < after.values.size(); ++i)
        if (before.values[i] != after.values[i] || before.texts[i] != after.texts[i])
            return Format("parameter %zu (%s) went from %.9g \"%s\" to %.9g \"%s\"", i,
                          instance.ParameterName(static_cast<int32_t>(i)).c_str(), before.values[i],
                          before.texts[i].c_str(), after.values[i], after.texts[i].c_str());
    for (size_t p = 0; p < before.programNames.size() && p < after.programNames.size(); ++p)
        if (before.programNames[p] != after.programNames[p])
            return Format("program %zu was renamed from \"%s\" to \"%s\"", p, before.programNames[p].c_str(),
                          after.programNames[p].c_str());
    if (before.program != after.program)
        return Format("the current program went from %lld to %lld", static_cast<long long>(before.program),
                      static_cast<long long>(after.program));
    if (compareChunks && before.bank != after.bank)
        return "the bank chunk it hands out changed";
    if (compareChunks && before.programChunk != after.programChunk)
        return "the program chunk it hands out changed";
    return "";
}

CheckOutcome RefusedChunkChangesNothing(Validation&, std::unique_ptr<PluginInstance> instance)
{
    // A state of its own, away from the defaults: the second program, every value moved.
    if (instance->NumPrograms() > 1)
        instance->Dispatch(effSetProgram, 0, 1);
    const int32_t count = CheckedParams(*instance);
    for (int32_t i = 0; i < count; ++i)
        instance->SetParameter(i, 0.1f + 0.8f * static_cast<float>((i * 7) % 10) / 10.0f);

    const std::vector<unsigned char> bank = ChunkOf(*instance, 0);
    const std::vector<unsigned char> program = ChunkOf(*instance, 1);
    if (bank.empty() && program.empty())
        return CheckOutcome::Skip("effGetChunk gives no chunk: hosts save parameters");
    // Then another state, so that a reader that applies part of a chunk before refusing it
    // shows: the damaged chunks below hold the first state.
    if (instance->NumPrograms() > 1)
        instance->Dispatch(effSetProgram, 0, 0);
    for (int32_t i = 0; i < count; ++i)
        instance->SetParameter(i, 0.15f + 0.7f * static_cast<float>((i * 3 + 5) % 10) / 10.0f);
    const VisibleState first = StateOf(*instance);
    const bool chunksStable =
        StateOf(*instance).bank == first.bank && StateOf(*instance).programChunk == first.programChunk;

    // Damaged chunks a host's project can hold: cut short, a program chunk followed by junk
    // given as a bank, and only the first 8 bytes.
    struct Damaged
    {
        const char* what;
        int32_t index;
        std::vector<unsigned char> bytes;
    };
    std::vector<Damaged> damaged;
    for (const auto& [index, whole] : {std::make_pair(0, bank), std::make_pair(1, program)})
    {
        if (whole.empty())
            continue;
        damaged.push_back({index == 0 ? "bank cut in half" : "program chunk cut in half", index,
                           std::vector<unsigned char>(whole.begin(), whole.begin() + whole.size() / 2)});
        if (whole.size() > 8)
            damaged.push_back(
                {index == 0 ? "first 8 bytes of the bank" : "first 8 bytes of the program chunk", index,
                 std::vector<unsigned char>(whole.begin(), whole.begin() + 8)});
    }
    if (!program.empty())
    {
        std::vector<unsigned char> junk = program;
        for (int i = 0; i < 1000; ++i)
            junk.push_back(static_cast<unsigned char>(0x9C + 7 * i));
        damaged.push_back({"program chunk and 1000 bytes of junk as a bank", 0, junk});
    }

    int refused = 0;
    std::string accepted;
    for (Damaged& d : damaged)
    {
        const VisibleState before = StateOf(*instance);
        const intptr_t answer =
            instance->Dispatch(effSetChunk, d.index, static_cast<intptr_t>(d.bytes.size()), d.bytes.data());
        if (answer != 0)
        {
            // Taken as a chunk: what it holds is the plug-in's business. Back to the state before.
            accepted += Format("%s%s", accepted.empty() ? "" : ", ", d.what);
            std::vector<unsigned char> restore = d.index == 0 ? before.bank : before.programChunk;
            if (!restore.empty())
                instance->Dispatch(effSetChunk, d.index, static_cast<intptr_t>(restore.size()),
                                   restore.data());
            continue;
        }
        ++refused;
        const std::string difference = Difference(*instance, before, StateOf(*instance), chunksStable);
        if (!difference.empty())
            return CheckOutcome::Fail(
                Format("effSetChunk refused the %s (answer 0), yet %s", d.what, difference.c_str()));
    }
    if (refused == 0)
        return CheckOutcome::Pass(
            Format("every damaged chunk was accepted (%s); none refused to look at", accepted.c_str()));
    return CheckOutcome::Pass(Format("%d of %zu damaged chunks refused, each leaving every value, text%s "
                                     "as it was%s%s",
                                     refused, damaged.size(),
                                     chunksStable ? ", program name and chunk byte" : " and program name",
                                     accepted.empty() ? "" : "; accepted: ", accepted.c_str()));
}

} // namespace

void AddHostTrafficChecks(std::vector<Check>& checks)
{
    checks.push_back(WithTwoInstances("parameters/text-after-float-round-trip", TextsSurviveTheHostsFloats));
    checks.push_back(WithInstance("midi/none-unless-announced", NoMidiUnlessAnnounced));
    checks.push_back(WithInstance("state/refused-chunk-changes-nothing", RefusedChunkChangesNothing));
}

} // namespace host
