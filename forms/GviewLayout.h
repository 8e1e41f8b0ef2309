/*
 * Declares the form that holds the viewer's controls and the hooks for its behaviour. The
 * constructor creates the controls and connects their events; a derived class supplies the actions
 * by overriding the protected handlers, whose default bodies do nothing. The controls are public,
 * so other code can reach the chart, the series and the readouts directly.
 */
#pragma once
// Layout of the curve viewer: a chart with four series (fitted line and
// points of curve 1, then of curve 2) over a panel with the zoom buttons and
// the cursor readout, the fitting method and the legend box; two track bars
// shift the visible window.
#include "vcl/Chart.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

// The pointers are plain references to components owned by the form, so nobody else should delete
// them, and they must not be used after the form is gone.
class TGviewLayout : public TForm {
public:
    // When it returns, every control pointer below is set; the nullptr defaults matter only while
    // it runs.
    explicit TGviewLayout(TComponent* owner);

    TMainMenu* MainMenu1 = nullptr;
    TMenuItem* File1 = nullptr;
    TMenuItem* Open1 = nullptr;
    TMenuItem* Save1 = nullptr;
    TMenuItem* Saveastext1 = nullptr;
    TMenuItem* SaveTextinclipboard1 = nullptr;
    TMenuItem* Saveclipboard1 = nullptr;
    TMenuItem* Opentext1 = nullptr;
    TMenuItem* Print1 = nullptr;
    TMenuItem* Whitebackground1 = nullptr;
    TMenuItem* Exit1 = nullptr;
    TMenuItem* Xaxis1 = nullptr;
    TMenuItem* Logarithmic1 = nullptr;
    TMenuItem* View1 = nullptr;
    TMenuItem* Ori = nullptr;
    TMenuItem* Mark1 = nullptr;
    TMenuItem* HelpMenu = nullptr;
    TMenuItem* Help1 = nullptr;

    TPanel* MenuStrip = nullptr;
    TPanel* Panel1 = nullptr;  // bottom panel
    TPanel* Panel2 = nullptr;  // chart panel
    TGroupBox* GroupBox1 = nullptr;  // "Ydata"
    TButton* Button1 = nullptr;
    TButton* Button4 = nullptr;
    TButton* Button5 = nullptr;
    TButton* Button8 = nullptr;
    TButton* Button9 = nullptr;
    TLabel* Label2 = nullptr;
    // Shows the X readout, as Label8 does for Y; Label2 and Label9 hold the captions in front of
    // them.
    TLabel* Label3 = nullptr;
    TLabel* Label9 = nullptr;
    TLabel* Label8 = nullptr;
    TGroupBox* GroupBox2 = nullptr;  // "Fitting method"
    // The item index is the fitting choice: 0 None, 1 Cubic Spline, 2 Beta Spline, 3 Linear.
    // Reordering the list changes what an index means.
    TComboBox* Tipo = nullptr;
    TGroupBox* GroupBox6 = nullptr;
    TCheckBox* CheckBox1 = nullptr;

    TChart* Chart1 = nullptr;
    // SGENviewer and Series3 are the line and points of the first curve, Series2 and Series4 those
    // of the second.
    TFastLineSeries* SGENviewer = nullptr;
    TPointSeries* Series3 = nullptr;
    TFastLineSeries* Series2 = nullptr;
    TPointSeries* Series4 = nullptr;
    TTrackBar* TrackBar3 = nullptr;
    TTrackBar* TrackBar4 = nullptr;

    TSaveDialog* SaveDialog1 = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;
    TPrintDialog* PrintDialog1 = nullptr;

protected:
    // An override must repeat the parameter list exactly; marking it override lets the compiler
    // catch a mismatch, which would otherwise leave the empty version in use.
    virtual void Open1Click(TObject*) {}
    virtual void Save1Click(TObject*) {}
    virtual void Saveastext1Click(TObject*) {}
    virtual void SaveTextinclipboard1Click(TObject*) {}
    virtual void Saveclipboard1Click(TObject*) {}
    virtual void Opentext1Click(TObject*) {}
    virtual void Print1Click(TObject*) {}
    virtual void Whitebackground1Click(TObject*) {}
    virtual void Logarithmic1Click(TObject*) {}
    virtual void OriClick(TObject*) {}
    virtual void Mark1Click(TObject*) {}
    virtual void Help1Click(TObject*) {}
    virtual void Button1Click(TObject*) {}
    virtual void Button4Click(TObject*) {}
    virtual void Button5Click(TObject*) {}
    virtual void Button8Click(TObject*) {}
    virtual void Button9Click(TObject*) {}
    virtual void TipoChange(TObject*) {}
    virtual void CheckBox1Click(TObject*) {}
    virtual void TrackBar3Change(TObject*) {}
    virtual void TrackBar4Change(TObject*) {}
    virtual void Chart1MouseMove(TObject*, TShiftState, int, int) {}
    virtual void Chart1AfterDraw(TObject*) {}
    virtual void Chart1Scroll(TObject*) {}
    virtual void Chart1Zoom(TObject*) {}
    virtual void Chart1UndoZoom(TObject*) {}
    virtual void Chart1ClickSeries(TChart*, TChartSeries*, int, TMouseButton, TShiftState, int, int) {}
    virtual void FormShow(TObject*) {}
    virtual void FormClose(TObject*, TCloseAction&) {}

private:
    void BindEvents();
};
