#pragma once
// Layout of the progress window: one progress bar under a caption that the
// caller sets. The splash window's layout builds on it.
#include "vcl/ComCtrls.h"
#include "vcl/Forms.h"

class TForm2Layout : public TForm {
public:
    explicit TForm2Layout(TComponent* owner);

    TProgressBar* ProgressBar1 = nullptr;

protected:
    virtual void FormCreate(TObject* /*Sender*/) {}

    // For layouts that extend this one: runs after their own controls exist.
    void BindProgressEvents();
};
