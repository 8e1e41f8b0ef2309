// Chart series: storage in ascending X, extents, positions and the drawings
// of the fast-line, point and bar kinds.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sys/mman.h>
#include <stdexcept>
#include <limits>
#include <map>
#include <numeric>

#include "vcl/Chart.h"
#include "vcl/ChartPainter.h"
#include "vcl/SysUtils.h"

namespace {

// Number of points summarized by one entry of FBlocks. Summarize, YRange and Delete all derive
// block borders from it, so point i belongs to block i / kBlock.
constexpr std::size_t kBlock = 64;

// Subtracting an infinity or a NaN from itself gives NaN, which compares unequal to 0. This needs
// IEEE arithmetic, so it fails under compiler options that assume finite math.
bool Finite(double v) { return v - v == 0; }

// Sorting, the checks for sortedness and the binary searches must share one order, or a search
// could miss points that Sort placed by another rule.
bool XLess(double a, double b) { return TChartSeries::XOrder(a, b); }

}  // namespace

// --- value arrays ---------------------------------------------------------------

// Small arrays live on the heap; from 1 MiB on an array is its own mapping,
// grown with mremap (pages move, nothing is copied) and backed by huge pages
// where the system allows, so a long capture pays few page faults.
namespace {
constexpr std::size_t kMapBytes = std::size_t(1) << 20;
// Mapped sizes are rounded up to a multiple of this, so that huge pages can back the whole length.
constexpr std::size_t kHuge = std::size_t(2) << 20;
}  // namespace

// mapped_ records which allocator owns data_, and the release must match it. The capacity gives
// the exact mapping length because reserve derives it from the mapped bytes.
TChartValues::~TChartValues()
{
    if (mapped_)
        munmap(data_, capacity_ * sizeof(double));
    else
        std::free(data_);
}

double TChartValues::at(std::size_t i) const
{
    if (i >= size_)
        throw std::out_of_range("TChartSeries: index out of range");
    return data_[i];
}

// Grows the storage and leaves size_ alone; it never shrinks. If an allocation fails, the old
// block or mapping is still owned and intact, because the fields are changed only after success.
void TChartValues::reserve(std::size_t n)
{
    if (n <= capacity_)
        return;
    // The extra division by 2 leaves headroom so that rounding up to kHuge below cannot overflow.
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(double) / 2)
        throw std::bad_alloc();
    std::size_t bytes = n * sizeof(double);
    // Once an array is mapped it stays mapped. For example, 131072 doubles make 1 MiB, which
    // leaves the heap and is rounded to 2 MiB, so capacity_ becomes 262144.
    if (bytes < kMapBytes && !mapped_) {
        void* p = std::realloc(data_, bytes);
        if (!p)
            throw std::bad_alloc();
        data_ = static_cast<double*>(p);
        capacity_ = n;
        return;
    }
    bytes = (bytes + kHuge - 1) / kHuge * kHuge;
    void* p = MAP_FAILED;
    if (mapped_) {
        p = mremap(data_, capacity_ * sizeof(double), bytes, MREMAP_MAYMOVE);
    } else {
        p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // Only the move from heap to mapping copies elements. The heap block is freed after the
        // copy, and on failure it is left untouched for the throw below.
        if (p != MAP_FAILED) {
            std::copy(data_, data_ + size_, static_cast<double*>(p));
            std::free(data_);
        }
    }
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    // This is only a hint; its result is ignored because the mapping works with ordinary pages
    // too.
    madvise(p, bytes, MADV_HUGEPAGE);
    data_ = static_cast<double*>(p);
    mapped_ = true;
    capacity_ = bytes / sizeof(double);
}

// Appends whatever position is passed, so it only matches a normal insert when called with end(),
// as AddArray does.
void TChartValues::insert(double*, const double* first, const double* last)
{
    const std::size_t n = std::size_t(last - first);
    // Growing by at least half the capacity keeps the total cost of many small appends linear. A
    // full array of 100 that takes one more value reserves 150, not 101.
    if (size_ + n > capacity_)
        reserve(std::max(size_ + n, capacity_ + capacity_ / 2));
    std::copy(first, last, data_ + size_);
    size_ += n;
}

// Closes the gap by shifting the tail one place down, so the cost grows with the distance from the
// end. pos must point at an existing element.
void TChartValues::erase(double* pos)
{
    std::copy(pos + 1, data_ + size_, pos);
    --size_;
}

void TChartValues::swap(TChartValues& other) noexcept
{
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    std::swap(mapped_, other.mapped_);
}

// --- marks -----------------------------------------------------------------

void TSeriesMarks::SetVisible(bool visible)
{
    FVisible = visible;
    if (FSeries->ParentChart())
        FSeries->ParentChart()->Changed();
}

void TSeriesMarks::SetStyle(TSeriesMarksStyle style)
{
    FStyle = style;
    if (FSeries->ParentChart())
        FSeries->ParentChart()->Changed();
}

// Builds the text from the axes' own number format where an axis exists, else from FloatToStr.
// Styles that want a label fall back to the Y text when the point has none. A bad index throws
// from YValue before a style is chosen.
String TSeriesMarks::Text(int index) const
{
    const TChartAxis* h = FSeries->GetHorizAxis();
    const TChartAxis* v = FSeries->GetVertAxis();
    const String y = v ? v->LabelValue(FSeries->YValue(index)) : FloatToStr(FSeries->YValue(index));
    switch (FStyle) {
    case smsValue: return y;
    case smsLabel: return FSeries->Label(index).empty() ? y : FSeries->Label(index);
    case smsLabelValue: return FSeries->Label(index).empty() ? y : FSeries->Label(index) + " " + y;
    case smsXY: return (h ? h->LabelValue(FSeries->XValue(index)) : FloatToStr(FSeries->XValue(index))) + " " + y;
    }
    return y;
}

