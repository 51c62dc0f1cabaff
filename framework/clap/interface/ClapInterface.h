#pragma once
// Everything of our CLAP declarations in one include.
#include "ClapCore.h"
#include "ClapEvents.h"
#include "ClapExtensions.h"
#include "ClapPresetDiscovery.h"
