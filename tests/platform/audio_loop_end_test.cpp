// Ending a loop at a frame of its pass: the device plays the loop on,
// unbroken, to the first time its pass reaches that frame, then the header
// queued after it with no frame between; the loop's header comes back done
// exactly there, and what the queue reports as left to play and as its
// position agrees with what it then plays.
#include "audio/WaveQueues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr std::int64_t L = 10;  // frames of the loop
constexpr std::int64_t T = 4;   // frames of the tail

// 16-bit stereo frames whose left sample is first + i.
std::vector<BYTE> Frames(std::int64_t count, int first)
{
    std::vector<BYTE> v(static_cast<std::size_t>(count) * 4);
    for (std::int64_t i = 0; i < count; ++i) {
        const auto s = static_cast<std::int16_t>(first + i);
        std::memcpy(v.data() + 4 * i, &s, 2);
        std::memcpy(v.data() + 4 * i + 2, &s, 2);
    }
    return v;
}

std::vector<int> Left(const std::vector<BYTE>& frames)
{
    std::vector<int> v;
    for (std::size_t i = 0; i + 4 <= frames.size(); i += 4) {
        std::int16_t s;
        std::memcpy(&s, frames.data() + i, 2);
        v.push_back(s);
    }
    return v;
}

}  // namespace

TEST(PlaybackQueueLoopEnd, TheLoopPlaysOnToItsEndFrameThenTheTailFollowsWithoutAGap)
{
    // Every stop point (frames played before the call: none yet, within the
    // first pass, at a pass's start, within a later pass) against every end
    // frame (a pass's start, ahead, where the device is, behind it, at and
    // beyond the pass's length), drained in runs of a frame or three up to
    // the end frame, or in one run across it. The loop
    // plays frames 100 + i, the tail 1000 + k; a frame beyond the pass ends
    // the loop at the end of the pass being played.
    for (const std::int64_t before : {0, 3, 10, 17}) {
        for (const std::int64_t end : {0, 5, 7, 2, 10, 25}) {
            for (const std::int64_t run : {1, 3, 64}) {
                SCOPED_TRACE(testing::Message() << before << " played, end at " << end << ", runs of " << run);
                const std::int64_t at = before % L;
                const std::int64_t stop =
                    end >= L ? before + (L - at) : before + ((end - at) % L + L) % L;

                audio::PlaybackQueue queue{audio::PcmFormat{}, nullptr, nullptr};
                std::vector<BYTE> loopData = Frames(L, 100), tailData = Frames(T, 1000);
                WAVEHDR loop{}, tail{};
                loop.lpData = reinterpret_cast<LPSTR>(loopData.data());
                loop.dwBufferLength = static_cast<DWORD>(loopData.size());
                loop.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
                loop.dwLoops = 0xFFFFFFFFu;
                tail.lpData = reinterpret_cast<LPSTR>(tailData.data());
                tail.dwBufferLength = static_cast<DWORD>(tailData.size());
                ASSERT_EQ(queue.Write(&loop), MMSYSERR_NOERROR);

                std::vector<int> played;
                auto pull = [&](std::int64_t frames) {
                    while (frames > 0) {
                        const std::int64_t n = std::min(run, frames);
                        std::vector<BYTE> out(static_cast<std::size_t>(n) * 4);
                        queue.Pull(out.data(), static_cast<std::size_t>(n));
                        const std::vector<int> left = Left(out);
                        played.insert(played.end(), left.begin(), left.end());
                        frames -= n;
                    }
                };
                pull(before);
                ASSERT_EQ(queue.FramesToNextDone(), -1) << "an endless loop";
                ASSERT_EQ(queue.Write(&tail), MMSYSERR_NOERROR);
                queue.EndLoopAt(static_cast<std::size_t>(end));
                EXPECT_EQ(queue.QueuedFrames(), static_cast<std::size_t>(stop - before + T));
                const std::ptrdiff_t next = queue.FramesToNextDone();
                if (stop == before) {
                    EXPECT_TRUE(WaveHeaderIsDone(loop)) << "the device is at the end frame: the loop ends at once";
                    EXPECT_EQ(next, T);
                } else {
                    EXPECT_GE(next, 0);
                    EXPECT_LE(next, stop - before) << "a look at the device never later than the loop's end";
                }

                if (run < 64) {
                    // Runs cut at the end frame: the loop is back there.
                    pull(stop - before);
                    EXPECT_TRUE(WaveHeaderIsDone(loop)) << "the loop came back at its end frame";
                    EXPECT_FALSE(WaveHeaderIsDone(tail));
                    std::uint64_t taken = 0;
                    std::size_t loopFrame = 99;
                    queue.Position(&taken, &loopFrame);
                    EXPECT_EQ(taken, static_cast<std::uint64_t>(stop));
                    EXPECT_EQ(loopFrame, 0u);
                    pull(T + 3);
                } else {
                    // One run across the end frame, the tail and silence.
                    pull(stop - before + T + 3);
                }
                EXPECT_TRUE(WaveHeaderIsDone(tail));
                EXPECT_FALSE(queue.HasQueued());

                std::vector<int> expected;
                for (std::int64_t n = 0; n < stop; ++n)
                    expected.push_back(static_cast<int>(100 + n % L));
                for (std::int64_t k = 0; k < T; ++k)
                    expected.push_back(static_cast<int>(1000 + k));
                expected.insert(expected.end(), 3, 0);
                EXPECT_EQ(played, expected);
            }
        }
    }
}

TEST(PlaybackQueueLoopEnd, APositionIsReadAtOneInstantAndAResetStartsItAgain)
{
    audio::PlaybackQueue queue{audio::PcmFormat{}, nullptr, nullptr};
    std::vector<BYTE> loopData = Frames(L, 100);
    WAVEHDR loop{};
    loop.lpData = reinterpret_cast<LPSTR>(loopData.data());
    loop.dwBufferLength = static_cast<DWORD>(loopData.size());
    loop.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
    loop.dwLoops = 0xFFFFFFFFu;
    ASSERT_EQ(queue.Write(&loop), MMSYSERR_NOERROR);
    std::vector<BYTE> out(64 * 4);
    struct Step {
        std::int64_t pull;
        std::uint64_t taken;
        std::size_t loopFrame;
    };
    for (const Step& s : {Step{0, 0, 0}, Step{4, 4, 4}, Step{6, 10, 0}, Step{23, 33, 3}}) {
        queue.Pull(out.data(), static_cast<std::size_t>(s.pull));
        std::uint64_t taken = 0;
        std::size_t loopFrame = 0;
        queue.Position(&taken, &loopFrame);
        EXPECT_EQ(taken, s.taken);
        EXPECT_EQ(loopFrame, s.loopFrame);
    }
    queue.Reset();
    std::uint64_t taken = 1;
    std::size_t loopFrame = 1;
    queue.Position(&taken, &loopFrame);
    EXPECT_EQ(taken, 0u);
    EXPECT_EQ(loopFrame, 0u);
}
