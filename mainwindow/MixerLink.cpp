// What the mixer operations reach the default device through: the running
// capture's device, the playing generator's, or a device opened for the
// moment in the chosen sampling rate and sample format.
#include "engine/Mixercontrol.h"
#include "engine/Recorder.h"
#include "generator/GenFun.h"
#include "mainwindow/Scope.h"
#include "settings/Settings.h"

void TForm1::LinkMixerDefaults()
{
    MixerDefaultDevices devices;
    devices.runningCapture = [this]() -> HWAVEIN {
        return InputRecorder && InputRecorder->Running ? InputRecorder->Device.Handle : nullptr;
    };
    devices.playingGenerator = []() -> HWAVEOUT {
        if (!GenFun || !GenFun->IsGenerating())
            return nullptr;
        return GenFun->WaveOutHandle ? GenFun->WaveOutHandle : GenFun->GetLoopDevice();
    };
    devices.samplingRate = [this] { return DWORD(SamplingRate > 0 ? SamplingRate : 44100); };
    devices.bitsPerSample = [] {
        const int bits = SelectedBits();
        return bits == 0 ? 16 : bits;
    };
    SetMixerDefaultDevices(std::move(devices));
}
