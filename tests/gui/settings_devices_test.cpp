// The settings window's device page and filter page on a real X server:
// "Detect standard" and "Detect with oversampling" on the loopback, and the
// filter plot redrawn by a filter choice.
// With KORVELLE_SHOT_DIR set, the pages' pictures are saved there.
#include <QDir>

#include "gui/GuiFixture.h"
#include "vcl/Chart.h"

namespace {

class SettingsDevicesOnX11 : public GuiFixture {
protected:
    static void Shot(const char* name)
    {
        if (const char* dir = std::getenv("KORVELLE_SHOT_DIR"))
            Setting->Widget()->window()->grab().save(QDir(dir).filePath(name));
    }
    static std::string LastRate()
    {
        const TStrings& items = *Setting->ComboBox1->Items();
        return items.Count() ? items[items.Count() - 1] : std::string();
    }
    // Pixels of the chart in a colour (channel A's curve is lime).
    static int PixelsOf(QRgb colour)
    {
        const QImage image = Grab(Setting->Chart1);
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
        return n;
    }
};

TEST_F(SettingsDevicesOnX11, DetectionReportsTheLoopback)
{
    ShowMainWindow();
    Setting->Show();
    Setting->PageControl1->SetActivePage(Setting->TabSheet3);
    Settle();

    Setting->Button21Click(Setting->Button21);
    Settle();
    EXPECT_TRUE(Setting->Visible());
    ASSERT_EQ(Setting->Memo1->Lines()->Count(), 9);
    EXPECT_EQ((*Setting->Memo1->Lines())[7], "192k   Yes    Yes    Yes    Yes");
    EXPECT_EQ((*Setting->Memo1->Lines())[8], "24 bit : Yes");
    EXPECT_EQ(Setting->Label45->Caption(), "Oversampling not tested.");
    EXPECT_EQ(LastRate(), "192000");
    EXPECT_TRUE(Setting->ventiquattro->Enabled());
    Shot("settings-detect-standard.png");

    Setting->Button38Click(Setting->Button38);
    Settle();
    EXPECT_EQ(Setting->Label45->Caption(), "Oversampling allowed.");
    EXPECT_EQ(LastRate(), "382000");
    EXPECT_EQ((*Setting->ComboBox1->Items())[0], "8000");
    Shot("settings-detect-oversampling.png");
}

TEST_F(SettingsDevicesOnX11, FilterChoiceRedrawsThePlot)
{
    ShowMainWindow();
    Setting->Show();
    Setting->PageControl1->SetActivePage(Setting->TabSheet5);
    Setting->SmoothLoc->SetItemIndex(0);
    Setting->FiltA->SetItemIndex(0);
    Settle();
    const double flat = Setting->Series1->YValue(100);
    EXPECT_NEAR(flat, 0.0, 1e-9);

    Setting->Edit3->SetText("2000");
    Setting->Button8Click(Setting->Button8);
    Setting->FiltA->SetItemIndex(1);  // "FIR Low Pass" at 2000 Hz
    Settle();
    const int high = Setting->Series1->Count() - 10;
    EXPECT_LT(Setting->Series1->YValue(high), -20.0);
    EXPECT_GT(PixelsOf(qRgb(0, 255, 0)), 0);
    Shot("settings-filters-lowpass.png");
}

}  // namespace
