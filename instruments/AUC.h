#pragma once
// The window of one type-A uncertainty estimator. Its producer pushes
// readings (StoreValue, through TaskAUC::AddValue); the window keeps the
// first StoreCapacity of them after a reset and running moments of all of
// them, and shows their mean, standard deviation, standard uncertainty of
// the mean, expanded uncertainty and histogram. Everything here runs on the
// GUI thread; the estimator's thread only paces the work (TaskAUC).
#include <atomic>
#include <cstdint>
#include <vector>

#include "forms/AuncertaintyLayout.h"
#include "vcl/SysTypes.h"

class TaskAUC;

// Mean and spread of a series, kept as sums of the values shifted by the
// series' first value in extended precision: plain sums of x and x squared
// cancel catastrophically when the spread is small against the mean.
struct RunningMoments {
    std::int64_t Count = 0;
    extended Shift = 0;   // the first value
    extended Sum = 0;     // of (x - Shift)
    extended SumSq = 0;   // of (x - Shift) squared

    void Add(extended x)
    {
        if (Count == 0)
            Shift = x;
        const extended d = x - Shift;
        Sum += d;
        SumSq += d * d;
        ++Count;
    }
    extended Mean() const { return Count > 0 ? Shift + Sum / extended(Count) : 0; }
    // Sample variance (n - 1); 0 below two values. Rounding can leave a tiny
    // negative difference, which is taken with its sign changed.
    extended Variance() const;
};

class TAuncertainty : public TAuncertaintyLayout {
public:
    // The store keeps the first StoreCapacity values after a reset; the
    // histogram and the range search use at most HistogramLimit of them.
    static constexpr std::int64_t StoreCapacity = 1000001;
    static constexpr std::int32_t HistogramLimit = 1000000;
    static constexpr std::int32_t MaxIntervals = 1000000;

    explicit TAuncertainty(TComponent* owner);
    ~TAuncertainty() override;

    void SetOwnerTask(TaskAUC* task) { OwnerTask = task; }
    // Values between automatic range rebuilds; below 1 counts as 1.
    void SetRefreshPeriod(std::int32_t period);
    std::int32_t RefreshPeriodValue() const { return RefreshPeriod; }
    void SetShowProgress(bool show) { ShowProgress = show; }
    void SetSourceCaption(const String& text);
    void SetDigitsAndUnit(std::int32_t digits, const String& unit);
    void SetAxisTitle(const String& text);
    void EnableRefresh(bool enable);
    void OffsetWindow();
    // Room left in the store: at most HistogramLimit values so far.
    bool HasRoom() const { return Count <= HistogramLimit; }
    // The "Pause" box is clear. Read by the estimator's thread: an atomic
    // copy of the box, not the box itself.
    bool IsRunning() const { return !Paused.load(std::memory_order_relaxed); }
    // The "Auto" menu entry is ticked.
    bool AutoRange() const;

    // Ignored while paused; counted always, stored while there is room.
    void StoreValue(extended x)
    {
        if (Paused.load(std::memory_order_relaxed))
            return;
        Moments.Add(x);
        if (Count >= 0 && Count < StoreCapacity)
            Values[static_cast<std::size_t>(Count)] = x;
        ++Count;
    }
    // Copies the moments aside for ComputeStatistics and returns the count.
    std::int64_t TakeSnapshot();
    // Readouts from the last snapshot (n: its count).
    void ComputeStatistics(std::int64_t n);
    // Range from the first min(n, HistogramLimit) stored values, then rebuild.
    void AutoMinMax(std::int64_t n);
    // Interval counts of the first min(n, HistogramLimit) stored values.
    void BuildHistogram(std::int64_t n);
    // Counts x in the interval that takes it, with the bounds of the last
    // rebuild; returns the interval, or -1 when none takes it.
    std::int32_t FindBin(extended x);
    void DrawHistogram(std::int64_t n);
    void ShowParameters();
    void ClearEditMarks();
    void ResetStatistics();
    // Undoes any zoom and shows the whole histogram: every bar (or point)
    // and the percent axis from 0 to the tallest.
    void UnZoom();
    // The chart's file dialogs and the clipboard copy's notice.
    static constexpr const char* ChartFileFilter = "Tee files (*.tee)|*.TEE";
    static constexpr const char* ScreenshotNotice = "Visible istogram saved in Windows Clipboard.";

    // Slot i of the store (0 .. StoreCapacity - 1); 0 outside it.
    extended StoredValue(std::int64_t i) const
    {
        return i >= 0 && i < StoreCapacity ? Values[static_cast<std::size_t>(i)] : 0;
    }
    // The interval bounds of the last rebuild (NumInt + 1 of them).
    const std::vector<extended>& Bounds() const { return BinBounds; }

    // --- state, read by the tests and the producers ------------------------
    RunningMoments Moments, Snapshot;
    std::int64_t Count = 0;  // values received since the last reset, stored or not
    extended Mean = 0, StdDev = 0, RelStdDev = 0, Variance = 0, RelUncertainty = 0;
    extended Uncertainty = 0;  // after the statistics: the expanded uncertainty
    extended Coverage = 2;
    std::int32_t Digits = 2;
    String UnitText = "Unit";
    extended BinWidth = 0;
    std::int32_t NumInt = 10;
    extended MinValue = 0, MaxValue = 0;
    bool ShowProgress = true;
    bool Forced = false;
    TaskAUC* OwnerTask = nullptr;
    std::int32_t RefreshPeriod = 100;
    std::vector<double> BinCentres;
    std::vector<std::int64_t> BinCounts;
    std::int64_t Rebuilds = 0;               // histogram rebuilds so far

protected:
    void Edit1Change(TObject* Sender) override;
    void Edit2Change(TObject* Sender) override;
    void Edit3Change(TObject* Sender) override;
    void Edit4Change(TObject* Sender) override;
    void Edit1KeyPress(TObject* Sender, char& Key) override;
    void Edit2KeyPress(TObject* Sender, char& Key) override;
    void Edit3KeyPress(TObject* Sender, char& Key) override;
    void Edit4KeyPress(TObject* Sender, char& Key) override;
    void Button1Click(TObject* Sender) override;
    void Button2Click(TObject* Sender) override;
    void Button3Click(TObject* Sender) override;
    void Button4Click(TObject* Sender) override;
    void Button5Click(TObject* Sender) override;
    void Button26Click(TObject* Sender) override;
    void PauseClick(TObject* Sender) override;
    void Points1Click(TObject* Sender) override;
    void Auto1Click(TObject* Sender) override;
    void Print1Click(TObject* Sender) override;
    void Save1Click(TObject* Sender) override;
    void Open1Click(TObject* Sender) override;
    void Help1Click(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;

private:
    std::int64_t StoredCount() const;
    void PrepareBounds();
    void EnterRangeEnd(TEdit* edit, extended& end);
    void ShowRange();
    void FitPercentAxis();
    bool TakeLoadedSeries(TChart* chart);

    std::vector<extended> Values;  // StoreCapacity slots, allocated once
    std::vector<extended> BinBounds;
    bool BoundsMonotone = true;
    extended InverseBinWidth = 0;
    std::atomic<bool> Paused{false};
    bool StatsBusy = false, DrawBusy = false, RangeBusy = false, BuildBusy = false;
};