// --- storage ---------------------------------------------------------------

TChartSeries::TChartSeries(TComponent* owner) : TComponent(owner) {}

// Tells the chart while this object still exists, so that the chart is not left holding a dangling
// pointer.
TChartSeries::~TChartSeries()
{
    if (FChart)
        FChart->SeriesRemoved(this);
}

void TChartSeries::SetParentChart(TChart* chart)
{
    // Setting the same chart again must not remove and re-add the series, which could change its
    // place among the others.
    if (chart == FChart)
        return;
    if (FChart)
        FChart->SeriesRemoved(this);
    // FChart is set before SeriesAdded runs, so anything the chart asks of the series during that
    // call already sees the new parent and its axes.
    FChart = chart;
    if (FChart)
        FChart->SeriesAdded(this);
}

void TChartSeries::Changed() const
{
    if (FChart)
        FChart->Changed();
}

void TChartSeries::SetTitle(const String& title)
{
    FTitle = title;
    Changed();
}

void TChartSeries::SetSeriesColor(TColor color)
{
    FColor = color;
    Changed();
}

void TChartSeries::SetActive(bool active)
{
    FActive = active;
    Changed();
}

TChartAxis* TChartSeries::GetHorizAxis() const { return FChart ? FChart->Axis(FHorizAxis) : nullptr; }
TChartAxis* TChartSeries::GetVertAxis() const { return FChart ? FChart->Axis(FVertAxis) : nullptr; }

// Any kind other than the top axis becomes the bottom axis, so a series can't end up with a
// vertical axis for its X values. SetVertAxis does the same with right and left.
void TChartSeries::SetHorizAxis(TAxisKind kind)
{
    FHorizAxis = kind == akTopAxis ? akTopAxis : akBottomAxis;
    Changed();
}

void TChartSeries::SetVertAxis(TAxisKind kind)
{
    FVertAxis = kind == akRightAxis ? akRightAxis : akLeftAxis;
    Changed();
}

// Appends without sorting; an x below the last one only clears FSorted, and the next reader sorts.
// The returned index is the place at the time of the call, so a later Sort may move an
// out-of-order point elsewhere.
int TChartSeries::AddXY(double x, double y, const String& label, TColor color)
{
    if (FSorted && !FX.empty() && XLess(x, FX.back()))
        FSorted = false;
    FX.push_back(x);
    FY.push_back(y);
    // FLabels is either empty or as long as FX, so series without labels pay nothing. If the
    // fourth point is the first with a label, the resize creates three empty ones and the push
    // brings the length to 4. FColors follows the same rule, with clTeeColor as its filler.
    if (!label.empty() || !FLabels.empty()) {
        FLabels.resize(FX.size() - 1);
        FLabels.push_back(label);
    }
    if (color != clTeeColor || !FColors.empty()) {
        FColors.resize(FX.size() - 1, clTeeColor);
        FColors.push_back(color);
    }
    // FSummarized stays as it is: appended points lie beyond it, and Summarize picks up from
    // there. Only the overall range has to be computed again.
    FAllValid = false;
    Changed();
    return Count() - 1;
}

// Bulk form of AddXY: one Changed() for the whole array instead of one per point. A count of zero
// or less does nothing.
void TChartSeries::AddArray(const double* x, const double* y, int n)
{
    if (n <= 0)
        return;
    const std::size_t old = FX.size();
    FX.insert(FX.end(), x, x + n);
    FY.insert(FY.end(), y, y + n);
    if (!FLabels.empty())
        FLabels.resize(FX.size());
    if (!FColors.empty())
        FColors.resize(FX.size(), clTeeColor);
    if (FSorted) {
        // The check starts at the first new point so that the join to the old last value is tested
        // too; in an empty series index 0 has no predecessor, so it starts at 1. If FSorted was
        // already false, no scan is needed.
        std::size_t i = old == 0 ? 1 : old;
        for (; i < FX.size(); ++i)
            if (XLess(FX[i], FX[i - 1])) {
                FSorted = false;
                break;
            }
    }
    FAllValid = false;
    Changed();
}

void TChartSeries::AddArray(const std::vector<double>& x, const std::vector<double>& y)
{
    // Surplus values in the longer vector are ignored, so every stored X has its Y.
    AddArray(x.data(), y.data(), int(std::min(x.size(), y.size())));
}

void TChartSeries::Clear()
{
    FX.clear();
    FY.clear();
    FLabels.clear();
    FColors.clear();
    // An empty series counts as sorted, which lets AddXY and AddArray go back to checking only new
    // points.
    FSorted = true;
    FBlocks.clear();
    FSummarized = 0;
    FAllValid = false;
    Changed();
}

// The index counts in ascending X, not in order of insertion, hence the Sort() before the range
// check.
void TChartSeries::Delete(int index)
{
    Sort();
    if (index < 0 || index >= Count())
        throw std::out_of_range("TChartSeries::Delete: index out of range");
    FX.erase(FX.begin() + index);
    FY.erase(FY.begin() + index);
    if (!FLabels.empty())
        FLabels.erase(FLabels.begin() + index);
    if (!FColors.empty())
        FColors.erase(FColors.begin() + index);
    // Points after the deleted one move down, so summaries from its block onwards are stale.
    // Deleting index 130 lowers FSummarized to 128, which keeps blocks 0 and 1 and has block 2 and
    // later rebuilt.
    FSummarized = std::min(FSummarized, std::size_t(index) / kBlock * kBlock);
    FAllValid = false;
    Changed();
}

