// The oscilloscope: traces at the time division, the trigger, the XY figure,
// the zero-crossing estimate and the ruler readout on a renderer of its own
// (no main window), then the scope controls and rulers of the real main
// window.
#include "mainwindow/ViewWave.h"

#include "CaptureFixture.h"
#include "audio/PcmFormat.h"
#include "engine/Fft.h"
#include "engine/MonteCarlo.h"
#include "engine/Recorder.h"
#include "engine/Global_var.h"
#include "mainwindow/Info.h"
#include "mainwindow/Scope.h"
#include "mainwindow/WinSpectrum.h"
#include "settings/DisplayColors.h"
#include "settings/Settings.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/SysUtils.h"
#include "win/MMSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kFrame = 4096;

struct ScopeFixture : ::testing::Test {
    TDisplayColors savedColours = DisplayColors;
    extended savedMax = MaxSampleValue;
    TForm form{nullptr};
    TPaintBox* spectrum = nullptr;
    TPaintBox* scope = nullptr;
    std::unique_ptr<Fft> engineA;
    std::unique_ptr<Fft> engineB;
    std::unique_ptr<ViewWave> view;

    void Build(int w, int h, int fs = 48000)
    {
        MaxSampleValue = 32767;
        form.SetClientWidth(1400);
        form.SetClientHeight(900);
        spectrum = Box(0, 0, 512, 100);
        scope = Box(0, 100, w, h);
        engineA = std::make_unique<Fft>(kFrame, fs, kFrame, 0, 1, 0, 1000.0f, 2000.0f, nullptr);
        engineB = std::make_unique<Fft>(kFrame, fs, kFrame, 0, 1, 0, 1000.0f, 2000.0f, nullptr);
        view = std::make_unique<ViewWave>(scope, 0, kFrame, h, w, 0, spectrum, kFrame, 10, 8, 1);
        view->SetVerticalScale(double(MaxSampleValue / h));
        view->SetHorizontalScale(double(MaxSampleValue / w));
        view->SetZoomA(1);
        view->SetZoomB(1);
        view->scopeInputs.samplingRate = fs;
    }
    void TearDown() override
    {
        view.reset();
        DisplayColors = savedColours;
        MaxSampleValue = savedMax;
    }
    TPaintBox* Box(int left, int top, int w, int h)
    {
        auto* box = new TPaintBox(&form);
        box->SetParent(&form);
        box->SetBounds(left, top, w, h);
        return box;
    }
};

// A sine of the given period (in samples) and amplitude, starting at phase
// sample `shift`.
void FillSine(Fft& e, double period, double amplitude, int shift = 0, double phase = 0.0)
{
    for (int i = 0; i < e.FrameLength; ++i)
        e.IntBlock[i] = std::int32_t(amplitude * std::sin(2 * std::numbers::pi * (i + shift) / period + phase));
}

// The x positions where the trace passes its middle row going up.
std::vector<int> UpwardCrossings(const TPolyLine& trace, int last, int middle)
{
    std::vector<int> xs;
    for (int i = 1; i <= last; ++i)
        if (trace.points[i - 1].y > middle && trace.points[i].y <= middle)
            xs.push_back(trace.points[i].x);
    return xs;
}

TEST_F(ScopeFixture, GraticuleDivisionsAndLines)
{
    Build(400, 300);
    EXPECT_EQ(view->pixelsPerDivisionX, 40);
    EXPECT_EQ(view->pixelsPerDivisionY, 37);
    EXPECT_EQ(view->centreX, 200);
    EXPECT_EQ(view->centreY, 148);
    view->ClearScopeBitmap();
    view->DrawScopeGraticule();
    const QImage& image = view->scopeBitmap->Image();
    const TColor grid = view->gridColour;
    EXPECT_EQ(FromPixel(image.pixel(13, 149)), grid);        // the middle line at (height - 1) / 2
    EXPECT_EQ(FromPixel(image.pixel(13, 149 + 37)), grid);   // one division below
    EXPECT_EQ(FromPixel(image.pixel(80, 13)), grid);         // a vertical line
    EXPECT_NE(FromPixel(image.pixel(13, 13)), grid);         // inside a division
}

TEST_F(ScopeFixture, SineKeepsItsPeriodAtEveryTimeDivision)
{
    Build(600, 300);
    FillSine(*engineA, 60.0, 10000.0);
    struct Case {
        int t;
        int pixelsPerPeriod;
    };
    for (const Case c : {Case{1, 60}, Case{2, 30}, Case{-3, 180}, Case{3, 20}}) {
        SCOPED_TRACE(c.t);
        view->DrawScopeA(engineA.get(), 0, c.t);
        const int last = c.t > 1 ? std::min(c.t * 600, kFrame) - 1 : (c.t < 0 ? 600 / -c.t - 1 : 599);
        const int middle = (view->scopeBaseline) >> 1;
        const std::vector<int> xs = UpwardCrossings(view->scopeTraceA, last, middle);
        ASSERT_GE(xs.size(), 2u);
        for (std::size_t i = 1; i < xs.size(); ++i)
            EXPECT_NEAR(xs[i] - xs[i - 1], c.pixelsPerPeriod, c.t < 0 ? 3 : 1);
    }
    // The picture on the box carries the trace colour.
    const QImage& shown = scope->Canvas()->Target() ? *scope->Canvas()->Target() : QImage();
    bool traced = false;
    for (int x = 0; x < 600 && !traced; ++x)
        for (int y = 0; y < 300 && !traced; ++y)
            traced = FromPixel(shown.pixel(x, y)) == view->penColour1;
    EXPECT_TRUE(traced);
}

