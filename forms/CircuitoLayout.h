#pragma once
// Layout of the schematic window: the picture of the example test circuit
// filling the client area, and the menu "File" with "Print" and "Close".
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

class TCircuitoLayout : public TForm {
public:
    explicit TCircuitoLayout(TComponent* owner);
    ~TCircuitoLayout() override;

    TPanel* MenuStrip = nullptr;  // under the menu bar
    TPaintBox* Image1 = nullptr;  // the schematic, stretched to the rest of the client area
    TMainMenu* MainMenu1 = nullptr;
    TMenuItem* F1 = nullptr;  // "File"
    TMenuItem* Print1 = nullptr;
    TMenuItem* Close1 = nullptr;
    TPrintDialog* PrintDialog1 = nullptr;  // not used

protected:
    virtual void FormClose(TObject* /*Sender*/, TCloseAction& /*Action*/) {}
    virtual void Image1Paint(TObject* /*Sender*/) {}
    virtual void Print1Click(TObject* /*Sender*/) {}
    virtual void Close1Click(TObject* /*Sender*/) {}

private:
    void BindEvents();
};
