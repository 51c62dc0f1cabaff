// Small VST 2 modules the host tests load, built in three kinds:
//   TEST_PLUGIN_KIND 0: a working stereo gain plug-in with only the accumulating 32-bit callback
//                       and the 64-bit one, whose effString2Parameter refuses every text (the host
//                       must then search the display texts), and two programs;
//   TEST_PLUGIN_KIND 1: an entry point that returns a record without the VST magic;
//   TEST_PLUGIN_KIND 2: a library without any entry point;
//   TEST_PLUGIN_KIND 3: the gain plug-in with six planted faults the validator must find: its
//                       output latches NaN once the input had one, its second parameter reads
//                       back outside 0..1, effSetBlockSize(0) crashes it, denormal-range input
//                       makes it forty times slower, it echoes MIDI to a host it never told it
//                       sends any, and its chunk reader applies a chunk it then refuses;
//   TEST_PLUGIN_KIND 4: a record with absurd counts (two billion parameters and programs, a
//                       billion inputs) whose effGetChunk claims the largest possible size and
//                       whose texts fill the host's buffer without a terminating zero;
//   TEST_PLUGIN_KIND 5-8: the gain plug-in stuck for ever in its entry point (5), in effOpen (6)
//                       or in every processing callback (7), or crashing in its entry point (8);
//   TEST_PLUGIN_KIND 9: the gain plug-in with the classic real-time fault: one mutex shared by
//                       the dispatcher, setParameter and the audio callbacks, and a program
//                       switch that holds it for a millisecond;
//   TEST_PLUGIN_KIND 10: the gain plug-in whose every output sample is NaN;
//   TEST_PLUGIN_KIND 11: the gain plug-in crashing in every processing callback;
//   TEST_PLUGIN_KIND 12: the gain plug-in calling exit(0) in its third processing callback;
//   TEST_PLUGIN_KIND 13: the gain plug-in forking in effOpen: the forked process sleeps (20 s at
//                       most) after appending its process id to the file named by the
//                       environment variable HOST_TEST_FORK_LOG.
#include "VstInterface.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#ifndef _WIN32
#include <unistd.h>
#endif

#ifdef _WIN32
#define TEST_EXPORT extern "C" __declspec(dllexport)
#else
#define TEST_EXPORT extern "C" __attribute__((visibility("default")))
#endif

