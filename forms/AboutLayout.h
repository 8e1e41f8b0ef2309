#pragma once
// Layout of the about box: a narrow left panel with the program's icon and
// its product, version, contact and web lines, and a right panel of notes
// that shows only when the box is widened.
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TAboutBoxLayout : public TForm {
public:
    explicit TAboutBoxLayout(TComponent* owner);

    TPanel* Panel1 = nullptr;
    TImage* ProgramIcon = nullptr;
    TLabel* ProductName = nullptr;
    TLabel* Comments = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* WebAddress = nullptr;
    TButton* OKButton = nullptr;
    TButton* Button1 = nullptr;
    TButton* ColorButton1 = nullptr;
    TPanel* Panel2 = nullptr;
    TMemo* Memo1 = nullptr;

protected:
    virtual void FormCreate(TObject* /*Sender*/) {}
    virtual void OKButtonClick(TObject* /*Sender*/) {}
    virtual void Button1Click(TObject* /*Sender*/) {}
    virtual void Button2Click(TObject* /*Sender*/) {}
    virtual void FormMouseDown(TObject* /*Sender*/, TMouseButton /*Button*/, TShiftState /*Shift*/, int /*X*/,
                               int /*Y*/) {}
    virtual void Panel1MouseDown(TObject* /*Sender*/, TMouseButton /*Button*/, TShiftState /*Shift*/, int /*X*/,
                                 int /*Y*/) {}

private:
    void BindEvents();
};
