// The chart control: axes, layout, drawing on the back image, mouse zoom
// and scroll.
#include "vcl/Chart.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>
#include <limits>

#include "vcl/ChartPainter.h"
#include "vcl/SysUtils.h"

// --- number pictures -----------------------------------------------------------

String FormatFloat(const String& format, double value, const TFormatSettings& settings)
{
    // NaN is the one value that differs from itself, and it has to be caught before any digit work
    // below.
    if (value != value)
        return "NAN";
    // A finite number minus itself is 0, while infinity minus infinity is NaN, which compares
    // unequal to 0. So this branch catches both infinities, and the sign picks the text.
    if (value - value != 0)
        return value > 0 ? "INF" : "-INF";
    // The picture splits at its first point. Without one, find returns npos and substr takes the
    // whole picture as the integer part.
    const std::size_t dot = format.find('.');
    const String intPart = format.substr(0, dot);
    const String decPart = dot == String::npos ? String() : format.substr(dot + 1);
    // A comma anywhere in the integer part turns grouping on; its position has no effect, since
    // groups are counted in threes further down.
    const bool thousands = intPart.find(',') != String::npos;
    // Zeros set the least number of integer digits; '#' adds nothing to the count. "#,##0"
    // therefore asks for one digit and "#" for none.
    int minInt = int(std::count(intPart.begin(), intPart.end(), '0'));
    int minDec = 0, maxDec = 0;
    // A '0' makes its own place and the places before it mandatory, a '#' is optional. "0.0##"
    // gives minDec 1 and maxDec 3, while "0.#0" gives 2 and 2. Other characters are ignored.
    for (char c : decPart) {
        if (c == '0') {
            ++maxDec;
            minDec = maxDec;
        } else if (c == '#') {
            ++maxDec;
        }
    }
    TFormatSettings plain = settings;
    String text = FloatToStrF(value, ffFixed, 18, maxDec, plain);
    // An exponent in the fixed text means the number did not fit plain digits, and the trimming
    // and grouping below would cut through it. The picture is dropped for the general form.
    if (text.find('E') != String::npos)
        return FloatToStrF(value, ffGeneral, 15, 0, settings);
    // The sign comes off so that padding and grouping count digits alone. It goes back on at the
    // end, if the rounded result still has a nonzero digit.
    bool negative = !text.empty() && text[0] == '-';
    if (negative)
        text.erase(0, 1);
    String ip = text, dp;
    const std::size_t d = text.find(settings.DecimalSeparator);
    if (d != String::npos && maxDec > 0) {
        ip = text.substr(0, d);
        dp = text.substr(d + 1);
    }
    // Optional places lose their trailing zeros. With "0.0##", 1.5 arrives as "500" and leaves as
    // "5", and 2 arrives as "000" and keeps one "0" because minDec is 1.
    while (int(dp.size()) > minDec && !dp.empty() && dp.back() == '0')
        dp.pop_back();
    // Integer digits: at least minInt ("#" alone writes nothing for 0).
    while (ip.size() > 1 && ip[0] == '0')
        ip.erase(0, 1);
    // A picture with no '0' before the point drops a lone zero, so "#.##" writes 0.5 as ".5".
    if (ip == "0" && minInt == 0)
        ip.clear();
    while (int(ip.size()) < minInt)
        ip.insert(ip.begin(), '0');
    if (thousands && ip.size() > 3) {
        String grouped;
        const int n = int(ip.size());
        // A separator follows a digit when the number of digits still to come is a multiple of
        // three, except after the last. For "1234567" that is after i = 0 (six left) and i = 3
        // (three left): "1,234,567".
        for (int i = 0; i < n; ++i) {
            grouped += ip[std::size_t(i)];
            if ((n - 1 - i) % 3 == 0 && i != n - 1)
                grouped += settings.ThousandSeparator;
        }
        ip = grouped;
    }
    String out = ip;
    if (!dp.empty()) {
        out.push_back(settings.DecimalSeparator);
        out.append(dp);
    }
    // "#.##" with the value 0 has lost both its integer zero and its decimals by now, so one digit
    // is put back.
    if (out.empty())
        out.push_back('0');
    // Tests the rounded text and not the value: -0.001 under "0.00" has become "0.00" and must not
    // be shown as "-0.00".
    const bool zero = out.find_first_not_of(String("0") + settings.DecimalSeparator + settings.ThousandSeparator) ==
                      String::npos;
    if (negative && !zero)
        out = String(1, '-') + out;
    return out;
}

String FormatFloat(const String& format, double value) { return FormatFloat(format, value, DisplayFormatSettings()); }

// --- titles ------------------------------------------------------------------------

void TChartTitle::SetCaption(const String& caption)
{
    FCaption = caption;
    Changed();
}

void TChartTitle::SetVisible(bool visible)
{
    FVisible = visible;
    Changed();
}

void TChartTitle::SetFont(const TFont& font)
{
    FFont.Assign(font);
    Changed();
}

// --- axes ----------------------------------------------------------------------------

