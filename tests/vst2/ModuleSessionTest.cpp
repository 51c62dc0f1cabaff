// The real plug-in module, reached only through its exported entry points, driven through a
// whole host session. The same source runs natively against Gravlen.so and under Wine against
// Gravlen.dll.

#include "GravlenDescription.h"
#include "RecordingHost.h"
#include "VstInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace
{
// Keeps the library loaded for as long as the object lives. A failed load leaves handle null,
// which Entry and the destructor accept; SetUp reports it, because fatal assertions cannot be used
// in a constructor.
class Module
{
public:
    Module()
    {
        std::string path = GRAVLEN_MODULE_PATH;
#if defined(_WIN32)
        // Under Wine the build's paths are Unix paths; drive Z: is the Unix root.
        if (!path.empty() && path[0] == '/')
            path = "Z:" + path;
        // The drive is put in front before the slashes are turned, since the test above looks for
        // a leading '/'. For example /build/x.dll becomes Z:/build/x.dll and then Z:\build\x.dll.
        for (char& c : path)
            if (c == '/')
                c = '\\';
        handle = LoadLibraryA(path.c_str());
#else
        // RTLD_NOW makes an unresolved function fail the load here instead of in the middle of a
        // session, and RTLD_LOCAL keeps the module's symbols from being used to resolve those of
        // libraries loaded later.
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
    }
    ~Module()
    {
        if (!handle)
            return;
#if defined(_WIN32)
        FreeLibrary(static_cast<HMODULE>(handle));
#else
        dlclose(handle);
#endif
    }
    // Gives null both when the module did not load and when it exports no such name, so a caller
    // has to check before calling.
    VstPluginMainProc Entry(const char* name) const
    {
        if (!handle)
            return nullptr;
#if defined(_WIN32)
        return reinterpret_cast<VstPluginMainProc>(
            reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name)));
#else
        return reinterpret_cast<VstPluginMainProc>(dlsym(handle, name));
#endif
    }
    void* handle = nullptr;
};

constexpr double kTwoPi = 6.283185307179586;
// The parameters as the effect describes them: the module must show the same table.
const int32_t kParams = GravlenDescription().parameterCount;
constexpr int32_t kSideChain = 5; // the Side Chain switch
const char* const kPresetNames[6] = {"Default",    "Hard Compress", "Click",
                                     "Vocal Push", "Drums Punch",   "Compressed"};

// The effects run code that lives in the module, so a test has to close them with effClose before
// the fixture goes away and unloads it.
class ModuleSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test calls through a
        // null entry point.
        ASSERT_NE(module.handle, nullptr) << GRAVLEN_MODULE_PATH;
        entry = module.Entry("VSTPluginMain");
        ASSERT_NE(entry, nullptr);
    }

    // Fatal assertions only work in functions that return void, so a null effect is merely noted
    // here and each caller asserts again before using the pointer.
    AEffect* Create()
    {
        AEffect* e = entry(&RecordingHost::Callback);
        EXPECT_NE(e, nullptr);
        return e;
    }
    static intptr_t Dispatch(AEffect* e, int32_t opcode, int32_t index = 0, intptr_t value = 0,
                             void* ptr = nullptr, float opt = 0.0f)
    {
        return e->dispatcher(e, opcode, index, value, ptr, opt);
    }
    // The buffer starts zeroed, so an opcode that writes nothing reads as an empty string instead
    // of leftover stack contents.
    static std::string Text(AEffect* e, int32_t opcode, int32_t index = 0)
    {
        char buffer[256] = {};
        Dispatch(e, opcode, index, 0, buffer);
        return buffer;
    }
    // Follows the order hosts use: sample rate and block size are set while processing is still
    // off, and effMainsChanged with value 1 switches it on last. The rate travels in opt, the
    // block size in value.
    static void Start(AEffect* e)
    {
        Dispatch(e, effOpen);
        Dispatch(e, effSetSampleRate, 0, 0, nullptr, 48000.0f);
        Dispatch(e, effSetBlockSize, 0, 512);
        Dispatch(e, effMainsChanged, 0, 1);
    }

    // Declared first and therefore destroyed last, so the library stays loaded while the other
    // members are torn down.
    Module module;
    VstPluginMainProc entry = nullptr;
    RecordingHost host;
};

