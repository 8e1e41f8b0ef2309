/*
 * Collects a series of readings and shows its mean, spread, uncertainty and histogram. Incoming
 * values feed both the running moments and a bounded store: the statistics come from a snapshot of
 * the moments, the histogram from the stored values. TakeSnapshot must precede ComputeStatistics,
 * and BuildHistogram, which sets the bounds and fills the counts through FindBin, must precede
 * DrawHistogram. Busy flags turn away nested calls, and Forced lets a command compute and draw
 * while the window is paused. The edit boxes and buttons change the range, interval count and
 * coverage that these steps share.
 */
#include "instruments/AUC.h"

#include <algorithm>
#include <cmath>

#include "engine/Editcheck.h"
#include "instruments/TaskAUC.h"
#include "settings/ConfigRecords.h"
#include "settings/HelpRequest.h"
#include "vcl/Dialogs.h"
#include "vcl/Math.h"
#include "vcl/SysUtils.h"
#include "win/Dialogs.h"

namespace {

constexpr char EnterKey = 13;

String Fixed(extended x, std::int32_t decimals)
{
    // Spreads are shown with Digits + 1 decimals, so a setting of 18 asks for 19 and gets 18; a
    // negative setting gives none.
    return FloatToStrF(x, ffFixed, 18, std::clamp(decimals, 0, 18));
}

// The numeric-input warnings belong to the main window.
HWND WarningOwner()
{
    return Application && Application->MainForm() ? Application->MainForm()->Handle() : nullptr;
}

// The window's own chart files hold the point series first, the bars second.
bool HistogramSeriesOf(TChart* chart, TPointSeries*& points, TBarSeries*& bars)
{
    // The result covers count, order and types: a series of the wrong class makes its cast null.
    // The two pointers may be used only after a true result.
    if (chart->SeriesCount() != 2)
        return false;
    points = dynamic_cast<TPointSeries*>(chart->Series(0));
    bars = dynamic_cast<TBarSeries*>(chart->Series(1));
    return points && bars;
}

// Runs a chart file dialog (the current directory, *.tee files); the
// chosen file's name, or empty when cancelled.
String ChooseChartFile(TOpenDialog& dialog, HWND owner)
{
    dialog.SetInitialDir(GetCurrentDir());
    dialog.SetFilter(TAuncertainty::ChartFileFilter);
    dialog.SetDefaultExt("tee");
    dialog.SetFileName("*.tee");
    return dialog.Execute(owner) ? dialog.FileName() : String();
}

}  // namespace

extended RunningMoments::Variance() const
{
    if (Count < 2)
        return 0;
    const extended n = extended(Count);
    // The shift by the first value drops out of the variance. For 10, 12, 14 the shifted values
    // are 0, 2, 4, so Sum is 6, SumSq is 20 and the result is (20 - 36 / 3) / 2 = 4.
    const extended v = (SumSq - Sum * Sum / n) / (n - 1);
    return v < 0 ? -v : v;
}

TAuncertainty::TAuncertainty(TComponent* owner) : TAuncertaintyLayout(owner)
{
    // Full size from the start: StoreValue writes by index and never grows the store. The interval
    // arrays are sized for MaxIntervals likewise, so NumInt can change without a resize; only
    // their first NumInt entries count.
    Values.assign(static_cast<std::size_t>(StoreCapacity), 0.0L);
    BinCentres.assign(MaxIntervals, 0.0);
    BinCounts.assign(MaxIntervals, 0);

    const TUncertaintySettings& u = UncertaintySettings;
    // At least 1, since the interval width is the range divided by NumInt.
    NumInt = std::clamp(u.NumInt, 1, MaxIntervals);
    SetRefreshPeriod(u.NumPointRefresh);
    MinValue = u.Min;
    MaxValue = u.Max;
    Coverage = u.Coverage;
    Auto1->SetChecked(u.Auto);
    Chart1->SetFastAxes(true);
    // The axis follows MinValue and MaxValue through ShowRange instead of the plotted points.
    Chart1->BottomAxis()->SetAutomatic(false);
    ShowRange();
    Forced = false;
    ShowProgress = true;
    // This also clears ShowProgress again, so the bar stays hidden until a command or a caller
    // turns it on. OwnerTask is still null here and is skipped.
    ResetStatistics();
    ShowParameters();
}

TAuncertainty::~TAuncertainty() = default;

