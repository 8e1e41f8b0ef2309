// The size of an output underflow that the device reports: the frames its
// time of the next period jumped by, or the period where it gives no times;
// and an underflow it does not flag but shows: by its own times it had played
// all we gave it before it called again.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "audio/PortAudioBackend.h"

namespace {

TEST(AudioUnderflowSize, TheJumpOfTheDevicesTimeInFramesOrThePeriodWithoutTimes) {
    struct Case {
        const char* name;
        double previousDac;
        unsigned long previousFrames;
        double dac;
        unsigned rate;
        unsigned long period;
        std::size_t frames;
    };
    // 10 s plus whole multiples of 1/64000 s, exact in binary.
    const Case cases[] = {
        {"periods back to back", 10.0, 1024, 10.0 + 1024 / 64000.0, 64000, 512, 0},
        {"ten milliseconds of silence", 10.0, 1024, 10.0 + (1024 + 640) / 64000.0, 64000, 512, 640},
        {"a whole second", 10.0, 1024, 10.0 + (1024 + 64000) / 64000.0, 64000, 512, 64000},
        {"one frame", 10.0, 1024, 10.0 + 1025 / 64000.0, 64000, 512, 1},
        {"a third of a frame of jitter", 10.0, 1024, 10.0 + (1024 + 1 / 3.0) / 64000.0, 64000, 512, 0},
        {"a period of another length after it", 10.0, 256, 10.0 + (256 + 100) / 64000.0, 64000, 4096, 100},
        {"no time from the device", 0.0, 1024, 0.0, 64000, 512, 512},
        {"no time for this period", 10.0, 1024, 0.0, 64000, 512, 512},
        {"the first period", 0.0, 0, 10.0, 64000, 512, 512},
        {"time went back", 10.0, 1024, 9.5, 64000, 512, 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(audio::UnderflowFrames(c.previousDac, c.previousFrames, c.dac, c.rate, c.period), c.frames);
    }
}

TEST(AudioUnderflowSize, AnUnflaggedGapIsADeviceThatPlayedAllItHadBeforeItCalledAgain) {
    // 10 s plus whole multiples of 1/64000 s; `queued` frames of ours in the
    // device at each call, the previous period of 1024 frames.
    constexpr unsigned rate = 64000;
    const auto at = [](double frames) { return 10.0 + frames / 64000.0; };
    struct Case {
        const char* name;
        double previousQueued;
        double jump;    // of the device's time past the previous period's end
        double queued;  // now: the call came this many frames before the device's time
        bool underflow;
        bool showedQueue;  // at some period before
        std::size_t frames;
    };
    const Case cases[] = {
        {"it ran dry: the gap is the jump", 12000, 7600, 0, false, true, 7600},
        {"a quarter frame queued is none", 12000, 640, 0.25, false, true, 640},
        {"still dry after a gap: the gap goes on", 0, 2211, 0, false, true, 2211},
        {"ran out before the call, a queue shown now (the server's latency): the jump", 12000, 7600, 2400, false, true,
         7600},
        {"ran out a frame before the call, a period queued now", 12000, 961, 960, false, true, 961},
        {"called at the previous period's end: back to back, no gap", 12000, 960, 960, false, true, 0},
        {"frames still queued at the call: its time wandered, no gap", 12000, 7600, 9000, false, true, 0},
        {"a device that never showed a queue", 0, 640, 0, false, false, 0},
        {"dry with no jump", 12000, 0, 0, false, true, 0},
        {"dry with its time gone back", 12000, -2396, 0, false, true, 0},
        {"flagged: the jump, queue or not", 12000, 640, 2400, true, false, 640},
        {"flagged with no jump", 12000, 0, 0, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double previousDac = at(0);
        const audio::OutputPeriod previous{previousDac, previousDac - c.previousQueued / rate, 1024};
        const double dac = at(1024 + c.jump);
        const audio::OutputPeriod now{dac, dac - c.queued / rate, 512};
        EXPECT_EQ(audio::OutputQueued(now, rate), c.queued >= 0.5);
        EXPECT_EQ(audio::OutputGapFrames(previous, now, rate, c.underflow, c.showedQueue), c.frames);
    }
    // No times: the period when flagged, nothing when not; nor before a first period.
    const audio::OutputPeriod noTimes{0, 0, 512};
    const audio::OutputPeriod dry{at(8624), at(8624), 512};
    EXPECT_FALSE(audio::OutputQueued(noTimes, rate));
    EXPECT_EQ(audio::OutputGapFrames(noTimes, noTimes, rate, true, true), 512u);
    EXPECT_EQ(audio::OutputGapFrames(noTimes, noTimes, rate, false, true), 0u);
    EXPECT_EQ(audio::OutputGapFrames(audio::OutputPeriod{}, dry, rate, false, true), 0u);
}

TEST(AudioUnderflowSize, AGapCountsTheMoveOfTheDevicesMedianTimeAcrossIt) {
    // Periods of 960 frames at 48000 Hz; the device's time of each is where
    // the frames handed over put it, moved by `offsets` (frames). `gaps`
    // are the periods OutputGapFrames found a gap at, with what that period
    // alone showed.
    constexpr unsigned rate = 48000;
    constexpr int span = audio::OutputGapCounter::kSpan;
    struct Gap {
        std::size_t at, shown;
    };
    struct Case {
        const char* name;
        std::vector<double> offsets;
        std::vector<Gap> gaps;
        std::size_t frames;
        std::size_t countedAt;  // the period the last count comes with
    };
    const auto steps = [](std::vector<std::pair<std::size_t, double>> runs) {
        std::vector<double> out;
        for (const auto& [n, value] : runs) out.insert(out.end(), n, value);
        return out;
    };
    std::vector<double> wander = steps({{12, 0}, {12, 7600}});
    for (std::size_t k = 0; k < wander.size(); ++k) wander[k] += k % 2 == 0 ? 30 : -30;
    std::vector<double> lateCall = steps({{12, 0}, {12, 7600}});
    lateCall[12] = 8100;
    lateCall[13] = 7100;
    const Case cases[] = {
        {"no gap: times that wander count nothing", steps({{10, 200}, {10, -200}, {4, 200}}), {}, 0, 0},
        {"a gap of 7600 frames", steps({{12, 0}, {12, 7600}}), {{12, 7600}}, 7600, 12 + span - 1},
        {"the calls after it off by 500 frames either way", lateCall, {{12, 8100}}, 7600, 12 + span - 1},
        {"times that wander by 30 frames before and after", wander, {{12, 7630}}, 7600, 12 + span - 1},
        {"two periods of history", steps({{2, 100}, {12, 4100}}), {{2, 4000}}, 4000, 2 + span - 1},
        {"no history: what the period showed", steps({{12, 5000}}), {{0, 4321}}, 4321, span - 1},
        {"a second gap before the first is measured", steps({{12, 0}, {4, 4000}, {12, 7000}}), {{12, 4000}, {16, 3000}},
         7000, 16 + span - 1},
        {"times gone back count nothing", steps({{12, 0}, {12, -500}}), {{12, 1}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        audio::OutputGapCounter counter;
        std::size_t total = 0, last = 0;
        for (std::size_t k = 0; k < c.offsets.size(); ++k) {
            std::size_t gap = 0;
            for (const Gap& g : c.gaps)
                if (g.at == k) gap = g.shown;
            const double dac = 10.0 + (static_cast<double>(k) * 960 + c.offsets[k]) / rate;
            if (const std::size_t n = counter.Period(dac, 960, gap, rate)) {
                total += n;
                last = k;
            }
        }
        EXPECT_EQ(total, c.frames);
        EXPECT_EQ(last, c.countedAt);
    }
    // Forgetting the history: the next gap counts what its period showed.
    audio::OutputGapCounter counter;
    for (int k = 0; k < 12; ++k) counter.Period(10.0 + k * 0.02, 960, 0, rate);
    counter.Restart();
    std::size_t total = 0;
    for (int k = 12; k < 12 + span; ++k) total += counter.Period(10.5 + k * 0.02, 960, k == 12 ? 777 : 0, rate);
    EXPECT_EQ(total, 777u);
}

TEST(AudioUnderflowSize, TheOutputRingHoldsWhatTheDevicePlayedWhileItDidNotCall) {
    struct Case {
        const char* name;
        double sinceCall, latency;
        std::size_t capacity, frames;
    };
    // 48000 Hz, a base of 4800 frames.
    const Case cases[] = {
        {"called just now", 0, 0.6, 52800, 4800},
        {"a period since the call", 0.02, 0.6, 52800, 4800 + 960},
        {"held up 460 ms", 0.46, 0.6, 52800, 4800 + 22080},
        {"held up past the device's latency: its whole buffer", 2.5, 0.6, 52800, 4800 + 28800},
        {"a device of 1.5 s: the ring's second at most", 2.5, 1.5, 100000, 4800 + 48000},
        {"the ring's capacity at most", 0.46, 0.6, 20000, 20000},
        {"a clock gone back", -0.3, 0.6, 52800, 4800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(audio::OutputFillTarget(4800, c.sinceCall, c.latency, 48000, c.capacity), c.frames);
    }
}

}  // namespace