namespace {
// NaN and both infinities give NaN when subtracted from themselves, and NaN is not equal to 0.
bool Finite(double v) { return v - v == 0; }

double TenTo(double e) { return std::pow(10.0, e); }

// A round step near x: 1, 2 or 5 times a power of ten.
double NiceStep(double x)
{
    // The negated test also catches NaN. Zero, negative and infinite input has no usable
    // logarithm, so a step of 1 stands in.
    if (!(x > 0) || !Finite(x))
        return 1;
    // p is the power of ten at or below x, so f lies from 1 up to 10 and is rounded up to 1, 2, 5
    // or 10. For 37, p is 10 and f is 3.7, giving 50. Rounding up means the step is not smaller
    // than asked, so a span is not cut into more pieces than the caller has room for.
    const double p = TenTo(std::floor(std::log10(x)));
    const double f = x / p;
    return (f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10) * p;
}

// Decimals that write multiples of q exactly: 2 for 0.25, 6 for 0.000002;
// a step with no short decimal form gets three digits below its first.
// noise is how far q may be off (a spacing measured between two large
// values carries their rounding): digits below it are not the step's.
int DecimalsFor(double q, double noise = 0)
{
    q = std::fabs(q);
    if (!(q > 0) || !Finite(q))
        return 0;
    // The place of the first nonzero decimal: 0.25 has -log10 of about 0.6, hence 1. The small
    // subtraction stops an exact power such as 0.01 from being pushed a place further by rounding
    // in the logarithm.
    const int first = std::max(0, int(std::ceil(-std::log10(q) - 1e-6)));
    const int most = std::min(15, first + 3);
    for (int d = first; d < most; ++d) {
        const double scaled = q * TenTo(d);
        // Accepts the first d at which q times 10^d is whole within tolerance. For 0.25, d = 1
        // gives 2.5 and fails, d = 2 gives 25 and is returned. For 1/3 no d passes, so the loop
        // runs out and the result is 4. The noise is scaled by the same power to stay comparable.
        if (std::fabs(scaled - std::round(scaled)) <= std::max(1e-6 * scaled, noise * TenTo(d)))
            return d;
    }
    return most;
}

// A linear range no wider than this is flat: its labels could not tell its
// ends apart (nor could a measured capture's single-precision samples).
// SetMinMax's own widening of an equal pair stays well inside it.
bool NearlyFlat(double lo, double hi)
{
    // The tolerance grows with the larger end but does not drop below 1e-9. Around 1000 a width up
    // to 1e-6 counts as flat.
    return hi - lo <= 1e-9 * std::max({1.0, std::fabs(lo), std::fabs(hi)});
}

// The range a flat one is shown as: its middle, a unit of its leading digit
// either side (one for values of one and above, and for zero).
void WidenFlat(double& lo, double& hi)
{
    // Each end is halved before adding, because the sum of two very large ends could overflow.
    const double middle = lo / 2 + hi / 2;
    const double size = std::max(std::fabs(lo), std::fabs(hi));
    // For a flat range at 0.05 the leading digit stands for 0.01, so it is shown as 0.04 to 0.06;
    // one at 5 becomes 4 to 6. Sizes of 1e-9 and less count as zero and get a unit of 1.
    const double unit = size > 1e-9 && size < 1 ? TenTo(std::floor(std::log10(size))) : 1.0;
    lo = middle - unit;
    hi = middle + unit;
}

// A number picture with at least the given decimals, all written.
String WidenedFormat(const String& format, int decimals)
{
    const std::size_t dot = format.find('.');
    const String decPart = dot == String::npos ? String() : format.substr(dot + 1);
    // Both mandatory and optional places count as room already there. When that is too little the
    // decimals are rewritten as zeros: "0.##" asked for 4 becomes "0.0000", which keeps the labels
    // of one axis equally long after the point.
    const int have = int(std::count(decPart.begin(), decPart.end(), '0') + std::count(decPart.begin(), decPart.end(), '#'));
    if (decimals <= have)
        return format;
    return format.substr(0, dot) + "." + String(std::size_t(decimals), '0');
}
}  // namespace

// The title reports its changes straight to the chart through the callback, so the chart must
// outlive the axis. It does, as the axes are members of the chart.
TChartAxis::TChartAxis(TChart* chart, TAxisKind kind)
    : FChart(chart), FKind(kind), FTitle([chart] { chart->Changed(); })
{
    FTitle.Font()->SetStyle(TFontStyles() << fsBold);
}

void TChartAxis::Changed() { FChart->Changed(); }

void TChartAxis::SetAutomatic(bool automatic)
{
    FAutomatic = automatic;
    Changed();
}

// Yields the value range the axis stands for. A manual axis returns its stored ends; an automatic
// one works them out from the series on each call, so new data shows up without any refresh step.
// The result may be empty or flat, which PixelMap deals with.
void TChartAxis::Range(double& lo, double& hi) const
{
    if (!FAutomatic) {
        lo = FMinimum;
        hi = FMaximum;
        return;
    }
    lo = MinValue();
    hi = MaxValue();
    // The widest margin asked for by an active series on this axis is added at both ends. A
    // logarithmic axis gets none: subtracting it could take the low end to zero or below, where
    // there is no logarithm.
    if (Horizontal() && !FLogarithmic) {
        double margin = 0;
        for (int i = 0; i < FChart->SeriesCount(); ++i) {
            const TChartSeries* s = FChart->Series(i);
            if (s->Active() && s->HorizAxis() == FKind && s->HasExtent())
                margin = std::max(margin, s->XMargin());
        }
        lo -= margin;
        hi += margin;
    }
}

double TChartAxis::Minimum() const
{
    double lo, hi;
    Range(lo, hi);
    return lo;
}

double TChartAxis::Maximum() const
{
    double lo, hi;
    Range(lo, hi);
    return hi;
}

// Setting one end makes the axis manual, so the other end is frozen at its present value, whether
// that was stored or worked out from the series. The range must be read before the fields are
// written.
void TChartAxis::SetMinimum(double value)
{
    double lo, hi;
    Range(lo, hi);
    // NaN fails the comparison and is refused with it; minus infinity would pass it, hence the
    // second test. A value equal to the maximum is accepted, and PixelMap widens the flat range
    // for display.
    if (!(value <= hi) || !Finite(value))
        return;  // would cross the maximum: refused
    FMinimum = value;
    FMaximum = hi;
    FAutomatic = false;
    Changed();
}

// Mirror of SetMinimum: the low end is frozen as it is now, and values below it, NaN and infinity
// leave the axis as it was.
void TChartAxis::SetMaximum(double value)
{
    double lo, hi;
    Range(lo, hi);
    if (!(value >= lo) || !Finite(value))
        return;
    FMinimum = lo;
    FMaximum = value;
    FAutomatic = false;
    Changed();
}

// Takes the ends in either order. If either is not finite, the call changes nothing.
void TChartAxis::SetMinMax(double a, double b)
{
    if (!Finite(a) || !Finite(b))
        return;
    double lo = std::min(a, b), hi = std::max(a, b);
    // An equal pair is opened by a hair so that the stored range is not empty. 5 and 5 become 5
    // and 5.0000000005, which is still inside the NearlyFlat limit of 5e-9, so the axis is drawn
    // from 4 to 6.
    if (hi == lo)
        hi = lo + 1e-10 * std::max(1.0, std::fabs(lo));
    FMinimum = lo;
    FMaximum = hi;
    FAutomatic = false;
    Changed();
}

void TChartAxis::Scroll(double offset, bool checkLimits)
{
    if (!Finite(offset))
        return;
    double lo, hi;
    Range(lo, hi);
    // The offset is cut and not the ends, which keeps the width of the range. With data from 0 to
    // 10 and a range of 2 to 6, an offset of 7 is reduced to 4 and the range becomes 6 to 10.
    if (checkLimits) {
        const double dlo = MinValue(), dhi = MaxValue();
        if (lo + offset < dlo)
            offset = dlo - lo;
        if (hi + offset > dhi)
            offset = dhi - hi;
    }
    FMinimum = lo + offset;
    FMaximum = hi + offset;
    FAutomatic = false;
    Changed();
}

void TChartAxis::SetLogarithmic(bool log)
{
    FLogarithmic = log;
    Changed();
}

void TChartAxis::SetVisible(bool visible)
{
    FVisible = visible;
    Changed();
}

void TChartAxis::SetAxisValuesFormat(const String& format)
{
    FFormat = format;
    Changed();
}

void TChartAxis::SetLabelsAngle(int angle)
{
    // Layout and DrawAxis handle just upright labels and labels turned by 90 degrees, so other
    // angles fall back to upright.
    FLabelsAngle = angle == 90 ? 90 : 0;
    Changed();
}

void TChartAxis::SetIncrement(double increment)
{
    // Zero stands for "choose a step from the range". Negative, NaN and infinite increments are
    // stored as zero, so LabelValues needs to test only for a value above 0.
    FIncrement = increment > 0 && Finite(increment) ? increment : 0;
    Changed();
}

