/*
 * Fills in the about box, switches it between a narrow and a wide layout, and shows the splash
 * window on request. The splash is created on first use and its pointer kept in the box;
 * CloseSplash destroys it, called by the same button or by a mouse press on the form or its panel.
 * OK only hides the box, so its width and an open splash remain.
 */
#include "mainwindow/About.h"

#include "mainwindow/WinPresentation.h"

TAboutBox* AboutBox = nullptr;

namespace {

constexpr int WideWidth = 699;

}  // namespace

TAboutBox::TAboutBox(TComponent* owner) : TAboutBoxLayout(owner) {}

void TAboutBox::FormCreate(TObject* /*Sender*/)
{
    Label3->SetCaption("Korvelle developers' workshop");
    WebAddress->SetCaption("file:Help/MainWindow.rtf");
    Comments->SetCaption(String("Korvelle vers. ") + "2011");
}

void TAboutBox::OKButtonClick(TObject* /*Sender*/) { SetVisible(false); }

void TAboutBox::Button1Click(TObject* /*Sender*/)
{
    // Narrowing returns to the width the box had before it was widened.
    if (Width() == WideWidth) {
        SetWidth(FNarrowWidth);
        Button1->SetCaption(">>");
    } else {
        FNarrowWidth = Width();
        SetWidth(WideWidth);
        Button1->SetCaption("<<");
    }
}

void TAboutBox::Button2Click(TObject* /*Sender*/)
{
    if (!SplashWindow) {
        SplashWindow = NewForm<TPresentation>(this);
        SplashWindow->HideProgressBar();
        SplashWindow->SetCaptionText("");
        SplashWindow->ShowSplash();
    } else if (SplashWindow->Visible()) {
        CloseSplash();
    } else {
        SplashWindow->ShowSplash();
    }
}

void TAboutBox::CloseSplash()
{
    if (!SplashWindow)
        return;
    SplashWindow->SetVisible(false);
    delete SplashWindow;
    // Cleared because Button2Click takes a null pointer as the sign to build a new window; a stale
    // one would lead it into the deleted object.
    SplashWindow = nullptr;
}

void TAboutBox::FormMouseDown(TObject* /*Sender*/, TMouseButton /*Button*/, TShiftState /*Shift*/, int /*X*/,
                              int /*Y*/)
{
    CloseSplash();
}

void TAboutBox::Panel1MouseDown(TObject* /*Sender*/, TMouseButton /*Button*/, TShiftState /*Shift*/, int /*X*/,
                                int /*Y*/)
{
    CloseSplash();
}
