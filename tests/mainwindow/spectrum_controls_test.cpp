// The controls beside the spectrum view in the started main window (no
// capture unless said): the Y zoom in each unit, the interlocks of "Hold",
// "3D" and "Info ", the automatic 0 dB reference, the mirrors into the
// settings window, the trigger link, the key filters and the window size
// command; and the THD readout step of the per-block pass.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/Fft.h"
#include "mainwindow/Scope.h"
#include "mainwindow/ViewWave.h"
#include "mainwindow/WinSpectrum.h"
#include "settings/Settings.h"
#include "support/ScriptedDialogs.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/SysUtils.h"
#include "viewers/SCview.h"

namespace fs = std::filesystem;

namespace {

constexpr long double Pi = 3.14159265358979323846264338327950288L;

class SpectrumControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/korvelle-spectrum-controls-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        folder_ = name;
        SetDefaultConfigurationPath((folder_ / "korvelle.INI").string());
        std::ofstream((folder_ / "korvelle.INI").string()) << "[Device]\nPoints=6\nSampling=40960\n";
        Application->CreateForm(Form1);
        ASSERT_NE(Form1, nullptr);
        f = Form1;
        ScriptedDialogs().Clear();
    }

    void TearDown() override
    {
        f->Capturing = false;
        delete Form1;
        SetDefaultConfigurationPath("");
        fs::remove_all(folder_);
    }

    // A sine at bin `bin` of 4096 points through the engine, peak-to-peak
    // `fraction` of the 16-bit full scale, with a second harmonic of the
    // relative amplitude `second`.
    static void LoadSine(Fft* e, int bin, long double fraction, long double second = 0)
    {
        const long double amplitude = fraction * 65535.0L / 2;
        for (int i = 0; i < e->FftSize; ++i) {
            const long double phase = 2 * Pi * bin * i / e->FftSize;
            e->PutWindowedSample(amplitude * (std::sin(phase) + second * std::sin(2 * phase)), i);
        }
        e->Transform(false, false);
    }

    fs::path folder_;
    TForm1* f = nullptr;
};

// --- Y zoom ---------------------------------------------------------------------------

TEST_F(SpectrumControls, ZoomInDecibelsIsATenthOfAPixelPerStep)
{
    f->CheckBox7->SetChecked(true);
    f->TrackBar2->SetPosition(50);
    f->TrackBar2Change(f->TrackBar2);
    EXPECT_EQ(f->DbPixelScale, 5.0L);
    EXPECT_EQ(f->DbZoom, 50);
    EXPECT_EQ(f->SpectrumZoomPosition, 50);
    EXPECT_EQ(f->Renderer->dbPixelScale, 5.0);
    EXPECT_EQ(f->DbTopMinimum, f->DbTopSetting - 300);
    EXPECT_EQ(Setting->TrackBar14->Position(), 50);
    ASSERT_NE(WSpectrum, nullptr);
    EXPECT_EQ(WSpectrum->UpDown1->Position(), 50);
    EXPECT_EQ(WSpectrum->Label2->Caption(), "50");
}

TEST_F(SpectrumControls, LinearZoomShowsThePositionsPercentOfTheRange)
{
    Setting->Cal->SetChecked(false);
    f->CheckBox7->SetChecked(false);
    f->PercentRange = 110;
    f->TrackBar2->SetPosition(100);
    f->TrackBar2Change(f->TrackBar2);
    const extended h = f->SpectrumBox->Height();
    ASSERT_GT(h, 0);
    // The whole range fills the height: 300 pixels would give 2.73 px/%.
    EXPECT_NEAR(double(f->PercentPixelScale), double(h / 110), 1e-12);
    EXPECT_EQ(f->PercentZoom, 100);
    EXPECT_EQ(f->Renderer->percentPixelScale, double(f->PercentPixelScale));
    EXPECT_EQ(Setting->Label25->Caption(), "Zoom");

    // A tenth of the position shows a tenth of the range.
    f->TrackBar2->SetPosition(10);
    f->TrackBar2Change(f->TrackBar2);
    EXPECT_NEAR(double(f->PercentPixelScale), double(h / 11), 1e-12);

    // No range, no scale: the zoom stays as it was.
    const extended before = f->PercentPixelScale;
    f->PercentRange = 0;
    f->TrackBar2->SetPosition(50);
    f->TrackBar2Change(f->TrackBar2);
    EXPECT_EQ(f->PercentPixelScale, before);
    EXPECT_TRUE(std::isfinite(double(f->Renderer->percentPixelScale)));
}