void TChartAxis::SetGridColor(TColor color)
{
    FGridColor = color;
    Changed();
}

void TChartAxis::SetGridVisible(bool visible)
{
    FGridVisible = visible;
    Changed();
}

// Smallest value among the active series that use this axis and have an extent. With none of them
// it returns 0, as MaxValue does, and PixelMap turns that empty range into a visible one.
double TChartAxis::MinValue() const
{
    bool any = false;
    double best = 0;
    for (int i = 0; i < FChart->SeriesCount(); ++i) {
        const TChartSeries* s = FChart->Series(i);
        if (!s->Active() || (Horizontal() ? s->HorizAxis() : s->VertAxis()) != FKind || !s->HasExtent())
            continue;
        double v = Horizontal() ? s->MinXValue() : s->MinYValue();
        if (FLogarithmic && !(v > 0)) {
            // The smallest positive value: a log axis cannot show the rest.
            v = std::numeric_limits<double>::infinity();
            // The extent's minimum is of no use here, so the samples are scanned. A point counts
            // only if its Y is finite too, also when X is being searched, so a gap in the curve
            // does not set the end of the axis.
            const int n = s->Count();
            const double* xs = s->XValues();
            const double* ys = s->YValues();
            // X is sorted: the positive ones start after a binary search.
            const int from =
                Horizontal() ? int(std::upper_bound(xs, xs + n, 0.0, TChartSeries::XOrder) - xs) : 0;
            for (int k = from; k < n; ++k) {
                const double c = Horizontal() ? xs[k] : ys[k];
                if (c > 0 && Finite(c) && Finite(ys[k])) {
                    v = std::min(v, c);
                    if (Horizontal())
                        break;  // the first is the smallest
                }
            }
            // A series without a positive value has no place on a logarithmic axis and leaves the
            // result of the others alone.
            if (!Finite(v))
                continue;
        }
        best = any ? std::min(best, v) : v;
        any = true;
    }
    return best;
}

double TChartAxis::MaxValue() const
{
    bool any = false;
    double best = 0;
    for (int i = 0; i < FChart->SeriesCount(); ++i) {
        const TChartSeries* s = FChart->Series(i);
        if (!s->Active() || (Horizontal() ? s->HorizAxis() : s->VertAxis()) != FKind || !s->HasExtent())
            continue;
        const double v = Horizontal() ? s->MaxXValue() : s->MaxYValue();
        // No scan is needed as in MinValue: if the largest value is not positive, no other value
        // of the series is.
        if (FLogarithmic && !(v > 0))
            continue;
        best = any ? std::max(best, v) : v;
        any = true;
    }
    return best;
}

// The pixel of the low end. TRect's right and bottom lie one past the plot, hence the - 1. A
// vertical axis starts at the bottom because pixel rows count downwards, which makes its scale in
// PixelMap negative.
int TChartAxis::IStartPos() const
{
    const TRect r = FChart->ChartRect();
    return Horizontal() ? r.Left : r.Bottom - 1;
}

int TChartAxis::IEndPos() const
{
    const TRect r = FChart->ChartRect();
    return Horizontal() ? r.Right - 1 : r.Top;
}

int TChartAxis::Map::Pos(double v) const
{
    // On a logarithmic map 0 becomes minus infinity and a negative value NaN; the tests below turn
    // both into an ordinary int.
    const double t = log ? std::log10(v) : v;
    const double p = origin + (t - 0.0) * scale;
    // Only NaN differs from itself. It has to go before the conversion, which is undefined for it.
    if (!(p == p))
        return 0;
    // Far-off positions are pinned at a billion either way, since converting a double outside
    // int's range is undefined. The sign is kept, so a line to such a point still leaves the plot
    // on the right side.
    if (p >= 1e9)
        return 1000000000;
    if (p <= -1e9)
        return -1000000000;
    // Rounds halves upwards on both sides of zero (-2.5 gives -2), so neighbouring points keep
    // their spacing across pixel 0. A plain cast would round towards zero.
    return int(std::floor(p + 0.5));
}

// Builds the value-to-pixel conversion from the present range and plot rectangle. Nothing is
// cached, so a map held by a caller goes stale when the axis or the layout changes. Asking for the
// start and end pixels can set off the first layout through ChartRect.
TChartAxis::Map TChartAxis::PixelMap() const
{
    double lo, hi;
    Range(lo, hi);
    Map m;
    m.log = FLogarithmic;
    double tlo = lo, thi = hi;
    if (m.log) {
        // From here on a logarithmic axis is handled in decades. Ends that are not positive have
        // no logarithm: 0 and 0, as an axis without data returns, become 0 and 1, which is the
        // range 1 to 10.
        tlo = lo > 0 ? std::log10(lo) : 0;
        thi = hi > 0 ? std::log10(hi) : tlo + 1;
    }
    // Catches an empty, reversed or NaN range and a width that overflows. The range becomes one
    // unit either side of the low end; on a logarithmic axis the unit is a decade, so 100 to 100
    // is shown as 10 to 1000.
    if (!(thi > tlo) || !Finite(thi - tlo)) {
        if (!Finite(tlo))
            tlo = 0;
        thi = tlo + 1;
        tlo -= 1;
    } else if (!m.log && NearlyFlat(tlo, thi)) {
        WidenFlat(tlo, thi);
    }
    const double start = IStartPos(), end = IEndPos();
    // Pixels per unit, or per decade. For a vertical axis from pixel 300 up to 0 and a range of 0
    // to 10 it is -30 with the origin at 300, so the value 5 lands on 300 - 150 = 150.
    m.scale = (end - start) / (thi - tlo);
    // Pixel = start + (t - tlo) * scale, kept as origin + t * scale with the
    // offset folded in once: origin = start - tlo * scale.
    m.origin = start - tlo * m.scale;
    return m;
}

int TChartAxis::CalcPosValue(double value) const { return PixelMap().Pos(value); }

// Inverse of CalcPosValue. Layout keeps the plot at least two pixels wide and high, so start and
// end differ and the scale divided by is not zero. Pixels outside the plot are allowed and give
// values beyond the range, which scrolling relies on.
double TChartAxis::CalcPosPoint(int pixel) const
{
    const Map m = PixelMap();
    const double t = (pixel - m.origin) / m.scale;
    return m.log ? TenTo(t) : t;
}

String TChartAxis::LabelValue(double value) const { return FormatFloat(FFormat, value); }

