// The configuration commands on a real X server: "Open Config" while the
// loopback is being captured, "Save As" followed by closing the program, and
// "Default Conf.", each pressed with the mouse in the settings window, the
// file dialogs answered by the scripted responder. The window must follow the
// new settings at once (title, points, rate, mode, colours, readouts) with
// every caption whole and without a resize. With KORVELLE_SHOT_DIR set, the
// windows' pictures are saved.
#include <cmath>
#include <cstdlib>
#include <string>

#include <QDir>
#include <QStyle>
#include <QTest>

#include "generator/GenFun.h"
#include "gui/GuiFixture.h"
#include "mainwindow/WinScope.h"
#include "mainwindow/WinSpectrum.h"
#include "settings/ConfigFile.h"
#include "vcl/IniFiles.h"
#include "vcl/SysUtils.h"

namespace {

// A background no other colour of the window uses (0x00BBGGRR: dark blue).
constexpr int Navy = 0x400000;

class ConfigCommandsOnX11 : public GuiFixture {
protected:
    static void Shot(QWidget* window, const char* name)
    {
        if (const char* dir = std::getenv("KORVELLE_SHOT_DIR"))
            window->grab().save(QDir(dir).filePath(name));
    }

    std::string Path(const char* name) const { return (folder_ / name).string(); }

    static QWidget* SettingsWindow() { return Setting->Widget()->window(); }

    void ShowSettings(TTabSheet* page)
    {
        Setting->Show();
        Setting->PageControl1->SetActivePage(page);
        QWidget* settings = SettingsWindow();
        ASSERT_TRUE(ServeUntil([settings] { return settings->windowHandle() && settings->windowHandle()->isExposed(); },
                               20));
        Settle();
    }

    static void Click(TControl* control)
    {
        QTest::mouseClick(control->Widget(), Qt::LeftButton);
        Settle();
    }

    // The frequency readout of channel A, in Hz.
    static double FrequencyA()
    {
        const String text = Form1->Fr->Caption();
        extended hz = 0;
        EXPECT_TRUE(TryStrToFloat(text.substr(0, text.find('(')), hz)) << text;
        return double(hz);
    }

    // Every visible caption of the main window is whole: a label's text fits
    // its contents, a box's text is painted beside its mark within the box,
    // a button's text fits the button. (A box's size hint adds margins of the style that the
    // window's tight columns do not give, with the text still whole.)
    static void ExpectMainCaptionsWhole()
    {
        for (const QLabel* l : Window()->findChildren<QLabel*>()) {
            if (l->isVisible() && !l->text().isEmpty() && !l->wordWrap() && l->textFormat() != Qt::RichText) {
                EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width())
                    << l->text().toStdString();
            }
        }
        for (const QAbstractButton* b : Window()->findChildren<QAbstractButton*>()) {
            if (!b->isVisible() || b->text().isEmpty())
                continue;
            const QStyle* style = b->style();
            int mark = 8;
            if (qobject_cast<const QCheckBox*>(b))
                mark = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, b) +
                       style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, b);
            else if (qobject_cast<const QRadioButton*>(b))
                mark = style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, b) +
                       style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, b);
            // The ink of the text, not its advance: a last letter's bearing
            // may reach past the edge with nothing painted there.
            EXPECT_LE(mark + b->fontMetrics().tightBoundingRect(b->text()).right(), b->width())
                << b->text().toStdString();
        }
    }

    // "On" pressed with a 1000 Hz sine of peak 16383 on the loopback, as
    // played; two blocks captured.
    void StartCapturingASine()
    {
        // The settings list shows the loopback the window captures from
        // (the fixture chose it by number), so a file saved names it.
        TComboBox* devices = Setting->ComboBox4;
        for (int i = 0; i < devices->Items()->Count(); ++i)
            if (devices->Items()->Strings(i) == "Korvelle Loopback")
                devices->SetItemIndex(i);
        ASSERT_EQ(devices->Text(), "Korvelle Loopback");
        Form1->OutVolume->SetPosition(100);
        PlaySine(1000, 16383, 40960);
        Click(Form1->OnButton);
        ASSERT_TRUE(Form1->Capturing);
        Capture(2);
    }

    // The main window's and the settings window's captions are whole.
    static void ExpectWholeCaptions()
    {
        ExpectMainCaptionsWhole();
        gui_checks::ExpectCaptionsFit(Setting->PageControl1->ActivePage()->Widget());
    }
};

