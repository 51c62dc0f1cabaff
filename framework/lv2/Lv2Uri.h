#pragma once
// The plug-in's LV2 URI, fixed by the build under the maker's web address. The running plug-in
// and the bundle's Turtle files take it from this one definition.
const char* Lv2PluginUri();
