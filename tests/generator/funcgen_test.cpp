// The streaming output thread and its synthesis: buffers checked sample by
// sample against values computed outside the program (exact arithmetic),
// the device's failure paths, and the thread driven by the loopback's
// manual clock.
#include "generator/TaskGF.h"

#include "GeneratorTestSupport.h"
#include "generator/GenData.h"
#include "generator/Wavesynthesis.h"
#include "vcl/Math.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace generator_test;

namespace {

// 16-bit frames, 1000 Hz at 40960 Hz, level 10000, 64-frame buffers: the
// first buffer of each channel (right shifted by 90 degrees), then at frame
// 512 a change to 2000 Hz and the steady buffer after it.
const std::vector<int> FirstLeft = {0, 47, 141, 277, 449, 650, 869, 1098, 1323, 1533, 1716, 1862, 1957, 1993, 1963, 1862, 1684, 1430, 1102, 703, 241, -273, -830, -1413, -2008, -2596, -3159, -3681, -4142, -4524, -4813, -4995, -5056, -4990, -4790, -4455, -3986, -3388, -2672, -1850, -939, 40, 1067, 2116, 3161, 4174, 5128, 5996, 6751, 7371, 7833, 8121, 8218, 8117, 7812, 7305, 6598, 5705, 4641, 3427, 2088, 653, -844, -2370};
// The ramp's first multiplier is 10000 / 64 = 156.25, cut to 156. At 90 degrees the sine is 1, so
// the right channel starts at 156 while the left starts at 0. The next frame has multiplier 312:
// the left gives 312 x 0.1528 = 47 and the right 312 x 0.988 = 308.
const std::vector<int> FirstRight = {156, 308, 446, 559, 638, 674, 661, 595, 473, 295, 63, -218, -541, -898, -1277, -1667, -2053, -2420, -2755, -3044, -3272, -3426, -3495, -3473, -3350, -3124, -2794, -2363, -1836, -1222, -533, 214, 1005, 1820, 2636, 3433, 4186, 4874, 5475, 5969, 6336, 6561, 6632, 6541, 6280, 5850, 5255, 4504, 3609, 2586, 1458, 249, -1013, -2300, -3578, -4816, -5980, -7040, -7964, -8725, -9299, -9664, -9806, -9715};
// The first 32 frames fall at 1000 Hz and the last 32 rise at 2000 Hz. Frame 513 has multiplier
// 10000 - 2 x 312.5 = 9375 and sine -0.1528, which gives -1432. Index 31 is 0 because the falling
// ramp has ended. Index 32 restarts with multiplier 312 and sine -0.3827, which gives -119.
const std::vector<int> CrossFade = {0, -1432, -2736, -3886, -4858, -5638, -6217, -6592, -6766, -6751, -6557, -6207, -5721, -5128, -4452, -3725, -2973, -2226, -1508, -844, -252, 249, 649, 942, 1124, 1198, 1170, 1051, 856, 603, 310, 0, -119, -402, -791, -1208, -1560, -1757, -1724, -1414, -816, 38, 1078, 2196, 3262, 4137, 4685, 4802, 4416, 3514, 2136, 383, -1594, -3606, -5442, -6893, -7774, -7948, -7340, -5955, -3874, -1261, 1656, 4605};
// This buffer starts at frame 576, where 2000 Hz has run 28.125 periods. An eighth of a period is
// 45 degrees, so the first value is 10000 x 0.7071 = 7071. The phase follows the absolute frame
// number and does not restart at the change.
const std::vector<int> Steady = {7071, 8876, 9852, 9909, 9039, 7326, 4928, 2071, -980, -3939, -6531, -8513, -9700, -9981, -9329, -7807, -5555, -2785, 245, 3253, 5956, 8104, 9495, 9999, 9569, 8245, 6152, 3484, 490, -2548, -5349, -7651, -9238, -9963, -9757, -8639, -6715, -4164, -1224, 1830, 4713, 7157, 8932, 9873, 9891, 8986, 7242, 4821, 1950, -1102, -4052, -6624, -8577, -9729, -9972, -9285, -7730, -5453, -2667, 368, 3368, 6055, 8175, 9533};



class FuncGenTest : public GeneratorFixture {
protected:
    // These settings must be in place before a test constructs its FuncGen, because the
    // constructor already opens the device, fills the buffers and queues them. A test that needs
    // other values changes them first.
    void SetUp() override
    {
        GeneratorFixture::SetUp();
        DatiGeneratore.Buff = 0;
        DatiGeneratore.BuffSamples = 64;
        DatiGeneratore.NumOfBuff = 7;  // "8"
        DatiGeneratore.FreqCampGen = 40960;
        // The phase offset applies to the right channel; the left one starts at sin(0).
        DatiGeneratore.Phase = 90;
    }
};

}  // namespace