// Puts the parallel arrays into ascending X on demand; readers call it first, so a run of
// unordered additions is sorted once. It is const yet rewrites the storage, so even reading calls
// can invalidate pointers and must not run at the same time in several threads.
void TChartSeries::Sort() const
{
    if (FSorted)
        return;
    std::vector<std::size_t> order(FX.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    // Sorts indices rather than values, so that one order can be applied to X, Y, labels and
    // colours alike. Being stable, it keeps points with equal X in the order they had.
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) { return XLess(FX[a], FX[b]); });
    auto permute = [&order](auto& v) {
        std::remove_reference_t<decltype(v)> out;
        out.reserve(v.size());
        for (std::size_t i : order)
            out.push_back(std::move(v[i]));
        v.swap(out);
    };
    permute(FX);
    permute(FY);
    if (!FLabels.empty())
        permute(FLabels);
    if (!FColors.empty())
        permute(FColors);
    FSorted = true;
    // The blocks summarize Y by position, and the positions have just changed. The overall range
    // does not depend on order, so FAllValid can stay.
    FSummarized = 0;
}

double TChartSeries::XValue(int index) const
{
    Sort();
    // A negative index turns into a huge unsigned number, so at() throws for it just as for one
    // past the end. YValue relies on the same check.
    return FX.at(std::size_t(index));
}

double TChartSeries::YValue(int index) const
{
    Sort();
    return FY.at(std::size_t(index));
}

// Gives the point's stored colour, or clTeeColor when it has none; ValueColor replaces that marker
// with the series colour.
TColor TChartSeries::OwnColor(int index) const
{
    Sort();
    if (index < 0 || index >= Count())
        throw std::out_of_range("TChartSeries: index out of range");
    return FColors.empty() ? clTeeColor : FColors[std::size_t(index)];
}

TColor TChartSeries::ValueColor(int index) const
{
    const TColor c = OwnColor(index);
    return c == clTeeColor ? FColor : c;
}

String TChartSeries::Label(int index) const
{
    Sort();
    if (index < 0 || index >= Count())
        throw std::out_of_range("TChartSeries: index out of range");
    return FLabels.empty() ? String() : FLabels[std::size_t(index)];
}

// The pointer is good only until the series is next changed, because adding points may move the
// storage. YValues shares this limit.
const double* TChartSeries::XValues() const
{
    Sort();
    return FX.data();
}

const double* TChartSeries::YValues() const
{
    Sort();
    return FY.data();
}

// --- summaries and extents -------------------------------------------------

void TChartSeries::Summarize() const
{
    Sort();
    const std::size_t n = FY.size();
    // The size test matters after deletions: removing index 128 of 129 points leaves FSummarized
    // at 128 and n at 128, but one block too many.
    if (FSummarized >= n && FBlocks.size() == (n + kBlock - 1) / kBlock)
        return;
    std::size_t start = std::min(FSummarized, n) / kBlock * kBlock;
    FBlocks.resize((n + kBlock - 1) / kBlock);
    for (std::size_t b = start / kBlock; b < FBlocks.size(); ++b) {
        // A block without finite values keeps lo at +infinity and hi at -infinity, which change
        // nothing when merged by min and max.
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        bool all = true;
        const std::size_t end = std::min(n, (b + 1) * kBlock);
        for (std::size_t i = b * kBlock; i < end; ++i) {
            const double y = FY[i];
            if (Finite(y)) {
                lo = std::min(lo, y);
                hi = std::max(hi, y);
            } else {
                all = false;
            }
        }
        FBlocks[b] = Block{lo, hi, all};
    }
    FSummarized = n;
}

// Range of the finite Y values in [a, b), with both ends limited to the existing points. Single
// points are read only at the ragged ends: for 10 to 200 it reads 10 to 63, takes blocks 1 and 2,
// then reads 192 to 199. An empty span returns lo above hi, with allFinite true.
TChartSeries::Range TChartSeries::YRange(int a, int b) const
{
    Summarize();
    Range r{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), true};
    std::size_t i = std::size_t(std::max(a, 0));
    const std::size_t end = std::size_t(std::clamp(b, 0, Count()));
    auto one = [&](std::size_t k) {
        const double y = FY[k];
        if (Finite(y)) {
            r.lo = std::min(r.lo, y);
            r.hi = std::max(r.hi, y);
        } else {
            r.allFinite = false;
        }
    };
    for (; i < end && i % kBlock != 0; ++i)
        one(i);
    for (; i + kBlock <= end; i += kBlock) {
        const Block& blk = FBlocks[i / kBlock];
        r.lo = std::min(r.lo, blk.lo);
        r.hi = std::max(r.hi, blk.hi);
        r.allFinite = r.allFinite && blk.allFinite;
    }
    for (; i < end; ++i)
        one(i);
    return r;
}

// Caches the range of the whole series until a change clears FAllValid. The reference is to the
// cache itself, so its contents change with the next computation.
const TChartSeries::Range& TChartSeries::AllRange() const
{
    if (!FAllValid) {
        FAll = YRange(0, Count());
        FAllValid = true;
    }
    return FAll;
}

bool TChartSeries::HasExtent() const
{
    const Range& r = AllRange();
    // lo stays above hi exactly when no finite Y was found. MinYValue and MaxYValue use the same
    // test to return 0 instead of an infinity.
    return r.lo <= r.hi;
}

