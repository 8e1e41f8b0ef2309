// The live spectrum of the main window, built in-process (offscreen) with a
// temporary configuration: a known sine through channel A's engine, drawn in
// each Y unit and X-axis mode; the frequency labels; the X-axis arithmetic and
// the scroll limit; the cursor's bin and readout; the peak hold.
#include <gtest/gtest.h>

#include "CaptureFixture.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/Fft.h"
#include "engine/Global_var.h"
#include "engine/Recorder.h"
#include "mainwindow/Scope.h"
#include "mainwindow/ViewWave.h"
#include "settings/Settings.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

namespace fs = std::filesystem;

namespace {

constexpr long double Pi = 3.14159265358979323846264338327950288L;

// Resizes the spectrum panel so that the view is w pixels wide; the panel's
// resize handler hands the width to the drawings.
void SetViewWidth(TForm1* f, int w)
{
    TPanel* panel = f->PanelSpectrum;
    panel->SetWidth(panel->Width() + w - f->SpectrumBox->Width());
    ASSERT_EQ(f->SpectrumBox->Width(), w);
    ASSERT_EQ(f->SpectrumWidth, w);
}

class LiveSpectrum : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/korvelle-spectrum-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        folder_ = name;
        SetDefaultConfigurationPath((folder_ / "korvelle.INI").string());
        Application->CreateForm(Form1);
        ASSERT_NE(Form1, nullptr);
        ASSERT_NE(Form1->Renderer, nullptr);
        ASSERT_NE(Form1->EngineA, nullptr);
        f = Form1;
        f->SpectrumWidth = f->SpectrumBox->Width();
        f->Renderer->SetSpectrumWidth(f->SpectrumWidth);
        f->FftEnabled = true;
    }

    void TearDown() override
    {
        delete Form1;
        SetDefaultConfigurationPath("");
        fs::remove_all(folder_);
    }

    // A sine of the given frequency whose peak-to-peak amplitude is the given
    // fraction of the 16-bit full scale, through channel A's engine.
    void LoadSine(double hz, long double fraction)
    {
        Fft* e = f->EngineA;
        e->SetFullScale(65535.0L, 0.0L);
        const long double amplitude = fraction * 65535.0L / 2;
        for (int i = 0; i < e->FftSize; ++i)
            e->PutWindowedSample(amplitude * std::sin(2 * Pi * hz * i / e->SampleRate), i);
        e->Transform(false, false);
    }

    void SetViewWidth(int w) { ::SetViewWidth(f, w); }

    void SelectXAxis(int item)
    {
        f->Xaxis->SetItemIndex(item);
        f->ApplySpectrumXAxisMode(f);
        f->Renderer->SetSpectrumScroll(f->TrackBar15->Position());
    }

    // Index of the uppermost point of channel A's trace among points 0..last.
    int PeakPoint(int last) const
    {
        const TPolyLine& t = f->Renderer->spectrumTraceA;
        int best = 0;
        for (int i = 1; i <= last; ++i)
            if (t.points[i].y < t.points[best].y)
                best = i;
        return best;
    }

    // The last point the current X mode draws of a 4096-point transform.
    int LastPoint() const
    {
        if (f->XAxisMode == 1)
            return static_cast<int>(f->EngineA->FftSize * f->SpectrumHighHz / f->EngineA->SampleRate);
        return 512 / f->ColumnsPerBin;
    }

    double BinHz() const { return double(f->EngineA->SampleRate) / f->EngineA->FftSize; }

    fs::path folder_;
    TForm1* f = nullptr;
};

TEST_F(LiveSpectrum, HalfScaleSinePeaksAtItsFrequencyInEveryUnitAndMode)
{
    ASSERT_EQ(f->EngineA->SampleRate, 40960);
    ASSERT_EQ(f->EngineA->FftSize, 4096);
    LoadSine(1000.0, 0.5L);

    // Expected values: dB, percent of the 65536-unit range, and the
    // peak-to-peak amplitude in units times the volts per unit. The window's
    // amplitude correction is a rounded constant (6.02 dB for the Hanning
    // window) on a window whose mean weight is (N - 1) / 2N, so the linear
    // readings lie about 0.03 % below the true amplitude; the tolerances
    // admit that and nothing coarser (a missing correction is 100 % off, a
    // bin's neighbour half of it).
    struct Unit {
        const char* name;
        bool db;
        bool cal;
        double expected;  // before the volts per unit
        double tolerance;
    };
    const Unit units[] = {
        {"dBr", true, false, -6.02, 0.01},
        {"%fs", false, false, 50.0 * 65535.0 / 65536.0, 0.02},
        {"Vpp", false, true, 32767.5, 15.0},
    };
    const int modes[] = {0 /* Fit screen */, 1 /* x1 */, 2 /* x2 */, 5 /* x16 */};
    for (const Unit& u : units) {
        Setting->Cal->SetChecked(u.cal);
        f->CheckBox7->SetChecked(u.db);
        for (int mode : modes) {
            SelectXAxis(mode);
            if (mode != 0)
                f->TrackBar15->SetPosition(90);  // 1000 Hz in view at every zoom
            // The window's gain follows the dB box; the sine lies on a bin.
            LoadSine(1000.0, 0.5L);
            f->RedrawSpectrum();
            const int p = PeakPoint(LastPoint());
            const double hz = f->XAxisMode == 1 ? p * BinHz() : (f->Renderer->firstBin + p) * BinHz();
            EXPECT_DOUBLE_EQ(hz, 1000.0) << u.name << " mode " << mode;
            const double factor = u.cal ? double(f->VoltsPerUnit) : 1.0;
            EXPECT_NEAR(f->Renderer->spectrumTraceA.values[p], u.expected * factor, u.tolerance * factor)
                << u.name << " mode " << mode;
        }
    }
}

