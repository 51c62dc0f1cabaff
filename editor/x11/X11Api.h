#pragma once
// The one place the X11 layer includes Xlib. Include it after every other header: Xlib defines
// Bool and Status as macros, which would rename ParamKind::Bool and anything else so named; they
// are undefined here, and the layer writes int where Xlib means them.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#undef Bool
#undef Status
