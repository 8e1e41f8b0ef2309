#pragma once
// Layout of the first-run device dialog: an explanation, an input-device
// and an output-device list, and "Continue".
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TSelBoardLayout : public TForm {
public:
    explicit TSelBoardLayout(TComponent* owner);

    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TComboBox* ComboBox1 = nullptr;
    TLabel* Label3 = nullptr;
    TComboBox* ComboBox2 = nullptr;
    TButton* Button1 = nullptr;

protected:
    virtual void Button1Click(TObject* /*Sender*/) {}

private:
    void BindEvents();
};
