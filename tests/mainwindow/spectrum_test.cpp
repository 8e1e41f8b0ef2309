// The live spectrum of the main window, built in-process (offscreen) with a
// temporary configuration: a known sine through channel A's engine, drawn in
// each Y unit and X-axis mode; the frequency labels; the X-axis arithmetic and
// the scroll limit; the cursor's bin and readout; the peak hold.
#include <gtest/gtest.h>

#include "CaptureFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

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
#include "vcl/SysUtils.h"

namespace fs = std::filesystem;

namespace {

constexpr long double Pi = 3.14159265358979323846264338327950288L;

String Fixed(double v)
{
    return FloatToStrF(v, ffFixed, 15, 2);
}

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

// Engines whose bins are silent but for bin 40, without a window (no
// correction, gain 1) against a full scale of 10000.
void SetBin40(Fft* e, long double magnitude)
{
    e->BuildWindow(0);
    e->SetFullScale(10000.0L, 0.0L);
    for (int k = 0; k <= e->HalfSize; ++k)
        e->AverageSum[k] = 0;
    e->AverageSum[40] = magnitude / e->InverseAverages;
}

TEST_F(LiveSpectrum, TransferFunctionsDrawTheLevelDifferenceOrTheRatio)
{
    Setting->ComboBox3->SetText("4096");
    Setting->ComboBox5->SetItemIndex(0);
    ViewWave* r = f->Renderer;

    // dB: A twice B at bin 40 (6.02 dB) lies at the +6 dB row in "A/B" and
    // at the -6 dB row in "B/A", in fit screen and zoomed; the other bins
    // (both silent) lie at 0 dB plus the offset.
    struct DbCase {
        int item;  // 0 fit screen, 2 "x2"
        int mode;  // 3 A/B, 4 B/A
        double offset;
        double value40;
        int row40;
        double valueSilent;
    };
    const DbCase dbCases[] = {
        {0, 3, 0.0, 6.0206, 12, 0.0}, {0, 4, 0.0, -6.0206, 36, 0.0},
        {2, 3, 0.0, 6.0206, 12, 0.0}, {2, 4, 0.0, -6.0206, 36, 0.0},
        {0, 3, 3.0, 9.0206, 6, 3.0},  {2, 4, -3.0, -9.0206, 42, -3.0},
    };
    f->CheckBox7->SetChecked(true);
    for (const DbCase& c : dbCases) {
        SelectXAxis(c.item);
        f->ChannelMode = c.mode;
        r->SetChannelMode(c.mode);
        r->SetDbTop(12.0);
        r->SetDbPixelScale(2.0);
        r->transferOffset = c.offset;
        SetBin40(f->EngineA, 1000.0L);
        SetBin40(f->EngineB, 500.0L);
        f->RedrawSpectrum();
        const TPolyLine& t = r->spectrumTraceA;
        EXPECT_NEAR(t.values[40], c.value40, 1e-4) << c.item << " " << c.mode << " " << c.offset;
        EXPECT_EQ(t.points[40].y, c.row40) << c.item << " " << c.mode << " " << c.offset;
        EXPECT_NEAR(t.values[41], c.valueSilent, 1e-9) << c.item << " " << c.mode;
        if (c.item == 2) {
            EXPECT_EQ(t.points[40].x, 80);  // two columns per bin
        }
    }
    r->transferOffset = 0.0;

    // Linear: the ratio of the magnitudes in %fs; a zero denominator counts
    // as 0.00001, so A over a silent B is huge and B over A is 0.
    struct LinearCase {
        int item;
        int mode;
        long double value40;  // before the percent factor
    };
    const LinearCase linearCases[] = {
        {0, 3, 1000.0L / 0.00001L}, {0, 4, 0.0L}, {2, 3, 1000.0L / 0.00001L}, {2, 4, 0.0L}};
    Setting->Cal->SetChecked(false);
    f->CheckBox7->SetChecked(false);
    for (const LinearCase& c : linearCases) {
        SelectXAxis(c.item);
        f->ChannelMode = c.mode;
        r->SetChannelMode(c.mode);
        SetBin40(f->EngineA, 1000.0L);
        SetBin40(f->EngineB, 0.0L);
        f->RedrawSpectrum();
        const double expected = double(c.value40 * f->PercentPerUnit);
        EXPECT_NEAR(r->spectrumTraceA.values[40], expected, std::fabs(expected) * 1e-12 + 1e-12)
            << c.item << " " << c.mode;
        EXPECT_EQ(r->spectrumTraceA.values[41], 0.0) << c.item << " " << c.mode;  // 0 / 0.00001
    }
}

TEST_F(LiveSpectrum, FitScreenTraceEndsAtTheUpperFrequencyNotAQuarterOfTheRate)
{
    // 65536 points at 44100 Hz up to 20000 Hz: bins 0 to
    // trunc(65536 x 20000 / 44100) = 29721 (19999.6 Hz), below the last
    // bin 32768; a quarter of the rate as a bin (11025, about 7419 Hz) would
    // cut the trace short.
    f->SamplingRate = 44100;
    Setting->ComboBox3->SetText("65536");
    f->Xaxis->SetItemIndex(0);
    f->BuildCaptureObjects();
    ASSERT_EQ(f->EngineA->FftSize, 65536);
    ASSERT_EQ(f->EngineA->SampleRate, 44100);
    SetViewWidth(512);
    f->SpectrumLowHz = 0;
    f->SpectrumHighHz = 20000;
    f->CheckBox12->SetChecked(false);
    f->CheckBox7->SetChecked(true);
    f->ChannelMode = 0;
    f->Renderer->SetChannelMode(0);
    f->RedrawSpectrum();

    const TPolyLine& t = f->Renderer->spectrumTraceA;
    EXPECT_NE(t.points[29721].y, 99999);  // drawn
    EXPECT_EQ(t.points[29722].y, 99999);  // never reached
    EXPECT_EQ(t.points[29721].x, 511);
    // The cursor's point search covers the same bins.
    EXPECT_EQ(f->SpectrumBinAtX(511), 29721);
    EXPECT_EQ(f->SpectrumBinAtX(5000), 29721);
}

TEST_F(LiveSpectrum, ScaleDragMovesTopOffsetOrReferenceWithinLimits)
{
    ViewWave* r = f->Renderer;
    const TShiftState left = TShiftState::ssLeft;
    auto drag = [&](int fromY, int toY) {
        f->Panel5MouseMove(f->PaintBox1, TShiftState(), 0, fromY);
        f->Panel5MouseMove(f->PaintBox1, left, 0, toY);
    };
    Setting->CheckBox13->SetChecked(false);
    r->SetPeakHold(false);

    // dB: up lowers the top by pixels / (pixels per dB), within the limits.
    f->CheckBox7->SetChecked(true);
    f->DbPixelScale = 2;
    struct DbCase {
        double top;
        int from, to;
        double expected;
    };
    const DbCase dbCases[] = {
        {200, 100, 80, 190},                 // 20 px up
        {200, 80, 100, 210},                 // 20 px down
        {390, 0, 1000, 400},                 // far down: at most 400
        {200, 1000, 0, f->DbTopMinimum},     // far up: at least the minimum
        {10, 100, 90, 5},                    // near the reset top (one division)
        {0, 100, 60, -20},                   // below 0 dB: still free
    };
    // The floor lies 300 dB below the configured top, so usual tops near
    // 0 dB are never pushed off the view.
    f->ApplySpectrumDbScale();
    EXPECT_EQ(f->DbTopMinimum, f->DbTopSetting - 300);
    for (const DbCase& c : dbCases) {
        f->DbTop = c.top;
        drag(c.from, c.to);
        EXPECT_DOUBLE_EQ(f->DbTop, c.expected) << c.top << " " << c.from << ".." << c.to;
        EXPECT_DOUBLE_EQ(r->dbTop, c.expected);
        EXPECT_EQ(f->ScaleDragLastY, c.to);
    }

    // Percent: the offset follows the mouse up to +-100, whatever the
    // percent range allows.
    f->CheckBox7->SetChecked(false);
    Setting->Cal->SetChecked(false);
    f->PercentPixelScale = 1;
    f->PercentRange = 110;
    f->PercentOffset = 90;
    drag(100, 70);
    EXPECT_EQ(f->PercentOffset, 100);
    EXPECT_EQ(r->percentOffset, 100);
    f->PercentOffset = 0;
    drag(90, 100);
    EXPECT_EQ(f->PercentOffset, -10);
    drag(0, 500);
    EXPECT_EQ(f->PercentOffset, -100);

    // With the peak hold on the drag only tracks the mouse.
    r->SetPeakHold(true);
    drag(100, 50);
    EXPECT_EQ(f->PercentOffset, -100);
    EXPECT_EQ(f->ScaleDragLastY, 50);
    r->SetPeakHold(false);

    // "Zero adj by mouse" in the transfer modes moves the transfer offset:
    // 20 px at 2 px/dB is 10 dB, up in "A/B" and down in "B/A"; the 0 dB
    // reference stays.
    Setting->CheckBox13->SetChecked(true);
    f->CheckBox7->SetChecked(true);
    f->DbPixelScale = 2;
    f->SetFullScale(1000, 0);
    f->ChannelMode = 3;
    r->transferOffset = 0;
    drag(100, 80);
    EXPECT_DOUBLE_EQ(r->transferOffset, 10.0);
    f->ChannelMode = 4;
    r->transferOffset = 0;
    drag(80, 100);
    EXPECT_DOUBLE_EQ(r->transferOffset, -10.0);
    EXPECT_EQ(f->ZeroDbReference, 1000);

    // Other modes move the reference: one pixel up divides it by the
    // amplitude ratio of one pixel, so every level shows 0.5 dB higher.
    f->ChannelMode = 0;
    f->W3D->SetChecked(true);
    f->SpectrumClearPending = false;
    drag(100, 99);
    const long double g = std::pow(10.0L, 1.0L / 40.0L);
    EXPECT_NEAR(double(f->ZeroDbReference), double(1000.0L / g), 1e-9);
    EXPECT_NEAR(double(f->EngineA->ReferenceDb), 20.0 * std::log10(1000.0 / double(g)), 1e-9);
    EXPECT_TRUE(f->SpectrumClearPending);  // the waterfall starts afresh
    f->W3D->SetChecked(false);
    // The reference never falls below 1.
    drag(1000, 0);
    EXPECT_EQ(f->ZeroDbReference, 1.0L);
}

TEST_F(LiveSpectrum, ScaleResetKeepsTheReferenceInTheTransferModes)
{
    ViewWave* r = f->Renderer;
    struct Case {
        int mode;
        bool reset;  // the reference, the top and "Zero adj by mouse" too
    };
    const Case cases[] = {{0, true}, {2, true}, {3, false}, {4, false}};
    for (const Case& c : cases) {
        f->ChannelMode = c.mode;
        r->transferOffset = 5;
        f->SetFullScale(1000, 0);
        f->DbStep = 10;
        f->DbTop = 50;
        Setting->CheckBox13->SetChecked(true);
        f->Button10Click();
        EXPECT_EQ(r->transferOffset, 0) << c.mode;
        EXPECT_EQ(f->ZeroDbReference, c.reset ? FullScaleRange : 1000.0L) << c.mode;
        EXPECT_EQ(f->DbTop, c.reset ? 10.0 : 50.0) << c.mode;  // 0 dB one division below the top
        EXPECT_EQ(Setting->CheckBox13->Checked(), !c.reset) << c.mode;
        if (c.reset) {
            EXPECT_EQ(r->dbTop, 10.0) << c.mode;
        }
    }
}

TEST_F(LiveSpectrum, GridThinsRowsCloserThanFourPixels)
{
    ViewWave* r = f->Renderer;
    const int h = f->SpectrumBox->Height();
    TBitmap picture;
    picture.SetSize(f->SpectrumBox->Width(), h);
    r->SetGridColourWhite();
    // Rows of grid lines in a column clear of the vertical lines.
    auto rows = [&]() {
        picture.Canvas()->Brush()->SetColor(clBlack);
        picture.Canvas()->FillRect(Rect(0, 0, picture.Width(), h));
        r->DrawSpectrumGrid(picture.Canvas(), false);
        std::vector<int> found;
        for (int y = 0; y < h; ++y)
            if (picture.Canvas()->Pixels(10, y) == r->gridColour)
                found.push_back(y);
        return found;
    };
    // Divisions 4 pixels apart: percent draws every one of them, dB and
    // volts only every second.
    struct Case {
        const char* unit;
        int spacing;
    };
    const Case cases[] = {{"dB", 8}, {"volts", 8}, {"percent", 4}};
    for (const Case& c : cases) {
        const std::string unit = c.unit;
        r->view.dbScale = unit == "dB";
        r->view.volts = unit == "volts";
        r->SetDbStep(1);
        r->SetDbPixelScale(4.0);
        r->SetDbTop(0.0);
        r->SetDbDivisionCount(h / 4);
        r->SetVoltStep(1.0);
        r->SetVoltPixelScale(4.0);
        r->SetVoltOffset(0.0);
        r->SetVoltDivisionCount(h / 4);
        r->SetPercentStep(1.0);
        r->SetPercentPixelScale(4.0);
        r->SetPercentOffset(0.0);
        r->SetPercentDivisionCount(h / 4);
        const std::vector<int> found = rows();
        ASSERT_GE(found.size(), 3u) << c.unit;
        for (std::size_t i = 1; i < found.size(); ++i)
            EXPECT_EQ(found[i] - found[i - 1], c.spacing) << c.unit << " row " << found[i];
        // dB counts from the top edge, the linear scales from the bottom.
        EXPECT_EQ(unit == "dB" ? found.front() : h - found.back(), unit == "dB" ? 0 : c.spacing) << c.unit;
    }
}

TEST_F(LiveSpectrum, ScaleLabelsKeepTheirDistance)
{
    // The strip's labels come no closer than 2 x (|font height div 2| + 2)
    // = 12 pixels: divisions of 5 pixels carry a label every third, of 4
    // pixels every fourth.
    TPaintBox* strip = f->PaintBox1;
    const TColor background = f->SpectrumGridColour;
    auto labelTops = [&]() {
        f->DrawSpectrumScale();
        // Rows with ink in the labels' first columns (the unit sits at the
        // right), grouped into one run per label.
        std::vector<int> tops;
        bool previous = false;
        for (int y = 0; y < strip->Height(); ++y) {
            bool ink = false;
            for (int x = 0; x < 12 && !ink; ++x)
                ink = strip->Canvas()->Pixels(x, y) != background;
            if (ink && !previous)
                tops.push_back(y);
            previous = ink;
        }
        return tops;
    };
    struct Case {
        bool db;
        int spacing;
    };
    const Case cases[] = {{true, 15}, {false, 16}};
    for (const Case& c : cases) {
        Setting->Cal->SetChecked(false);
        f->CheckBox7->SetChecked(c.db);
        f->DbStep = 1;
        f->DbPixelScale = 5;
        f->DbTop = 0;
        f->PercentStep = 1;
        f->PercentPixelScale = 4;
        f->PercentOffset = 0;
        const std::vector<int> tops = labelTops();
        ASSERT_GE(tops.size(), 4u) << c.db;
        // The first and last labels may be cut by the edges.
        for (std::size_t i = 2; i + 1 < tops.size(); ++i)
            EXPECT_EQ(tops[i] - tops[i - 1], c.spacing) << c.db << " label " << i;
    }
}

TEST_F(LiveSpectrum, LogLabelsAboveTenKilohertz)
{
    SetViewWidth(512);
    SelectXAxis(0);
    f->CheckBox12->SetChecked(true);
    f->SpectrumLowHz = 12000;
    f->SpectrumHighHz = 1000000;
    f->DrawFrequencyAxis();
    TCanvas* canvas = f->PaintBox2->Canvas();
    const std::vector<FrequencyStripLabel> labels = f->FrequencyStripLabels(canvas);

    // Only the "100k" decade, and minor labels of the 20k and 200k groups;
    // none of the groups below the lower frequency.
    const std::set<std::string> minors = {"20k",  "30k",  "40k",  "50k",  "60k",  "70k",  "80k",
                                          "200k", "300k", "400k", "500k", "600k", "700k", "800k"};
    int decades = 0;
    bool twenty = false, twoHundred = false;
    for (const FrequencyStripLabel& l : labels) {
        if (l.style.Contains(fsBold)) {
            EXPECT_EQ(l.text, "100k");
            ++decades;
        } else {
            EXPECT_EQ(minors.count(l.text), 1u) << l.text;
        }
        twenty |= l.text == "20k";
        twoHundred |= l.text == "200k";
        EXPECT_GE(l.x, 0) << l.text;
        EXPECT_LT(l.x, 512) << l.text;
    }
    EXPECT_EQ(decades, 1);
    EXPECT_TRUE(twenty);
    EXPECT_TRUE(twoHundred);

    // No two labels overlap.
    std::vector<std::pair<int, int>> spans;
    for (const FrequencyStripLabel& l : labels) {
        canvas->Font()->SetStyle(l.style);
        spans.emplace_back(l.x, l.x + canvas->TextWidth(l.text));
    }
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i)
        EXPECT_LE(spans[i - 1].second, spans[i].first);
}

