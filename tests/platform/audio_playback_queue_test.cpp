// The output queue's account of lost frames, whatever device drains it: the
// device's own silence (a hand-over that ran dry, an underflow it reported)
// is a gap only between frames of the program's data, never before the
// first one (a device fills its buffer at the start) nor after a reset; and
// each header handed back carries the time it was handed back; a pull that
// waits where the queue ran dry fills in nothing and so counts no gap.
#include "audio/WaveQueues.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace {

class PlaybackQueueLoss : public ::testing::Test {
protected:
    audio::PlaybackQueue queue{audio::PcmFormat{}, nullptr, nullptr};
    std::vector<BYTE> data = std::vector<BYTE>(64 * 4, 1);
    std::vector<BYTE> out = std::vector<BYTE>(64 * 4);
    WAVEHDR header{};

    void Play()
    {
        header = WAVEHDR{};
        header.lpData = reinterpret_cast<LPSTR>(data.data());
        header.dwBufferLength = static_cast<DWORD>(data.size());
        ASSERT_EQ(queue.Write(&header), MMSYSERR_NOERROR);
        ASSERT_EQ(queue.Pull(out.data(), 64), 64u);
    }
};

TEST_F(PlaybackQueueLoss, TheDevicesSilenceCountsOnlyAfterAFrameOfDataUntilAReset)
{
    struct Step {
        const char* what;
        enum { Lost, Reports, Pending, PlayData, Reset } kind;
        std::uint64_t expectedFrames;
        unsigned expectedReports;
    };
    const Step steps[] = {
        {"the device filled its buffer at the start", Step::Lost, 0, 0},
        {"an underflow before the first frame", Step::Reports, 0, 0},
        {"the first header played", Step::PlayData, 0, 0},
        {"silence after it", Step::Lost, 480, 0},
        {"an underflow after it", Step::Reports, 960, 1},
        {"a reset", Step::Reset, 960, 1},
        {"silence after the reset", Step::Lost, 960, 1},
        {"data again", Step::PlayData, 960, 1},
        {"silence after the new data", Step::Lost, 1440, 1},
        // Silence (with a report in it) that no data has followed yet: a gap
        // once data follows, none when a reset comes first.
        {"silence not followed yet", Step::Pending, 1440, 1},
        {"more of it", Step::Pending, 1440, 1},
        {"data after it", Step::PlayData, 2400, 3},
        {"silence not followed yet, again", Step::Pending, 2400, 3},
        {"a reset after it", Step::Reset, 2400, 3},
        {"data after the reset", Step::PlayData, 2400, 3},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        switch (s.kind) {
        case Step::Lost: queue.CountLost(480); break;
        case Step::Reports: queue.CountDeviceReports(1, 480); break;
        case Step::Pending: queue.CountLostBeforeNextData(480, 1); break;
        case Step::PlayData: Play(); break;
        case Step::Reset: queue.Reset(); break;
        }
        EXPECT_EQ(queue.Loss().lostFrames, s.expectedFrames);
        EXPECT_EQ(queue.Loss().deviceReports, s.expectedReports);
    }
}

TEST_F(PlaybackQueueLoss, AHeaderHandedBackCarriesTheTimeItWasHandedBack)
{
    using namespace std::chrono;
    const auto before = duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
    Play();
    const auto after = duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
    ASSERT_TRUE(WaveHeaderIsDone(header));
    EXPECT_GE(static_cast<std::int64_t>(header.reserved), before);
    EXPECT_LE(static_cast<std::int64_t>(header.reserved), after);
}

}  // namespace

namespace {

TEST_F(PlaybackQueueLoss, PullingUntilDryWaitsForTheNextHeaderWhereSilenceWouldBeAGap)
{
    // 64-frame headers; each step asks for 100 frames.
    struct Step {
        const char* what;
        bool untilDry;
        bool queueHeader;
        std::size_t written, data;
        std::uint64_t lostFrames;
    };
    const Step steps[] = {
        {"before the first frame: silence, no gap", true, false, 100, 0, 0},
        {"a header: its data and no more", true, true, 64, 64, 0},
        {"dry: nothing, waiting", true, false, 0, 0, 0},
        {"the next header: no gap", true, true, 64, 64, 0},
        {"dry, filled in by Pull", false, false, 100, 0, 0},
        {"the header after it: the filled-in silence is a gap", true, true, 64, 64, 100},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.queueHeader) {
            header = WAVEHDR{};
            header.lpData = reinterpret_cast<LPSTR>(data.data());
            header.dwBufferLength = static_cast<DWORD>(data.size());
            ASSERT_EQ(queue.Write(&header), MMSYSERR_NOERROR);
        }
        std::vector<BYTE> into(100 * 4, 0xEE);
        std::size_t got = 0;
        const std::size_t written =
            s.untilDry ? queue.PullUntilDry(into.data(), 100, &got) : (got = queue.Pull(into.data(), 100), 100);
        EXPECT_EQ(written, s.written);
        EXPECT_EQ(got, s.data);
        EXPECT_EQ(queue.Loss().lostFrames, s.lostFrames);
        // What was written is the header's data, then silence.
        for (std::size_t i = 0; i < written * 4; ++i) EXPECT_EQ(into[i], i < got * 4 ? 1 : 0) << i;
    }
}

}  // namespace
