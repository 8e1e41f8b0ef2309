/*
 * Turns two configuration entries into window bounds on the screens present now.
 * PlaceDetachedWindows reads the work areas once, works out a first place for both windows on the
 * front area, then handles each form in turn: a saved place goes through FitOntoScreens, an
 * unsaved one takes its first place. The helpers only compute rectangles; the forms change in
 * PlaceDetachedWindows alone.
 */
#include "settings/DetachedPlaces.h"

#include <algorithm>

namespace {

// Space between the two windows side by side, and the vertical step between
// them when they do not fit side by side (about a caption bar).
constexpr int Gap = 8;
constexpr int Step = 32;

// The right and bottom edges are excluded, so a point on the border of two adjoining screens
// belongs to one: with Left 0 and Width 1920, x 1919 is inside and 1920 is not.
bool Holds(const TWorkArea& a, int x, int y)
{
    return x >= a.Left && x < a.Left + a.Width && y >= a.Top && y < a.Top + a.Height;
}

}  // namespace

bool DetachedPlaceSaved(const TDetachedPlace& place)
{
    // A corner of 0, 0 counts as saved only with poDesigned; under another mode it is
    // indistinguishable from the default.
    return place.Mode == poDesigned || place.Rect.Left != 0 || place.Rect.Top != 0;
}

TDetachedFirstPlaces FirstDetachedPlaces(const TWorkArea& area, TWindowRect scope, TWindowRect spectrum)
{
    scope = FitIntoWorkArea(scope, scope, area, 0, 0);
    spectrum = FitIntoWorkArea(spectrum, spectrum, area, 0, 0);
    const int tallest = std::max(scope.Height, spectrum.Height);
    const int pairWidth = scope.Width + Gap + spectrum.Width;
    const int top = area.Top + std::max(0, (area.Height - tallest) / 2);
    if (pairWidth <= area.Width) {
        // With an area 1920 wide at 0 and windows of 800 and 600, the pair takes 1408, so the
        // scope starts at 256 and the spectrum at 1064.
        scope.Left = area.Left + (area.Width - pairWidth) / 2;
        spectrum.Left = scope.Left + scope.Width + Gap;
        scope.Top = spectrum.Top = top;
    } else {
        scope.Left = area.Left;
        spectrum.Left = area.Left + std::max(0, area.Width - spectrum.Width);
        // Half a step up here and a whole one down below straddle the centred top: 200 gives 184
        // and 216.
        scope.Top = std::max(area.Top, top - Step / 2);
        spectrum.Top = scope.Top + Step;
    }
    // Both stay inside the area (a screen too small for them keeps them at
    // its top or left edge).
    return {FitIntoWorkArea(scope, scope, area, 0, 0), FitIntoWorkArea(spectrum, spectrum, area, 0, 0)};
}

TWindowRect FitOntoScreens(TWindowRect saved, TWindowRect current, const std::vector<TWorkArea>& areas,
                           int minWidth, int minHeight)
{
    if (areas.empty())
        return FitIntoWorkArea(saved, current, TWorkArea{}, minWidth, minHeight);
    const int width = saved.Width > 0 ? saved.Width : current.Width;
    const int height = saved.Height > 0 ? saved.Height : current.Height;
    // The centre decides, not the corner, so a window hanging partly over an edge stays with the
    // screen showing its middle.
    const int x = saved.Left + width / 2;
    const int y = saved.Top + height / 2;
    const auto home = std::find_if(areas.begin(), areas.end(), [&](const TWorkArea& a) { return Holds(a, x, y); });
    return FitIntoWorkArea(saved, current, home != areas.end() ? *home : areas.front(), minWidth, minHeight);
}

void PlaceDetachedWindows(TForm* scope, TDetachedPlace scopePlace, TForm* spectrum, TDetachedPlace spectrumPlace)
{
    const std::vector<TWorkArea> areas = ScreenWorkAreas();
    const TWorkArea primary = areas.empty() ? TWorkArea{} : areas.front();
    const TDetachedFirstPlaces first = FirstDetachedPlaces(primary, scopePlace.Rect, spectrumPlace.Rect);
    auto place = [&areas](TForm* form, const TDetachedPlace& p, const TWindowRect& firstPlace) {
        // A missing form is skipped, yet its rectangle has already shaped the other window's first
        // place.
        if (!form)
            return;
        const TWindowRect current{form->Left(), form->Top(), form->Width(), form->Height()};
        const TWindowRect r = DetachedPlaceSaved(p) ? FitOntoScreens(p.Rect, current, areas,
                                                                     form->Constraints()->MinWidth(),
                                                                     form->Constraints()->MinHeight())
                                                    : firstPlace;
        form->SetPosition(poDesigned);
        form->SetBounds(r.Left, r.Top, r.Width, r.Height);
    };
    place(scope, scopePlace, first.Scope);
    place(spectrum, spectrumPlace, first.Spectrum);
}
