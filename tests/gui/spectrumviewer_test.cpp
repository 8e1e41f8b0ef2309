// The spectrum and phase viewer on a real X server: a tone captured through
// the loopback in "A and B" is shown as two curves peaking at the tone over
// their phases, the cross-hair is yellow on the black chart, every caption
// of the bottom panel fits its control; a screen shot of the main window's
// spectrum opens in the screen-shot viewer and lies in "ScreenShot".
// With KORVELLE_SHOT_DIR set, the windows' pictures are saved there.
#include <QDir>

#include <filesystem>

#include "engine/Fft.h"
#include "gui/GuiFixture.h"
#include "viewers/DataShow.h"
#include "viewers/SCview.h"

namespace {

class SpectrumViewerOnX11 : public GuiFixture {};

using gui_checks::CountColour;

bool Exposed(TForm& form)
{
    QWindow* w = form.Widget()->window()->windowHandle();
    return w && w->isExposed();
}

void SaveShot(TForm& form, const char* name)
{
    if (const char* dir = std::getenv("KORVELLE_SHOT_DIR"))
        form.Widget()->window()->grab().save(QDir(dir).filePath(name));
}

TEST_F(SpectrumViewerOnX11, ACapturedToneIsShownWithItsPhases)
{
    ShowMainWindow();
    TForm1& f = *Form1;
    PlaySine(1000, 16000, 40960);
    f.Channels->SetItemIndex(2);
    f.ChannelsChange(f.Channels);
    f.CheckBox7->SetChecked(true);
    Press();
    ASSERT_TRUE(f.Capturing);
    Setting->ComboBox6->SetText("2");
    f.Button9Click(f.Button9);
    ASSERT_TRUE(f.SpectrumCaptureRunning);
    for (int i = 0; i < 6 && f.SpectrumCaptureRunning; ++i)
        Capture(1);
    ASSERT_FALSE(f.SpectrumCaptureRunning);
    f.Timer2Timer(f.Timer2);
    ASSERT_NE(BodeD, nullptr);
    TBodeD& v = *BodeD;
    ASSERT_TRUE(ServeUntil([&v] { return Exposed(v); }));
    Settle();
    const int n = f.BufferPoints / 2 - 1;
    ASSERT_EQ(v.SpectrumA()->Count(), n);
    ASSERT_EQ(v.PhaseB()->Count(), n);
    int peak = 0;
    for (int k = 1; k < n; ++k)
        if (v.SpectrumA()->YValue(k) > v.SpectrumA()->YValue(peak))
            peak = k;
    EXPECT_NEAR(v.SpectrumA()->XValue(peak), 1000.0, v.SpectrumA()->XValue(0));

    const QImage spectrum = Grab(v.Chart1);
    EXPECT_GT(CountColour(spectrum, qRgb(0, 255, 0)), 100);  // channel A: lime
    EXPECT_GT(CountColour(spectrum, qRgb(255, 0, 0)), 100);  // channel B: red
    const QImage phase = Grab(v.Chart2);
    EXPECT_GT(CountColour(phase, qRgb(0, 255, 0)) + CountColour(phase, qRgb(255, 0, 0)), 20);

    const QWidget* panel = v.Panel1->Widget();
    gui_checks::ExpectCaptionsFit(panel);

    // The cross-hair: yellow on the black chart, gone again when the mouse
    // leaves the plotting area.
    v.Chart1->Draw();
    const TRect r = v.Chart1->ChartRect();
    const int y = r.Top + 3;
    const int yellowBefore = CountColour(v.Chart1->Image(), qRgb(255, 255, 0));
    v.MouseMove(v.Chart1, (r.Left + r.Right) / 2, y);
    EXPECT_GT(CountColour(v.Chart1->Image(), qRgb(255, 255, 0)), yellowBefore + (r.Right - r.Left) / 2);
    EXPECT_NE(v.Label3->Caption(), "0");
    SaveShot(v, "spectrum-viewer.png");
    v.MouseMove(v.Chart1, r.Left - 10, y);
    EXPECT_EQ(CountColour(v.Chart1->Image(), qRgb(255, 255, 0)), yellowBefore);
    v.Hide();
    Press();  // capture off
}

ScreenShotTime NineFiveSeven() { return {9, 5, 7}; }

TEST_F(SpectrumViewerOnX11, AScreenShotOpensInTheViewerAndLiesInItsFolder)
{
    ShowMainWindow();
    // Screen shots go to the working directory: the test's own folder.
    struct InFolder {
        std::filesystem::path previous = std::filesystem::current_path();
        ~InFolder() { std::filesystem::current_path(previous); }
    } inFolder;
    std::filesystem::current_path(folder_);
    ScreenShotClock = NineFiveSeven;
    PlaySine(1000, 16000, 40960);
    Press();
    Capture(2);
    Form1->Button2Click(Form1->Button2);  // "Scope"
    ASSERT_NE(LastScreenShot().viewer, nullptr);
    TSCviewer& v = *LastScreenShot().viewer;
    ASSERT_TRUE(ServeUntil([&v] { return Exposed(v); }));
    Settle();
    const std::filesystem::path file = folder_ / "ScreenShot" / "Scope__9.5.7.bmp";
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(v.Caption(), "Screen shot viewer 1.0 - Scope saved in file [" + file.string() + "] (KL directory)");
    EXPECT_EQ(v.PictureWidth(), Form1->PanelScope->Width());
    EXPECT_EQ(v.PictureHeight(), Form1->PanelScope->Height());
    // The picture is what the scope panel draws: the graticule's grey
    // among the pixels.
    EXPECT_GT(CountColour(v.Image1->Picture()->Image(), qRgb(0x5A, 0x5A, 0x5A)), 100);
    SaveShot(v, "screenshot-viewer.png");
    Press();
}

}  // namespace
