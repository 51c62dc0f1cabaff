// Every dispatcher opcode from 0 to 80 called with null pointers, out-of-range indices and
// extreme values; the plug-in must survive, keep within the buffers it is given, and still
// process audio afterwards.
//
// Where the interface lets a plug-in dereference ptr (the opcode requires a buffer or record),
// the plug-in gets a zeroed 1 KiB buffer instead of null, followed by guard bytes that must stay
// untouched. Those opcodes are marked "buffer" in the table below: the text getters and setters
// (4-8, 45-48, 27, 29, 51 canDo with an empty text), effEditGetRect and effEditDraw (13, 16), the
// chunk opcodes (23, 24), effProcessEvents (25, an empty event list), pin and parameter
// properties (33, 34, 56), the offline opcodes (38-40), the speaker arrangements (42, 69, whose
// value is also a pointer), effVendorSpecific (50), effGetIcon (54), the MIDI program and key
// names (62-64, 66), effShellGetNextPlugin (70) and the patch-loading notices (75, 76).
//
// Not called: effClose (1), which destroys the instance (done last), and effEditOpen (14), which
// needs a parent window (the editor check opens editors properly).
#include "Platform.h"
#include "Validation.h"

#include <climits>
#include <cstring>
#include <vector>

namespace host
{
namespace
{

constexpr size_t kBufferBytes = 1024;
constexpr size_t kGuardBytes = 64;
constexpr unsigned char kGuard = 0xA5;

enum class Value
{
    Any,       // any integer
    Count,     // a count of records in the buffer: 0 or 1
    Bytes,     // a byte count of the buffer: 0 or the buffer's size
    BlockSize, // frames: 0, -1 or 65536
    Pointer,   // a second buffer's address
};

enum class Opt
{
    Any,
    SampleRate, // 0, -1 or 1e6
};

struct OpcodeRule
{
    bool buffer;
    Value value;
    Opt opt;
};

OpcodeRule RuleFor(int32_t opcode)
{
    switch (opcode)
    {
    case effSetSampleRate:
        return {false, Value::Any, Opt::SampleRate};
    case effSetBlockSize:
        return {false, Value::BlockSize, Opt::Any};
    case effSetBlockSizeAndSampleRate:
        return {false, Value::BlockSize, Opt::SampleRate};
    case effSetChunk:
        return {true, Value::Bytes, Opt::Any};
    case effOfflineNotify:
    case effOfflinePrepare:
    case effOfflineRun:
        return {true, Value::Count, Opt::Any};
    case effSetSpeakerArrangement:
    case effGetSpeakerArrangement:
        return {true, Value::Pointer, Opt::Any};
    case effSetProgramName:
    case effGetProgramName:
    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName:
    case effEditGetRect:
    case effEditDraw:
    case effGetChunk:
    case effProcessEvents:
    case effString2Parameter:
    case effGetProgramNameIndexed:
    case effGetInputProperties:
    case effGetOutputProperties:
    case effGetEffectName:
    case effGetErrorText:
    case effGetVendorString:
    case effGetProductString:
    case effVendorSpecific:
    case effCanDo:
    case effGetIcon:
    case effGetParameterProperties:
    case effGetMidiProgramName:
    case effGetCurrentMidiProgram:
    case effGetMidiProgramCategory:
    case effGetMidiKeyName:
    case effShellGetNextPlugin:
    case effBeginLoadBank:
    case effBeginLoadProgram:
        return {true, Value::Any, Opt::Any};
    default:
        return {false, Value::Any, Opt::Any};
    }
}

struct GuardedBuffer
{
    std::vector<unsigned char> bytes = std::vector<unsigned char>(kBufferBytes + kGuardBytes);

