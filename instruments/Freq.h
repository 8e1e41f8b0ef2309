#pragma once
// The frequency counter window: each captured block of one channel gives
// one reading, the frequency of the spectrum peak (Hz), its period (mS) or a
// running count of signal periods, at the engine's own resolution. A power
// threshold blanks readings whose peak is too weak, a level bar shows the
// channel level, and a threshold bar sets the level the periods are counted
// at. The "UC" text shows the readings' overall uncertainty and "Statistic
// UC (A)" feeds a type-A uncertainty window. GUI thread only.
#include <atomic>
#include <cstdint>
#include <functional>

#include "forms/PeakFreqLayout.h"
#include "instruments/ReadoutStatistics.h"
#include "vcl/Color.h"
#include "vcl/SysTypes.h"

class Fft;
class TaskAUC;

// The displayed magnitude of the strongest bin among 1 .. N/2 - 1 (0 when
// none is above 0), and that bin's frequency (the first of equal ones; 0 Hz
// when none is above 0).
extended PeakMagnitude(const Fft& engine);
extended PeakFrequency(const Fft& engine);

class TPeakFreq : public TPeakFreqLayout {
public:
    explicit TPeakFreq(TComponent* owner);
    // Stops the statistics task, so that no thread reaches a freed window.
    ~TPeakFreq() override;

    // One captured block of the measured channel, already transformed, with
    // the level its bar showed after the previous block. Nothing changes
    // while "Hold" is ticked.
    void ProcessBlock(Fft* engine, std::int32_t level);
    // Rebuilds the resolution list after a change of rate or transform size
    // and at every capture start.
    void FillResolutionList();
    // Readout colour, level-bar maximum and background colour.
    void SetColours(TColor colour, std::int32_t levelMaximum, TColor background);
    // Decimals of list entry i; leaves its resolution in ResolutionHz.
    std::int32_t ResolutionDecimals(std::int32_t index);
    // Counts the upward crossings of half the threshold in the block.
    std::int32_t CountPeriods(const Fft& engine);

    // Handlers.
    void RadioButton1Click(TObject* Sender);
    void RadioButton2Click(TObject* Sender);
    void RadioButton3Click(TObject* Sender);
    void RadioGroup1Change(TObject* Sender);
    void TrackBar2Change(TObject* Sender);
    void Edit1Change(TObject* Sender);
    void Edit1KeyPress(TObject* Sender, char& Key);
    void Timer1Timer(TObject* Sender);
    void FormResize(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void UCClick(TObject* Sender);
    void ShowAClick(TObject* Sender);
    void KillerTimer(TObject* Sender);
    void Button26Click(TObject* Sender);

    // Ends the high-resolution transform thread (GUI thread).
    void StopFreqTask();

    // Overall uncertainty ("UC").
    void ResetUncertainty();
    void UpdateUncertainty(extended& reading);

    std::int32_t ResolutionIndex = 0;
    std::int32_t PreparedIndex = 0;   // the entry the transform thread was set up for
    std::int32_t PreparedPoints = 0;  // N at that set-up
    bool PadDisabled = false;         // the last set-up failed; a new choice tries again
    std::atomic<std::int64_t> ResultsShown{0};  // high-resolution results taken
    extended PeakPercent = 0;
    std::int32_t PeriodCount = 0;
    std::int32_t Decimals = 0;
    extended ResolutionHz = 0;
    String UnitText;
    ReadoutStatistics Statistics;
    extended ResolutionTerm = 0, Uncertainty = 0, Relative = 0;
    TaskAUC* AucTask = nullptr;
    std::int32_t KillerCount = 0;
    bool ShowABusy = false;

    Fft* LastEngine = nullptr;             // the engine of the last block measured
    std::int32_t ResolutionRefreshes = 0;  // resolution list rebuilds so far

    // An observer for tests and benchmarks: sees every block it measures.
    std::function<void(Fft* engine, std::int32_t level)> OnProcessBlock;

private:
    void SetMode(std::int32_t function);
    void ShowReading(extended reading);
    // Pushes a reading, folds it into "UC" and shows it.
    void Deliver(extended reading);
    void HighResolutionBlock(const Fft& engine);
    void ShowPaddedResult(std::int64_t bin, std::int64_t points);
    // Set while the transform thread is being stopped: the wait serves the
    // GUI's calls, and a block arriving then must not build a new thread.
    bool stopping_ = false;
    void ShowThreshold();
    extended FullScale() const;
};

// The frequency counter; null until the configuration has been applied.
extern TPeakFreq* PeakFreq;
