/*
 * Fixes the binary contract through which a host and an effect talk. The host calls the exported
 * entry with its callback and receives an AEffect; it then drives the effect through the function
 * pointers in that record, while the effect asks back through the callback. Both directions share
 * one call shape, where the opcode decides what index, value, ptr and opt mean and whether the
 * intptr_t answer is a number or an address. Time and events travel as plain records passed by
 * pointer, so field order and size matter as much as the opcode numbers.
 */
#pragma once
// Our own declarations of the VST 2 plug-in interface: the effect record, the records exchanged
// with the host, the opcode numbers and the flag values, written from the published interface.
// Used by the plug-in adapter and by the command-line host.
//
// Every pointer-sized field is intptr_t (never `long`, which is 32 bits on 64-bit Windows), so the
// layout is the same under LLP64 (Windows) and LP64 (Linux). Calls use the platform's default C
// calling convention, which is the only one on x86-64.
#include <cstddef>
#include <cstdint>

// Declared ahead because the function types below take an AEffect* while AEffect itself stores
// pointers of those types.
struct AEffect;

extern "C"
{
    using audioMasterCallback = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                             void* ptr, float opt);
    using AEffectDispatcherProc = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                               void* ptr, float opt);
    using AEffectProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs,
                                        int32_t sampleFrames);
    using AEffectProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs,
                                              int32_t sampleFrames);
    using AEffectSetParameterProc = void (*)(AEffect* effect, int32_t index, float parameter);
    using AEffectGetParameterProc = float (*)(AEffect* effect, int32_t index);
    // The exported entry point's signature.
    using VstPluginMainProc = AEffect* (*)(audioMasterCallback hostCallback);
}

// 'VstP', first character in the most significant byte.
constexpr int32_t kEffectMagic = 0x56737450;
// The interface version this adapter speaks (2.4).
constexpr int32_t kVstVersion = 2400;

// The record whose address the entry point returns and CallHost passes as its first argument. The
// host may keep that address, so the record must not move while the effect is loaded.
struct AEffect
{
    int32_t magic;
    // Starts at byte 8 on x86-64: magic ends at 4, and a pointer needs a multiple of 8, so four
    // bytes of padding lie between.
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process; // 32-bit accumulating
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    int32_t numPrograms;
    int32_t numParams;
    int32_t numInputs;
    int32_t numOutputs;
    int32_t flags;
    intptr_t resvd1;
    intptr_t resvd2;
    int32_t initialDelay; // samples
    int32_t realQualities;
    int32_t offQualities;
    float ioRatio;
    void* object;
    void* user;
    int32_t uniqueID;
    int32_t version;
    // Overwrites the outputs where process adds to them. Confusing the two would either lose the
    // signal already in the buffer or sum onto leftover samples.
    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;
    // Fills the record to its fixed size, 136 + 56 = 192 bytes on x86-64. A field added in front
    // has to take its bytes from here, or the size check below fails.
    char future[56];
};

// Independent bits combined in AEffect::flags; an editor plus replacing output in both precisions
// gives 1 + 16 + 4096 = 4113. Bits 6 and 7 have no name here, so the values jump from 1 << 5 to 1
// << 8.
enum VstAEffectFlags : int32_t
{
    effFlagsHasEditor = 1 << 0,
    effFlagsHasClip = 1 << 1,
    effFlagsHasVu = 1 << 2,
    effFlagsCanMono = 1 << 3,
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsExtIsAsync = 1 << 10,
    effFlagsExtHasBuffer = 1 << 11,
    effFlagsCanDoubleReplacing = 1 << 12,
};

