#pragma once
// Shared by the probes that play the generator on a sound server (not
// tests): the process set up headless with boxes answered by script, the
// ALSA "pulse" output device, and a generator window on it at 48000 Hz,
// 16 bits, a sine of level 20000 on each channel.
#include <QApplication>

#include <cstdio>
#include <cstring>

#include "engine/Global_var.h"
#include "generator/GenData.h"
#include "generator/GenFun.h"
#include "support/ScriptedDialogs.h"
#include "vcl/ProcessSetup.h"
#include "vcl/SysUtils.h"
#include "win/MMSystem.h"

namespace pulse_probe {

// Before the QApplication is made.
inline void PrepareProcess()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    process_setup::PrepareEnvironment();
}

// With the QApplication made: boxes answered by script, the device list
// complete, and the "pulse" output's id; -1 (said on stderr) when there is
// none.
inline int FindPulseOutput()
{
    SetDialogResponder(ScriptedDialogsPtr());
    waveListDevices(120000, nullptr);
    int device = -1;
    for (UINT id = 0; id < waveOutGetNumDevs(); ++id) {
        WAVEOUTCAPSW caps{};
        if (waveOutGetDevCapsW(id, &caps, sizeof caps) == MMSYSERR_NOERROR && std::strcmp(caps.szPname, "pulse") == 0)
            device = static_cast<int>(id);
    }
    if (device < 0)
        std::fprintf(stderr, "no \"pulse\" output device\n");
    return device;
}

// The generator record for a probe, from the defaults: sines of the two
// frequencies, level 20000, phase 0, 16 bits at 48000 Hz, buffers of the
// length and count indices (the defaults' for -1).
inline void SetProbeGenerator(double freqL, double freqR, int bufferIndex = -1, int countIndex = -1)
{
    TGENDATA& d = DatiGeneratore;
    SetGeneratorDefaults(d);
    if (bufferIndex >= 0)
        d.Buff = bufferIndex;
    if (countIndex >= 0)
        d.NumOfBuff = countIndex;
    d.BuffSamples = BufferLengthForIndex(d.Buff);
    d.FreqCampGen = 48000;
    d.BitPerS = 16;
    d.OutDepth16 = true;
    d.WaveFunctL = d.WaveFunctR = WaveSine;
    d.Left = d.Right = true;
    d.FreqA = d.OldFreqA = freqL;
    d.FreqB = d.OldFreqB = freqR;
    d.Phase = 0;
    d.LevelL = d.LevelR = 20000;
    d.FreqChangedA = d.FreqChangedB = false;
    SetSampleFormatBits(16);
}

// A generator window playing on the output device `device`.
inline TGenFun* NewProbeGenerator(int device)
{
    GenHost = GeneratorHost{};
    GenHost.OutputDevice = [device] { return device + 1; };
    TGenFun* window = NewForm<TGenFun>(nullptr);
    window->FreqCamp->SetText(IntToStr(48000));
    window->FreqCampChange(nullptr);
    return window;
}

}  // namespace pulse_probe
