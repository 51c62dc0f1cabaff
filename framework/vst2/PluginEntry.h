#pragma once
// What the exported entry points do, kept apart from the exports themselves so that it can be
// linked into tests without a function named main.
#include "VstInterface.h"

#include <mutex>

// The process-wide creation lock (EffectCreationLock), created on first use and destroyed at
// process exit. It serialises plug-in creation across threads, instances and formats; it is not
// the plug-in lock.
std::mutex& EntryLock();

// Creates one plug-in for the host (CreateEffectForHost: the effect, its undefined presets filled),
// makes numPrograms at least 1 and returns the record, or null when creation failed. Any
// thread; holds EntryLock() for the whole call.
AEffect* CreatePluginForHost(audioMasterCallback hostCallback);