TEST_F(SpectrumControls, VoltZoomIsKeptUnlessTheConfigurationIsBeingApplied)
{
    Setting->Cal->SetChecked(true);
    Setting->ComboBox2->SetItemIndex(0);
    ASSERT_TRUE(f->SpectrumInVolts());
    f->CheckBox7->SetChecked(false);
    f->VoltRange = 4;
    f->TrackBar2->SetPosition(50);
    f->TrackBar2Change(f->TrackBar2);
    EXPECT_EQ(f->VoltZoom, 50);
    EXPECT_NEAR(double(f->VoltPixelScale), f->SpectrumBox->Height() / 2.0, 1e-9);

    f->LoadingSettings = true;
    f->TrackBar2->SetPosition(20);
    f->TrackBar2Change(f->TrackBar2);
    f->LoadingSettings = false;
    EXPECT_EQ(f->VoltZoom, 50);
    EXPECT_NEAR(double(f->VoltPixelScale), f->SpectrumBox->Height() / 0.8, 1e-9);

    f->VoltRange = 0;
    f->TrackBar2->SetPosition(30);
    f->TrackBar2Change(f->TrackBar2);
    EXPECT_NEAR(double(f->VoltPixelScale), f->SpectrumBox->Height() / 0.8, 1e-9);
}

// --- interlocks ---------------------------------------------------------------------------

TEST_F(SpectrumControls, HoldLocksTheZoomAndTheWaterfall)
{
    f->CheckBox3->SetChecked(true);
    f->Peak->SetChecked(true);
    EXPECT_TRUE(f->Renderer->IsPeakHold());
    EXPECT_FALSE(f->TrackBar2->Enabled());
    EXPECT_FALSE(WSpectrum->UpDown1->Enabled());
    EXPECT_FALSE(f->W3D->Enabled());
    EXPECT_TRUE(Setting->CheckBox2->Checked());

    f->Peak->SetChecked(false);
    EXPECT_FALSE(f->Renderer->IsPeakHold());
    EXPECT_TRUE(f->TrackBar2->Enabled());
    EXPECT_TRUE(WSpectrum->UpDown1->Enabled());
    EXPECT_TRUE(f->W3D->Enabled());
    EXPECT_FALSE(Setting->CheckBox2->Checked());

    // The settings window's twin runs the same handler once.
    Setting->CheckBox2->SetChecked(true);
    EXPECT_TRUE(f->Peak->Checked());
    EXPECT_FALSE(f->TrackBar2->Enabled());
}

TEST_F(SpectrumControls, WaterfallTakesInfoHoldAndLinesAwayAndGivesThemBack)
{
    f->CheckBox3->SetChecked(true);
    f->ChannelMode = 0;
    f->InfoSpectrum->SetChecked(true);
    ASSERT_TRUE(f->ShowLevelA);
    f->W3D->SetChecked(true);
    EXPECT_FALSE(f->InfoSpectrum->Checked());
    EXPECT_FALSE(f->ShowLevelA);  // its handler ran
    EXPECT_FALSE(f->InfoSpectrum->Enabled());
    EXPECT_FALSE(f->Peak->Enabled());
    EXPECT_FALSE(f->CheckBox3->Enabled());
    EXPECT_FALSE(Setting->CheckBox3->Enabled());
    EXPECT_TRUE(Setting->W3D->Checked());
    EXPECT_TRUE(f->SpectrumClearPending);
    EXPECT_FALSE(f->ShowCursorText);
    const int w = f->SpectrumBox->Width();
    const int h = f->SpectrumBox->Height();
    EXPECT_EQ(f->SpectrumWidth, w - 2 * (h / 6));
    EXPECT_EQ(f->Renderer->spectrumWidth, f->SpectrumWidth);

    f->W3D->SetChecked(false);
    EXPECT_TRUE(f->InfoSpectrum->Enabled());
    EXPECT_TRUE(f->Peak->Enabled());
    EXPECT_TRUE(f->CheckBox3->Enabled());
    EXPECT_FALSE(Setting->W3D->Checked());
    EXPECT_FALSE(f->SpectrumClearPending);
    EXPECT_TRUE(f->ShowCursorText);
    EXPECT_EQ(f->SpectrumWidth, w);
    EXPECT_EQ(f->Renderer->spectrumWidth, w);
}

