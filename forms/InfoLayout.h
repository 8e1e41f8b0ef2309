#pragma once
// Layout of the information window: a two-column list of the main settings
// (titles "Option" and "Value") and an OK button. The layout gives each row
// as "key=" (the value column starts empty).
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/ValEdit.h"

class TInfoFormLayout : public TForm {
public:
    explicit TInfoFormLayout(TComponent* owner);

    TValueListEditor* List = nullptr;
    TButton* Button1 = nullptr;

protected:
    virtual void Button1Click(TObject* /*Sender*/) {}

private:
    void BindEvents();
};