std::vector<String> TChartAxis::LabelTexts(const std::vector<double>& values) const
{
    // A linear axis reads to its label spacing; a logarithmic one to each
    // label's own size.
    double step = 0;
    // The smallest nonzero gap between neighbours decides, as it needs the most decimals. Fewer
    // than two distinct values leave step at 0, and the format is then used as it is.
    for (std::size_t i = 1; i < values.size(); ++i) {
        const double d = std::fabs(values[i] - values[i - 1]);
        if (d > 0 && (step == 0 || d < step))
            step = d;
    }
    const bool log = FLogarithmic;
    double largest = 0;
    for (double v : values)
        largest = std::max(largest, std::fabs(v));
    // The gap is a difference of two rounded numbers, so its error follows their size and not its
    // own. Near 1e6 this allows about 2e-9, so a gap of 0.1 is still read as one decimal.
    const double noise = 8 * std::numeric_limits<double>::epsilon() * largest;
    // All labels of a linear axis share one picture. For 0, 0.25 and 0.5 with "0.#" it becomes
    // "0.00", giving "0.00", "0.25" and "0.50".
    const String linear = log || step == 0 ? FFormat : WidenedFormat(FFormat, DecimalsFor(step, noise));
    std::vector<String> out;
    out.reserve(values.size());
    for (double v : values)
        out.push_back(FormatFloat(log ? WidenedFormat(FFormat, DecimalsFor(v)) : linear, v));
    return out;
}

// Chooses the values to label: whole decades or a 1-2-5 pattern on a logarithmic axis, multiples
// of a round step on a linear one. The label font, the format and the plot size limit how many
// there are.
std::vector<double> TChartAxis::LabelValues() const
{
    std::vector<double> out;
    const Map m = PixelMap();
    const double start = IStartPos(), end = IEndPos();
    // The ends are read back from the map and not from Range, so that a flat or empty range is
    // labelled as PixelMap shows it. On a logarithmic axis they are decades.
    const double tlo = (start - m.origin) / m.scale, thi = (end - m.origin) / m.scale;
    const double pixels = std::fabs(end - start);
    // The label at the high end, one digit longer, serves as the sample for the size of them all.
    const TSize e = MeasureChartText(LabelValue(m.log ? TenTo(thi) : thi) + "0", FLabelsFont);
    // What counts is the label's size along the axis: its width when upright under a horizontal
    // axis, otherwise its height. Eight pixels separate neighbours, so 300 pixels and labels 42
    // wide allow 6.
    const double room = (Horizontal() && FLabelsAngle == 0 ? e.cx : e.cy) + 8.0;
    const int maxCount = std::max(1, int(pixels / room));
    if (m.log) {
        // The slack keeps a decade that lies exactly on an end of the axis from being lost to
        // rounding.
        double first = std::ceil(tlo - 1e-9), last = std::floor(thi + 1e-9);
        // Decades are skipped in equal strides if they do not fit. Ten decades with room for four
        // give ceil(10 / 4) = 3, so exponents 0 to 9 are labelled at 0, 3, 6 and 9.
        double stride = std::max(1.0, std::ceil((last - first + 1) / maxCount));
        for (double k = first; k <= last && out.size() < 400; k += stride)
            out.push_back(TenTo(k));
        // Fewer than two whole decades in view say too little about the scale, so 1, 2 and 5 times
        // each power are tried. From 20 to 80 there is no whole decade, and the second search
        // finds 20 and 50.
        if (out.size() < 2) {
            out.clear();
            for (double k = std::floor(tlo); k <= thi && out.size() < 400; ++k)
                for (double f : {1.0, 2.0, 5.0}) {
                    const double v = f * TenTo(k);
                    if (std::log10(v) >= tlo - 1e-9 && std::log10(v) <= thi + 1e-9)
                        out.push_back(v);
                }
        }
        return out;
    }
    const double span = thi - tlo;
    auto stepFor = [&](int count) {
        double st = FIncrement > 0 ? FIncrement : NiceStep(span / count);
        // Too small a fixed increment is multiplied by a whole number, so the labels remain
        // multiples of it. Increment 1 over a span of 100 with room for 8 becomes 13.
        if (span / st > count)
            st *= std::ceil(span / st / count);
        return st;
    };
    double step = stepFor(maxCount);
    // A fine step writes longer labels than the format alone: make room.
    const String widened = WidenedFormat(FFormat, DecimalsFor(step));
    if (widened != FFormat) {
        const TSize w = MeasureChartText(FormatFloat(widened, thi) + "0", FLabelsFont);
        const double wide = (Horizontal() && FLabelsAngle == 0 ? w.cx : w.cy) + 8.0;
        // Longer labels mean fewer of them, so the step is chosen again with the smaller count.
        step = stepFor(std::max(1, int(pixels / wide)));
    }
    if (!(step > 0) || !Finite(step))
        return out;
    // Index of the first multiple of step inside the range; from 3 with step 2 it is 2, the value
    // 4. Each value is then index times step, because adding the step repeatedly would pile up
    // rounding errors.
    const double k0 = std::ceil(tlo / step - 1e-9);
    // The bound ends the loop even if the step is tiny against the range.
    for (int k = 0; k < 1000; ++k) {
        double v = (k0 + k) * step;
        if (v > thi + step * 1e-9)
            break;
        if (std::fabs(v) < step * 1e-9)
            v = 0;
        out.push_back(v);
    }
    return out;
}

// --- the control -------------------------------------------------------------------------

