#pragma once
// Layout of the splash window: a sky-blue panel with the product name and
// version lines, pictures, a contact line, a hidden bottom info line and the
// progress window's bar turned into a hidden marquee bar.
#include "forms/ProgressLayout.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

class TPresentationLayout : public TForm2Layout {
public:
    explicit TPresentationLayout(TComponent* owner);

    TPanel* Panel1 = nullptr;
    TImage* ProgramIcon = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Version = nullptr;
    TLabel* Prima = nullptr;
    TLabel* Seconda = nullptr;
    TLabel* Terza = nullptr;
    TImage* Image2 = nullptr;
    TImage* Image3 = nullptr;
    TImage* Image4 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* QuickInfo = nullptr;

protected:
    virtual void FormShow(TObject* /*Sender*/) {}
    virtual void FormMouseDown(TObject* /*Sender*/, TMouseButton /*Button*/, TShiftState /*Shift*/, int /*X*/,
                               int /*Y*/) {}

private:
    void BindEvents();
};
