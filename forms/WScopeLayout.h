#pragma once
// Layout of the detached scope window: a tool strip with the most used scope
// controls of both channels (wrapped into rows in a narrow window), and the
// scope picture between the two channel rulers, with the time-window strip
// below it.
#include "forms/DetachedWindowLayout.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

class TWScopeLayout : public TDetachedWindowLayout {
public:
    explicit TWScopeLayout(TComponent* owner);

    // Tool strip.
    TPanel* Panel3 = nullptr;
    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;
    TPanel* Panel4 = nullptr;  // channel A's group
    TCheckBox* CheckBox2 = nullptr;
    TLabel* Label4 = nullptr;
    TUpDown* UpDown3 = nullptr;
    TLabel* Label8 = nullptr;
    TUpDown* UpDown2 = nullptr;
    TPanel* Panel5 = nullptr;  // channel B's group
    TCheckBox* CheckBox1 = nullptr;
    TLabel* Label5 = nullptr;
    TUpDown* UpDown4 = nullptr;
    TLabel* Label9 = nullptr;
    TUpDown* UpDown1 = nullptr;

    // The scope area.
    TPanel* PanelScope = nullptr;
    TPanel* Panel2 = nullptr;  // bottom strip: time window, position, cursor value
    TLabel* Label40 = nullptr;
    TTrackBar* TrackBar4 = nullptr;
    TLabel* Label56 = nullptr;
    TPanel* PanelBottomMainScope = nullptr;  // XY mode: channel B's horizontal ruler
    TPaintBox* PaintBox3 = nullptr;
    TPanel* PanelLeft = nullptr;  // channel B's ruler
    TProgressBar* ProgressBar2 = nullptr;
    TPaintBox* PaintBox2 = nullptr;
    TPanel* PanelRight = nullptr;  // channel A's ruler
    TPaintBox* PaintBox1 = nullptr;
    TProgressBar* ProgressBar1 = nullptr;
    TPanel* Panel6 = nullptr;
    TLabel* Label6 = nullptr;
    TLabel* Label7 = nullptr;
    TPaintBox* Panel1 = nullptr;  // the scope picture

    TMenuItem* OptimalRatio11 = nullptr;
    TMenuItem* akeScopescreenshot1 = nullptr;

protected:
    virtual void Button1Click(TObject* /*Sender*/) {}
    virtual void Button2Click(TObject* /*Sender*/) {}
    virtual void CheckBox2Click(TObject* /*Sender*/) {}
    virtual void CheckBox1Click(TObject* /*Sender*/) {}
    virtual void UpDown3Click(TObject* /*Sender*/, TUDBtnType /*Button*/) {}
    virtual void UpDown4Click(TObject* /*Sender*/, TUDBtnType /*Button*/) {}
    virtual void UpDown2Click(TObject* /*Sender*/, TUDBtnType /*Button*/) {}
    virtual void UpDown1Click(TObject* /*Sender*/, TUDBtnType /*Button*/) {}
    virtual void TrackBar4Change(TObject* /*Sender*/) {}
    virtual void PaintBox1Paint(TObject* /*Sender*/) {}
    virtual void PaintBox2Paint(TObject* /*Sender*/) {}
    virtual void PaintBox3Paint(TObject* /*Sender*/) {}
    virtual void Panel1Paint(TObject* /*Sender*/) {}
    virtual void Panel1Resize(TObject* /*Sender*/) {}
    virtual void Panel1MouseDown(TObject* /*Sender*/, TMouseButton /*Button*/, TShiftState /*Shift*/, int /*X*/,
                                 int /*Y*/) {}
    virtual void Panel1MouseMove(TObject* /*Sender*/, TShiftState /*Shift*/, int /*X*/, int /*Y*/) {}
    virtual void OptimalRatio11Click(TObject* /*Sender*/) {}
    virtual void akeScopescreenshot1Click(TObject* /*Sender*/) {}

private:
    void BindEvents();
};