double TChartSeries::MinYValue() const
{
    const Range& r = AllRange();
    return r.lo <= r.hi ? r.lo : 0.0;
}

double TChartSeries::MaxYValue() const
{
    const Range& r = AllRange();
    return r.lo <= r.hi ? r.hi : 0.0;
}

// Ascending X makes the first usable point the minimum. A point needs both coordinates finite to
// count, so one with a missing Y doesn't widen the X extent. MaxXValue searches from the other
// end.
double TChartSeries::MinXValue() const
{
    Sort();
    for (std::size_t i = 0; i < FX.size(); ++i)
        if (Finite(FX[i]) && Finite(FY[i]))
            return FX[i];
    return 0.0;
}

double TChartSeries::MaxXValue() const
{
    Sort();
    for (std::size_t i = FX.size(); i-- > 0;)
        if (Finite(FX[i]) && Finite(FY[i]))
            return FX[i];
    return 0.0;
}

// --- positions -------------------------------------------------------------

int TChartSeries::LowerIndex(double v, bool after) const
{
    Sort();
    auto it = after ? std::upper_bound(FX.begin(), FX.end(), v, XLess) : std::lower_bound(FX.begin(), FX.end(), v, XLess);
    return int(it - FX.begin());
}

int TChartSeries::FirstValueIndex() const
{
    const TChartAxis* h = GetHorizAxis();
    if (!h || Count() == 0)
        return -1;
    const int i = LowerIndex(h->Minimum(), false);
    // The second test catches a window that falls between two points. With X of 1 and 9 on an axis
    // from 3 to 5, index 1 is found, but 9 lies beyond the maximum, so the answer is -1.
    // LastValueIndex mirrors this and also gives -1.
    return i < Count() && FX[std::size_t(i)] <= h->Maximum() ? i : -1;
}

int TChartSeries::LastValueIndex() const
{
    const TChartAxis* h = GetHorizAxis();
    if (!h || Count() == 0)
        return -1;
    const int i = LowerIndex(h->Maximum(), true) - 1;
    return i >= 0 && FX[std::size_t(i)] >= h->Minimum() ? i : -1;
}

int TChartSeries::CalcXPos(int index) const { return CalcXPosValue(XValue(index)); }
int TChartSeries::CalcYPos(int index) const { return CalcYPosValue(YValue(index)); }

int TChartSeries::CalcXPosValue(double value) const
{
    const TChartAxis* h = GetHorizAxis();
    // Without an axis there is no scale, so the conversions in both directions answer 0 instead of
    // failing.
    return h ? h->CalcPosValue(value) : 0;
}

int TChartSeries::CalcYPosValue(double value) const
{
    const TChartAxis* v = GetVertAxis();
    return v ? v->CalcPosValue(value) : 0;
}

double TChartSeries::XScreenToValue(int x) const
{
    const TChartAxis* h = GetHorizAxis();
    return h ? h->CalcPosPoint(x) : 0.0;
}

double TChartSeries::YScreenToValue(int y) const
{
    const TChartAxis* v = GetVertAxis();
    return v ? v->CalcPosPoint(y) : 0.0;
}

void TChartSeries::GetCursorValues(int px, int py, double& x, double& y) const
{
    x = XScreenToValue(px);
    y = YScreenToValue(py);
}

void TChartSeries::GetCursorValues(double& x, double& y) const
{
    const TPoint p = FChart ? FChart->MousePos() : TPoint{};
    GetCursorValues(p.x, p.y, x, y);
}

// Returns the index of the nearest visible point or -1; of two equally near points the lower index
// wins.
int TChartSeries::Clicked(int x, int y) const
{
    const int first = FirstValueIndex(), last = LastValueIndex();
    if (first < 0 || last < first)
        return -1;
    // Nearest visible point within 3 pixels; search only the points whose
    // X lies within those pixels.
    const TChartAxis* h = GetHorizAxis();
    // min and max of the two converted pixels keep the bounds in order even if the axis runs the
    // other way. The axis pointer needs no test, since a first index of 0 or more implies an axis.
    int a = std::max(first, LowerIndex(std::min(h->CalcPosPoint(x - 3), h->CalcPosPoint(x + 3)), false));
    int b = std::min(last, LowerIndex(std::max(h->CalcPosPoint(x - 3), h->CalcPosPoint(x + 3)), true) - 1);
    int best = -1, bestD = 1 << 30;
    for (int i = a; i <= b; ++i) {
        if (!Finite(FY[std::size_t(i)]))
            continue;
        const int dx = CalcXPos(i) - x, dy = CalcYPos(i) - y;
        const int d = dx * dx + dy * dy;
        // Squared distances avoid a root: 9 stands for the 3 pixel radius, so an offset of (2, 2)
        // gives 8 and hits, while (3, 1) gives 10 and misses.
        if (d <= 9 && d < bestD) {
            best = i;
            bestD = d;
        }
    }
    return best;
}

void TChartSeries::DrawLegendSample(ChartPainter& painter, const TRect& r) const
{
    const int y = (r.Top + r.Bottom) / 2;
    const TPoint pts[2] = {{r.Left, y}, {r.Right, y}};
    painter.Polyline(pts, 2, FColor, 1, psSolid);
}

// The base class has no properties of its own to store; returning false from ReadProperty tells
// the caller that the name or value was not accepted.
void TChartSeries::WriteProperties(std::vector<std::pair<String, String>>&) const {}
bool TChartSeries::ReadProperty(const String&, const String&) { return false; }

// --- fast line ---------------------------------------------------------------