TEST_F(LiveSpectrum, ZoomedLabelsShowTrueValuesInItalics)
{
    Setting->ComboBox3->SetText("4096");
    SetViewWidth(512);
    SelectXAxis(2);  // "x2": bin 100 + x / 2, 10 Hz per bin
    f->TrackBar15->SetPosition(100);
    f->FULLvalue->SetChecked(false);
    f->DrawFrequencyAxis();
    TCanvas* canvas = f->PaintBox2->Canvas();
    // Each label after the first is centred on the tick at column 51 k - 1
    // and reads the true frequency there.
    auto check = [&](int decimals) {
        const std::vector<FrequencyStripLabel> labels = f->FrequencyStripLabels(canvas);
        ASSERT_GE(labels.size(), 3u);
        EXPECT_EQ(labels[0].x, 0);
        EXPECT_EQ(labels[0].text, decimals ? "1000.0" : "1000");
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const FrequencyStripLabel& l = labels[i];
            EXPECT_TRUE(l.style.Contains(fsItalic)) << l.text;
            if (i == 0)
                continue;
            canvas->Font()->SetStyle(l.style);
            const int k = (l.x + canvas->TextWidth(l.text) / 2) / 51;
            EXPECT_EQ(l.text, FloatToStrF(f->FrequencyAtX(51 * k - 1), ffFixed, 15, decimals)) << i;
        }
    };
    check(0);
    f->FULLvalue->SetChecked(true);
    check(1);
}

