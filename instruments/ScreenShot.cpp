#include "instruments/ScreenShot.h"

namespace {

ScreenShotRequest LastRequest;

}  // namespace

void SaveScreenShot(const String& kind, TControl* panel)
{
    LastRequest.kind = kind;
    LastRequest.panel = panel;
    ++LastRequest.count;
}

const ScreenShotRequest& LastScreenShotRequest()
{
    return LastRequest;
}