TEST_F(ScopeFixture, WidenedTraceAndShortBlockEnds)
{
    Build(600, 300);
    FillSine(*engineA, 60.0, 10000.0);
    view->DrawScopeA(engineA.get(), 0, -4);  // no D/A: samples 4 px apart
    EXPECT_EQ(view->scopeTraceA.points[1].x - view->scopeTraceA.points[0].x, 4);
    EXPECT_EQ(view->scopeTraceA.points[149].x, 596);

    // Position + width beyond the block: the samples that remain.
    view->PrepareScopeB(engineA.get(), kFrame - 100, 1);
    EXPECT_EQ(view->lastIndexB, 99);
    view->PrepareScopeB(engineA.get(), kFrame + 5, 1);
    EXPECT_EQ(view->lastIndexB, -1);
}

TEST_F(ScopeFixture, TriggerHoldsTheTraceStill)
{
    Build(600, 300);
    view->scopeInputs.triggerA = true;
    view->SetTriggerLevelA(149);            // the middle row: a level near 0
    view->SetTriggerA(200, true);           // window 20 % of full scale
    std::vector<TPoint> first;
    for (int shift : {0, 17, 41}) {
        FillSine(*engineA, 60.0, 10000.0, shift);
        view->DrawScopeA(engineA.get(), 0, 1);
        std::vector<TPoint> points(view->scopeTraceA.points.get(), view->scopeTraceA.points.get() + 600);
        if (first.empty())
            first = points;
        else
            EXPECT_EQ(points, first) << "shift " << shift;
    }
    // Without the trigger the shifted block draws elsewhere.
    view->scopeInputs.triggerA = false;
    view->DrawScopeA(engineA.get(), 0, 1);
    EXPECT_NE(std::vector<TPoint>(view->scopeTraceA.points.get(), view->scopeTraceA.points.get() + 600), first);
}

TEST_F(ScopeFixture, TriggerSearchRules)
{
    Build(600, 300);
    view->scopeInputs.triggerB = true;
    view->SetTriggerLevelB(149);
    view->SetTriggerB(100, true);  // window 3276
    const int level = 109;          // what the middle row gives at this scale
    struct Case {
        const char* what;
        int at;        // where the block rises into the window
        int step;      // the size of that rise
        int expected;  // trigger offset
    };
    const Case cases[] = {
        {"first quarter", 500, 1000, 500},
        {"after the first quarter", 1500, 1000, 0},
        {"jump over the window", 500, 20000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < kFrame; ++i)
            engineB->IntBlock[i] = i < c.at ? -10000 : -10000 + c.step;
        if (c.step == 1000)
            engineB->IntBlock[c.at] = level + 10;
        view->PrepareScopeB(engineB.get(), 0, 1);
        EXPECT_EQ(view->triggerLevelB, level);
        EXPECT_EQ(view->triggerIndexB, c.expected);
    }
}

TEST_F(ScopeFixture, XYDrawsTheLissajousEllipseOfTwoSinesInQuadrature)
{
    Build(400, 300);
    const double amplitude = 16000.0;
    FillSine(*engineA, 100.0, amplitude);
    FillSine(*engineB, 100.0, amplitude, 0, std::numbers::pi / 2);
    view->DrawScopeXY(engineA.get(), engineB.get());
    EXPECT_EQ(view->sampleCount, 400);
    const double cx = (400 - 1) >> 1;
    const double cy = view->scopeBaseline >> 1;
    const double ax = amplitude * view->horizontalScale;
    const double ay = amplitude * view->verticalScale;
    for (int i = 0; i < 398; ++i) {
        const double dx = (view->scopeTraceA.points[i].x - cx) / ax;
        const double dy = (view->scopeTraceA.points[i].y - cy) / ay;
        EXPECT_NEAR(dx * dx + dy * dy, 1.0, 0.06) << "point " << i;
    }
}

TEST_F(ScopeFixture, XYBottomRulerReadsTheValuesTheTracePlotsUnderIt)
{
    // Channel B's bottom ruler in XY mode on a 400-pixel picture of 10
    // divisions: 40 px per division, centre pixel 199, 32767 / 400 sample
    // units per pixel (zoom 1, 1 V per unit).
    Build(400, 300);
    const int w = 400;
    const int d = 40;
    const int c = (w - 1) >> 1;
    const extended m = 32767.0L / w;
    const int count = (10 >> 1) + 2;
    struct Case {
        int position;  // TrackBar7: moves the XY trace sideways
        int division;  // the label whose value is fed as channel B's DC level
    };
    for (const Case k : {Case{0, 2}, Case{0, -3}, Case{40, 1}, Case{-30, -2}, Case{-30, 4}}) {
        SCOPED_TRACE(testing::Message() << "position " << k.position << " division " << k.division);
        const std::vector<String> texts =
            TForm1::ScopeRulerLabels(false, m, 32767, 1.0L, d, count, k.position, true);
        ASSERT_EQ(texts.size(), std::size_t(2 * count + 1));
        // Drawing order: centre, then right of it (odd) and left of it (even).
        const double leftEnd = std::stod(texts.back());
        const double rightEnd = std::stod(texts[texts.size() - 2]);
        EXPECT_LT(leftEnd, 0.0);
        EXPECT_GT(rightEnd, 0.0);
        const int j = std::abs(k.division);
        const String& label = j == 0 ? texts[0] : texts[std::size_t(2 * j - (k.division > 0 ? 1 : 0))];
        // Independently: the value k divisions from the centre, less the
        // half position the trace is moved by.
        const double expected = double(m) * (k.division * d - (k.position >> 1));
        EXPECT_NEAR(std::stod(label), expected, 0.001);

        // A DC level of that value on B (A silent) is plotted under the label.
        view->SetVerticalPositionB(k.position);
        std::fill_n(engineA->IntBlock, kFrame, 0);
        std::fill_n(engineB->IntBlock, kFrame, std::int32_t(std::lround(expected)));
        view->DrawScopeXY(engineA.get(), engineB.get());
        EXPECT_NEAR(view->scopeTraceA.points[10].x, c + k.division * d, 1);
    }

    // A sine on B: the trace's rightmost and leftmost points lie where the
    // ruler reads plus and minus the amplitude.
    view->SetVerticalPositionB(0);
    const double amplitude = 12000.0;
    FillSine(*engineA, 100.0, 0.0);
    FillSine(*engineB, 100.0, amplitude);
    view->DrawScopeXY(engineA.get(), engineB.get());
    int lo = view->scopeTraceA.points[0].x, hi = lo;
    for (int i = 0; i < 398; ++i) {
        lo = std::min(lo, view->scopeTraceA.points[i].x);
        hi = std::max(hi, view->scopeTraceA.points[i].x);
    }
    EXPECT_NEAR(double(m) * (hi - c), amplitude, double(m));
    EXPECT_NEAR(double(m) * (lo - c), -amplitude, double(m));
}

