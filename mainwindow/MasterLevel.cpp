// The master output level: the device volume of the chosen output, its two
// sliders (the THD page's and the tool bar's), its edit, and the level
// sliders of the generator and the impedance meter that follow it.
#include <algorithm>
#include <cstdint>

#include "engine/Editcheck.h"
#include "impedance/RLCmeter1.h"
#include "generator/GenFun.h"
#include "mainwindow/Scope.h"
#include "vcl/Math.h"
#include "vcl/SysUtils.h"

namespace {

// The volume calls take the device's identifier; the default output is the
// wave mapper (-1).
HWAVEOUT OutputDeviceId(std::int32_t outputDevice)
{
    return reinterpret_cast<HWAVEOUT>(static_cast<UINT_PTR>(static_cast<UINT>(outputDevice - 1)));
}

}  // namespace

void TForm1::SetOutputVolume(extended x)
{
    const std::int32_t v = TruncSat<std::int32_t>(std::clamp(x, 0.0L, 65535.0L));
    LastOutputVolume = v;
    waveOutSetVolume(OutputDeviceId(OutputDevice), DWORD(v) + DWORD(v) * 65536u);
}

void TForm1::ApplyWaitingOutputVolume()
{
    if (!OutputVolumeWaits)
        return;
    // As at the start: the controls are off for a device whose volume
    // cannot be read. The level set meanwhile has reached it.
    DWORD volume = 0;
    EnableOutputVolumeControls(waveOutGetVolume(OutputDeviceId(OutputDevice), &volume) == MMSYSERR_NOERROR);
    OutputVolumeWaits = false;
}

void TForm1::EnableOutputVolumeControls(bool readable)
{
    OutVolume->SetEnabled(readable);
    if (Impedance1) {
        Impedance1->TrackBar1->SetEnabled(readable);
        Impedance1->Button3->SetEnabled(readable);
    }
}

std::int32_t TForm1::GetOutputVolume()
{
    DWORD volume = 0;
    // A volume that cannot be read is not silence: the last one set stands.
    if (waveOutGetVolume(OutputDeviceId(OutputDevice), &volume) != MMSYSERR_NOERROR)
        return LastOutputVolume;
    return std::int32_t(volume >> 16);
}

void TForm1::MoveMasterLevelCompanions()
{
    if (OsFamily == 2 && !GeneratorLevelGuard && GenFun)
        GenFun->TrackBar7->SetPosition(GenFun->TrackBar7->Max() - VolumeOut->Position() * 65535 / 100);
    if (Impedance1 && Impedance1->TrackBar1)
        Impedance1->TrackBar1->SetPosition(Impedance1->TrackBar1->Max() - OutVolume->Position());
}

void TForm1::SetMasterOutputLevel(extended x)
{
    VolumeGuard = true;
    OutVolume->SetPosition(TruncSat<int>(x * (1.0L / 65535) * 100));
    VolumeOut->SetPosition(OutVolume->Position());
    // The generator's slider sets the device volume in whole percent as it
    // moves: the exact level goes last.
    MoveMasterLevelCompanions();
    SetOutputVolume(x);
    VolumeGuard = false;
}

void TForm1::OutVolumeChange(TObject* /*Sender*/)
{
    if (VolumeGuard)
        return;
    VolumeGuard = true;
    VolumeOut->SetPosition(OutVolume->Position());
    MoveMasterLevelCompanions();
    SetOutputVolume(OutVolume->Position() * 65535 * 0.01L);
    OutLev->SetText(IntToStr(OutVolume->Position()));
    VolumeGuard = false;
}

// The tool bar's slider follows the page's, unless the master level is
// moving both.
void TForm1::VolumeOutChange(TObject* /*Sender*/)
{
    if (!VolumeGuard)
        OutVolume->SetPosition(VolumeOut->Position());
}

void TForm1::OutLevKeyPress(TObject* /*Sender*/, char& Key)
{
    KeyFilterFloat(Key);
    if (Key != '\r')
        return;
    const String typed = OutLev->Text();
    const extended v = TextToFloatChecked(typed, -1, 0, 100, true, Handle());
    if (v < 0)
        return;
    OutVolume->SetPosition(TruncSat<int>(v));
    VolumeOut->SetPosition(OutVolume->Position());
    // A fractional percentage reaches the device.
    SetOutputVolume(TruncSat<std::int32_t>(v * 65535 * 0.01L));
    OutLev->SetText(typed);
}
