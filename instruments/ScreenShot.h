#pragma once
// The main window's screenshot of a panel, as the instruments ask for it.
// The screenshot viewer and its file come with the captured-data viewers;
// until then a request is remembered, so that the menu items that ask for
// one can be checked.
#include <cstdint>

#include "vcl/Controls.h"
#include "vcl/SysTypes.h"

// Copies the panel's screen area into a new screenshot viewer and saves it
// under "\ScreenShot", named after the kind and the time of day.
void SaveScreenShot(const String& kind, TControl* panel);

// The last request (kind empty and panel null before the first) and the
// number of requests so far.
struct ScreenShotRequest {
    String kind;
    const TControl* panel = nullptr;
    std::int32_t count = 0;
};
const ScreenShotRequest& LastScreenShotRequest();
