// The tare edits of the settings window: they show the stored tare with
// four decimals, so applying one that the user did not change keeps the
// tare's full value; a changed text is taken as typed, and the meter's
// label follows.
#include <gtest/gtest.h>

#include <string>

#include "impedance/RLCmeter1.h"
#include "impedance/Tare.h"
#include "mainwindow/CaptureFixture.h"
#include "settings/Settings.h"

namespace {

using TareApply = CaptureFixture;

struct TareRow {
    const char* edit;
    extended Range::*tare;
    void (TSetting::*apply)(TObject*);
    const char* button;
};

const TareRow Rows[] = {
    {"Edit28", &Range::TareL, &TSetting::Button52Click, "Button52"},
    {"Edit29", &Range::TareC, &TSetting::Button53Click, "Button53"},
    {"Edit30", &Range::TareR, &TSetting::Button54Click, "Button54"},
    {"Edit39", &Range::TareZ, &TSetting::Button57Click, "Button57"},
};

TEST_F(TareApply, AnUnchangedEditKeepsTheFullTareAndATypedOneIsTaken)
{
    ASSERT_NE(Impedance1, nullptr);
    constexpr extended Full = 469.9567771522598L;
    for (const TareRow& row : Rows) {
        SCOPED_TRACE(row.edit);
        auto* edit = dynamic_cast<TEdit*>(Setting->FindComponent(row.edit));
        auto* button = dynamic_cast<TButton*>(Setting->FindComponent(row.button));
        ASSERT_NE(edit, nullptr);
        ASSERT_NE(button, nullptr);
        // As the meter's "Zero" and the configuration load leave it.
        ZrlcData.*row.tare = Full;
        edit->SetText(FixedText(Full, 4));
        EXPECT_EQ(edit->Text(), "469.9568");
        EXPECT_TRUE(button->Enabled());
        (Setting->*row.apply)(button);
        EXPECT_EQ(ZrlcData.*row.tare, Full);
        EXPECT_FALSE(button->Enabled());

        edit->SetText("12.25");
        (Setting->*row.apply)(button);
        EXPECT_EQ(ZrlcData.*row.tare, 12.25L);
        ZrlcData.*row.tare = 0;
    }
}

TEST_F(TareApply, TheMeterLabelShowsTheAppliedTareOfItsQuantity)
{
    Impedance1->Type->SetItemIndex(0);  // |Z|
    Setting->Edit39->SetText("3.5");
    Setting->Button57Click(Setting->Button57);
    EXPECT_EQ(ZrlcData.TareZ, 3.5L);
    EXPECT_EQ(Impedance1->Label9->Caption(), "T=3.5Ohm");
    Setting->Edit39->SetText("0");
    Setting->Button57Click(Setting->Button57);
    EXPECT_EQ(Impedance1->Label9->Caption(), "T=0Ohm");
}

}  // namespace
