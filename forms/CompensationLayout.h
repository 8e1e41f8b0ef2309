#pragma once
// Layout of the compensation editor "Spectrum Compensation (2.1)": per
// channel the enable box, the standard weighting, the .cmp file and its
// clearing; the shown channel, its curve type, the preview chart and the
// point editor (shown in the taller form).
#include "vcl/Buttons.h"
#include "vcl/Chart.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/ValEdit.h"

class TSCompLayout : public TForm {
public:
    explicit TSCompLayout(TComponent* owner);

    // The form's height without and with the point editor.
    static constexpr int ShortHeight = 314;
    static constexpr int TallHeight = 578;

    TCheckBox* CheckBox4 = nullptr;  // left
    TCheckBox* CheckBox1 = nullptr;  // right
    TRadioGroup* PesoL = nullptr;
    TRadioGroup* PesoR = nullptr;
    TButton* Button1 = nullptr;   // "Select left"
    TButton* Button2 = nullptr;   // "Select right"
    TEdit* Edit1 = nullptr;       // left file
    TEdit* Edit2 = nullptr;       // right file
    TButton* Button10 = nullptr;  // "Clear left"
    TButton* Button11 = nullptr;  // "Clear right"
    TButton* Button8 = nullptr;   // "Save"
    TSpeedButton* SpeedButton1 = nullptr;  // "Edit"
    TButton* Button3 = nullptr;   // "Ok"
    TButton* Button5 = nullptr;   // "Cancel"
    TButton* Button4 = nullptr;   // "Apply changes"
    TButton* Button12 = nullptr;  // "Help"
    TPanel* PanelEdit = nullptr;  // the preview and the point editor
    TChart* Chart1 = nullptr;
    TFastLineSeries* Series1 = nullptr;  // left curve
    TFastLineSeries* Series2 = nullptr;  // right curve
    TValueListEditor* ValueListEditor1 = nullptr;
    TValueListEditor* ValueListEditor2 = nullptr;
    TEdit* Edit3 = nullptr;  // frequency of the point to add or delete
    TEdit* Edit4 = nullptr;  // its level
    TButton* Button6 = nullptr;  // "Add ->"
    TButton* Button7 = nullptr;  // "<- Del"
    TRadioGroup* RadioGroup2 = nullptr;  // "Channel"
    TComboBox* Spline = nullptr;
    TCheckBox* CheckBox2 = nullptr;  // "Autoscale"
    TCheckBox* CheckBox3 = nullptr;  // "Linear"
    TEdit* Edit5 = nullptr;    // hidden test controls of the spline ends
    TEdit* Edit6 = nullptr;
    TButton* Button9 = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;
    TSaveDialog* SaveDialog1 = nullptr;

protected:
    virtual void CheckBox4Click(TObject*) {}
    virtual void CheckBox1Click(TObject*) {}
    virtual void PesoLClick(TObject*) {}
    virtual void PesoRClick(TObject*) {}
    virtual void Button1Click(TObject*) {}
    virtual void Button2Click(TObject*) {}
    virtual void Button10Click(TObject*) {}
    virtual void Button11Click(TObject*) {}
    virtual void Button8Click(TObject*) {}
    virtual void SpeedButton1Click(TObject*) {}
    virtual void RadioGroup2Click(TObject*) {}
    virtual void SplineChange(TObject*) {}
    virtual void Button6Click(TObject*) {}
    virtual void Button7Click(TObject*) {}
    virtual void PointKeyPress(TObject*, char&) {}
    virtual void CheckBox2Click(TObject*) {}
    virtual void CheckBox3Click(TObject*) {}
    virtual void Button9Click(TObject*) {}
    virtual void Button4Click(TObject*) {}
    virtual void Button3Click(TObject*) {}
    virtual void Button5Click(TObject*) {}
    virtual void Button12Click(TObject*) {}
    virtual void ValueListEditor1Click(TObject*) {}

private:
    void BindEvents();
};
