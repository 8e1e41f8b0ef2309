#pragma once
// Layout of the custom waveform tool "Custom functions professional tool
// 1.3 ": twenty harmonic rows on seven pages, the units, the live preview
// with its time division and zoom, and OK, Cancel, Apply.
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TCustomDefLayout : public TForm {
public:
    static constexpr int Rows = 20;

    explicit TCustomDefLayout(TComponent* owner);

    TPageControl* PageControl1 = nullptr;
    TTabSheet* Pages[7] = {};
    // Row N (1 .. 20) at index N - 1; every row control carries N in its tag.
    TPanel* RowPanel[Rows] = {};
    TCheckBox* Enable[Rows] = {};
    TTrackBar* AmplitudeBar[Rows] = {};
    TEdit* AmplitudeEdit[Rows] = {};
    TLabel* Amplitude[Rows] = {};
    TTrackBar* FrequencyBar[Rows] = {};
    TEdit* FrequencyEdit[Rows] = {};
    TLabel* Frequency[Rows] = {};
    TTrackBar* PhaseBar[Rows] = {};
    TEdit* PhaseEdit[Rows] = {};
    TLabel* Phase[Rows] = {};
    TGroupBox* Modulation[Rows] = {};
    TComboBox* ComboBox[Rows] = {};

    TRadioGroup* Ampli = nullptr;   // "dB", "Percent full scale"
    TRadioGroup* DegRad = nullptr;  // "degree", "rad"
    TPaintBox* WavePaint = nullptr;
    TLabel* Clip = nullptr;         // "Clipping"
    TTrackBar* TIMED = nullptr;     // time division
    TTrackBar* Zoom = nullptr;      // 1 .. 255
    TLabel* Label1 = nullptr;       // "Time division"
    TButton* Button1 = nullptr;     // "OK"
    TButton* Button2 = nullptr;     // "Cancel"
    TButton* Button3 = nullptr;     // "Apply"

protected:
    virtual void Enable1Click(TObject* /*Sender*/) {}
    virtual void AmplitudeBar1Change(TObject* /*Sender*/) {}
    virtual void FrequencyBar1Change(TObject* /*Sender*/) {}
    virtual void PhaseBar1Change(TObject* /*Sender*/) {}
    virtual void AmplitudeEdit1Change(TObject* /*Sender*/) {}
    virtual void FrequencyEdit1Change(TObject* /*Sender*/) {}
    virtual void PhaseEdit1Change(TObject* /*Sender*/) {}
    virtual void RowEditKeyPress(TObject* /*Sender*/, char& /*Key*/) {}
    virtual void ComboBox1Change(TObject* /*Sender*/) {}
    virtual void AmpliClick(TObject* /*Sender*/) {}
    virtual void DegRadClick(TObject* /*Sender*/) {}
    virtual void TIMEDChange(TObject* /*Sender*/) {}
    virtual void ZoomChange(TObject* /*Sender*/) {}
    virtual void WavePaintPaint(TObject* /*Sender*/) {}
    virtual void Button1Click(TObject* /*Sender*/) {}
    virtual void Button2Click(TObject* /*Sender*/) {}
    virtual void Button3Click(TObject* /*Sender*/) {}
    virtual void PageControl1Change(TObject* /*Sender*/) {}
    virtual void FormClose(TObject* /*Sender*/, TCloseAction& /*Action*/) {}

private:
    void BindEvents();
};
