#pragma once
// Geometry checks for window layouts: every shown control lies inside its
// parent's client area, and no two shown siblings overlap. Each check walks
// the control tree below a container and returns one line per fault, so a
// test can print them all at once.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "vcl/Controls.h"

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

}  // namespace layout_checks