TEST_F(LiveSpectrum, LevelLiesOnTheRowItsScaleGives)
{
    SetViewWidth(512);
    LoadSine(1000.0, 0.5L);
    f->CheckBox7->SetChecked(true);
    SelectXAxis(0);
    ViewWave* r = f->Renderer;
    r->SetDbTop(12.0);
    r->SetDbPixelScale(2.0);

    // Where 1000 Hz and 0 Hz lie across the 512-pixel view.
    struct Axis {
        bool logarithmic;
        double lowHz;
        int x1000;  // column of 1000 Hz
        int x0;     // column of bin 0
    };
    const Axis axes[] = {
        {false, 0.0, 25, 0},     // 1000 / 20000 of the width
        {false, 200.0, 20, -5},  // (1000 - 200) / 19800 of it; 0 Hz left of the view
        {true, 0.0, 357, 0},     // a lower 0 Hz counts as 1 Hz: 3 of 4.301 decades
        {true, 20.0, 289, -400}, // 1.699 of 3 decades; 0 Hz far left
    };
    for (const Axis& a : axes) {
        f->SpectrumLowHz = a.lowHz;
        f->SpectrumHighHz = 20000.0;
        f->CheckBox12->SetChecked(a.logarithmic);
        f->RedrawSpectrum();
        const int p = PeakPoint(LastPoint());
        EXPECT_EQ(p, 100) << a.logarithmic << " " << a.lowHz;
        EXPECT_EQ(r->spectrumTraceA.points[p].x, a.x1000) << a.logarithmic << " " << a.lowHz;
        EXPECT_EQ(r->spectrumTraceA.points[0].x, a.x0) << a.logarithmic << " " << a.lowHz;
    }
    // (top - level) x pixels per dB, each product truncated on its own.
    const double v = r->spectrumTraceA.values[100];
    EXPECT_EQ(r->spectrumTraceA.points[100].y, 24 - static_cast<int>(v * 2.0));
    // A silent bin lies on the bottom edge.
    EXPECT_EQ(r->spectrumTraceA.points[1500].y, f->SpectrumBox->Height() - 1);
    // The trace ends at the upper frequency: 20000 Hz is bin 2000.
    EXPECT_EQ(LastPoint(), 2000);
}

TEST_F(LiveSpectrum, LogAxisColumnsMatchTheMappingOfEveryBin)
{
    // The drawing places runs of bins that share a column at once; each bin
    // must still land where the logarithmic mapping puts it on its own.
    LoadSine(1000.0, 0.5L);
    f->CheckBox7->SetChecked(true);
    SelectXAxis(0);
    f->CheckBox12->SetChecked(true);
    ViewWave* r = f->Renderer;
    struct Axis {
        int width;
        double lowHz, highHz;
    };
    const Axis axes[] = {{512, 0, 20480}, {1000, 20, 20000}, {300, 1000, 5000}, {777, 5, 20480}, {64, 0.5, 10000}};
    for (const Axis& a : axes) {
        SetViewWidth(a.width);
        f->SpectrumLowHz = a.lowHz;
        f->SpectrumHighHz = a.highHz;
        f->RedrawSpectrum();
        const int last = LastPoint();
        int wrong = 0;
        for (int i = 0; i <= last; ++i)
            wrong += r->spectrumTraceA.points[i].x != r->LogFrequencyX(i * BinHz());
        EXPECT_EQ(wrong, 0) << a.width << " px, " << a.lowHz << ".." << a.highHz << " Hz";
    }
}