TEST_F(ScopeFixture, ZeroCrossingEstimate)
{
    Build(600, 300, 44100);
    FillSine(*engineA, 100.0, 10000.0);
    extended f = 0;
    extended deviation = 7;
    view->ZeroCrossingEstimate(engineA.get(), f, deviation);
    EXPECT_NEAR(double(f), 441.0, 1e-9);
    EXPECT_NEAR(double(deviation), 0.0, 1e-9);

    // The drawing runs it while the channel's values are shown.
    view->scopeInputs.zeroCrossingA = true;
    view->DrawScopeA(engineA.get(), 0, 1);
    EXPECT_NEAR(double(view->scopeFrequencyA), 441.0, 1e-9);

    // Exactly three intervals: skipped, the deviation keeps its value.
    for (int i = 0; i < kFrame; ++i)
        engineA->IntBlock[i] = -5;
    for (int k = 1; k <= 4; ++k)
        engineA->IntBlock[k * 100] = 5;
    deviation = 7;
    view->ZeroCrossingEstimate(engineA.get(), f, deviation);
    EXPECT_EQ(f, 0);
    EXPECT_EQ(deviation, 7);
}

TEST_F(ScopeFixture, RulerReadout)
{
    Build(400, 300, 44100);
    view->SetRulerShown(true);
    view->SetRulerPoint1(100, 30);
    view->SetRulerPoint2(150, 10);  // 50 pixels wide, 20 up
    view->scopeInputs.voltsPerPixelA = -163.8425L;
    view->scopeInputs.voltsPerPixelB = -2.0L;
    struct Case {
        int mode, tA, tB;
        const char* line1;
        const char* line2;
    };
    const Case cases[] = {
        {0, 1, 1, "L=882.00 Hz 3276.85 Vpp", ""},
        {0, -2, 1, "L=1764.00 Hz 3276.85 Vpp", ""},
        {1, 1, 2, "R=441.00 Hz 40.00 Vpp", ""},
        {2, 1, -2, "L=882.00 Hz 3276.85 Vpp", "R=1764.00 Hz 40.00 Vpp"},
        {5, 1, 1, "L=0.00 Hz 0.00 Vpp", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        view->SetChannelMode(c.mode);
        view->scopeInputs.timeFactorA = c.tA;
        view->scopeInputs.timeFactorB = c.tB;
        view->ClearScopeBitmap();
        view->DrawRulerReadout(clRed);
        EXPECT_EQ(view->rulerText1, c.line1);
        EXPECT_EQ(view->rulerText2, c.line2);
    }
    view->SetChannelMode(0);
    view->scopeInputs.percent = true;
    view->DrawRulerReadout(clRed);
    EXPECT_EQ(view->rulerText1, "L=882.00 Hz 6.667 %fullscale");
    // The ruler lines (dotted) are on the picture.
    bool ruled = false;
    for (int y = 200; y < 212; ++y)
        ruled = ruled || FromPixel(view->scopeBitmap->Image().pixel(150, y)) == clRed;
    EXPECT_TRUE(ruled);
}

TEST_F(ScopeFixture, ChannelBOnlyPictureReplacesThePreviousOne)
{
    Build(400, 300);
    const TColor right = TColor(0x2080F0);
    DisplayColors[dcRight] = right;
    view->penColour1 = TColor(0x10C020);
    view->readoutColourB = TColor(0xC02080);
    view->colourB = TColor(0x40E0E0);
    const QImage& shown = *scope->Canvas()->Target();
    auto shows = [&](TColor colour, int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (FromPixel(shown.pixel(x, y)) == colour)
                    return true;
        return false;
    };
    FillSine(*engineA, 50.0, 12000.0);
    view->DrawScopeA(engineA.get(), 0, 1);
    ASSERT_TRUE(shows(view->penColour1, 0, 0, 400, 300));

    view->SetChannelMode(1);
    view->scopeInputs.triggerB = true;
    view->scopeInputs.labelDaB = true;
    view->SetTriggerLevelB(60);  // off every grid line and above the trace
    FillSine(*engineB, 80.0, 9000.0);
    view->PrepareScopeB(engineB.get(), 0, 1);
    view->DrawScopeBOnly();
    EXPECT_FALSE(view->tracePreparedB);
    // Mode 1 starts from an empty picture: channel A's trace is gone.
    EXPECT_FALSE(shows(view->penColour1, 0, 0, 400, 300));
    // B's trace over the graticule, in the right display colour.
    ASSERT_EQ(view->lastIndexB, 399);
    for (int i = 0; i < view->lastIndexB; ++i) {
        const TPoint p = view->scopeTraceB.points[i];
        ASSERT_EQ(FromPixel(shown.pixel(p.x, p.y)), right) << "point " << i;
    }
    EXPECT_EQ(FromPixel(shown.pixel(80, 13)), view->gridColour);
    // The dotted trigger line in B's readout colour and the "D/A On" label
    // in B's colour.
    EXPECT_EQ(FromPixel(shown.pixel(1, 60)), view->readoutColourB);
    EXPECT_TRUE(shows(view->colourB, 340, 24, 400, 44));
}

// --- the main window's scope controls -------------------------------------------------

namespace fs = std::filesystem;

struct MainWindowScope : ::testing::Test {
    fs::path folder;
    ViewWave* ownRenderer = nullptr;

    void SetUp() override
    {
        char name[] = "/tmp/korvelle-scope-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        folder = name;
        SetDefaultConfigurationPath((folder / "korvelle.INI").string());
        ASSERT_TRUE(waveListDevices(120000, nullptr));  // its end never falls inside a test
        Application->CreateForm(Form1);
        ASSERT_NE(Form1, nullptr);
    }
    void TearDown() override
    {
        if (ownRenderer) {
            Form1->Renderer = nullptr;
            delete ownRenderer;
        }
        delete Form1;
        SetDefaultConfigurationPath("");
        fs::remove_all(folder);
    }
    ViewWave* Renderer()
    {
        if (!Form1->Renderer) {
            ownRenderer = new ViewWave(Form1->Panel1, 0, 4096, Form1->Panel1->Height(), Form1->Panel1->Width(), 0,
                                       Form1->Panel3, 4096, 10, 8, 1);
            Form1->Renderer = ownRenderer;
        }
        return Form1->Renderer;
    }
};

TEST_F(MainWindowScope, TimeDivisionSteppingAndReadouts)
{
    TForm1* f = Form1;
    f->ScopeWidth = 600;
    f->DivisionsX = 10;
    f->SamplingRate = 48000;
    struct Case {
        std::int16_t t;
        const char* text;
    };
    for (const Case c : {Case{1, "1.2292"}, Case{2, "2.4583"}, Case{-2, "0.6146"}}) {
        f->TimeDivisionA = c.t;
        f->ColorButton1Click(nullptr);  // reset to 1...
        f->TimeDivisionA = c.t;
        f->TimeDivisionStep(0, 0);      // ... and back: refresh only
        EXPECT_EQ(f->Edit1->Text(), c.text);
    }
    f->TimeDivisionA = 1;
    f->TimeDivisionB = 1;
    f->TIMEDLClick(f->TIMEDL, btPrev);
    EXPECT_EQ(f->TimeDivisionA, -1);
    f->TIMEDLClick(f->TIMEDL, btNext);
    EXPECT_EQ(f->TimeDivisionA, 1);
    f->TIMEDRClick(f->TIMEDR, btNext);
    f->TIMEDRClick(f->TIMEDR, btNext);
    EXPECT_EQ(f->TimeDivisionB, 3);
    EXPECT_EQ(f->TimeDivisionA, 1);

    // Each step refreshes the information list's time divisions.
    TInfoForm info(nullptr);
    InfoForm = &info;
    f->TIMEDRClick(f->TIMEDR, btPrev);
    f->TIMEDLClick(f->TIMEDL, btNext);
    EXPECT_EQ(info.List->Values("Time division left"), "2.4583 mS/d");
    EXPECT_EQ(info.List->Values("Time division right"), "2.4583 mS/d");
    InfoForm = nullptr;

    // The time span of the picture.
    TForm host{nullptr};
    auto* box = new TPaintBox(&host);
    box->SetParent(&host);
    host.SetClientWidth(700);
    box->SetBounds(0, 0, 600, 100);
    TPaintBox* saved = f->ScopeBox;
    f->ScopeBox = box;
    f->ScopeOffset = 0;
    f->ShowTimeWindow(-3);
    EXPECT_EQ(f->Label40->Caption(), "0.00 - 4.17mS");
    f->ScopeBox = saved;
}

TEST_F(MainWindowScope, ResizeSetsTheRangesOfTheNewSize)
{
    TForm1* f = Form1;
    ViewWave* view = Renderer();
    f->SamplingRate = 48000;
    f->DivisionsX = 10;
    f->DivisionsY = 8;
    f->TimeDivisionA = 1;
    f->TimeDivisionB = -2;
    f->Panel1->SetAlign(alNone);
    f->Panel1->SetBounds(0, 0, 500, 320);
    struct Case {
        int mode;
        int rangeB;  // B's position bar: the height, the width in XY
    };
    for (const Case c : {Case{0, 320}, Case{5, 500}}) {
        SCOPED_TRACE(c.mode);
        f->ChannelMode = c.mode;
        f->ResizeScopeView();
        EXPECT_EQ(f->ScopeWidth, 500);
        EXPECT_EQ(f->ScopeHeight, 320);
        EXPECT_EQ(view->pixelsPerDivisionX, 50);
        EXPECT_EQ(view->pixelsPerDivisionY, 40);
        // Full scale at zoom 1 spans the picture.
        EXPECT_NEAR(MaxSampleValue * view->verticalScale, 320, 0.01);
        EXPECT_NEAR(MaxSampleValue * view->horizontalScale, 500, 0.01);
        for (TTrackBar* bar : {f->TrackBar5, Setting->TrackBar7, Setting->TrackBar9}) {
            EXPECT_EQ(bar->Min(), -320) << bar->Name();
            EXPECT_EQ(bar->Max(), 320) << bar->Name();
        }
        EXPECT_EQ(f->TrackBar7->Min(), -c.rangeB);
        EXPECT_EQ(f->TrackBar7->Max(), c.rangeB);
        for (TTrackBar* bar : {f->TrackBar10, f->TrackBar12, Setting->TrackBar10, Setting->TrackBar13})
            EXPECT_EQ(bar->Max(), 320) << bar->Name();
        // The time divisions follow the new width.
        EXPECT_EQ(f->Edit1->Text(), "1.0208");
        EXPECT_EQ(f->Edit3->Text(), "0.5104");
    }
}

TEST_F(MainWindowScope, DetachedSpectrumOffsetFollowsTheDbScale)
{
    TForm1* f = Form1;
    ASSERT_NE(WSpectrum, nullptr);
    TUpDown* offset = WSpectrum->UpDown2;
    f->DbTop = 123.9;
    f->Floating = false;
    offset->SetPosition(300);
    f->ApplySpectrumDbScale();
    EXPECT_EQ(offset->Position(), 300);  // docked: the detached window is left alone

    f->Floating = true;
    f->DbTopMinimum = 0;
    offset->SetMin(0);
    offset->SetMax(1000);
    f->ApplySpectrumDbScale();
    EXPECT_EQ(f->DbTopMinimum, f->DbTopSetting - 300);
    EXPECT_EQ(offset->Min(), int(f->DbTopSetting) - 300);
    EXPECT_EQ(offset->Max(), 400);
    EXPECT_EQ(offset->Position(), 123);
    EXPECT_EQ(WSpectrum->Label3->Caption(), "123");
    f->Floating = false;
}

TEST_F(MainWindowScope, RulerVoltsPerPixel)
{
    TForm1* f = Form1;
    MaxSampleValue = 32767;
    f->VoltsPerUnit = 1;
    f->ScopeHeight = 400;
    f->UnitsPerPixelY = 32767.0 / 400;
    for (int position : {0, 37, -120}) {
        f->UpdateScopeRulerA(1, position);
        EXPECT_NEAR(double(f->ScopeVoltsPerPixelA), -163.8425, 1e-9) << position;
    }
    f->UpdateScopeRulerB(2, 0);
    EXPECT_NEAR(double(f->ScopeVoltsPerPixelB), -163.8425 / 2, 1e-9);
}

TEST_F(MainWindowScope, RulerWithoutChannelColoursIsGrey)
{
    TForm1* f = Form1;
    f->ScopeHeight = 300;
    f->DivisionsX = 10;
    f->DivisionsY = 8;
    TForm host{nullptr};
    host.SetClientWidth(100);
    host.SetClientHeight(400);
    auto* box = new TPaintBox(&host);
    box->SetParent(&host);
    box->SetBounds(0, 0, 60, 300);
    f->DrawScopeRuler(box, false, false, clRed, clRed, 0, 0, 1);
    const QImage& image = *box->Canvas()->Target();
    EXPECT_EQ(FromPixel(image.pixel(58, 20)), TColor(0x808080));
    EXPECT_EQ(f->ScopeUnitText, "V");
    // The centre tick of kind 0 starts at the left edge.
    EXPECT_EQ(FromPixel(image.pixel(1, 149)), TColor(0x808080));
    f->DrawScopeRuler(box, true, true, clNavy, clYellow, 0, 0, 1);
    EXPECT_EQ(FromPixel(image.pixel(58, 20)), clNavy);
    EXPECT_EQ(f->ScopeUnitText, "%fs");
}

TEST_F(MainWindowScope, TriggerAndPositionHandlersTouchOnlyTheirChannel)
{
    TForm1* f = Form1;
    ViewWave* view = Renderer();
    f->TrackBar12->SetMax(300);
    f->TrackBar12->SetPosition(77);
    EXPECT_EQ(view->triggerPositionB, 77);
    EXPECT_EQ(view->triggerPositionA, 0);
    f->NegativeRClick(nullptr);
    EXPECT_FALSE(view->risingSlopeB);
    EXPECT_EQ(f->TrackBar12->Hint(), "Trigger level (negative slope)");

    f->RadioGroup1->SetItemIndex(1);
    f->RadioGroup1Click(nullptr);
    EXPECT_EQ(f->ScopePointsPerPixel, 2);

    // The first position change after a mode switch only arms the store.
    f->ChannelMode = 2;
    f->StorePositionsArmed = false;
    const int remembered = f->StoredPositions[2][0];
    f->TrackBar5->SetPosition(10);
    EXPECT_EQ(f->StoredPositions[2][0], remembered);
    f->TrackBar5->SetPosition(20);
    EXPECT_EQ(f->StoredPositions[2][0], 20);
    EXPECT_EQ(view->verticalPositionA, 20);
}

TEST_F(MainWindowScope, RulerLabels)
{
    // 16-bit full scale on a 300-pixel picture of 8 divisions (37 px).
    const extended m = 32767;
    struct Case {
        const char* what;
        bool percent;
        extended unitsPerPixel;
        int divisionSize;
        int position;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"volts, centred", false, 2 * m / 300, 37, 0, {"0", "-8082.527", "8082.527", "-16165.053", "16165.053"}},
        // Half a pixel up reads no "-0" either.
        {"volts, position 1", false, 2 * m / 300, 37, 1, {"0.000", "-8082.527", "8082.527", "-16165.053", "16165.053"}},
        {"volts, moved", false, 2 * m / 300, 37, -10, {"-1092.233", "-9174.760", "6990.293", "-17257.287", "15072.820"}},
        {"percent, centred", true, m / 300, 37, 0, {"0", "-12.3", "12.3", "-24.7", "24.7"}},
        // Divisions of 0.005 %: one decimal would repeat the centre's "0.0".
        {"percent, fine", true, m / 64 / 300, 1, 0, {"0", "-0.01", "0.01", "-0.01", "0.01"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<String> texts = TForm1::ScopeRulerLabels(c.percent, c.unitsPerPixel, m, 1.0L,
                                                                    c.divisionSize, 2, c.position, false);
        ASSERT_EQ(texts.size(), c.texts.size());
        for (std::size_t i = 0; i < texts.size(); ++i)
            EXPECT_EQ(texts[i], c.texts[i]) << i;
    }
}

TEST_F(MainWindowScope, DaLabelFollowsTheBoxes)
{
    // The flags start as "A on" while the boxes start clear.
    TForm1* f = Form1;
    ViewWave* view = Renderer();
    view->RefreshScopeInputs();
    EXPECT_FALSE(view->scopeInputs.labelDaA);
    EXPECT_FALSE(view->scopeInputs.labelDaB);
    f->DAchB->SetChecked(true);
    view->RefreshScopeInputs();
    EXPECT_FALSE(view->scopeInputs.labelDaA);
    EXPECT_TRUE(view->scopeInputs.labelDaB);
    f->DAchB->SetChecked(false);
}

// --- live traces: the real main window capturing --------------------------------------

class LiveScope : public CaptureFixture {
protected:
    void SetUp() override
    {
        CaptureFixture::SetUp();
        if (HasFatalFailure())
            return;
        savedSimulation = MonteCarloSettings;
        Form1->ResizeScopeView();
    }
    void TearDown() override
    {
        if (Form1 && Form1->Capturing)
            Press();
        StopPlaying();
        MonteCarloSettings = savedSimulation;
        DisplayColors = savedColours;
        CaptureFixture::TearDown();
    }
    void StopPlaying()
    {
        if (!out)
            return;
        waveOutReset(out);
        waveOutUnprepareHeader(out, &header, sizeof header);
        waveOutClose(out);
        out = nullptr;
    }
    // The simulated source's levels (percent of full scale), phase and
    // frequencies, as typed into the settings window: a capture start takes
    // them from there.
    static void SimulatedEntries(const String& levelA, const String& levelB, const String& phase, double freqA,
                                 double freqB)
    {
        Setting->Edit47->SetText(levelA);
        Setting->Edit48->SetText(levelB);
        Setting->Edit49->SetText(phase);
        Setting->Edit50->SetText(FloatToStr(freqA));
        Setting->Edit51->SetText(FloatToStr(freqB));
    }
    // Runs `count` more passes.
    void Passes(int count, bool clocked)
    {
        for (int i = 0; i < count; ++i) {
            const std::uint64_t before = Blocks();
            if (clocked)
                Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints));
            ASSERT_TRUE(ServeUntil([&] { return Blocks() > before; }));
        }
    }
    // Plays `frames` stereo frames of (left, right) into the loopback at the
    // capture rate.
    void Play(std::uint32_t frames, const std::function<std::int16_t(std::uint32_t, int)>& sample)
    {
        const audio::PcmFormat format{2, unsigned(Form1->SamplingRate), 16, 16};
        const WAVEFORMATEX wave = audio::MakeWaveFormat(format);
        ASSERT_EQ(waveOutOpen(&out, 0, &wave, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
        played.assign(std::size_t(frames) * format.BlockAlign(), 0);
        for (std::uint32_t k = 0; k < frames; ++k)
            for (int ch = 0; ch < 2; ++ch)
                audio::WriteSample(reinterpret_cast<BYTE*>(played.data()), std::size_t(k) * 2 + ch, format,
                                   std::int32_t(sample(k, ch)) * 65536);
        header = WAVEHDR{};
        header.lpData = played.data();
        header.dwBufferLength = DWORD(played.size());
        ASSERT_EQ(waveOutPrepareHeader(out, &header, sizeof header), MMSYSERR_NOERROR);
        ASSERT_EQ(waveOutWrite(out, &header, sizeof header), MMSYSERR_NOERROR);
    }
    static std::vector<TPoint> TracePoints(const TPolyLine& trace, int count)
    {
        return std::vector<TPoint>(trace.points.get(), trace.points.get() + count);
    }
    // Asserts that the trace rises through its middle row once per period.
    static void ExpectPeriod(const TPolyLine& trace, int last, int middle, double pixels)
    {
        const std::vector<int> xs = UpwardCrossings(trace, last, middle);
        ASSERT_GE(xs.size(), 3u);
        for (std::size_t i = 1; i < xs.size(); ++i)
            EXPECT_NEAR(xs[i] - xs[i - 1], pixels, 1.0) << "crossing " << i;
    }
    // The picture on the scope box shows the colour somewhere.
    static bool PictureShows(TColor colour)
    {
        const QImage* shown = Form1->ScopeBox->Canvas()->Target();
        if (!shown)
            return false;
        for (int y = 0; y < shown->height(); ++y)
            for (int x = 0; x < shown->width(); ++x)
                if (FromPixel(shown->pixel(x, y)) == colour)
                    return true;
        return false;
    }

    TMonteCarloSettings savedSimulation;
    TDisplayColors savedColours = DisplayColors;
    HWAVEOUT out = nullptr;
    WAVEHDR header{};
    std::vector<char> played;
};

TEST_F(LiveScope, SimulatedSinesKeepTheirPeriodAtEveryTimeDivision)
{
    const double fs = Form1->SamplingRate;
    MonteCarloSettings.WaveFormA = SimSine;
    MonteCarloSettings.WaveFormB = SimSine;
    SimulatedEntries("36", "27", "0", fs / 40, fs / 50);  // 40 and 50 samples per period
    Setting->MonteCarlo->SetChecked(true);
    Form1->ChannelMode = 2;  // "A and B"
    Press();
    ASSERT_TRUE(Form1->Capturing);
    Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints) * Recorder::HeaderCount);
    ViewWave* view = Form1->Renderer;
    const int width = view->scopeWidth;
    ASSERT_GE(width, 400);
    struct Case {
        std::int16_t tA, tB;
        double pixelsA, pixelsB;
    };
    for (const Case c : {Case{1, 1, 40, 50}, Case{2, -2, 20, 100}, Case{-2, 2, 80, 25}}) {
        SCOPED_TRACE(::testing::Message() << "tA " << c.tA << " tB " << c.tB);
        Form1->TimeDivisionA = c.tA;
        Form1->TimeDivisionB = c.tB;
        Passes(2, false);
        const int lastA = c.tA > 1 ? c.tA * width - 1 : (c.tA < 0 ? (width - 1) / -c.tA : width - 1);
        ExpectPeriod(view->scopeTraceA, lastA, (view->scopeHeight + view->verticalPositionA - 1) >> 1, c.pixelsA);
        ExpectPeriod(view->scopeTraceB, view->lastIndexB, (view->scopeHeight + view->verticalPositionB - 1) >> 1,
                     c.pixelsB);
    }
    EXPECT_TRUE(PictureShows(view->penColour1));
    EXPECT_TRUE(PictureShows(view->colourB));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(LiveScope, SimulatedSinesInQuadratureDrawALissajousEllipse)
{
    const double fs = Form1->SamplingRate;
    MonteCarloSettings.WaveFormA = SimSine;
    MonteCarloSettings.WaveFormB = SimSine;
    SimulatedEntries("45", "45", "90", fs / 100, fs / 100);
    Setting->MonteCarlo->SetChecked(true);
    Form1->ChannelMode = 5;  // "XY"
    Press();
    ASSERT_TRUE(Form1->Capturing);
    Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints) * Recorder::HeaderCount);
    Passes(2, false);
    const ViewWave* view = Form1->Renderer;
    const int n = view->sampleCount;
    ASSERT_GE(n, 200);
    const double cx = (view->scopeWidth + view->verticalPositionB - 1) >> 1;
    const double cy = view->scopeBaseline >> 1;
    const double ax = double(MonteCarloSettings.LevelB) * view->zoomB * view->horizontalScale;
    const double ay = double(MonteCarloSettings.LevelA) * view->zoomA * view->verticalScale;
    ASSERT_GT(ax, 10);
    ASSERT_GT(ay, 10);
    // Every point but the two the drawing joins at the end.
    for (int i = 0; i < n - 2; ++i) {
        const double dx = (view->scopeTraceA.points[i].x - cx) / ax;
        const double dy = (view->scopeTraceA.points[i].y - cy) / ay;
        ASSERT_NEAR(dx * dx + dy * dy, 1.0, 0.1) << "point " << i;
    }
    EXPECT_TRUE(PictureShows(view->penColour1));
}

