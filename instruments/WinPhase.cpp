// The phase meter's data model, its per-block pass and its plot: the bin
// phases, the running average, the two trace layouts, peak hold, the scales
// and the grid.
#include "instruments/WinPhase.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Fft.h"
#include "engine/Global_var.h"
#include "mainwindow/PolyLine.h"
#include "mainwindow/Scope.h"
#include "settings/DisplayColors.h"
#include "settings/Settings.h"
#include "vcl/Math.h"
#include "vcl/SysUtils.h"

TPhaseData* PhaseData = nullptr;
TWPhase* WPhase = nullptr;

namespace {

int Trunc(double v)
{
    return TruncSat<int>(v);
}

String Fixed(extended v, int decimals)
{
    return FloatToStrF(v, ffFixed, 15, decimals);
}

// The range of the logarithmic frequency axis: a lower bound below 1 Hz
// counts as 1 Hz and an upper bound of at most 1 Hz as 2 Hz. The axis is
// undefined when the upper bound does not exceed the lower one; callers
// then place and label by the linear rule.
struct LogRange {
    double fmin = 1;
    double fmax = 2;
    bool defined = true;

    LogRange(double lower, double upper)
        : fmin(lower < 1 ? 1.0 : lower), fmax(upper <= 1 ? 2.0 : upper), defined(fmax > fmin && std::isfinite(fmax))
    {
    }
    // Pixels per decade over `width` pixels; 0 while undefined.
    double PerDecade(int width) const { return defined ? width / std::log10(fmax / fmin) : 0.0; }
};

// Channel modes by the traces they give.
enum class TraceKind { Single, Pair, Transfer };

TraceKind KindOf(int channelMode)
{
    if (channelMode == 2 || channelMode == 5)
        return TraceKind::Pair;
    if (channelMode == 3 || channelMode == 4)
        return TraceKind::Transfer;
    return TraceKind::Single;
}

// The bin phases of one engine for one pass. The level test compares the
// magnitude with the threshold brought back to a magnitude, and takes the
// logarithm only for magnitudes within a hair of it, so that the decision
// is the one the level in dB gives, at a fraction of the cost.
//
// Precise() takes the angle in extended precision, as the single readouts
// do. operator() is the per-block form: the angle of the same parts rounded
// to doubles, within a few units in the last place of a double of the
// extended angle. Every per-block value is stored as a double anyway, and
// an extended atan2 for each of 65536 bins would take most of a block's
// time on its own.
class PhaseReader {
public:
    explicit PhaseReader(const Fft* e) : e_(e)
    {
        if (!e_)
            return;
        const extended t = e_->ThresholdDb + e_->ReferenceDb - e_->WindowCorrectionDb;
        const extended m = std::pow(10.0L, t / 20.0L);
        if (std::isfinite(m)) {
            low_ = m * (1.0L - 1e-9L);
            high_ = m * (1.0L + 1e-9L);
        } else {
            exact_ = true;
        }
    }

    double operator()(std::int32_t k) const
    {
        const ComplexBin* c = Passing(k);
        if (!c)
            return 0.0;
        return std::atan2(double(c->im), double(c->re)) * DegreesPerRadian;
    }

    extended Precise(std::int32_t k) const
    {
        const ComplexBin* c = Passing(k);
        if (!c)
            return 0.0L;
        return std::atan2(c->im, c->re) * ConstantsTable::RadToDeg;
    }

private:
    static constexpr double DegreesPerRadian = double(ConstantsTable::RadToDeg);

    // Bin k when it has a phase to show: inside 1 .. N/2, strictly above the
    // threshold (a zero magnitude skips that test) and not zero.
    const ComplexBin* Passing(std::int32_t k) const
    {
        if (!e_ || k <= 0 || k >= e_->FftSize || k > e_->HalfSize)
            return nullptr;
        const extended m = e_->AveragedMagnitude(k);
        if (m > 0.0L) {
            if (exact_ || (m >= low_ && m <= high_)) {
                if (!(e_->LevelDb(k) > e_->ThresholdDb))
                    return nullptr;
            } else if (m < low_) {
                return nullptr;
            }
        }
        const ComplexBin& c = e_->Spectrum[k];
        if (c.re == 0.0L && c.im == 0.0L)
            return nullptr;
        return &c;
    }