void TAuncertainty::SetRefreshPeriod(std::int32_t period)
{
    RefreshPeriod = std::max(period, 1);
}

void TAuncertainty::SetSourceCaption(const String& text)
{
    SetCaption("A-uncertainty calculator -- " + text);
}

void TAuncertainty::SetDigitsAndUnit(std::int32_t digits, const String& unit)
{
    Digits = digits;
    UnitText = unit;
}

void TAuncertainty::SetAxisTitle(const String& text)
{
    Chart1->BottomAxis()->Title()->SetCaption(text);
}

void TAuncertainty::EnableRefresh(bool enable)
{
    Button1->SetEnabled(enable);
}

void TAuncertainty::OffsetWindow()
{
    SetLeft(Left() + 10);
    SetTop(Top() + 10);
}

bool TAuncertainty::AutoRange() const
{
    return Auto1->Checked();
}

std::int64_t TAuncertainty::StoredCount() const
{
    // Count goes on rising once the store is full, so it can't serve as an index limit by itself.
    return std::clamp<std::int64_t>(Count, 0, StoreCapacity);
}

std::int64_t TAuncertainty::TakeSnapshot()
{
    Snapshot = Moments;
    return Count;
}

void TAuncertainty::ComputeStatistics(std::int64_t n)
{
    if (!IsRunning() && !Forced)
        return;
    // The snapshot's own count goes with its sums.
    const std::int64_t count = Snapshot.Count;
    // The sample variance needs two values. Returning here leaves the previous readouts in place.
    if (std::min(n, count) < 2 || StatsBusy)
        return;
    StatsBusy = true;

    const extended range = MaxValue - MinValue;
    BinWidth = range / NumInt;
    Mean = Snapshot.Mean();
    Variance = Snapshot.Variance();
    StdDev = std::sqrt(Variance);
    // Standard uncertainty of the mean. For the values 10, 12, 14 StdDev is 2 and this gives 2 /
    // sqrt(3), about 1.155; a Coverage of 2 later makes it about 2.309.
    Uncertainty = StdDev / std::sqrt(extended(count));
    if (OnMean->Checked()) {
        // No percentage of a zero mean exists, so a fixed large figure takes its place and the
        // division is skipped.
        if (Mean == 0) {
            RelStdDev = RelUncertainty = 999999;
        } else {
            RelStdDev = std::fabs(StdDev / Mean * 100);
            RelUncertainty = std::fabs(Uncertainty / Mean * 100);
        }
    } else if (range == 0) {
        RelStdDev = RelUncertainty = 0;
    } else {
        RelStdDev = StdDev / range * 100;
        RelUncertainty = Uncertainty / range * 100;
    }

    const std::int32_t d = Digits;
    Label2->SetCaption(Fixed(Mean, d) + " " + UnitText);
    Label4->SetCaption(Fixed(Uncertainty, d + 1) + " [" + Fixed(RelUncertainty, d + 1) + "%]");
    Label3->SetCaption(Fixed(StdDev, d + 1) + " " + UnitText + " [" + Fixed(RelStdDev, d + 1) + "%]");
    // From here on the member holds the expanded uncertainty. Label4 and RelUncertainty use the
    // standard one, so they must come first. The next call starts again from StdDev, so the factor
    // is not applied twice.
    Uncertainty = Coverage * Uncertainty;
    Label6->SetCaption(Fixed(Mean, d) + " " + " ± " + Fixed(Uncertainty, d + 1) + " " + UnitText);
    GroupBox1->SetCaption("Measure = " + IntToStr(count));
    StatsBusy = false;
}

void TAuncertainty::AutoMinMax(std::int64_t n)
{
    if (RangeBusy)
        return;
    // Limits the search to filled slots; an empty store leaves the range and the histogram as they
    // are.
    const std::int64_t m = std::min({n, StoredCount(), std::int64_t(HistogramLimit)});
    if (m <= 0)
        return;
    RangeBusy = true;
    // Any filled slot can start the search, and m / 2 is below m for every m from 1 up.
    extended smallest = Values[static_cast<std::size_t>(m / 2)];
    extended largest = smallest;
    for (std::int64_t i = 0; i < m; ++i) {
        const extended v = Values[static_cast<std::size_t>(i)];
        if (v < smallest)
            smallest = v;
        if (v > largest)
            largest = v;
    }
    MaxValue = largest;
    MinValue = smallest;
    ShowRange();
    ShowParameters();
    // Must follow the new range, from which the interval width and bounds are taken.
    BuildHistogram(m);
    RangeBusy = false;
}