TEST_F(FuncGenTest, FirstBufferRampsUpOverTheWholeBufferOnBothChannels)
{
    // The thread is never resumed here, so everything checked below was produced by the
    // constructor and no other thread touches the buffers.
    FuncGen g(true, 10000, 10000, LoopbackOutput);
    ASSERT_FALSE(g.OpenFailed);
    EXPECT_EQ(g.NumBuffers, 8) << "the ring holds the number the list shows";
    EXPECT_EQ(g.Slots, 9) << "and one slot more, the buffer being refilled";
    EXPECT_EQ(g.BufferBytes, 64 * 4);
    EXPECT_EQ(Channel16(g, 0, 0), FirstLeft);
    EXPECT_EQ(Channel16(g, 0, 1), FirstRight);
    // The ramp reaches the full level at the buffer's last frame: buffer 1
    // is steady, and both change flags went down with the first buffer.
    EXPECT_FALSE(DatiGeneratore.FreqChangedA);
    EXPECT_FALSE(DatiGeneratore.FreqChangedB);
    EXPECT_EQ(g.BuffersQueued.load(), 9);
    // The position counts the frames generated, not those played: nine slots of 64 frames make 576
    // before the clock has moved.
    EXPECT_EQ(g.SamplePosition, 9 * 64);
}

TEST_F(FuncGenTest, FrequencyChangeDipsToZeroAndRisesAtTheNewFrequency)
{
    FuncGen g(true, 10000, 10000, LoopbackOutput);
    ASSERT_FALSE(g.OpenFailed);
    // The old frequency has to be kept beside the new one, since the falling half of the next
    // buffer is still computed at 1000 Hz.
    BeginFrequencyChange(DatiGeneratore, GeneratorChannel::A, 2000, PendingChange::Restart);
    EXPECT_EQ(DatiGeneratore.OldFreqA, 1000);
    // FillBuffer writes into the slot named by CurrentBuffer and leaves that index alone, so both
    // calls below land in slot 3. SamplePosition does move on, from 512 to 576, which is where
    // Steady begins.
    g.CurrentBuffer = 3;
    g.SamplePosition = 8 * 64;  // where the expected buffers start
    g.FillBuffer(WaveSine, WaveDisabled);
    EXPECT_EQ(Channel16(g, 3, 0), CrossFade);
    EXPECT_EQ(Channel16(g, 3, 1), std::vector<int>(64, 0)) << "a disabled channel is silent";
    EXPECT_FALSE(DatiGeneratore.FreqChangedA) << "the cross-fade buffer consumes the change";
    g.FillBuffer(WaveSine, WaveDisabled);
    EXPECT_EQ(Channel16(g, 3, 0), Steady);
}

TEST_F(FuncGenTest, RampsTruncateTowardZero)
{
    // The step is the level divided by the ramp's length: 312.5 spreads 10000 over 32 frames,
    // 156.25 over 64. 10000 - 312.5 = 9687.5 becomes 9687 and 3 x 156.25 = 468.75 becomes 468.
    // Rounding to nearest would give 9688 and 469 and shift the expected buffers above.
    EXPECT_EQ(FuncGen::RampDown(1, 10000, 312.5), 9687);
    EXPECT_EQ(FuncGen::RampDown(32, 10000, 312.5), 0);
    EXPECT_EQ(FuncGen::RampUp(3, 156.25), 468);
    EXPECT_EQ(FuncGen::RampUp(64, 156.25), 10000);
}

