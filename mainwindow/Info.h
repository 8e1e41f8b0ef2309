#pragma once
// The information window: the list of the main settings that the main
// window's UpdateInfo fills.
#include "forms/InfoLayout.h"

class TInfoForm : public TInfoFormLayout {
public:
    explicit TInfoForm(TComponent* owner) : TInfoFormLayout(owner) {}

protected:
    void Button1Click(TObject* /*Sender*/) override { Close(); }
};

extern TInfoForm* InfoForm;