TEST_F(SpectrumControls, InfoShowsTheLevelCaptionsOfTheChannelMode)
{
    const struct {
        int mode;
        bool a, b;
    } modes[] = {{0, true, false}, {1, false, true}, {2, true, true}, {3, true, false}, {9, true, true},
                 {10, true, true}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        f->ChannelMode = m.mode;
        f->InfoSpectrum->SetChecked(true);
        EXPECT_EQ(f->ShowLevelA, m.a);
        EXPECT_EQ(f->ShowLevelB, m.b);
        EXPECT_TRUE(Setting->InfoSpectrum->Checked());
        f->InfoSpectrum->SetChecked(false);
        EXPECT_FALSE(f->ShowLevelA);
        EXPECT_FALSE(f->ShowLevelB);
    }
    // "A + B" leaves the captions as they are: both off here.
    f->ChannelMode = 6;
    f->InfoSpectrum->SetChecked(true);
    EXPECT_FALSE(f->ShowLevelA);
    EXPECT_FALSE(f->ShowLevelB);
}

// --- automatic 0 dB ----------------------------------------------------------------------

TEST_F(SpectrumControls, AutoZeroPutsTheLoudestLineAtZeroDecibels)
{
    f->ChannelMode = 0;
    f->CheckBox7->SetChecked(true);
    ASSERT_EQ(Setting->ComboBox5->Text(), "Hanning");
    // As the capture serves the request: one block without a window, then
    // the window back, then the reference taken from that block.
    const auto chooseWindow = [](int item) {
        Setting->ComboBox5->SetItemIndex(item);
        Setting->ComboBox5Change(Setting->ComboBox5);
    };
    chooseWindow(0);
    LoadSine(f->EngineA, 100, 0.25L);
    chooseWindow(1);
    // On the dB scale the magnitudes carry no window gain.
    ASSERT_EQ(f->EngineA->WindowGain, 1.0L);
    const extended reference = f->ZeroDbReference;

    // Stopped: nothing happens.
    f->Button8Click(nullptr);
    EXPECT_EQ(f->ZeroDbReference, reference);

    f->Capturing = true;
    f->BinsPerColumn = 1;
    f->Button8Click(nullptr);
    // The unweighted line, 0.25 of 65535 peak to peak, is the reference.
    EXPECT_NEAR(double(f->ZeroDbReference), 0.25 * 65535, 1e-6);
    EXPECT_TRUE(Setting->CheckBox13->Enabled());
    // The blocks that follow carry the window again, whose correction brings
    // the line back to 0 dB. numpy, symmetric Hanning window: -0.0027208 dB
    // at the line, -112.2 dB ten bins away.
    LoadSine(f->EngineA, 100, 0.25L);
    EXPECT_NEAR(double(f->EngineA->LevelDb(100)), -0.0027208, 1e-6);
    EXPECT_NEAR(double(f->EngineA->LevelDb(110)), -112.2, 0.1);

    // Silence has no loudest line: the full-scale reference stays.
    f->Button10Click();
    const extended fullScale = f->ZeroDbReference;
    std::fill(f->EngineA->AverageSum, f->EngineA->AverageSum + f->EngineA->HalfSize + 1, 0.0L);
    f->Button8Click(nullptr);
    EXPECT_EQ(f->ZeroDbReference, fullScale);
    EXPECT_GT(f->ZeroDbReference, 0);
}

TEST_F(SpectrumControls, AutoZeroOfATransferFunctionMovesOnlyTheCurve)
{
    for (Fft* e : {f->EngineA, f->EngineB})
        std::fill(e->AverageSum, e->AverageSum + e->HalfSize + 1, 0.0L);
    for (int k = 1; k < f->EngineA->HalfSize; ++k) {
        f->EngineA->AverageSum[k] = 20;  // A/B = 20 dB in every bin
        f->EngineB->AverageSum[k] = 2;
    }
    f->ChannelMode = 3;
    f->Capturing = true;
    const extended reference = f->ZeroDbReference;
    f->Button8Click(nullptr);
    EXPECT_EQ(f->ZeroDbReference, reference);
    EXPECT_NEAR(f->Renderer->transferOffset, -20.0, 1e-9);

    f->ChannelMode = 4;  // B/A
    f->Button8Click(nullptr);
    EXPECT_NEAR(f->Renderer->transferOffset, 20.0, 1e-9);
}

