// The recorder on "Korvelle Loopback": opening, capturing ten headers of a
// known signal, the error boxes, and stopping. The loopback's manual clock
// decides when a header completes, so nothing here waits for real time.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "audio/PcmFormat.h"
#include "audio/PortAudioBackend.h"
#include "audio/VirtualLoopback.h"
#include "engine/Recorder.h"
#include "engine/RecorderMono.h"
#include "engine/RecorderStereo.h"
#include "support/ScriptedDialogs.h"
#include "win/Events.h"

using audio::PcmFormat;
using audio::VirtualLoopback;

namespace {

constexpr int kLoopbackDevice = 1;  // device number + 1 of the loopback
constexpr UINT kBoxType = MB_SYSTEMMODAL | MB_ICONERROR;

// Picks the recorder class from channels and bits. Any channel count other than 1 gives a stereo
// class, and any width other than 8, 16 or 24 falls through to the 32-bit one.
std::unique_ptr<Recorder> MakeReader(int channels, int bits, int points, int rate, int device = kLoopbackDevice)
{
    if (channels == 1) {
        switch (bits) {
        case 8: return std::make_unique<RecorderM8>(points, rate, 1, 8, device);
        case 16: return std::make_unique<RecorderM16>(points, rate, 1, 16, device);
        case 24: return std::make_unique<RecorderM24>(points, rate, 1, 24, device);
        default: return std::make_unique<RecorderM32>(points, rate, 1, 32, device);
        }
    }
    switch (bits) {
    case 8: return std::make_unique<RecorderS8>(points, rate, 2, 8, device);
    case 16: return std::make_unique<RecorderS16>(points, rate, 2, 16, device);
    case 24: return std::make_unique<RecorderS24>(points, rate, 2, 24, device);
    default: return std::make_unique<RecorderS32>(points, rate, 2, 32, device);
    }
}

String ErrorTextOf(MMRESULT code)
{
    // Zero-filled, so the result is an empty string if the call writes nothing.
    char text[200] = {};
    waveInGetErrorTextW(code, text, sizeof text);
    return text;
}

bool Prepared(const WAVEHDR& h) { return (h.dwFlags & WHDR_PREPARED) != 0; }

// Runs each test on the loopback with a hand-driven clock and one event. Recorders are locals of
// the test bodies, so they are destroyed and their devices closed before TearDown closes the event
// and checks that no stream is left open.
class RecorderDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        loopback().UseManualClock();
        loopback().ClearFaults();
        // An auto-reset event, not signalled at first. A successful wait uses the signal up, so
        // each later wait proves a new one.
        event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    }
    void TearDown() override
    {
        if (out_ != nullptr) {
            // The reset gives back a header that is still queued. Without it, unpreparing the
            // header and closing the device would be refused as still playing.
            waveOutReset(out_);
            for (WAVEHDR& h : outHeaders_) waveOutUnprepareHeader(out_, &h, sizeof h);
            EXPECT_EQ(waveOutClose(out_), MMSYSERR_NOERROR);
        }
        // The switch is process-wide, and several tests turn it on.
        SetExtensibleCapture(false);
        loopback().ClearFaults();
        CloseHandle(event_);
        EXPECT_EQ(loopback().OpenStreamCount(), 0u);
    }

    static VirtualLoopback& loopback() { return VirtualLoopback::Instance(); }

    // Plays `bytes` of format f into the loopback in one header.
    void Play(const PcmFormat& f, std::vector<char> bytes)
    {
        // Only the extensible form can say that 24 of a container's 32 bits are valid. The other
        // formats are plain ones placed in the same structure, whose first member is the ordinary
        // format, so one pointer serves both.
        const WAVEFORMATEXTENSIBLE w =
            f.validBits == 24 ? audio::MakeExtensibleFormat(f)
                              : WAVEFORMATEXTENSIBLE{audio::MakeWaveFormat(f), {}, 0, {}};
        ASSERT_EQ(waveOutOpen(&out_, 0, &w.Format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
        // The header points into these bytes while the clock advances, so they are kept in a
        // member that outlives Play. The header vector must not grow after the prepare either,
        // since the device knows the header by its address.
        outData_ = std::move(bytes);
        outHeaders_.assign(1, WAVEHDR{});
        outHeaders_[0].lpData = outData_.data();
        outHeaders_[0].dwBufferLength = static_cast<DWORD>(outData_.size());
        ASSERT_EQ(waveOutPrepareHeader(out_, &outHeaders_[0], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        ASSERT_EQ(waveOutWrite(out_, &outHeaders_[0], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }

    HANDLE event_ = nullptr;
    HWAVEOUT out_ = nullptr;
    std::vector<char> outData_;
    std::vector<WAVEHDR> outHeaders_;
};

// Sample (frame, channel) of the known signal, a b-bit value spread over the
// whole range.
std::int32_t Signal(std::uint32_t frame, unsigned channel, int bits)
{
    // Unsigned arithmetic, so the product wraps without undefined behaviour. The channel is mixed
    // in to make left and right differ, which lets a swap of the two be noticed.
    const std::uint32_t hash = (frame * 2654435761u) ^ (channel * 0x9E3779B9u) ^ 0x5bd1e995u;
    // Keeps the top bits with their sign. Frame 0 of channel 0 hashes to 0x5bd1e995, which gives
    // 0x5b = 91 at 8 bits and 0x5bd1 = 23505 at 16 bits.
    return static_cast<std::int32_t>(hash) >> (32 - bits);
}

struct CaptureCase {
    int channels, bits;
    bool extensible;
};

class RecorderCapture : public RecorderDevice, public ::testing::WithParamInterface<CaptureCase> {};

// Opens the recorder, plays a signal of exactly ten headers, then moves the clock one header at a
// time. After each step it treats the finished header as the capture thread would and compares
// each decoded sample with the computed signal.
TEST_P(RecorderCapture, TenHeadersArriveInOrderAndDecodeToThePlayedSignal)
{
    const CaptureCase c = GetParam();
    constexpr int kPoints = 96, kRate = 48000;
    SetExtensibleCapture(c.extensible);
    auto r = MakeReader(c.channels, c.bits, kPoints, kRate);

    // The played signal, in the format the samples are meant to have.
    const PcmFormat played{static_cast<unsigned>(c.channels), kRate, c.bits == 24 ? 32u : static_cast<unsigned>(c.bits),
                           static_cast<unsigned>(c.bits)};
    // Room for 960 frames. In 24-bit stereo a frame takes 8 bytes because of the 32-bit
    // containers, which makes 7680 bytes.
    std::vector<char> bytes(10 * kPoints * played.BlockAlign());
    // WriteSample gets its value aligned to the top of 32 bits: the 16-bit sample 23505 is passed
    // as 0x5BD10000. The shift is done on an unsigned value because the sample may be negative.
    // The sample index counts interleaved channels.
    for (std::uint32_t k = 0; k < 10 * kPoints; ++k)
        for (int ch = 0; ch < c.channels; ++ch)
            audio::WriteSample(reinterpret_cast<BYTE*>(bytes.data()), k * c.channels + ch, played,
                               static_cast<std::int32_t>(static_cast<std::uint32_t>(Signal(k, ch, c.bits))
                                                         << (32 - c.bits)));

    ASSERT_TRUE(r->Open(&event_));
    EXPECT_TRUE(ScriptedDialogs().Records().empty());
    EXPECT_TRUE(r->Running);
    EXPECT_EQ(r->Device.Result, 0u);
    EXPECT_EQ(r->CurrentHeader, 0);
    // This signal has to be taken here, or the first wait in the loop would succeed without any
    // finished header.
    ASSERT_EQ(WaitForSingleObject(event_, 0), WAIT_OBJECT_0);  // the open notice
    // The clock has not moved since the open, so the first captured frame is frame 0 of the
    // signal.
    Play(played, std::move(bytes));

    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE("header " + std::to_string(i));
        EXPECT_FALSE(WaveHeaderIsDone(r->Headers[i]));
        // Exactly one header's worth of frames, so header i completes and the next one stays
        // unfinished.
        loopback().AdvanceFrames(kPoints);
        ASSERT_EQ(WaitForSingleObject(event_, 0), WAIT_OBJECT_0);
        ASSERT_TRUE(WaveHeaderIsDone(r->Headers[i]));
        // The last header has no successor; without the test the index would run to 10.
        if (i + 1 < 10) {
            EXPECT_FALSE(WaveHeaderIsDone(r->Headers[i + 1]));
        }
        // A header completes only when its buffer is full, so the decoding below may use all of
        // its frames.
        EXPECT_EQ(r->Headers[i].dwBytesRecorded, static_cast<DWORD>(r->BufferBytes));

        // What the capture thread does with a finished header.
        r->CurrentHeader = i;
        r->Unprepare(i);
        EXPECT_FALSE(Prepared(r->Headers[i]));
        SampleCursor cursor{};
        // The cursor takes its data from the current header, so CurrentHeader has to be set before
        // this call.
        r->AttachCursor(cursor);
        ASSERT_EQ(cursor.Data, r->BufferData(i));
        ASSERT_EQ(cursor.Count, kPoints);
        for (int j = 0; j < kPoints; ++j) {
            // The frame number runs on across headers: sample 5 of header 3 is frame 3 x 96 + 5 =
            // 293. A frame lost or repeated between two headers would shift what follows and fail
            // the comparison.
            const std::uint32_t k = static_cast<std::uint32_t>(i * kPoints + j);
            if (c.channels == 1) {
                ASSERT_EQ(cursor.Source->MonoSample(cursor.Data, j), Signal(k, 0, c.bits)) << "sample " << j;
            } else {
                ASSERT_EQ(cursor.Source->LeftSample(cursor.Data, j), Signal(k, 0, c.bits)) << "sample " << j;
                ASSERT_EQ(cursor.Source->RightSample(cursor.Data, j), Signal(k, 1, c.bits)) << "sample " << j;
            }
        }
    }

    r->Stop();
    EXPECT_FALSE(r->Running);
    EXPECT_EQ(r->Device.Result, WaveInDevice::NotOpen);
    for (const WAVEHDR& h : r->Headers) EXPECT_FALSE(Prepared(h));
    EXPECT_EQ(loopback().OpenStreamCount(), 1u);  // only the output is left
}

// Each width occurs in mono and in stereo, and with the extensible form both off and on, though
// not in each combination.
INSTANTIATE_TEST_SUITE_P(Formats, RecorderCapture,
                         ::testing::Values(CaptureCase{1, 8, false}, CaptureCase{2, 8, true},
                                           CaptureCase{1, 16, false}, CaptureCase{2, 16, true},
                                           CaptureCase{2, 24, false}, CaptureCase{2, 24, true},
                                           CaptureCase{1, 24, true}, CaptureCase{2, 32, false},
                                           CaptureCase{1, 32, true}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique within the suite, so the three parameters are joined
                             // without separators, as in 24bitStereoExtns.
                             return std::to_string(info.param.bits) + "bit" +
                                    (info.param.channels == 2 ? "Stereo" : "Mono") +
                                    (info.param.extensible ? "Extns" : "");
                         });

TEST_F(RecorderDevice, TheDeviceIsAskedForTheRecordedFormat)
{
    // The loopback sees, for the query and for the open, what the format
    // record says: a 32-bit container for 24 bits, with 24 valid bits only in
    // the extensible form.
    struct Case {
        int channels, bits;
        bool extensible;
        // In the order channels, rate, container bits, valid bits.
        PcmFormat seen;
    };
    const Case cases[] = {
        {2, 24, false, {2, 44100, 32, 32}},
        {2, 24, true, {2, 44100, 32, 24}},
        {1, 16, true, {1, 44100, 16, 16}},
        {2, 8, true, {2, 44100, 8, 8}},
        {2, 32, true, {2, 44100, 32, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " x " + std::to_string(c.bits) + (c.extensible ? " Extns" : ""));
        std::vector<PcmFormat> seen;
        // Used here as a recorder of formats: it accepts whatever it is asked. It writes to a
        // local vector, so it is removed again before that vector goes out of scope.
        loopback().SetFormatFilter([&seen](audio::Direction, const PcmFormat& f) {
            seen.push_back(f);
            return true;
        });
        SetExtensibleCapture(c.extensible);
        auto r = MakeReader(c.channels, c.bits, 32, 44100);
        ASSERT_TRUE(r->Open(&event_));
        // Exactly two entries, the query and then the open, both with the same format.
        EXPECT_EQ(seen, (std::vector<PcmFormat>{c.seen, c.seen}));
        r.reset();
        loopback().SetFormatFilter(nullptr);
        EXPECT_EQ(loopback().OpenStreamCount(), 0u);
    }
}

TEST_F(RecorderDevice, DeviceNumberZeroIsTheDefaultDeviceAndKIsDeviceKMinusOne)
{
    auto r = MakeReader(2, 16, 32, 48000, kLoopbackDevice);
    ASSERT_TRUE(r->Open(&event_));
    // A value the loopback does not have, so an id that was never written cannot pass for device
    // 0.
    UINT id = 99;
    ASSERT_EQ(waveInGetID(r->Device.Handle, &id), MMSYSERR_NOERROR);
    EXPECT_EQ(id, 0u);
    r.reset();

    // With a real sound card, item 0 would open that card, and its behaviour is not under the
    // manual clock.
    if (audio::PortAudioBackend::Instance().DefaultDevice(audio::Direction::Input) >= 0)
        GTEST_SKIP() << "a sound card is the default input here; not opening it from a test";
    r = MakeReader(2, 16, 32, 48000, 0);
    ASSERT_TRUE(r->Open(&event_));
    ASSERT_EQ(waveInGetID(r->Device.Handle, &id), MMSYSERR_NOERROR);
    EXPECT_EQ(id, 0u);  // no card: the default device is the loopback
}

// Refuses the format in three ways: by rate, by an injected fault and by a device that does not
// exist. In each case one box must appear, and the recorder must be left as if it had never been
// opened.
TEST_F(RecorderDevice, ARefusedFormatShowsTheFormatBoxAndOpensNothing)
{
    struct Case {
        const char* what;
        int channels, bits, rate, device;
        bool injected;
    };
    const Case cases[] = {
        {"rate below the device's range", 2, 24, 500, kLoopbackDevice, false},
        {"format refused by the driver", 1, 16, 48000, kLoopbackDevice, true},
        {"no such device", 2, 8, 8000, 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedDialogs().Clear();
        // Queues the answer for the one box that is expected, so the dialog does not count as
        // unexpected.
        ScriptedDialogs().QueueButton(IDOK);
        // Drops a signal left by an earlier case, so that the timeout checked below speaks for
        // this open alone.
        ResetEvent(event_);
        if (c.injected) loopback().RefuseNextOpens(1);
        auto r = MakeReader(c.channels, c.bits, 32, c.rate, c.device);
        EXPECT_FALSE(r->Open(&event_));
        const auto boxes = ScriptedDialogs().Records();
        // An assertion that stops the test, because the lines below index the first box.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_FALSE(boxes[0].unexpected);
        EXPECT_EQ(boxes[0].text, "Unsupported format. Used parameters: \n\n Number Of Channels = " +
                                     std::to_string(c.channels) + " \n Samples per second = " + std::to_string(c.rate) +
                                     " \n Bit per sample = " + std::to_string(c.bits));
        EXPECT_EQ(boxes[0].caption, "Korvelle");
        EXPECT_EQ(boxes[0].type, kBoxType);
        EXPECT_FALSE(r->Running);
        EXPECT_EQ(r->Device.Result, WaveInDevice::NotOpen);
        EXPECT_EQ(loopback().OpenStreamCount(), 0u);
        EXPECT_EQ(WaitForSingleObject(event_, 0), WAIT_TIMEOUT);
        // A second start builds a fresh recorder, which opens.
        ScriptedDialogs().Clear();
        // Only the injected refusal passes this condition: it was ordered for one open, so the
        // next succeeds. The first case has a rate of 500 and the third has device 1000, and both
        // would be refused again.
        if (c.device == kLoopbackDevice && c.rate >= 1000) {
            auto again = MakeReader(c.channels, c.bits, 32, c.rate, c.device);
            EXPECT_TRUE(again->Open(&event_));
            EXPECT_TRUE(ScriptedDialogs().Records().empty());
            WaitForSingleObject(event_, 0);
        }
    }
    loopback().ClearFaults();
}

TEST_F(RecorderDevice, ARefusedOpenShowsTheDeviceErrorTextAndKeepsTheCode)
{
    // The query passes; the real open is refused.
    int asked = 0;
    // Says yes to the first request, the query, and no to the second, the open itself.
    loopback().SetFormatFilter([&asked](audio::Direction, const PcmFormat&) { return ++asked == 1; });
    auto r = MakeReader(2, 16, 32, 48000);
    ScriptedDialogs().QueueButton(IDOK);
    EXPECT_FALSE(r->Open(&event_));
    EXPECT_EQ(asked, 2);
    const auto boxes = ScriptedDialogs().Records();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, ErrorTextOf(WAVERR_BADFORMAT));
    // Checked separately because two empty texts would also compare equal above.
    EXPECT_FALSE(boxes[0].text.empty());
    EXPECT_EQ(boxes[0].caption, "Korvelle");
    EXPECT_EQ(boxes[0].type, kBoxType);
    EXPECT_EQ(r->Device.Result, WAVERR_BADFORMAT);
    EXPECT_FALSE(r->Running);
    // Stop and the destructor leave a device that never opened alone.
    r->Stop();
    // Had Stop treated the device as open, the code would have been replaced by NotOpen.
    EXPECT_EQ(r->Device.Result, WAVERR_BADFORMAT);
    EXPECT_EQ(loopback().OpenStreamCount(), 0u);
}

// Here the device does open and the failure comes while its buffers are queued, so the recorder
// has to undo what it has done: no header stays prepared and no stream stays open.
TEST_F(RecorderDevice, ABufferTheDeviceWillNotQueueFailsTheOpenAndClosesTheDevice)
{
    // A buffer of no frames is refused by the device's queue.
    auto r = MakeReader(2, 16, 0, 48000);
    ScriptedDialogs().QueueButton(IDOK);
    EXPECT_FALSE(r->Open(&event_));
    const auto boxes = ScriptedDialogs().Records();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, ErrorTextOf(MMSYSERR_INVALPARAM));
    EXPECT_EQ(boxes[0].type, kBoxType);
    EXPECT_FALSE(r->Running);
    // Unlike a refused open, which keeps its error code, this one ends at NotOpen because the
    // device was opened and closed again.
    EXPECT_EQ(r->Device.Result, WaveInDevice::NotOpen);
    for (const WAVEHDR& h : r->Headers) EXPECT_FALSE(Prepared(h));
    EXPECT_EQ(loopback().OpenStreamCount(), 0u);
}

TEST_F(RecorderDevice, StopOnARecorderNeverOpenedChangesOnlyRunning)
{
    auto r = MakeReader(2, 16, 32, 48000);
    // Set by hand, since without an open nothing else would give Stop something to clear.
    r->Running = true;
    r->Stop();
    EXPECT_FALSE(r->Running);
    EXPECT_EQ(r->Device.Result, WaveInDevice::NotOpen);
    EXPECT_TRUE(ScriptedDialogs().Records().empty());
}

TEST_F(RecorderDevice, ResetAndDestructionCloseAnOpenDevice)
{
    auto r = MakeReader(2, 16, 32, 48000);
    ASSERT_TRUE(r->Open(&event_));
    // Moved away from 0 so that the reset has something to put back.
    r->CurrentHeader = 3;
    // Changes the format from 16 to 32 bits while the device is open, so the reset must close it
    // and release its headers first.
    r->Reset(32, 48000, 2, 32, kLoopbackDevice);
    EXPECT_EQ(loopback().OpenStreamCount(), 0u);
    EXPECT_FALSE(r->Running);
    EXPECT_EQ(r->CurrentHeader, 0);
    EXPECT_EQ(r->Device.Result, WaveInDevice::NotOpen);
    for (const WAVEHDR& h : r->Headers) EXPECT_FALSE(Prepared(h));

    // Reopened after the reset, in the new format, and closed by the
    // destructor.
    ASSERT_TRUE(r->Open(&event_));
    // 32 frames of 2 channels x 4 bytes make 256 bytes; the old 16-bit format would give 128.
    EXPECT_EQ(r->Headers[9].dwBufferLength, 32u * 8u);
    EXPECT_EQ(loopback().OpenStreamCount(), 1u);
    r.reset();
    EXPECT_EQ(loopback().OpenStreamCount(), 0u);
}

// While Simulated is set, Stop clears only Running, and Unprepare leaves the header alone. The
// destructor does not follow that rule: it closes the device even then.
TEST_F(RecorderDevice, WhileSimulatedStopAndUnprepareLeaveTheDeviceUntilDestruction)
{
    auto r = MakeReader(2, 16, 32, 48000);
    ASSERT_TRUE(r->Open(&event_));
    r->Simulated = true;
    loopback().AdvanceFrames(32);
    // The header is finished, so only the simulated state can be the reason why it stays prepared
    // below.
    ASSERT_TRUE(WaveHeaderIsDone(r->Headers[0]));
    r->Unprepare(0);
    EXPECT_TRUE(Prepared(r->Headers[0]));
    r->Stop();
    EXPECT_FALSE(r->Running);
    EXPECT_EQ(r->Device.Result, 0u);
    EXPECT_EQ(loopback().OpenStreamCount(), 1u);
    r.reset();
    EXPECT_EQ(loopback().OpenStreamCount(), 0u);
}

}  // namespace
