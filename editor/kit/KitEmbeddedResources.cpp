// The process-wide table of images compiled into the library as byte arrays.
#include "KitResources.h"

#include <mutex>
#include <vector>

namespace
{

struct EmbeddedResource
{
    int resourceId;
    const void* data;
    size_t size;
};

// Made on first use, so registrations from static initialisers in other files find it ready.
struct EmbeddedTable
{
    std::mutex mutex;
    std::vector<EmbeddedResource> entries;
};

EmbeddedTable& Table()
{
    static EmbeddedTable table;
    return table;
}

} // namespace

void KitRegisterEmbeddedResource(int resourceId, const void* data, size_t size)
{
    EmbeddedTable& table = Table();
    std::lock_guard<std::mutex> hold(table.mutex);
    for (EmbeddedResource& entry : table.entries)
    {
        if (entry.resourceId == resourceId)
        {
            entry.data = data;
            entry.size = size;
            return;
        }
    }
    try
    {
        table.entries.push_back({resourceId, data, size});
    }
    catch (...)
    {
        // Out of memory at start-up: the image is simply not found later.
    }
}

bool KitFindEmbeddedResource(int resourceId, const void** data, size_t* size)
{
    EmbeddedTable& table = Table();
    std::lock_guard<std::mutex> hold(table.mutex);
    for (const EmbeddedResource& entry : table.entries)
    {
        if (entry.resourceId == resourceId)
        {
            if (data)
                *data = entry.data;
            if (size)
                *size = entry.size;
            return true;
        }
    }
    return false;
}