TEST_F(ConfigCommandsOnX11, OpenConfigWhileCapturingStopsAndTheWindowFollowsTheFile)
{
    ShowMainWindow();
    ASSERT_NO_FATAL_FAILURE(StartCapturingASine());

    // Another configuration: this one's settings with other points, rate,
    // mode, spectrum scale, background, readouts and generator frequency.
    const std::string other = Path("other.ini");
    SaveConfiguration(other, false);
    {
        TIniFile ini(other);
        ini.WriteInteger("Device", "Points", 7);  // 8192
        ini.WriteString("Device", "Sampling", "44100");
        ini.WriteInteger("Feature", "Channel", 2);  // "A and B"
        ini.WriteBool("Feature", "Log", false);     // spectrum in percent of full scale
        ini.WriteInteger("System", "Color Background", Navy);
        ini.WriteBool("ValuesLeft", "Enabled", true);
        ini.WriteFloat("Generator", "FreqA", 2500);
    }

    ShowSettings(Setting->TabSheet1);
    ScriptedDialogs().QueueFile(other);
    Click(Setting->Button4);  // "Open Config"

    // The capture stopped and stays stopped; "On" says so.
    EXPECT_FALSE(Form1->Capturing);
    EXPECT_EQ(Form1->CaptureThread, nullptr);
    EXPECT_EQ(Form1->OnButton->Caption(), "On");
    EXPECT_FALSE(Form1->OnButton->Down());
    EXPECT_TRUE(ScriptedDialogs().Records().size() == 1u) << "only the file dialog";

    // The window follows the file.
    const std::string title = Window()->windowTitle().toStdString();
    EXPECT_NE(title.find("[Points = 8192]"), std::string::npos) << title;
    EXPECT_NE(title.find("[Sampling = 44100Hz]"), std::string::npos) << title;
    EXPECT_NE(title.find("[Ini = " + other + "]"), std::string::npos) << title;
    EXPECT_EQ(Form1->ConfigFileNameText(), other);
    EXPECT_EQ(Setting->ComboBox3->Text(), "8192");
    EXPECT_EQ(Setting->ComboBox1->Text(), "44100");
    EXPECT_EQ(Setting->Label42->Caption(), "0..22050 Hz");
    EXPECT_EQ(Setting->Label17->Caption(), "5.38 Hz");  // 44100 / 8192
    EXPECT_EQ(Form1->FftSize, 8192);
    EXPECT_EQ(Form1->ChannelMode, 2);
    EXPECT_EQ(Form1->Channels->ItemIndex(), 2);
    EXPECT_FALSE(Form1->CheckBox7->Checked());
    EXPECT_TRUE(Form1->ValuesL->Checked());
    EXPECT_TRUE(Form1->Fr->Widget()->isVisible());
    EXPECT_GT(gui_checks::CountColour(Grab(Form1->ScopeBox), qRgb(0, 0, 0x40)), 1000);
    ASSERT_NE(GenFun, nullptr);
    EXPECT_EQ(GenFun->Edit1->Text(), "2500.00");
    ExpectWholeCaptions();
    Shot(Window(), "open-config-main.png");
    Shot(SettingsWindow(), "open-config-settings.png");
    // Every page of the settings window shows the file's values whole.
    for (int i = 0; i < Setting->PageControl1->PageCount(); ++i) {
        TTabSheet* page = Setting->PageControl1->Pages(i);
        SCOPED_TRACE(page->Caption());
        Setting->PageControl1->SetActivePage(page);
        Settle();
        gui_checks::ExpectCaptionsFit(page->Widget());
        Shot(SettingsWindow(), ("open-config-page-" + std::to_string(i) + ".png").c_str());
    }
    Setting->PageControl1->SetActivePage(Setting->TabSheet1);
    Settle();

    // "On" captures at the file's rate and points; the readouts follow.
    PlaySine(1000, 16383, 44100);
    Click(Form1->OnButton);
    ASSERT_TRUE(Form1->Capturing);
    EXPECT_EQ(Form1->BufferPoints, 8192);
    EXPECT_EQ(Form1->SamplingRate, 44100);
    Capture(3);
    EXPECT_NEAR(FrequencyA(), 1000.0, 1.0);
    // A sine of peak 16383: 32766 of the 65536 steps peak to peak.
    extended pp = 0;
    ASSERT_TRUE(TryStrToFloat(Form1->Pp->Caption(), pp)) << Form1->Pp->Caption();
    EXPECT_NEAR(double(pp), 32766.0 * 100 / 65536, 0.01);
    ExpectWholeCaptions();
    Shot(Window(), "open-config-capturing.png");
    Click(Form1->OnButton);
    EXPECT_FALSE(Form1->Capturing);
}

TEST_F(ConfigCommandsOnX11, SaveAsThenClosingWritesIntoTheNewFile)
{
    ShowMainWindow();
    ShowSettings(Setting->TabSheet1);
    const std::string chosen = Path("chosen.ini");
    Form1->Channels->SetItemIndex(1);
    Form1->ChannelsChange(Form1->Channels);
    ScriptedDialogs().QueueFile(chosen);
    Click(Setting->Button6);  // "Save As"
    EXPECT_EQ(Form1->ConfigFileNameText(), chosen);
    const std::string title = Window()->windowTitle().toStdString();
    EXPECT_NE(title.find("[Ini = " + chosen + "]"), std::string::npos) << title;
    EXPECT_EQ(TIniFile(chosen).ReadInteger("Feature", "Channel", -1), 1);
    ExpectWholeCaptions();
    Shot(Window(), "save-as-main.png");

    // What changes afterwards goes into the chosen file at exit, not into
    // the one the program started with.
    Form1->Channels->SetItemIndex(3);
    Form1->ChannelsChange(Form1->Channels);
    ScriptedDialogs().QueueButton(IDYES);  // "Close Korvelle?"
    TCloseAction action = caHide;
    Form1->FormClose(Form1, action);
    ASSERT_NE(action, caNone);
    EXPECT_EQ(TIniFile(chosen).ReadInteger("Feature", "Channel", -1), 3);
    EXPECT_NE(TIniFile(Path("korvelle.INI")).ReadInteger("Feature", "Channel", -1), 3);
}

