/*
 * Declares the form class that sits between the shared two-chart base and the class that
 * implements the viewer. It offers two things to a derived class: public pointers to the controls,
 * filled by the constructor, and protected virtual handlers with empty bodies, called when the
 * matching control is clicked. The charts, track bars, bottom panel and main menu are not declared
 * here because they are inherited.
 */
#pragma once
// Layout of the spectrum and phase viewer: the spectrum chart over the phase
// chart (three fast-line series each, B, A and A+B, with a horizontal and a
// vertical track bar), and the bottom panel with the zoom buttons, readouts,
// the window and threshold captions, "Interlock" and the export progress.
#include "forms/TwoChartViewerLayout.h"
#include "vcl/StdCtrls.h"

class TBodeDLayout : public TTwoChartViewerLayout {
public:
    // Once this returns, the controls exist and are bound, so a derived constructor can use the
    // pointers in its body, though not in arguments to this constructor.
    explicit TBodeDLayout(TComponent* owner);

    // The pointers are plain references to controls that get the form as owner; a derived class
    // should not delete them. The null initialisers matter only until the constructor assigns
    // them.
    TMenuItem* File1 = nullptr;
    TMenuItem* Open1 = nullptr;
    TMenuItem* OpenPhase1 = nullptr;
    TMenuItem* Save1 = nullptr;
    TMenuItem* SavePhase1 = nullptr;
    TMenuItem* Saveastext1 = nullptr;
    TMenuItem* SavePhaseastext1 = nullptr;
    TMenuItem* Print1 = nullptr;
    TMenuItem* PrintPhase1 = nullptr;
    TMenuItem* Printwhitebackcolor1 = nullptr;
    TMenuItem* Saveclipboard1 = nullptr;
    TMenuItem* Exit1 = nullptr;
    TMenuItem* Xaxis1 = nullptr;
    TMenuItem* Mark1 = nullptr;
    TMenuItem* Logarithmic1 = nullptr;
    TMenuItem* MarkPhase1 = nullptr;
    TMenuItem* LogarithmicPhase1 = nullptr;
    TMenuItem* View1 = nullptr;
    TMenuItem* Spectrumenable1 = nullptr;
    TMenuItem* Phase1 = nullptr;
    TMenuItem* Help1 = nullptr;

    // The members of a zoom row stand in the order in which the row is built, not in numeric
    // order. The spectrum row has buttons 1, 4, 5, 8 and 9, and the phase row has 2, 3, 6, 7 and
    // 10, so a button's number alone does not tell which chart it serves.
    TGroupBox* GroupBox1 = nullptr;  // "Spectrum"
    TButton* Button1 = nullptr;
    TButton* Button4 = nullptr;
    TButton* Button5 = nullptr;
    TButton* Button8 = nullptr;
    TButton* Button9 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label9 = nullptr;
    TLabel* Label8 = nullptr;
    TGroupBox* GroupBox2 = nullptr;  // "Spectrum adj"
    TLabel* Label1 = nullptr;
    TGroupBox* GroupBox3 = nullptr;  // "Phase"
    TButton* Button2 = nullptr;
    TButton* Button3 = nullptr;
    TButton* Button6 = nullptr;
    TButton* Button7 = nullptr;
    TButton* Button10 = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* Label5 = nullptr;
    TLabel* Label6 = nullptr;
    TLabel* Label7 = nullptr;
    TGroupBox* GroupBox4 = nullptr;  // "Phase adj "
    TLabel* Label10 = nullptr;
    TCheckBox* Inter = nullptr;
    TProgressBar* ProgressBar1 = nullptr;

    TPanel* PanelSpectrum = nullptr;  // Chart1 with TrackBar3 and TrackBar4
    // Series1 and FastLineSeries1 hold channel B, Series2 and FastLineSeries2 channel A, and the
    // two with number 5 hold A+B.
    TFastLineSeries* Series1 = nullptr;
    TFastLineSeries* Series2 = nullptr;
    TFastLineSeries* Series5 = nullptr;
    TPanel* PanelPhase = nullptr;  // Chart2 with TrackBar1 and TrackBar2
    TFastLineSeries* FastLineSeries1 = nullptr;
    TFastLineSeries* FastLineSeries2 = nullptr;
    TFastLineSeries* FastLineSeries5 = nullptr;

protected:
    // An override must repeat the signature exactly. With a different parameter it would be a new
    // method, and clicks would still end in the empty body here; writing override lets the
    // compiler catch that.
    virtual void Open1Click(TObject*) {}
    virtual void OpenPhase1Click(TObject*) {}
    virtual void Save1Click(TObject*) {}
    virtual void SavePhase1Click(TObject*) {}
    virtual void Saveastext1Click(TObject*) {}
    virtual void SavePhaseastext1Click(TObject*) {}
    virtual void Print1Click(TObject*) {}
    virtual void PrintPhase1Click(TObject*) {}
    virtual void Printwhitebackcolor1Click(TObject*) {}
    virtual void Saveclipboard1Click(TObject*) {}
    virtual void Exit1Click(TObject*) {}
    virtual void Mark1Click(TObject*) {}
    virtual void Logarithmic1Click(TObject*) {}
    virtual void MarkPhase1Click(TObject*) {}
    virtual void LogarithmicPhase1Click(TObject*) {}
    virtual void Spectrumenable1Click(TObject*) {}
    virtual void Phase1Click(TObject*) {}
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
    virtual void Button10Click(TObject*) {}

private:
    // Private and not virtual: the constructor calls it once after the controls exist. Derived
    // classes change behaviour by overriding handlers, not by replacing the binding.
    void BindEvents();
};
