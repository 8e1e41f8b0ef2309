#pragma once
// Layout of the detached spectrum window: a tool strip with the spectrum's
// most used controls, and the spectrum picture with its level scale on the
// right and its frequency axis (and, in the zoomed modes, the scroll bar)
// below.

#include "forms/DetachedWindowLayout.h"
#include "vcl/Buttons.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

class TWSpectrumLayout : public TDetachedWindowLayout {
public:
    explicit TWSpectrumLayout(TComponent* owner);

    // Shows or hides the scroll strip under the frequency axis; the bottom
    // strip is as high as what it shows.
    void ShowScrollStrip(bool shown);

    // Tool strip.
    TPanel* Panel3 = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    TSpeedButton* SpeedButton2 = nullptr;
    TLabel* Label4 = nullptr;  // "Avg="
    TComboBox* ComboBox1 = nullptr;
    TCheckBox* CheckBox2 = nullptr;
    TCheckBox* CheckBox1 = nullptr;
    TCheckBox* CheckBox3 = nullptr;
    TSpeedButton* SpeedButton3 = nullptr;
    TButton* Button1 = nullptr;
    TGroupBox* GroupBox1 = nullptr;  // "Zoom"
    TUpDown* UpDown1 = nullptr;
    TLabel* Label2 = nullptr;
    TGroupBox* GroupBox2 = nullptr;  // "Start"
    TUpDown* UpDown2 = nullptr;
    TLabel* Label3 = nullptr;

    // The spectrum area.
    TPanel* Panel9 = nullptr;
    TPanel* Panel5 = nullptr;  // bottom: frequency axis and scroll strip
    TPanel* Panel6 = nullptr;
    TPaintBox* PaintBox2 = nullptr;
    TPanel* Panel1 = nullptr;  // scroll strip, shown in the zoomed X-axis modes
    TTrackBar* TrackBar15 = nullptr;
    TPaintBox* PaintBox1 = nullptr;  // level scale
    TPanel* Panel7 = nullptr;
    TPaintBox* Panel2 = nullptr;  // the spectrum picture
    TLabel* Label54 = nullptr;    // cursor readout, shown while the cursor is

    TMenuItem* akeSpectrunscreenshot1 = nullptr;
    TMenuItem* AutoscaleSpectrum1 = nullptr;

protected:
    virtual void SpeedButton1Click(TObject* /*Sender*/) {}
    virtual void SpeedButton2Click(TObject* /*Sender*/) {}
    virtual void SpeedButton3Click(TObject* /*Sender*/) {}
    virtual void Button1Click(TObject* /*Sender*/) {}
    virtual void ComboBox1Change(TObject* /*Sender*/) {}
    virtual void CheckBox1Click(TObject* /*Sender*/) {}
    virtual void CheckBox2Click(TObject* /*Sender*/) {}
    virtual void CheckBox3Click(TObject* /*Sender*/) {}
    virtual void UpDown1Click(TObject* /*Sender*/, TUDBtnType /*Button*/) {}
    virtual void UpDown2Click(TObject* /*Sender*/, TUDBtnType /*Button*/) {}
    virtual void TrackBar15Change(TObject* /*Sender*/) {}
    virtual void PaintBox1Paint(TObject* /*Sender*/) {}
    virtual void PaintBox2Paint(TObject* /*Sender*/) {}
    virtual void Panel2Paint(TObject* /*Sender*/) {}
    virtual void Panel7Resize(TObject* /*Sender*/) {}
    virtual void Panel2MouseDown(TObject* /*Sender*/, TMouseButton /*Button*/, TShiftState /*Shift*/, int /*X*/,
                                 int /*Y*/) {}
    virtual void Panel2MouseMove(TObject* /*Sender*/, TShiftState /*Shift*/, int /*X*/, int /*Y*/) {}
    virtual void Panel5MouseMove(TObject* /*Sender*/, TShiftState /*Shift*/, int /*X*/, int /*Y*/) {}
    virtual void akeSpectrunscreenshot1Click(TObject* /*Sender*/) {}
    virtual void AutoscaleSpectrum1Click(TObject* /*Sender*/) {}

private:
    void BindEvents();
};