TEST_F(ModuleSessionTest, MainAndVSTPluginMainGiveEquivalentRecords)
{
    VstPluginMainProc aliased = module.Entry("main");
    ASSERT_NE(aliased, nullptr);
    AEffect* a = entry(&RecordingHost::Callback);
    AEffect* b = aliased(&RecordingHost::Callback);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b) << "two instances";
    for (AEffect* e : {a, b})
    {
        EXPECT_EQ(e->magic, kEffectMagic);
        EXPECT_EQ(e->uniqueID, a->uniqueID);
        EXPECT_EQ(e->version, 10001);
        EXPECT_EQ(e->flags, a->flags);
        EXPECT_EQ(e->numParams, kParams);
        EXPECT_EQ(e->numPrograms, 6);
        EXPECT_EQ(e->numInputs, 4); // the main inputs, then the key's
        EXPECT_EQ(e->numOutputs, 2);
        EXPECT_EQ(e->dispatcher, a->dispatcher);
        EXPECT_EQ(e->processReplacing, a->processReplacing);
    }
    EXPECT_EQ(a->uniqueID, 0x527A7437); // "Rzt7"
    EXPECT_EQ(a->flags & ~effFlagsHasEditor,
              effFlagsCanReplacing | effFlagsCanDoubleReplacing | effFlagsCanMono);
    EXPECT_NE(a->flags & effFlagsHasEditor, 0) << "both platforms have a window layer";
    Dispatch(a, effClose);
    Dispatch(b, effClose);
}

TEST_F(ModuleSessionTest, FullHostSession)
{
    host.productString = "REAPER";
    host.vendorVersion = 70000;
    AEffect* e = Create();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Text(e, effGetEffectName), "Gravlen");
    EXPECT_EQ(Text(e, effGetVendorString), "Tessavoryworks");
    EXPECT_EQ(Dispatch(e, effGetVstVersion), 2400);
    for (int32_t i = 0; i < kParams; ++i)
        EXPECT_EQ(Text(e, effGetParamName, i),
                  std::string(GravlenDescription().parameters[i].name).substr(0, kVstMaxParamStrLen));
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(Text(e, effGetProgramNameIndexed, i), kPresetNames[i]);

    Start(e);
    EXPECT_EQ(host.Count(audioMasterGetProductString), 1);
    EXPECT_EQ(host.Count(audioMasterGetVendorVersion), 1);
    EXPECT_EQ(Text(e, effGetParamDisplay, 1), "40");

    // 32-bit and 64-bit processing of a 1 kHz sine well above the threshold.
    const int32_t frames = 512;
    std::vector<float> inL(frames), inR(frames), outL(frames), outR(frames);
    std::vector<double> dinL(frames), dinR(frames), doutL(frames), doutR(frames);
    double peak32 = 0.0, peak64 = 0.0;
    for (int32_t block = 0; block < 40; ++block)
    {
        for (int32_t i = 0; i < frames; ++i)
        {
            const double s = 0.9 * std::sin(kTwoPi * 1000.0 * (block * frames + i) / 48000.0);
            inL[i] = inR[i] = static_cast<float>(s);
            dinL[i] = dinR[i] = s;
        }
        float* in[4] = {inL.data(), inR.data(), nullptr, nullptr};
        float* out[2] = {outL.data(), outR.data()};
        e->processReplacing(e, in, out, frames);
        double* din[4] = {dinL.data(), dinR.data(), nullptr, nullptr};
        double* dout[2] = {doutL.data(), doutR.data()};
        e->processDoubleReplacing(e, din, dout, frames);
        for (int32_t i = 0; i < frames; ++i)
        {
            ASSERT_TRUE(std::isfinite(outL[i]) && std::isfinite(doutR[i]));
            if (block >= 30)
            {
                peak32 = std::max(peak32, std::fabs(static_cast<double>(outL[i])));
                peak64 = std::max(peak64, std::fabs(doutL[i]));
            }
        }
    }
    EXPECT_GT(peak32, 0.01) << "sound comes out";
    EXPECT_LT(peak32, 0.9) << "and it is compressed";
    EXPECT_GT(peak64, 0.01);

    // Host automation: stored, announced, and never echoed back to the host.
    host.Clear();
    e->setParameter(e, 2, 0.25f);
    EXPECT_FLOAT_EQ(e->getParameter(e, 2), 0.25f);
    EXPECT_EQ(Text(e, effGetParamDisplay, 2), "25");
    EXPECT_EQ(Dispatch(e, effString2Parameter, 4, 0, const_cast<char*>("6.5")), 1);
    EXPECT_EQ(Text(e, effGetParamDisplay, 4), "6.5");
    EXPECT_TRUE(host.calls.empty());

    // Program switching: the current program keeps its edits.
    Dispatch(e, effSetProgram, 0, 4);
    EXPECT_EQ(Dispatch(e, effGetProgram), 4);
    EXPECT_EQ(Text(e, effGetProgramName), "Drums Punch");
    EXPECT_NEAR(e->getParameter(e, 1), 0.31f, 1e-6);
    EXPECT_NEAR(e->getParameter(e, 2), 0.94f, 1e-6);
    Dispatch(e, effSetProgram, 0, 0);
    EXPECT_FLOAT_EQ(e->getParameter(e, 2), 0.25f);

    Dispatch(e, effMainsChanged, 0, 0);
    EXPECT_EQ(Dispatch(e, effClose), 0);
}

