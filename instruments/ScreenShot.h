#pragma once
// The main window's screen shot of a panel, as the instruments ask for it:
// the panel's picture in a new screen-shot viewer and in a file of the
// folder "ScreenShot", named after the kind and the time of day.
#include "vcl/Controls.h"
#include "vcl/SysTypes.h"

void SaveScreenShot(const String& kind, TControl* panel);
