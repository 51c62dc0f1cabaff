#pragma once
// How the window layers read the scale of the screen from what the system says about it. Pure
// functions; any thread.
#include <cstdint>

// A screen's DPI as a scale: 96 DPI is 1x, 144 is 1.5x, 192 is 2x. 0 (none) for no DPI.
double ScaleForDpi(double dpi);

// The scale an X11 desktop asks of its programs: the font DPI of the X resources ("Xft.dpi:
// 192" gives 2x, 144 gives 1.5x), or, when that is missing, the whole-number factor of
// GDK_SCALE. `resources` is the server's resource string and `gdkScale` the variable's value;
// either may be null. 0 when neither gives a factor.
double ScaleFromX11Settings(const char* resources, const char* gdkScale);
