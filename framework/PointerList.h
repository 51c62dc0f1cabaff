#pragma once
// Ordered list of object pointers on a GrowableBuffer. Whether the items are owned is the owner's
// choice at Empty time; owned items are destroyed with delete, last item first.
#include "GrowableBuffer.h"

template <class T> class PointerList
{
public:
    PointerList() : buffer(4096) {}
    ~PointerList() { buffer.Resize(0, true); }
    PointerList(const PointerList&) = delete;
    PointerList& operator=(const PointerList&) = delete;

    int32_t Count() const { return buffer.Size() / static_cast<int32_t>(sizeof(T*)); }

    T* Get(int32_t i) const
    {
        T** items = static_cast<T**>(buffer.Data());
        if (!items || i < 0 || i >= Count())
            return nullptr;
        return items[i];
    }

    // Returns false (and does not keep the item) when the list could not grow.
    bool Add(T* item)
    {
        const int32_t wanted = (Count() + 1) * static_cast<int32_t>(sizeof(T*));
        buffer.Resize(wanted, false);
        if (buffer.Size() != wanted)
            return false;
        static_cast<T**>(buffer.Data())[Count() - 1] = item;
        return true;
    }

    bool InsertFirst(T* item)
    {
        const int32_t count = Count();
        const int32_t wanted = (count + 1) * static_cast<int32_t>(sizeof(T*));
        buffer.Resize(wanted, false);
        if (buffer.Size() != wanted)
            return false;
        T** items = static_cast<T**>(buffer.Data());
        for (int32_t i = count; i > 0; --i)
            items[i] = items[i - 1];
        items[0] = item;
        return true;
    }

    // Puts item at index i and returns the item it replaces (the caller's to keep or destroy), or
    // null, keeping nothing, when there is no index i. Never allocates.
    T* Replace(int32_t i, T* item)
    {
        T* old = Get(i);
        if (old)
            static_cast<T**>(buffer.Data())[i] = item;
        return old;
    }

    void Empty(bool destroyItems)
    {
        for (int32_t index = Count() - 1; index >= 0; --index)
        {
            if (destroyItems)
                delete Get(index);
            buffer.Resize(index * static_cast<int32_t>(sizeof(T*)), true);
        }
        buffer.Resize(0, true);
    }

private:
    GrowableBuffer buffer;
};