TEST_F(LiveSpectrum, PeakHoldKeepsTheHighestPointUntilReleased)
{
    f->CheckBox7->SetChecked(true);
    SelectXAxis(0);
    LoadSine(1000.0, 0.5L);
    f->Renderer->SetPeakHold(true);
    f->RedrawSpectrum();
    const int p = PeakPoint(LastPoint());
    const TPoint held = f->Renderer->spectrumTraceA.points[p];
    const double heldValue = f->Renderer->spectrumTraceA.values[p];

    LoadSine(1000.0, 0.05L);  // 20 dB lower
    f->RedrawSpectrum();
    EXPECT_EQ(f->Renderer->spectrumTraceA.points[p].y, held.y);
    EXPECT_EQ(f->Renderer->spectrumTraceA.values[p], heldValue);

    f->Renderer->SetPeakHold(false);
    f->RedrawSpectrum();
    EXPECT_GT(f->Renderer->spectrumTraceA.points[p].y, held.y);
    EXPECT_NEAR(f->Renderer->spectrumTraceA.values[p], heldValue - 20.0, 0.05);
}

TEST_F(LiveSpectrum, FrequencyLabelsRoundAndRefineAgainstThePreviousLabel)
{
    f->XAxisMode = 1;
    f->FULLvalue->SetChecked(false);
    struct Step {
        bool reset;
        float hz;
        const char* text;
    };
    const Step steps[] = {
        // Truncated, not rounded; a label whose rounded text repeats the
        // previous one shows one digit more, and so does the next one.
        {true, 5, "5"},          {true, 29, "20"},       {true, 23, "20"},     {false, 28, "28"},
        {false, 29, "29"},       {false, 35, "30"},
        {true, 1234, "1.2k"},    {false, 1290, "1.29k"}, {true, 150000, "150.0k"},
        {true, 2345678, "2.3M"}, {true, 123456789.0f, "Over!"},
    };
    for (const Step& s : steps)
        EXPECT_EQ(f->FormatFrequencyLabel(s.reset, s.hz), s.text) << s.hz;

    // Zoomed modes and "true X" show the true value.
    f->XAxisMode = 3;
    EXPECT_EQ(f->FormatFrequencyLabel(false, 1034.0f), "1034");
    f->FULLvalue->SetChecked(true);
    EXPECT_EQ(f->FormatFrequencyLabel(false, 1034.0f), "1034.0");
}

TEST_F(LiveSpectrum, BinsPerColumnAndColumnsPerBinFollowModeAndPoints)
{
    struct Case {
        int item;
        const char* points;
        int binsPerColumn;
        int columnsPerBin;
    };
    const Case cases[] = {
        {1, "4096", 1, 1},   {2, "4096", 1, 2},  {3, "4096", 1, 4},  {4, "4096", 1, 8},    {5, "4096", 1, 16},
        {0, "4096", 4, 1},   {0, "65536", 64, 1}, {0, "22050", 21, 1}, {0, "1000", 1, 1}, {0, "64", 1, 16},
    };
    for (const Case& c : cases) {
        Setting->ComboBox3->SetText(c.points);
        SelectXAxis(c.item);
        EXPECT_EQ(f->BinsPerColumn, c.binsPerColumn) << c.item << " " << c.points;
        EXPECT_EQ(f->ColumnsPerBin, c.columnsPerBin) << c.item << " " << c.points;
    }
}

TEST_F(LiveSpectrum, ScrollLimitKeepsTheViewFilled)
{
    Setting->ComboBox3->SetText("4096");
    SetViewWidth(512);
    SelectXAxis(3);  // x4: 128 bins in view
    EXPECT_EQ(f->TrackBar15->Max(), 1920);
    EXPECT_TRUE(f->PanelSpectrumBottom->Visible());

    // x2 at 900, then x1 with 2048 points: the position follows the new limit.
    Setting->ComboBox3->SetText("2048");
    SelectXAxis(2);
    f->TrackBar15->SetPosition(900);
    EXPECT_EQ(f->TrackBar15->Position(), 768);  // 1024 - 512 / 2
    SelectXAxis(1);
    EXPECT_EQ(f->TrackBar15->Max(), 512);
    EXPECT_EQ(f->TrackBar15->Position(), 512);

    SelectXAxis(0);
    EXPECT_EQ(f->TrackBar15->Position(), 0);
    EXPECT_FALSE(f->PanelSpectrumBottom->Visible());
    EXPECT_TRUE(f->CheckBox3->Checked());  // fit screen always draws lines
    EXPECT_FALSE(f->CheckBox3->Enabled());
}

TEST_F(LiveSpectrum, CursorReadsTheBinUnderTheMouse)
{
    Setting->ComboBox3->SetText("4096");
    SelectXAxis(2);  // x2
    f->TrackBar15->SetPosition(100);
    f->SpectrumCursorZoomed(TShiftState::ssLeft, 51, 10);
    EXPECT_EQ(f->SpectrumCursorBin, 125);
    EXPECT_EQ(f->CursorText, "1250.00 Hz");

    // Past the last bin.
    f->TrackBar15->SetPosition(f->TrackBar15->Max());
    f->SpectrumCursorZoomed(TShiftState::ssLeft, 10000, 10);
    EXPECT_EQ(f->CursorText, "Out of Range");

    // Without the button the cursor hides.
    f->SpectrumCursorZoomed(TShiftState(), 51, 10);
    EXPECT_FALSE(f->Renderer->spectrumCursorShown);
}

