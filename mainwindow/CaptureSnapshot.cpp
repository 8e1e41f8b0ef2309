/*
 * Fills one shared snapshot field by field, from the main form first, then from the settings
 * window.
 */
#include "mainwindow/CaptureSnapshot.h"

#include "mainwindow/Scope.h"
#include "settings/Settings.h"

CaptureSettingsSnapshot& LiveCaptureSettings()
{
    static CaptureSettingsSnapshot snapshot;
    return snapshot;
}

void RefreshCaptureSettings(const TForm1& form, CaptureSettingsSnapshot& s)
{
    s.ChannelMode.store(form.ChannelMode);
    s.BufferTimeMs.store(form.BufferTimeMs);
    // A null checkbox counts as not inverted.
    s.InvertedA.store(form.LeftInverted && form.LeftInverted->Checked());
    s.InvertedB.store(form.RightInverted && form.RightInverted->Checked());
    // Without a settings window, the fields below keep their previous values.
    if (!Setting)
        return;
    s.MonteCarlo.store(Setting->MonteCarlo->Checked());
    // Only list index 0 sets this flag; index 2, for example, stores false.
    s.NoFilterA.store(Setting->FiltA->ItemIndex() == 0);
    s.NoFilterB.store(Setting->FiltB->ItemIndex() == 0);
    s.HalfWaveA.store(Setting->DiodeL->Checked());
    s.HalfWaveB.store(Setting->DiodeR->Checked());
    s.DcRemovalA.store(Setting->DCremovalL->Checked());
    s.DcRemovalB.store(Setting->DCremovalR->Checked());
}
