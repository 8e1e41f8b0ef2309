#pragma once
// Layout of the information window: a two-column list of the main settings
// ("Option", "Value") and an OK button. Each row is held as "key=value";
// the layout gives the keys with an empty value.
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TInfoFormLayout : public TForm {
public:
    explicit TInfoFormLayout(TComponent* owner);

    TLabel* OptionTitle = nullptr;
    TLabel* ValueTitle = nullptr;
    TListBox* List = nullptr;
    TButton* Button1 = nullptr;

protected:
    virtual void Button1Click(TObject* /*Sender*/) {}

private:
    void BindEvents();
};
