// The counter's high-resolution transform: the peak bin of the zero-padded
// transform against a direct sum over every bin, the readings of a live
// capture at each resolution, and changes and closing while a job runs.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <random>
#include <vector>

#include "engine/MonteCarlo.h"
#include "generator/GenFun.h"
#include "instruments/Freq.h"
#include "instruments/FreqTask.h"
#include "mainwindow/CaptureFixture.h"
#include "settings/ConfigRecords.h"
#include "win/MemoryBudget.h"

namespace {

// argmax over bins 1 .. M/2 of |Σ x[j] e^(-2πi·k·j/M)|, first of equal ones.
std::int64_t DirectPeakBin(const std::vector<double>& x, std::int64_t m)
{
    const long double pi = std::acos(-1.0L);
    std::int64_t best = 0;
    long double bestPower = 0;
    for (std::int64_t k = 1; k <= m / 2; ++k) {
        std::complex<long double> sum = 0;
        for (std::size_t j = 0; j < x.size(); ++j)
            sum += (long double)x[j] * std::polar(1.0L, -2 * pi * (long double)((k * std::int64_t(j)) % m) / m);
        const long double power = std::norm(sum);
        if (power > bestPower * (1 + 1e-12L)) {
            bestPower = power;
            best = k;
        }
    }
    return best;
}

TEST(PaddedPeak, MatchesTheDirectTransformOfEveryPaddedSize)
{
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 0.3);
    const std::int32_t n = 128;
    for (double cycles : {3.3, 10.71, 31.5, 63.9}) {
        std::vector<double> x(n);
        for (std::int32_t j = 0; j < n; ++j)
            x[std::size_t(j)] = std::sin(2 * M_PI * cycles * j / n + 0.4) + noise(random);
        for (std::int32_t factor : {1, 2, 4, 8, 16}) {
            EXPECT_EQ(PaddedPeakBin(x.data(), n, factor), DirectPeakBin(x, std::int64_t(n) * factor))
                << cycles << " cycles, factor " << factor;
        }
    }
    // Silence has no peak; a stop ends the search.
    std::vector<double> zero(n, 0.0);
    EXPECT_EQ(PaddedPeakBin(zero.data(), n, 4), 0);
    std::atomic<bool> stop{true};
    EXPECT_EQ(PaddedPeakBin(zero.data(), n, 4, &stop), -1);
}

TEST(PaddedPeak, ASineOf1000_123HzAt48000HzFindsBin43696Of2To21)
{
    // 1000.123 × 2^21 / 48000 = 43696.04.
    const std::int32_t n = 4096;
    std::vector<double> x(n);
    for (std::int32_t j = 0; j < n; ++j)
        x[std::size_t(j)] = 16383 * std::sin(2 * M_PI * 1000.123 * j / 48000);
    EXPECT_EQ(PaddedPeakBin(x.data(), n, 512), 43696);
}

class HighResolution : public CaptureFixture {
protected:
    void SetUp() override
    {
        CaptureFixture::SetUp();
        saved_ = DATIFREQ;
        DATIFREQ = {};
        DATIFREQ.PercPow = 0;
        PeakFreq = NewForm<TPeakFreq>(Form1);
        PeakFreq->BindPointer(&PeakFreq);
        Form1->CheckBox4->SetChecked(true);
        Form1->FreqMeterShown = true;
    }
    void TearDown() override
    {
        delete PeakFreq;
        EXPECT_EQ(FFTpad, nullptr);
        DATIFREQ = saved_;
        CaptureFixture::TearDown();
    }
    void Select(int entry)
    {
        PeakFreq->RadioGroup1->SetItemIndex(entry);
        PeakFreq->RadioGroup1Change(PeakFreq->RadioGroup1);
    }
    // Feeds blocks until a reading of the chosen entry shows.
    void ReadUntilShown()
    {
        const std::int64_t results = PeakFreq->ResultsShown.load();
        for (int i = 0; i < 40; ++i) {
            const std::uint64_t before = Blocks();
            Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints));
            ASSERT_TRUE(ServeUntil([before] { return Blocks() > before; }, 20));
            if (PeakFreq->ResolutionIndex == 0 && PeakFreq->Label1->Caption() != "--.--")
                return;
            // A job handed over: wait for its result (the longest takes a while).
            // A result that shows nothing (a job of the entry chosen before,
            // dropped) does not end the wait.
            if (FFTpad && (FFTpad->JobsDone() > 0 || !FFTpad->Suspended()) &&
                ServeUntil([results] { return PeakFreq->ResultsShown.load() > results; }, 60) &&
                PeakFreq->Label1->Caption() != "--.--")
                return;
        }
        FAIL() << "no reading";
    }
    TFreqData saved_;
};