// --- mirrors ---------------------------------------------------------------------------

TEST_F(SpectrumControls, MirrorsRunTheirTwinsInTheSettingsWindow)
{
    // Averaging.
    f->SpectrumAverage->SetItemIndex(3);  // "4"
    f->SpectrumAverageChange(f->SpectrumAverage);
    EXPECT_EQ(Setting->ComboBox8->ItemIndex(), 3);
    EXPECT_EQ(f->AverageCount, 4);

    // Automatic range off, then the upper and lower frequencies typed.
    f->CheckBox2->SetChecked(false);
    EXPECT_FALSE(Setting->CheckBox15->Checked());
    EXPECT_TRUE(f->Edit13->Enabled());
    f->Edit13->SetText("15000");
    EXPECT_EQ(Setting->Edit13->Text(), "15000");
    EXPECT_EQ(f->SpectrumHighHz, 15000);
    f->Edit14->SetText("100");
    EXPECT_EQ(Setting->Edit14->Text(), "100");
    EXPECT_EQ(f->SpectrumLowHz, 100);
    f->CheckBox2->SetChecked(true);
    EXPECT_TRUE(Setting->CheckBox15->Checked());
    EXPECT_EQ(f->SpectrumHighHz, f->SamplingRate / 2);

    // The input level: the settings bar runs the other way.
    Setting->TrackBar16->SetMax(65535);
    f->Volume->SetPosition(1000);
    EXPECT_EQ(Setting->TrackBar16->Position(), 65535 - 1000);
    EXPECT_EQ(f->InputLevel, 1000);
}

TEST_F(SpectrumControls, TriggerLeftHidesItsOwnTriggerAndGivesItBack)
{
    f->CheckBox5->SetChecked(false);
    f->TrigLwR->SetChecked(true);
    EXPECT_TRUE(Setting->TrigLwR->Checked());
    EXPECT_TRUE(f->Label4->Visible());
    EXPECT_FALSE(f->GroupBox14->Visible());
    EXPECT_FALSE(f->CheckBox5->Visible());
    EXPECT_TRUE(f->CheckBox5->Checked());

    f->TrigLwR->SetChecked(false);
    EXPECT_FALSE(f->Label4->Visible());
    EXPECT_TRUE(f->GroupBox14->Visible());
    EXPECT_TRUE(f->CheckBox5->Visible());
    EXPECT_FALSE(f->CheckBox5->Checked());
}

TEST_F(SpectrumControls, KeyFiltersOfTheRangeAndTriggerFields)
{
    const struct {
        char in, out;
    } keys[] = {{'5', '5'}, {'a', 0}, {'.', 0}, {'\b', '\b'}, {'\r', '\r'}};
    for (const auto& k : keys) {
        char upper = k.in, lower = k.in;
        f->Edit13KeyPress(f->Edit13, upper);
        f->Edit14KeyPress(f->Edit14, lower);
        EXPECT_EQ(upper, k.out) << int(k.in);
        EXPECT_EQ(lower, k.out) << int(k.in);
    }
    // A typed digit marks the trigger window as not yet applied.
    for (TEdit* field : {f->DeltaThreshold, f->DeltaThresholdR}) {
        field->SetColor(clWindow);
        char key = '5';
        if (field == f->DeltaThreshold)
            f->DeltaThresholdKeyPress(field, key);
        else
            f->DeltaThresholdRKeyPress(field, key);
        EXPECT_EQ(field->Color(), clBtnHighlight);
    }
}

TEST_F(SpectrumControls, MinimumWindowSizeRestoresAndCentres)
{
    f->SetWindowState(wsMaximized);
    f->Standarddim1Click(f->Standarddim1);
    EXPECT_EQ(f->WindowState(), wsNormal);
    EXPECT_EQ(f->Width(), 790);
    EXPECT_EQ(f->Height(), 700);
    const TWorkArea screen = ScreenWorkArea();
    if (screen.Width > 790) {
        EXPECT_EQ(f->Left(), screen.Left + (screen.Width - 790) / 2);
    }
    if (screen.Height > 700) {
        EXPECT_EQ(f->Top(), screen.Top + (screen.Height - 700) / 2);
    }
}