namespace {

// The Qt widget behind the chart. It holds the address of the chart's own pointer and not the
// chart, so a paint event that comes before the constructor has filled the pointer, or after the
// destructor has cleared it, does nothing.
class ChartWidget : public QWidget {
public:
    explicit ChartWidget(TChart** owner) : FOwner(owner)
    {
        // PaintWidget covers the whole widget with the picture, so Qt need not erase the
        // background first, which would flicker.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Lets move events through with no button held, so FMouse follows the pointer at those
        // times too.
        setMouseTracking(true);
        setFocusPolicy(Qt::ClickFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (*FOwner)
            (*FOwner)->PaintWidget();
    }

private:
    TChart** FOwner;
};

// Runs while the base class is being initialised, before the chart's members are built. Hence the
// slot is emptied here and filled later in the constructor's body.
QWidget* MakeChartWidget(TChart** slot)
{
    *slot = nullptr;
    return new ChartWidget(slot);
}

TShiftState ShiftOf(const QMouseEvent* e)
{
    TShiftState s;
    if (e->modifiers() & Qt::ShiftModifier)
        s |= ssShift;
    if (e->modifiers() & Qt::ControlModifier)
        s |= ssCtrl;
    if (e->modifiers() & Qt::AltModifier)
        s |= ssAlt;
    // Qt's buttons() holds the buttons still down after the event, so on a release the released
    // button is not in the set.
    if (e->buttons() & Qt::LeftButton)
        s |= ssLeft;
    if (e->buttons() & Qt::RightButton)
        s |= ssRight;
    if (e->buttons() & Qt::MiddleButton)
        s |= ssMiddle;
    return s;
}

}  // namespace

TChart::TChart(TComponent* owner)
    : TWinControl(owner, MakeChartWidget(&FSelf)), FTitle([this] { Changed(); }), FFoot([this] { Changed(); }),
      FBottom(this, akBottomAxis), FLeft(this, akLeftAxis), FRight(this, akRightAxis), FTop(this, akTopAxis)
{
    // From here on paint events and Changed reach the widget. Until now the pointer was null,
    // which kept title and axis callbacks during construction from asking for repaints.
    FSelf = this;
    // Draw sizes the picture to the widget before it paints it whole; a chart
    // that is never drawn (a hidden window's) holds no more than this.
    FImage = std::make_unique<QImage>(1, 1, QImage::Format_RGB32);
    FImage->fill(Qt::white);
    FCanvas = std::make_unique<TCanvas>(FImage.get());
    // Drawing on the canvas asks for a paint but leaves FDirty alone, so the picture is shown with
    // the additions and not drawn over. While OnAfterDraw runs the request is held back, as its
    // drawing is already part of the paint under way.
    FCanvas->OnChange = [this] {
        if (!FPainting && FSelf)
            Widget()->update();
    };
    FTitle.Font()->SetColor(clBlue);
    FLeft.Title()->Font()->Assign(FBottom.Title()->GetFont());
}

// Events are detached and FSelf cleared first, so nothing calls into a half-destroyed chart. The
// series are not freed: they only lose their link, so that they do not report to a chart that is
// gone.
TChart::~TChart()
{
    DetachEvents();
    FSelf = nullptr;
    for (TChartSeries* s : FSeries)
        s->FChart = nullptr;
    FSeries.clear();
}

void TChart::SeriesAdded(TChartSeries* series)
{
    FSeries.push_back(series);
    Changed();
}

void TChart::SeriesRemoved(TChartSeries* series)
{
    FSeries.erase(std::remove(FSeries.begin(), FSeries.end(), series), FSeries.end());
    Changed();
}

void TChart::RemoveSeries(TChartSeries* series)
{
    // Null and series of another chart are ignored. The series does the unlinking itself, which
    // keeps its own pointer and FSeries in step.
    if (series && series->ParentChart() == this)
        series->SetParentChart(nullptr);
}

void TChart::FreeAllSeries()
{
    // Works on a copy, so FSeries may shrink while the series are being deleted.
    const std::vector<TChartSeries*> all = FSeries;
    for (TChartSeries* s : all)
        delete s;
}

void TChart::SetLegendVisible(bool visible)
{
    FLegendVisible = visible;
    Changed();
}

void TChart::SetBackWallColor(TColor color)
{
    FBackWall = color;
    Changed();
}

TChartAxis* TChart::Axis(TAxisKind kind)
{
    switch (kind) {
    case akBottomAxis: return &FBottom;
    case akLeftAxis: return &FLeft;
    case akRightAxis: return &FRight;
    case akTopAxis: return &FTop;
    }
    return &FBottom;
}

const TChartAxis* TChart::Axis(TAxisKind kind) const { return const_cast<TChart*>(this)->Axis(kind); }

// The plot area of the last layout, in widget pixels. After a resize it keeps its old value until
// the next drawing.
TRect TChart::ChartRect() const
{
    if (FChartRect.Right <= FChartRect.Left) {
        // Before the first drawing: lay out at the control's size.
        auto* self = const_cast<TChart*>(this);
        // The one-pixel image is there only because a painter needs a target; Layout measures text
        // and draws nothing.
        QImage scratch(1, 1, QImage::Format_RGB32);
        CanvasChartPainter p(&scratch);
        self->Layout(p, std::max(1, Widget()->width()), std::max(1, Widget()->height()));
    }
    return FChartRect;
}

const QImage& TChart::Image() const { return *FImage; }

// The common end of the setters. It marks the picture as out of date and queues a paint; the
// drawing waits for PaintWidget, so a run of changes costs one redraw.
void TChart::Changed()
{
    FDirty = true;
    if (FSelf && !Destroying())
        Widget()->update();
}

void TChart::Invalidate() { Changed(); }

void TChart::Repaint()
{
    // Without this PaintWidget would just copy the old picture to the screen.
    FDirty = true;
    TControl::Repaint();
}

void TChart::SizeChanged()
{
    Changed();
    TWinControl::SizeChanged();
}

void TChart::ApplyColor() { Changed(); }

// Renders the whole chart into the back image at the widget's present size and then lets
// OnAfterDraw add to it through the canvas.
void TChart::Draw()
{
    const int w = std::max(1, Widget()->width()), h = std::max(1, Widget()->height());
    if (FImage->width() != w || FImage->height() != h) {
        auto image = std::make_unique<QImage>(w, h, QImage::Format_RGB32);
        // The canvas must move to the new image before the next line destroys the old one it was
        // drawing on.
        FCanvas->SetTarget(image.get());
        FImage = std::move(image);
    }
    {
        // The block ends this painter before the handler below may draw on the same image through
        // the canvas.
        CanvasChartPainter painter(FImage.get());
        DrawTo(painter, w, h);
    }
    // Cleared ahead of the event, so a change made by the handler marks the picture as out of date
    // again.
    FDirty = false;
    // The fresh picture has no rubber band on it. Were the flag left set, the next XorBand meant
    // to erase the band would draw one.
    FBandShown = false;
    FPainting = true;
    DispatchEvent(OnAfterDraw, this);
    if (FSelf)
        FPainting = false;
}

// Redraws only if something has changed. Otherwise the kept image is copied, so uncovering the
// window is cheap and drawings made on the canvas survive it.
void TChart::PaintWidget()
{
    if (FDirty)
        Draw();
    if (!FSelf)
        return;
    QPainter p(Widget());
    p.drawImage(0, 0, *FImage);
}

namespace {
// Decides whether the right and top axes appear at all; the left and bottom ones do not depend on
// it.
bool SeriesUses(const TChart* chart, TAxisKind kind)
{
    for (int i = 0; i < chart->SeriesCount(); ++i) {
        const TChartSeries* s = chart->Series(i);
        if (s->Active() && (s->HorizAxis() == kind || s->VertAxis() == kind))
            return true;
    }
    return false;
}

bool TitleShown(TChartTitle* t) { return t->Visible() && !t->Caption().empty(); }

constexpr int kMargin = 4;
constexpr int kTick = 4;
}  // namespace

// Divides the area from the outside in: titles, then legend, then axes, with the plot taking what
// is left. It sets FLegendRect and FChartRect, which the drawing methods and the mouse handling
// read.
void TChart::Layout(ChartPainter& painter, int width, int height)
{
    int top = kMargin, bottom = height - kMargin, left = kMargin, right = width - kMargin;
    if (TitleShown(&FTitle))
        top += painter.TextExtent(FTitle.Caption(), FTitle.GetFont()).cy + 2;
    if (TitleShown(&FFoot))
        bottom -= painter.TextExtent(FFoot.Caption(), FFoot.GetFont()).cy + 2;
    FLegendRect = TRect{};
    if (FLegendVisible && !FSeries.empty()) {
        // The same default font as in DrawLegend; the two must agree, or the text would not fit
        // its box.
        TFont font;
        int lw = 0, lh = 6;
        for (TChartSeries* s : FSeries) {
            const TSize e = painter.TextExtent(s->Title().empty() ? s->Name() : s->Title(), font);
            lw = std::max(lw, e.cx);
            lh += e.cy + 2;
        }
        // 30 is the text's offset from the left edge in DrawLegend, after the sample; 8 is the
        // space to its right.
        lw += 30 + 8;
        FLegendRect = TRect{right - lw, top, right, top + lh};
        right -= lw + kMargin;
    }
    // The axes take room for their labels and titles; the labels depend on
    // the plot's size, so a first guess is refined once. A chart too small
    // for its decorations keeps a plot of a few pixels.
    TRect plot{left, top, std::max(left + 2, right), std::max(top + 2, bottom)};
    for (int pass = 0; pass < 2; ++pass) {
        // The axes ask ChartRect for the plot while they choose labels. Storing the guess first,
        // never less than two pixels wide, also keeps ChartRect from starting a layout inside this
        // one.
        FChartRect = plot;
        // Each pass starts again from the undecorated edges; carrying these over would take the
        // room for the axes twice.
        int l = left, r = right, t = top, b = bottom;
        for (TChartAxis* axis : {&FLeft, &FRight, &FBottom, &FTop}) {
            // DrawAxis repeats this condition. If the two differed, labels would be drawn without
            // room or room left without labels.
            const bool shown = axis->Visible() &&
                               (axis == &FLeft || axis == &FBottom || SeriesUses(this, axis->Kind()));
            // "Ag" has both an ascender and a descender, so its height does not depend on the
            // letters of the actual title.
            const TSize te = painter.TextExtent("Ag", axis->Title()->GetFont());
            const int titleRoom = axis->Visible() && TitleShown(axis->Title()) ? te.cy + 2 : 0;
            int labelRoom = 0;
            if (shown) {
                const TSize le = painter.TextExtent("0", axis->GetLabelsFont());
                // Upright labels of a horizontal axis need one line of text. Turned labels and
                // those of a vertical axis reach out from the plot by their length, so the longest
                // one counts.
                if (axis->Horizontal() && axis->LabelsAngle() == 0) {
                    labelRoom = le.cy;
                } else {
                    for (const String& text : axis->LabelTexts(axis->LabelValues()))
                        labelRoom = std::max(labelRoom, painter.TextExtent(text, axis->GetLabelsFont()).cx);
                }
                labelRoom += kTick + 2;
            }
            switch (axis->Kind()) {
            case akLeftAxis: l += titleRoom + labelRoom; break;
            case akRightAxis: r -= titleRoom + labelRoom; break;
            case akBottomAxis: b -= titleRoom + labelRoom; break;
            case akTopAxis: t += titleRoom + labelRoom; break;
            }
        }
        // Room for half a label beyond the plot's ends.
        l = std::max(l, left + 12);
        r = std::min(r, right - 12);
        // The lower bounds keep start and end pixel of each axis apart, which the conversions
        // between values and pixels need.
        plot = TRect{l, t, std::max(l + 2, r), std::max(t + 2, b)};
    }
    FChartRect = plot;
}

// Draws the grid lines, ticks, labels and title of one axis. Layout must have run for the same
// painter size, since positions come from FChartRect.
void TChart::DrawAxis(ChartPainter& painter, TChartAxis& axis)
{
    const bool shown = axis.Visible() && (&axis == &FLeft || &axis == &FBottom || SeriesUses(this, axis.Kind()));
    const TRect& pr = FChartRect;
    const TFont& lf = axis.GetLabelsFont();
    int labelRoom = 0;
    if (shown) {
        const std::vector<double> values = axis.LabelValues();
        const std::vector<String> texts = axis.LabelTexts(values);
        for (std::size_t i = 0; i < values.size(); ++i) {
            const int p = axis.CalcPosValue(values[i]);
            const String& text = texts[i];
            const TSize e = painter.TextExtent(text, lf);
            if (axis.Horizontal()) {
                // Only the bottom and left axes draw a grid, so the lines of opposite axes do not
                // mix. Lines on the edge of the plot are left out, as the frame runs there.
                if (&axis == &FBottom && axis.GridVisible() && p > pr.Left && p < pr.Right - 1) {
                    const TPoint g[2] = {{p, pr.Top + 1}, {p, pr.Bottom - 1}};
                    painter.Polyline(g, 2, axis.GridColor(), 1, psDot);
                }
                // Bottom is already the first row below the plot, while above it the first free
                // row is Top - 1. Ticks run outwards from there.
                const int y0 = axis.Kind() == akBottomAxis ? pr.Bottom : pr.Top - 1;
                const int dir = axis.Kind() == akBottomAxis ? 1 : -1;
                const TPoint tick[2] = {{p, y0}, {p, y0 + dir * kTick}};
                painter.Polyline(tick, 2, clGray, 1, psSolid);
                if (axis.LabelsAngle() == 90) {
                    // Turned text starts at its lower end and runs upwards. Below the plot the
                    // start is therefore moved down by the text's length, above it the text begins
                    // right at the tick.
                    const int y = axis.Kind() == akBottomAxis ? pr.Bottom + kTick + 2 + e.cx : pr.Top - kTick - 2;
                    painter.Text(p - e.cy / 2, y, text, lf, 90);
                    labelRoom = std::max(labelRoom, e.cx);
                } else {
                    const int y = axis.Kind() == akBottomAxis ? pr.Bottom + kTick + 2 : pr.Top - kTick - 2 - e.cy;
                    painter.Text(p - e.cx / 2, y, text, lf, 0);
                    labelRoom = std::max(labelRoom, e.cy);
                }
            } else {
                if (&axis == &FLeft && axis.GridVisible() && p > pr.Top && p < pr.Bottom - 1) {
                    const TPoint g[2] = {{pr.Left + 1, p}, {pr.Right - 1, p}};
                    painter.Polyline(g, 2, axis.GridColor(), 1, psDot);
                }
                const int x0 = axis.Kind() == akLeftAxis ? pr.Left - 1 : pr.Right;
                const int dir = axis.Kind() == akLeftAxis ? -1 : 1;
                const TPoint tick[2] = {{x0, p}, {x0 + dir * kTick, p}};
                painter.Polyline(tick, 2, clGray, 1, psSolid);
                const int x = axis.Kind() == akLeftAxis ? pr.Left - kTick - 2 - e.cx : pr.Right + kTick + 2;
                painter.Text(x, p - e.cy / 2, text, lf, 0);
                labelRoom = std::max(labelRoom, e.cx);
            }
        }
        labelRoom += kTick + 2;
    }
    TChartTitle* title = axis.Title();
    // An axis that is visible but used by no series can still have a title. labelRoom is then 0
    // and the title sits next to the plot, matching the room Layout gave it.
    if (!axis.Visible() || !TitleShown(title))
        return;
    const TSize e = painter.TextExtent(title->Caption(), title->GetFont());
    switch (axis.Kind()) {
    case akBottomAxis:
        painter.Text((pr.Left + pr.Right - e.cx) / 2, pr.Bottom + labelRoom + 1, title->Caption(), title->GetFont(), 0);
        break;
    case akTopAxis:
        painter.Text((pr.Left + pr.Right - e.cx) / 2, pr.Top - labelRoom - 1 - e.cy, title->Caption(), title->GetFont(),
                     0);
        break;
    case akLeftAxis:
        // Starts half the text's length below the middle of the plot and runs upwards, which
        // centres it.
        painter.Text(pr.Left - labelRoom - 1 - e.cy, (pr.Top + pr.Bottom + e.cx) / 2, title->Caption(),
                     title->GetFont(), 90);
        break;
    case akRightAxis:
        painter.Text(pr.Right + labelRoom + 1, (pr.Top + pr.Bottom + e.cx) / 2, title->Caption(), title->GetFont(), 90);
        break;
    }
}

void TChart::DrawLegend(ChartPainter& painter)
{
    // Layout leaves the rectangle empty when the legend is off or there are no series.
    if (FLegendRect.Right <= FLegendRect.Left)
        return;
    painter.Rectangle(FLegendRect, clBlack, clWhite);
    TFont font;
    font.SetColor(clBlack);
    int y = FLegendRect.Top + 4;
    for (TChartSeries* s : FSeries) {
        const String text = s->Title().empty() ? s->Name() : s->Title();
        const TSize e = painter.TextExtent(text, font);
        s->DrawLegendSample(painter, TRect{FLegendRect.Left + 4, y, FLegendRect.Left + 26, y + e.cy});
        // Inactive series stay in the list, greyed, so the legend keeps its size when one is
        // switched off.
        font.SetColor(s->Active() ? clBlack : clGray);
        painter.Text(FLegendRect.Left + 30, y, text, font, 0);
        y += e.cy + 2;
    }
}

// Draws the chart on any painter at any size, from back to front. Layout must come before
// everything that uses FChartRect, and it leaves the rectangles set for this size.
void TChart::DrawTo(ChartPainter& painter, int width, int height)
{
    painter.FillRect(TRect{0, 0, width, height}, Color());
    Layout(painter, width, height);
    if (TitleShown(&FTitle)) {
        const TSize e = painter.TextExtent(FTitle.Caption(), FTitle.GetFont());
        painter.Text((width - e.cx) / 2, kMargin, FTitle.Caption(), FTitle.GetFont(), 0);
    }
    if (TitleShown(&FFoot)) {
        const TSize e = painter.TextExtent(FFoot.Caption(), FFoot.GetFont());
        painter.Text((width - e.cx) / 2, height - kMargin - e.cy, FFoot.Caption(), FFoot.GetFont(), 0);
    }
    const TRect& pr = FChartRect;
    // clNone means no wall: the control's colour shows through.
    if (FBackWall != clNone)
        painter.FillRect(pr, FBackWall);
    for (TChartAxis* axis : {&FBottom, &FLeft, &FRight, &FTop})
        DrawAxis(painter, *axis);
    painter.FrameRect(TRect{pr.Left - 1, pr.Top - 1, pr.Right + 1, pr.Bottom + 1}, clGray);
    // A zoomed series reaches beyond the axes, so series and marks are clipped to the plot. The
    // legend comes after EndClip because it lies outside.
    painter.BeginClip(pr);
    for (TChartSeries* s : FSeries)
        if (s->Active())
            s->DrawSeries(painter);
    // Marks over the series, at most a few thousand.
    const TPoint origin = painter.Raster() ? painter.RasterOrigin() : TPoint{};
    TFont markFont;
    markFont.SetColor(clBlack);
    for (TChartSeries* s : FSeries) {
        if (!s->Active() || !s->Marks()->Visible())
            continue;
        const int first = s->FirstValueIndex(), last = s->LastValueIndex();
        // A negative first index means there is nothing in view. The limit is 2000 points for each
        // series, counting those skipped below.
        for (int i = first; first >= 0 && i <= last && i - first < 2000; ++i) {
            const double y = s->YValue(i);
            if (!s->GetVertAxis()->PixelMap().Drawable(y))
                continue;
            const String text = s->Marks()->Text(i);
            const TSize e = painter.TextExtent(text, markFont);
            // The mark is centred over its point, with its text ending 8 pixels above.
            const int x = s->CalcXPos(i) - origin.x - e.cx / 2, yy = s->CalcYPos(i) - origin.y - e.cy - 8;
            painter.Rectangle(TRect{x - 2, yy - 1, x + e.cx + 2, yy + e.cy + 1}, clBlack, TColor(0xE1FFFF));
            painter.Text(x, yy, text, markFont, 0);
        }
    }
    painter.EndClip();
    DrawLegend(painter);
}

// --- zoom and scroll ----------------------------------------------------------------------

void TChart::SaveZoomState()
{
    // Only the first zoom or scroll saves the axes. Later ones would overwrite the original ranges
    // with zoomed ones, and UndoZoom returns to the original in a single step.
    if (FZoomed)
        return;
    for (TAxisKind k : {akBottomAxis, akLeftAxis, akRightAxis, akTopAxis}) {
        TChartAxis* a = Axis(k);
        FSaved[k] = AxisState{a->Automatic(), a->FMinimum, a->FMaximum};
    }
    FZoomed = true;
}

// Zooms all four axes about their middles. 200 shows half the range, so 0 to 10 becomes 2.5 to
// 7.5; 50 shows twice as much, -5 to 15.
void TChart::ZoomPercent(double percent)
{
    if (!(percent > 0) || !Finite(percent))
        return;
    SaveZoomState();
    for (TAxisKind k : {akBottomAxis, akLeftAxis, akRightAxis, akTopAxis}) {
        TChartAxis* a = Axis(k);
        double lo = a->Minimum(), hi = a->Maximum();
        if (a->Logarithmic() && lo > 0 && hi > 0) {
            // Middle and half width are taken in decades, so the zoom looks even on screen. 1 to
            // 100 at 200 percent becomes about 3.2 to 32.
            const double c = (std::log10(lo) + std::log10(hi)) / 2, h = (std::log10(hi) - std::log10(lo)) / 2;
            a->SetMinMax(TenTo(c - h * 100 / percent), TenTo(c + h * 100 / percent));
        } else {
            const double c = (lo + hi) / 2, h = (hi - lo) / 2 / (percent / 100);
            a->SetMinMax(c - h, c + h);
        }
    }
}

void TChart::ZoomRect(const TRect& r)
{
    SaveZoomState();
    struct Move {
        TChartAxis* axis;
        double fromLo, fromHi, toLo, toHi;
    };
    std::vector<Move> moves;
    // All targets are worked out before any axis moves: CalcPosPoint depends on the present range,
    // and the rectangle's pixels refer to the picture the user saw. The bottom edge gives the low
    // end of a vertical axis.
    for (TAxisKind k : {akBottomAxis, akLeftAxis, akRightAxis, akTopAxis}) {
        TChartAxis* a = Axis(k);
        const double lo = a->CalcPosPoint(a->Horizontal() ? r.Left : r.Bottom);
        const double hi = a->CalcPosPoint(a->Horizontal() ? r.Right : r.Top);
        moves.push_back({a, a->Minimum(), a->Maximum(), lo, hi});
    }
    // An animated zoom shows the band growing to the chart in steps, each
    // drawn at once; a logarithmic axis moves evenly in decades.
    if (FAnimatedZoom && FAnimatedZoomSteps > 1) {
        auto between = [](double a, double b, double t, bool log) {
            if (log && a > 0 && b > 0)
                return TenTo(std::log10(a) + (std::log10(b) - std::log10(a)) * t);
            return a + (b - a) * t;
        };
        // Four steps show the fractions 0.25, 0.5 and 0.75. The last stretch is left to the loop
        // below, which sets the exact targets free of interpolation rounding.
        for (int step = 1; step < FAnimatedZoomSteps; ++step) {
            const double t = double(step) / FAnimatedZoomSteps;
            for (const Move& m : moves) {
                const bool log = m.axis->Logarithmic();
                m.axis->SetMinMax(between(m.fromLo, m.toLo, t, log), between(m.fromHi, m.toHi, t, log));
            }
            Draw();
            Repaint();
        }
    }
    for (const Move& m : moves)
        m.axis->SetMinMax(m.toLo, m.toHi);
    DispatchEvent(OnZoom, this);
}

void TChart::UndoZoom()
{
    if (FZoomed) {
        for (TAxisKind k : {akBottomAxis, akLeftAxis, akRightAxis, akTopAxis}) {
            TChartAxis* a = Axis(k);
            // Written straight to the fields, since SetMinMax would leave an automatic axis
            // manual. One Changed then covers all four.
            a->FAutomatic = FSaved[k].automatic;
            a->FMinimum = FSaved[k].min;
            a->FMaximum = FSaved[k].max;
        }
        FZoomed = false;
        Changed();
    }
    // Sent even if there was nothing to undo.
    DispatchEvent(OnUndoZoom, this);
}

// Draws the rubber band in XOR mode, in which a second drawing of the same outline restores the
// pixels. One call shows it and the next removes it, provided FDragStart and FDragLast have not
// changed in between.
void TChart::XorBand()
{
    const int x0 = FDragStart.x, y0 = FDragStart.y, x1 = FDragLast.x, y1 = FDragLast.y;
    TCanvas* c = FCanvas.get();
    c->Pen()->SetMode(pmXor);
    c->Pen()->SetColor(clWhite);
    c->Pen()->SetWidth(1);
    c->Pen()->SetStyle(psSolid);
    const TPoint band[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    c->Polyline(band, 5);
    // The pen is shared with other users of the canvas, so it must not stay in XOR mode.
    c->Pen()->SetMode(pmCopy);
    FBandShown = !FBandShown;
}

void TChart::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    FMouse = TPoint{x, y};
    // Goes from the last series to the first: later ones are drawn on top, so the one the user
    // sees under the pointer is hit first. A hit uses up the click and no zoom starts.
    for (int i = SeriesCount() - 1; i >= 0 && button == mbLeft; --i) {
        TChartSeries* s = Series(i);
        if (!s->Active())
            continue;
        const int index = s->Clicked(x, y);
        if (index >= 0) {
            FDrag = Drag::None;
            DispatchEvent(OnClickSeries, this, s, index, button, shift, x, y);
            return;
        }
    }
    const TRect r = ChartRect();
    const bool inside = x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
    if (!inside)
        return;
    if (button == mbLeft && FAllowZoom) {
        FDrag = Drag::Zoom;
        FDragStart = FDragLast = TPoint{x, y};
    } else if (button == mbRight && FAllowPanning) {
        FDrag = Drag::Scroll;
        FDragStart = FDragLast = TPoint{x, y};
    }
}

void TChart::MouseMove(TShiftState, int x, int y)
{
    FMouse = TPoint{x, y};
    if (FDrag == Drag::Zoom) {
        // The old band must be erased while FDragLast still holds its corner.
        if (FBandShown)
            XorBand();
        FDragLast = TPoint{x, y};
        // Only a drag to the lower right zooms, so no band is shown for the other directions.
        if (x > FDragStart.x && y > FDragStart.y)
            XorBand();
    } else if (FDrag == Drag::Scroll) {
        const int dx = x - FDragLast.x, dy = y - FDragLast.y;
        if (dx == 0 && dy == 0)
            return;
        // Scrolling counts as zooming here, so UndoZoom also takes back a scroll.
        SaveZoomState();
        for (TAxisKind k : {akBottomAxis, akLeftAxis, akRightAxis, akTopAxis}) {
            TChartAxis* a = Axis(k);
            const int d = a->Horizontal() ? dx : dy;
            if (d == 0)
                continue;
            // Reads the values that lie d pixels back from each end, so the curve follows the
            // pointer: at 10 pixels per unit, dragging 20 to the right lowers both ends by 2.
            // Working in pixels makes it right for logarithmic axes too. Both ends are read before
            // either is written.
            const double lo = a->CalcPosPoint(a->IStartPos() - d), hi = a->CalcPosPoint(a->IEndPos() - d);
            a->FMinimum = std::min(lo, hi);
            a->FMaximum = std::max(lo, hi);
            a->FAutomatic = false;
        }
        FDragLast = TPoint{x, y};
        Changed();
        DispatchEvent(OnScroll, this);
    }
}

void TChart::MouseUp(TMouseButton, TShiftState, int x, int y)
{
    FMouse = TPoint{x, y};
    const Drag drag = FDrag;
    // The drag is over before the zoom events go out, so a handler that causes mouse events does
    // not continue it.
    FDrag = Drag::None;
    if (drag != Drag::Zoom)
        return;
    if (FBandShown)
        XorBand();
    const int dx = x - FDragStart.x, dy = y - FDragStart.y;
    // More than 3 pixels right and down zooms; more than 3 left or up undoes. A drag of 50 by 2
    // does neither, so a shaky click has no effect, while 50 by -5 undoes.
    if (dx > 3 && dy > 3)
        ZoomRect(TRect{FDragStart.x, FDragStart.y, x, y});
    else if (dx < -3 || dy < -3)
        UndoZoom();
}

bool TChart::WidgetEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        const QPoint p = e->position().toPoint();
        if (e->button() == Qt::LeftButton)
            MouseDown(mbLeft, ShiftOf(e), p.x(), p.y());
        else if (e->button() == Qt::RightButton)
            MouseDown(mbRight, ShiftOf(e), p.x(), p.y());
        break;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        const QPoint p = e->position().toPoint();
        MouseMove(ShiftOf(e), p.x(), p.y());
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        const QPoint p = e->position().toPoint();
        MouseUp(e->button() == Qt::RightButton ? mbRight : mbLeft, ShiftOf(e), p.x(), p.y());
        break;
    }
    default:
        break;
    }
    // Mouse events go on to the base class as well; handling them here does not consume them.
    return TWinControl::WidgetEvent(event);
}