namespace {

// Visible index window of a sorted series for a horizontal pixel map: from
// the last point left of the raster to the first right of it, restricted to
// the points whose X can be drawn at all.
struct Window {
    int a, b;  // [a, b)
};

// Finds the points to draw with binary searches, so the cost hardly grows with the length of the
// series. Pixel positions must not decrease with the index for the searches to hold.
Window VisibleWindow(const double* x, int n, const TChartAxis::Map& hm, int left, int right)
{
    // Drawable X: finite (and positive on a log axis); sorted, so a range.
    int lo = 0, hi = n;
    // A log axis has no position for zero or less, so those points are cut off before any pixel
    // position is computed.
    if (hm.log)
        lo = int(std::upper_bound(x, x + n, 0.0, XLess) - x);
    else
        lo = int(std::upper_bound(x, x + n, -std::numeric_limits<double>::infinity(), XLess) - x);
    hi = int(std::lower_bound(x, x + n, std::numeric_limits<double>::infinity(), XLess) - x);
    if (lo >= hi)
        return {0, 0};
    auto px = [&](int i) { return hm.Pos(x[i]); };
    // First index with px >= left and first with px >= right.
    auto firstAt = [&](int limit) {
        int l = lo, r = hi;
        while (l < r) {
            const int m = l + (r - l) / 2;
            if (px(m) >= limit)
                r = m;
            else
                l = m + 1;
        }
        return l;
    };
    // One extra point on each side lets the line run to the edges. For pixels -20, -5, 40, 120,
    // 300 between 0 and 100 the searches give 2 and 3, and the window becomes [1, 4): -5, 40 and
    // 120.
    const int a = std::max(lo, firstAt(left) - 1);
    const int b = std::min(hi, firstAt(right) + 1);
    return {a, b};
}

// First index in (i, b) whose column differs from c, or b: a galloping search.
template <class Px>
int ColumnEnd(int i, int b, int c, const Px& px)
{
    int step = 1, lo = i;  // px(lo) == c
    int hi = i + 1;
    while (hi < b && px(hi) == c) {
        lo = hi;
        step *= 2;
        hi = std::min(b, lo + step);
    }
    // Having reached b, the last point decides: if it is still in column c, so is everything
    // before it, and the run ends at b.
    if (hi >= b && (b <= lo + 1 || px(b - 1) == c))
        return b;
    // px(lo) == c, px(hi) != c (or hi == b with px(b - 1) != c)
    hi = std::min(hi, b);
    while (hi - lo > 1) {
        const int m = lo + (hi - lo) / 2;
        if (px(m) == c)
            lo = m;
        else
            hi = m;
    }
    return hi;
}

}  // namespace

void TFastLineSeries::SetDrawAllPoints(bool all)
{
    FDrawAllPoints = all;
    Changed();
}

// The segment search lets the line itself be clicked between widely spaced points.
int TFastLineSeries::Clicked(int x, int y) const
{
    // Points first; then the segments within 3 pixels count as the point at
    // their start.
    const int p = TChartSeries::Clicked(x, y);
    if (p >= 0)
        return p;
    const int first = FirstValueIndex(), last = LastValueIndex();
    if (first < 0)
        return -1;
    // One neighbour on each side is included because the segments crossing the plot's edges start
    // or end outside the visible points.
    const int a = std::max(0, first - 1), b = std::min(Count() - 1, last + 1);
    const TChartAxis* h = GetHorizAxis();
    const int i0 = std::max(a, LowerIndex(h->CalcPosPoint(x - 3), false) - 1);
    const int i1 = std::min(b, LowerIndex(h->CalcPosPoint(x + 3), true));
    for (int i = i0; i < i1; ++i) {
        const double ax = CalcXPos(i), ay = CalcYPos(i), bx = CalcXPos(i + 1), by = CalcYPos(i + 1);
        const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
        // t is the position along the segment nearest to the click, held to 0 to 1 so that the
        // line isn't extended. For (0,0) to (10,0) and a click at (12,2), t is 1.2 and becomes 1;
        // the squared distance is 8, a hit. Two points on the same pixel would divide by zero,
        // hence the test of len2.
        double t = len2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / len2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        const double ex = ax + t * dx - x, ey = ay + t * dy - y;
        if (ex * ex + ey * ey <= 9 && Finite(YValue(i)) && Finite(YValue(i + 1)))
            return i;
    }
    return -1;
}

