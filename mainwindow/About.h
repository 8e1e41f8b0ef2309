#pragma once
// The about box, with its width toggle and the splash-screen button.
#include "forms/AboutLayout.h"

class TPresentation;

class TAboutBox : public TAboutBoxLayout {
public:
    explicit TAboutBox(TComponent* owner);

    TPresentation* SplashWindow = nullptr;  // owned; null while no splash is open

protected:
    void FormCreate(TObject* Sender) override;
    void OKButtonClick(TObject* Sender) override;
    void Button1Click(TObject* Sender) override;
    void Button2Click(TObject* Sender) override;
    void FormMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Panel1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    void CloseSplash();
    int FNarrowWidth = 307;
};

extern TAboutBox* AboutBox;