TEST_F(SpectrumControls, SpectrumScreenshotAsksForThePanel)
{
    f->Button1Click(f->Button1);
    EXPECT_EQ(LastScreenShot().kind, "Spectrum");
    EXPECT_EQ(LastScreenShot().panel, f->PanelSpectrum);
}

// --- THD readout of the pass ------------------------------------------------------------

class ThdReadoutStep : public SpectrumControls {
protected:
    void SetUp() override
    {
        SpectrumControls::SetUp();
        for (TCheckBox* box : {f->THD, f->THDn, f->THDnoise, f->THDmean})
            box->SetChecked(false);
        f->MeasureS->SetDown(false);
        f->Source->SetItemIndex(0);
        // 1000 Hz (bin 100) with a second harmonic of 1 %.
        LoadSine(f->EngineA, 100, 0.5L, 0.01L);
    }
    String Thd() { return f->EngineA->ComputeThd(100, false, f->ThdCalibration.CurrentRow(0), 0, false); }
    // "Measure" with the "Int" source reads the chosen bin itself.
    String ThdN(bool given = false) { return f->EngineA->ComputeThdN(100, given); }
};

TEST_F(ThdReadoutStep, ViewBoxesChooseTheOverlayText)
{
    const String caption = f->Labthd->Caption();
    f->THD->SetChecked(true);
    f->ThdReadout(0, f->EngineA);
    EXPECT_EQ(f->ThdTextA, Thd());
    EXPECT_NE(f->ThdTextA.find("THD"), String::npos);
    EXPECT_NE(f->ThdTextA.find("1.0"), String::npos) << f->ThdTextA;  // 1 %
    EXPECT_EQ(f->Labthd->Caption(), caption);
    EXPECT_EQ(f->ThdList.Count, 0);

    f->THD->SetChecked(false);
    f->THDn->SetChecked(true);
    f->ThdReadout(0, f->EngineA);
    EXPECT_EQ(f->ThdTextA, " " + ThdN());

    f->THD->SetChecked(true);
    f->ThdReadout(0, f->EngineA);
    EXPECT_EQ(f->ThdTextA, Thd() + " " + ThdN());
}

TEST_F(ThdReadoutStep, AddWithNoiseStoresTheThdPlusNoise)
{
    f->MeasureS->SetDown(true);
    f->THDnoise->SetChecked(true);
    f->ThdStoreRequested = true;
    f->ThdReadout(0, f->EngineA);
    ASSERT_EQ(f->ThdList.Count, 1);
    EXPECT_EQ(f->ThdList.Y[0], double(f->EngineA->LastThdN));
    EXPECT_EQ(f->Labthd->Caption(), ThdN(true));
    EXPECT_FALSE(f->ThdStoreRequested);
    EXPECT_TRUE(f->View->Enabled());

    // A second Add at the same frequency replaces the entry, never adds one.
    f->ThdStoreRequested = true;
    f->ThdReadout(0, f->EngineA);
    EXPECT_EQ(f->ThdList.Count, 1);
    EXPECT_EQ(f->ListTHD->Items()->Count(), 1);
}

TEST_F(ThdReadoutStep, ExternalSourceStoresTheFundamentalsBinFrequency)
{
    f->MeasureS->SetDown(true);
    f->Source->SetItemIndex(1);  // "Ext": the fundamental is searched
    f->FreqList->SetItemIndex(49);  // 500 Hz chosen, not the tone
    f->ThdStoreRequested = true;
    f->ThdReadout(0, f->EngineA);
    ASSERT_EQ(f->ThdList.Count, 1);
    EXPECT_EQ(f->EngineA->LastThdBin, 100);
    EXPECT_DOUBLE_EQ(f->ThdList.X[0], 1000.0);
}

TEST_F(ThdReadoutStep, UncalibratedBinReadsDashesInBlack)
{
    f->MeasureS->SetDown(true);
    f->Labthd->SetFontColor(clRed);
    for (int position : {0, 30000, 65535}) {
        f->SlotLevelBar(0)->SetPosition(position);
        f->ThdReadout(0, f->EngineA);
        EXPECT_EQ(f->Indicator->Caption(), "--");
        EXPECT_EQ(f->Labthd->FontColor(), clBlack);
    }
}

}  // namespace
