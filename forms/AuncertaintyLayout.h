#pragma once
// Layout of the type-A uncertainty window: the readouts of the mean, the
// standard deviation, the standard and the expanded uncertainty on the left,
// the histogram parameters and commands below them, the histogram on the
// right, and the Option, File and Help menus.
#include "vcl/Chart.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

class TAuncertaintyLayout : public TForm {
public:
    explicit TAuncertaintyLayout(TComponent* owner);

    TLabel* Label1 = nullptr;   // "Mean"
    TLabel* Label2 = nullptr;   // the mean
    TLabel* Label12 = nullptr;  // "Standard deviation"
    TLabel* Label3 = nullptr;   // the standard deviation
    TLabel* Label11 = nullptr;  // "Uncertainty"
    TLabel* Label4 = nullptr;   // the standard uncertainty of the mean
    TGroupBox* GroupBox2 = nullptr;
    TLabel* Label6 = nullptr;   // mean with the expanded uncertainty
    TGroupBox* GroupBox3 = nullptr;
    TLabel* Label7 = nullptr;
    TEdit* Edit4 = nullptr;     // coverage factor
    TLabel* Label8 = nullptr;
    TEdit* Edit1 = nullptr;     // intervals
    TLabel* Label9 = nullptr;
    TEdit* Edit2 = nullptr;     // Min
    TLabel* Label10 = nullptr;
    TEdit* Edit3 = nullptr;     // Max
    TButton* Button3 = nullptr; // "Auto Min Max"
    TCheckBox* OnMean = nullptr;
    TCheckBox* Pause = nullptr;
    TButton* Button1 = nullptr;  // "Refresh "
    TButton* Button2 = nullptr;  // "Reset"
    TButton* Button26 = nullptr; // "HELP"
    TButton* Button4 = nullptr;  // "UnZoom"
    TButton* Button5 = nullptr;  // "Screenshot"
    TProgressBar* ProgressBar1 = nullptr;
    TGroupBox* GroupBox1 = nullptr;
    TChart* Chart1 = nullptr;
    // The histogram as bars or as points; the point series comes first in
    // the chart's list (chart files keep that order).
    TBarSeries* Series1 = nullptr;
    TPointSeries* Series2 = nullptr;
    TPanel* IstoPoint = nullptr;

    TMainMenu* MainMenu1 = nullptr;
    TMenuItem* Option1 = nullptr;
    TMenuItem* Points1 = nullptr;
    TMenuItem* Auto1 = nullptr;
    TMenuItem* File1 = nullptr;
    TMenuItem* Print1 = nullptr;
    TMenuItem* Save1 = nullptr;
    TMenuItem* Open1 = nullptr;
    TMenuItem* Help1 = nullptr;

protected:
    virtual void Edit1Change(TObject* /*Sender*/) {}
    virtual void Edit2Change(TObject* /*Sender*/) {}
    virtual void Edit3Change(TObject* /*Sender*/) {}
    virtual void Edit4Change(TObject* /*Sender*/) {}
    virtual void Edit1KeyPress(TObject* /*Sender*/, char& /*Key*/) {}
    virtual void Edit2KeyPress(TObject* /*Sender*/, char& /*Key*/) {}
    virtual void Edit3KeyPress(TObject* /*Sender*/, char& /*Key*/) {}
    virtual void Edit4KeyPress(TObject* /*Sender*/, char& /*Key*/) {}
    virtual void Button1Click(TObject* /*Sender*/) {}
    virtual void Button2Click(TObject* /*Sender*/) {}
    virtual void Button3Click(TObject* /*Sender*/) {}
    virtual void Button4Click(TObject* /*Sender*/) {}
    virtual void Button5Click(TObject* /*Sender*/) {}
    virtual void Button26Click(TObject* /*Sender*/) {}
    virtual void PauseClick(TObject* /*Sender*/) {}
    virtual void Points1Click(TObject* /*Sender*/) {}
    virtual void Auto1Click(TObject* /*Sender*/) {}
    virtual void Print1Click(TObject* /*Sender*/) {}
    virtual void Save1Click(TObject* /*Sender*/) {}
    virtual void Open1Click(TObject* /*Sender*/) {}
    virtual void Help1Click(TObject* /*Sender*/) {}
    virtual void FormClose(TObject* /*Sender*/, TCloseAction& /*Action*/) {}

private:
    void BindEvents();
};