void TAuncertainty::PrepareBounds()
{
    // Each bound is the previous one plus the width, in extended precision,
    // so that the range ends that "Auto Min Max" takes from the values are
    // the bounds themselves (bounds rounded to doubles would leave an end
    // value outside). The top is at least the range's upper end, so that
    // rounding in the additions never drops the largest value.
    const std::size_t n = static_cast<std::size_t>(NumInt);
    BinBounds.resize(n + 1);
    BinBounds[0] = MinValue;
    BoundsMonotone = !std::isnan(BinBounds[0]);
    // A zero width, as when all values are equal, gives 0 here instead of a division by zero;
    // FindBin's first guess is then interval 0.
    InverseBinWidth = BinWidth > 0 ? 1 / BinWidth : 0;
    for (std::size_t k = 0; k < n; ++k)
        BinBounds[k + 1] = BinBounds[k] + BinWidth;
    if (MaxValue > BinBounds[n])
        BinBounds[n] = MaxValue;
    for (std::size_t k = 0; k < n; ++k) {
        const extended lo = BinBounds[k], hi = BinBounds[k + 1];
        BinCentres[k] = static_cast<double>(lo + (hi - lo) * 0.5L);
        // Written as a negation so that a NaN bound also fails. FindBin then scans the intervals
        // one by one, because a binary search needs ordered bounds.
        if (!(lo <= hi))
            BoundsMonotone = false;
    }
}

void TAuncertainty::BuildHistogram(std::int64_t n)
{
    if (BuildBusy)
        return;
    BuildBusy = true;
    NumInt = std::clamp(NumInt, 1, MaxIntervals);
    // The caller's n may exceed what is stored, since Count includes values that found no room.
    const std::int64_t m = std::clamp<std::int64_t>(std::min(n, StoredCount()), 0, HistogramLimit);
    // The width is never negative, so the bounds run upwards from MinValue whichever range end is
    // larger.
    BinWidth = std::fabs(MaxValue - MinValue) / NumInt;
    // Only the intervals in use are cleared; a later build with more intervals clears the rest it
    // needs.
    std::fill_n(BinCounts.begin(), NumInt, 0);
    // Must come after the width is set and before the first FindBin, which compares against these
    // bounds.
    PrepareBounds();
    if (ShowProgress) {
        ProgressBar1->SetMax(static_cast<int>(std::max<std::int64_t>(m, 1)));
        ProgressBar1->SetPosition(0);
        ProgressBar1->SetVisible(true);
    }
    // Values outside the range are counted nowhere, so with a typed range the counts can add up to
    // less than m.
    for (std::int64_t i = 0; i < m; ++i)
        FindBin(Values[static_cast<std::size_t>(i)]);
    if (ShowProgress) {
        ProgressBar1->SetPosition(static_cast<int>(m));
        ProgressBar1->SetVisible(false);
    }
    ++Rebuilds;
    BuildBusy = false;
}

std::int32_t TAuncertainty::FindBin(extended x)
{
    const std::int32_t n = NumInt;
    // Fails before the first rebuild, and when NumInt has changed since the last one and the
    // bounds no longer match it.
    if (n < 1 || BinBounds.size() != static_cast<std::size_t>(n) + 1)
        return -1;
    const extended* b = BinBounds.data();
    std::int32_t k = -1;
    if (BoundsMonotone) {
        // The last interval whose lower bound is at most x is the first one
        // that a search upward would find: every interval below it ends at
        // or before its lower bound. The interval that the width points to
        // is tried first; the bounds decide, so a wrong guess only costs
        // the binary search.
        const std::int32_t guess =
            std::clamp(TruncSat<std::int32_t>((x - b[0]) * InverseBinWidth), 0, n - 1);
        // With bounds 0, 1, .. 10, the value 3.5 guesses 3 and is taken there. The value 10
        // guesses 10, is clamped to 9 and stays there, the last interval having no successor to
        // test.
        if (b[guess] <= x && (guess == n - 1 || x < b[guess + 1])) {
            k = guess;
        } else {
            // Only lower bounds are searched. If all ten intervals have the bounds 5 and 5, the
            // value 5 finds no greater bound, so k is 10 - 1 = 9: equal values gather in the last
            // interval.
            const extended* it =
                std::upper_bound(b, b + n, x, [](extended v, extended bound) { return v < bound; });
            k = static_cast<std::int32_t>(it - b) - 1;
        }
        // Each interval excludes its upper bound except the last, which includes it. With bounds 0
        // to 10, 10 is counted, while 10.5 and -0.5 give -1.
        if (k < 0 || (k == n - 1 && !(x <= b[n])))
            return -1;
    } else {
        for (std::int32_t j = 0; j < n; ++j) {
            const bool last = j == n - 1;
            if (b[j] <= x && (last ? x <= b[j + 1] : x < b[j + 1])) {
                k = j;
                break;
            }
        }
        if (k < 0)
            return -1;
    }
    ++BinCounts[static_cast<std::size_t>(k)];
    return k;
}