    const Fft* e_;
    extended low_ = 0;
    extended high_ = 0;
    bool exact_ = false;
};

// The display background colour.
TColor Background()
{
    return DisplayColors[dcBackground];
}

// The sum trace's colour is the two channel colours added as numbers; any
// values (a configuration file may hold the extremes) wrap rather than
// overflow.
TColor SumColour(TColor a, TColor b)
{
    return static_cast<TColor>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

}  // namespace

// --- construction ----------------------------------------------------------------

TWPhase::TWPhase(TComponent* owner) : TWPhaseLayout(owner)
{
    ColourA = DisplayColors[dcLeft];
    ColourB = DisplayColors[dcRight];
    ColourSum = SumColour(DisplayColors[dcLeft], DisplayColors[dcRight]);
    ColourDifference = DisplayColors[dcDifference];
    GridColour = TColor(0x5A5A5A);
    CursorColour = TColor(0xFF0080);
    CursorActive = false;
    YZoom = 1;
    ALL->SetAutoSize(true);
    {
        // The degree strip holds its widest label and its title whole.
        TCanvas* c = PaintBox3->Canvas();
        UseDegreeFont(c, false);
        int needed = 2 + c->TextWidth("-360.00") + 1;
        UseDegreeFont(c, true);
        needed = std::max(needed, c->TextWidth("Degree") + 4);
        if (needed > Panel4->Width())
            Panel4->SetWidth(needed);
    }

    const TForm1* f = Main();
    SetPoints(f ? f->FftSize : 0);

    PlotWidth = Panel1->Width();
    PixelsPerDegree = Panel1->Height() * YZoom / DegreeSpan;
    if (f) {
        Main()->SpectrumSpanHz = f->SpectrumHighHz - f->SpectrumLowHz;
        PixelsPerHz = f->SpectrumSpanHz != 0 ? PlotWidth / f->SpectrumSpanHz : 0.0;
    }
    SetLogScale();
    if (PhaseData)
        PhaseData->Hidden = true;
    Panel3->SetColor(Background());
    Panel1->SetColor(Background());

    PlotBitmap = std::make_unique<TBitmap>();
    PlotBitmap->SetSize(std::max(Panel1->Width(), 1), std::max(Panel1->Height(), 1));
    TCanvas* c = PlotBitmap->Canvas();
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetColor(ColourA);
    c->Brush()->SetColor(Background());
}

TWPhase::~TWPhase()
{
    BeforeDestruction();
}

TForm1* TWPhase::Main() const
{
    if (Form1)
        return Form1;
    return dynamic_cast<TForm1*>(Owner());
}

bool TWPhase::Shown()
{
    return WPhase && PhaseData && !PhaseData->Hidden;
}

void TWPhase::SetPoints(std::int32_t n)
{
    BinCount = std::max(n, 0) >> 1;
    TraceA = std::make_unique<TPolyLine>(BinCount);
    TraceB = std::make_unique<TPolyLine>(BinCount);
    const TForm1* f = Main();
    FftA = f ? f->EngineA : nullptr;
    FftB = f ? f->EngineB : nullptr;
    LastFirst = LastSecond = nullptr;
    TraceColour = ColourA;
    PeakHold = false;
    CursorX = 0;
    Divisions = 12;
    DegreeSpan = 360;
    DegreesPerDivision = 30;
    if (PhaseData)
        StartDegrees = PhaseData->Start;
    // N/2 + 1 entries: the A-B readout may ask for bin N/2.
    PhaseA.assign(std::size_t(BinCount) + 1, 0.0);
    PhaseB.assign(std::size_t(BinCount) + 1, 0.0);
    AveragedBlocks = 0;
}

void TWPhase::ApplyColours()
{
    if (const TForm1* f = Main())
        ColourA = f->ChannelColourA;
    ColourB = DisplayColors[dcRight];
    ColourSum = SumColour(DisplayColors[dcLeft], DisplayColors[dcRight]);
}

void TWPhase::RestartAverage()
{
    AveragedBlocks = 0;
    std::fill(PhaseA.begin(), PhaseA.end(), 0.0);
    std::fill(PhaseB.begin(), PhaseB.end(), 0.0);
}

void TWPhase::FormCreate(TObject* /*Sender*/)
{
    RedrawScales();
    AverageCount = Setting ? std::max(StrToIntDef(Setting->ComboBox8->Text(), 1), 1) : 1;
    AverageWeight = double(AverageCount - 1) / AverageCount;
    AveragedBlocks = 0;
}

void TWPhase::FormResize(TObject* /*Sender*/)
{
    SaveWindowRect();
    RedrawScales();
}

void TWPhase::RedrawScales()
{
    DrawDegreeScale();
    DrawFrequencyScale();
}

// --- bin phases and the average -------------------------------------------------------

extended TWPhase::BinPhase(const Fft* engine, std::int32_t k)
{
    return PhaseReader(engine).Precise(k);
}

void TWPhase::AccumulatePhase(std::vector<double>& phase, const Fft* engine)
{
    const TForm1* f = Main();
    if (!f || !f->Capturing)
        return;
    const PhaseReader read(engine);
    const double w = 1.0 / AverageCount;
    const std::int32_t n = std::min<std::int32_t>(BinCount, std::int32_t(phase.size()));
    if (AveragedBlocks < AverageCount) {
        for (std::int32_t k = 0; k < n; ++k)
            phase[std::size_t(k)] = read(k) * w + phase[std::size_t(k)];
    } else {
        for (std::int32_t k = 0; k < n; ++k)
            phase[std::size_t(k)] = read(k) * w + phase[std::size_t(k)] * AverageWeight;
    }
}

void TWPhase::TrackCursorBin(int cursorX, int x, int prevX, int ord, int& cursorOrdinate, int k, int& cursorBin,
                             int prevOrd)
{
    if (x < cursorX || prevX > cursorX)
        return;
    if (x == cursorX) {
        cursorBin = k;
        cursorOrdinate = std::min(cursorOrdinate, ord);
    } else {
        cursorBin = k - 1;
        cursorOrdinate = prevOrd;
    }
}

std::int32_t TWPhase::LastBin(const Fft* first) const
{
    const TForm1* f = Main();
    if (!f || !first || first->SampleRate <= 0)
        return -1;
    const int last = TruncSat<int>(extended(first->FftSize) * f->SpectrumHighHz / first->SampleRate);
    return std::max(std::min(last, BinCount - 1), -1);
}

int TWPhase::BinColumns::Column(std::int32_t k) const
{
    const double fk = binHz * k;
    if (!logarithmic)
        return Trunc((fk - lower) * pixelsPerHz);
    if (fk > 0)
        return Trunc(std::log10(fk * invLower) * pixelsPerDecade);
    // Bin 0 has no place on a logarithmic axis: at its left edge when the
    // axis starts at 0 Hz, else far left of it.
    return lower > 0 ? -400 : 0;
}

TWPhase::BinColumns TWPhase::FitScreenColumns(const Fft* engine) const
{
    BinColumns m;
    const TForm1* f = Main();
    if (!f)
        return m;
    const double lower = f->SpectrumLowHz;
    const double upper = f->SpectrumHighHz;
    const int width = Panel1->Width();
    const LogRange range(lower, upper);
    m.lower = lower;
    m.pixelsPerHz = upper != lower ? width / (upper - lower) : 0.0;
    m.invLower = 1.0 / range.fmin;
    m.pixelsPerDecade = range.PerDecade(width);
    m.logarithmic = f->CheckBox12->Checked() && range.defined;
    m.binHz = engine ? double(engine->SampleRate * engine->InverseFftSize) : 0.0;
    return m;
}

std::int32_t TWPhase::PointIndexAt(int x) const
{
    const int last = LastBin(FftA);
    if (last < 0)
        return -1;
    const BinColumns map = FitScreenColumns(FftA);
    // From bin 1 on the columns rise with the bins (bin 0 may stand right of
    // bin 1 on a logarithmic axis from 0 Hz), unless the range runs
    // backwards: then every bin is looked at.
    if (map.logarithmic || map.pixelsPerHz >= 0) {
        if (last >= 1 && map.Column(1) <= x) {
            int lo = 1, hi = last;  // Column(lo) <= x throughout
            while (lo < hi) {
                const int mid = lo + (hi - lo + 1) / 2;
                if (map.Column(mid) <= x)
                    lo = mid;
                else
                    hi = mid - 1;
            }
            return lo;
        }
        return map.Column(0) <= x ? 0 : -1;
    }
    for (int i = last; i >= 0; --i)
        if (map.Column(i) <= x)
            return i;
    return -1;
}

// --- the per-block pass ----------------------------------------------------------------

void TWPhase::ProcessBlock(Fft* first, Fft* second, int sign)
{
    TForm1* f = Main();
    if (!f || !first || !second || !TraceA || !TraceB)
        return;
    LastFirst = first;
    LastSecond = second;
    LastSign = sign;
    FftA = f->EngineA;
    FftB = f->EngineB;

    PeakHold = f->Peak->Checked();
    int cursorBin = 0;
    const int h = Panel1->Height();
    int cursorOrdinate = h;
    const int mid = (h - 1) >> 1;

    PlotBitmap->SetSize(std::max(Panel1->Width(), 1), std::max(h, 1));
    PlotWidth = Panel1->Width();
    PixelsPerDegree = h * YZoom / DegreeSpan;
    const double lower = f->SpectrumLowHz;
    const double upper = f->SpectrumHighHz;
    PixelsPerHz = upper != lower ? PlotWidth / (upper - lower) : 0.0;
    CentreDegrees = StartDegrees - 180;

    const int mode = f->ChannelMode;
    switch (mode) {
    case 1:
        TraceColour = ColourB;
        break;
    case 3:
    case 4:
        TraceColour = ColourDifference;
        break;
    case 6:
        TraceColour = ColourSum;
        break;
    default:
        TraceColour = ColourA;
        break;
    }
    const TraceKind kind = KindOf(mode);
    const bool averaging = AverageCount > 1;
    if (averaging) {
        if (kind == TraceKind::Single) {
            AccumulatePhase(PhaseA, first);
        } else {
            AccumulatePhase(PhaseB, second);
            AccumulatePhase(PhaseA, first);
        }
        if (f->Capturing && AveragedBlocks < AverageCount)
            ++AveragedBlocks;
    }

    const PhaseReader readFirst(first);
    const PhaseReader readSecond(second);
    // The kind's value of bin k: the first trace's and the second's.
    auto valueOf = [&](std::int32_t k, double& v, double& v2) {
        double a = 0, b = 0;
        if (averaging) {
            if (k < BinCount) {
                a = PhaseA[std::size_t(k)];
                b = PhaseB[std::size_t(k)];
            }
        } else {
            a = readFirst(k);
            if (kind != TraceKind::Single)
                b = readSecond(k);
        }
        v = kind == TraceKind::Transfer ? sign * (a - b) : a;
        v2 = b;
    };
    auto ord = [this](double v) { return Trunc((v - CentreDegrees) * PixelsPerDegree); };
    // Peak hold keeps a point until a value would sit higher on the plot.
    auto store = [this, mid](TPolyLine& trace, int i, int x, int o, double v) {
        const int y = mid - o;
        if (!PeakHold || y < trace.points[i].y) {
            trace.points[i] = TPoint{x, y};
            trace.values[i] = v;
        }
    };
    const bool pair = kind == TraceKind::Pair;

    int last = -1;
    if (f->XAxisMode == 1) {
        // Per-bin layout: point k is bin k, where the labels and the cursor
        // look for it.
        const BinColumns columns = FitScreenColumns(first);
        InvLowerFrequency = columns.invLower;
        PixelsPerDecade = columns.pixelsPerDecade;
        last = LastBin(first);
        int prevX = 0;
        int prevOrd = h;
        for (int k = 0; k <= last; ++k) {
            double v = 0, v2 = 0;
            valueOf(k, v, v2);
            const int x = columns.Column(k);
            const int o = ord(v);
            store(*TraceA, k, x, o, v);
            if (pair)
                store(*TraceB, k, x, ord(v2), v2);
            TrackCursorBin(CursorX, x, prevX, o, cursorOrdinate, k, cursorBin, prevOrd);
            prevX = x;
            prevOrd = o;
        }
    } else {
        // Grouped layout: point k is the mean of B bins from the X position.
        const int b = std::max(f->BinsPerColumn, 1);
        const int p = std::max(f->ColumnsPerBin, 1);
        const int s = PhaseData ? std::max(PhaseData->Xpos, 0) : 0;
        const int u = VisiblePointCount(BinCount, b, p);
        for (int k = 0; k < u; ++k) {
            double sum = 0, sum2 = 0;
            for (int j = 0; j < b; ++j) {
                double v = 0, v2 = 0;
                valueOf(s + k * b + j, v, v2);
                sum += v;
                sum2 += v2;
            }
            const double v = sum / b;
            const double v2 = sum2 / b;
            const int x = k * p;
            const int o = ord(v);
            store(*TraceA, k, x, o, v);
            if (pair)
                store(*TraceB, k, x, ord(v2), v2);
            if (CursorX - p <= x && x < CursorX)
                cursorOrdinate = o;
        }
        last = u - 1;
    }

    TCanvas* canvas = PlotBitmap->Canvas();
    ClearPlot(canvas);
    // The grid is logarithmic where the frequency strip is: "LogX" in "Fit
    // screen" only, the other modes placing their points linearly.
    DrawGrid(canvas, f->XAxisMode == 1 && CheckBox1->Checked());
    // Every trace is one polyline through all its points, as the main
    // window draws its own.
    DrawTrace(*TraceA, canvas, last, TraceColour);
    if (pair)
        DrawTrace(*TraceB, canvas, last, ColourB);
    Panel1->Canvas()->Draw(0, 0, PlotBitmap.get());

    ShowCursorReadout(mid - cursorOrdinate, cursorBin);
    ShowPhaseDifference();
}

// --- plot ----------------------------------------------------------------------------

void TWPhase::SetLogScale()
{
    const TForm1* f = Main();
    const LogRange range(f ? f->SpectrumLowHz : 0.0, f ? f->SpectrumHighHz : 0.0);
    InvLowerFrequency = 1.0 / range.fmin;
    PixelsPerDecade = range.PerDecade(PlotWidth);
}

std::int32_t TWPhase::VisiblePointCount(std::int32_t n, std::int32_t b, std::int32_t p, std::int32_t width)
{
    if (n <= 0)
        return 0;
    p = std::max(p, 1);
    std::int32_t r = 0;
    if (n >= 512)
        r = b > 1 ? n / b : 512 / p;
    else
        r = (p <= 512 / n) ? n : 512 / p;
    if (width > 512)
        r += width - 512;
    return std::min(n, r);
}

std::int32_t TWPhase::VisiblePointCount(std::int32_t n, std::int32_t b, std::int32_t p) const
{
    return VisiblePointCount(n, b, p, Panel1->Width());
}

void TWPhase::ClearPlot(TCanvas* canvas)
{
    canvas->Brush()->SetColor(Background());
    canvas->Brush()->SetStyle(bsSolid);
    canvas->FillRect(Rect(0, 0, Panel1->Width(), Panel1->Height()));
}

int TWPhase::DrawTrace(TPolyLine& trace, TCanvas* canvas, int last, TColor colour)
{
    canvas->Pen()->SetColor(colour);
    canvas->Pen()->SetStyle(psSolid);
    last = std::min(last, trace.count - 1);
    if (last < 0)
        return -1;
    const TPoint* p = trace.points.get();
    TPoint* out = trace.reduced.get();
    int n = 0;
    for (int i = 0; i <= last;) {
        // The run i .. j on one column, its highest and lowest points.
        int j = i, top = i, bottom = i;
        while (j < last && p[j + 1].x == p[i].x) {
            ++j;
            if (p[j].y < p[top].y)
                top = j;
            if (p[j].y > p[bottom].y)
                bottom = j;
        }
        // A sub-path of the run in trace order: every pixel between the
        // extremes is still crossed, and nothing beyond them.
        const int keep[4] = {i, std::min(top, bottom), std::max(top, bottom), j};
        int previous = -1;
        for (int index : keep) {
            if (index > previous)
                out[n++] = p[index];
            previous = std::max(previous, index);
        }
        i = j + 1;
    }
    canvas->Polyline(out, n);
    return last;
}

void TWPhase::DrawLine(TCanvas* canvas, int x1, int y1, int x2, int y2)
{
    canvas->MoveTo(x1, y1);
    canvas->LineTo(x2, y2);
}

void TWPhase::DrawScreenLine(int x1, int y1, int x2, int y2)
{
    DrawLine(Panel1->Canvas(), x1, y1, x2, y2);
}

void TWPhase::DrawGrid(TCanvas* canvas, bool logarithmic)
{
    const int w = Panel1->Width();
    const int h = Panel1->Height();
    canvas->Pen()->SetColor(GridColour);
    canvas->Pen()->SetStyle(psSolid);

    // Degree lines: the zero row, then pairs 30 degrees apart up and down,
    // while the last pair still touched the plot.
    const double c = StartDegrees - 180;
    const double e = 360.0 / Divisions;
    int u = 0, v = 0;
    for (int i = 0; i <= 40; ++i) {
        if (i > 0 && !(u >= 0 || v <= h))
            break;
        u = Trunc(h / 2.0 - (i * e - c) * PixelsPerDegree);
        v = Trunc(h / 2.0 + (i * e + c) * PixelsPerDegree);
        DrawLine(canvas, 0, u, w, u);
        DrawLine(canvas, 0, v, w, v);
    }

    if (!logarithmic) {
        for (int k = 1; k <= w / 51; ++k)
            DrawLine(canvas, 51 * k - 1, 0, 51 * k - 1, h);
        return;
    }
    const TForm1* f = Main();
    const LogRange range(f ? f->SpectrumLowHz : 0.0, f ? f->SpectrumHighHz : 0.0);
    if (!range.defined)
        return;
    const double d = range.PerDecade(w);
    auto column = [&](double value) { return Trunc(std::log10(value / range.fmin) * d); };
    for (double decade = 10; decade <= 100000; decade *= 10)
        if (range.fmin <= decade)
            DrawLine(canvas, column(decade), 0, column(decade), h);
    canvas->Pen()->SetColor(TColor(0x282828));
    for (double decade = 1; decade <= 10000; decade *= 10) {
        if (range.fmin > decade * 10)
            continue;
        for (int m = 2; m <= 9; ++m)
            DrawLine(canvas, column(m * decade), 0, column(m * decade), h);
    }
}

void TWPhase::UseDegreeFont(TCanvas* c, bool title)
{
    // The window's 11-pixel font; the title in bold blue.
    c->Font()->SetHeight(-11);
    c->Font()->SetColor(title ? TColor(0xFF0000) : clBlack);
    c->Font()->SetStyle(title ? TFontStyles() << fsBold : TFontStyles());
}

void TWPhase::DrawDegreeScale()
{
    TCanvas* c = PaintBox3->Canvas();
    const int h = Panel1->Height();
    const int ws = PaintBox3->Width();
    PixelsPerDegree = h * YZoom / DegreeSpan;
    c->Brush()->SetColor(TColor(0xF0CAA6));
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(Rect(0, 0, std::max(Panel1->Width(), ws), h));
    DegreeTextBoxes.clear();

    // The title at the top right, two pixels in from the edge (a bold
    // glyph may reach a pixel past its advance); each label
    // stands 6 pixels above its row, moved inside the strip at its ends,
    // and is left out where it would run into the title or a label nearer
    // the centre row.
    auto place = [&](int x, int y, const String& text) {
        const TRect box = Rect(x, y, x + c->TextWidth(text), y + c->TextHeight(text));
        if (box.Left < 0 || box.Top < 0 || box.Right > ws || box.Bottom > h)
            return;
        for (const TRect& other : DegreeTextBoxes)
            if (box.Left < other.Right && other.Left < box.Right && box.Top < other.Bottom && other.Top < box.Bottom)
                return;
        c->TextOut(x, y, text);
        DegreeTextBoxes.push_back(box);
    };
    UseDegreeFont(c, true);
    place(std::max(0, ws - 2 - c->TextWidth("Degree")), 0, "Degree");
    UseDegreeFont(c, false);
    const int th = c->TextHeight("0");
    auto label = [&](int row, const String& text) { place(2, std::clamp(row - 6, 0, h - th), text); };

    const double centre = StartDegrees - 180;
    label(Trunc(h / 2.0 + centre * PixelsPerDegree), Fixed(0, 2));
    const double e = 360.0 / Divisions;
    const double step = DegreeSpan / Divisions;
    int u = 0, v = 0;
    for (int i = 1; i <= 40; ++i) {
        if (!(u >= 0 || v <= h))
            break;
        u = Trunc(h / 2.0 - (i * e - centre) * PixelsPerDegree);
        v = Trunc(h / 2.0 + (i * e + centre) * PixelsPerDegree);
        if (u >= 0)
            label(u, Fixed(step * i, 2));
        if (v <= h)
            label(v, Fixed(-step * i, 2));
    }
}

String TWPhase::FormatFrequencyLabel(bool reset, float f)
{
    // One remembered label for the whole program: the main window's.
    TForm1* main = Main();
    return main ? main->FormatFrequencyLabel(reset, f) : String();
}

void TWPhase::StripText(TCanvas* canvas, int x, const String& text)
{
    // Two pixels in from the strip's left edge, where the first label of a
    // linear axis would otherwise lose its first column.
    x = std::max(x, 2);
    if (x + canvas->TextWidth(text) > FrequencyLabelLimit)
        return;
    canvas->TextOut(x, 1, text);
    FrequencyLabels.push_back({x, text});
}

void TWPhase::DrawFrequencyScale()
{
    TForm1* f = Main();
    TCanvas* c = PaintBox2->Canvas();
    const int ws = PaintBox2->Width();
    const int w = Panel1->Width();
    FrequencyLabels.clear();
    c->Brush()->SetColor(clGray);
    c->Brush()->SetStyle(bsSolid);
    c->Font()->SetHeight(10);
    c->Font()->SetColor(clBlack);
    const TFontStyles plain = f && f->XAxisZoom > 0 ? TFontStyles() << fsItalic : TFontStyles();
    c->Font()->SetStyle(plain);
    c->FillRect(Rect(0, 0, ws, PaintBox2->Height()));
    c->Pen()->SetColor(clBlack);
    c->Pen()->SetStyle(psSolid);
    {
        // Labels end two pixels before the title.
        c->Font()->SetStyle(TFontStyles() << fsBold);
        FrequencyLabelLimit = ws - 2 - c->TextWidth("Hz") - 2;
        c->Font()->SetStyle(plain);
    }
    if (f) {
        const LogRange range(f->SpectrumLowHz, f->SpectrumHighHz);
        f->SpectrumSpanHz = range.fmax / range.fmin;
        if (f->XAxisMode == 1 && CheckBox1->Checked()) {
            if (range.defined)
                LogLabels(c, range.fmin, range.PerDecade(w), w);
        } else if (f->XAxisMode == 7) {
            OctaveLabels(c, w);
        } else {
            LinearLabels(c, w);
        }
    }
    c->Font()->SetColor(TColor(0xFF0000));
    c->Font()->SetStyle(TFontStyles() << fsBold);
    c->TextOut(ws - 2 - c->TextWidth("Hz"), 0, "Hz");
}

void TWPhase::LogLabels(TCanvas* c, double fmin, double d, int width)
{
    static const char* const decadeTexts[] = {"10", "100", "1k", "10k", "100k"};
    // Left edge of each decade's label, the limit of the group below it.
    int limit[5] = {};
    c->Font()->SetStyle(TFontStyles() << fsBold);
    double decade = 10;
    for (int i = 0; i < 5; ++i, decade *= 10) {
        if (decade < fmin)
            continue;
        const double x = std::log10(decade / fmin) * d;
        const int tw = c->TextWidth(decadeTexts[i]);
        limit[i] = Trunc(x - (tw >> 1));
        if (1 < x && x < width)
            StripText(c, limit[i], decadeTexts[i]);
    }
    c->Font()->SetStyle(TFontStyles());
    double xp = 0;
    int wp = 0;
    decade = 1;
    for (int g = 0; g < 5; ++g, decade *= 10) {
        if (!(fmin < decade * 10))
            continue;
        for (int m = 2; m <= 8; ++m) {
            const double value = m * decade;
            const String text = g < 3 ? std::to_string(int(value)) : std::to_string(g == 3 ? m : m * 10) + "k";
            const double x = std::log10(value / fmin) * d;
            const int tw = c->TextWidth(text);
            if (x - (tw >> 1) - 3 > xp + (wp >> 1) && x + (tw >> 1) < limit[g] && x < width) {
                StripText(c, Trunc(x - (tw >> 1)), text);
                xp = x;
                wp = tw;
            }
        }
    }
}

void TWPhase::OctaveLabels(TCanvas* c, int width)
{
    const int bands = Setting ? Setting->BandCount : 0;
    // No bands, or bands narrower than a pixel: nothing to label.
    if (bands <= 0 || width / bands <= 0)
        return;
    const int b = width / bands;
    int cp = 0, hp = 0;
    for (int i = 0; i < bands; ++i) {
        const std::size_t index = std::size_t(Setting->FirstBand + i);
        if (index >= Setting->BandCentre.size())
            break;
        const String text = Fixed(Setting->BandCentre[index], 0);
        const int centre = (2 * i * b + b) >> 1;
        const int half = c->TextWidth(text) >> 1;
        if (centre - half > cp + hp + 2) {
            StripText(c, centre - half, text);
            cp = centre;
            hp = half;
        }
        DrawLine(c, centre, 1, centre, 0);
    }
}

void TWPhase::LinearLabels(TCanvas* c, int width)
{
    const int n = width / 51;
    for (int m = 0; m <= n; ++m)
        DrawLine(c, 51 * m - 1, 1, 51 * m - 1, 0);
    // Labels of negative frequencies and empty labels are not drawn.
    auto passes = [](const String& t) { return t.compare("0") >= 0; };
    const String t0 = FormatFrequencyLabel(true, float(FrequencyAt(0)));
    if (passes(t0))
        StripText(c, 0, t0);
    int reach = c->TextWidth(t0);
    for (int k = 1; k <= n; ++k) {
        const String t = FormatFrequencyLabel(false, float(FrequencyAt(51 * k - 1)));
        const int half = c->TextWidth(t) >> 1;
        const int left = 51 * k - half;
        if (left - half > reach + 2) {
            if (passes(t))
                StripText(c, left, t);
            reach = left + half;
        }
    }
}
