#pragma once
// A process-wide cache of owned values found by key, shared by every editor of every plug-in
// instance. Values are destroyed when the library is unloaded and never before, so a pointer the
// cache hands out stays valid for the life of the process. Each operation holds the cache's lock
// for itself only: values are made outside it, and two threads may make one for the same key at
// once; Add then keeps the first and deletes the other.
//
// Key needs operator==. Meant to live in a function-local static, so it exists before its first
// use whatever the order of the library's static initialisers.
#include "PointerList.h"

#include <cstdint>
#include <mutex>

template <class Key, class Value> class ProcessCache
{
public:
    ProcessCache() = default;
    ProcessCache(const ProcessCache&) = delete;
    ProcessCache& operator=(const ProcessCache&) = delete;

    ~ProcessCache()
    {
        std::lock_guard<std::mutex> guard(lock);
        for (int32_t i = records.Count() - 1; i >= 0; --i)
        {
            Record* record = records.Get(i);
            delete record->value;
            record->value = nullptr;
        }
        records.Empty(true);
    }

    // Any thread. The value cached under key, or null.
    Value* Find(const Key& key)
    {
        std::lock_guard<std::mutex> guard(lock);
        return FindLocked(key);
    }

    // Any thread. Takes ownership of value and returns the value cached under key from now on:
    // value itself, or the one another thread added first (value is then deleted). Null adds
    // nothing and returns null. When no memory is left for the record, value is returned
    // uncached: it stays usable and is never freed.
    Value* Add(const Key& key, Value* value)
    {
        if (!value)
            return nullptr;
        auto* record = new Record{key, value};
        std::lock_guard<std::mutex> guard(lock);
        if (Value* first = FindLocked(key))
        {
            delete record;
            delete value;
            return first;
        }
        if (!records.Add(record))
            delete record;
        return value;
    }

    // Any thread. Number of cached values.
    int32_t Count()
    {
        std::lock_guard<std::mutex> guard(lock);
        return records.Count();
    }

    // Any thread. Number of cached values for which test(value) is true; test runs under the
    // cache's lock and must not call back into the cache.
    template <class Test> int32_t CountIf(Test test)
    {
        std::lock_guard<std::mutex> guard(lock);
        int32_t count = 0;
        for (int32_t i = 0; i < records.Count(); ++i)
            if (test(*records.Get(i)->value))
                ++count;
        return count;
    }

private:
    struct Record
    {
        Key key;
        Value* value;
    };

    Value* FindLocked(const Key& key) const
    {
        const int32_t count = records.Count();
        for (int32_t i = 0; i < count; ++i)
        {
            const Record* record = records.Get(i);
            if (record->key == key)
                return record->value;
        }
        return nullptr;
    }

    std::mutex lock;
    PointerList<Record> records;
};
