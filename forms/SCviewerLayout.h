#pragma once
// Layout of the screen-shot viewer: the picture filling the window under the
// menus "File", "Option" and "Edit".
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

class TSCviewerLayout : public TForm {
public:
    explicit TSCviewerLayout(TComponent* owner);

    TMainMenu* MainMenu1 = nullptr;
    TMenuItem* File1 = nullptr;
    TMenuItem* Open1 = nullptr;
    TMenuItem* Save1 = nullptr;
    TMenuItem* Option1 = nullptr;
    TMenuItem* Fittowindow1 = nullptr;
    TMenuItem* Edit1 = nullptr;
    TMenuItem* SavetoClipboard1 = nullptr;
    TPanel* MenuStrip = nullptr;
    TImage* Image1 = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;
    TSaveDialog* SaveDialog1 = nullptr;

protected:
    virtual void Open1Click(TObject*) {}
    virtual void Save1Click(TObject*) {}
    virtual void Fittowindow1Click(TObject*) {}
    virtual void SavetoClipboard1Click(TObject*) {}
};
