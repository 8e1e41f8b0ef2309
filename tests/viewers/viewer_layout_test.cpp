// The curve viewer and its point editor as a person sees them: controls
// inside their parents, no overlaps, captions that fit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/LayoutChecks.h"
#include "viewers/EditChart.h"
#include "viewers/Gshow.h"

namespace {

TEST(ViewerLayout, CurveViewerFitsItsControls)
{
    TGview view(nullptr);
    // The longest captions the producers give the readout.
    view.SetReadoutCaptions("Ydata", "Frequency (Hz)", "|Z| (ohm)");
    EXPECT_EQ(layout_checks::OutsideParent(&view), std::vector<std::string>{});
    EXPECT_EQ(layout_checks::Overlaps(&view), std::vector<std::string>{});
    EXPECT_EQ(layout_checks::CaptionsThatDoNotFitOnAnyPage(&view), std::vector<std::string>{});
}

TEST(ViewerLayout, PointEditorFitsItsControls)
{
    TGview view(nullptr);
    TEditPoint editor(&view, view.Points(), 0);
    EXPECT_EQ(editor.ClientWidth(), 423);
    EXPECT_EQ(editor.ClientHeight(), 215);
    EXPECT_EQ(editor.Caption(), "View/Edit Point");
    EXPECT_EQ(layout_checks::OutsideParent(&editor), std::vector<std::string>{});
    EXPECT_EQ(layout_checks::Overlaps(&editor), std::vector<std::string>{});
    EXPECT_EQ(layout_checks::CaptionsThatDoNotFitOnAnyPage(&editor), std::vector<std::string>{});
}

}  // namespace
