#pragma once
// Geometry checks for window layouts: every shown control lies inside its
// parent's client area, no two shown siblings overlap, and every caption
// fits its control in the control's font. Each check walks
// the control tree below a container and returns one line per fault, so a
// test can print them all at once.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "vcl/Controls.h"
#include "vcl/Forms.h"

namespace layout_checks {

// "Parent.Child" (the component names), for messages.
std::string PathOf(const TControl* control);

// Controls whose Visible flag is set (and whose parents are shown) that
// reach outside their parent's client rectangle. Pages of a page control
// are placed by the page control and not checked themselves; their contents
// are.
std::vector<std::string> OutsideParent(const TWinControl* root);

// Pairs of siblings, both shown, whose rectangles share at least one pixel.
// Pages of one page control are not siblings in this sense. allowed names
// pairs (component names, either order) that are stacked on purpose.
std::vector<std::string> Overlaps(const TWinControl* root,
                                  const std::set<std::pair<std::string, std::string>>& allowed = {});

// Every control below root, depth first, in creation order.
std::vector<TControl*> AllControls(const TWinControl* root);

// Controls below root, shown or not, whose caption is wider (or taller) than
// the room its control gives it in the control's own font: labels (a
// word-wrapped one must fit its lines in its height), check boxes and radio
// buttons after their indicator, the items of radio groups, group-box
// titles, push and tool buttons inside their frame, and panel captions. The
// room comes from the widget's style, so what is reported is what a person
// sees cut off. Radio-group items are placed when their group is laid out:
// show the window (and visit the pages) first.
std::vector<std::string> CaptionsThatDoNotFit(const TWinControl* root);

// CaptionsThatDoNotFit for a whole window as a person can see it: shows the
// window, visits every page of every page control (a page lays its contents
// out when shown), gathers each fault once, and hides the window again.
std::vector<std::string> CaptionsThatDoNotFitOnAnyPage(TForm* form);

}  // namespace layout_checks
