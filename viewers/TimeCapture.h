#pragma once
// The time-series viewer: the scope capture fills it block by block, chart
// files reload it, and on the visible samples it reconstructs the signal by
// sin(x)/x (on a worker thread) and computes the spectrum.
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "engine/Compensation.h"
#include "forms/CaptureTimeLayout.h"

class TStrings;
class TTimer;

// sin(x)/x reconstruction of n samples y (sampling rate fs) on a grid 15
// times denser: outputs j = 0 .. 15 n - 1 at t = j / (15 fs). Each output is
// the sum over all samples (no window, no truncation of the kernel). Since
// sin(pi fs t - pi h) = +-sin(pi fs t), one sine per output suffices and
// the sum is a correlation of the alternating samples with a kernel that
// depends only on j mod 15, so it costs 15 n^2 multiply-adds.
// stop is polled before each output; when it is set at output j, the result
// holds outputs 0 .. j - 1. progress counts the outputs done.
std::vector<float> ReconstructSamples(const double* y, std::int32_t n, const std::atomic<bool>* stop = nullptr,
                                      std::atomic<std::int32_t>* progress = nullptr,
                                      std::int32_t stopAtOutput = -1);

class TCaptureTime : public TCaptureTimeLayout {
public:
    explicit TCaptureTime(TComponent* owner);
    ~TCaptureTime() override;

    // --- filling and configuring (capture, open graph) ---
    void LoadSamplingRates(TStrings* rates, const String& text);
    void LoadWindowNames(TStrings* names, int index);
    // Stores the length (10 when not positive) and the rate; false.
    bool SetCaptureParams(std::int32_t length, std::int32_t samplingRate);
    // Sample units per shown value, for the spectrum: MaxSampleValue / 100
    // for %FS (the default), 1 / volts-per-unit for a capture in volts.
    void SetSampleUnitsPerValue(double scale) { SampleUnitsPerValue = scale; }
    void ClearSeries();
    void SetChannelAColor(TColor colour);
    void SetChannelBColor(TColor colour);
    void SetSumColor(TColor colour);
    void SetChannelATitle(const String& title);
    void SetChannelBTitle(const String& title);
    void SetSumTitle(const String& title);
    void SetXYTitle(const String& title) { SetSumTitle(title); }
    void ShowAllSeries();
    void ViewA();
    void ViewB();
    void ViewAB();
    void ViewSum();
    // An XY capture: as "A and B", but its x is channel A, not time, so
    // the reconstruction and the spectrum are refused.
    void ViewXY();
    void AddPointA(double value, double time) { FSeriesA->AddXY(time, value); }
    void AddPointB(double value, double time) { FSeriesB->AddXY(time, value); }
    void AddPointSum(double value, double time) { FSeriesSum->AddXY(time, value); }
    void AddPointXY(double x, double y);
    void SetCaptureMark(double time) { CaptureMarkTime = time; }
    void StopConversions();
    // Stops running reconstructions and waits for them (before a new capture,
    // a file load or freeing the viewer); nothing is plotted.
    void AbandonConversions();
    bool LoadTeeFile(const String& fileName);
    void ArrangePanels();

    // --- reconstruction ---
    bool ConvertChannelA();
    bool ConvertChannelB();
    void RestoreOriginal(const String& name);
    // Serves the finished reconstructions now (the poll timer does it too).
    void ServeConversions();
    // Waits for the running reconstructions and plots them (tests, shutdown).
    void WaitForConversions();
    // Test hook: the reconstruction of the channel stops at this output.
    void StopAtOutput(int channel, std::int32_t output) { FStopAt[channel] = output; }
    // Test hook: while held, a reconstruction that has ended waits before it
    // reports so, as a long one still running does.
    void HoldConversionEnds(bool hold)
    {
        FHoldEnds->store(hold);
        FHoldEnds->notify_all();
    }

    // --- spectrum ---
    static std::int32_t PaddingToPowerOfTwo(std::int32_t n);
    void ComputeSpectrum(TChartSeries* source, TChartSeries* destination, const TCompensation& compensation);
    void ComputeSpectrumCommand() { Button2Click(Button2); }

    // --- files and clipboard ---
    std::string ExportText(bool tabs) const;
    void CopyTextToClipboard(const std::string& text);

    // --- navigation ---
    void SyncTimeTrackBars();
    void SyncSpectrumTrackBars();
    void DrawCrosshair(TPoint p, int chart);

    // The series the window works with; rebound after a chart-file load.
    TChartSeries* SeriesA() const { return FSeriesA; }
    TChartSeries* SeriesB() const { return FSeriesB; }
    TChartSeries* SeriesSum() const { return FSeriesSum; }
    TChartSeries* SeriesDaA() const { return FSeriesDaA; }
    TChartSeries* SeriesDaB() const { return FSeriesDaB; }