void TAuncertainty::DrawHistogram(std::int64_t n)
{
    if ((!IsRunning() && !Forced) || DrawBusy)
        return;
    if (n <= 0)
        return;
    DrawBusy = true;
    const std::int64_t m = std::min<std::int64_t>(n, HistogramLimit);
    // Turns a count into a percentage of the values examined, not of those that fell inside the
    // range: 25 of 200 give 12.5. The caller's n should therefore match the last build.
    const double scale = 100.0 / static_cast<double>(m);
    std::vector<double> x, y;
    for (std::int32_t j = 0; j < NumInt; ++j) {
        const std::int64_t c = BinCounts[static_cast<std::size_t>(j)];
        // Empty intervals send no point, which keeps the arrays short when there are many
        // intervals.
        if (c > 0) {
            x.push_back(BinCentres[static_cast<std::size_t>(j)]);
            y.push_back(static_cast<double>(c) * scale);
        }
    }
    // One series shows the histogram, handed its points as whole arrays.
    const bool points = Points1->Checked();
    TChartSeries* target = points ? static_cast<TChartSeries*>(Series2) : Series1;
    Series1->SetActive(!points);
    Series2->SetActive(points);
    target->Clear();
    target->AddArray(x, y);
    // While the user is zoomed in, new data must not move the percent axis.
    if (!Chart1->Zoomed())
        FitPercentAxis();
    // Limited to HistogramLimit, so it can be lower than the count in GroupBox1, which covers all
    // values received.
    IstoPoint->SetCaption("Measure = " + IntToStr(m));
    DrawBusy = false;
}

void TAuncertainty::ShowParameters()
{
    Edit1->SetText(IntToStr(NumInt));
    Edit2->SetText(Fixed(MinValue, Digits));
    Edit3->SetText(Fixed(MaxValue, Digits));
    // The box holds whole factors, so a fraction in Coverage is cut off for display only.
    Edit4->SetText(IntToStr(TruncSat<std::int32_t>(Coverage)));
    // Comes after the texts are set, so that a change handler's silver mark does not remain on
    // values already in force.
    ClearEditMarks();
}

void TAuncertainty::ClearEditMarks()
{
    for (TEdit* e : {Edit1, Edit2, Edit3, Edit4})
        e->SetColor(clWindow);
}

void TAuncertainty::ResetStatistics()
{
    // The thread parks at the end of every cycle by itself; a cycle that
    // runs now sees the reset data, since it reads the window only inside
    // one GUI step.
    if (OwnerTask)
        OwnerTask->ResetCounters();
    // The old values stay in the store, but a zero Count puts them out of use and the next reading
    // overwrites slot 0. The range, the interval count and the bounds survive a reset.
    Count = 0;
    // With its Count back at 0, the next value added becomes the new Shift.
    Moments = RunningMoments{};
    Snapshot = RunningMoments{};
    Mean = StdDev = RelStdDev = Variance = RelUncertainty = Uncertainty = 0;
    std::fill(BinCentres.begin(), BinCentres.end(), 0.0);
    std::fill(BinCounts.begin(), BinCounts.end(), 0);
    Series1->Clear();
    GroupBox1->SetCaption("Measure = 0");
    ShowProgress = false;
}

void TAuncertainty::ShowRange()
{
    const double lo = static_cast<double>(MinValue), hi = static_cast<double>(MaxValue);
    // A range end that is not finite as a double leaves the axis as it was.
    if (std::isfinite(lo) && std::isfinite(hi))
        Chart1->BottomAxis()->SetMinMax(lo, hi);
}