// Thins the line to what the pixels can show. Points are handled in runs that share a pixel
// column, and YRange gives a run's extremes from the block summaries. DrawAllPoints bypasses this,
// thin solid pens on a raster fill pixel columns directly, and other cases send a reduced polyline
// to the painter.
void TFastLineSeries::DrawSeries(ChartPainter& painter) const
{
    const int n = Count();
    const TChartAxis* ha = GetHorizAxis();
    const TChartAxis* va = GetVertAxis();
    if (n == 0 || !ha || !va)
        return;
    const double* x = XValues();
    const double* y = YValues();
    const TChartAxis::Map hm = ha->PixelMap(), vm = va->PixelMap();
    const TChart* chart = ParentChart();
    const TRect plot = chart->ChartRect();
    QImage* raster = painter.Raster();
    // The axis maps give chart pixels; subtracting the origin turns them into raster pixels.
    // Without a raster the origin is zero and chart pixels are used as they are.
    const TPoint origin = raster ? painter.RasterOrigin() : TPoint{0, 0};
    const Window win = raster ? VisibleWindow(x, n, hm, origin.x, origin.x + raster->width())
                              : VisibleWindow(x, n, hm, plot.Left, plot.Right);
    if (win.a >= win.b)
        return;
    auto px = [&](int i) { return hm.Pos(x[i]) - origin.x; };
    auto py = [&](int i) { return vm.Pos(y[i]) - origin.y; };
    auto yOk = [&](double v) { return vm.Drawable(v); };
    // True when each point of the run can be drawn, so that its extremes alone describe it. For
    // 5000 points in a column YRange reads at most 126 single values and 78 blocks.
    auto runOk = [&](int a, int b) {
        const Range r = YRange(a, b);
        return r.allFinite && (!vm.log || r.lo > 0);
    };
    const TColor colour = SeriesColor();
    const bool exact = raster && FPen.Width() <= 1 && FPen.Style() == psSolid;

    if (FDrawAllPoints) {
        // Every point through the painter, a polyline per unbroken piece.
        std::vector<TPoint> piece;
        auto flush = [&] {
            if (piece.size() >= 2)
                painter.Polyline(piece.data(), int(piece.size()), colour, FPen.Width(), FPen.Style());
            piece.clear();
        };
        for (int i = win.a; i < win.b; ++i) {
            // A value that can't be drawn breaks the line here, so its neighbours are not joined
            // across the gap.
            if (!yOk(y[i])) {
                flush();
                continue;
            }
            piece.push_back(TPoint{px(i), py(i)});
        }
        flush();
        return;
    }

    if (exact) {
        // The pixels of the whole polyline, column by column: a column's
        // pixels are one vertical run because X never decreases.
        ColumnSpans spans(raster->width(), raster->height());
        bool prevOk = false;
        TPoint prev{};
        // Ends an unbroken piece: its pixels are painted and the spans emptied before the next
        // piece begins, and prevOk stops a segment from bridging the gap.
        auto pieceEnd = [&] {
            spans.Paint(*raster, colour);
            spans.Clear();
            prevOk = false;
        };
        int i = win.a;
        while (i < win.b) {
            const int c = px(i);
            const int j = ColumnEnd(i, win.b, c, px);
            if (runOk(i, j)) {
                const TPoint first{c, py(i)};
                if (prevOk)
                    spans.Segment(prev, first);
                // Looks at the point after the run, even one just outside the window (j may equal
                // win.b), to tell whether the line leaves this column.
                const bool continues = j < n && Finite(x[j]) && (!hm.log || x[j] > 0) && yOk(y[j]);
                if (continues) {
                    // Within one column the line covers everything between its extremes, so a
                    // single run replaces all its segments. The exit point is kept in prev to
                    // start the segment into the next column.
                    const Range r = YRange(i, j);
                    spans.Run(c, vm.Pos(r.hi) - origin.y, vm.Pos(r.lo) - origin.y);
                    prev = TPoint{c, py(j - 1)};
                    prevOk = true;
                } else {
                    TPoint q = first;
                    for (int k = i + 1; k < j; ++k) {
                        const TPoint p{c, py(k)};
                        spans.Segment(q, p);
                        q = p;
                    }
                    pieceEnd();
                }
            } else {
                // A run with a value that can't be drawn is walked point by point, since its
                // overall extremes would hide the break.
                for (int k = i; k < j; ++k) {
                    if (!yOk(y[k])) {
                        pieceEnd();
                        continue;
                    }
                    const TPoint p{c, py(k)};
                    if (prevOk)
                        spans.Segment(prev, p);
                    prev = p;
                    prevOk = true;
                }
            }
            i = j;
        }
        spans.Paint(*raster, colour);
        return;
    }

    // Vector pictures and wide pens: per column its entry, extremes and exit.
    std::vector<TPoint> piece;
    auto flush = [&] {
        if (piece.size() >= 2)
            painter.Polyline(piece.data(), int(piece.size()), colour, FPen.Width(), FPen.Style());
        piece.clear();
    };
    // Skips a repeat of the last vertex, which arises whenever a run's entry, extremes or exit
    // fall on the same pixel.
    auto push = [&](TPoint p) {
        if (piece.empty() || piece.back().x != p.x || piece.back().y != p.y)
            piece.push_back(p);
    };
    int i = win.a;
    while (i < win.b) {
        const int c = px(i);
        const int j = ColumnEnd(i, win.b, c, px);
        if (runOk(i, j)) {
            const Range r = YRange(i, j);
            push(TPoint{c, py(i)});
            const int top = vm.Pos(r.hi) - origin.y, bottom = vm.Pos(r.lo) - origin.y;
            // Runs of one or two points are already described by entry and exit. Longer ones need
            // the extremes: pixel heights 40, 90, 25, 10, 60 become 40, 10, 90, 60, which covers
            // the same stretch with four vertices.
            if (j - i > 2) {
                push(TPoint{c, top});
                push(TPoint{c, bottom});
            }
            push(TPoint{c, py(j - 1)});
        } else {
            for (int k = i; k < j; ++k) {
                if (!yOk(y[k]))
                    flush();
                else
                    push(TPoint{c, py(k)});
            }
        }
        i = j;
    }
    flush();
}

// The names and spellings written here must match those that ReadProperty accepts, or stored
// settings won't be read back.
void TFastLineSeries::WriteProperties(std::vector<std::pair<String, String>>& out) const
{
    out.emplace_back("DrawAllPoints", FDrawAllPoints ? "True" : "False");
    out.emplace_back("FastPen", FFastPen ? "True" : "False");
    out.emplace_back("LinePen.Width", IntToStr(FPen.Width()));
}

namespace {
// Accepts exactly the two spellings WriteProperties produces; for anything else it returns false
// and leaves out unchanged.
bool ReadBool(const String& v, bool& out)
{
    if (v == "True")
        out = true;
    else if (v == "False")
        out = false;
    else
        return false;
    return true;
}
}  // namespace

