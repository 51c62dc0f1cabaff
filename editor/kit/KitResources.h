#pragma once
// PNG images stored with the plug-in's own module.
#include "KitBitmap.h"

#include <cstddef>

// The PNG resource resourceId decoded into a new bitmap owned by the caller, or null when there
// is no such resource or it does not decode.
// Windows: the resource of type "PNG" with that integer id in module (the HMODULE/HINSTANCE of
// the plug-in DLL; null would search the host's executable instead).
// Elsewhere: the image registered with KitRegisterEmbeddedResource; module is ignored.
KitBitmap* KitLoadPngResource(void* module, int resourceId);
// The width and height in the header of the same PNG resource, read without decoding a pixel;
// false when there is no such resource or its header does not read (see KitReadPngSize).
bool KitReadPngResourceSize(void* module, int resourceId, int32_t* width, int32_t* height);

// Registers size bytes at data as the embedded resource resourceId, replacing an earlier
// registration of the same id. The bytes are not copied: they must stay valid as long as the
// process may load them (static arrays compiled into the library). Thread-safe; meant for
// start-up, and safe from static initialisers of other files.
void KitRegisterEmbeddedResource(int resourceId, const void* data, size_t size);

// The bytes registered for resourceId; false when none are.
bool KitFindEmbeddedResource(int resourceId, const void** data, size_t* size);