TEST_F(ModuleSessionTest, BankAndProgramChunksRestoreAFreshInstance)
{
    AEffect* source = Create();
    ASSERT_NE(source, nullptr);
    Start(source);
    Dispatch(source, effSetProgram, 0, 2);
    Dispatch(source, effSetProgramName, 0, 0, const_cast<char*>("My Click"));
    source->setParameter(source, 0, 1.0f);
    source->setParameter(source, 1, 0.55f);
    source->setParameter(source, 3, 0.625f);
    Dispatch(source, effSetProgram, 0, 5);
    source->setParameter(source, 4, 0.125f);

    std::vector<float> values(kParams);
    for (int32_t i = 0; i < kParams; ++i)
        values[i] = source->getParameter(source, i);
    std::vector<std::string> names;
    for (int32_t i = 0; i < 6; ++i)
        names.push_back(Text(source, effGetProgramNameIndexed, i));

    void* data = nullptr;
    const intptr_t bankSize = Dispatch(source, effGetChunk, 0, 0, &data);
    ASSERT_GT(bankSize, 8);
    const std::vector<uint8_t> bank(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + bankSize);
    const intptr_t programSize = Dispatch(source, effGetChunk, 1, 0, &data);
    ASSERT_GE(programSize, 8 + 8 * kParams);
    const std::vector<uint8_t> program(static_cast<uint8_t*>(data),
                                       static_cast<uint8_t*>(data) + programSize);

    AEffect* fresh = Create();
    ASSERT_NE(fresh, nullptr);
    Start(fresh);
    Dispatch(fresh, effSetProgram, 0, 5);
    std::vector<uint8_t> copy = bank;
    EXPECT_EQ(Dispatch(fresh, effSetChunk, 0, static_cast<intptr_t>(copy.size()), copy.data()), 1);
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(Text(fresh, effGetProgramNameIndexed, i), names[i]) << i;
    for (int32_t i = 0; i < kParams; ++i)
        EXPECT_FLOAT_EQ(fresh->getParameter(fresh, i), values[i]) << i;
    Dispatch(fresh, effSetProgram, 0, 2);
    EXPECT_FLOAT_EQ(fresh->getParameter(fresh, 1), 0.55f) << "the other presets came with the bank";
    EXPECT_FLOAT_EQ(fresh->getParameter(fresh, 0), 1.0f);

    AEffect* third = Create();
    ASSERT_NE(third, nullptr);
    copy = program;
    EXPECT_EQ(Dispatch(third, effSetChunk, 1, static_cast<intptr_t>(copy.size()), copy.data()), 1);
    for (int32_t i = 0; i < kParams; ++i)
        EXPECT_FLOAT_EQ(third->getParameter(third, i), values[i]) << i;

    for (AEffect* e : {source, fresh, third})
        Dispatch(e, effClose);
}
// ---- What real hosts tripped over --------------------------------------------------------------