TEST_F(LiveSpectrum, FitScreenCursorReadoutListsTheColumnAtThePeak)
{
    f->CheckBox7->SetChecked(true);
    SelectXAxis(0);
    LoadSine(1000.0, 0.5L);
    f->RedrawSpectrum();
    ViewWave* r = f->Renderer;
    const int p = PeakPoint(LastPoint());
    const int x = r->spectrumTraceA.points[p].x;

    EXPECT_EQ(f->SpectrumBinAtX(x) >= p, true);
    EXPECT_EQ(r->spectrumTraceA.points[f->SpectrumBinAtX(x)].x, x);
    EXPECT_EQ(f->SpectrumBinAtX(-1), -1);

    // Show the cursor at the peak's column as a mouse press would, then draw
    // the readout as a running capture does.
    r->SetSpectrumCursor(x, 50);
    r->SetSpectrumCursorShown(true);
    const int top = f->SpectrumBinAtX(x);
    r->SetCursorUnit("x", top * BinHz());
    r->view.captureRunning = true;
    r->DrawSpectrumCursor(0, top);
    // Several bins share the column: one line each, highest frequency first,
    // the peak's among them, and no break after the last.
    const String& text = r->spectrumCursorText;
    EXPECT_NE(text.find("1000.00Hz  -6.0"), String::npos) << text;
    EXPECT_EQ(text.find(std::to_string(top * 10) + ".00Hz"), 0u) << text;
    EXPECT_NE(text.back(), '\n');
}

// The simulated source through the whole capture path: a 1000 Hz sine at
// half of full scale shows as a -6 dBr peak at 1000 Hz, and a press of the
// mouse on its column reads it back.
using LiveSpectrumCapture = CaptureFixture;

TEST_F(LiveSpectrumCapture, SimulatedSineShowsAtItsFrequencyAndLevel)
{
    // Typed into the settings window's simulated-source page.
    auto type = [](TEdit* edit, const char* text, void (TSetting::*enter)(TObject*, char&)) {
        edit->SetText(text);
        char key = 13;
        (Setting->*enter)(edit, key);
    };
    type(Setting->Edit47, "50", &TSetting::Edit47KeyPress);
    type(Setting->Edit50, "1000", &TSetting::Edit50KeyPress);
    type(Setting->DevMCL, "0", &TSetting::DevMCLKeyPress);
    Setting->MonteCarlo->SetChecked(true);
    Form1->CheckBox7->SetChecked(true);
    Form1->CheckBox12->SetChecked(false);
    Form1->Xaxis->SetItemIndex(0);  // "Fit screen", applied at the start
    SetViewWidth(Form1, 512);

    Press();
    ASSERT_TRUE(Form1->Capturing);
    Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints) * Recorder::HeaderCount);
    ASSERT_TRUE(ServeUntil([] { return Blocks() >= 3; }));

    ViewWave* r = Form1->Renderer;
    const Fft* e = Form1->EngineA;
    const double binHz = double(e->SampleRate * e->InverseFftSize);
    const int last = static_cast<int>(e->FftSize * Form1->SpectrumHighHz / e->SampleRate);
    int peak = 0;
    for (int i = 1; i <= last; ++i)
        if (r->spectrumTraceA.points[i].y < r->spectrumTraceA.points[peak].y)
            peak = i;
    EXPECT_DOUBLE_EQ(peak * binHz, 1000.0);
    EXPECT_NEAR(r->spectrumTraceA.values[peak], -6.02, 0.02);

    // The left button on the peak's column: the next block's readout lists
    // that column's bins, 1000 Hz among them.
    const int x = r->spectrumTraceA.points[peak].x;
    Form1->Panel2MouseDown(Form1->SpectrumBox, mbLeft, TShiftState::ssLeft, x, 20);
    EXPECT_EQ(Form1->CursorFrequency, Form1->FrequencyAtX(x));
    const std::uint64_t seen = Blocks();
    ASSERT_TRUE(ServeUntil([seen] { return Blocks() > seen; }));
    EXPECT_TRUE(Form1->SpectrumCursorLabel->Visible());
    EXPECT_NE(Form1->SpectrumCursorLabel->Caption().find("1000.00Hz  -6.0"), String::npos)
        << Form1->SpectrumCursorLabel->Caption();

    Press();
    EXPECT_FALSE(Form1->Capturing);
}

}  // namespace