TEST_F(FuncGenTest, EightBitZeroLevelAndDcLevels)
{
    DatiGeneratore.BitPerS = 8;
    struct Case {
        int code;
        int expected;
    };
    // Eight-bit samples are unsigned around 128, so level 100 gives 228 and 28. White noise and
    // the code 42 come out of the constructor at the zero level, like a disabled channel.
    for (const Case c : {Case{WaveDisabled, 128}, Case{WaveDcPositive, 228}, Case{WaveDcNegative, 28},
                         Case{WaveWhiteNoise, 128}, Case{42, 128}}) {
        DatiGeneratore.WaveFunctL = c.code;
        DatiGeneratore.WaveFunctR = WaveDcPositive;
        FuncGen g(true, 100, 100, LoopbackOutput);
        ASSERT_FALSE(g.OpenFailed);
        EXPECT_EQ(g.Format.nBlockAlign, 2);
        // Starting at buffer 0 also shows that the DC levels are not ramped: the first frame
        // already has the full value.
        for (int b = 0; b < g.Slots; ++b)
            for (int i = 0; i < 64; ++i) {
                ASSERT_EQ(g.BufferData(b)[2 * i], c.expected) << "code " << c.code << " buffer " << b;
                ASSERT_EQ(g.BufferData(b)[2 * i + 1], 228);
            }
    }
}

TEST_F(FuncGenTest, TwentyFourBitsTravelShiftedInThirtyTwoBitSamples)
{
    DatiGeneratore.BitPerS = 24;
    DatiGeneratore.WaveFunctL = WaveDcPositive;
    DatiGeneratore.WaveFunctR = WaveDcNegative;
    FuncGen g(true, 1000000, 3, LoopbackOutput);
    ASSERT_FALSE(g.OpenFailed);
    // The device is opened with 32-bit containers, so a stereo frame takes 8 bytes although the
    // setting says 24 bits.
    EXPECT_EQ(g.Format.wBitsPerSample, 32);
    EXPECT_EQ(g.Format.nBlockAlign, 8);
    EXPECT_EQ(g.Format.nAvgBytesPerSec, 8u * 40960);
    std::int32_t l, r;
    // Frame 5 of buffer 2 starts at byte 40, with the left sample there and the right one at byte
    // 44. The factor 256 is the shift by eight bits that puts a 24-bit value at the top of its
    // container.
    std::memcpy(&l, g.BufferData(2) + 8 * 5, 4);
    std::memcpy(&r, g.BufferData(2) + 8 * 5 + 4, 4);
    EXPECT_EQ(l, 1000000 * 256);
    EXPECT_EQ(r, -3 * 256);
}

TEST_F(FuncGenTest, TenSecondSweepRestartsAfterBuffer215AndAlternates)
{
    DatiGeneratore.FreqCampGen = 44100;
    DatiGeneratore.BuffSamples = 2048;
    DatiGeneratore.NumOfBuff = 0;  // one buffer
    DatiGeneratore.TimeToSweep = 10;
    DatiGeneratore.FromFreq = 100;
    DatiGeneratore.ToFreq = 1000;
    DatiGeneratore.Direction = true;
    // With both channels disabled, the constructor's own fills do not advance the sweep, so the
    // loop below starts at position 0.
    DatiGeneratore.WaveFunctL = WaveDisabled;
    DatiGeneratore.WaveFunctR = WaveDisabled;
    FuncGen g(true, 10000, 10000, LoopbackOutput);
    ASSERT_FALSE(g.OpenFailed);
    // 10 s x 44100 = 441000 frames. 215 buffers hold 440320, still short of that, and the 216th
    // reaches 442368, so the restart follows the buffer with index 215.
    EXPECT_EQ(g.SweepLength, 441000);
    const long double twoPi = 2 * 3.141592653589793238462643383279502884L;
    for (int sweep = 0; sweep < 3; ++sweep) {
        // Up, down, up.
        const long double from = sweep % 2 == 0 ? 100 : 1000;
        const long double to = sweep % 2 == 0 ? 1000 : 100;
        // The sweep's ends are kept in radians per second. They are read before the sweep's first
        // fill, so the constructor or the last fill of the previous sweep must already have set
        // them.
        EXPECT_EQ(g.SweepStart, twoPi * from) << "sweep " << sweep;
        EXPECT_EQ(g.SweepEnd, twoPi * to);
        for (int buffer = 0; buffer <= 215; ++buffer) {
            ASSERT_EQ(g.SweepPosition, 2048 * buffer);
            g.FillBuffer(WaveSweep, WaveSweep);
        }
        // The position returns to 0 and not to the overshoot of 442368 - 441000 = 1368 frames, so
        // a sweep always begins on a buffer boundary.
        EXPECT_EQ(g.SweepPosition, 0) << "restarts after buffer 215 of sweep " << sweep;
    }
}