TEST_F(LiveScope, TriggerHoldsALoopbackSineStill)
{
    // 100 samples per period: every 4096-sample block starts at another phase.
    constexpr double Period = 100;
    constexpr int Blocks = 8;
    Play(std::uint32_t(Form1->BufferPoints) * (Blocks + 4), [](std::uint32_t k, int ch) {
        return std::int16_t(12000 * std::sin(2 * std::numbers::pi * k / Period + (ch ? std::numbers::pi / 2 : 0)));
    });
    Form1->ChannelMode = 0;
    Form1->TimeDivisionA = 1;
    Form1->DeltaThreshold->SetText("100");  // a window of 10 % of full scale
    Form1->Positive->SetChecked(true);
    Form1->TrackBar10->SetPosition((Form1->ScopeHeight - 1) / 2);  // the middle row: a level near 0
    Form1->CheckBox5->SetChecked(true);
    Press();
    ASSERT_TRUE(Form1->Capturing);
    const int width = Form1->Renderer->scopeWidth;
    Passes(2, true);  // the first blocks may still meet silence
    std::vector<std::vector<TPoint>> triggered;
    for (int i = 0; i < 3; ++i) {
        Passes(1, true);
        triggered.push_back(TracePoints(Form1->Renderer->scopeTraceA, width));
    }
    EXPECT_EQ(triggered[1], triggered[0]);
    EXPECT_EQ(triggered[2], triggered[0]);
    ExpectPeriod(Form1->Renderer->scopeTraceA, width - 1, (Form1->ScopeHeight - 1) >> 1, Period);

    // Without the trigger the blocks' phases show.
    Form1->CheckBox5->SetChecked(false);
    Passes(1, true);
    const std::vector<TPoint> first = TracePoints(Form1->Renderer->scopeTraceA, width);
    Passes(1, true);
    EXPECT_NE(TracePoints(Form1->Renderer->scopeTraceA, width), first);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(LiveScope, LoopbackChannelBAndXY)
{
    // A sine on the left and a weaker one in quadrature on the right: the
    // amplitudes tell the channels apart.
    constexpr double Period = 100;
    constexpr double LevelA = 12000, LevelB = 6000;
    const TColor right = TColor(0x2080F0);
    DisplayColors[dcRight] = right;
    for (const int mode : {1, 5}) {
        SCOPED_TRACE(mode);
        Play(std::uint32_t(Form1->BufferPoints) * 8, [&](std::uint32_t k, int ch) {
            const double phase = 2 * std::numbers::pi * k / Period;
            return std::int16_t(ch ? LevelB * std::cos(phase) : LevelA * std::sin(phase));
        });
        Form1->ChannelMode = mode;
        Form1->TimeDivisionA = 1;
        Form1->TimeDivisionB = 1;
        Press();
        ASSERT_TRUE(Form1->Capturing);
        Passes(3, true);  // the first blocks may still meet silence
        const ViewWave* view = Form1->Renderer;
        if (mode == 1) {
            // B alone: its period and its amplitude, in the right display colour.
            const double s = view->zoomB * view->verticalScale;
            ExpectPeriod(view->scopeTraceB, view->lastIndexB, (view->scopeHeight + view->verticalPositionB - 1) >> 1,
                         Period);
            int top = view->scopeHeight, bottom = 0;
            for (int i = 0; i <= view->lastIndexB; ++i) {
                top = std::min(top, view->scopeTraceB.points[i].y);
                bottom = std::max(bottom, view->scopeTraceB.points[i].y);
            }
            EXPECT_NEAR(bottom - top, LevelB * s, 2.0);
            EXPECT_TRUE(PictureShows(right));
        } else {
            // A up, B across: the ellipse of the two amplitudes.
            const int n = view->sampleCount;
            ASSERT_GE(n, 200);
            const double cx = (view->scopeWidth + view->verticalPositionB - 1) >> 1;
            const double cy = view->scopeBaseline >> 1;
            const double ax = LevelB * view->zoomB * view->horizontalScale;
            const double ay = LevelA * view->zoomA * view->verticalScale;
            ASSERT_GT(ax, 10);
            for (int i = 0; i < n - 2; ++i) {
                const double dx = (view->scopeTraceA.points[i].x - cx) / ax;
                const double dy = (view->scopeTraceA.points[i].y - cy) / ay;
                ASSERT_NEAR(dx * dx + dy * dy, 1.0, 0.1) << "point " << i;
            }
        }
        Press();
        StopPlaying();
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(LiveScope, RulerMouseAndCursorValue)
{
    TForm1* f = Form1;
    ViewWave* stopped = f->Renderer;
    // Nothing happens while capture is stopped.
    f->Panel1MouseDown(f->Panel1, mbLeft, TShiftState(), 30, 40);
    EXPECT_FALSE(stopped->rulerShown);

    PlayConstant(1000, -2000, unsigned(f->SamplingRate));
    f->ChannelMode = 2;  // both engines load their blocks
    Press();
    ASSERT_TRUE(f->Capturing);
    Passes(2, true);
    ASSERT_EQ(f->EngineA->IntBlock[5], 1000);
    ASSERT_EQ(f->EngineB->IntBlock[5], -2000);
    ViewWave* view = f->Renderer;

    // Pressing sets the second point, dragging the first; the next picture
    // draws the ruler and its two lines of mode 2.
    f->Panel1MouseDown(f->Panel1, mbLeft, TShiftState(ssLeft), 30, 40);
    EXPECT_TRUE(view->rulerShown);
    EXPECT_EQ(Point(view->rulerX2, view->rulerY2), Point(30, 40));
    f->Panel1MouseMove(f->Panel1, TShiftState(ssLeft), 70, 90);
    EXPECT_TRUE(view->rulerShown);
    EXPECT_EQ(Point(view->rulerX1, view->rulerY1), Point(70, 90));
    EXPECT_EQ(Point(view->rulerX2, view->rulerY2), Point(30, 40));
    Passes(1, true);
    EXPECT_EQ(view->rulerText1.substr(0, 2), "L=");
    EXPECT_EQ(view->rulerText2.substr(0, 2), "R=");
    // A press without the left button hides the ruler and resets point 1.
    f->Panel1MouseDown(f->Panel1, mbRight, TShiftState(ssRight), 5, 6);
    EXPECT_FALSE(view->rulerShown);
    EXPECT_EQ(Point(view->rulerX1, view->rulerY1), Point(0, 0));
    EXPECT_EQ(Point(view->rulerX2, view->rulerY2), Point(30, 40));
    // So does a move without it.
    f->Panel1MouseDown(f->Panel1, mbLeft, TShiftState(ssLeft), 30, 40);
    f->Panel1MouseMove(f->Panel1, TShiftState(), 5, 6);
    EXPECT_FALSE(view->rulerShown);

    // The value under the cursor: the channel's sample plus a position, in
    // the colour of the mode's trace.
    ASSERT_EQ(f->ScopeCursorLabel, f->Label56);
    const TColor left = TColor(0x000011), rightColour = TColor(0x000022), sum = TColor(0x000033),
                 difference = TColor(0x000044);
    DisplayColors[dcLeft] = left;
    DisplayColors[dcRight] = rightColour;
    DisplayColors[dcSum] = sum;
    DisplayColors[dcDifference] = difference;
    f->TrackBar5->SetPosition(100);
    f->TrackBar7->SetPosition(150);
    f->VoltsPerUnit = 0.001L;
    ASSERT_EQ(MaxSampleValue, 32767);
    struct Case {
        int mode;
        bool percent;
        const char* text;  // empty: nothing computed
        TColor colour;
    };
    const Case cases[] = {
        {0, false, "Volt =1.10", left},          // A + A's position
        {9, false, "Volt =1.10", left},
        {0, true, "%fullscale =3.36", left},
        {1, false, "Volt =-1.85", rightColour},  // B + B's position
        {10, false, "Volt =-1.85", rightColour},
        {6, false, "Volt =1.15", sum},           // A + B's position
        {7, false, "Volt =1.15", difference},
        {8, false, "Volt =1.15", difference},
        {2, false, "", clBlack},
        {3, false, "", clBlack},
        {4, false, "", clBlack},
        {5, false, "", clBlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << (c.percent ? " percent" : ""));
        f->ChannelMode = c.mode;
        Setting->YaxisScope->SetItemIndex(c.percent ? 1 : 0);
        f->Label56->SetCaption("stale");
        f->Label56->SetColor(clBlack);
        f->Label56->SetFontColor(clBlack);
        f->Panel1MouseMove(f->Panel1, TShiftState(), 5, 6);
        EXPECT_EQ(f->Label56->Caption(), c.text);
        // The strip takes the channel's colour and the value is written on
        // it in a colour that reads there (these dark colours: white).
        EXPECT_EQ(f->Label56->Color(), c.colour);
        if (*c.text) {
            EXPECT_EQ(f->Label56->FontColor(), TColor(0xFFFFFF));
        } else {
            EXPECT_EQ(f->Label56->FontColor(), clBlack);
        }
    }
    f->ChannelMode = 2;
    Setting->YaxisScope->SetItemIndex(0);
}

TEST_F(LiveScope, AStoppedScopeRedrawsOnPaintAndColourChange)
{
    TForm1* f = Form1;
    f->ChannelMode = 0;
    TCanvas* canvas = f->ScopeBox->Canvas();
    const TRect whole = Rect(0, 0, f->ScopeBox->Width(), f->ScopeBox->Height());
    const TColor marker = TColor(0x0A0B0C);
    auto cover = [&] {
        canvas->Brush()->SetColor(marker);
        canvas->FillRect(whole);
    };

    // A new trace colour shows at once on a stopped scope.
    const TColor colour = TColor(0x1E8A3C);
    ASSERT_FALSE(PictureShows(colour));
    DisplayColors[dcLeft] = colour;
    f->ApplyDisplayColors();
    EXPECT_TRUE(PictureShows(colour));

    // A paint event draws the picture again while stopped...
    cover();
    f->Panel1->OnPaint(f->Panel1);
    EXPECT_FALSE(PictureShows(marker));
    EXPECT_TRUE(PictureShows(colour));

    // ... and leaves it to the next block while capture runs.
    Press();
    ASSERT_TRUE(f->Capturing);
    cover();
    f->Panel1->OnPaint(f->Panel1);
    EXPECT_FALSE(PictureShows(colour));
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace
