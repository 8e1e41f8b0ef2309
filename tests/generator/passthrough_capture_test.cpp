// Pass-through fed by the real main window's capture: the simulated source
// captures a 1000 Hz sine (no noise), the generator plays each captured
// block on its left channel and a 500 Hz sine on its right, and a second
// input of the "Korvelle Loopback" records what the generator plays. The
// loopback runs on the manual clock; the simulated source, once started,
// hands out its blocks by itself, all alike (the same sample index has the
// same value in every block).
#include "mainwindow/CaptureFixture.h"

#include "GeneratorTestSupport.h"
#include "engine/Fft.h"
#include "engine/Recorder.h"
#include "generator/GenData.h"
#include "generator/GenFun.h"
#include "generator/TaskGF.h"
#include "mainwindow/Scope.h"
#include "settings/Settings.h"
#include "vcl/StdCtrls.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int Rate = 40960;
constexpr int Frames = 2048;  // a generator buffer
constexpr int Ring = 3;
// The thread's buffers: the ring and the one being refilled.
constexpr int Slots = Ring + 1;
constexpr int Checked = 8;  // buffers of captured blocks recorded

class PassThroughFromTheCapture : public CaptureFixture {
protected:
    void SetUp() override
    {
        CaptureFixture::SetUp();
        ASSERT_EQ(Form1->SamplingRate, Rate);
        ASSERT_NE(GenFun, nullptr);
    }
    void TearDown() override
    {
        if (GenFun != nullptr && GenFun->GenThread != nullptr)
            GenFun->OnOffClick(nullptr);
        if (Form1->Capturing)
            Press();
        if (input != nullptr) {
            waveInReset(input);
            waveInUnprepareHeader(input, &header, sizeof(WAVEHDR));
            waveInClose(input);
        }
        CaptureFixture::TearDown();
    }
    int Recorded(int frame, int channel) const
    {
        std::int16_t v;
        std::memcpy(&v, recorded.data() + 4 * frame + 2 * channel, 2);
        return v;
    }

    HWAVEIN input = nullptr;
    WAVEHDR header{};
    std::vector<BYTE> recorded;
};

}  // namespace

TEST_F(PassThroughFromTheCapture, CapturedBlocksPlayOnTheLeftAndTheSineOnTheRight)
{
    UseSimulatedSine("50", "1000", "0");
    TGenFun& g = *GenFun;
    g.FreqCamp->SetText(IntToStr(Rate));
    g.FreqCampChange(nullptr);
    g.Buff->SetItemIndex(5);  // 2048 frames
    g.BuffChange(nullptr);
    g.NumOfBuff->SetItemIndex(Ring - 1);
    g.NumOfBuffChange(nullptr);
    ASSERT_EQ(DatiGeneratore.BuffSamples, Frames);
    g.WaveLEFT->SetItemIndex(WavePassThrough);
    g.WaveLEFTChange(g.WaveLEFT);
    g.WaveRIGHT->SetItemIndex(WaveSine);
    g.WaveRIGHTChange(g.WaveRIGHT);
    DatiGeneratore.FreqB = DatiGeneratore.OldFreqB = 500;
    DatiGeneratore.LevelR = 20000;
    DatiGeneratore.Phase = 0;

    // The capture first: its first round of headers comes from the device,
    // then the simulated source runs by itself.
    Press();
    ASSERT_TRUE(Form1->Capturing);
    Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints) * Recorder::HeaderCount, Rate);
    ASSERT_TRUE(ServeUntil([] { return Blocks() >= 20; }));

    ASSERT_EQ(generator_test::OpenLoopbackInput(&input, Rate), MMSYSERR_NOERROR);
    recorded.assign(static_cast<std::size_t>((Slots + Checked) * Frames * 4), 0);
    ASSERT_TRUE(generator_test::AddInputBuffer(input, &header, &recorded));
    ASSERT_EQ(waveInStart(input), MMSYSERR_NOERROR);
    g.OnOffClick(nullptr);
    ASSERT_NE(g.GenThread, nullptr);
    ASSERT_FALSE(g.GenThread->OpenFailed);
    FuncGen& thread = *g.GenThread;
    for (int b = 0; b < Slots + Checked; ++b) {
        Loopback().AdvanceFrames(Frames, Rate);
        // Refilled from the capture and back on the device.
        ASSERT_TRUE(ServeUntil([&] { return thread.BuffersQueued.load() >= Slots + b + 1; }, 20)) << b;
    }
    ASSERT_TRUE(ServeUntil([&] { return WaveHeaderIsDone(header); }, 20));
    EXPECT_EQ(Loopback().SilentOutputFrames(), 0u);
    g.OnOffClick(nullptr);
    Press();
    ASSERT_FALSE(Form1->Capturing);

    // Every captured block is the same (the capture is stopped: its last
    // block is whole): the blocks follow each other as one periodic run.
    const int n = std::min(Form1->BufferPoints, Form1->EngineA->FftSize);
    ASSERT_GT(n, Frames);
    std::vector<int> block(Form1->EngineA->IntBlock, Form1->EngineA->IntBlock + n);
    const int peak = *std::max_element(block.begin(), block.end());
    EXPECT_NEAR(peak, 16384, 16) << "a sine at 50 % of full scale";

    // The pre-filled buffers are silent on the left; then each buffer is a run
    // of captured frames, sample for sample, wherever in the block it
    // starts (the capture runs ahead of the manual clock, and the oldest
    // frames go when the generator lags).
    for (int i = 0; i < Slots * Frames; ++i)
        ASSERT_EQ(Recorded(i, 0), 0) << i;
    for (int b = Slots; b < Slots + Checked; ++b) {
        const int first = b * Frames;
        int start = -1;
        for (int s = 0; s < n && start < 0; ++s) {
            bool all = true;
            for (int k = 0; k < Frames && all; ++k)
                all = Recorded(first + k, 0) == block[static_cast<std::size_t>((s + k) % n)];
            if (all)
                start = s;
        }
        EXPECT_GE(start, 0) << "buffer " << b << " is not a run of captured frames";
    }
    // The right channel: the sine, continuous across all of it (after the
    // first buffer's ramp).
    for (int i = Frames; i < (Slots + Checked) * Frames; ++i)
        ASSERT_NEAR(Recorded(i, 1), std::trunc(20000 * std::sin(2 * 3.14159265358979323846L * 500 * i / Rate)), 1)
            << i;
}