std::vector<uint8_t> ChunkBytes(AEffect* e, bool bank)
{
    // The effect only points data at its bytes, so they are copied into the vector before another
    // call can replace them.
    void* data = nullptr;
    const intptr_t size = e->dispatcher(e, effGetChunk, bank ? 0 : 1, 0, &data, 0.0f);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return size > 0 && bytes ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>{};
}

TEST_F(ModuleSessionTest, MidiIsNeverSentToAHostToldThereIsNone)
{
    AEffect* e = Create();
    ASSERT_NE(e, nullptr);
    Start(e);
    char sendEvents[] = "sendVstEvents";
    EXPECT_EQ(Dispatch(e, effCanDo, 0, 0, sendEvents), 0);

    // What a host sends after a program change: a note-off for every key.
    std::vector<VstMidiEvent> notes(128);
    std::vector<VstEvent*> pointers;
    for (int32_t key = 0; key < 128; ++key)
    {
        notes[key] = VstMidiEvent{};
        notes[key].type = kVstMidiType;
        notes[key].byteSize = sizeof(VstMidiEvent);
        // 0x80 is a note-off on the first channel, followed by the key; the velocity stays 0 from
        // the value initialization above.
        notes[key].midiData[0] = static_cast<char>(0x80);
        notes[key].midiData[1] = static_cast<char>(key);
        pointers.push_back(reinterpret_cast<VstEvent*>(&notes[key]));
    }
    // The size is reckoned from the offset of events and not from sizeof(VstEvents), so there is
    // room for all 128 pointers whatever length the struct declares for its array. They are copied
    // in with memcpy for the same reason, without indexing past that length.
    std::vector<uint8_t> list(offsetof(VstEvents, events) + pointers.size() * sizeof(VstEvent*));
    auto* events = reinterpret_cast<VstEvents*>(list.data());
    events->numEvents = 128;
    std::memcpy(list.data() + offsetof(VstEvents, events), pointers.data(),
                pointers.size() * sizeof(VstEvent*));
    host.Clear();
    // The answer is 1 even though nothing is passed on: the events are accepted, just not sent
    // back to the host.
    EXPECT_EQ(Dispatch(e, effProcessEvents, 0, 0, events), 1);
    EXPECT_EQ(host.Count(audioMasterProcessEvents), 0);
    EXPECT_TRUE(host.events.empty());
    Dispatch(e, effClose);
}

TEST_F(ModuleSessionTest, HostReReadsParametersOnceAfterEachProgramSwitchAndChunkLoad)
{
    AEffect* e = Create();
    ASSERT_NE(e, nullptr);
    Start(e);
    // Taken in this order, the bank is saved with program 0 current and the program chunk holds
    // program 1.
    const std::vector<uint8_t> bank = ChunkBytes(e, true);
    Dispatch(e, effSetProgram, 0, 1);
    const std::vector<uint8_t> program = ChunkBytes(e, false);

    struct Case
    {
        const char* what;
        int32_t opcode;
        int32_t index;
        intptr_t value;
        std::vector<uint8_t> chunk;
        int32_t updates;
    };
    // For the chunk rows value stays 0, because the loop passes the size of the chunk instead. The
    // last row is cut to the first 8 bytes of a real bank, so it must be refused without an
    // announcement.
    const std::vector<Case> cases = {
        {"program 3", effSetProgram, 0, 3, {}, 1},
        {"program 0", effSetProgram, 0, 0, {}, 1},
        {"program chunk", effSetChunk, 1, 0, program, 1},
        {"bank chunk", effSetChunk, 0, 0, bank, 1},
        {"header-only bank", effSetChunk, 0, 0, std::vector<uint8_t>(bank.begin(), bank.begin() + 8), 0},
    };
    for (const Case& c : cases)
    {
        host.Clear();
        std::vector<uint8_t> copy = c.chunk;
        if (c.opcode == effSetChunk)
            Dispatch(e, c.opcode, c.index, static_cast<intptr_t>(copy.size()), copy.data());
        else
            Dispatch(e, c.opcode, c.index, c.value);
        EXPECT_EQ(host.Count(audioMasterUpdateDisplay), c.updates) << c.what;
    }
    Dispatch(e, effClose);
}