bool TFastLineSeries::ReadProperty(const String& name, const String& value)
{
    if (name == "DrawAllPoints")
        return ReadBool(value, FDrawAllPoints);
    if (name == "FastPen")
        return ReadBool(value, FFastPen);
    if (name == "LinePen.Width") {
        int w = 0;
        // A value that isn't a number or lies outside 0 to 100 is refused, and the pen keeps its
        // width.
        if (!TryStrToInt(value, w) || w < 0 || w > 100)
            return false;
        FPen.SetWidth(w);
        return true;
    }
    return false;
}

// --- points --------------------------------------------------------------------

void TPointSeries::SetPointerStyle(TSeriesPointerStyle style)
{
    FStyle = style;
    Changed();
}

void TPointSeries::SetPointerSize(int horiz, int vert)
{
    // The sizes are half extents, measured from the centre pixel; a size of 0 still leaves a
    // pointer one pixel across.
    FHorizSize = std::clamp(horiz, 0, 100);
    FVertSize = std::clamp(vert, 0, 100);
    Changed();
}

TRect TPointSeries::PointerRect(int x, int y) const
{
    // Right and bottom are exclusive, and the + 1 takes in the centre pixel. At x = 50 a half size
    // of 4 gives 46 to 55, nine pixels wide.
    return TRect{x - FHorizSize, y - FVertSize, x + FHorizSize + 1, y + FVertSize + 1};
}

int TPointSeries::Clicked(int x, int y) const
{
    const int first = FirstValueIndex(), last = LastValueIndex();
    // Searches backwards because later points are painted over earlier ones, so the click goes to
    // the pointer seen on top. If no pointer is hit, the base class still accepts a point within 3
    // pixels.
    for (int i = last; first >= 0 && i >= first; --i) {
        if (!Finite(YValue(i)))
            continue;
        const TRect r = PointerRect(CalcXPos(i), CalcYPos(i));
        if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom)
            return i;
    }
    return TChartSeries::Clicked(x, y);
}

void TPointSeries::DrawSeries(ChartPainter& painter) const
{
    const TChartAxis* ha = GetHorizAxis();
    const TChartAxis* va = GetVertAxis();
    const int first = FirstValueIndex(), last = LastValueIndex();
    if (!ha || !va || first < 0)
        return;
    const TChartAxis::Map hm = ha->PixelMap(), vm = va->PixelMap();
    const TPoint origin = painter.Raster() ? painter.RasterOrigin() : TPoint{};
    TPoint prev{std::numeric_limits<int>::min(), 0};
    TColor prevColour = clNone;
    for (int i = first; i <= last; ++i) {
        // Reading FX and FY directly is fine here: a first index of 0 or more means that
        // FirstValueIndex has already sorted them.
        const double yv = FY[std::size_t(i)];
        if (!vm.Drawable(yv) || !hm.Drawable(FX[std::size_t(i)]))
            continue;
        const TPoint p{hm.Pos(FX[std::size_t(i)]) - origin.x, vm.Pos(yv) - origin.y};
        const TColor colour = ValueColor(i);
        // Only a direct repeat is skipped, same pixel and same colour, which saves many identical
        // shapes in dense data. A different colour must still be drawn, as it covers the one
        // before.
        if (p == prev && colour == prevColour)
            continue;  // the same pointer again
        prev = p;
        prevColour = colour;
        const TRect r = PointerRect(p.x, p.y);
        if (FStyle == psCircle)
            painter.Ellipse(r, colour, colour);
        else
            painter.Rectangle(r, colour, colour);
    }
}

void TPointSeries::DrawLegendSample(ChartPainter& painter, const TRect& r) const
{
    const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    // The sample is a fixed 7 by 7 pixels, so large pointers don't outgrow the legend line.
    const TRect p{cx - 3, cy - 3, cx + 4, cy + 4};
    if (FStyle == psCircle)
        painter.Ellipse(p, SeriesColor(), SeriesColor());
    else
        painter.Rectangle(p, SeriesColor(), SeriesColor());
}

void TPointSeries::WriteProperties(std::vector<std::pair<String, String>>& out) const
{
    out.emplace_back("Pointer.Style", FStyle == psCircle ? "psCircle" : "psRectangle");
    out.emplace_back("Pointer.HorizSize", IntToStr(FHorizSize));
    out.emplace_back("Pointer.VertSize", IntToStr(FVertSize));
}

bool TPointSeries::ReadProperty(const String& name, const String& value)
{
    if (name == "Pointer.Style") {
        if (value == "psCircle")
            FStyle = psCircle;
        else if (value == "psRectangle")
            FStyle = psRectangle;
        else
            return false;
        return true;
    }
    int v = 0;
    if (name == "Pointer.HorizSize" || name == "Pointer.VertSize") {
        if (!TryStrToInt(value, v) || v < 0 || v > 100)
            return false;
        (name == "Pointer.HorizSize" ? FHorizSize : FVertSize) = v;
        return true;
    }
    return false;
}

// --- bars ------------------------------------------------------------------------

void TBarSeries::SetBarWidthPercent(int percent)
{
    FWidthPercent = std::clamp(percent, 1, 100);
    Changed();
}

// Space in axis units that keeps half a bar's room beside the outer bars: half the smallest gap
// between different X values. For X of 2, 6, 12 the gap is 4 and the margin 2. Without a positive
// gap, as with a single bar, it is 0.5.
double TBarSeries::XMargin() const
{
    const int n = Count();
    const double* x = XValues();
    double gap = 0;
    for (int i = 1; i < n; ++i) {
        const double d = x[i] - x[i - 1];
        if (d > 0 && std::isfinite(d) && (gap == 0 || d < gap))
            gap = d;
    }
    return n == 0 ? 0 : gap > 0 ? gap / 2 : 0.5;
}

