#pragma once
// Layout of the help viewer: a read-only rich-text box above a bottom strip
// with "Ok" and "Stay on top".
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/RichEdit.h"
#include "vcl/StdCtrls.h"

class TQuickHelpLayout : public TForm {
public:
    explicit TQuickHelpLayout(TComponent* owner);

    TRichEdit* Help = nullptr;
    TPanel* Panel1 = nullptr;
    TButton* Ok = nullptr;
    TCheckBox* Sot = nullptr;

protected:
    virtual void OkClick(TObject* /*Sender*/) {}
    virtual void SotClick(TObject* /*Sender*/) {}
    virtual void FormClose(TObject* /*Sender*/, TCloseAction& /*Action*/) {}

private:
    void BindEvents();
};