void TAuncertainty::FitPercentAxis()
{
    // From 0, so that the lowest bar keeps its height, to the tallest.
    TChartAxis* left = Chart1->LeftAxis();
    // Both ends at 0 mean there is no scale to adjust yet.
    if (left->MaxValue() != 0 || left->MinValue() != 0)
        left->SetMinMax(std::min(0.0, left->MinValue()), left->MaxValue());
}

void TAuncertainty::UnZoom()
{
    if (Chart1->Zoomed())
        Chart1->UndoZoom();
    // The bottom axis spans the points, with room for the outer bars' halves.
    TChartAxis* bottom = Chart1->BottomAxis();
    const double lo = bottom->MinValue(), hi = bottom->MaxValue();
    if (lo != 0 || hi != 0) {
        // Points have no width, so the margin is added only while the bars are shown.
        const double margin = Series1->Active() ? Series1->XMargin() : 0;
        bottom->SetMinMax(lo - margin, hi + margin);
    }
    FitPercentAxis();
    // SetFocus on a control that is hidden or disabled raises an exception in the VCL.
    if (Chart1->CanFocus())
        Chart1->SetFocus();
}

bool TAuncertainty::TakeLoadedSeries(TChart* chart)
{
    TPointSeries* points = nullptr;
    TBarSeries* bars = nullptr;
    if (!HistogramSeriesOf(chart, points, bars))
        return false;
    // The file order is the reverse of the numbering: the first series becomes Series2, the second
    // Series1.
    Series2 = points;
    Series1 = bars;
    return true;
}

// --- commands ------------------------------------------------------------------

void TAuncertainty::Edit1Change(TObject*) { Edit1->SetColor(clSilver); }
// Silver marks text that is not yet in force; the key handlers restore the window colour once
// Enter has brought an accepted value.
void TAuncertainty::Edit2Change(TObject*) { Edit2->SetColor(clSilver); }
void TAuncertainty::Edit3Change(TObject*) { Edit3->SetColor(clSilver); }
void TAuncertainty::Edit4Change(TObject*) { Edit4->SetColor(clSilver); }

void TAuncertainty::Edit1KeyPress(TObject*, char& Key)
{
    KeyFilterDigits(Key);
    if (Key != EnterKey)
        return;
    // The fallback -1 lies outside the accepted 3 to MaxIntervals, so it can only mean a rejected
    // entry, which changes nothing.
    const int result = TextToIntChecked(Edit1->Text(), -1, 3, MaxIntervals, true, WarningOwner());
    if (result == -1)
        return;
    Edit1->SetColor(clWindow);
    NumInt = result;
    BinWidth = (MaxValue - MinValue) / NumInt;
    Edit1->SetEnabled(false);
    Forced = true;
    ShowProgress = true;
    BuildHistogram(Count);
    UnZoom();
    Edit1->SetEnabled(true);
    Forced = false;
}

void TAuncertainty::EnterRangeEnd(TEdit* edit, extended& end)
{
    constexpr double Rejected = -2000000;
    // The fallback lies outside the accepted limits and is a whole number, so the exact comparison
    // below is reliable.
    const extended result = TextToFloatChecked(edit->Text(), Rejected, -1000000, 1000000, true, WarningOwner());
    if (result == Rejected)
        return;
    // The range ends are whole numbers; the edit keeps the text as typed.
    edit->SetColor(clWindow);
    // The reference is MinValue or MaxValue itself, so the width must be worked out afterwards.
    // Truncation goes towards zero: 2.7 becomes 2 and -2.7 becomes -2.
    end = std::trunc(result);
    BinWidth = (MaxValue - MinValue) / NumInt;
    Forced = true;
    ShowProgress = true;
    BuildHistogram(Count);
    UnZoom();
    Forced = false;
}

void TAuncertainty::Edit2KeyPress(TObject*, char& Key)
{
    KeyFilterFloat(Key);
    if (Key == EnterKey)
        EnterRangeEnd(Edit2, MinValue);
}

void TAuncertainty::Edit3KeyPress(TObject*, char& Key)
{
    KeyFilterFloat(Key);
    if (Key == EnterKey)
        EnterRangeEnd(Edit3, MaxValue);
}

void TAuncertainty::Edit4KeyPress(TObject*, char& Key)
{
    KeyFilterDigits(Key);
    if (Key != EnterKey)
        return;
    const int result = TextToIntChecked(Edit4->Text(), -1, 1, 10, true, WarningOwner());
    if (result == -1)
        return;
    Edit4->SetColor(clWindow);
    // Takes effect at the next ComputeStatistics; the uncertainty on display keeps the old factor
    // until then.
    Coverage = result;
}

