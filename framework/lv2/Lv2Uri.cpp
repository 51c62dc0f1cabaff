/*
 * Turns the build's URI macro into a function callers can link.
 */
#include "Lv2Uri.h"

#ifndef GRAVLEN_LV2_URI
#error "GRAVLEN_LV2_URI must name the plug-in's URI"
#endif

const char* Lv2PluginUri()
{
    return GRAVLEN_LV2_URI;
}
