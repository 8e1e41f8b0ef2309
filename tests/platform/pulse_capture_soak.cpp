// Captures from the ALSA "pulse" device for a given number of seconds at
// 48 kHz stereo, ten buffers of 4096 frames queued again as they come back,
// and prints what the device lost. Run by scripts/pulse-soak.sh; not a test.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio/PcmFormat.h"
#include "win/Events.h"
#include "win/MMSystem.h"

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    int device = -1;
    waveListDevices(120000, nullptr);
    for (UINT id = 0; id < waveInGetNumDevs(); ++id) {
        WAVEINCAPSW caps{};
        if (waveInGetDevCapsW(id, &caps, sizeof caps) == MMSYSERR_NOERROR && std::strcmp(caps.szPname, "pulse") == 0)
            device = static_cast<int>(id);
    }
    if (device < 0) {
        std::fprintf(stderr, "no \"pulse\" input device\n");
        return 2;
    }
    constexpr unsigned kFrames = 4096, kRate = 48000;
    // Auto-reset and not signalled at first: a wait that succeeds clears it, so one wake can stand
    // for several finished buffers.
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    const WAVEFORMATEX w = audio::MakeWaveFormat(audio::PcmFormat{2, kRate, 16, 16});
    HWAVEIN in = nullptr;
    if (const MMRESULT r = waveInOpen(&in, static_cast<UINT>(device), &w, reinterpret_cast<DWORD_PTR>(event), 0,
                                      CALLBACK_EVENT)) {
        std::fprintf(stderr, "cannot open \"pulse\": %u\n", r);
        return 2;
    }
    // A frame is 4 bytes, two channels of 16 bits. Each buffer is 16384 bytes or about 85 ms, so
    // all ten cover about 853 ms.
    std::vector<char> data(10 * kFrames * 4);
    WAVEHDR headers[10]{};
    auto queue = [&](int i) {
        // Clears the flags and byte count of the last round before the header is prepared again.
        headers[i] = WAVEHDR{};
        headers[i].lpData = data.data() + static_cast<std::size_t>(i) * kFrames * 4;
        headers[i].dwBufferLength = kFrames * 4;
        waveInPrepareHeader(in, &headers[i], sizeof(WAVEHDR));
        waveInAddBuffer(in, &headers[i], sizeof(WAVEHDR));
    };
    for (int i = 0; i < 10; ++i) queue(i);
    waveInStart(in);
    const auto start = std::chrono::steady_clock::now();
    std::uint64_t frames = 0, gaps = 0;
    int next = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds)) {
        // The 100 ms timeout lets the loop see its deadline even when no buffer comes back.
        WaitForSingleObject(event, 100);
        // Takes every buffer already finished, in the order they were queued; next goes from 9
        // back to 0.
        while (WaveHeaderIsDone(headers[next])) {
            frames += headers[next].dwBytesRecorded / 4;
            if (headers[next].dwFlags & WHDR_AFTERGAP) ++gaps;
            queue(next);
            next = (next + 1) % 10;
        }
    }
    WAVELOSS loss{};
    waveInGetLoss(in, &loss);
    // Reset hands back the buffers still queued; they must be returned before they can be
    // unprepared and the device closed.
    waveInReset(in);
    for (auto& h : headers) waveInUnprepareHeader(in, &h, sizeof h);
    waveInClose(in);
    CloseHandle(event);
    std::printf("captured %llu frames in %d s; lost frames %llu, device overflows %u, blocks after a gap %llu\n",
                static_cast<unsigned long long>(frames), seconds, static_cast<unsigned long long>(loss.lostFrames),
                loss.deviceReports, static_cast<unsigned long long>(gaps));
    // Gaps are printed but do not decide the status: 0 means no loss, 1 loss, 2 that capture never
    // began.
    return loss.lostFrames == 0 && loss.deviceReports == 0 ? 0 : 1;
}
