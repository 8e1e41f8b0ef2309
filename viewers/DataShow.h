#pragma once
// The spectrum and phase viewer: one captured, averaged spectrum of the two
// channels as level against frequency over phase against frequency, for
// channel A, channel B and the sum. The spectrum capture fills it point by
// point; chart files reload it.
#include <cstdint>
#include <string>

#include "forms/BodeDLayout.h"

// What the viewer shows of the capture's settings at its construction.
struct SpectrumViewerSetup {
    std::int32_t windowType = 0;     // of channel A's engine: 0 "None" .. 7 "Blackman Exact"
    std::int32_t thresholdDb = -80;  // the settings window's spectrum threshold
    std::int32_t samplingRate = 44100;
};

// "Smooth = " and the window's name, or "Error" outside 0 .. 7.
String SmoothCaption(std::int32_t windowType);

class TBodeD : public TBodeDLayout {
public:
    explicit TBodeD(TComponent* owner, const SpectrumViewerSetup& setup = {});
    ~TBodeD() override;

    // Different for every viewer of the run: a capture knows its own viewer
    // by it even after another one took the freed one's address.
    std::uint64_t Serial() const { return FSerial; }

    virtual void ClearSeries();
    virtual void ViewA();
    virtual void ViewB();
    virtual void ViewAB();
    virtual void ViewSum();
    virtual void SetChannelAColor(TColor colour);
    virtual void SetPhaseChannelAColor(TColor colour);
    virtual void SetChannelBColor(TColor colour);
    virtual void SetSumColor(TColor colour);
    virtual void SetChannelATitle(const String& title);
    virtual void SetSumTitle(const String& title);
    void SetPhaseChannelATitle(const String& title);

    // (level, frequency, phase): the level into the spectrum chart and the
    // phase into the phase chart, both at the frequency.
    void AddPointA(double level, double frequency, double phase);
    void AddPointB(double level, double frequency, double phase);
    void AddPointSum(double level, double frequency, double phase);

    // Prepares for a chart file: both panels hidden, all six series active.
    void ShowAllSeries();
    // Both charts' frequency axes to [minimum, maximum].
    void SetFrequencyRange(double minimum, double maximum);
    void ArrangePanels();
    // A chart file into the spectrum chart (empty name: asks); true when a
    // view matched its active series.
    bool LoadSpectrumTeeFile(const String& fileName);
    // A chart file into the phase chart (empty name: asks); true when loaded.
    bool LoadPhaseTeeFile(const String& fileName);

    // The text exports: "%f %f" per point of one channel, or "%f %f %f %f"
    // (A's X and Y, B's X and Y) while both hold points.
    std::string SpectrumText() const;
    std::string PhaseText() const;
    // Writes the text and, when that succeeded, the chart's picture under
    // the name followed by ".wmf"; false (and a message) when not written.
    bool SaveTextFile(const String& name, bool phase);

    // --- navigation ---
    void SyncSpectrumScrollBars();
    void SyncPhaseScrollBars();
    void InterlockFromSpectrum();
    void InterlockFromPhase();
    void DrawCrossCursor(TChart* chart, int x, int y);

    // The series the window works with; rebound after every chart-file load.
    TChartSeries* SpectrumA() const { return FSpectrum[1]; }
    TChartSeries* SpectrumB() const { return FSpectrum[0]; }
    TChartSeries* SpectrumSum() const { return FSpectrum[2]; }
    TChartSeries* PhaseA() const { return FPhase[1]; }
    TChartSeries* PhaseB() const { return FPhase[0]; }
    TChartSeries* PhaseSum() const { return FPhase[2]; }

    double SpectrumSpanX = 0, SpectrumSpanY = 0;
    double PhaseSpanX = 0, PhaseSpanY = 0;
    TPoint SpectrumCursor{-1, -1};
    TPoint PhaseCursor{-1, -1};
    bool SyncingSpectrum = false, SyncingPhase = false;
    std::int32_t CursorXorMask = 0xFFFF;
    TPenStyle CursorPenStyle = psSolid;
    TChartSeries* CurrentSpectrumSeries = nullptr;
    TChartSeries* CurrentPhaseSeries = nullptr;

    // Menu commands and handlers reachable from tests and the main window.
    void SpectrumViewCommand() { Spectrumenable1Click(Spectrumenable1); }
    void PhaseViewCommand() { Phase1Click(Phase1); }
    void KeyDown(WORD key, TShiftState shift) { FormKeyDown(this, key, shift); }
    void MouseMove(TChart* chart, int x, int y);

protected:
    void Open1Click(TObject*) override;
    void OpenPhase1Click(TObject*) override;
    void Save1Click(TObject*) override;
    void SavePhase1Click(TObject*) override;
    void Saveastext1Click(TObject*) override;
    void SavePhaseastext1Click(TObject*) override;
    void Print1Click(TObject*) override;
    void PrintPhase1Click(TObject*) override;
    void Printwhitebackcolor1Click(TObject*) override;
    void Saveclipboard1Click(TObject*) override;
    void Exit1Click(TObject*) override { Close(); }
    void Mark1Click(TObject*) override;
    void Logarithmic1Click(TObject*) override;
    void MarkPhase1Click(TObject*) override;
    void LogarithmicPhase1Click(TObject*) override;
    void Spectrumenable1Click(TObject*) override;
    void Phase1Click(TObject*) override;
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
    void Button10Click(TObject*) override;
    void Panel1Click(TObject*) override;
    void TrackBar1Change(TObject*) override;
    void TrackBar2Change(TObject*) override;
    void TrackBar3Change(TObject*) override;
    void TrackBar4Change(TObject*) override;
    void Chart1MouseMove(TObject*, TShiftState, int x, int y) override;
    void Chart2MouseMove(TObject*, TShiftState, int x, int y) override;
    void Chart1AfterDraw(TObject*) override { SpectrumCursor = {-1, -1}; }
    void Chart2AfterDraw(TObject*) override { PhaseCursor = {-1, -1}; }
    void Chart1Zoom(TObject*) override { SyncSpectrumScrollBars(); }
    void Chart1UndoZoom(TObject*) override { SyncSpectrumScrollBars(); }
    void Chart1Scroll(TObject*) override { SyncSpectrumScrollBars(); }
    void Chart2Zoom(TObject*) override { SyncPhaseScrollBars(); }
    void Chart2UndoZoom(TObject*) override { SyncPhaseScrollBars(); }
    void Chart2Scroll(TObject*) override { SyncPhaseScrollBars(); }
    void FormKeyDown(TObject*, WORD& key, TShiftState shift) override;
    void FormShow(TObject*) override;
    void FormResize(TObject*) override { ArrangePanels(); }

private:
    void BindSpectrumSeries();
    void BindPhaseSeries();
    void SetView(bool b, bool a, bool sum, int current);
    void TogglePanel(TPanel* panel, TMenuItem* item);
    void ShowPanel(TPanel* panel, TMenuItem* item);
    bool ReadChartFile(TChart* chart, const String& fileName);
    void SaveChart(TChart* chart, const char* marker);
    void ExportText(bool phase);

    // Index 0 B, 1 A, 2 A+B, in the charts' order.
    TChartSeries* FSpectrum[3] = {};
    TChartSeries* FPhase[3] = {};
    std::uint64_t FSerial = 0;
};

extern TBodeD* BodeD;

// Set by the main window: the shared help window. Empty, no help is shown.
extern void (*ShowSpectrumViewerHelp)(TForm* owner, const String& topic);
