#include "Vst3HostObjects.h"

#include "Vst3Text.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#if !defined(_WIN32)
#include <poll.h>
#endif

namespace host::vst3host
{
namespace
{

// A message's attributes: what plug-ins with a separate controller send between their halves.
// Messages and their attributes belong to the plug-in once made: they go with its last release.
class AttributeList final : public vst3host::HostObject<IAttributeList>
{
public:
    tresult setInt(AttrID id, int64 value) override { return Store(id, &value, sizeof value); }
    tresult getInt(AttrID id, int64& value) override { return Fetch(id, &value, sizeof value); }
    tresult setFloat(AttrID id, double value) override { return Store(id, &value, sizeof value); }
    tresult getFloat(AttrID id, double& value) override { return Fetch(id, &value, sizeof value); }
    tresult setString(AttrID id, const TChar* string) override
    {
        size_t length = 0;
        while (string && string[length])
            ++length;
        return Store(id, string, (length + 1) * sizeof(TChar));
    }
    tresult getString(AttrID id, TChar* string, uint32 sizeInBytes) override
    {
        auto found = id ? values.find(id) : values.end();
        if (found == values.end() || !string || sizeInBytes < sizeof(TChar))
            return kResultFalse;
        const size_t bytes = std::min<size_t>(found->second.size(), sizeInBytes);
        std::memcpy(string, found->second.data(), bytes);
        string[sizeInBytes / sizeof(TChar) - 1] = 0;
        return kResultOk;
    }
    tresult setBinary(AttrID id, const void* data, uint32 sizeInBytes) override
    {
        return Store(id, data, sizeInBytes);
    }
    tresult getBinary(AttrID id, const void*& data, uint32& sizeInBytes) override
    {
        auto found = id ? values.find(id) : values.end();
        if (found == values.end())
            return kResultFalse;
        data = found->second.data();
        sizeInBytes = static_cast<uint32>(found->second.size());
        return kResultOk;
    }

private:
    tresult Store(AttrID id, const void* data, size_t bytes)
    {
        if (!id || (!data && bytes > 0))
            return kInvalidArgument;
        const auto* from = static_cast<const uint8_t*>(data);
        values[id].assign(from, from + bytes);
        return kResultOk;
    }
    tresult Fetch(AttrID id, void* to, size_t bytes)
    {
        auto found = id ? values.find(id) : values.end();
        if (found == values.end() || found->second.size() != bytes)
            return kResultFalse;
        std::memcpy(to, found->second.data(), bytes);
        return kResultOk;
    }
    void LastReleased() override { delete this; }
    std::map<std::string, std::vector<uint8_t>> values;
};

class Message final : public vst3host::HostObject<IMessage>
{
public:
    ~Message() { attributes->release(); }
    FIDString getMessageID() override { return id.c_str(); }
    void setMessageID(FIDString newId) override { id = newId ? newId : ""; }
    IAttributeList* getAttributes() override { return attributes; }

private:
    void LastReleased() override { delete this; }
    std::string id;
    AttributeList* attributes = new AttributeList();
};

int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// ---- HostApplication ------------------------------------------------------------------------------

tresult HostApplication::getName(String128 name)
{
    if (!name)
        return kInvalidArgument;
    CopyToString16(name, 128, "gravlen-host");
    return kResultOk;
}

tresult HostApplication::createInstance(TUID cid, TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    *obj = nullptr;
    if (SameUid(cid, IMessage::iid) && SameUid(iid, IMessage::iid))
    {
        *obj = static_cast<IMessage*>(new Message());
        return kResultOk;
    }
    if (SameUid(cid, IAttributeList::iid) && SameUid(iid, IAttributeList::iid))
    {
        *obj = static_cast<IAttributeList*>(new AttributeList());
        return kResultOk;
    }
    return kResultFalse;
}

// ---- ComponentHandler -------------------------------------------------------------------------------

ComponentHandler::ComponentHandler() : mainThread(std::this_thread::get_id()) {}

void ComponentHandler::Record(HandlerCall call)
{
    call.onMainThread = std::this_thread::get_id() == mainThread;
    std::lock_guard<std::mutex> guard(mutex);
    calls.push_back(call);
}

tresult ComponentHandler::beginEdit(ParamID id)
{
    Record({HandlerCall::Begin, id, 0.0, false});
    return kResultOk;
}

tresult ComponentHandler::performEdit(ParamID id, ParamValue valueNormalized)
{
    Record({HandlerCall::Perform, id, valueNormalized, false});
    if (onPerform)
        onPerform(id, valueNormalized);
    return kResultOk;
}

tresult ComponentHandler::endEdit(ParamID id)
{
    Record({HandlerCall::End, id, 0.0, false});
    return kResultOk;
}

tresult ComponentHandler::restartComponent(int32 flags)
{
    Record({HandlerCall::Restart, 0, static_cast<double>(flags), false});
    return kResultOk;
}

std::vector<HandlerCall> ComponentHandler::Calls() const
{
    std::lock_guard<std::mutex> guard(mutex);
    return calls;
}

void ComponentHandler::Clear()
{
    std::lock_guard<std::mutex> guard(mutex);
    calls.clear();
}

// ---- MemoryStream -------------------------------------------------------------------------------------

tresult MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead)
{
    if (numBytes < 0 || (!buffer && numBytes > 0))
        return kInvalidArgument;
    const int64_t available = std::max<int64_t>(0, static_cast<int64_t>(data.size()) - position);
    const int32 count = static_cast<int32>(std::min<int64_t>(numBytes, available));
    if (count > 0)
        std::memcpy(buffer, data.data() + position, static_cast<size_t>(count));
    position += count;
    if (numBytesRead)
        *numBytesRead = count;
    return kResultOk;
}

tresult MemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten)
{
    if (numBytes < 0 || (!buffer && numBytes > 0))
        return kInvalidArgument;
    const size_t end = static_cast<size_t>(position) + static_cast<size_t>(numBytes);
    if (data.size() < end)
        data.resize(end);
    if (numBytes > 0)
        std::memcpy(data.data() + position, buffer, static_cast<size_t>(numBytes));
    position = static_cast<int64_t>(end);
    if (numBytesWritten)
        *numBytesWritten = numBytes;
    return kResultOk;
}

