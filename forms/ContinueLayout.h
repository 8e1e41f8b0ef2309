#pragma once
// Layout of the prompt shown while the sampling-rate scan of a sound device
// runs long: go on, or stop the scan.
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TContinueFormLayout : public TForm {
public:
    explicit TContinueFormLayout(TComponent* owner);

    TLabel* Label1 = nullptr;
    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;

protected:
    virtual void Button1Click(TObject* /*Sender*/) {}
    virtual void Button2Click(TObject* /*Sender*/) {}

private:
    void BindEvents();
};
