// Calibration with a known signal on a real X server: the loopback plays a
// 1000 Hz sine of peak 16383 at 40960 Hz, the settings window's calibration
// page is given 1.0 V peak to peak and measures; the page reads "49.997%" with
// every caption whole, and a click on "Apply calibration settings" turns the
// readouts to volts peak to peak. With KORVELLE_SHOT_DIR set, the page's
// picture is saved.
#include <cmath>
#include <cstdlib>
#include <vector>

#include <QDir>
#include <QTest>

#include "gui/GuiFixture.h"
#include "vcl/SysUtils.h"

namespace {

class CalibrationOnX11 : public GuiFixture {
protected:
    static void Shot(QWidget* window, const char* name)
    {
        if (const char* dir = std::getenv("KORVELLE_SHOT_DIR"))
            window->grab().save(QDir(dir).filePath(name));
    }
};

TEST_F(CalibrationOnX11, AKnownSineCalibratesAndTheReadoutsTurnToVolts)
{
    ShowMainWindow();
    ASSERT_EQ(Form1->SamplingRate, 40960);
    ASSERT_EQ(Form1->FftSize, 4096);
    Form1->Channels->SetItemIndex(1);
    Form1->ChannelsChange(Form1->Channels);
    // One loop of 1024 frames holds exactly 25 periods and reaches +-16383.
    std::vector<std::int16_t> frames(2 * 1024);
    for (int i = 0; i < 1024; ++i) {
        const double v = 16383.0 * std::sin(2 * M_PI * 1000.0 * i / 40960.0);
        frames[2 * i] = frames[2 * i + 1] = static_cast<std::int16_t>(std::lround(v));
    }
    Form1->OutVolume->SetPosition(100);  // the loopback passes the samples as played
    player_.Play(std::move(frames), 40960);

    Setting->Show();
    Setting->PageControl1->SetActivePage(Setting->TabSheet2);
    QWidget* settings = Setting->Widget()->window();
    ASSERT_TRUE(ServeUntil([settings] { return settings->windowHandle() && settings->windowHandle()->isExposed(); }));
    Settle();

    Setting->Edit1->SetText("1.0");
    QTest::mouseClick(Setting->Button5->Widget(), Qt::LeftButton);
    ASSERT_TRUE(Form1->Capturing);
    // The test ends the measurement itself, not the clock of the room.
    Setting->Timer1->SetInterval(3600000);
    Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints) * 3);
    ASSERT_TRUE(ServeUntil([] { return Form1->CalBlockCount >= 3; }));
    Setting->Timer1Timer(Setting->Timer1);
    Settle();
    EXPECT_EQ(Setting->Label4->Caption(), "49.997%");
    EXPECT_FALSE(Form1->Capturing);
    gui_checks::ExpectCaptionsFit(Setting->TabSheet2->Widget());
    Shot(settings, "calibration-page.png");

    // On the box itself: the control is wider than its caption.
    QWidget* cal = Setting->Cal->Widget();
    QTest::mouseClick(cal, Qt::LeftButton, {}, QPoint(8, cal->height() / 2));
    Settle();
    ASSERT_TRUE(Setting->Cal->Checked());
    EXPECT_EQ(Form1->ReadoutUnit, "Vpp");

    // The measurement gave the capture back as it found it: off, and "On"
    // starts it again.
    EXPECT_EQ(Form1->OnButton->Caption(), "On");
    EXPECT_FALSE(Form1->OnButton->Down());
    Shot(Window(), "calibration-after-measure.png");
    // Mode "B": channel B's values beside its ruler.
    if (!Form1->ValuesR->Checked())
        QTest::mouseClick(Form1->ValuesR->Widget(), Qt::LeftButton, {},
                          QPoint(8, Form1->ValuesR->Widget()->height() / 2));
    ASSERT_TRUE(Form1->ValuesR->Checked());
    QTest::mouseClick(Form1->OnButton->Widget(), Qt::LeftButton);
    Settle();
    ASSERT_TRUE(Form1->Capturing);
    EXPECT_EQ(Form1->OnButton->Caption(), "Off");
    Capture(3);
    EXPECT_GE(Blocks(), 3u);
    EXPECT_TRUE(Form1->Capturing);
    EXPECT_EQ(Form1->Label36->Caption(), "Peak to peak (V)");
    extended pp = 0;
    ASSERT_TRUE(TryStrToFloat(Form1->PpR->Caption(), pp)) << Form1->PpR->Caption();
    EXPECT_NEAR(double(pp), 1.0, 1e-3);
    Shot(Window(), "calibration-on-after-measure.png");
    Press();
    EXPECT_FALSE(Form1->Capturing);
}

// "Off" on the main window during a measurement ends it without a result;
// the next "On" captures and goes on capturing in the user's mode.
TEST_F(CalibrationOnX11, OffDuringTheMeasurementThenOnCaptures)
{
    ShowMainWindow();
    Form1->Channels->SetItemIndex(1);
    Form1->ChannelsChange(Form1->Channels);
    Form1->OutVolume->SetPosition(100);
    PlaySine(1000, 16383, 40960);
    Setting->Show();
    Setting->PageControl1->SetActivePage(Setting->TabSheet2);
    QWidget* settings = Setting->Widget()->window();
    ASSERT_TRUE(ServeUntil([settings] { return settings->windowHandle() && settings->windowHandle()->isExposed(); }));
    Settle();

    QTest::mouseClick(Setting->Button5->Widget(), Qt::LeftButton);
    ASSERT_TRUE(Setting->Timer1->Enabled());
    Setting->Timer1->SetInterval(3600000);
    Capture(1);
    EXPECT_EQ(Form1->OnButton->Caption(), "Off");
    QTest::mouseClick(Form1->OnButton->Widget(), Qt::LeftButton);
    Settle();
    EXPECT_FALSE(Form1->Capturing);
    EXPECT_FALSE(Setting->Timer1->Enabled());
    EXPECT_EQ(Form1->ChannelMode, 1);
    EXPECT_TRUE(Setting->Button5->Widget()->isEnabled());
    EXPECT_EQ(Form1->OnButton->Caption(), "On");
    EXPECT_FALSE(Form1->OnButton->Down());

    QTest::mouseClick(Form1->OnButton->Widget(), Qt::LeftButton);
    Settle();
    ASSERT_TRUE(Form1->Capturing);
    EXPECT_TRUE(Form1->OnButton->Down());
    Capture(3);
    EXPECT_TRUE(Form1->Capturing);
    EXPECT_EQ(Form1->ChannelMode, 1);
    Shot(Window(), "calibration-off-then-on.png");
    Press();
}

}  // namespace