TEST_F(HighResolution, ReadsTheSineAtEachResolution)
{
    UseSimulatedSine("50", "1000.123", "0");
    Setting->ComboBox1->Items()->Add("48000");
    Setting->ComboBox1->SetText("48000");
    Setting->ApplySamplingRate(Setting);
    ASSERT_EQ(Form1->SamplingRate, 48000);
    ASSERT_EQ(Form1->FftSize, 4096);
    PeakFreq->FillResolutionList();
    Press();
    ASSERT_TRUE(Form1->Capturing);
    struct Case {
        int entry;
        const char* shown;
    };
    for (const Case& c : std::vector<Case>{{0, "996.1"}, {3, "1000.5"}, {5, "1000.12"}, {9, "1000.122"}}) {
        Select(c.entry);
        PeakFreq->Label1->SetCaption("--.--");
        ASSERT_NO_FATAL_FAILURE(ReadUntilShown()) << c.entry;
        EXPECT_EQ(PeakFreq->Label1->Caption(), c.shown) << c.entry;
    }
    // Counter mode stops the thread; closing mid-job leaves nothing running.
    PeakFreq->RadioButton3->SetChecked(true);
    Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints));
    const std::uint64_t before = Blocks();
    ASSERT_TRUE(ServeUntil([before] { return Blocks() > before; }, 20));
    EXPECT_EQ(FFTpad, nullptr);
    PeakFreq->RadioButton1->SetChecked(true);
    for (int i = 0; i < 3; ++i) {
        const std::uint64_t seen = Blocks();
        Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints));
        ASSERT_TRUE(ServeUntil([seen] { return Blocks() > seen; }, 20));
    }
    Press();
    delete PeakFreq;
    EXPECT_EQ(FFTpad, nullptr);
    ServeUntil([] { return false; }, 1);  // a result still queued must not reach the freed window
}

TEST_F(HighResolution, TheGeneratorParksAWorkingTransformAndWakesItAfterItsStop)
{
    ASSERT_TRUE(GenHost.PauseCounter);
    UseSimulatedSine("50", "1000", "0");
    PeakFreq->FillResolutionList();
    Press();
    Select(9);
    ASSERT_NO_FATAL_FAILURE(ReadUntilShown());
    ASSERT_NE(FFTpad, nullptr);
    ASSERT_TRUE(ServeUntil([] { return FFTpad->Suspended(); }, 60));

    struct Case {
        bool working;   // a job was handed over just before the stop
        bool flashing;  // the activity square was flashing
    };
    for (const Case c : {Case{false, true}, Case{true, false}, Case{true, true}}) {
        PeakFreq->Timer1->SetEnabled(c.flashing);
        const std::int64_t jobs = FFTpad->JobsDone();
        if (c.working) {
            std::vector<extended> block(std::size_t(FFTpad->PreparedPoints()), 0);
            for (std::size_t j = 0; j < block.size(); ++j)
                block[j] = 16383 * std::sin(2 * M_PI * 1000.0 * double(j) / Form1->SamplingRate);
            FFTpad->HandOver(block.data(), std::int32_t(block.size()));
        }
        const std::function<void()> resume = GenHost.PauseCounter();
        ASSERT_TRUE(resume);
        EXPECT_FALSE(PeakFreq->Timer1->Enabled());
        // A working transform finishes its job and then parks.
        ASSERT_TRUE(ServeUntil([] { return FFTpad->Suspended(); }, 60));
        if (c.working) {
            EXPECT_GT(FFTpad->JobsDone(), jobs);
        }
        resume();
        // The flash comes back as it was; a result shown meanwhile flashes
        // of its own.
        if (!c.working) {
            EXPECT_EQ(PeakFreq->Timer1->Enabled(), c.flashing);
        }
        // After the stop the counter reads on.
        PeakFreq->Label1->SetCaption("--.--");
        ASSERT_NO_FATAL_FAILURE(ReadUntilShown()) << c.working;
        ASSERT_TRUE(ServeUntil([] { return FFTpad->Suspended(); }, 60));
    }
    Press();
}

TEST_F(HighResolution, ARefusedSetUpFallsBackAndANewChoiceTriesAgain)
{
    UseSimulatedSine("50", "1000", "0");
    PeakFreq->FillResolutionList();
    Press();
    // The block of 4096 samples takes 32 KiB; the work space about 150 KiB.
    ASSERT_EQ(Form1->FftSize, 4096);
    struct Case {
        std::size_t limit;
        int entry;
        const char* box;
    };
    for (const Case& c : {Case{1000, 4, "Problems allocating memory (1). Try to close other programs (close and start KL again)."},
                          Case{100000, 3, "Problems allocating memory (2). Try to close other programs (close and start KL again)."}}) {
        ScriptedDialogs().Clear();
        memory_budget::SetLimit(c.limit);
        Select(c.entry);
        for (int i = 0; i < 3; ++i) {
            const std::uint64_t seen = Blocks();
            Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints));
            ASSERT_TRUE(ServeUntil([seen] { return Blocks() > seen; }, 20));
        }
        memory_budget::SetLimit(0);
        EXPECT_TRUE(PeakFreq->PadDisabled);
        EXPECT_EQ(FFTpad, nullptr);
        EXPECT_EQ(PeakFreq->Label1->Caption(), "--.--");
        ASSERT_EQ(Boxes().size(), 1u) << c.limit;
        EXPECT_EQ(Boxes()[0], c.box);
    }
    Select(2);
    EXPECT_FALSE(PeakFreq->PadDisabled);
    ASSERT_NO_FATAL_FAILURE(ReadUntilShown());
    EXPECT_EQ(PeakFreq->Label1->Caption(), "1000.0");  // bin 400 of 16384 at 2.5 Hz
    Press();
}

}  // namespace