TEST_F(FuncGenTest, OneWaySweepsAllGoUp)
{
    DatiGeneratore.FreqCampGen = 1000;
    DatiGeneratore.BuffSamples = 100;
    DatiGeneratore.TimeToSweep = 1;
    DatiGeneratore.Direction = false;
    DatiGeneratore.WaveFunctL = WaveDisabled;  // the ring starts silent
    DatiGeneratore.WaveFunctR = WaveDisabled;
    FuncGen g(true, 1000, 1000, LoopbackOutput);
    ASSERT_FALSE(g.OpenFailed);
    // Ten buffers make a sweep: the 21st starts the third one.
    for (int i = 0; i < 21; ++i)
        g.FillBuffer(WaveSweep, WaveDisabled);
    // One second at 1000 Hz is 1000 frames, or ten buffers of 100. Calls 1 to 10 and 11 to 20
    // complete two sweeps, and call 21 writes the start of the third.
    EXPECT_EQ(g.SweepStart, 2 * 3.141592653589793238462643383279502884L * DatiGeneratore.FromFreq);
    // Every sweep starts at sin(0).
    EXPECT_EQ(Sample16(g, 0, 0, 0), 0);
}

TEST_F(FuncGenTest, ErrorTexts)
{
    const std::vector<std::pair<MMRESULT, std::string>> table = {
        {2, "Specified device identifier is out of range."},
        {4, "Specified resource is already allocated."},
        {6, "No device driver is present."},
        {7, "Unable to allocate or lock memory."},
        {32, "Attempted to open with an unsupported waveform-audio format."},
        {35, " The device is synchronous but waveOutOpen was called without using the WAVE_ALLOWSYNC flag."},
        {1, "untouched"},
    };
    // ErrorText leaves the string as it was for a code it has no text for, as code 1 shows, so a
    // caller has to give the string a value beforehand. The leading space in the text for 35 is
    // part of the expected result.
    for (const auto& [code, text] : table) {
        std::string s = "untouched";
        FuncGen::ErrorText(code, s);
        EXPECT_EQ(s, text) << code;
    }
}

TEST_F(FuncGenTest, RefusedFormatShowsItsTextAndExecuteEndsAtOnce)
{
    // The refusal must be armed before the constructor runs, since that is where the device is
    // opened and the message box shown.
    audio::VirtualLoopback::Instance().RefuseNextOpens(1);
    auto g = std::make_unique<FuncGen>(true, 100, 100, LoopbackOutput);
    EXPECT_TRUE(g->OpenFailed);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Attempted to open with an unsupported waveform-audio format."});
    EXPECT_EQ(ScriptedDialogs().Records()[0].caption, "Korvelle");
    // A failed open still leaves a thread that has to be run to its end: Resume lets Execute see
    // the failure and return, and WaitFor then reports the same 1 as after a normal stop.
    g->Resume();
    EXPECT_EQ(g->WaitFor(), 1);
    EXPECT_TRUE(g->ExecuteDone);
}

