// The rates a device is listed with: a probe the device did not open for (a
// sound server past its limit of clients refuses connections now and then)
// is no answer about the rate, and is asked again while the device answers
// others or is on a sound server; a device of its own that opened for no
// probe is not asked again.
#include <gtest/gtest.h>

#include <portaudio.h>

#include <algorithm>
#include <vector>

#include "audio/PortAudioBackend.h"

namespace {

TEST(AudioFormatProbe, ARefusedConnectionIsAskedAgainARefusedRateIsNot) {
    constexpr int ok = paFormatIsSupported;
    constexpr int closed = paBadIODeviceCombination;  // what an ALSA device that did not open gives
    constexpr int busy = paDeviceUnavailable;
    constexpr int rate = paInvalidSampleRate;
    struct Case {
        const char* name;
        bool onServer;
        // The answers of each probe, one per time it is asked; the last one
        // stands for every later time.
        std::vector<std::vector<int>> answers;
        unsigned taken;
        std::vector<int> pauses;
        std::vector<int> asked;  // times each probe was asked
    };
    const Case cases[] = {
        {"every rate taken at once", false, {{ok}, {ok}, {ok}}, 0b111, {}, {1, 1, 1}},
        {"a rate refused is not asked again", false, {{ok}, {rate}, {ok}}, 0b101, {}, {1, 1, 1}},
        {"a refused connection, taken next time", false, {{ok}, {closed, ok}, {ok}}, 0b111, {0}, {1, 2, 1}},
        {"refused twice, then the rate refused", false, {{ok}, {closed, busy, rate}, {ok}}, 0b101, {0, 1}, {1, 3, 1}},
        {"two refused in the first round, one in the second", false, {{closed, ok}, {ok}, {closed, closed, ok}}, 0b111,
         {0, 1}, {2, 1, 3}},
        {"refused every time: given up after the last round", false, {{ok}, {closed}}, 0b01, {0, 1, 2}, {1, 4}},
        {"a device that opened for no probe is not asked again", false, {{closed}, {busy}, {closed}}, 0, {}, {1, 1, 1}},
        {"a device on a sound server that opened for no probe is asked again", true,
         {{closed, ok}, {busy, closed, ok}, {closed}}, 0b011, {0, 1, 2}, {2, 3, 4}},
        {"a device on a sound server: a rate refused is not asked again", true, {{rate}, {ok}}, 0b10, {}, {1, 1}},
        {"every rate refused: the device answered", false, {{rate}, {rate}}, 0, {}, {1, 1}},
        {"another error is an answer", false, {{paUnanticipatedHostError}, {ok}}, 0b10, {}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> asked(c.answers.size(), 0);
        std::vector<int> pauses;
        const unsigned taken = audio::FormatsTaken(
            static_cast<int>(c.answers.size()), c.onServer,
            [&](int k) {
                const std::vector<int>& a = c.answers[static_cast<std::size_t>(k)];
                const int n = asked[static_cast<std::size_t>(k)]++;
                return a[std::min<std::size_t>(static_cast<std::size_t>(n), a.size() - 1)];
            },
            [&](int round) { pauses.push_back(round); });
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(pauses, c.pauses);
        EXPECT_EQ(asked, c.asked);
    }
}

}  // namespace
