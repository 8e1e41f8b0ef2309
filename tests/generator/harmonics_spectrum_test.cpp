// A custom function of three harmonics built on the generator's tab, played
// to the "Korvelle Loopback" while the main window captures its input: the
// live spectrum shows a line at each harmonic's frequency at its level. The
// levels were computed outside the program from the played integers
// (harmonics_spectrum_reference.py, numpy); the loopback runs on the
// manual clock, one capture block at a time.
#include "mainwindow/CaptureFixture.h"

#include "engine/Fft.h"
#include "generator/Custom.h"
#include "generator/GenData.h"
#include "generator/GenFun.h"
#include "generator/TaskGF.h"
#include "generator/Wavesynthesis.h"
#include "mainwindow/PolyLine.h"
#include "mainwindow/ViewWave.h"
#include "mainwindow/Scope.h"
#include "vcl/ComCtrls.h"
#include "vcl/StdCtrls.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Harmonic {
    const char* db;
    const char* phase;
    const char* frequency;
    int bin;          // 10 Hz bins: 4096 points at 40960 Hz
    double expected;  // dB in the live spectrum, from the reference script
};

// -6, -20 and -40 dB of full scale at 0, 90 and 45 degrees, played at a
// level of 50 %: each line 6.02 dB below its harmonic, the truncation to
// 16 bits adding its hundredths at the lowest.
const Harmonic Harmonics[] = {
    {"-6", "0", "1000", 100, -12.0243},
    {"-20", "90", "3000", 300, -26.0248},
    {"-40", "45", "5200", 520, -46.0293},
};

class HarmonicsInTheLiveSpectrum : public CaptureFixture {
protected:
    void SetUp() override
    {
        CaptureFixture::SetUp();
        ASSERT_EQ(Form1->SamplingRate, 40960);
        ASSERT_EQ(Form1->FftSize, 4096);
        ASSERT_NE(GenFun, nullptr);
    }
    void TearDown() override
    {
        if (GenFun != nullptr && GenFun->GenThread != nullptr)
            GenFun->OnOffClick(nullptr);
        CaptureFixture::TearDown();
        ClearWaveTable();
    }

    // Adds a constant harmonic through the tab's boxes and its Add button.
    static void Add(const Harmonic& h)
    {
        TGenFun& g = *GenFun;
        g.TypeOfAmp_->SetItemIndex(0);
        g.TypeOfAmp_Change(nullptr);
        g.Amplitude_->SetText(h.db);
        g.Phase_->SetText(h.phase);
        g.Frequency_->SetText(h.frequency);
        g.HarmonicBoxExit(g.Frequency_);
        g.Button21Click(nullptr);
    }
};

}  // namespace

TEST_F(HarmonicsInTheLiveSpectrum, EachHarmonicIsALineAtItsFrequencyAndLevel)
{
    TGenFun& g = *GenFun;
    g.FreqCamp->SetText("40960");
    g.FreqCampChange(nullptr);
    ASSERT_EQ(DatiGeneratore.FreqCampGen, 40960);
    ASSERT_EQ(g.FullScaleSteps, 65535);
    ASSERT_EQ(g.TrackBar2->Max(), 32767);
    g.Edit5->SetText("50");
    char enter = '\r';
    g.Edit5KeyPress(g.Edit5, enter);
    ASSERT_EQ(DatiGeneratore.LevelL, 16383);
    for (const Harmonic& h : Harmonics)
        Add(h);
    ASSERT_EQ(g.ListBox1->Items()->Count(), 3);
    ASSERT_TRUE(Boxes().empty()) << Boxes().front();
    g.WaveLEFT->SetItemIndex(WaveCustom);
    g.WaveLEFTChange(g.WaveLEFT);
    ASSERT_EQ(g.CustomOffsetA, 0) << "the channel plays the harmonics at their own frequencies";

    // The live spectrum in dB, fitted to the screen: one point a bin.
    Form1->CheckBox7->SetChecked(true);
    Form1->Xaxis->SetItemIndex(0);
    Form1->ApplySpectrumXAxisMode(Form1);
    ASSERT_EQ(Form1->XAxisMode, 1);

    // The generator's ring is queued before the capture starts: every block
    // captured holds the function.
    g.OnOffClick(nullptr);
    ASSERT_NE(g.GenThread, nullptr);
    ASSERT_FALSE(g.GenThread->OpenFailed);
    Press();
    ASSERT_TRUE(Form1->Capturing);
    FuncGen& thread = *g.GenThread;
    std::uint64_t played = 0;
    for (int block = 0; block < 6; ++block) {
        const std::uint64_t target = Blocks() + 1;
        Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints));
        played += std::uint64_t(Form1->BufferPoints);
        // Every buffer the device played is back in the ring, refilled.
        const auto refilled = static_cast<std::int64_t>((played + 2) / std::uint64_t(thread.BufferSamples));
        ASSERT_TRUE(ServeUntil([&] { return Blocks() >= target && thread.BuffersQueued.load() >= thread.NumBuffers + refilled; },
                               20))
            << block;
    }
    EXPECT_EQ(Loopback().SilentOutputFrames(), 0u);

    const TPolyLine& trace = Form1->Renderer->spectrumTraceA;
    const int last = static_cast<int>(Form1->FftSize * Form1->SpectrumHighHz / Form1->SamplingRate);
    ASSERT_GT(last, 600);
    // The three highest local peaks lie on the harmonics' bins.
    std::vector<std::pair<double, int>> peaks;
    for (int p = 1; p < last; ++p)
        if (trace.values[p] > trace.values[p - 1] && trace.values[p] >= trace.values[p + 1])
            peaks.emplace_back(trace.values[p], p);
    std::sort(peaks.rbegin(), peaks.rend());
    ASSERT_GE(peaks.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const Harmonic& h = Harmonics[i];
        EXPECT_EQ(peaks[static_cast<std::size_t>(i)].second, h.bin) << h.frequency << " Hz";
        EXPECT_NEAR(trace.values[h.bin], h.expected, 0.002) << h.frequency << " Hz";
    }
    // Nothing else stands out: the fourth peak lies below the -93.8 dB of
    // the truncation's skirt the reference finds away from the lines.
    if (peaks.size() > 3) {
        EXPECT_LT(peaks[3].first, -90.0);
    }
}
