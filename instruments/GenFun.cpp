/*
 * Keeps the books of a loop playback without producing sound: a start logs its request and hands
 * out a small heap buffer, and a stop counts itself and deletes the buffer it is given, so
 * BuffersHeld is the number of buffers still to be given back.
 */
#include "instruments/GenFun.h"

TGenFun* GenFun = nullptr;

TGenFun::TGenFun(TComponent* owner) : TForm(owner)
{
    SetName("GenFun");
    FreqCamp = new TComboBox(this);
    Buff = new TComboBox(this);
    BitPerS = new TComboBox(this);
    NumOfBuff = new TComboBox(this);
    TrackBar7 = new TTrackBar(this);
    TrackBar7->SetOrientation(trVertical);
    TrackBar7->SetMax(65535);
}

TGenFun::~TGenFun()
{
    if (GenFun == this)
        GenFun = nullptr;
}

namespace {
// A buffer stands for the synthesised samples; only its identity matters here.
struct LoopBuffer {
    std::int32_t kind;
};
}  // namespace

void* TGenFun::StartLoopSignal(void* /*previous*/, HWAVEOUT& handle, std::int32_t kind, extended levelLeft,
                               extended levelRight, extended frequencyLeft, extended frequencyRight)
{
    Starts.push_back({kind, levelLeft, levelRight, frequencyLeft, frequencyRight});
    handle = nullptr;
    // The request is already logged here, so a refused start still shows in Starts, while
    // LoopRunning and the buffer counts stay unchanged.
    if (FailStarts)
        return nullptr;
    LoopRunning = true;
    BuffersHeld += 1;
    return new LoopBuffer{kind};
}

void TGenFun::StopLoopPlayback(HWAVEOUT /*handle*/, void* buffer)
{
    Stops += 1;
    LoopRunning = false;
    if (buffer) {
        delete static_cast<LoopBuffer*>(buffer);
        BuffersReleased += 1;
        BuffersHeld -= 1;
    }
}