TEST_F(FuncGenTest, ZeroFramesGiveTenBytes)
{
    DatiGeneratore.BuffSamples = 0;
    FuncGen g(true, 100, 100, LoopbackOutput);
    ASSERT_FALSE(g.OpenFailed);
    // Zero frames of 4 bytes would make an empty buffer; the size falls back to 10 bytes and the
    // open still succeeds.
    EXPECT_EQ(g.BufferBytes, 10);
}

namespace {

// A thread whose streaming writes fail by a script: true = fail.
class ScriptedWrites : public FuncGen {
public:
    // While the base constructor runs, virtual calls do not reach this class, so the initial
    // queueing neither uses up script entries nor counts in attempts. The script applies to writes
    // made after construction.
    ScriptedWrites(std::vector<bool> script) : FuncGen(true, 1000, 1000, LoopbackOutput), script_(std::move(script)) {}
    // The thread must have ended before script_ and attempts are destroyed, because it uses both
    // through the override. Leaving this to the base destructor would be too late.
    ~ScriptedWrites() override { TerminateAndWait(); }
    std::atomic<int> attempts{0};

protected:
    // Write number i fails if entry i of the script is true, and writes past the script's end go
    // through. A failed write never reaches the device. The counter is raised after the write
    // returns, so whoever reads n knows that n writes are finished.
    MMRESULT DeviceWrite(WAVEHDR* header) override
    {
        const int i = attempts.load();
        const bool fail = i < static_cast<int>(script_.size()) && script_[static_cast<std::size_t>(i)];
        const MMRESULT r = fail ? MMSYSERR_NOMEM : FuncGen::DeviceWrite(header);
        attempts.store(i + 1);
        return r;
    }

private:
    std::vector<bool> script_;
};

// Advances the clock one buffer at a time until the thread made `count`
// streaming writes or ended.
bool DriveWrites(ScriptedWrites& g, int count)
{
    // The 400 steps bound the loop if the thread stops making progress. A false result means that
    // the count was not reached, which is normal when the thread ended by itself.
    for (int step = 0; step < 400 && g.attempts.load() < count && !g.ExecuteDone; ++step) {
        // The counter is read before the clock moves; read afterwards, it could already include
        // the refill and the wait would look for one more.
        const std::int64_t before = g.BuffersRefilled.load();
        audio::VirtualLoopback::Instance().AdvanceFrames(64, 40960);
        ServeUntil([&] { return g.BuffersRefilled.load() > before || g.ExecuteDone; });
    }
    return g.attempts.load() >= count;
}

}  // namespace

TEST_F(FuncGenTest, ThreeFailedWritesGoOnTheFourthEndsGeneration)
{
    {
        // Three failures followed by successes keep the thread alive: 20 attempts run past the 11
        // scripted ones, and exactly three boxes appear.
        ScriptedWrites g({true, true, true, false, false, false, false, false, false, false, false});
        ASSERT_FALSE(g.OpenFailed);
        g.Resume();
        ASSERT_TRUE(DriveWrites(g, 20));
        EXPECT_FALSE(g.ExecuteDone);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>(3, "Error write"));
        g.RequestStop();
        EXPECT_EQ(g.WaitFor(), 1);
    }
    ScriptedDialogs().Clear();
    {
        // The success in fourth place restarts the count of failures. Without that, the fifth
        // write, the fourth failure in total, would end the thread; instead it takes four in a
        // row, at writes 5 to 8. Seven write errors and the closing message make eight boxes.
        ScriptedWrites g({true, true, true, false, true, true, true, true});
        g.Resume();
        // The result is ignored because the thread ends at its eighth write and can never reach
        // 100.
        DriveWrites(g, 100);
        ASSERT_TRUE(ServeUntil([&] { return g.ExecuteDone.load(); }));
        std::vector<std::string> expected(3, "Error write");
        expected.insert(expected.end(), 4, "Error write");
        expected.push_back("Unexpected end of generation");
        EXPECT_EQ(BoxTexts(), expected);
        EXPECT_EQ(g.attempts.load(), 8);
    }
}