TEST_F(LiveSpectrum, DbBoxBringsBackEachUnitsZoom)
{
    Setting->Cal->SetChecked(false);
    f->CheckBox7->SetChecked(false);
    f->CheckBox7->SetChecked(true);
    f->TrackBar2->SetPosition(70);
    f->CheckBox7->SetChecked(false);  // percent
    EXPECT_EQ(f->TrackBar2->Min(), f->PercentZoomMin);
    EXPECT_EQ(f->TrackBar2->Max(), f->PercentZoomMax);
    f->TrackBar2->SetPosition(40);
    f->CheckBox7->SetChecked(true);
    EXPECT_EQ(f->TrackBar2->Min(), f->DbZoomMin);
    EXPECT_EQ(f->TrackBar2->Max(), f->DbZoomMax);
    EXPECT_EQ(f->TrackBar2->Position(), 70);
    EXPECT_EQ(Setting->TrackBar14->Position(), 70);
    EXPECT_EQ(Setting->TrackBar14->Max(), f->DbZoomMax);
    f->CheckBox7->SetChecked(false);
    EXPECT_EQ(f->TrackBar2->Position(), 40);

    // Volts keep a zoom of their own (the unit changes while the dB scale
    // is shown: the zoom is stored under the unit in force at the switch).
    f->CheckBox7->SetChecked(true);
    Setting->ComboBox2->SetItemIndex(0);  // "Volt"
    Setting->Cal->SetChecked(true);
    f->CheckBox7->SetChecked(false);
    f->TrackBar2->SetPosition(25);
    f->CheckBox7->SetChecked(true);
    EXPECT_EQ(f->TrackBar2->Position(), 70);
    f->CheckBox7->SetChecked(false);
    EXPECT_EQ(f->TrackBar2->Position(), 25);
    f->CheckBox7->SetChecked(true);
    Setting->Cal->SetChecked(false);
    f->CheckBox7->SetChecked(false);
    EXPECT_EQ(f->TrackBar2->Position(), 40);
}