TEST_F(ModuleSessionTest, ValuesOutsideZeroToOneAreLimitedAndTextsSurviveTheHostsFloats)
{
    AEffect* e = Create();
    ASSERT_NE(e, nullptr);
    Start(e);
    struct Case
    {
        int32_t index;
        float input;
        float normalized;
        const char* text;
    };
    const Case cases[] = {
        {1, -1.0f, 0.0f, "0"},  {3, -1.0f, 0.0f, "-24.0"}, {4, 3.0f, 1.0f, "24.0"},
        {2, 1.5f, 1.0f, "100"}, {0, -2.0f, 0.0f, "off"},
    };
    for (const Case& c : cases)
    {
        e->setParameter(e, c.index, c.input);
        // Compared exactly, since the limits 0 and 1 have exact float representations.
        EXPECT_EQ(e->getParameter(e, c.index), c.normalized) << c.index << " " << c.input;
        EXPECT_EQ(Text(e, effGetParamDisplay, c.index), c.text) << c.index << " " << c.input;
    }
    // A host's project: every whole percentage of Mix saved through getParameter and restored
    // through setParameter on a fresh instance reads as it did.
    AEffect* restored = Create();
    ASSERT_NE(restored, nullptr);
    // Most percentages have no exact float. For 29 the host stores about 0.28999999, and a display
    // that cut 28.999999 down to a whole number would show 28 after the reload.
    for (int32_t percent = 0; percent <= 100; ++percent)
    {
        char text[8];
        std::snprintf(text, sizeof text, "%d", percent);
        Dispatch(e, effString2Parameter, 2, 0, text);
        restored->setParameter(restored, 2, e->getParameter(e, 2));
        EXPECT_EQ(Text(restored, effGetParamDisplay, 2), text);
    }
    Dispatch(restored, effClose);
    Dispatch(e, effClose);
}

TEST_F(ModuleSessionTest, AChunkThatFailsToLoadChangesNothing)
{
    AEffect* e = Create();
    ASSERT_NE(e, nullptr);
    Start(e);
    Dispatch(e, effSetProgram, 0, 2);
    e->setParameter(e, 2, 0.33f);
    Dispatch(e, effSetProgramName, 0, 0, const_cast<char*>("Mine"));
    const std::vector<uint8_t> program = ChunkBytes(e, false);

    std::vector<uint8_t> programAndJunk = program;
    for (int32_t i = 0; i < 1000; ++i)
        programAndJunk.push_back(static_cast<uint8_t>(0x9C + 7 * i));
    struct Refused
    {
        const char* what;
        bool asBank;
        std::vector<uint8_t> bytes;
    };
    const Refused refused[] = {
        {"header-only bank", true, std::vector<uint8_t>(program.begin(), program.begin() + 8)},
        {"program chunk and junk as a bank", true, programAndJunk},
        {"cut program chunk", false, std::vector<uint8_t>(program.begin(), program.end() - 4)},
    };
    for (const auto& [what, asBank, bytes] : refused)
    {
        std::vector<float> values(kParams);
        for (int32_t i = 0; i < kParams; ++i)
            values[i] = e->getParameter(e, i);
        std::vector<std::string> names;
        for (int32_t i = 0; i < 6; ++i)
            names.push_back(Text(e, effGetProgramNameIndexed, i));
        const std::vector<uint8_t> bankBefore = ChunkBytes(e, true);

        host.Clear();
        std::vector<uint8_t> copy = bytes;
        EXPECT_EQ(Dispatch(e, effSetChunk, asBank ? 0 : 1, static_cast<intptr_t>(copy.size()), copy.data()),
                  0)
            << what;
        for (int32_t i = 0; i < kParams; ++i)
            EXPECT_EQ(e->getParameter(e, i), values[i]) << what << ": parameter " << i;
        for (int32_t i = 0; i < 6; ++i)
            EXPECT_EQ(Text(e, effGetProgramNameIndexed, i), names[i]) << what << ": program " << i;
        EXPECT_EQ(ChunkBytes(e, true), bankBefore) << what << ": every preset byte for byte";
        EXPECT_EQ(host.Count(audioMasterUpdateDisplay), 0) << what;
    }
    Dispatch(e, effClose);
}

