// The compensation editor's layout: names, captions and hidden test
// controls as designed, nothing outside its parent or overlapping in either
// height, and every caption fits.
#include <gtest/gtest.h>

#include <memory>

#include "forms/CompensationLayout.h"
#include "forms/LayoutChecks.h"

// The form has no owner, so the unique_ptr is what deletes it. The values as built are read before
// the first Show, and the geometry is then checked once per height.
TEST(CompensationLayout, DesignedControlsFitInBothHeights)
{
    auto form = std::make_unique<TSCompLayout>(nullptr);
    EXPECT_EQ(form->Caption(), "Spectrum Compensation (2.1)");
    EXPECT_EQ(form->Height(), TSCompLayout::ShortHeight);
    EXPECT_EQ(form->PesoL->Items()->Count(), 4);
    // The trailing blank belongs to the item's text; the comparison is exact.
    EXPECT_EQ(form->PesoL->Items()->Strings(1), "A ");
    EXPECT_EQ(form->Spline->Items()->Strings(1), "Linear");
    EXPECT_FALSE(form->Button4->Enabled());
    EXPECT_FALSE(form->CheckBox3->Enabled());
    EXPECT_FALSE(form->Edit5->Visible());
    EXPECT_FALSE(form->Button9->Visible());
    EXPECT_EQ(form->Chart1->Title()->Caption(), "Frequency response");
    EXPECT_TRUE(form->Chart1->BottomAxis()->Logarithmic());
    EXPECT_EQ(form->Chart1->LeftAxis()->Minimum(), -20);
    EXPECT_EQ(form->Chart1->LeftAxis()->Maximum(), 20);
    EXPECT_EQ(form->ValueListEditor1->TitleCaption(0), "Freq. (Hz)");

    // OutsideParent and Overlaps look at shown controls only, so the panel's visibility is set to
    // match each height before the window is shown. In the short pass the hidden panel is left out
    // of both.
    for (int height : {TSCompLayout::ShortHeight, TSCompLayout::TallHeight}) {
        form->PanelEdit->SetVisible(height == TSCompLayout::TallHeight);
        form->SetHeight(height);
        form->Show();
        EXPECT_TRUE(layout_checks::OutsideParent(form.get()).empty())
            << height << ::testing::PrintToString(layout_checks::OutsideParent(form.get()));
        EXPECT_TRUE(layout_checks::Overlaps(form.get()).empty())
            << height << ::testing::PrintToString(layout_checks::Overlaps(form.get()));
        // Unlike the two checks above, this one also measures hidden controls, so Edit5 and
        // Button9 are not exempt.
        const auto clipped = layout_checks::CaptionsThatDoNotFit(form.get());
        EXPECT_TRUE(clipped.empty()) << ::testing::PrintToString(clipped);
        form->Hide();
    }
}
