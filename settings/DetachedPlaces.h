#pragma once
// Where the detached scope and spectrum windows open. The configuration
// keeps a placement mode and a top-left corner for each; its defaults
// (centred on the screen, corner 0, 0) would put both windows on the same
// spot, so a window with nothing saved gets a first place of its own, beside
// the other one. A saved corner wins, brought onto a screen when it lies
// off every one.
#include <vector>

#include "settings/ConfigFile.h"
#include "vcl/Forms.h"

struct TDetachedPlace {
    TWindowRect Rect;
    int Mode = poScreenCenter;  // the class library's placement ordinal
};

// True when the configuration placed the window itself: a designed
// placement, or any corner other than the default 0, 0.
bool DetachedPlaceSaved(const TDetachedPlace& place);

// First places for both windows in a work area: side by side and centred
// as a pair when they fit next to each other, otherwise the scope at the
// left edge and the spectrum at the right edge, a caption height apart.
struct TDetachedFirstPlaces {
    TWindowRect Scope, Spectrum;
};
TDetachedFirstPlaces FirstDetachedPlaces(const TWorkArea& area, TWindowRect scope, TWindowRect spectrum);

// A saved rectangle fitted onto the screen that holds its centre, or onto
// the first (primary) screen when none does.
TWindowRect FitOntoScreens(TWindowRect saved, TWindowRect current, const std::vector<TWorkArea>& areas,
                           int minWidth, int minHeight);

// Places both windows from their configuration entries on this desktop's
// screens. Every window ends up with a designed placement, so that the
// place it gets is the one it shows at and the one the next save records.
void PlaceDetachedWindows(TForm* scope, TDetachedPlace scopePlace, TForm* spectrum, TDetachedPlace spectrumPlace);