void TAuncertainty::Button1Click(TObject*)
{
    // A fresh snapshot: the sums and the count belong to the same values.
    Forced = true;
    Button1->SetEnabled(false);
    ShowProgress = true;
    // Forced is set by now; without it ComputeStatistics would return at once in a paused window.
    ComputeStatistics(TakeSnapshot());
    BuildHistogram(Count);
    ShowProgress = false;
    ProgressBar1->SetVisible(false);
    Button1->SetEnabled(true);
    Forced = false;
}

void TAuncertainty::Button2Click(TObject*)
{
    ResetStatistics();
}

void TAuncertainty::Button3Click(TObject*)
{
    Forced = true;
    ShowProgress = true;
    // Sets the range and fills the counts that DrawHistogram then plots, so the order matters.
    // With no values both return without a change.
    AutoMinMax(Count);
    DrawHistogram(Count);
    ShowProgress = false;
    ProgressBar1->SetVisible(false);
    Forced = false;
}

void TAuncertainty::Button4Click(TObject*)
{
    UnZoom();
}

void TAuncertainty::Button5Click(TObject*)
{
    Chart1->CopyToClipboardMetafile(true);
    ShowMessage(ScreenshotNotice);
}

void TAuncertainty::Print1Click(TObject*)
{
    TPrintDialog dialog(nullptr);
    if (!dialog.Execute(Handle()))
        return;
    Chart1->SetPrintMargins(TRect{0, 0, 0, 0});
    for (int i = 0; i < dialog.Copies(); ++i)
        Chart1->PrintLandscape();
}

void TAuncertainty::Save1Click(TObject*)
{
    TSaveDialog dialog(nullptr);
    const String name = ChooseChartFile(dialog, Handle());
    if (name.empty())
        return;
    // Any answer other than OK leaves the existing file untouched.
    if (FileExists(name) &&
        MessageBoxW(Handle(), "File already exist. Overwrite?", "Korvelle", MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    try {
        SaveChartToFile(Chart1, name, true);
    } catch (const EChartFileError& e) {
        ShowMessage(e.what());
    }
}

void TAuncertainty::Open1Click(TObject*)
{
    TOpenDialog dialog(nullptr);
    const String name = ChooseChartFile(dialog, Handle());
    if (name.empty())
        return;
    try {
        // A file that is not a histogram of this window must not take the
        // place of the two series that the drawing fills: it is read into a
        // scratch chart first, and the window's chart is left as it was.
        TChart scratch(nullptr);
        // The file is read twice, here for the check and below into the window's chart, so a read
        // error or a wrong layout found here comes before Chart1 is touched.
        LoadChartFromFile(&scratch, name);
        TPointSeries* points = nullptr;
        TBarSeries* bars = nullptr;
        if (!HistogramSeriesOf(&scratch, points, bars)) {
            ShowMessage("Not a histogram chart file: " + name);
            return;
        }
        LoadChartFromFile(Chart1, name);
        // The pointers found above belong to the scratch chart and end with it, so Series1 and
        // Series2 are looked up again in Chart1.
        TakeLoadedSeries(Chart1);
    } catch (const EChartFileError& e) {
        ShowMessage(e.what());
    }
}

void TAuncertainty::Button26Click(TObject*)
{
    ShowHelpFile(this, "Help\\AUncertainty.rtf");
}

void TAuncertainty::Help1Click(TObject*)
{
    ShowHelpFile(this, "Help\\AUC.rtf");
}

void TAuncertainty::PauseClick(TObject*)
{
    const bool paused = Pause->Checked();
    // Relaxed order is enough, since the flag stands for itself and no other data is handed over
    // with it.
    Paused.store(paused, std::memory_order_relaxed);
    // Manual refresh is offered while paused, when the displayed statistics no longer follow new
    // readings.
    Button1->SetEnabled(paused);
}

void TAuncertainty::Points1Click(TObject*)
{
    // Only the tick changes here; DrawHistogram reads it and switches the visible series at the
    // next drawing.
    Points1->SetChecked(!Points1->Checked());
}

void TAuncertainty::Auto1Click(TObject*)
{
    Auto1->SetChecked(!Auto1->Checked());
}

void TAuncertainty::FormClose(TObject*, TCloseAction& Action)
{
    // The window goes only when its producer ends the estimator.
    Action = caNone;
}