// A stereo sine block by block through processDoubleReplacing; each block returns how far the
// output is from the untouched input.
class SineRun
{
public:
    explicit SineRun(AEffect* effect) : e(effect) {}
    double Block()
    {
        for (int32_t i = 0; i < kFrames; ++i, ++t)
            inL[i] = inR[i] = 0.9 * std::sin(kTwoPi * 1000.0 * static_cast<double>(t) / 48000.0);
        double* in[4] = {inL.data(), inR.data(), nullptr, nullptr};
        double* out[2] = {outL.data(), outR.data()};
        e->processDoubleReplacing(e, in, out, kFrames);
        double error = 0.0;
        for (int32_t i = 0; i < kFrames; ++i)
            error = std::max({error, std::fabs(outL[i] - inL[i]), std::fabs(outR[i] - inR[i])});
        return error;
    }
    double Blocks(int32_t count)
    {
        double last = 0.0;
        for (int32_t i = 0; i < count; ++i)
            last = Block();
        return last;
    }

    static constexpr int32_t kFrames = 480; // 10 ms at 48 kHz

private:
    AEffect* e;
    int64_t t = 0;
    std::vector<double> inL = std::vector<double>(kFrames), inR = std::vector<double>(kFrames),
                        outL = std::vector<double>(kFrames), outR = std::vector<double>(kFrames);
};

// The first block after an activation runs at the settings in force from its first frame, in
// both precisions, whether the host set them before or after switching the plug-in on: a new
// instance does not fade in from silence.
TEST_F(ModuleSessionTest, TheFirstBlockAfterAnActivationRunsAtItsSettings)
{
    constexpr int32_t kFrames = 512;
    std::vector<double> inL(kFrames), inR(kFrames);
    for (int32_t i = 0; i < kFrames; ++i)
    {
        inL[i] = 0.8 * std::sin(kTwoPi * 440.0 * i / 48000.0);
        inR[i] = 0.7 * std::sin(kTwoPi * 660.0 * i / 48000.0);
    }
    // The 32-bit input holds exactly the same values, so both paths can be compared bit for bit.
    for (double& x : inL)
        x = static_cast<float>(x);
    for (double& x : inR)
        x = static_cast<float>(x);
    auto firstBlock = [&](AEffect* e, bool doublePrecision)
    {
        std::vector<double> outL(kFrames), outR(kFrames);
        if (doublePrecision)
        {
            double* in[4] = {inL.data(), inR.data(), nullptr, nullptr};
            double* out[2] = {outL.data(), outR.data()};
            e->processDoubleReplacing(e, in, out, kFrames);
        }
        else
        {
            std::vector<float> fl(inL.begin(), inL.end()), fr(inR.begin(), inR.end()), ol(kFrames),
                orr(kFrames);
            float* in[4] = {fl.data(), fr.data(), nullptr, nullptr};
            float* out[2] = {ol.data(), orr.data()};
            e->processReplacing(e, in, out, kFrames);
            outL.assign(ol.begin(), ol.end());
            outR.assign(orr.begin(), orr.end());
        }
        return std::make_pair(outL, outR);
    };

    struct Case
    {
        const char* what;
        int32_t parameter;
        float normalized;
        bool setBeforeActivation;
    };
    const Case cases[] = {
        {"Bypass on, set after switching on", 0, 1.0f, false},
        {"Bypass on, set before switching on", 0, 1.0f, true},
        {"Mix 0", 2, 0.0f, false},
    };
    for (bool doublePrecision : {false, true})
    {
        for (const Case& c : cases)
        {
            const std::string what = std::string(c.what) + (doublePrecision ? ", 64-bit" : ", 32-bit");
            AEffect* e = Create();
            ASSERT_NE(e, nullptr);
            Dispatch(e, effOpen);
            Dispatch(e, effSetSampleRate, 0, 0, nullptr, 48000.0f);
            Dispatch(e, effSetBlockSize, 0, kFrames);
            if (c.setBeforeActivation)
                e->setParameter(e, c.parameter, c.normalized);
            Dispatch(e, effMainsChanged, 0, 1);
            if (!c.setBeforeActivation)
                e->setParameter(e, c.parameter, c.normalized);
            const auto out = firstBlock(e, doublePrecision);
            EXPECT_EQ(out.first, inL) << what << ": the input, bit for bit, from frame 0";
            EXPECT_EQ(out.second, inR) << what;
            Dispatch(e, effClose);
        }

        // At the defaults: the same as an instance that was already running (in silence, so its
        // compressor holds nothing) and was switched off and on again.
        AEffect* fresh = Create();
        AEffect* running = Create();
        ASSERT_NE(fresh, nullptr);
        ASSERT_NE(running, nullptr);
        Start(fresh);
        Start(running);
        std::vector<double> silence(kFrames, 0.0), outL(kFrames), outR(kFrames);
        for (int32_t i = 0; i < 20; ++i)
        {
            double* in[4] = {silence.data(), silence.data(), nullptr, nullptr};
            double* out[2] = {outL.data(), outR.data()};
            running->processDoubleReplacing(running, in, out, kFrames);
        }
        Dispatch(running, effMainsChanged, 0, 0);
        Dispatch(running, effMainsChanged, 0, 1);
        const auto expected = firstBlock(running, doublePrecision);
        const auto actual = firstBlock(fresh, doublePrecision);
        const char* precision = doublePrecision ? "64-bit" : "32-bit";
        EXPECT_EQ(actual.first, expected.first) << precision;
        EXPECT_EQ(actual.second, expected.second) << precision;
        EXPECT_NE(actual.first, inL) << precision << ": and it compresses";
        Dispatch(fresh, effClose);
        Dispatch(running, effClose);
    }
}

