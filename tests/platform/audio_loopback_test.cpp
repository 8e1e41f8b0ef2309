// The wave functions over "Korvelle Loopback", driven by its manual clock.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

#include "audio/PcmFormat.h"
#include "audio/VirtualLoopback.h"
#include "win/Events.h"
#include "win/MMSystem.h"

using audio::PcmFormat;
using audio::VirtualLoopback;

namespace {

constexpr UINT kLoopback = 0;

// Fixture around the one process-wide loopback device. A test opens the input with its headers
// queued, plays into the output, moves the clock by a number of frames and then looks at headers,
// event and captured bytes. Because the device outlives each test, SetUp and TearDown both clear
// its faults, and TearDown checks that no stream stays open.
class LoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With the manual clock nothing is delivered until AdvanceFrames is called, so waits with
        // a zero timeout give a definite answer.
        loopback().UseManualClock();
        loopback().ClearFaults();
        ASSERT_TRUE(loopback().RestartClock());
        // Auto-reset, initially unsignalled: each successful wait consumes the signal, which lets
        // a test tell one completed header from the next. Two signals without a wait between them
        // count as one.
        event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    }
    void TearDown() override {
        // Reset comes before close because closing an input that still has queued headers is
        // refused with WAVERR_STILLPLAYING. The handles are not nulled here, so a test that calls
        // TearDown itself must do that.
        if (in_ != nullptr) {
            waveInReset(in_);
            EXPECT_EQ(waveInClose(in_), MMSYSERR_NOERROR);
        }
        if (out_ != nullptr) {
            waveOutReset(out_);
            EXPECT_EQ(waveOutClose(out_), MMSYSERR_NOERROR);
        }
        loopback().ClearFaults();
        // The event is closed only after the input that signals it.
        CloseHandle(event_);
        EXPECT_EQ(loopback().OpenStreamCount(), 0u);
    }

    static VirtualLoopback& loopback() { return VirtualLoopback::Instance(); }

    // Opens the input with the event callback and queues `count` headers of
    // `frames` frames each.
    void OpenInput(const PcmFormat& f, std::size_t count, std::size_t frames) {
        const WAVEFORMATEXTENSIBLE w = Format(f);
        ASSERT_EQ(waveInOpen(&in_, kLoopback, &w.Format, reinterpret_cast<DWORD_PTR>(event_), 0,
                             CALLBACK_EVENT | WAVE_FORMAT_DIRECT | WAVE_ALLOWSYNC),
                  MMSYSERR_NOERROR);
        // Both vectors get their full size before any address is taken: the device keeps pointers
        // to the headers and their data while they are queued, so neither may reallocate until the
        // input is reset or closed.
        inData_.assign(count, std::vector<char>(frames * f.BlockAlign()));
        inHeaders_.assign(count, WAVEHDR{});
        for (std::size_t i = 0; i < count; ++i) {
            inHeaders_[i].lpData = inData_[i].data();
            inHeaders_[i].dwBufferLength = static_cast<DWORD>(inData_[i].size());
            ASSERT_EQ(waveInPrepareHeader(in_, &inHeaders_[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
            ASSERT_EQ(waveInAddBuffer(in_, &inHeaders_[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        }
        ASSERT_EQ(waveInStart(in_), MMSYSERR_NOERROR);
        // The open itself signals the event once, as the open notice.
        ASSERT_EQ(WaitForSingleObject(event_, 0), WAIT_OBJECT_0);
    }

    // Opens the output and queues one header holding `bytes`.
    void Play(const PcmFormat& f, const std::vector<char>& bytes, DWORD flags = 0, DWORD loops = 0) {
        const WAVEFORMATEXTENSIBLE w = Format(f);
        // Only the first call opens the stream. Later calls queue behind what is already there,
        // and their format is used for nothing but this unused local, so it has to match the first
        // one.
        if (out_ == nullptr) {
            ASSERT_EQ(waveOutOpen(&out_, kLoopback, &w.Format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
        }
        // Deques, because push_back leaves existing elements where they are: headers queued by
        // earlier calls, and the data they point to, are still in the device's hands. A vector
        // could move the headers when it grows.
        outData_.push_back(bytes);
        outHeaders_.push_back(WAVEHDR{});
        WAVEHDR& h = outHeaders_.back();
        h.lpData = outData_.back().data();
        h.dwBufferLength = static_cast<DWORD>(bytes.size());
        // Set before preparing, since preparing records its own mark in dwFlags and a plain
        // assignment afterwards would wipe it.
        h.dwFlags = flags;
        h.dwLoops = loops;
        ASSERT_EQ(waveOutPrepareHeader(out_, &h, sizeof h), MMSYSERR_NOERROR);
        ASSERT_EQ(waveOutWrite(out_, &h, sizeof h), MMSYSERR_NOERROR);
    }

    static WAVEFORMATEXTENSIBLE Format(const PcmFormat& f) {
        // 24 valid bits in a 32-bit container can only be told from full 32-bit samples by the
        // extensible form. The other formats are plain ones wrapped in the larger struct, so
        // callers can pass &w.Format either way.
        return f.validBits == 24 ? audio::MakeExtensibleFormat(f) : WAVEFORMATEXTENSIBLE{audio::MakeWaveFormat(f), {}, 0, {}};
    }

    // Joins the headers in queue order and takes only the bytes the device reported as recorded,
    // so a partly filled header adds its part and an empty one nothing.
    std::vector<char> Captured() const {
        std::vector<char> all;
        for (std::size_t i = 0; i < inHeaders_.size(); ++i)
            all.insert(all.end(), inData_[i].begin(), inData_[i].begin() + inHeaders_[i].dwBytesRecorded);
        return all;
    }

    HANDLE event_ = nullptr;
    HWAVEIN in_ = nullptr;
    HWAVEOUT out_ = nullptr;
    std::vector<std::vector<char>> inData_;
    std::vector<WAVEHDR> inHeaders_;
    std::deque<std::vector<char>> outData_;
    std::deque<WAVEHDR> outHeaders_;
};

// Samples spread over the whole range of the format, none repeating soon.
std::vector<char> Pattern(const PcmFormat& f, std::size_t frames) {
    std::vector<char> bytes(frames * f.BlockAlign());
    // A fixed seed gives the same bytes in every run; the unsigned arithmetic wraps modulo 2^32 by
    // design. The index below counts interleaved samples, not frames.
    std::uint32_t x = 12345;
    for (std::size_t i = 0; i < frames * f.channels; ++i) {
        x = x * 1664525u + 1013904223u;
        audio::WriteSample(reinterpret_cast<BYTE*>(bytes.data()), i, f, static_cast<std::int32_t>(x));
    }
    return bytes;
}

// Reads every interleaved sample as a left-justified 32-bit value, whatever its depth. Tests on
// 16-bit data therefore shift right by 16 to get the sample back: 5 is read as 5 << 16.
std::vector<std::int32_t> Samples(const std::vector<char>& bytes, const PcmFormat& f) {
    std::vector<std::int32_t> v(bytes.size() / (f.containerBits / 8));
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = audio::ReadSample(reinterpret_cast<const BYTE*>(bytes.data()), i, f);
    return v;
}

struct RoundTrip {
    unsigned containerBits, validBits, channels;
};

class LoopbackRoundTrip : public LoopbackTest, public ::testing::WithParamInterface<RoundTrip> {};

// The output is one header of 3000 frames, the input ten of 300, so each advance fills exactly one
// input header. The wait before the advance shows that no extra signal is left from the header
// before; the one after it consumes the new signal.
TEST_P(LoopbackRoundTrip, TenHeadersComeBackBitExactOneEventEach) {
    const PcmFormat f{GetParam().channels, 48000, GetParam().containerBits, GetParam().validBits};
    constexpr std::size_t kFrames = 300;
    const std::vector<char> signal = Pattern(f, 10 * kFrames);
    OpenInput(f, 10, kFrames);
    Play(f, signal);
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(WaitForSingleObject(event_, 0), WAIT_TIMEOUT) << "header " << i;
        loopback().AdvanceFrames(kFrames);
        EXPECT_EQ(WaitForSingleObject(event_, 0), WAIT_OBJECT_0) << "header " << i;
        EXPECT_TRUE(WaveHeaderIsDone(inHeaders_[i])) << "header " << i;
        // The last header has no successor to look at.
        if (i + 1 < 10) {
            EXPECT_FALSE(WaveHeaderIsDone(inHeaders_[i + 1])) << "header " << i + 1;
        }
    }
    EXPECT_EQ(Captured(), signal);
}

INSTANTIATE_TEST_SUITE_P(Formats, LoopbackRoundTrip,
                         ::testing::Values(RoundTrip{8, 8, 1}, RoundTrip{8, 8, 2}, RoundTrip{16, 16, 1},
                                           RoundTrip{16, 16, 2}, RoundTrip{32, 24, 1}, RoundTrip{32, 24, 2},
                                           RoundTrip{32, 32, 1}, RoundTrip{32, 32, 2}),
                         [](const auto& info) {
                             // Builds names such as "24bitStereo". Test names must be unique, and
                             // the valid bits with the channel count are enough for that: the two
                             // 32-bit containers differ in valid bits.
                             return std::to_string(info.param.validBits) + "bit" +
                                    (info.param.channels == 2 ? "Stereo" : "Mono");
                         });

// Covers a rate doubled, one reduced and a ratio that is not whole. For 1000 -> 2000, input frame
// 1 lies at output position 0.5, halfway between 0 and 40, so 20 is expected.
TEST_F(LoopbackTest, DifferentRatesAreInterpolatedLinearly) {
    // A ramp stays a ramp: input frame k lands at output position k * out / in.
    struct Case {
        unsigned outRate, inRate;
    };
    for (const Case c : {Case{1000, 2000}, Case{3000, 2000}, Case{44100, 48000}}) {
        SCOPED_TRACE(std::to_string(c.outRate) + " -> " + std::to_string(c.inRate));
        const PcmFormat out{1, c.outRate, 16, 16}, in{1, c.inRate, 16, 16};
        constexpr int kSlope = 40;
        // 800 frames outlast every case: the farthest position read is 399 * 3000 / 2000 = 598.5.
        // The highest value, 799 * 40 = 31960, still fits 16 bits.
        std::vector<char> ramp(2 * 800);
        for (int j = 0; j < 800; ++j) audio::WriteSample(reinterpret_cast<BYTE*>(ramp.data()), j, out, (j * kSlope) << 16);
        OpenInput(in, 1, 400);
        Play(out, ramp);
        // The advance is counted at the input's rate, so 400 frames fill its single header
        // exactly.
        loopback().AdvanceFrames(400, c.inRate);
        ASSERT_TRUE(WaveHeaderIsDone(inHeaders_[0]));
        const std::vector<std::int32_t> got = Samples(Captured(), in);
        ASSERT_EQ(got.size(), 400u);
        for (int k = 0; k < 400; ++k) {
            const double expected = static_cast<double>(k) * c.outRate / c.inRate * kSlope;
            // One 16-bit step of tolerance, as the exact value need not be whole: at 44100 ->
            // 48000, frame 1 is expected at 36.75.
            EXPECT_NEAR(got[k] >> 16, expected, 1.0) << "frame " << k;
        }
        // Starts the next case on fresh streams. The handles must be nulled, or Play would write
        // to the closed output. The played data is cleared only once its stream is closed, and
        // SetUp runs again because the fixture's own TearDown follows the last case.
        TearDown();
        in_ = nullptr;
        out_ = nullptr;
        outData_.clear();
        outHeaders_.clear();
        SetUp();
    }
}

TEST_F(LoopbackTest, FormatsAreConvertedBetweenDepthsAndChannelCounts) {
    struct Case {
        PcmFormat out;
        std::int32_t left, right;  // played, left-justified
        PcmFormat in;
        std::int32_t expectLeft, expectRight;  // captured, left-justified
    };
    // Expected values are exact. The average is (1000 + 3000) / 2 = 2000. Dropping the low byte
    // rounds towards minus infinity, so -0x12345678 becomes -0x12345700, not -0x12345600. The
    // negative extremes are written as products instead of shifts of a negative number.
    const Case cases[] = {
        // Stereo to mono: the average.
        {{2, 48000, 16, 16}, 1000 << 16, 3000 << 16, {1, 48000, 32, 32}, 2000 << 16, 2000 << 16},
        // Mono to stereo: on both channels; 8 bits scaled up to 16.
        {{1, 48000, 8, 8}, 72 << 24, 72 << 24, {2, 48000, 16, 16}, 72 << 24, 72 << 24},
        // 32 bits down to 24-in-32: the low byte is dropped.
        {{2, 48000, 32, 32}, 0x12345678, -0x12345678, {2, 48000, 32, 24}, 0x12345600, -0x12345700},
        // 16 down to 8 bits: the high byte.
        {{2, 48000, 16, 16}, 0x7F00 << 16, -0x8000 * 65536, {2, 48000, 8, 8}, 0x7F << 24, -128 * (1 << 24)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.out.validBits) + "/" + std::to_string(c.out.channels) + " -> " +
                     std::to_string(c.in.validBits) + "/" + std::to_string(c.in.channels));
        // All 16 frames hold the same pair of samples, so every captured frame must show the same
        // result.
        std::vector<char> bytes(16 * c.out.BlockAlign());
        for (std::size_t j = 0; j < 16; ++j)
            for (unsigned ch = 0; ch < c.out.channels; ++ch)
                audio::WriteSample(reinterpret_cast<BYTE*>(bytes.data()), j * c.out.channels + ch, c.out,
                                   ch == 0 ? c.left : c.right);
        OpenInput(c.in, 1, 16);
        Play(c.out, bytes);
        loopback().AdvanceFrames(16, c.in.sampleRate);
        const std::vector<std::int32_t> got = Samples(Captured(), c.in);
        ASSERT_EQ(got.size(), 16u * c.in.channels);
        for (std::size_t j = 0; j < 16; ++j) {
            EXPECT_EQ(got[j * c.in.channels], c.expectLeft);
            // A mono input has no second sample; expectRight is then not looked at.
            if (c.in.channels == 2) {
                EXPECT_EQ(got[j * 2 + 1], c.expectRight);
            }
        }
        TearDown();
        in_ = nullptr;
        out_ = nullptr;
        outData_.clear();
        outHeaders_.clear();
        SetUp();
    }
}

TEST_F(LoopbackTest, SilenceWhenNothingPlays) {
    for (const PcmFormat f : {PcmFormat{2, 8000, 8, 8}, PcmFormat{2, 8000, 16, 16}}) {
        OpenInput(f, 1, 64);
        // The buffer starts out zeroed, which would pass for 16-bit silence. Filling it with
        // another value proves that the device wrote the silence. The header is already queued,
        // but the manual clock has not moved yet.
        std::memset(inData_[0].data(), 0x55, inData_[0].size());
        loopback().AdvanceFrames(64);
        ASSERT_TRUE(WaveHeaderIsDone(inHeaders_[0]));
        // 8-bit wave samples are unsigned with their midpoint at 128; 16-bit ones are signed, so
        // silence is 0.
        const char silence = f.containerBits == 8 ? static_cast<char>(128) : 0;
        EXPECT_EQ(Captured(), std::vector<char>(64 * f.BlockAlign(), silence));
        TearDown();
        in_ = nullptr;
        SetUp();
    }
}

// A query takes no handle pointer and must leave the stream count at zero. The rates sit on both
// sides of each limit: 1000 and 384000 are accepted, 999 and 384001 are not.
TEST_F(LoopbackTest, FormatQueryOpensNothingAndFollowsTheRateRule) {
    struct Case {
        unsigned rate;
        MMRESULT expected;
    };
    for (const Case c : {Case{999, WAVERR_BADFORMAT}, Case{1000, MMSYSERR_NOERROR}, Case{44100, MMSYSERR_NOERROR},
                         Case{384000, MMSYSERR_NOERROR}, Case{384001, WAVERR_BADFORMAT}}) {
        const WAVEFORMATEX w = audio::MakeWaveFormat(PcmFormat{2, c.rate, 16, 16});
        EXPECT_EQ(waveInOpen(nullptr, kLoopback, &w, 0, 0, WAVE_FORMAT_QUERY), c.expected) << c.rate;
        EXPECT_EQ(waveOutOpen(nullptr, kLoopback, &w, 0, 0, WAVE_FORMAT_QUERY), c.expected) << c.rate;
    }
    EXPECT_EQ(loopback().OpenStreamCount(), 0u);
    // The program's 24-bit capability probes: plain 32-bit container, then the extensible form.
    const PcmFormat f24{2, 44100, 32, 24};
    const WAVEFORMATEX plain = audio::MakeWaveFormat(PcmFormat{2, 44100, 32, 32});
    const WAVEFORMATEXTENSIBLE ext = audio::MakeExtensibleFormat(f24);
    EXPECT_EQ(waveInOpen(nullptr, kLoopback, &plain, 0, 0, WAVE_FORMAT_QUERY), MMSYSERR_NOERROR);
    EXPECT_EQ(waveInOpen(nullptr, kLoopback, &ext.Format, 0, 0, WAVE_FORMAT_QUERY), MMSYSERR_NOERROR);
    EXPECT_EQ(loopback().OpenStreamCount(), 0u);
}

TEST_F(LoopbackTest, RefusedFormatOpensNothing) {
    const WAVEFORMATEX w = audio::MakeWaveFormat(PcmFormat{2, 48000, 16, 16});
    // A query uses up the refusal just as an open would: the first one fails, the same question
    // then succeeds.
    loopback().RefuseNextOpens(1);
    EXPECT_EQ(waveInOpen(nullptr, kLoopback, &w, 0, 0, WAVE_FORMAT_QUERY), WAVERR_BADFORMAT);
    EXPECT_EQ(waveInOpen(nullptr, kLoopback, &w, 0, 0, WAVE_FORMAT_QUERY), MMSYSERR_NOERROR);

    // Unlike the counted refusal, the filter is asked about each format: 8-bit opens fail while
    // the 16-bit one below goes through.
    loopback().SetFormatFilter([](audio::Direction, const PcmFormat& f) { return f.validBits != 8; });
    const WAVEFORMATEX w8 = audio::MakeWaveFormat(PcmFormat{2, 48000, 8, 8});
    HWAVEIN h = nullptr;
    EXPECT_EQ(waveInOpen(&h, kLoopback, &w8, reinterpret_cast<DWORD_PTR>(event_), 0, CALLBACK_EVENT), WAVERR_BADFORMAT);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(loopback().OpenStreamCount(), 0u);
    // A local handle, unknown to TearDown, so the test closes it itself.
    HWAVEIN ok = nullptr;
    ASSERT_EQ(waveInOpen(&ok, kLoopback, &w, reinterpret_cast<DWORD_PTR>(event_), 0, CALLBACK_EVENT), MMSYSERR_NOERROR);
    EXPECT_EQ(waveInClose(ok), MMSYSERR_NOERROR);

    char text[MAXERRORLENGTH];
    EXPECT_EQ(waveInGetErrorTextW(WAVERR_BADFORMAT, text, sizeof text), MMSYSERR_NOERROR);
    EXPECT_GT(std::strlen(text), 0u);
    EXPECT_EQ(waveOutGetErrorTextW(12345, text, sizeof text), MMSYSERR_BADERRNUM);
}

TEST_F(LoopbackTest, StalledDeviceCompletesNothingUntilItRecovers) {
    const PcmFormat f{2, 48000, 16, 16};
    OpenInput(f, 10, 100);
    loopback().SetStalled(true);
    // Enough frames to fill all ten headers five times over, were the device running.
    loopback().AdvanceFrames(5000);
    EXPECT_EQ(WaitForSingleObject(event_, 1), WAIT_TIMEOUT);
    for (const WAVEHDR& h : inHeaders_) EXPECT_FALSE(WaveHeaderIsDone(h));
    loopback().SetStalled(false);
    // Frames that passed during the stall are not delivered afterwards: 100 frames fill the first
    // header and leave the second one waiting.
    loopback().AdvanceFrames(100);
    EXPECT_EQ(WaitForSingleObject(event_, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(WaveHeaderIsDone(inHeaders_[0]));
    EXPECT_FALSE(WaveHeaderIsDone(inHeaders_[1]));
}

TEST_F(LoopbackTest, DisconnectReturnsHeadersWakesTheWaiterAndFailsFurtherCalls) {
    const PcmFormat f{2, 48000, 16, 16};
    OpenInput(f, 10, 100);
    Play(f, Pattern(f, 1000));
    // 150 frames fill the first header and put 50 into the second. The wait below consumes the
    // first header's signal, so the signal after the disconnect can only come from the disconnect.
    loopback().AdvanceFrames(150);
    ASSERT_EQ(WaitForSingleObject(event_, 0), WAIT_OBJECT_0);

    loopback().Disconnect();
    EXPECT_EQ(WaitForSingleObject(event_, 0), WAIT_OBJECT_0);
    for (const WAVEHDR& h : inHeaders_) EXPECT_TRUE(WaveHeaderIsDone(h));
    EXPECT_EQ(inHeaders_[1].dwBytesRecorded, 50u * f.BlockAlign());
    EXPECT_EQ(inHeaders_[2].dwBytesRecorded, 0u);
    EXPECT_TRUE(WaveHeaderIsDone(outHeaders_[0]));

    // Preparing concerns only the header and still succeeds; queueing, starting and opening need
    // the device and report MMSYSERR_NODRIVER.
    EXPECT_EQ(waveInPrepareHeader(in_, &inHeaders_[0], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    EXPECT_EQ(waveInAddBuffer(in_, &inHeaders_[0], sizeof(WAVEHDR)), MMSYSERR_NODRIVER);
    EXPECT_EQ(waveInStart(in_), MMSYSERR_NODRIVER);
    EXPECT_EQ(waveOutWrite(out_, &outHeaders_[0], sizeof(WAVEHDR)), MMSYSERR_NODRIVER);
    const WAVEFORMATEX w = audio::MakeWaveFormat(f);
    HWAVEIN again = nullptr;
    EXPECT_EQ(waveInOpen(&again, kLoopback, &w, 0, 0, CALLBACK_NULL), MMSYSERR_NODRIVER);
    // Clean-up still works (TearDown resets and closes).
}

TEST_F(LoopbackTest, ResetReturnsPendingHeadersWithWhatTheyHold) {
    const PcmFormat f{1, 48000, 16, 16};
    OpenInput(f, 10, 100);
    // 40 mono 16-bit frames are the 80 bytes expected in the first header below. While headers are
    // queued, neither unpreparing nor closing is allowed, and the refused close leaves the handle
    // usable for the reset.
    loopback().AdvanceFrames(40);
    EXPECT_EQ(waveInUnprepareHeader(in_, &inHeaders_[0], sizeof(WAVEHDR)), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveInClose(in_), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveInReset(in_), MMSYSERR_NOERROR);
    for (const WAVEHDR& h : inHeaders_) EXPECT_TRUE(WaveHeaderIsDone(h));
    EXPECT_EQ(inHeaders_[0].dwBytesRecorded, 80u);
    EXPECT_EQ(inHeaders_[1].dwBytesRecorded, 0u);
    EXPECT_EQ(waveInUnprepareHeader(in_, &inHeaders_[0], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    EXPECT_EQ(waveInAddBuffer(in_, &inHeaders_[0], sizeof(WAVEHDR)), WAVERR_UNPREPARED);
}

TEST_F(LoopbackTest, SamplesArrivingWithoutAQueuedHeaderAreDropped) {
    const PcmFormat f{1, 48000, 16, 16};
    std::vector<char> ramp(2 * 1000);
    // Each sample's value is its frame number, so a captured value tells which moment of the
    // playback it came from.
    for (int j = 0; j < 1000; ++j) audio::WriteSample(reinterpret_cast<BYTE*>(ramp.data()), j, f, j << 16);
    OpenInput(f, 1, 10);
    Play(f, ramp);
    loopback().AdvanceFrames(10);
    ASSERT_TRUE(WaveHeaderIsDone(inHeaders_[0]));
    loopback().AdvanceFrames(100);  // nowhere to go
    // The header is still prepared and can be queued again as it is. Frames 0 to 9 went into it,
    // 10 to 109 were lost, so it now receives 110 to 119.
    ASSERT_EQ(waveInAddBuffer(in_, &inHeaders_[0], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    loopback().AdvanceFrames(10);
    ASSERT_TRUE(WaveHeaderIsDone(inHeaders_[0]));
    const std::vector<std::int32_t> got = Samples(Captured(), f);
    ASSERT_EQ(got.size(), 10u);
    EXPECT_EQ(got[0] >> 16, 110);
    EXPECT_EQ(got[9] >> 16, 119);
}

TEST_F(LoopbackTest, LoopingHeaderRepeatsUntilResetOrItsCount) {
    const PcmFormat f{1, 48000, 16, 16};
    // Little-endian 16-bit samples 1, 2, 3, 4. The loop count is the total number of passes: two
    // passes make 8 frames, the tail adds 2, and silence fills the last 2 of the 12.
    const std::vector<char> four = {1, 0, 2, 0, 3, 0, 4, 0};
    const std::vector<char> tail = {9, 0, 9, 0};
    OpenInput(f, 1, 12);
    Play(f, four, WHDR_BEGINLOOP | WHDR_ENDLOOP, 2);  // played twice
    Play(f, tail);
    loopback().AdvanceFrames(12);
    const std::vector<std::int32_t> got = Samples(Captured(), f);
    const std::vector<std::int32_t> expected = {1, 2, 3, 4, 1, 2, 3, 4, 9, 9, 0, 0};
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i] >> 16, expected[i]) << i;
    EXPECT_TRUE(WaveHeaderIsDone(outHeaders_[0]));

    // Endless: still playing after many passes, returned by the reset.
    ASSERT_EQ(waveOutReset(out_), MMSYSERR_NOERROR);
    Play(f, four, WHDR_BEGINLOOP | WHDR_ENDLOOP, 0xFFFFFFFFu);
    WAVEHDR& endless = outHeaders_.back();
    // 10000 passes of the four-frame loop. The input has no header queued by now, so what arrives
    // there is dropped.
    loopback().AdvanceFrames(40000);
    EXPECT_FALSE(WaveHeaderIsDone(endless));
    EXPECT_NE(endless.dwFlags & WHDR_INQUEUE, 0u);
    EXPECT_EQ(waveOutReset(out_), MMSYSERR_NOERROR);
    EXPECT_TRUE(WaveHeaderIsDone(endless));
}

TEST_F(LoopbackTest, OutputVolumePerDeviceScalesWhatArrives) {
    DWORD volume = 0;
    // The volume calls accept a device id in place of an open handle, so the volume can be read
    // and set before any output is open.
    ASSERT_EQ(waveOutGetVolume(reinterpret_cast<HWAVEOUT>(kLoopback), &volume), MMSYSERR_NOERROR);
    EXPECT_EQ(volume, 0xFFFFFFFFu);
    // The low word is the left channel, the high word the right: left at full, right at 0x8000 of
    // 0xFFFF. The right sample then becomes 16384 * 32768 / 65535, cut to 8192.
    ASSERT_EQ(waveOutSetVolume(reinterpret_cast<HWAVEOUT>(kLoopback), 0x8000FFFFu), MMSYSERR_NOERROR);

    const PcmFormat f{2, 48000, 16, 16};
    std::vector<char> bytes(8 * 4);
    for (int j = 0; j < 16; ++j) audio::WriteSample(reinterpret_cast<BYTE*>(bytes.data()), j, f, 0x40000000);
    OpenInput(f, 1, 8);
    Play(f, bytes);
    ASSERT_EQ(waveOutGetVolume(out_, &volume), MMSYSERR_NOERROR);  // through the handle too
    EXPECT_EQ(volume, 0x8000FFFFu);
    loopback().AdvanceFrames(8);
    const std::vector<std::int32_t> got = Samples(Captured(), f);
    ASSERT_EQ(got.size(), 16u);
    EXPECT_EQ(got[0] >> 16, 0x4000);                  // left at full
    EXPECT_EQ(got[1] >> 16, 0x4000 * 0x8000 / 0xFFFF);  // right at about half
    EXPECT_EQ(waveOutSetVolume(reinterpret_cast<HWAVEOUT>(UINT_PTR{999}), 0), MMSYSERR_BADDEVICEID);
}

TEST_F(LoopbackTest, RealTimeClockFillsTheHeadersInOrder) {
    loopback().UseRealTimeClock();
    const PcmFormat f{2, 48000, 16, 16};
    OpenInput(f, 10, 480);  // 10 ms each
    // Headers may complete faster than this thread wakes, and several signals then merge into one.
    // The loop therefore tests each header's done flag instead of counting one wait per header.
    for (std::size_t i = 0; i < 10; ++i) {
        // Generous: only the order is checked, never the timing.
        while (!WaveHeaderIsDone(inHeaders_[i])) ASSERT_EQ(WaitForSingleObject(event_, 60000), WAIT_OBJECT_0) << i;
        EXPECT_EQ(inHeaders_[i].dwBytesRecorded, 480u * f.BlockAlign());
    }
    // The input is reset while its own clock still runs, before the shared device goes back to the
    // manual clock.
    waveInReset(in_);
    loopback().UseManualClock();
}

TEST_F(LoopbackTest, DeviceListAndCapabilities) {
    ASSERT_TRUE(waveListDevices(120000, nullptr));  // the count stays what it is below
    ASSERT_GE(waveInGetNumDevs(), 1u);
    ASSERT_GE(waveOutGetNumDevs(), 1u);
    WAVEINCAPSW in{};
    ASSERT_EQ(waveInGetDevCapsW(kLoopback, &in, sizeof in), MMSYSERR_NOERROR);
    EXPECT_STREQ(in.szPname, "Korvelle Loopback");
    EXPECT_EQ(in.dwFormats, WAVE_FORMAT_ALL_STANDARD);
    WAVEOUTCAPSW out{};
    ASSERT_EQ(waveOutGetDevCapsW(kLoopback, &out, sizeof out), MMSYSERR_NOERROR);
    EXPECT_STREQ(out.szPname, "Korvelle Loopback");
    // Ids start at 0, so the count itself is the first id that does not exist.
    EXPECT_EQ(waveInGetDevCapsW(waveInGetNumDevs(), &in, sizeof in), MMSYSERR_BADDEVICEID);
    // The mapper stands for a real default device, or for the loopback when there is none.
    if (waveInGetNumDevs() == 1) {
        ASSERT_EQ(waveInGetDevCapsW(WAVE_MAPPER, &in, sizeof in), MMSYSERR_NOERROR);
        EXPECT_STREQ(in.szPname, "Korvelle Loopback");
    }
    EXPECT_EQ(waveInClose(nullptr), MMSYSERR_INVALHANDLE);
}

}  // namespace