// Dispatcher opcodes (host to plug-in).
enum AEffectOpcodes : int32_t
{
    // The numbers are written out because separately built binaries exchange them. Entries may be
    // reordered in the source, but a changed value would make the other side run a different
    // request.
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effGetVu = 9,
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditDraw = 16,
    effEditMouse = 17,
    effEditKey = 18,
    effEditIdle = 19,
    effEditTop = 20,
    effEditSleep = 21,
    effIdentify = 22,
    effGetChunk = 23,
    effSetChunk = 24,
    // ptr carries a VstEvents list, the same record that SendMidi and SendSysEx pass the other way
    // with audioMasterProcessEvents.
    effProcessEvents = 25,
    effCanBeAutomated = 26,
    effString2Parameter = 27,
    effGetNumProgramCategories = 28,
    effGetProgramNameIndexed = 29,
    effCopyProgram = 30,
    effConnectInput = 31,
    effConnectOutput = 32,
    effGetInputProperties = 33,
    effGetOutputProperties = 34,
    effGetPlugCategory = 35,
    effGetCurrentPosition = 36,
    effGetDestinationBuffer = 37,
    effOfflineNotify = 38,
    effOfflinePrepare = 39,
    effOfflineRun = 40,
    effProcessVarIo = 41,
    effSetSpeakerArrangement = 42,
    effSetBlockSizeAndSampleRate = 43,
    effSetBypass = 44,
    effGetEffectName = 45,
    effGetErrorText = 46,
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effVendorSpecific = 50,
    effCanDo = 51,
    effGetTailSize = 52,
    effIdle = 53,
    effGetIcon = 54,
    effSetViewPosition = 55,
    effGetParameterProperties = 56,
    effKeysRequired = 57,
    effGetVstVersion = 58,
    effEditKeyDown = 59,
    effEditKeyUp = 60,
    effSetEditKnobMode = 61,
    effGetMidiProgramName = 62,
    effGetCurrentMidiProgram = 63,
    effGetMidiProgramCategory = 64,
    effHasMidiProgramsChanged = 65,
    effGetMidiKeyName = 66,
    effBeginSetProgram = 67,
    effEndSetProgram = 68,
    effGetSpeakerArrangement = 69,
    effShellGetNextPlugin = 70,
    effStartProcess = 71,
    effStopProcess = 72,
    effSetTotalSampleToProcess = 73,
    effSetPanLaw = 74,
    effBeginLoadBank = 75,
    effBeginLoadProgram = 76,
    effSetProcessPrecision = 77,
    effGetNumMidiInputChannels = 78,
    effGetNumMidiOutputChannels = 79,
};

// Host callback opcodes (plug-in to host).
enum AudioMasterOpcodes : int32_t
{
    // The new parameter value travels in opt, so Automate narrows its double to float; index names
    // the parameter.
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterPinConnected = 4,
    // Follows 4 directly with 6. The gap has to stay, since closing it would shift the opcodes
    // after it.
    audioMasterWantMidi = 6,
    // The answer is an address carried in the intptr_t result. Without a callback CallHost returns
    // 0, which HostTime turns into a null pointer, so its callers test for null before reading.
    audioMasterGetTime = 7,
    audioMasterProcessEvents = 8,
    audioMasterSetTime = 9,
    audioMasterTempoAt = 10,
    audioMasterGetNumAutomatableParameters = 11,
    audioMasterGetParameterQuantization = 12,
    audioMasterIOChanged = 13,
    audioMasterNeedIdle = 14,
    audioMasterSizeWindow = 15,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetInputLatency = 18,
    audioMasterGetOutputLatency = 19,
    audioMasterGetPreviousPlug = 20,
    audioMasterGetNextPlug = 21,
    audioMasterWillReplaceOrAccumulate = 22,
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetAutomationState = 24,
    audioMasterOfflineStart = 25,
    audioMasterOfflineRead = 26,
    audioMasterOfflineWrite = 27,
    audioMasterOfflineGetCurrentPass = 28,
    audioMasterOfflineGetCurrentMetaPass = 29,
    audioMasterSetOutputSampleRate = 30,
    audioMasterGetOutputSpeakerArrangement = 31,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    // IdentifyHost splits the answer in decimal: 10203 gives 1, 2 and 3, which it repacks as 65536
    // + 512 + 3 = 66051.
    audioMasterGetVendorVersion = 34,
    audioMasterVendorSpecific = 35,
    audioMasterSetIcon = 36,
    audioMasterCanDo = 37,
    audioMasterGetLanguage = 38,
    audioMasterOpenWindow = 39,
    audioMasterCloseWindow = 40,
    audioMasterGetDirectory = 41,
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
    audioMasterOpenFileSelector = 45,
    audioMasterCloseFileSelector = 46,
    audioMasterEditFile = 47,
    audioMasterGetChunkFile = 48,
    audioMasterGetInputSpeakerArrangement = 49,
};

