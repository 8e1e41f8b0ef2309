#pragma once
// Layout of the point editor: the information lines about a clicked chart
// point, a field for a new Y value, "Ok", "Apply" and "Delete".
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TEditPointLayout : public TForm {
public:
    explicit TEditPointLayout(TComponent* owner);

    TMemo* Memo1 = nullptr;
    TEdit* Edit1 = nullptr;
    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;
    TButton* Button3 = nullptr;

protected:
    virtual void Edit1Change(TObject*) {}
    virtual void Edit1KeyDown(TObject*, WORD&, TShiftState) {}
    virtual void Edit1KeyPress(TObject*, char&) {}
    virtual void Button1Click(TObject*) {}
    virtual void Button2Click(TObject*) {}
    virtual void Button3Click(TObject*) {}

private:
    void BindEvents();
};