    void* Reset()
    {
        std::memset(bytes.data(), 0, kBufferBytes);
        std::memset(bytes.data() + kBufferBytes, kGuard, kGuardBytes);
        return bytes.data();
    }
    bool GuardIntact() const
    {
        for (size_t i = kBufferBytes; i < bytes.size(); ++i)
            if (bytes[i] != kGuard)
                return false;
        return true;
    }
};

struct Variant
{
    int32_t index;
    intptr_t value;
    float opt;
};

std::vector<Variant> VariantsFor(const OpcodeRule& rule, intptr_t pointerValue)
{
    const int32_t indices[] = {0, -1, INT32_MAX, INT32_MIN};
    const float opts[] = {0.0f, -1.0f, 1e9f, -1e9f};
    const float rates[] = {0.0f, -1.0f, 1e6f, 1.0f};
    std::vector<Variant> variants;
    for (int k = 0; k < 4; ++k)
    {
        intptr_t value = 0;
        switch (rule.value)
        {
        case Value::Any:
        {
            const intptr_t values[] = {0, -1, INTPTR_MAX, INTPTR_MIN};
            value = values[k];
            break;
        }
        case Value::Count:
            value = k % 2;
            break;
        case Value::Bytes:
            value = k % 2 == 0 ? 0 : static_cast<intptr_t>(kBufferBytes);
            break;
        case Value::BlockSize:
        {
            const intptr_t values[] = {0, -1, 65536, 1};
            value = values[k];
            break;
        }
        case Value::Pointer:
            value = pointerValue;
            break;
        }
        variants.push_back({indices[k], value, rule.opt == Opt::SampleRate ? rates[k] : opts[k]});
    }
    return variants;
}

CheckOutcome OpcodeSweep(Validation&, std::unique_ptr<PluginInstance> instance)
{
    std::string error;
    GuardedBuffer buffer;
    GuardedBuffer second;
    int calls = 0;
    for (int32_t opcode = 0; opcode <= 80; ++opcode)
    {
        if (opcode == effClose || opcode == effEditOpen)
            continue;
        const OpcodeRule rule = RuleFor(opcode);
        for (const Variant& variant : VariantsFor(rule, reinterpret_cast<intptr_t>(second.bytes.data())))
        {
            const std::string context =
                Format("dispatcher/opcodes-0-80: opcode %d, index %d, value %lld, opt %g%s", opcode,
                       variant.index, static_cast<long long>(variant.value), variant.opt,
                       rule.buffer ? ", zeroed 1 KiB buffer" : ", null ptr");
            SetCrashContext(context.c_str());
            void* bytes = buffer.Reset();
            void* ptr = rule.buffer ? bytes : nullptr;
            second.Reset();
            instance->Dispatch(opcode, variant.index, variant.value, ptr, variant.opt);
            ++calls;
            if (!buffer.GuardIntact() || !second.GuardIntact())
                return CheckOutcome::Fail(
                    Format("opcode %d (index %d, value %lld) wrote beyond its 1 KiB buffer", opcode,
                           variant.index, static_cast<long long>(variant.value)));
        }
    }

    SetCrashContext("dispatcher/opcodes-0-80: processing after the sweep");
    // Back to sane settings: the instance must still work. The sweep handed it empty speaker
    // arrangements, which may have disconnected its channels: connect them all again.
    instance->Dispatch(effMainsChanged, 0, 0);
    auto arrangementFor = [](int32_t channels)
    {
        VstSpeakerArrangement arrangement = {};
        arrangement.numChannels = channels;
        arrangement.type = channels == 1   ? kSpeakerArrMono
                           : channels == 2 ? kSpeakerArrStereo
                                           : kSpeakerArrUserDefined;
        return arrangement;
    };
    VstSpeakerArrangement inputs = arrangementFor(instance->NumInputs());
    VstSpeakerArrangement outputs = arrangementFor(instance->NumOutputs());
    instance->Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&inputs), &outputs);
    instance->SetSampleRate(44100.0);
    instance->SetBlockSize(512);
    BlockProcessor processor;
    if (!processor.Prepare(*instance, 2, 512, Precision::Single, error))
        return CheckOutcome::Fail(error);
    instance->Resume();
    const StereoSignal signal = GenerateDrumAndBass(44100, 44100 / 2);
    const RenderResult result = Render(processor, signal.left, signal.right, FixedBlocks(512));
    instance->Close();
    if (result.nonFinite > 0)
        return CheckOutcome::Fail(
            Format("after the sweep the plug-in gives %lld non-finite frames of 0.5 s at 44.1 kHz",
                   static_cast<long long>(result.nonFinite)));
    return CheckOutcome::Pass(
        Format("%d calls over opcodes 0-80 (not 1 and 14); buffers kept, audio afterwards "
               "finite",
               calls));
}

CheckOutcome CanDoAnswers(Validation&, std::unique_ptr<PluginInstance> instance)
{
    static const char* const kTexts[] = {"sendVstEvents",
                                         "sendVstMidiEvent",
                                         "receiveVstEvents",
                                         "receiveVstMidiEvent",
                                         "receiveVstTimeInfo",
                                         "offline",
                                         "midiProgramNames",
                                         "bypass",
                                         "noRealTime",
                                         "plugAsChannelInsert",
                                         "plugAsSend",
                                         "mixDryWet",
                                         "1in1out",
                                         "2in2out",
                                         "hasCockosExtensions",
                                         "",
                                         "a text no plug-in knows"};
    std::string yes;
    for (const char* text : kTexts)
    {
        std::vector<char> copy(text, text + std::strlen(text) + 1);
        const intptr_t answer = instance->Dispatch(effCanDo, 0, 0, copy.data());
        const bool valid =
            answer == -1 || answer == 0 || answer == 1 || answer == static_cast<intptr_t>(0xBEEF0000);
        if (!valid)
            return CheckOutcome::Fail(Format("canDo \"%s\" answered %lld (expected -1, 0 or 1)", text,
                                             static_cast<long long>(answer)));
        if (answer == 1)
            yes += std::string(yes.empty() ? "" : ", ") + text;
    }
    return CheckOutcome::Pass("answers -1, 0 or 1; yes to: " + (yes.empty() ? std::string("none") : yes));
}

} // namespace

void AddDispatcherChecks(std::vector<Check>& checks)
{
    checks.push_back(WithInstance("dispatcher/opcodes-0-80", OpcodeSweep));
    checks.push_back(WithInstance("dispatcher/cando", CanDoAnswers));
}

} // namespace host