int TBarSeries::HalfWidth() const
{
    // The narrowest distance between neighbouring visible bars.
    const int first = FirstValueIndex(), last = LastValueIndex();
    // Starting guess, needed when there is no pair of bars to measure: the plot width shared among
    // the visible bars plus one. With 600 pixels and 5 bars it is 100.
    int gap = ParentChart() ? ParentChart()->ChartRect().Width() / std::max(1, last - first + 2) : 10;
    for (int i = std::max(first, 0); first >= 0 && i < last; ++i)
        gap = std::min(gap, std::max(1, CalcXPos(i + 1) - CalcXPos(i)));
    // 200 rather than 100, because the result is a half width: a gap of 40 at 70 percent gives 14,
    // and BarRect makes that 29 pixels wide. Bars sharing a column give 0, a one-pixel bar.
    return std::max(0, gap * FWidthPercent / 200);
}

TRect TBarSeries::BarRect(int index, int halfWidth) const
{
    const TChartAxis* va = GetVertAxis();
    // Bars start at zero, or at the nearest end of the axis when zero is off the scale: on an axis
    // from 10 to 50 they start at 10. A log axis has no zero, so its minimum serves.
    const double base = va->Logarithmic() ? va->Minimum() : std::clamp(0.0, va->Minimum(), va->Maximum());
    const int x = CalcXPos(index), y = CalcYPos(index), y0 = CalcYPosValue(base);
    // min and max let a bar hang below the baseline for negative values, and the + 1 keeps a bar
    // whose value equals the base one pixel high.
    return TRect{x - halfWidth, std::min(y, y0), x + halfWidth + 1, std::max(y, y0) + 1};
}

int TBarSeries::Clicked(int x, int y) const
{
    const int first = FirstValueIndex(), last = LastValueIndex();
    if (first < 0)
        return -1;
    const int hw = HalfWidth();
    // Tests the same rectangles that DrawSeries fills, so the clickable area matches the picture;
    // there is no fallback to nearby points.
    for (int i = first; i <= last; ++i) {
        if (!Finite(YValue(i)))
            continue;
        const TRect r = BarRect(i, hw);
        if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom)
            return i;
    }
    return -1;
}

void TBarSeries::DrawSeries(ChartPainter& painter) const
{
    const int first = FirstValueIndex(), last = LastValueIndex();
    if (first < 0 || !GetVertAxis())
        return;
    const TChartAxis::Map vm = GetVertAxis()->PixelMap();
    const TPoint origin = painter.Raster() ? painter.RasterOrigin() : TPoint{};
    const int hw = HalfWidth();
    for (int i = first; i <= last; ++i) {
        if (!vm.Drawable(FY[std::size_t(i)]))
            continue;
        TRect r = BarRect(i, hw);
        // BarRect works in chart pixels, so the rectangle is shifted to the raster's own origin
        // before it is painted.
        r = TRect{r.Left - origin.x, r.Top - origin.y, r.Right - origin.x, r.Bottom - origin.y};
        painter.Rectangle(r, clBlack, ValueColor(i));
    }
}

void TBarSeries::DrawLegendSample(ChartPainter& painter, const TRect& r) const
{
    const int cy = (r.Top + r.Bottom) / 2;
    painter.Rectangle(TRect{r.Left + 4, cy - 4, r.Right - 4, cy + 5}, clBlack, SeriesColor());
}

void TBarSeries::WriteProperties(std::vector<std::pair<String, String>>& out) const
{
    out.emplace_back("BarWidthPercent", IntToStr(FWidthPercent));
}

bool TBarSeries::ReadProperty(const String& name, const String& value)
{
    if (name == "BarWidthPercent") {
        int v = 0;
        // Stored values outside 1 to 100 are refused, whereas SetBarWidthPercent pulls them into
        // that range.
        if (!TryStrToInt(value, v) || v < 1 || v > 100)
            return false;
        FWidthPercent = v;
        return true;
    }
    return false;
}

// --- registration ------------------------------------------------------------------

namespace {
// The table is created on first use, so the order in which static objects are initialized doesn't
// matter.
std::map<String, TChartSeries* (*)(TComponent*)>& Kinds()
{
    static std::map<String, TChartSeries* (*)(TComponent*)> kinds;
    return kinds;
}
}  // namespace

// Must run before CreateSeriesOfKind can find these kinds. Calling it again merely assigns the
// same entries. The keys are the names that CreateSeriesOfKind looks up, so changing one makes the
// old name unknown.
void RegisterStandardSeries()
{
    auto& k = Kinds();
    k["TFastLineSeries"] = [](TComponent* o) -> TChartSeries* { return new TFastLineSeries(o); };
    k["TLineSeries"] = [](TComponent* o) -> TChartSeries* { return new TLineSeries(o); };
    k["TPointSeries"] = [](TComponent* o) -> TChartSeries* { return new TPointSeries(o); };
    k["TBarSeries"] = [](TComponent* o) -> TChartSeries* { return new TBarSeries(o); };
}

// Returns nullptr for an unregistered kind, which callers must check; otherwise a new series
// constructed with the given owner and not yet attached to a chart.
TChartSeries* CreateSeriesOfKind(const String& kind, TComponent* owner)
{
    const auto it = Kinds().find(kind);
    return it == Kinds().end() ? nullptr : it->second(owner);
}
