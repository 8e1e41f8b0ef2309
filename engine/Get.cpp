#include "engine/Get.h"

#include <algorithm>

#include "engine/Fft.h"
#include "engine/Recorder.h"
#include "engine/RecorderSimulated.h"
#include "win/Events.h"
#include "win/MMSystem.h"
#include "win/TickCount.h"

const char* const HardwareFaultText =
    "KL detect add/remove of hardware during run or timing problems; please check Soundboard settings and run "
    "again.";

// ---------------------------------------------------------------- Event --

Event::Event() : handle_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

Event::~Event()
{
    if (handle_)
        CloseHandle(handle_);
}

void Event::Signal()
{
    if (handle_)
        SetEvent(handle_);
}

// -------------------------------------------------------------- GetData --

namespace {

std::uint64_t Ticks()
{
    return static_cast<std::uint64_t>(GetTickCount());
}

}  // namespace

GetData::GetData(bool createSuspended, const CaptureLinks& links) : TThread(createSuspended), links_(links)
{
    // Twice the buffer time, and never 0: a zero time-out would turn the
    // wait of a time-critical thread into a spin.
    const std::int64_t bufferMs = links_.Settings ? links_.Settings->BufferTimeMs.load() : 0;
    Timeout = static_cast<std::uint32_t>(std::max<std::int64_t>(1, 2 * bufferMs));
    Opened = false;
    SetPriority(tpTimeCritical);
    SetReturnValue(1);
    WaitTime = 10;
}

GetData::~GetData()
{
    // Execute reads the members of this class: end it before they go.
    RequestStop();
    TerminateAndWait();
    // The open device signals CaptureEvent for every header it hands back,
    // its reset included: it is closed before the event goes.
    if (Opened && DrivenRecorder) {
        DrivenRecorder->Simulated = false;
        DrivenRecorder->Stop();
    }
}

bool GetData::Attach(Recorder* recorder)
{
    DrivenRecorder = recorder;
    simulatedReader_ = dynamic_cast<RecorderSMC16*>(recorder) != nullptr;
    Opened = recorder != nullptr && recorder->Open(CaptureEvent.HandleAddress());
    return Opened;
}

void GetData::RequestStop()
{
    Terminate();
    CaptureEvent.Signal();
}

void GetData::RunOnGui(const std::function<void()>& f)
{
    if (f)
        Synchronize(f);
}

void GetData::RunBlockPass()
{
    if (!links_.BlockPass) {
        ++blocks_;
        return;
    }
    // The block counts once its pass has run, on the GUI thread: whoever
    // sees the count there sees all the pass did (the count moving before
    // the pass was queued let a waiter look at a pass not yet run).
    const std::int32_t mode = loadedMode_;
    Synchronize([this, mode] {
        links_.BlockPass(mode);
        ++blocks_;
    });
}

void GetData::ShowTiming()
{
    if (!links_.ShowTiming)
        return;
    const std::uint64_t wait = WaitTime;
    const std::uint64_t end = WaitEnd;
    const std::uint64_t lost = lostFrames_.load();
    Synchronize([this, wait, end, lost] {
        links_.ShowTiming(static_cast<std::int64_t>(Ticks() - end), static_cast<std::int64_t>(wait), lost);
    });
}

void GetData::ReadLoss()
{
    Recorder* r = DrivenRecorder;
    WAVELOSS loss{};
    if (r->Device.Result == 0 && waveInGetLoss(r->Device.Handle, &loss) == MMSYSERR_NOERROR)
        lostFrames_.store(loss.lostFrames);
}

void GetData::DeviceFault()
{
    Terminate();
    silence_.store(true);
    if (DrivenRecorder)
        DrivenRecorder->LossReported.store(true);
    RunOnGui(links_.HardwareFault);
}

void GetData::Execute()
{
    if (!Opened || !DrivenRecorder)
        return;
    Recorder* r = DrivenRecorder;
    CaptureSettingsSnapshot* settings = links_.Settings;
    bool handledLastCycle = false;
    const std::uint64_t started = Ticks();
    while (!Terminated()) {
        // The simulated source only ever runs with a simulated reader: a
        // device reader would hand its stale buffers out as live data.
        const bool simulated = simulatedReader_ && settings && settings->MonteCarlo.load();
        r->Simulated = simulated;
        CycleStart = Ticks();
        if (Terminated())
            return;

        if (links_.AutoZeroState && links_.AutoZeroState->load() == 1) {
            RunOnGui(links_.AutoZeroBegin);
            links_.AutoZeroState->store(2);
        }

        // The simulated source does not wait while it has buffers to hand
        // out; when none was finished (the device has not delivered its
        // first round yet) it waits like a device reader, so it never spins.
        if (!simulated || !handledLastCycle)
            WaitForSingleObject(CaptureEvent.Handle(), Timeout);
        WaitEnd = Ticks();
        WaitTime = WaitEnd - CycleStart;

        handledLastCycle = false;
        for (std::int32_t i = 0; i < Recorder::HeaderCount; ++i) {
            if (Terminated())
                break;
            r->CurrentHeader = i;
            if (WaveHeaderIsDone(r->Headers[i])) {
                HandleBlock(i, simulated);
                handledLastCycle = true;
            } else if (blocks_.load() > 0 || simulated || Ticks() - started >= StartToleranceMs) {
                const bool deviceSilent = links_.Watchdog && links_.Watchdog->load() < SilenceLimit.load();
                if (deviceSilent && !simulated) {
                    DeviceFault();
                } else if (links_.Watchdog) {
                    links_.Watchdog->fetch_sub(1);
                }
                if (Terminated())
                    break;
            }
            LastTick = Ticks();
            const std::int64_t limit = 2 * (settings ? settings->BufferTimeMs.load() : 0);
            if (static_cast<std::int64_t>(LastTick - WaitEnd) > limit)
                break;
        }
        if (Terminated())
            break;
        if (!simulated)
            ReadLoss();
        ShowTiming();
    }
}