TEST_F(ConfigCommandsOnX11, DefaultConfPutsTheBuiltInSettingsOnScreen)
{
    WriteConfiguration("[Device]\nPoints=7\nSampling=44100\n[Feature]\nChannel=2\nLog=0\n"
                       "[System]\nColor Background=" +
                       std::to_string(Navy) + "\n");
    ShowMainWindow();
    ASSERT_EQ(Form1->BufferPoints, 8192);
    ASSERT_EQ(Form1->SamplingRate, 44100);
    Shot(Window(), "default-conf-before.png");
    ShowSettings(Setting->TabSheet1);
    const String file = Form1->ConfigFileNameText();

    ScriptedDialogs().QueueButton(IDOK);
    Click(Setting->Button2);  // "Default Conf."
    ASSERT_EQ(ScriptedDialogs().Records().size(), 1u);
    Settle();
    const std::string title = Window()->windowTitle().toStdString();
    EXPECT_NE(title.find("[Points = 4096]"), std::string::npos) << title;
    EXPECT_NE(title.find("[Sampling = 40960Hz]"), std::string::npos) << title;
    // In memory only: the file stays the current one.
    EXPECT_NE(title.find("[Ini = " + file + "]"), std::string::npos) << title;
    EXPECT_EQ(Setting->ComboBox3->Text(), "4096");
    EXPECT_EQ(Setting->ComboBox1->Text(), "40960");
    EXPECT_EQ(Setting->Label42->Caption(), "0..20480 Hz");
    EXPECT_EQ(Form1->ChannelMode, 0);
    EXPECT_TRUE(Form1->CheckBox7->Checked());
    EXPECT_EQ(Form1->XAxisMode, 1);  // "Fit screen": the logarithmic scale under the logarithmic grid
    EXPECT_EQ(gui_checks::CountColour(Grab(Form1->ScopeBox), qRgb(0, 0, 0x40)), 0);
    ExpectWholeCaptions();
    Shot(Window(), "default-conf-main.png");
    Shot(SettingsWindow(), "default-conf-settings.png");

    // And it captures with them.
    PlaySine(1000, 16383, 40960);
    Click(Form1->OnButton);
    ASSERT_TRUE(Form1->Capturing);
    EXPECT_EQ(Form1->BufferPoints, 4096);
    Capture(3);
    Click(Form1->OnButton);
    EXPECT_FALSE(Form1->Capturing);
}

// A file with the floating layout opened while capturing: the scope and the
// spectrum go to windows of their own at once, and opening the first file
// again brings the standard layout back.
TEST_F(ConfigCommandsOnX11, OpenConfigTakesTheFilesLayout)
{
    ShowMainWindow();
    ASSERT_NO_FATAL_FAILURE(StartCapturingASine());
    const String first = Form1->ConfigFileNameText();
    SaveConfiguration(first, false);
    const std::string floating = Path("floating.ini");
    SaveConfiguration(floating, false);
    {
        TIniFile ini(floating);
        ini.WriteBool("Main", "Float", true);
        ini.WriteBool("Main", "Scope", true);  // the views in windows of their own
        ini.WriteBool("Main", "Spectrum", true);
    }

    ShowSettings(Setting->TabSheet1);
    ScriptedDialogs().QueueFile(floating);
    Click(Setting->Button4);
    EXPECT_FALSE(Form1->Capturing);
    EXPECT_TRUE(Form1->Floating);
    ASSERT_NE(WScope, nullptr);
    ASSERT_NE(WSpectrum, nullptr);
    EXPECT_TRUE(WScope->Widget()->isVisible());
    EXPECT_TRUE(WSpectrum->Widget()->isVisible());
    Shot(Window(), "open-config-floating-main.png");
    Shot(WScope->Widget()->window(), "open-config-floating-scope.png");
    Click(Form1->OnButton);
    ASSERT_TRUE(Form1->Capturing);
    Capture(2);
    Shot(WScope->Widget()->window(), "open-config-floating-scope-capturing.png");

    ScriptedDialogs().QueueFile(first);
    Click(Setting->Button4);
    EXPECT_FALSE(Form1->Capturing);
    EXPECT_FALSE(Form1->Floating);
    EXPECT_FALSE(WScope->Widget()->isVisible());
    EXPECT_FALSE(WSpectrum->Widget()->isVisible());
    ExpectMainCaptionsWhole();
    Shot(Window(), "open-config-standard-again.png");
}

}  // namespace
