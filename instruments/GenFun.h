#pragma once
// The generator window as the THD page and the master output level use it:
// its loop playback of a test tone, the acquisition controls the THD page
// locks during a measurement and its vertical level slider. This is the
// window's shell until the generator itself lands; it keeps what it was asked
// for, so that the callers can be checked against it. Nothing creates it:
// GenFun stays null (no generator window) unless a test makes one.
#include <cstdint>
#include <vector>

#include "vcl/ComCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/SysTypes.h"
#include "win/MMSystem.h"

class TGenFun : public TForm {
public:
    explicit TGenFun(TComponent* owner);
    ~TGenFun() override;

    // Sampling rate, buffer size, bit depth and buffer count of the output.
    TComboBox* FreqCamp = nullptr;
    TComboBox* Buff = nullptr;
    TComboBox* BitPerS = nullptr;
    TComboBox* NumOfBuff = nullptr;
    // Vertical level slider, 0 .. 65535 (top is loud).
    TTrackBar* TrackBar7 = nullptr;

    // Plays one synthesised buffer of the wave kind (2: sine) with the given
    // levels (sample units) and frequencies (Hz) as a loop without end on the
    // chosen output device; writes the playback handle. Returns the buffer,
    // or null when the playback could not start (the buffer is then already
    // released).
    void* StartLoopSignal(void* previous, HWAVEOUT& handle, std::int32_t kind, extended levelLeft,
                          extended levelRight, extended frequencyLeft, extended frequencyRight);
    // Resets and closes the handle and releases the buffer when one is given.
    void StopLoopPlayback(HWAVEOUT handle, void* buffer);
    bool LoopRunning = false;

    // The requests as they came, for checking the callers.
    struct LoopStart {
        std::int32_t kind;
        extended levelLeft, levelRight, frequencyLeft, frequencyRight;
    };
    std::vector<LoopStart> Starts;
    std::int32_t Stops = 0;           // StopLoopPlayback calls
    std::int32_t BuffersReleased = 0;  // of them, those given a buffer
    std::int32_t BuffersHeld = 0;      // started and not yet released
    // The next start fails (a device that would not open).
    bool FailStarts = false;
};

extern TGenFun* GenFun;
