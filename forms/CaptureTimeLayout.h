/*
 * Declares the form class between the shared two-chart base and the class that implements the
 * time-series viewer. The constructor fills the public control pointers and connects the events;
 * the protected handlers do nothing until a derived class overrides them. Charts, track bars, the
 * bottom panel and the main menu are inherited, so they are used by the constructor without being
 * declared here.
 */
#pragma once
// Layout of the time-series viewer: the time chart over the spectrum chart
// (five fast-line series each, with a horizontal and a vertical track bar),
// and the bottom panel with the zoom buttons, readouts, the spectrum
// controls and the two D/A progress bars.
#include "forms/TwoChartViewerLayout.h"
#include "vcl/StdCtrls.h"

class TCaptureTimeLayout : public TTwoChartViewerLayout {
public:
    // The controls are complete and bound when this returns, so the body of a derived constructor
    // can fill lists and change captions straight away.
    explicit TCaptureTimeLayout(TComponent* owner);

    // These pointers do not own anything: the controls are created with the form as owner. They
    // are null only until the constructor assigns them.
    TMenuItem* File1 = nullptr;
    TMenuItem* Open2 = nullptr;
    TMenuItem* Save1 = nullptr;
    TMenuItem* Open1 = nullptr;  // "Save as Text file"
    TMenuItem* SavedataasTextinclipboard1 = nullptr;
    TMenuItem* Savetoclip1 = nullptr;
    TMenuItem* Printwithwhitebackcolor1 = nullptr;
    TMenuItem* Print1 = nullptr;
    TMenuItem* Printspectrum1 = nullptr;
    TMenuItem* Close1 = nullptr;
    TMenuItem* DA1 = nullptr;
    TMenuItem* FULLDAChA1 = nullptr;
    TMenuItem* FULLDAChB1 = nullptr;
    TMenuItem* Xaxis1 = nullptr;
    TMenuItem* Marks1 = nullptr;
    TMenuItem* Logarithmic1 = nullptr;
    TMenuItem* Marksspectrum1 = nullptr;
    TMenuItem* Logaritmicspectrum1 = nullptr;
    TMenuItem* Spectrum1 = nullptr;  // "View"
    TMenuItem* Spectrumenable1 = nullptr;
    TMenuItem* Time = nullptr;
    TMenuItem* A1 = nullptr;
    TMenuItem* B1 = nullptr;
    TMenuItem* Help1 = nullptr;

    // Members follow the order of the row on screen. Button numbers do not show the chart: 3, 11,
    // 12, 6 and 7 belong to the time row and 1, 4, 5, 8 and 9 to the spectrum row.
    TGroupBox* GroupBox4 = nullptr;  // "Time"
    TButton* Button3 = nullptr;
    TButton* Button11 = nullptr;
    TButton* Button12 = nullptr;
    TButton* Button6 = nullptr;
    TButton* Button7 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label7 = nullptr;
    TLabel* Label8 = nullptr;
    TGroupBox* GroupBox5 = nullptr;  // "Spectrum"
    TButton* Button1 = nullptr;
    TButton* Button4 = nullptr;
    TButton* Button5 = nullptr;
    TButton* Button8 = nullptr;
    TButton* Button9 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* Label9 = nullptr;
    TLabel* Label10 = nullptr;
    TGroupBox* GroupBox6 = nullptr;
    TCheckBox* AS = nullptr;
    // "Compute spectrum", in the group with the spectrum options and not part of either zoom row
    // in spite of its number.
    TButton* Button2 = nullptr;
    TProgressBar* ProgressBar1 = nullptr;
    TLabel* LabelSampling = nullptr;
    TComboBox* FreqSamp = nullptr;
    TLabel* LabelSmoothing = nullptr;
    TComboBox* Smooth = nullptr;
    TGroupBox* GroupBox1 = nullptr;
    // Progress bars that also take input: a mouse press on one calls CGauge1MouseDown or
    // CGauge2MouseDown.
    TProgressBar* CGauge1 = nullptr;
    TGroupBox* GroupBox2 = nullptr;
    TProgressBar* CGauge2 = nullptr;

    // The pairing is the reverse of TBodeDLayout, where Chart1 goes with TrackBar3 and TrackBar4,
    // so track-bar code cannot be copied between the two viewers unchanged.
    TPanel* PanelTime = nullptr;  // Chart1 with TrackBar1 and TrackBar2
    // Numbers mean the same in both sets of series: 1 is channel B, 2 is channel A, 3 and 4 are
    // the D/A traces of A and B, and 5 is the sum.
    TFastLineSeries* Series1 = nullptr;
    TFastLineSeries* Series2 = nullptr;
    TFastLineSeries* Series5 = nullptr;
    TFastLineSeries* Series3 = nullptr;
    TFastLineSeries* Series4 = nullptr;
    TPanel* PanelSpectrum = nullptr;  // Chart2 with TrackBar3 and TrackBar4
    TFastLineSeries* FastLineSeries1 = nullptr;
    TFastLineSeries* FastLineSeries2 = nullptr;
    TFastLineSeries* FastLineSeries3 = nullptr;
    TFastLineSeries* FastLineSeries4 = nullptr;
    TFastLineSeries* FastLineSeries5 = nullptr;

protected:
    // Empty bodies rather than pure virtual methods, so a derived class can override just the
    // handlers it needs and the form can still be created. The signature has to match exactly, or
    // the event keeps calling the empty version.
    virtual void Open2Click(TObject*) {}
    virtual void Save1Click(TObject*) {}
    virtual void Open1Click(TObject*) {}
    virtual void SavedataasTextinclipboard1Click(TObject*) {}
    virtual void Savetoclip1Click(TObject*) {}
    virtual void Printwithwhitebackcolor1Click(TObject*) {}
    virtual void Print1Click(TObject*) {}
    virtual void Printspectrum1Click(TObject*) {}
    virtual void Close1Click(TObject*) {}
    virtual void FULLDAChA1Click(TObject*) {}
    virtual void FULLDAChB1Click(TObject*) {}
    virtual void Marks1Click(TObject*) {}
    virtual void Logarithmic1Click(TObject*) {}
    virtual void Marksspectrum1Click(TObject*) {}
    virtual void Logaritmicspectrum1Click(TObject*) {}
    virtual void Spectrumenable1Click(TObject*) {}
    virtual void TimeClick(TObject*) {}
    virtual void Help1Click(TObject*) {}
    virtual void Button1Click(TObject*) {}
    virtual void Button2Click(TObject*) {}
    virtual void Button3Click(TObject*) {}
    virtual void Button4Click(TObject*) {}
    virtual void Button5Click(TObject*) {}
    virtual void Button6Click(TObject*) {}
    virtual void Button7Click(TObject*) {}
    virtual void Button8Click(TObject*) {}
    virtual void Button9Click(TObject*) {}
    virtual void Button11Click(TObject*) {}
    virtual void Button12Click(TObject*) {}
    virtual void ASClick(TObject*) {}
    virtual void FreqSampChange(TObject*) {}
    virtual void SmoothChange(TObject*) {}
    // The last two arguments are the x and y of the press.
    virtual void CGauge1MouseDown(TObject*, TMouseButton, TShiftState, int, int) {}
    virtual void CGauge2MouseDown(TObject*, TMouseButton, TShiftState, int, int) {}
    virtual void FormClose(TObject*, TCloseAction&) {}
    virtual void FormDestroy(TObject*) {}

private:
    // Called once, at the end of the constructor; calling it again would only assign the same
    // handlers anew.
    void BindEvents();
};
