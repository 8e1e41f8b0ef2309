// Samples per second through the virtual loopback's capture path: ten
// stereo 16-bit headers filled by the manual clock and queued again, as the
// capture thread does, with and without a (looping) output playing into it.
#include <benchmark/benchmark.h>

#include <vector>

#include "audio/PcmFormat.h"
#include "audio/VirtualLoopback.h"
#include "win/MMSystem.h"

namespace {

// Times ten capture buffers going round through the loopback, with no waiting in the figure
// because the loop itself advances the clock. The ten headers are queued and the input started
// before the timed loop; each iteration then lets them fill and queues them again in the same
// order for the next. With playing at 1, a looping output is started before the input opens and
// closed after it.
void CapturePath(benchmark::State& state) {
    const std::size_t frames = static_cast<std::size_t>(state.range(0));
    const bool playing = state.range(1) != 0;
    auto& loopback = audio::VirtualLoopback::Instance();
    loopback.UseManualClock();
    const audio::PcmFormat f{2, 48000, 16, 16};
    const WAVEFORMATEX w = audio::MakeWaveFormat(f);

    HWAVEOUT out = nullptr;
    std::vector<char> tone(48000 * f.BlockAlign());
    // The 192000 bytes hold 96000 samples, one second of both channels. The multiplier scatters
    // the values over the 32-bit range, the cast keeping the low 32 bits.
    for (std::size_t i = 0; i < tone.size() / 2; ++i)
        audio::WriteSample(reinterpret_cast<BYTE*>(tone.data()), i, f, static_cast<std::int32_t>(i * 2654435761u));
    WAVEHDR loop{};
    if (playing) {
        waveOutOpen(&out, 0, &w, 0, 0, CALLBACK_NULL);
        loop.lpData = tone.data();
        loop.dwBufferLength = static_cast<DWORD>(tone.size());
        loop.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
        loop.dwLoops = 0xFFFFFFFFu;
        waveOutPrepareHeader(out, &loop, sizeof loop);
        waveOutWrite(out, &loop, sizeof loop);
    }

    HWAVEIN in = nullptr;
    if (waveInOpen(&in, 0, &w, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
        state.SkipWithError("the loopback did not open");
        return;
    }
    std::vector<char> data(10 * frames * f.BlockAlign());
    WAVEHDR headers[10] = {};
    for (int i = 0; i < 10; ++i) {
        headers[i].lpData = data.data() + i * frames * f.BlockAlign();
        headers[i].dwBufferLength = static_cast<DWORD>(frames * f.BlockAlign());
        waveInPrepareHeader(in, &headers[i], sizeof(WAVEHDR));
        waveInAddBuffer(in, &headers[i], sizeof(WAVEHDR));
    }
    waveInStart(in);

    for (auto _ : state) {
        // Just what the queue holds: 40960 frames for ten buffers of 4096.
        loopback.AdvanceFrames(10 * frames);
        for (WAVEHDR& h : headers) {
            benchmark::DoNotOptimize(h.dwBytesRecorded);
            waveInAddBuffer(in, &h, sizeof(WAVEHDR));
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 10 * static_cast<std::int64_t>(frames) * 2);

    // The reset hands back the headers still queued; an input cannot be closed while it has
    // buffers waiting.
    waveInReset(in);
    waveInClose(in);
    if (out != nullptr) {
        waveOutReset(out);
        waveOutClose(out);
    }
}

BENCHMARK(CapturePath)->ArgNames({"frames", "playing"})->Args({4096, 0})->Args({65536, 0})->Args({4096, 1})->Args({65536, 1});

}  // namespace