// Answers to audioMasterGetCurrentProcessLevel.
enum VstProcessLevels : int32_t
{
    // Also what CallHost yields when there is no callback, so IsRenderingOffline then answers
    // false.
    kVstProcessLevelUnknown = 0,
    kVstProcessLevelUser = 1,
    kVstProcessLevelRealtime = 2,
    kVstProcessLevelPrefetch = 3,
    kVstProcessLevelOffline = 4,
};

// Answers to effGetPlugCategory.
enum VstPlugCategory : int32_t
{
    kPlugCategUnknown = 0,
    kPlugCategEffect = 1,
    kPlugCategSynth = 2,
    kPlugCategAnalysis = 3,
    kPlugCategMastering = 4,
    kPlugCategSpacializer = 5,
    kPlugCategRoomFx = 6,
    kPlugSurroundFx = 7,
    kPlugCategRestoration = 8,
    kPlugCategOfflineProcess = 9,
    kPlugCategShell = 10,
    kPlugCategGenerator = 11,
};

// Longest texts in characters; a host's buffer holds that many plus the terminating zero.
enum VstStringConstants : int32_t
{
    kVstMaxProgNameLen = 24,
    // A text such as "-12.5 dB" uses all 8 characters and needs a 9-byte buffer.
    kVstMaxParamStrLen = 8,
    kVstMaxVendorStrLen = 64,
    // IdentifyHost passes a buffer of 256 bytes, four times this length, and ends it itself, so a
    // longer host name still fits.
    kVstMaxProductStrLen = 64,
    kVstMaxEffectNameLen = 32,
    kVstMaxNameLen = 64,
    kVstMaxLabelLen = 64,
    kVstMaxShortLabelLen = 8,
    kVstMaxCategLabelLen = 24,
    kVstMaxFileNameLen = 100,
};

