// The settings window's device page and filter page on a real X server:
// "Detect standard" and "Detect with oversampling" on the loopback, the
// device-selection dialog of an older system with several boards, the
// generator's output device list, and the filter plot redrawn by a filter
// choice.
// With KORVELLE_SHOT_DIR set, the pages' pictures are saved there.
#include <QDir>

#include "generator/GenFun.h"
#include "gui/GuiFixture.h"
#include "mainwindow/BoardSelect.h"
#include "mainwindow/DeviceQueries.h"
#include "vcl/Chart.h"

namespace {

// Each test opens the main window first, then calls the settings window's click handlers directly
// and runs Settle before it reads the captions, lists and series they leave behind. The helpers
// work on the global Setting, so they can be used only while that window exists. The dialog test
// also swaps in a stub for the sound device queries, which is process-wide state and has to be put
// back before the stub goes out of scope.
class SettingsDevicesOnX11 : public GuiFixture {
protected:
    static void Shot(const char* name)
    {
        if (const char* dir = std::getenv("KORVELLE_SHOT_DIR"))
            Setting->Widget()->window()->grab().save(QDir(dir).filePath(name));
    }
    static std::string LastRate()
    {
        // An empty list yields an empty string, so a failed detection shows up as a plain mismatch
        // instead of an index of -1.
        const TStrings& items = *Setting->ComboBox1->Items();
        return items.Count() ? items[items.Count() - 1] : std::string();
    }
    // Pixels of the chart in a colour (channel A's curve is lime).
    static int PixelsOf(QRgb colour)
    {
        const QImage image = Grab(Setting->Chart1);
        int n = 0;
        // Masking with 0xFFFFFF drops the alpha byte, so only red, green and blue are compared.
        // The match is exact: a blended shade at a curve's edge is not counted.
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
    // Fatal on purpose: the next checks index entries 7 and 8, and 8 is the last valid index of
    // nine lines.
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

// Three boards of each kind, the first the loopback; every format taken.
class ThreeBoards final : public SoundDeviceQueries {
public:
    MMRESULT Capabilities(bool, UINT, DWORD* f) override
    {
        *f = 0xFFFF;
        return MMSYSERR_NOERROR;
    }
    MMRESULT Query(bool, UINT, const WAVEFORMATEX*) override { return MMSYSERR_NOERROR; }
    UINT Devices(bool) override { return 3; }
    String DeviceName(bool input, UINT id) override
    {
        if (id == 0)
            return "Korvelle Loopback";
        return std::string(input ? "Line input of board " : "Speaker output of board ") + std::to_string(id);
    }
};

TEST_F(SettingsDevicesOnX11, AnOlderSystemWithSeveralBoardsChoosesThemInTheDialog)
{
    ShowMainWindow();
    std::filesystem::remove(folder_ / "korvelle.INI");
    ThreeBoards boards;
    // The stub is a local passed by pointer. Only non-fatal EXPECTs stand between here and the
    // reset to nullptr, so a failed check cannot leave the test early with the pointer still set.
    SetSoundDeviceQueries(&boards);
    Form1->OsFamily = 1;
    bool seen = false;
    // Queued before the detection handler is called, so that it can run while that handler has the
    // dialog open. If no dialog exists when it runs, it returns with seen still false and the
    // check after the handler fails.
    gui::Post([&] {
        if (SelBoard == nullptr)
            return;
        QWindow* handle = SelBoard->Widget()->window()->windowHandle();
        EXPECT_TRUE(ServeUntil([handle] { return handle && handle->isExposed(); }));
        Settle();
        seen = true;
        EXPECT_EQ(SelBoard->Caption(), "Input device selection");
        EXPECT_EQ(SelBoard->ComboBox1->Items()->Count(), 4);
        gui_checks::ExpectCaptionsFit(SelBoard->Widget());
        if (const char* dir = std::getenv("KORVELLE_SHOT_DIR"))
            SelBoard->Widget()->window()->grab().save(QDir(dir).filePath("device-selection-dialog.png"));
        // The three boards give four entries, so the names sit one place after their ids: entry 2
        // is the input with id 1, "Line input of board 1", and entry 3 the output with id 2.
        // InputDevice and OutputDevice are then expected to hold the entry numbers 2 and 3, not
        // the ids.
        SelBoard->ComboBox1->SetItemIndex(2);
        SelBoard->ComboBox2->SetItemIndex(3);
        SelBoard->Button1->Click();
    });
    Setting->Button21Click(Setting->Button21);
    Settle();
    SetSoundDeviceQueries(nullptr);
    EXPECT_TRUE(seen);
    EXPECT_EQ(Form1->InputDevice, 2);
    EXPECT_EQ(Form1->OutputDevice, 3);
    EXPECT_EQ(Setting->ComboBox4->Text(), "Line input of board 1");
    EXPECT_EQ(Setting->ComboBox10->Text(), "Speaker output of board 2");
    Setting->PageControl1->SetActivePage(Setting->TabSheet3);
    Settle();
    Shot("settings-devices-older-system.png");

    // The generator offers the same output devices, the chosen one shown.
    ASSERT_NE(GenFun, nullptr);
    GenFun->Show();
    GenFun->PageControl1->SetActivePage(GenFun->TabSetup);
    Settle();
    EXPECT_EQ(GenFun->OutputDeviceList->Text(), "Speaker output of board 2");
    EXPECT_EQ(GenFun->OutputDeviceList->Items()->Count(), 4);
    gui_checks::ExpectCaptionsFit(GenFun->GroupBox20->Widget());
    if (const char* dir = std::getenv("KORVELLE_SHOT_DIR"))
        GenFun->Widget()->window()->grab().save(QDir(dir).filePath("generator-output-device.png"));
}

TEST_F(SettingsDevicesOnX11, FilterChoiceRedrawsThePlot)
{
    ShowMainWindow();
    Setting->Show();
    Setting->PageControl1->SetActivePage(Setting->TabSheet5);
    Setting->SmoothLoc->SetItemIndex(0);
    Setting->FiltA->SetItemIndex(0);
    Settle();
    // Baseline with the first filter entry chosen: the curve lies at zero, so the later drop must
    // come from the new choice.
    const double flat = Setting->Series1->YValue(100);
    EXPECT_NEAR(flat, 0.0, 1e-9);

    Setting->Edit3->SetText("2000");
    Setting->Button8Click(Setting->Button8);
    Setting->FiltA->SetItemIndex(1);  // "FIR Low Pass" at 2000 Hz
    Settle();
    // Ten points before the end of the series, where a low pass has to be well down; the series
    // must hold at least ten points for this index to be valid.
    const int high = Setting->Series1->Count() - 10;
    EXPECT_LT(Setting->Series1->YValue(high), -20.0);
    // The series values alone would not prove a repaint; lime pixels in the grabbed chart show
    // that the curve was drawn.
    EXPECT_GT(PixelsOf(qRgb(0, 255, 0)), 0);
    Shot("settings-filters-lowpass.png");
}

}  // namespace
