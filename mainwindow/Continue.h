#pragma once
// The prompt of a long sampling-rate scan. Its buttons act on the main
// window's scan state (stop flag and prompt timer).
#include "forms/ContinueLayout.h"

class TContinueForm : public TContinueFormLayout {
public:
    explicit TContinueForm(TComponent* owner) : TContinueFormLayout(owner) {}

    // "Yes": the scan goes on and the prompt comes back 10 s later.
    void Button1Click(TObject* Sender) override;
    // "Stop the process": the scan ends at its next accepted rate.
    void Button2Click(TObject* Sender) override;
};

extern TContinueForm* ContinueForm;
