#pragma once
// Ten seconds of the generator streaming through the loopback on its
// real-time clock, with what tells the generator's share of any silence from
// the machine's: a probe thread at normal priority that asks to wake every
// millisecond, as the loopback's clock does, and records how late it woke.
//
// Counters: "UnderrunFrames" (silence the loopback filled in; goal 0),
// "BufferMs" and "SlackMs" (the ring: how late a refill may be, the
// streaming thread owning one buffer more than the ring), "WorstWakeLateMs" (the probe's latest wake-up) and "WakesLateBySlack"
// (probe wake-ups later than the slack: a thread at normal priority, the
// generator's or the loopback clock's, held up that long leaves any ring of
// this size dry whatever the generator does).
#include "audio/VirtualLoopback.h"
#include "generator/TaskGF.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace stream_bench {

struct WakeProbe {
    std::atomic<bool> stop{false};
    double worstMs = 0;
    int lateBySlack = 0;
    double slackMs = 0;

    void Run()
    {
        using Clock = std::chrono::steady_clock;
        constexpr auto Tick = std::chrono::milliseconds(1);
        while (!stop.load(std::memory_order_relaxed)) {
            const Clock::time_point asked = Clock::now() + Tick;
            std::this_thread::sleep_until(asked);
            const double late = std::chrono::duration<double, std::milli>(Clock::now() - asked).count();
            worstMs = std::max(worstMs, late);
            if (late > slackMs)
                ++lateBySlack;
        }
    }
};

// Streams for ten seconds with the generator the factory builds (after the
// caller set DatiGeneratore) and reports the counters above. frames and
// rate describe one buffer, buffers the ring.
inline void StreamTenSeconds(benchmark::State& state, const std::function<std::unique_ptr<FuncGen>()>& make,
                             int frames, int rate, int buffers)
{
    auto& loop = audio::VirtualLoopback::Instance();
    loop.UseRealTimeClock();
    const double bufferMs = 1000.0 * frames / rate;
    std::uint64_t silent = 0;
    WakeProbe probe;
    probe.slackMs = buffers * bufferMs;
    for (auto _ : state) {
        std::unique_ptr<FuncGen> g = make();
        if (g->OpenFailed) {
            state.SkipWithError("the loopback refused the format");
            break;
        }
        loop.ResetSilentOutputFrames();
        std::thread prober([&probe] { probe.Run(); });
        g->Resume();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        silent = loop.SilentOutputFrames();
        probe.stop = true;
        prober.join();
        g->RequestStop();
        g->WaitFor();
    }
    loop.UseManualClock();
    state.counters["UnderrunFrames"] = static_cast<double>(silent);
    state.counters["BufferMs"] = bufferMs;
    state.counters["SlackMs"] = probe.slackMs;
    state.counters["WorstWakeLateMs"] = probe.worstMs;
    state.counters["WakesLateBySlack"] = probe.lateBySlack;
}

// Fills buffer after buffer of `code` on both channels with the generator
// built on the loopback's manual clock (after the caller set
// DatiGeneratore) and reports the time of one as a share of the buffer's
// duration ("BudgetShare"), beside the slowest single buffer's wall-clock
// time as the same share ("WorstBufferShare": what a ring must cover, the
// machine's own stalls included).
inline void MeasureFill(benchmark::State& state, const std::function<std::unique_ptr<FuncGen>()>& make, int code,
                        double bufferSeconds)
{
    audio::VirtualLoopback::Instance().UseManualClock();
    std::unique_ptr<FuncGen> g = make();
    if (g->OpenFailed) {
        state.SkipWithError("the loopback refused the format");
        return;
    }
    using Clock = std::chrono::steady_clock;
    double worst = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        g->FillBuffer(code, code);
        benchmark::DoNotOptimize(g->BufferData(0));
        worst = std::max(worst, std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["BudgetShare"] = benchmark::Counter(
        bufferSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["WorstBufferShare"] = worst / bufferSeconds;
}

}  // namespace stream_bench
