#pragma once
// Layout of the impedance meter window "ZRLC meter": the large reading with
// its uncertainty, level LED and capture marks and the circuit pictures at
// the top; the test frequency, reference, quantity, units and measuring
// controls beside the six value panels below; the output-level slider at
// the right edge.
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

class TRLCmeterLayout : public TForm {
public:
    explicit TRLCmeterLayout(TComponent* owner);
    ~TRLCmeterLayout() override;

    TPanel* Panel1 = nullptr;  // main reading
    TImage* Image1 = nullptr;  // capacitive series
    TImage* Image2 = nullptr;  // inductive series
    TImage* Image3 = nullptr;  // inductive parallel
    TImage* Image4 = nullptr;  // capacitive parallel
    TPanel* UC = nullptr;
    TPanel* LED = nullptr;
    TPanel* Capt = nullptr;

    TLabel* Label1 = nullptr;  // "Freq.(Hz)"
    TComboBox* ComboBox2 = nullptr;
    TLabel* Label2 = nullptr;  // "Reference (Ohm)"
    TEdit* Edit1 = nullptr;
    TComboBox* ComboBox1 = nullptr;  // range
    TRadioGroup* Measure = nullptr;
    TRadioGroup* Type = nullptr;
    TComboBox* Units = nullptr;
    TComboBox* UnitsC = nullptr;
    TComboBox* UnitsL = nullptr;
    TCheckBox* HC = nullptr;     // "Vect"
    TCheckBox* Serie = nullptr;  // "Ser./par."
    TCheckBox* Filter = nullptr;
    TButton* ViewCapt = nullptr;
    TButton* Button4 = nullptr;  // "Capt. auto"
    TCheckBox* CaptMan = nullptr;
    TRadioGroup* CA = nullptr;
    TCheckBox* easy = nullptr;  // "Circuit"
    TButton* Button2 = nullptr;  // "Zero"
    TLabel* Label9 = nullptr;
    TButton* Button5 = nullptr;  // "Help"
    TCheckBox* Loop = nullptr;
    TCheckBox* Err = nullptr;  // "On top"
    TCheckBox* Hold = nullptr;
    TButton* Button1 = nullptr;  // "Measure"/"Stop"

    TLabel* CapLabel = nullptr;
    TPanel* C = nullptr;
    TLabel* IndLabel = nullptr;
    TPanel* L = nullptr;
    TLabel* Label7 = nullptr;  // "Real"
    TPanel* RE = nullptr;
    TLabel* Label4 = nullptr;  // "Imaginary"
    TPanel* IM = nullptr;
    TLabel* Label5 = nullptr;  // "Phase"
    TPanel* PHI = nullptr;
    TLabel* Label8 = nullptr;  // "Impedance |Z|"
    TPanel* ZZ = nullptr;

    TLabel* Message = nullptr;
    TPanel* Label10 = nullptr;
    TCheckBox* Mean = nullptr;  // "Uc"
    TCheckBox* Cal = nullptr;   // "Bias"
    TCheckBox* ShowIstogram = nullptr;  // "A"

    TPanel* Panel4 = nullptr;
    TTrackBar* TrackBar1 = nullptr;
    TLabel* Label11 = nullptr;
    TButton* Button3 = nullptr;  // "Auto"

    // Outside the visible area; nothing reads them.
    TEdit* Edit2 = nullptr;
    TEdit* Edit3 = nullptr;
    TEdit* Edit4 = nullptr;
    TEdit* Edit5 = nullptr;  // half the test frequency
    TCheckBox* Auto = nullptr;
    TCheckBox* F90 = nullptr;
    TCheckBox* FF = nullptr;
    TCheckBox* Fase = nullptr;
    TCheckBox* Sincro = nullptr;

    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* Q1 = nullptr;
    TMenuItem* D1 = nullptr;
    TPopupMenu* LMSFOURIER = nullptr;
    TMenuItem* Fourier1 = nullptr;
    TMenuItem* LMS1 = nullptr;
    TPopupMenu* UCmenu = nullptr;
    TMenuItem* StatisticalA1 = nullptr;
    TMenuItem* Instrumental1 = nullptr;
    TMenuItem* Referenceresistor1 = nullptr;
    TTimer* Killer = nullptr;

protected:
    virtual void FormShow(TObject*) {}
    virtual void FormClose(TObject*, TCloseAction&) {}
    virtual void ComboBox1Change(TObject*) {}
    virtual void ComboBox2Change(TObject*) {}
    virtual void UnitsChange(TObject*) {}
    virtual void UnitsCChange(TObject*) {}
    virtual void UnitsLChange(TObject*) {}
    virtual void TypeClick(TObject*) {}
    virtual void MeasureClick(TObject*) {}
    virtual void Edit1KeyPress(TObject*, char&) {}
    virtual void Edit1Change(TObject*) {}
    virtual void FilterClick(TObject*) {}
    virtual void Button1Click(TObject*) {}
    virtual void Button2Click(TObject*) {}
    virtual void Button3Click(TObject*) {}
    virtual void Button4Click(TObject*) {}
    virtual void Button5Click(TObject*) {}
    virtual void CaptManClick(TObject*) {}
    virtual void ViewCaptClick(TObject*) {}
    virtual void HCClick(TObject*) {}
    virtual void easyClick(TObject*) {}
    virtual void ErrClick(TObject*) {}
    virtual void MeanClick(TObject*) {}
    virtual void CalClick(TObject*) {}
    virtual void CAClick(TObject*) {}
    virtual void TrackBar1Change(TObject*) {}
    virtual void Q1Click(TObject*) {}
    virtual void D1Click(TObject*) {}
    virtual void Fourier1Click(TObject*) {}
    virtual void LMS1Click(TObject*) {}
    virtual void PopupMenu1Popup(TObject*) {}

private:
    void BindEvents();
};