tresult MemoryStream::seek(int64 pos, int32 mode, int64* result)
{
    int64_t base = 0;
    if (mode == IBStream::kIBSeekCur)
        base = position;
    else if (mode == IBStream::kIBSeekEnd)
        base = static_cast<int64_t>(data.size());
    else if (mode != IBStream::kIBSeekSet)
        return kInvalidArgument;
    if (base + pos < 0)
        return kResultFalse;
    position = base + pos;
    if (result)
        *result = position;
    return kResultOk;
}

tresult MemoryStream::tell(int64* pos)
{
    if (!pos)
        return kInvalidArgument;
    *pos = position;
    return kResultOk;
}

// ---- Parameter changes -----------------------------------------------------------------------------------

tresult ParamValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value)
{
    if (index < 0 || index >= count)
        return kInvalidArgument;
    sampleOffset = points[static_cast<size_t>(index)].first;
    value = points[static_cast<size_t>(index)].second;
    return kResultOk;
}

tresult ParamValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index)
{
    if (count >= static_cast<int32>(points.size()))
        return kResultFalse;
    points[static_cast<size_t>(count)] = {sampleOffset, value};
    index = count++;
    return kResultOk;
}

ParameterChangeList::ParameterChangeList(int32 maxParameters, int32 maxPoints)
    : queues(static_cast<size_t>(maxParameters))
{
    for (ParamValueQueue& queue : queues)
        queue.points.resize(static_cast<size_t>(maxPoints));
}

IParamValueQueue* ParameterChangeList::getParameterData(int32 index)
{
    return index >= 0 && index < used ? &queues[static_cast<size_t>(index)] : nullptr;
}