    std::int32_t SamplingRate = 0;
    std::int32_t CaptureLength = 10;
    std::int32_t ViewMode = 0;
    bool XYView = false;
    TChartSeries* CurrentTimeSeries = nullptr;
    TChartSeries* CurrentSpectrumSeries = nullptr;
    bool NoData = false;
    TChartSeries* DaSource = nullptr;
    bool ConvertedA = false, ConvertedB = false;
    bool IdleA = true, IdleB = true;
    std::atomic<bool> StopA{false}, StopB{false};
    double CaptureMarkTime = 0;
    TPoint CrosshairTime{-1, -1}, CrosshairSpectrum{-1, -1};
    std::int32_t CrosshairXorMask = 0xFFFF;
    bool TimeBarsGuard = false, SpectrumBarsGuard = false;
    double TimeWidth = 0, TimeHeight = 0, SpectrumWidth = 0, SpectrumHeight = 0;
    double SampleUnitsPerValue = 0;  // 0: %FS of the current bit depth

protected:
    void Open2Click(TObject*) override;
    void Save1Click(TObject*) override;
    void Open1Click(TObject*) override;
    void SavedataasTextinclipboard1Click(TObject*) override;
    void Savetoclip1Click(TObject*) override;
    void Printwithwhitebackcolor1Click(TObject*) override;
    void Print1Click(TObject*) override;
    void Printspectrum1Click(TObject*) override;
    void Close1Click(TObject*) override;
    void FULLDAChA1Click(TObject*) override;
    void FULLDAChB1Click(TObject*) override;
    void Marks1Click(TObject*) override;
    void Logarithmic1Click(TObject*) override;
    void Marksspectrum1Click(TObject*) override;
    void Logaritmicspectrum1Click(TObject*) override;
    void Spectrumenable1Click(TObject*) override;
    void TimeClick(TObject*) override;
    void Help1Click(TObject*) override;
    void Button1Click(TObject*) override;
    void Button2Click(TObject*) override;
    void Button3Click(TObject*) override;
    void Button4Click(TObject*) override;
    void Button5Click(TObject*) override;
    void Button6Click(TObject*) override;
    void Button7Click(TObject*) override;
    void Button8Click(TObject*) override;
    void Button9Click(TObject*) override;
    void Button11Click(TObject*) override;
    void Button12Click(TObject*) override;
    void ASClick(TObject*) override;
    void FreqSampChange(TObject*) override;
    void SmoothChange(TObject*) override;
    void Panel1Click(TObject*) override;
    void CGauge1MouseDown(TObject*, TMouseButton, TShiftState, int, int) override;
    void CGauge2MouseDown(TObject*, TMouseButton, TShiftState, int, int) override;
    void TrackBar1Change(TObject*) override;
    void TrackBar2Change(TObject*) override;
    void TrackBar3Change(TObject*) override;
    void TrackBar4Change(TObject*) override;
    void Chart1MouseMove(TObject*, TShiftState, int, int) override;
    void Chart2MouseMove(TObject*, TShiftState, int, int) override;
    void Chart1AfterDraw(TObject*) override;
    void Chart2AfterDraw(TObject*) override;
    void Chart1Zoom(TObject*) override { SyncTimeTrackBars(); }
    void Chart1UndoZoom(TObject*) override { SyncTimeTrackBars(); }
    void Chart1Scroll(TObject*) override { SyncTimeTrackBars(); }
    void Chart2Zoom(TObject*) override { SyncSpectrumTrackBars(); }
    void Chart2UndoZoom(TObject*) override { SyncSpectrumTrackBars(); }
    void Chart2Scroll(TObject*) override { SyncSpectrumTrackBars(); }
    void FormKeyDown(TObject*, WORD& key, TShiftState shift) override;
    void FormShow(TObject*) override;
    void FormClose(TObject*, TCloseAction& action) override;
    void FormResize(TObject*) override { ArrangePanels(); }
    void FormDestroy(TObject*) override;

public:
    // Menu commands reachable from tests and the main window.
    void DaChannelACommand() { FULLDAChA1Click(FULLDAChA1); }
    void DaChannelBCommand() { FULLDAChB1Click(FULLDAChB1); }
    void ShowSpectrumCommand() { Spectrumenable1Click(Spectrumenable1); }
    void KeyDown(WORD key, TShiftState shift) { FormKeyDown(this, key, shift); }

private:
    // One reconstruction: the copied values, the worker and its result.
    struct Conversion {
        std::vector<double> values;
        double firstTime = 0;
        double dtMs = 0;
        std::int32_t outputs = 0;
        std::atomic<std::int32_t> progress{0};
        std::atomic<bool> done{false};
        bool failed = false;
        std::vector<float> result;
        std::thread worker;
    };
    void BindSeries();
    void SetView(bool b, bool a, bool sum, int mode, bool enableA, int enableB);
    bool StartConversion(int channel);
    void FinishConversion(int channel);
    void AskToStop(int channel, TMouseButton button);
    bool SpectrumChecks();
    void RecomputeIfAuto();
    void SaveText(const String& name);
    const TCompensation& SpectrumCompensationA() const;
    const TCompensation& SpectrumCompensationB() const;
    void ShowCaptureLine();

    TChartSeries* FSeriesA = nullptr;    // Series2
    TChartSeries* FSeriesB = nullptr;    // Series1
    TChartSeries* FSeriesSum = nullptr;  // Series5
    TChartSeries* FSeriesDaA = nullptr;  // Series3
    TChartSeries* FSeriesDaB = nullptr;  // Series4
    std::unique_ptr<Conversion> FConversion[2];
    std::int32_t FStopAt[2] = {-1, -1};
    std::shared_ptr<std::atomic<bool>> FHoldEnds = std::make_shared<std::atomic<bool>>(false);
    TTimer* FConversionPoll = nullptr;
};

extern TCaptureTime* BodeD1;

// Set by the main window: the shared help window, and the compensation
// records of the two channels (channel 0 A, 1 B). Empty hooks show no help
// and give a record without compensation.
extern void (*ShowTimeViewerHelp)(TForm* owner, const String& topic);
extern const TCompensation* (*TimeViewerCompensation)(int channel);
// Told while a reconstruction's question or refusal is on screen: the main
// window does not close meanwhile.
extern void (*TimeViewerQuestionShown)(bool shown);