std::int32_t LoadByChannelMode(Recorder& r, SampleCursor& cursor, Fft* a, Fft* b, const CaptureSettingsSnapshot& s)
{
    r.AttachCursor(cursor);
    const bool noFilterA = s.NoFilterA.load();
    const bool noFilterB = s.NoFilterB.load();
    const bool halfA = s.HalfWaveA.load(), halfB = s.HalfWaveB.load();
    const bool dcA = s.DcRemovalA.load(), dcB = s.DcRemovalB.load();
    const bool invA = s.InvertedA.load(), invB = s.InvertedB.load();
    auto loadA = [&](int type) { ProcessBuffer(a, &cursor, type, noFilterA, halfA, dcA, invA); };
    const std::int32_t mode = s.ChannelMode.load();
    switch (mode) {
    case 0:
        loadA(1);
        break;
    case 1:
        ProcessBuffer(b, &cursor, 2, noFilterB, halfB, dcB, invB);
        break;
    case 6:
        loadA(3);
        break;
    case 7:
        loadA(4);
        break;
    case 8:
        loadA(5);
        break;
    case 2:
    case 3:
    case 4:
    case 5:
    case 9:
    case 10: {
        // Channel B reads the same buffer again from its start, beside
        // channel A's load when the recorder allows.
        SampleCursor right = cursor;
        right.Index = cursor.Count - r.PointsPerBuffer;
        ProcessChannelPair(a, &cursor, {noFilterA, halfA, dcA, invA}, b, &right, {noFilterB, halfB, dcB, invB});
        cursor.Index = right.Index;
        break;
    }
    default:
        break;
    }
    return mode;
}

void GetData::HandleBlock(std::int32_t index, bool simulated)
{
    Recorder* r = DrivenRecorder;
    const WAVEHDR& header = r->Headers[index];
    if (!simulated) {
        // A buffer handed back part-filled comes from a device that went
        // away: it holds no whole block, and the device takes none again.
        if (header.dwBytesRecorded < static_cast<DWORD>(r->BufferBytes)) {
            r->Unprepare(index);
            Requeue(index, simulated);
            return;
        }
        // Frames were lost before this block: it does not continue the
        // spectra before it, so their average starts again.
        if (header.dwFlags & WHDR_AFTERGAP) {
            ++gaps_;
            if (links_.EngineA)
                links_.EngineA->RestartAveraging();
            if (links_.EngineB)
                links_.EngineB->RestartAveraging();
        }
    }
    r->Unprepare(index);
    // The simulated source takes the newest settings at every block: a
    // cycle may hand out the same buffer again and again, so the buffer
    // alone does not tell a new block.
    if (simulatedReader_)
        static_cast<RecorderSMC16*>(r)->BeginBlock(reinterpret_cast<const std::uint8_t*>(r->Headers[index].lpData));
    loadedMode_ = -1;
    if (links_.Cursor && links_.Settings)
        loadedMode_ = LoadByChannelMode(*r, *links_.Cursor, links_.EngineA, links_.EngineB, *links_.Settings);
    if (links_.Watchdog)
        links_.Watchdog->store(1);
    if (links_.PassThrough)
        links_.PassThrough();

    RunBlockPass();

    Requeue(index, simulated);

    if (links_.AutoZeroState && links_.AutoZeroState->load() == 2) {
        RunOnGui(links_.AutoZeroEnd);
        links_.AutoZeroState->store(0);
    }
}

void GetData::Requeue(std::int32_t index, bool simulated)
{
    Recorder* r = DrivenRecorder;
    WAVEHDR& h = r->Headers[index];
    h.lpData = reinterpret_cast<char*>(r->BufferData(index));
    h.dwBufferLength = static_cast<DWORD>(r->BufferBytes);
    h.dwLoops = 0;
    if (simulated) {
        // Counts as finished again at the next cycle, without the device.
        h.dwFlags = WHDR_DONE;
        return;
    }
    h.dwFlags = 0;
    waveInPrepareHeader(r->Device.Handle, &h, sizeof(WAVEHDR));
    const MMRESULT queued = waveInAddBuffer(r->Device.Handle, &h, sizeof(WAVEHDR));
    if ((queued == MMSYSERR_NODRIVER || queued == WAVERR_NOTANSWERING) && !Terminated()) {
        // The device is gone, or its sound server stopped answering: say so
        // now rather than after the watchdog's count of silent buffers.
        deviceLost_.store(true);
        DeviceFault();
    }
}