TEST_F(LiveSpectrum, CursorListingStopsAfterThirtyOneLines)
{
    ViewWave* r = f->Renderer;
    r->RefreshSpectrumView();
    r->view.xAxisMode = 1;
    r->view.lines = true;
    r->view.dbScale = true;
    r->view.captureRunning = true;
    r->view.binWidthHz = 10.0;
    r->SetChannelMode(0);
    r->SetPeakHold(false);
    r->pixelsPerBin = 0.1;  // ten bins per column
    // Points 0 to 40 share column 5, value -i dB.
    for (int i = 0; i <= 60; ++i) {
        r->spectrumTraceA.SetPoint(i, i <= 40 ? 5 : 6, 100);
        r->spectrumTraceA.SetValue(i, -i);
    }
    r->SetSpectrumCursor(5, 50);
    r->SetSpectrumCursorShown(true);

    struct Case {
        int point;
        int lines;
        bool cut;
    };
    const Case cases[] = {{40, 31, true}, {30, 31, false}, {20, 21, false}};
    for (const Case& c : cases) {
        r->SetCursorUnit("u", c.point * 10.0);
        r->DrawSpectrumCursor(0, c.point);
        const String& text = r->spectrumCursorText;
        int lines = 0;
        for (std::size_t at = text.find("Hz  "); at != String::npos; at = text.find("Hz  ", at + 1))
            ++lines;
        EXPECT_EQ(lines, c.lines) << c.point;
        const String first = Fixed(c.point * 10.0) + "Hz  -" + std::to_string(c.point) + ".00 dB\n";
        EXPECT_EQ(text.rfind(first, 0), 0u) << text;
        if (c.cut)
            EXPECT_EQ(text.substr(text.size() - 5), "\n....") << c.point;
        else
            EXPECT_EQ(text.find("...."), String::npos) << c.point;
    }
}

