#pragma once
// Font faces and sizes of the class library on this platform.
//
// The window layouts were designed for the class library's faces ("MS Sans
// Serif" 8 points at 96 pixels per inch, "Arial", "MS Serif", "Courier
// New", ...), which Linux does not have; a generic sans face is wider, and
// captions no longer fit their controls. Each such face is drawn with the
// metric-compatible Liberation face of the same kind (package
// fonts-liberation2), and every size is points at 96 pixels per inch,
// whatever the screen reports, for controls as for canvases.
#include "vcl/SysTypes.h"

#include <QString>

namespace vcl_fonts {

// The face every control and canvas starts with, and its size in points.
inline constexpr const char* DefaultFaceName = "MS Sans Serif";
inline constexpr int DefaultPointSize = 8;
inline constexpr int PixelsPerInch = 96;

// The installed family drawn for a face name: the class library's faces map
// to Liberation Sans, Liberation Serif or Liberation Mono (matched without
// case); any other name is used as it is.
QString ScreenFamily(const String& name);

// Points to pixels and back at 96 pixels per inch, rounded half up; a
// round trip gives the same points.
int PointsToPixels(int points);
int PixelsToPoints(int pixels);

// Makes the default face at the default size the application's font, once
// (GUI thread; after the application object exists). Controls call it when
// they are made, so every window starts with it.
void UseDefaultApplicationFont();

}  // namespace vcl_fonts
