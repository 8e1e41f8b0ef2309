// The generator window's layout: its pages and captions, and geometry
// (inside the parent, no overlaps) on every page.
#include <gtest/gtest.h>

#include <memory>

#include "forms/GenFunLayout.h"
#include "forms/LayoutChecks.h"

// Builds one generator window, checks its fixed captions, list entries and idle timer, then shows
// it and walks its eight pages. On each page it compares the active tab's caption with the
// expected one and asks the layout checks for faults, expecting two empty lists.
TEST(GenFunLayout, PagesCaptionsAndGeometry)
{
    std::unique_ptr<TGenFunLayout> g(NewForm<TGenFunLayout>(nullptr));
    EXPECT_EQ(g->Caption(), "Waveform Generator");
    // Fatal, because the loop below indexes both the pages and the eight-entry caption array.
    ASSERT_EQ(g->PageControl1->PageCount(), 8);
    const char* pages[8] = {"Main", "Custom Function", "General setup", "Pulse",
                            "Sweep", "Triangle/Sawtooth", "Noise", "File"};
    EXPECT_EQ(g->GroupBox5->Caption(), "Left(A) channel");
    EXPECT_EQ(g->GroupBox8->Caption(), "Phase (added to right chan)");
    EXPECT_EQ(g->WaveLEFT->Items()->Count(), 12);
    EXPECT_EQ(g->WaveLEFT->Items()->Strings(11), "DC negative");
    EXPECT_EQ(g->Buff->Items()->Strings(9), "32767");
    EXPECT_EQ(g->NumOfBuff->Items()->Strings(11), "32");
    EXPECT_EQ(g->GroupBox15->Caption(), "Parameters %fs  (range \u00b1 50%) ");
    EXPECT_FALSE(g->Timer1->Enabled());
    EXPECT_EQ(g->Timer1->Interval(), 500u);
    g->SetVisible(true);
    for (int i = 0; i < 8; ++i) {
        // Geometry is measured page by page, with the page current and the window visible.
        g->PageControl1->SetActivePageIndex(i);
        EXPECT_EQ(g->PageControl1->ActivePage()->Caption(), pages[i]);
        EXPECT_EQ(layout_checks::OutsideParent(g.get()), std::vector<std::string>{}) << pages[i];
        EXPECT_EQ(layout_checks::Overlaps(g.get()), std::vector<std::string>{}) << pages[i];
    }
}
