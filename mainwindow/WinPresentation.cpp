#include "mainwindow/WinPresentation.h"

TPresentation::TPresentation(TComponent* owner) : TProgressWindow<TPresentationLayout>(owner)
{
    // The version lines are composed when the window is made.
    Version->SetCaption("Version 2011");
    Prima->SetCaption("Two-channel oscilloscope and spectrum analyser");
    Seconda->SetCaption("Waveform generator and measuring instruments");
    Terza->SetCaption("Impedance meter and captured-data viewers");
}

void TPresentation::ShowQuickInfo()
{
    QuickInfo->SetAlignment(taCenter);
    QuickInfo->SetVisible(true);
}

void TPresentation::FormShow(TObject* /*Sender*/) {}

void TPresentation::FormMouseDown(TObject* /*Sender*/, TMouseButton /*Button*/, TShiftState /*Shift*/, int /*X*/,
                                  int /*Y*/)
{
    // While a test shows its progress the splash stays; otherwise a click
    // dismisses it.
    if (!ProgressBar1->Visible())
        SetVisible(false);
}
