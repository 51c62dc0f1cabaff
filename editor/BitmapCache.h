#pragma once
// Process-wide cache of decoded images keyed by resource id, shared by every editor of every
// plug-in instance. Each operation holds the cache's lock for itself only. The cache owns every
// bitmap and destroys them when the library is unloaded; nothing is removed before that.
#include <cstdint>

class KitBitmap;

// Any thread. The bitmap of the first record with that id, or null.
KitBitmap* BitmapCacheFind(int32_t resourceId);
// Any thread. Appends a record without looking for an existing one; takes ownership.
void BitmapCacheAdd(KitBitmap* bitmap, int32_t resourceId);
// Number of records, for diagnostics and tests.
int32_t BitmapCacheCount();