// Top comes before left, unlike the left, top order of ControlRect, so a brace initialiser copied
// from one to the other would swap the axes. Coordinates stop at 32767.
struct ERect
{
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

// The valid bits serve twice: as the request, passed in value with audioMasterGetTime, and as the
// answer in VstTimeInfo::flags. A requested field may still be missing, so the returned bit must
// be tested before the field is read. TransportState asks for bits 9 to 13 at once, 0x3E00.
enum VstTimeInfoFlags : int32_t
{
    kVstTransportChanged = 1,
    kVstTransportPlaying = 1 << 1,
    kVstTransportCycleActive = 1 << 2,
    kVstTransportRecording = 1 << 3,
    kVstAutomationWriting = 1 << 6,
    kVstAutomationReading = 1 << 7,
    kVstNanosValid = 1 << 8,
    kVstPpqPosValid = 1 << 9,
    kVstTempoValid = 1 << 10,
    kVstBarsValid = 1 << 11,
    kVstCyclePosValid = 1 << 12,
    kVstTimeSigValid = 1 << 13,
    kVstSmpteValid = 1 << 14,
    kVstClockValid = 1 << 15,
};

// A snapshot of the host's transport. The doubles come first and the six 32-bit fields after them,
// which leaves no padding: 8 x 8 + 6 x 4 = 88 bytes.
struct VstTimeInfo
{
    // Has no valid bit of its own, which is why SamplePosition asks with 0 and checks only the
    // value. Being a double it can hold a fraction or a negative position.
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;      // quarter notes
    double tempo;       // beats per minute
    // Counted in quarter notes whatever the time signature: a 6/8 bar lasts 6 x 4 / 8 = 3, so with
    // ppqPos 7.5 and a bar start of 6 the position is 1.5 quarter notes into the bar.
    double barStartPos; // quarter-note position of the last bar start
    double cycleStartPos;
    double cycleEndPos;
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    int32_t smpteOffset;
    int32_t smpteFrameRate;
    int32_t samplesToNextClock;
    int32_t flags;
};

// Tells the receiver which record a VstEvent pointer really addresses, so it has to be read before
// casting.
enum VstEventTypes : int32_t
{
    kVstMidiType = 1,
    kVstAudioType = 2,
    kVstVideoType = 3,
    kVstParameterType = 4,
    kVstTriggerType = 5,
    kVstSysExType = 6,
};

// The common head of the event records: type, byteSize, deltaFrames and flags sit at the same
// offsets in VstMidiEvent and VstMidiSysexEvent, which lets one pointer type list them all.
struct VstEvent
{
    int32_t type;
    int32_t byteSize; // bytes after this field's record start, as the sender filled it
    // Samples from the start of the current block, which gives events sample-accurate timing
    // inside it.
    int32_t deltaFrames;
    int32_t flags;
    char data[16];
};

// A list of pointers, not of events, so records of different sizes can share it. On x86-64 a list
// of ten needs 16 + 10 x 8 = 96 bytes; sizeof covers just two, so copying the struct by value
// loses the rest.
struct VstEvents
{
    int32_t numEvents;
    intptr_t reserved;
    VstEvent* events[2]; // really numEvents entries: the sender allocates as many as it needs
};

enum VstMidiEventFlags : int32_t
{
    kVstMidiEventIsRealtime = 1,
};

// A short MIDI message, exactly as large as VstEvent: its bytes from noteLength on occupy the 16
// bytes of data.
struct VstMidiEvent
{
    int32_t type;
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
    int32_t noteLength;
    int32_t noteOffset;
    // Status, then up to two data bytes; SendMidi leaves the fourth at zero. Where char is signed,
    // status 0x90 reads back as -112, so convert to unsigned char before comparing or shifting.
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

// At 48 bytes on x86-64 this is larger than VstEvent's 32, and the dump pointer starts at byte 32.
// Copying it as a VstEvent would therefore drop the pointer.
struct VstMidiSysexEvent
{
    int32_t type;
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
    int32_t dumpBytes;
    intptr_t resvd1;
    // Points at dumpBytes bytes outside the record. SendSysEx passes the message's own data
    // without copying, so that data must stay alive throughout the host call.
    char* sysexDump;
    intptr_t resvd2;
};

enum VstPinPropertiesFlags : int32_t
{
    kVstPinIsActive = 1,
    kVstPinIsStereo = 1 << 1,
    kVstPinUseSpeaker = 1 << 2,
};

struct VstPinProperties
{
    // The array is exactly 64 bytes, with no extra byte for the end: a terminated text has at most
    // 63 characters here.
    char label[kVstMaxLabelLen];
    int32_t flags;
    int32_t arrangementType;
    char shortLabel[kVstMaxShortLabelLen];
    char future[48];
};

// Each of the first four groups vouches for different fields: float steps, integer minimum and
// maximum, or integer steps. The category bit covers category, its parameter count and
// categoryLabel.
enum VstParameterFlags : int32_t
{
    kVstParameterIsSwitch = 1 << 0,
    kVstParameterUsesIntegerMinMax = 1 << 1,
    kVstParameterUsesFloatStep = 1 << 2,
    kVstParameterUsesIntStep = 1 << 3,
    kVstParameterSupportsDisplayIndex = 1 << 4,
    kVstParameterSupportsDisplayCategory = 1 << 5,
    kVstParameterCanRamp = 1 << 6,
};

// Filled by effGetParameterProperties; only the fields the flags name count.
struct VstParameterProperties
{
    float stepFloat;
    float smallStepFloat;
    float largeStepFloat;
    char label[kVstMaxLabelLen];
    int32_t flags;
    int32_t minInteger;
    int32_t maxInteger;
    int32_t stepInteger;
    int32_t largeStepInteger;
    char shortLabel[kVstMaxShortLabelLen];
    int16_t displayIndex;
    int16_t category;
    int16_t numParametersInCategory;
    int16_t reserved;
    char categoryLabel[kVstMaxCategLabelLen];
    char future[16];
};

enum VstSpeakerArrangementType : int32_t
{
    // The two special cases are negative, so a type must be checked at both ends before it indexes
    // a table.
    kSpeakerArrUserDefined = -2,
    kSpeakerArrEmpty = -1,
    kSpeakerArrMono = 0,
    kSpeakerArrStereo = 1,
    kSpeakerArrStereoSurround = 2,
    kSpeakerArrStereoCenter = 3,
    kSpeakerArrStereoSide = 4,
    kSpeakerArrStereoCLfe = 5,
    kSpeakerArr30Cine = 6,
    kSpeakerArr30Music = 7,
    kSpeakerArr31Cine = 8,
    kSpeakerArr31Music = 9,
    kSpeakerArr40Cine = 10,
    kSpeakerArr40Music = 11,
    kSpeakerArr41Cine = 12,
    kSpeakerArr41Music = 13,
    kSpeakerArr50 = 14,
    kSpeakerArr51 = 15,
    kSpeakerArr60Cine = 16,
    kSpeakerArr60Music = 17,
    kSpeakerArr61Cine = 18,
    kSpeakerArr61Music = 19,
    kSpeakerArr70Cine = 20,
    kSpeakerArr70Music = 21,
    kSpeakerArr71Cine = 22,
    kSpeakerArr71Music = 23,
    kSpeakerArr80Cine = 24,
    kSpeakerArr80Music = 25,
    kSpeakerArr81Cine = 26,
    kSpeakerArr81Music = 27,
    kSpeakerArr102 = 28,
    // Not a layout but the count of the types 0 to 28; the negative ones are not included.
    kNumSpeakerArr = 29,
};

struct VstSpeakerProperties
{
    float azimuth;
    float elevation;
    float radius;
    float reserved;
    char name[kVstMaxNameLen];
    int32_t type;
    char future[28];
};

// Variable in length like VstEvents, but with the speakers stored inline. Two channels take 8 + 2
// x 112 = 232 bytes, so reading the full sizeof from a host's stereo record could run past its
// end.
struct VstSpeakerArrangement
{
    int32_t type;
    int32_t numChannels;
    VstSpeakerProperties speakers[8]; // really numChannels entries
};

struct MidiKeyName
{
    int32_t thisProgramIndex;
    int32_t thisKeyNumber;
    char keyName[kVstMaxNameLen];
    int32_t reserved;
    int32_t flags;
};

// The layout the host expects on x86-64, Windows and Linux alike.
#if defined(__x86_64__) || defined(_M_X64)
static_assert(sizeof(AEffect) == 192);
static_assert(offsetof(AEffect, dispatcher) == 8);
static_assert(offsetof(AEffect, numPrograms) == 40);
static_assert(offsetof(AEffect, flags) == 56);
static_assert(offsetof(AEffect, resvd1) == 64);
static_assert(offsetof(AEffect, initialDelay) == 80);
// The last of four 32-bit fields starting at 80, which leaves object on the 8-byte boundary at 96
// without padding.
static_assert(offsetof(AEffect, ioRatio) == 92);
static_assert(offsetof(AEffect, object) == 96);
static_assert(offsetof(AEffect, uniqueID) == 112);
static_assert(offsetof(AEffect, version) == 116);
static_assert(offsetof(AEffect, processReplacing) == 120);
static_assert(offsetof(AEffect, processDoubleReplacing) == 128);
static_assert(offsetof(AEffect, future) == 136);
static_assert(sizeof(ERect) == 8);
static_assert(sizeof(VstTimeInfo) == 88);
static_assert(offsetof(VstTimeInfo, timeSigNumerator) == 64);
static_assert(offsetof(VstTimeInfo, flags) == 84);
static_assert(sizeof(VstEvent) == 32);
static_assert(sizeof(VstEvents) == 32);
static_assert(offsetof(VstEvents, events) == 16);
static_assert(sizeof(VstMidiEvent) == 32);
static_assert(offsetof(VstMidiEvent, midiData) == 24);
static_assert(sizeof(VstMidiSysexEvent) == 48);
static_assert(offsetof(VstMidiSysexEvent, dumpBytes) == 16);
// dumpBytes ends at 20, four bytes of padding bring resvd1 to 24, and the pointer follows at 32. A
// 32-bit resvd1 would move it to 24.
static_assert(offsetof(VstMidiSysexEvent, sysexDump) == 32);
static_assert(sizeof(VstPinProperties) == 128);
static_assert(offsetof(VstPinProperties, flags) == 64);
static_assert(sizeof(VstParameterProperties) == 152);
static_assert(offsetof(VstParameterProperties, flags) == 76);
static_assert(offsetof(VstParameterProperties, shortLabel) == 96);
static_assert(offsetof(VstParameterProperties, categoryLabel) == 112);
static_assert(sizeof(VstSpeakerProperties) == 112);
// 8 bytes of head plus 8 x 112 for the declared speakers.
static_assert(sizeof(VstSpeakerArrangement) == 904);
static_assert(offsetof(VstSpeakerArrangement, speakers) == 8);
static_assert(sizeof(MidiKeyName) == 80);
static_assert(offsetof(MidiKeyName, keyName) == 8);
#endif
