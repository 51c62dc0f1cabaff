#pragma once
// Our own declarations of the VST 3 binary interface, written from the published interface: the
// basic types and results, the 16-byte interface ids, the reference-counted base every interface
// derives from, the byte stream and the plug-in factory. Used by the plug-in adapter and by the
// command-line host, on Windows and Linux alike.
//
// An interface is a C++ class with pure virtual functions only (no virtual destructor, no data):
// its vtable is the published slot order, the one thing the two sides share besides the records
// below. Records use natural alignment, which is what the interface packs them with on x86-64.
#include <cstddef>
#include <cstdint>

namespace vst3
{

using int8 = int8_t;
using uint8 = uint8_t;
using int16 = int16_t;
using uint16 = uint16_t;
using int32 = int32_t;
using uint32 = uint32_t;
using int64 = int64_t;
using uint64 = uint64_t;
using TBool = uint8_t;
using char8 = char;
using char16 = char16_t;
using TChar = char16;
using String128 = char16[128];
using CString = const char8*;
using FIDString = const char8*;
using TUID = char[16];
using tresult = int32_t;

// Results. Windows keeps the COM values, so a plug-in's answers read as HRESULTs there.
#if defined(_WIN32)
constexpr tresult kNoInterface = static_cast<tresult>(0x80004002L);
constexpr tresult kResultOk = 0;
constexpr tresult kResultTrue = kResultOk;
constexpr tresult kResultFalse = 1;
constexpr tresult kInvalidArgument = static_cast<tresult>(0x80070057L);
constexpr tresult kNotImplemented = static_cast<tresult>(0x80004001L);
constexpr tresult kInternalError = static_cast<tresult>(0x80004005L);
constexpr tresult kNotInitialized = static_cast<tresult>(0x8000FFFFL);
constexpr tresult kOutOfMemory = static_cast<tresult>(0x8007000EL);
#else
constexpr tresult kNoInterface = -1;
constexpr tresult kResultOk = 0;
constexpr tresult kResultTrue = kResultOk;
constexpr tresult kResultFalse = 1;
constexpr tresult kInvalidArgument = 2;
constexpr tresult kNotImplemented = 3;
constexpr tresult kInternalError = 4;
constexpr tresult kNotInitialized = 5;
constexpr tresult kOutOfMemory = 6;
#endif

// A 16-byte id of an interface or a class, as it lies in memory.
struct Uid
{
    char bytes[16];
};

// An id from its four published 32-bit words. On Windows the first eight bytes take the COM GUID
// order (the first word, then two 16-bit halves, each little-endian); elsewhere all four words
// are stored most significant byte first.
constexpr Uid MakeUid(uint32 l1, uint32 l2, uint32 l3, uint32 l4)
{
    Uid uid{};
    auto put = [&uid](int at, uint32 word)
    {
        for (int i = 0; i < 4; ++i)
            uid.bytes[at + i] = static_cast<char>((word >> (24 - 8 * i)) & 0xFF);
    };
#if defined(_WIN32)
    uid.bytes[0] = static_cast<char>(l1 & 0xFF);
    uid.bytes[1] = static_cast<char>((l1 >> 8) & 0xFF);
    uid.bytes[2] = static_cast<char>((l1 >> 16) & 0xFF);
    uid.bytes[3] = static_cast<char>((l1 >> 24) & 0xFF);
    uid.bytes[4] = static_cast<char>((l2 >> 16) & 0xFF);
    uid.bytes[5] = static_cast<char>((l2 >> 24) & 0xFF);
    uid.bytes[6] = static_cast<char>(l2 & 0xFF);
    uid.bytes[7] = static_cast<char>((l2 >> 8) & 0xFF);
#else
    put(0, l1);
    put(4, l2);
#endif
    put(8, l3);
    put(12, l4);
    return uid;
}

// A class id from its 16 bytes in the order hosts print it (and moduleinfo.json lists it): the
// four words, each most significant byte first, stored as this system keeps ids.
constexpr Uid UidFromPrintedBytes(const uint8 (&printed)[16])
{
    auto word = [&printed](int at)
    {
        return static_cast<uint32>(printed[at]) << 24 | static_cast<uint32>(printed[at + 1]) << 16 |
               static_cast<uint32>(printed[at + 2]) << 8 | static_cast<uint32>(printed[at + 3]);
    };
    return MakeUid(word(0), word(4), word(8), word(12));
}

// The 32 upper-case hex digits a host of this system prints for an id as it lies in memory (on
// Windows the first three fields are read as the little-endian fields of a COM GUID).
inline void PrintUid(const char* bytes, char (&text)[33])
{
    static const char kDigits[] = "0123456789ABCDEF";
#if defined(_WIN32)
    static const int kOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
#else
    static const int kOrder[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
#endif
    for (int i = 0; i < 16; ++i)
    {
        const auto byte = static_cast<unsigned char>(bytes[kOrder[i]]);
        text[2 * i] = kDigits[byte >> 4];
        text[2 * i + 1] = kDigits[byte & 0xF];
    }
    text[32] = '\0';
}

// Whether a 16-byte id handed over by the other side equals uid.
inline bool SameUid(const char* iid, const Uid& uid)
{
    if (!iid)
        return false;
    for (int i = 0; i < 16; ++i)
        if (iid[i] != uid.bytes[i])
            return false;
    return true;
}

// ---- The reference-counted base -----------------------------------------------------------------
class FUnknown
{
public:
    static constexpr Uid iid = MakeUid(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
    virtual tresult queryInterface(const TUID iid, void** obj) = 0;
    virtual uint32 addRef() = 0;
    virtual uint32 release() = 0;

protected:
    ~FUnknown() = default;
};

// ---- Byte stream (state) --------------------------------------------------------------------------
class IBStream : public FUnknown
{
public:
    static constexpr Uid iid = MakeUid(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
    enum IStreamSeekMode : int32
    {
        kIBSeekSet = 0,
        kIBSeekCur = 1,
        kIBSeekEnd = 2,
    };
    virtual tresult read(void* buffer, int32 numBytes, int32* numBytesRead) = 0;
    virtual tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) = 0;
    virtual tresult seek(int64 pos, int32 mode, int64* result) = 0;
    virtual tresult tell(int64* pos) = 0;

protected:
    ~IBStream() = default;
};

// ---- Plug-in base and factory -----------------------------------------------------------------------
class IPluginBase : public FUnknown
{
public:
    static constexpr Uid iid = MakeUid(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
    virtual tresult initialize(FUnknown* context) = 0;
    virtual tresult terminate() = 0;

protected:
    ~IPluginBase() = default;
};

struct PFactoryInfo
{
    enum FactoryFlags : int32
    {
        kNoFlags = 0,
        kClassesDiscardable = 1 << 0,
        kLicenseCheck = 1 << 1,
        kComponentNonDiscardable = 1 << 3,
        kUnicode = 1 << 4,
    };
    char8 vendor[64];
    char8 url[256];
    char8 email[128];
    int32 flags;
};

// Any number of instances of a class.
constexpr int32 kManyInstances = 0x7FFFFFFF;

struct PClassInfo
{
    TUID cid;
    int32 cardinality;
    char8 category[32];
    char8 name[64];
};

struct PClassInfo2
{
    TUID cid;
    int32 cardinality;
    char8 category[32];
    char8 name[64];
    uint32 classFlags;
    char8 subCategories[128];
    char8 vendor[64];
    char8 version[64];
    char8 sdkVersion[64];
};

struct PClassInfoW
{
    TUID cid;
    int32 cardinality;
    char8 category[32];
    char16 name[64];
    uint32 classFlags;
    char8 subCategories[128];
    char16 vendor[64];
    char16 version[64];
    char16 sdkVersion[64];
};

class IPluginFactory : public FUnknown
{
public:
    static constexpr Uid iid = MakeUid(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
    virtual tresult getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32 countClasses() = 0;
    virtual tresult getClassInfo(int32 index, PClassInfo* info) = 0;
    virtual tresult createInstance(FIDString cid, FIDString iid, void** obj) = 0;

protected:
    ~IPluginFactory() = default;
};

class IPluginFactory2 : public IPluginFactory
{
public:
    static constexpr Uid iid = MakeUid(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
    virtual tresult getClassInfo2(int32 index, PClassInfo2* info) = 0;

protected:
    ~IPluginFactory2() = default;
};

class IPluginFactory3 : public IPluginFactory2
{
public:
    static constexpr Uid iid = MakeUid(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);
    virtual tresult getClassInfoUnicode(int32 index, PClassInfoW* info) = 0;
    virtual tresult setHostContext(FUnknown* context) = 0;

protected:
    ~IPluginFactory3() = default;
};

// Class categories and the interface version a class reports.
constexpr const char* kVstAudioEffectClass = "Audio Module Class";
constexpr const char* kVstComponentControllerClass = "Component Controller Class";
constexpr const char* kVstVersionString = "VST 3.7.0";
// Class flags of PClassInfo2.
constexpr uint32 kDistributable = 1 << 0;
constexpr uint32 kSimpleModeSupported = 1 << 1;

// The module's exports.
extern "C"
{
    using GetFactoryProc = IPluginFactory* (*)();
    using ModuleEntryProc = bool (*)(void* sharedLibraryHandle); // Linux
    using ModuleExitProc = bool (*)();                           // Linux
    using InitDllProc = bool (*)();                              // Windows
    using ExitDllProc = bool (*)();                              // Windows
}

} // namespace vst3
