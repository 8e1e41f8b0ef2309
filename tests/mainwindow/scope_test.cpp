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
#include "mainwindow/Scope.h"
#include "settings/DisplayColors.h"
#include "settings/Settings.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "win/MMSystem.h"

#include <gtest/gtest.h>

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
    f->TrackBar5->SetPosition(10);
    EXPECT_EQ(f->StoredPositions[2][0], 0);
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
                                                                    c.divisionSize, 2, c.position);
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
        if (out) {
            waveOutReset(out);
            waveOutUnprepareHeader(out, &header, sizeof header);
            waveOutClose(out);
        }
        MonteCarloSettings = savedSimulation;
        CaptureFixture::TearDown();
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
    HWAVEOUT out = nullptr;
    WAVEHDR header{};
    std::vector<char> played;
};

TEST_F(LiveScope, SimulatedSinesKeepTheirPeriodAtEveryTimeDivision)
{
    const double fs = Form1->SamplingRate;
    MonteCarloSettings.WaveFormA = SimSine;
    MonteCarloSettings.WaveFormB = SimSine;
    MonteCarloSettings.LevelA = 12000;
    MonteCarloSettings.LevelB = 9000;
    MonteCarloSettings.FreqA = fs / 40;  // 40 samples per period
    MonteCarloSettings.FreqB = fs / 50;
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
    MonteCarloSettings.LevelA = 15000;
    MonteCarloSettings.LevelB = 15000;
    MonteCarloSettings.FreqA = fs / 100;
    MonteCarloSettings.FreqB = fs / 100;
    MonteCarloSettings.Phase = 90;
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
    const double ax = 15000 * view->zoomB * view->horizontalScale;
    const double ay = 15000 * view->zoomA * view->verticalScale;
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

}  // namespace