TEST_F(ModuleSessionTest, BypassIsASwitchAndTheHostsBypassIsAStateOfItsOwn)
{
    AEffect* e = Create();
    ASSERT_NE(e, nullptr);
    Start(e);
    char bypass[] = "bypass";
    EXPECT_EQ(Dispatch(e, effCanDo, 0, 0, bypass), 1);
    VstParameterProperties properties{};
    EXPECT_EQ(Dispatch(e, effGetParameterProperties, 0, 0, &properties), 1);
    EXPECT_EQ(properties.flags & kVstParameterIsSwitch, kVstParameterIsSwitch);
    EXPECT_STREQ(properties.label, "Bypass");
    EXPECT_STREQ(properties.shortLabel, "Bypass");
    for (int32_t i = 1; i < kParams; ++i) // only switches describe themselves
        EXPECT_EQ(Dispatch(e, effGetParameterProperties, i, 0, &properties),
                  GravlenDescription().parameters[i].kind == ParamKind::Double ? 0 : 1)
            << i;
    // The Side Chain switch is a switch too, under its whole name (the parameter name is cut at
    // eight characters).
    EXPECT_EQ(Dispatch(e, effGetParameterProperties, kSideChain, 0, &properties), 1);
    EXPECT_EQ(properties.flags & kVstParameterIsSwitch, kVstParameterIsSwitch);
    EXPECT_STREQ(properties.label, "Side Chain");

    // A loud sine, compressed; then the host's bypass button.
    SineRun run(e);
    const double compressed = run.Blocks(51);
    ASSERT_GT(compressed, 0.1);
    host.Clear();
    EXPECT_EQ(Dispatch(e, effSetBypass, 0, 1), 1);
    EXPECT_EQ(e->getParameter(e, 0), 0.0f) << "the plug-in's own switch stays where it was";
    EXPECT_EQ(Text(e, effGetParamDisplay, 0), "off");
    EXPECT_GT(run.Block(), 0.1 * compressed) << "no hard cut: the first 10 ms still glide";
    EXPECT_EQ(run.Blocks(31), 0.0) << "bypassed after the glide, bit for bit";

    // The user moves the plug-in's own switch on and off (the editor reports it as automation,
    // a host as setParameter): the host's bypass still holds, as its button shows.
    e->setParameter(e, 0, 1.0f);
    EXPECT_EQ(run.Blocks(10), 0.0);
    e->setParameter(e, 0, 0.0f);
    EXPECT_EQ(run.Blocks(10), 0.0) << "still bypassed by the host";

    // What the host saves: its own bypass and the parameters (this plug-in has no chunks). A new
    // instance restored the way Ardour restores it (its bypass first, then the parameters) sounds
    // the same.
    std::vector<float> saved(kParams);
    for (int32_t i = 0; i < kParams; ++i)
        saved[i] = e->getParameter(e, i);
    AEffect* restored = Create();
    ASSERT_NE(restored, nullptr);
    Start(restored);
    EXPECT_EQ(Dispatch(restored, effSetBypass, 0, 1), 1);
    for (int32_t i = 0; i < kParams; ++i)
        restored->setParameter(restored, i, saved[i]);
    SineRun restoredRun(restored);
    EXPECT_EQ(restoredRun.Block(), 0.0)
        << "restored: bypassed from its first frame, as the host's button says";

    // The host's bypass off: both process again, and sound alike once the new instance's
    // detector has caught up.
    for (AEffect* instance : {e, restored})
        EXPECT_EQ(Dispatch(instance, effSetBypass, 0, 0), 1);
    EXPECT_GT(run.Blocks(30), 0.1);
    EXPECT_GT(restoredRun.Blocks(30), 0.1);
    EXPECT_NEAR(run.Blocks(20), restoredRun.Blocks(20), 1e-6);
    EXPECT_EQ(host.Count(audioMasterAutomate), 0);
    Dispatch(restored, effClose);
    Dispatch(e, effClose);
}
} // namespace