TEST_F(FuncGenTest, StreamingThroughTheLoopbackKeepsTheRingQueued)
{
    DatiGeneratore.WaveFunctL = WaveDcPositive;
    DatiGeneratore.WaveFunctR = WaveDcNegative;
    FuncGen g(true, 1234, 4321, LoopbackOutput);
    ASSERT_FALSE(g.OpenFailed);
    g.Resume();
    for (int i = 1; i <= 40; ++i) {
        audio::VirtualLoopback::Instance().AdvanceFrames(64, 40960);
        // Each buffer the device gave back goes straight back refilled.
        const std::int64_t expected = 8 + i;
        ASSERT_TRUE(ServeUntil([&] { return g.BuffersQueued.load() >= expected; })) << "buffer " << i;
    }
    EXPECT_GT(g.LoopCounter.load(), 0);
    g.RequestStop();
    EXPECT_EQ(g.WaitFor(), 1);
    EXPECT_TRUE(g.ExecuteDone);
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(FuncGenTest, AWakeUpLateByTheWholeRingLeavesNoSilence)
{
    // Three buffers of 64 frames; the clock jumps 188 frames at a time (the
    // device reads two ahead: three buffers less two frames) before the
    // thread may refill. Every buffer it hands back must reach the device
    // before the ones still queued run out: the whole ring is the slack.
    auto& loop = audio::VirtualLoopback::Instance();
    DatiGeneratore.NumOfBuff = 2;  // "3"
    DatiGeneratore.WaveFunctL = WaveDcPositive;
    DatiGeneratore.WaveFunctR = WaveDcNegative;
    FuncGen g(true, 1000, 1000, LoopbackOutput);
    ASSERT_FALSE(g.OpenFailed);
    ASSERT_EQ(g.NumBuffers, 3);
    loop.ResetSilentOutputFrames();
    g.Resume();
    // In frames this is 192 - 4 = 188, just under the ring's three buffers.
    constexpr int Jump = 3 * 64 - 4;
    for (int step = 1; step <= 30; ++step) {
        loop.AdvanceFrames(Jump, 40960);
        // The 2 is the device's read-ahead, and the division drops a partly played buffer. Step 1
        // gives 190 / 64 = 2 and step 2 gives 378 / 64 = 5.
        const std::int64_t played = (static_cast<std::int64_t>(step) * Jump + 2) / 64;
        // The 4 is the constructor's share, three buffers and the spare slot. Once all played
        // buffers are back, at least 4 x 64 - 63 = 193 frames lie ahead of the device, enough for
        // the next jump of 188. Moving the clock before this wait would let the queue run dry.
        ASSERT_TRUE(ServeUntil([&] { return g.BuffersQueued.load() >= 4 + played; }))
            << "step " << step << ": a refilled buffer was held back from the device";
        ASSERT_EQ(loop.SilentOutputFrames(), 0u) << "step " << step;
    }
    g.RequestStop();
    EXPECT_EQ(g.WaitFor(), 1);
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(FuncGenTest, SilenceFilledIntoTheOpenOutputIsCounted)
{
    auto& loop = audio::VirtualLoopback::Instance();
    loop.ResetSilentOutputFrames();
    // The thread's 9 x 64 frames are queued and it is not running: after
    // 1000 frames (the device reads two ahead) 1002 - 576 are silence.
    FuncGen g(true, 1000, 1000, LoopbackOutput);
    ASSERT_FALSE(g.OpenFailed);
    loop.AdvanceFrames(1000, 40960);
    EXPECT_EQ(loop.SilentOutputFrames(), 1002u - 576u);
    loop.ResetSilentOutputFrames();
    EXPECT_EQ(loop.SilentOutputFrames(), 0u);
}

TEST_F(FuncGenTest, ChannelWithItsEnableBoxClearIsSilent)
{
    DatiGeneratore.BitPerS = 8;
    DatiGeneratore.WaveFunctL = WaveDcPositive;
    DatiGeneratore.WaveFunctR = WaveDcPositive;
    // The cleared enable flag wins over the waveform code: the right channel is set to positive DC
    // like the left, yet frame 7 of buffer 3 holds 228 on the left and the 8-bit zero level on the
    // right.
    DatiGeneratore.Right = false;
    FuncGen g(true, 100, 100, LoopbackOutput);
    ASSERT_FALSE(g.OpenFailed);
    EXPECT_EQ(g.BufferData(3)[2 * 7], 228);
    EXPECT_EQ(g.BufferData(3)[2 * 7 + 1], 128);
}

TEST_F(FuncGenTest, FastDutyWaveGivesTheDirectSumsIntegers)
{
    // The rotated harmonics must decide every integer as the direct sum of
    // sines does, for triangles and both sawtooths, at several depths.
    DatiGeneratore.FreqCampGen = 192000;
    WaveSynth synth;
    DutyCoefficientTable& table = synth.LeftCoefficients;
    for (const long double a : {0.0L, 0.1L, 0.25L, 0.5L}) {
        for (const long double f : {10.0L, 997.0L, 12345.6L}) {
            // These are the largest positive values of signed 8, 16, 24 and 32-bit samples. The
            // higher the level, the smaller the difference between the two sums that changes a
            // truncated integer.
            for (const long double level : {127.0L, 32767.0L, 8388607.0L, 2147483647.0L}) {
                for (int n = 0; n < 400; n += 3) {
                    // Both calls get the same coefficient table and the same position, so the
                    // comparison is about how the harmonics are summed. The factor 37 spreads the
                    // 134 positions out to frame 14763.
                    const std::int32_t fast = synth.TruncatedDutyWave(table, n * 37, f, a, 0.125L, level);
                    const std::int32_t direct = TruncSat<std::int32_t>(level * synth.DutyWaveSample(table, n * 37, f, a, 0.125L));
                    ASSERT_EQ(fast, direct) << "a " << static_cast<double>(a) << " f " << static_cast<double>(f)
                                            << " level " << static_cast<double>(level) << " n " << n;
                }
            }
        }
    }
}

TEST_F(FuncGenTest, SineSquareAndTriangleRunsGiveTheIntegersOfThePerSampleSums)
{
    // 10 Hz at 192000 Hz, 32-bit samples near full scale: a thousand
    // harmonics per sample, where the run's estimate and the per-sample sum
    // must agree on every integer, early and far into the run.
    DatiGeneratore.FreqCampGen = 192000;
    DatiGeneratore.BitPerS = 32;
    DatiGeneratore.BuffSamples = 2048;
    DatiGeneratore.NumOfBuff = 0;
    DatiGeneratore.FreqA = DatiGeneratore.OldFreqA = 10;
    DatiGeneratore.FreqB = DatiGeneratore.OldFreqB = 10;
    DatiGeneratore.BreakPointTriangleL = DatiGeneratore.BreakPointTriangleR = 0.25L;
    DatiGeneratore.Phase = 90;
    DatiGeneratore.Left = DatiGeneratore.Right = true;
    const std::int32_t level = 2000000000;
    for (int code : {WaveSquare, WaveTriangle, WaveSine}) {
        DatiGeneratore.WaveFunctL = DatiGeneratore.WaveFunctR = code;
        FuncGen g(true, level, level, LoopbackOutput);
        ASSERT_FALSE(g.OpenFailed);
        // The reference is a separate synthesizer, so nothing the generator keeps while filling a
        // buffer can leak into the expected values.
        WaveSynth reference;
        reference.UpdateRateConstants();
        const int harmonics = WaveSynth::SquareHarmonicCount(192000, 10);
        // The constructor's first buffer ramps up over all of its frames:
        // the multiplier k A / 2048 at frame k - 1.
        if (code != WaveSine) {
            const extended twoPi = 2 * 3.141592653589793238462643383279502884L;
            // The step is 2000000000 / 2048 = 976562.5, so frame 0 has multiplier 976562 after
            // truncation and frame 2047 has the full level.
            const double step = static_cast<double>(level) / 2048;
            // The product is 1 apart from the rounding in SamplePeriod. It is kept as a factor
            // because at this level even such a small difference in position can change an
            // integer.
            const extended dutyScale = 192000 * g.SamplePeriod;
            for (int channel = 0; channel < 2; ++channel) {
                DutyCoefficientTable& table = channel == 0 ? reference.LeftCoefficients : reference.RightCoefficients;
                // The right channel's 90 degrees are needed in two units: pi / 2 radians for the
                // square's sum and 0.25 period for the triangle's.
                const extended phaseRadians = channel == 0 ? 0 : static_cast<extended>(90) * twoPi / 360;
                const extended phasePeriods = channel == 0 ? 0 : static_cast<extended>(90) / 360;
                for (int n = 0; n < 2048; ++n) {
                    const extended m = FuncGen::RampUp(n + 1, step);
                    extended periods = g.SamplePeriod * 10 * static_cast<extended>(n);
                    // Dropping the whole periods keeps the sine's argument small, so precision
                    // does not fade as the frame number grows.
                    periods -= std::floor(periods);
                    const std::int32_t expected =
                        code == WaveSquare ? reference.TruncatedOddHarmonic(harmonics, twoPi * periods + phaseRadians, m)
                                           : reference.TruncatedDutyWave(table, static_cast<extended>(n) * dutyScale,
                                                                         10, 0.25L, phasePeriods, m);
                    std::int32_t got;
                    std::memcpy(&got, g.BufferData(0) + 8 * n + 4 * channel, 4);
                    ASSERT_EQ(got, expected) << "first buffer, code " << code << " n " << n << " channel " << channel;
                }
            }
        }
        // The first start follows the constructor's buffer directly. The second is 1000 whole
        // periods of 19200 frames plus 77. The third is beyond the signed 32-bit range, so a
        // position narrowed to 32 bits anywhere on the way would show.
        for (std::int64_t start : {std::int64_t{2048}, std::int64_t{19200 * 1000 + 77}, std::int64_t{3000000011}}) {
            // The position can be set by hand because the thread is never resumed. The first
            // buffer has already used up the ramp, so these fills run at the full constant level.
            g.SamplePosition = start;
            g.CurrentBuffer = 0;
            g.FillBuffer(code, code);
            for (int channel = 0; channel < 2; ++channel) {
                // The per-sample path's own expressions.
                const extended twoPi = 2 * 3.141592653589793238462643383279502884L;
                const extended phaseRadians = channel == 0 ? 0 : static_cast<extended>(90) * twoPi / 360;
                const extended phasePeriods = channel == 0 ? 0 : static_cast<extended>(90) / 360;
                const extended dutyScale = 192000 * g.SamplePeriod;
                DutyCoefficientTable& table = channel == 0 ? reference.LeftCoefficients : reference.RightCoefficients;
                for (int i = 0; i < 2048; ++i) {
                    const std::int64_t n = start + i;
                    extended periods = g.SamplePeriod * 10 * static_cast<extended>(n);
                    periods -= std::floor(periods);
                    // The sine takes its phase in periods, the square in radians, and the triangle
                    // takes a frame position with the phase in periods. The arithmetic must stay
                    // in this form: a rearranged expression may round differently and miss by one.
                    const std::int32_t expected =
                        code == WaveSine ? TruncSat<std::int32_t>(level * WaveSynth::SinePeriods(periods + phasePeriods))
                        : code == WaveSquare
                            ? reference.TruncatedOddHarmonic(harmonics, twoPi * periods + phaseRadians, level)
                            : reference.TruncatedDutyWave(table, static_cast<extended>(n) * dutyScale, 10, 0.25L,
                                                          phasePeriods, level);
                    std::int32_t got;
                    std::memcpy(&got, g.BufferData(0) + 8 * i + 4 * channel, 4);
                    ASSERT_EQ(got, expected) << "code " << code << " n " << n << " channel " << channel;
                }
            }
        }
    }
}