TEST_F(LiveSpectrum, CursorLabelStandsAwayFromTheNearerEdge)
{
    ViewWave* r = f->Renderer;
    r->RefreshSpectrumView();
    r->view.captureRunning = true;
    r->SetSpectrumCursorShown(true);
    const int w = f->SpectrumBox->Width();
    struct Case {
        int x, y;
        int left, top;
    };
    const Case cases[] = {
        {w / 2 + 50, 100, w / 2 + 50 - 120, 90},  // right half: above and left
        {w / 2, 100, w / 2 + 10, 110},            // the middle counts as left
        {40, 60, 50, 70},                         // left half: below and right
    };
    TLabel* label = f->SpectrumCursorLabel;
    for (const Case& c : cases) {
        r->SetSpectrumCursor(c.x, c.y);
        r->DrawSpectrumCursor(0, 0);
        EXPECT_EQ(label->Left(), c.left) << c.x;
        EXPECT_EQ(label->Top(), c.top) << c.x;
        EXPECT_EQ(label->Caption(), r->spectrumCursorText);
    }
}

TEST_F(LiveSpectrum, ResizeWithWaterfallLeavesRoomForTheDrift)
{
    f->W3D->SetChecked(true);
    f->SpectrumClearPending = false;
    TPanel* panel = f->PanelSpectrum;
    panel->SetWidth(panel->Width() + 600 - f->SpectrumBox->Width());
    const int w = f->SpectrumBox->Width();
    const int h = f->SpectrumBox->Height();
    ASSERT_EQ(w, 600);
    ViewWave* r = f->Renderer;
    EXPECT_TRUE(f->SpectrumClearPending);
    EXPECT_EQ(f->SpectrumWidth, w - 2 * (h / 6));
    EXPECT_EQ(r->spectrumWidth, f->SpectrumWidth);
    EXPECT_EQ(r->layerShiftX, 2);
    EXPECT_EQ(r->layerShiftY, -6);
    EXPECT_EQ(r->spectrumBitmap->Width(), w);
    EXPECT_EQ(r->layerBitmap->Height(), h);

    // Without the waterfall the drawing takes the whole box again.
    f->W3D->SetChecked(false);
    panel->SetWidth(panel->Width() - 10);
    EXPECT_EQ(f->SpectrumWidth, 590);
    EXPECT_EQ(r->spectrumWidth, 590);
}

// The simulated source through the whole capture path: a 1000 Hz sine at
// half of full scale shows as a -6 dBr peak at 1000 Hz, and a press of the
// mouse on its column reads it back.
using LiveSpectrumCapture = CaptureFixture;

TEST_F(LiveSpectrumCapture, SimulatedSineShowsAtItsFrequencyAndLevel)
{
    UseSimulatedSine("50", "1000", "0");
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
    // The block is counted when the capture thread hands it over; its
    // readout is written when the window shows it, a moment later.
    ASSERT_TRUE(ServeUntil([seen] { return Blocks() > seen && !Form1->SpectrumCursorLabel->Caption().empty(); }));
    EXPECT_TRUE(Form1->SpectrumCursorLabel->Visible());
    EXPECT_NE(Form1->SpectrumCursorLabel->Caption().find("1000.00Hz  -6.0"), String::npos)
        << Form1->SpectrumCursorLabel->Caption();

    Press();
    EXPECT_FALSE(Form1->Capturing);
}

}  // namespace