IParamValueQueue* ParameterChangeList::addParameterData(const ParamID& id, int32& index)
{
    for (int32 i = 0; i < used; ++i)
        if (queues[static_cast<size_t>(i)].id == id)
        {
            index = i;
            return &queues[static_cast<size_t>(i)];
        }
    if (used >= static_cast<int32>(queues.size()))
        return nullptr;
    ParamValueQueue& queue = queues[static_cast<size_t>(used)];
    queue.id = id;
    queue.count = 0;
    index = used++;
    return &queue;
}

bool ParameterChangeList::Add(ParamID id, int32 sampleOffset, double value)
{
    int32 index = 0;
    IParamValueQueue* queue = addParameterData(id, index);
    int32 point = 0;
    return queue && queue->addPoint(sampleOffset, value, point) == kResultOk;
}

void ParameterChangeList::Clear()
{
    for (int32 i = 0; i < used; ++i)
        queues[static_cast<size_t>(i)].count = 0;
    used = 0;
}

// ---- Run loop and frame ----------------------------------------------------------------------------------

tresult RunLoop::registerEventHandler(IEventHandler* handler, FileDescriptor fd)
{
    if (!handler || fd < 0)
        return kInvalidArgument;
    handlers.emplace_back(handler, fd);
    return kResultOk;
}

tresult RunLoop::unregisterEventHandler(IEventHandler* handler)
{
    const size_t before = handlers.size();
    std::erase_if(handlers, [handler](const auto& entry) { return entry.first == handler; });
    return handlers.size() < before ? kResultOk : kInvalidArgument;
}

tresult RunLoop::registerTimer(ITimerHandler* handler, TimerInterval milliseconds)
{
    if (!handler || milliseconds == 0)
        return kInvalidArgument;
    timers.push_back({handler, milliseconds, NowMs() + static_cast<int64_t>(milliseconds)});
    return kResultOk;
}

tresult RunLoop::unregisterTimer(ITimerHandler* handler)
{
    const size_t before = timers.size();
    std::erase_if(timers, [handler](const Timer& timer) { return timer.handler == handler; });
    return timers.size() < before ? kResultOk : kInvalidArgument;
}

void RunLoop::RunOnce(int waitMs)
{
    int64_t now = NowMs();
    int64_t wait = waitMs;
    for (const Timer& timer : timers)
        wait = std::min<int64_t>(wait, std::max<int64_t>(0, timer.dueMs - now));
#if !defined(_WIN32)
    std::vector<pollfd> fds;
    for (const auto& [handler, fd] : handlers)
        fds.push_back({fd, POLLIN, 0});
    poll(fds.data(), fds.size(), static_cast<int>(wait));
    // A handler may unregister itself or others: work from a copy, checking each is still there.
    const auto snapshot = handlers;
    for (size_t i = 0; i < fds.size(); ++i)
        if (fds[i].revents != 0 && std::find(handlers.begin(), handlers.end(), snapshot[i]) != handlers.end())
            snapshot[i].first->onFDIsSet(snapshot[i].second);
#endif
    now = NowMs();
    const auto due = timers;
    for (const Timer& timer : due)
    {
        auto it = std::find_if(timers.begin(), timers.end(),
                               [&](const Timer& t) { return t.handler == timer.handler; });
        if (it == timers.end() || it->dueMs > now)
            continue;
        it->dueMs = now + static_cast<int64_t>(it->periodMs);
        timer.handler->onTimer();
    }
}

tresult PlugFrame::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (SameUid(iid, FUnknown::iid) || SameUid(iid, IPlugFrame::iid))
    {
        *obj = static_cast<IPlugFrame*>(this);
        addRef();
        return kResultOk;
    }
#if !defined(_WIN32)
    if (SameUid(iid, IRunLoop::iid))
    {
        *obj = static_cast<IRunLoop*>(&runLoop);
        runLoop.addRef();
        return kResultOk;
    }
#endif
    *obj = nullptr;
    return kNoInterface;
}

tresult PlugFrame::resizeView(IPlugView*, ViewRect*)
{
    ++resizeRequests;
    return kResultFalse; // fixed-size parent windows
}

} // namespace host::vst3host