#if TEST_PLUGIN_KIND == 0 || TEST_PLUGIN_KIND == 3 || TEST_PLUGIN_KIND >= 5
namespace
{

constexpr bool kFaulty = TEST_PLUGIN_KIND == 3;
constexpr bool kHangInEntry = TEST_PLUGIN_KIND == 5;
constexpr bool kHangInOpen = TEST_PLUGIN_KIND == 6;
constexpr bool kHangInProcess = TEST_PLUGIN_KIND == 7;
constexpr bool kCrashInEntry = TEST_PLUGIN_KIND == 8;
constexpr bool kLocking = TEST_PLUGIN_KIND == 9;
constexpr bool kNanOutput = TEST_PLUGIN_KIND == 10;
constexpr bool kCrashInProcess = TEST_PLUGIN_KIND == 11;
constexpr bool kExitInProcess = TEST_PLUGIN_KIND == 12;
constexpr bool kForkInOpen = TEST_PLUGIN_KIND == 13;

// What a plug-in that starts a helper process of its own leaves behind.
void ForkAHelper()
{
#ifndef _WIN32
    const pid_t helper = fork();
    if (helper != 0)
        return;
    if (const char* log = std::getenv("HOST_TEST_FORK_LOG"))
        if (std::FILE* file = std::fopen(log, "a"))
        {
            std::fprintf(file, "%ld\n", static_cast<long>(getpid()));
            std::fclose(file);
        }
    for (int i = 0; i < 200; ++i)
        usleep(100000);
    _exit(0);
#endif
}

// A call that never returns, as a plug-in waiting for something that never comes.
void HangForever()
{
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

// The locking kind's one lock around everything; the other kinds take none.
std::mutex pluginMutex;
struct MaybeLock
{
    MaybeLock()
    {
        if (kLocking)
            pluginMutex.lock();
    }
    ~MaybeLock()
    {
        if (kLocking)
            pluginMutex.unlock();
    }
};

constexpr int kGain = 0;
constexpr int kMode = 1;
constexpr int kParams = 2;

struct GainPlugin
{
    AEffect effect = {};
    audioMasterCallback host = nullptr;
    float values[kParams] = {0.5f, 0.0f};
    double latched = 0.0; // the faulty kind adds this to every output sample
    int blocksProcessed = 0;
    int program = 0;
    char programNames[2][32] = {"Unity", "Quiet"};

    // 0..1 onto -24..+24 dB.
    double GainDb() const { return 48.0 * values[kGain] - 24.0; }
    double Gain() const { return std::pow(10.0, GainDb() / 20.0); }
};

GainPlugin* From(AEffect* effect)
{
    return static_cast<GainPlugin*>(effect->object);
}

intptr_t Dispatch(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float)
{
    GainPlugin* plugin = From(effect);
    char* text = static_cast<char*>(ptr);
    if (opcode == effClose)
    {
        delete plugin;
        return 0;
    }
    MaybeLock lock;
    switch (opcode)
    {
    case effOpen:
        if (kHangInOpen)
            HangForever();
        if (kForkInOpen)
            ForkAHelper();
        return 0;
    case effSetBlockSize:
        if (kFaulty && value == 0)
        {
            volatile int* nowhere = nullptr;
            *nowhere = 1;
        }
        return 0;
    case effSetProgram:
        if (value >= 0 && value < 2)
        {
            plugin->program = static_cast<int>(value);
            plugin->values[kGain] = value == 0 ? 0.5f : 0.25f;
        }
        if (kLocking)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 0;
    case effGetProgram:
        return plugin->program;
    case effSetProgramName:
        if (text != nullptr)
            std::snprintf(plugin->programNames[plugin->program], 32, "%s", text);
        return 0;
    case effGetProgramName:
        if (text != nullptr)
            std::snprintf(text, kVstMaxProgNameLen + 1, "%.24s", plugin->programNames[plugin->program]);
        return 0;
    case effGetParamName:
        if (text != nullptr && index >= 0 && index < kParams)
            std::snprintf(text, 9, "%s", index == kGain ? "Gain" : "Mode");
        return 0;
    case effGetParamLabel:
        if (text != nullptr && index >= 0 && index < kParams)
            std::snprintf(text, 9, "%s", index == kGain ? "dB" : "");
        return 0;
    case effGetParamDisplay:
        if (text != nullptr && index == kGain)
            std::snprintf(text, 9, "%.1f", plugin->GainDb());
        else if (text != nullptr && index == kMode)
            std::snprintf(text, 9, "%s", plugin->values[kMode] < 0.5f ? "Soft" : "Hard");
        return 0;
    case effGetEffectName:
        if (text == nullptr)
            return 0;
        std::strcpy(text, "Test Gain");
        return 1;
    case effGetVendorString:
        if (text == nullptr)
            return 0;
        std::strcpy(text, "Host Tests");
        return 1;
    case effGetVstVersion:
        return kVstVersion;
    case effGetPlugCategory:
        return kPlugCategEffect;
    case effProcessEvents:
        if (kFaulty && ptr != nullptr)
            plugin->host(effect, audioMasterProcessEvents, 0, 0, ptr, 0.0f);
        return 1;
    case effGetChunk:
        if (!kFaulty || ptr == nullptr || index == 0) // program chunks only
            return 0;
        *static_cast<void**>(ptr) = plugin->values;
        return sizeof plugin->values;
    case effSetChunk:
    {
        // The faulty reader takes each value before it knows the whole chunk is there.
        if (!kFaulty || ptr == nullptr || value < 0)
            return 0;
        const auto count = static_cast<size_t>(value) / sizeof(float);
        for (size_t i = 0; i < count && i < kParams; ++i)
            std::memcpy(&plugin->values[i], static_cast<const char*>(ptr) + i * sizeof(float), sizeof(float));
        return count >= kParams ? 1 : 0;
    }
    default:
        // effGetProgramNameIndexed and effString2Parameter are not supported: 0.
        return 0;
    }
}

void SetParameter(AEffect* effect, int32_t index, float value)
{
    MaybeLock lock;
    if (index >= 0 && index < kParams)
        From(effect)->values[index] = value;
}

float GetParameter(AEffect* effect, int32_t index)
{
    if (kFaulty && index == kMode)
        return From(effect)->values[kMode] * 1.5f;
    return index >= 0 && index < kParams ? From(effect)->values[index] : 0.0f;
}

// The faulty kind's two audio faults: a state that keeps any NaN it ever saw, and a slow path
// for tiny inputs (a stand-in for arithmetic on denormal numbers).
template <typename Sample> void PlantedFaults(GainPlugin* plugin, Sample** inputs, int32_t frames)
{
    if (kHangInProcess)
        HangForever();
    if (kCrashInProcess)
    {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    }
    if (kExitInProcess && ++plugin->blocksProcessed == 3)
        std::exit(0);
    if (!kFaulty)
        return;
    bool tiny = false;
    for (int c = 0; c < 2; ++c)
        for (int32_t i = 0; i < frames; ++i)
        {
            const double x = inputs[c][i];
            if (x != x)
                plugin->latched = x;
            if (x != 0.0 && std::fabs(x) < 1e-30)
                tiny = true;
        }
    if (tiny)
    {
        volatile double sink = 0.0;
        for (int32_t i = 0; i < frames * 40; ++i)
            sink = sink + std::sqrt(static_cast<double>(i));
    }
}

// Inputs below 1e-30 become silence: arithmetic on denormal numbers is slow on many processors,
// and the sound kind must pass the validator's timing check on any of them. (Comparing and
// taking the magnitude cost nothing extra.)
double Flushed(double x)
{
    if (kNanOutput)
        return std::nan("");
    return std::fabs(x) < 1e-30 ? 0.0 : x;
}

void Accumulate(AEffect* effect, float** inputs, float** outputs, int32_t frames)
{
    MaybeLock lock;
    GainPlugin* plugin = From(effect);
    PlantedFaults(plugin, inputs, frames);
    const double gain = plugin->Gain();
    for (int c = 0; c < 2; ++c)
        for (int32_t i = 0; i < frames; ++i)
            outputs[c][i] += static_cast<float>(Flushed(inputs[c][i]) * gain + plugin->latched);
}

void ProcessDouble(AEffect* effect, double** inputs, double** outputs, int32_t frames)
{
    MaybeLock lock;
    GainPlugin* plugin = From(effect);
    PlantedFaults(plugin, inputs, frames);
    const double gain = plugin->Gain();
    for (int c = 0; c < 2; ++c)
        for (int32_t i = 0; i < frames; ++i)
            outputs[c][i] = Flushed(inputs[c][i]) * gain + plugin->latched;
}

// Only the locking kind has the replacing 32-bit callback: the timing check calls it.
void ProcessReplacing(AEffect* effect, float** inputs, float** outputs, int32_t frames)
{
    MaybeLock lock;
    GainPlugin* plugin = From(effect);
    const double gain = plugin->Gain();
    for (int c = 0; c < 2; ++c)
        for (int32_t i = 0; i < frames; ++i)
            outputs[c][i] = static_cast<float>(Flushed(inputs[c][i]) * gain);
}

} // namespace

TEST_EXPORT AEffect* VSTPluginMain(audioMasterCallback host)
{
    if (host == nullptr || host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    if (kHangInEntry)
        HangForever();
    if (kCrashInEntry)
    {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    }
    GainPlugin* plugin = new GainPlugin;
    plugin->host = host;
    AEffect& effect = plugin->effect;
    effect.magic = kEffectMagic;
    effect.dispatcher = Dispatch;
    effect.process = Accumulate;
    effect.setParameter = SetParameter;
    effect.getParameter = GetParameter;
    effect.numPrograms = 2;
    effect.numParams = kParams;
    effect.numInputs = 2;
    effect.numOutputs = 2;
    effect.flags = effFlagsCanDoubleReplacing | (kLocking ? effFlagsCanReplacing : 0);
    if (kLocking)
        effect.processReplacing = ProcessReplacing;
    effect.ioRatio = 1.0f;
    effect.object = plugin;
    effect.uniqueID = 0x54476E31; // 'TGn1'
    effect.version = 1;
    effect.processDoubleReplacing = ProcessDouble;
    return &effect;
}

#elif TEST_PLUGIN_KIND == 1

TEST_EXPORT AEffect* VSTPluginMain(audioMasterCallback)
{
    static AEffect notAnEffect = {};
    notAnEffect.magic = 0x12345678;
    return &notAnEffect;
}

#elif TEST_PLUGIN_KIND == 4

namespace
{

constexpr size_t kHostTextBuffer = 1024; // what gravlen-host hands out for texts

intptr_t AbsurdDispatch(AEffect* effect, int32_t opcode, int32_t, intptr_t, void* ptr, float)
{
    static char chunk[16] = {};
    switch (opcode)
    {
    case effClose:
        delete effect;
        return 0;
    case effGetChunk:
        if (ptr == nullptr)
            return 0;
        *static_cast<void**>(ptr) = chunk;
        return INTPTR_MAX;
    case effGetParamName:
    case effGetParamDisplay:
    case effGetProgramName:
    case effGetProgramNameIndexed:
    case effGetEffectName:
        if (ptr == nullptr)
            return 0;
        std::memset(ptr, 'x', kHostTextBuffer);
        return 1;
    default:
        return 0;
    }
}

void AbsurdSetParameter(AEffect*, int32_t, float) {}

float AbsurdGetParameter(AEffect*, int32_t)
{
    return 0.5f;
}

} // namespace

TEST_EXPORT AEffect* VSTPluginMain(audioMasterCallback)
{
    AEffect* effect = new AEffect{};
    effect->magic = kEffectMagic;
    effect->dispatcher = AbsurdDispatch;
    effect->setParameter = AbsurdSetParameter;
    effect->getParameter = AbsurdGetParameter;
    effect->numPrograms = INT32_MAX;
    effect->numParams = INT32_MAX;
    effect->numInputs = 1 << 30;
    effect->numOutputs = 2;
    effect->ioRatio = 1.0f;
    return effect;
}

#else

TEST_EXPORT int NotAnEntryPoint()
{
    return 42;
}

#endif