namespace
{
// The key's pins: the third and fourth inputs, named so; a host that declares two inputs passes
// two arrays and a host that passes null for the key gives silence, so that External then ducks
// nothing; with all four given, a loud key ducks a quiet input.
TEST_F(ModuleSessionTest, TheKeyIsTheThirdAndFourthInputAndSilenceWithoutIt)
{
    AEffect* e = Create();
    ASSERT_NE(e, nullptr);
    Start(e);
    ASSERT_EQ(e->numInputs, 4);
    for (int32_t pin : {2, 3})
    {
        VstPinProperties properties{};
        ASSERT_EQ(Dispatch(e, effGetInputProperties, pin, 0, &properties), 1);
        EXPECT_STREQ(properties.label, pin == 2 ? "Side Chain L" : "Side Chain R");
    }
    e->setParameter(e, kSideChain, 1.0f);
    EXPECT_EQ(Text(e, effGetParamDisplay, kSideChain), "External");

    constexpr int32_t kBlock = 512;
    std::vector<float> quiet(kBlock), loud(kBlock), outL(kBlock), outR(kBlock);
    // 40 blocks (the last one stays in outL, outR).
    auto run = [&](float** inputs)
    {
        for (int32_t block = 0; block < 40; ++block)
        {
            for (int32_t i = 0; i < kBlock; ++i)
            {
                const double t = static_cast<double>(block * kBlock + i) / 48000.0;
                quiet[i] = static_cast<float>(0.02 * std::sin(kTwoPi * 220.0 * t));
                loud[i] = static_cast<float>(0.9 * std::sin(kTwoPi * 1000.0 * t));
            }
            float* outputs[2] = {outL.data(), outR.data()};
            e->processReplacing(e, inputs, outputs, kBlock);
        }
    };
    // Null arrays for the key: silence, no reduction (the output is the input).
    float* nullKey[4] = {quiet.data(), quiet.data(), nullptr, nullptr};
    run(nullKey);
    for (int32_t i = 0; i < kBlock; ++i)
        ASSERT_EQ(outL[i], quiet[i]) << i;
    // The key given: ducked.
    float* keyed[4] = {quiet.data(), quiet.data(), loud.data(), loud.data()};
    run(keyed);
    double ratio = 0.0;
    for (int32_t i = 0; i < kBlock; ++i)
        ratio =
            std::max(ratio, static_cast<double>(std::fabs(outL[i]) / std::max(std::fabs(quiet[i]), 1e-6f)));
    EXPECT_LT(ratio, 0.6) << "a loud key ducks the quiet input";
    // A host that declares two inputs passes two arrays: the key is not read, and is silence.
    VstSpeakerArrangement stereo{};
    stereo.type = kSpeakerArrStereo;
    stereo.numChannels = 2;
    ASSERT_EQ(Dispatch(e, effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&stereo), &stereo), 1);
    EXPECT_EQ(e->numInputs, 2);
    float* two[2] = {quiet.data(), quiet.data()};
    run(two);
    for (int32_t i = 0; i < kBlock; ++i)
        ASSERT_EQ(outL[i], quiet[i]) << i;
    Dispatch(e, effClose);
}
} // namespace
