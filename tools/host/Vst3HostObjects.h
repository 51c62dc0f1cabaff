#pragma once
// The objects a VST 3 host hands to a plug-in: the host application (the context of initialize),
// the component handler that receives edits and restart requests, a byte stream in memory for
// states, parameter-change lists for process, and a plug frame with a run loop for views.
//
// Each lives as long as the host's instance that owns it; their reference counts are kept for
// the plug-in's sake but never end their life. The component handler and the run loop are called
// on the user-interface thread; the parameter-change lists are filled on it and read by the
// plug-in on the audio thread during process, one block at a time.
#include "Vst3Controller.h"
#include "Vst3View.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace host::vst3host
{

using namespace vst3;

// queryInterface for an object that implements Interface (and FUnknown) only. LastReleased runs
// when the count reaches 0, which the host's own objects (it keeps their first reference) never do.
template <class Interface> class HostObject : public Interface
{
public:
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (!obj)
            return kInvalidArgument;
        if (SameUid(iid, FUnknown::iid) || SameUid(iid, Interface::iid))
        {
            *obj = static_cast<Interface*>(this);
            addRef();
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return ++references; }
    uint32 release() override
    {
        const uint32 left = --references;
        if (left == 0)
            LastReleased();
        return left;
    }

protected:
    virtual void LastReleased() {}

private:
    std::atomic<uint32> references{1};
};

class HostApplication : public HostObject<IHostApplication>
{
public:
    tresult getName(String128 name) override;
    // Messages and attribute lists for plug-ins whose processor and controller talk to each other.
    tresult createInstance(TUID cid, TUID iid, void** obj) override;
};

// What the plug-in told the host, in order, with the thread each call came on.
struct HandlerCall
{
    enum Kind
    {
        Begin,
        Perform,
        End,
        Restart,
    } kind;
    ParamID id;
    double value; // Perform: normalized value; Restart: the flags
    bool onMainThread;
};

class ComponentHandler : public HostObject<IComponentHandler>
{
public:
    ComponentHandler();
    tresult beginEdit(ParamID id) override;
    tresult performEdit(ParamID id, ParamValue valueNormalized) override;
    tresult endEdit(ParamID id) override;
    tresult restartComponent(int32 flags) override;

    std::vector<HandlerCall> Calls() const;
    void Clear();
    // Called after the record of every performEdit, on the plug-in's thread (a host applies it).
    std::function<void(ParamID, ParamValue)> onPerform;

private:
    void Record(HandlerCall call);
    mutable std::mutex mutex;
    std::vector<HandlerCall> calls;
    std::thread::id mainThread;
};

// A stream over bytes in memory; reads past the end give fewer bytes, as a file would.
class MemoryStream : public HostObject<IBStream>
{
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<uint8_t> bytes) : data(std::move(bytes)) {}
    tresult read(void* buffer, int32 numBytes, int32* numBytesRead) override;
    tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) override;
    tresult seek(int64 pos, int32 mode, int64* result) override;
    tresult tell(int64* pos) override;

    const std::vector<uint8_t>& Bytes() const { return data; }
    void Rewind() { position = 0; }

private:
    std::vector<uint8_t> data;
    int64_t position = 0;
};

// One parameter's points for a block; capacity fixed when the list is made, so the audio thread
// side (addPoint from a plug-in's output list) never allocates.
class ParamValueQueue : public HostObject<IParamValueQueue>
{
public:
    ParamID getParameterId() override { return id; }
    int32 getPointCount() override { return count; }
    tresult getPoint(int32 index, int32& sampleOffset, ParamValue& value) override;
    tresult addPoint(int32 sampleOffset, ParamValue value, int32& index) override;

    ParamID id = 0;
    int32 count = 0;
    std::vector<std::pair<int32, double>> points; // sized once
};

class ParameterChangeList : public HostObject<IParameterChanges>
{
public:
    explicit ParameterChangeList(int32 maxParameters = 64, int32 maxPoints = 1024);
    int32 getParameterCount() override { return used; }
    IParamValueQueue* getParameterData(int32 index) override;
    IParamValueQueue* addParameterData(const ParamID& id, int32& index) override;

    // A point for parameter id (its queue added as needed); false when the list is full.
    bool Add(ParamID id, int32 sampleOffset, double value);
    void Clear();

private:
    std::vector<ParamValueQueue> queues;
    int32 used = 0;
};

// The host's window frame and, on Linux, the run loop the view's timer and X events use. The
// host pumps it (RunOnce) on the thread that attached the view.
class RunLoop : public HostObject<IRunLoop>
{
public:
    tresult registerEventHandler(IEventHandler* handler, FileDescriptor fd) override;
    tresult unregisterEventHandler(IEventHandler* handler) override;
    tresult registerTimer(ITimerHandler* handler, TimerInterval milliseconds) override;
    tresult unregisterTimer(ITimerHandler* handler) override;

    // Calls every handler whose descriptor is readable and every timer that is due, waiting at most
    // waitMs for either.
    void RunOnce(int waitMs);
    int TimerCount() const { return static_cast<int>(timers.size()); }
    int EventHandlerCount() const { return static_cast<int>(handlers.size()); }

private:
    struct Timer
    {
        ITimerHandler* handler;
        uint64_t periodMs;
        int64_t dueMs;
    };
    std::vector<std::pair<IEventHandler*, int>> handlers;
    std::vector<Timer> timers;
};

class PlugFrame : public IPlugFrame
{
public:
    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return ++references; }
    uint32 release() override { return --references; }
    tresult resizeView(IPlugView* view, ViewRect* newSize) override;

    RunLoop runLoop;
    int resizeRequests = 0;

private:
    std::atomic<uint32> references{1};
};

} // namespace host::vst3host
