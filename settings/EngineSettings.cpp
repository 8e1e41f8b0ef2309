// The settings window's handlers that drive the two spectrum engines.
#include "settings/Settings.h"

#include "engine/Fft.h"
#include "mainwindow/Scope.h"
#include "vcl/StdCtrls.h"

void TSetting::ComboBox5Change(TObject* /*Sender*/)
{
    if (!Form1 || !Form1->EngineA || !Form1->EngineB)
        return;
    SmoothWindow = ComboBox5->ItemIndex();
    // On the dB scale the levels carry the window's correction in dB, not
    // as a gain.
    Form1->BuildSpectrumWindows();
    Form1->UpdateInfo();
    PlotFilterResponse();
}
