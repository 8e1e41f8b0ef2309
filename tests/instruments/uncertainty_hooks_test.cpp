// The main window's two estimators: opening and closing by box and popup
// entry, the harmonic list, the stop retries, and the values of a live
// capture from the simulated source.
#include <gtest/gtest.h>

#include <QWidget>

#include <cstdlib>
#include <string>

#include "engine/Recorder.h"
#include "instruments/AUC.h"
#include "instruments/TaskAUC.h"
#include "mainwindow/CaptureFixture.h"
#include "mainwindow/StubbornTask.h"
#include "settings/ConfigRecords.h"
#include "vcl/SysUtils.h"

namespace {

class Hooks : public CaptureFixture {
protected:
    void SelectHarmonic(int item)
    {
        Form1->FreqUC->SetItemIndex(item);
        Form1->FreqUCChange(Form1->FreqUC);
    }
    TAuncertainty* SpectrumWindow() const
    {
        return Form1->SpectrumUncertaintyTask ? Form1->SpectrumUncertaintyTask->Window : nullptr;
    }
    TAuncertainty* ScopeWindow() const
    {
        return Form1->ScopeUncertaintyTask ? Form1->ScopeUncertaintyTask->Window : nullptr;
    }
    // Both estimators opened by their boxes on the 1000 Hz harmonic.
    void OpenBoth(TAuncertainty*& spectrum, TAuncertainty*& scope)
    {
        SelectHarmonic(100);
        Form1->ShowA->SetChecked(true);
        Form1->ScopeAUC->SetChecked(true);
        spectrum = SpectrumWindow();
        scope = ScopeWindow();
        ASSERT_NE(spectrum, nullptr);
        ASSERT_NE(scope, nullptr);
    }
};

TEST_F(Hooks, SpectrumBoxOpensTheWindowOnTheChosenHarmonicAndClosesIt)
{
    ASSERT_EQ(Form1->SamplingRate, 40960);
    ASSERT_EQ(Form1->FftSize, 4096);
    SelectHarmonic(100);
    EXPECT_EQ(UncertaintySettings.Arm, 100);
    Form1->SpectrumUnitText = "dBr";
    Form1->VoltDecimals = 5;

    Form1->ShowA->SetChecked(true);
    TAuncertainty* w = SpectrumWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Caption(), "A-uncertainty calculator -- SPECTRUM -- 1000.00 Hz harmonic");
    EXPECT_TRUE(w->Visible());
    EXPECT_EQ(w->Digits, 2);
    EXPECT_EQ(w->UnitText, "dBr");
    EXPECT_EQ(w->Chart1->BottomAxis()->Title()->Caption(), "dBr");
    EXPECT_TRUE(Form1->ShowA->Enabled());
    EXPECT_TRUE(Form1->SpectrumStatisticUncertaintyEstimatorA1->Checked());

    // Another harmonic empties and renames the open window.
    w->StoreValue(1);
    w->StoreValue(2);
    SelectHarmonic(0);
    EXPECT_EQ(w->Count, 0);
    EXPECT_EQ(w->Caption(), "A-uncertainty calculator -- SPECTRUM -- 0.00 Hz harmonic");

    // The level-scale rule gives each unit its decimals.
    struct Case {
        const char* unit;
        std::int32_t digits;
        const char* shown;
    };
    Form1->PercentDecimals = 3;
    for (const Case& c : {Case{"Vpp", 5, "Vpp"}, Case{"%fs", 3, "%fs"}, Case{"dB", 3, "%fs"}}) {
        Form1->SpectrumUnitText = c.unit;
        Form1->ApplySpectrumUncertaintyUnit();
        EXPECT_EQ(w->Digits, c.digits) << c.unit;
        EXPECT_EQ(w->UnitText, c.shown) << c.unit;
    }

    Form1->SpectrumStatisticUncertaintyEstimatorA1->Click();
    EXPECT_FALSE(Form1->ShowA->Checked());
    EXPECT_EQ(Form1->SpectrumUncertaintyTask, nullptr);
    EXPECT_FALSE(Form1->SpectrumStatisticUncertaintyEstimatorA1->Checked());
    EXPECT_EQ(Form1->ShowA->Caption(), "Spect.");
    EXPECT_TRUE(Form1->ShowA->Enabled());
}

TEST_F(Hooks, ScopePopupEntryOpensTheScopeEstimator)
{
    Form1->ScopeUnitText = "V";
    Form1->VoltDecimals = 4;
    Form1->AUncertaintyEstimator1->Click();
    EXPECT_TRUE(Form1->ScopeAUC->Checked());
    TAuncertainty* w = ScopeWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Caption(), "A-uncertainty calculator -- SCOPE");
    EXPECT_EQ(w->RefreshPeriodValue(), 132300);
    EXPECT_EQ(w->Digits, 4);
    EXPECT_EQ(w->UnitText, "V");
    EXPECT_TRUE(Form1->AUncertaintyEstimator1->Checked());

    Form1->ScopeAUC->SetChecked(false);
    EXPECT_EQ(Form1->ScopeUncertaintyTask, nullptr);
    EXPECT_FALSE(Form1->AUncertaintyEstimator1->Checked());
}

// A stop that times out is retried by each killer tick; the tick with the
// counter at 20 gives up: the 22nd timed-out attempt, counter left at 1.
TEST_F(Hooks, AStopGivesUpAfterTwentyTries)
{
    UncertaintyStopWaitMs = 100;  // the task never ends: each try times out
    auto* stubborn = new StubbornTask;
    stubborn->Resume();
    Form1->ScopeUncertaintyTask = stubborn;
    Form1->ScopeAUC->SetChecked(true);  // the handler finds the task open
    ASSERT_EQ(Form1->ScopeUncertaintyTask, stubborn);
    Form1->AUncertaintyEstimator1->Click();  // the user's own attempt
    EXPECT_FALSE(Form1->AUncertaintyEstimator1->Checked());
    EXPECT_TRUE(Form1->ScopeAUC->Checked());
    EXPECT_EQ(Form1->ScopeAUC->Caption(), "Wait");
    EXPECT_FALSE(Form1->ScopeAUC->Enabled());
    EXPECT_TRUE(Form1->KillerScope->Enabled());

    for (int tick = 1; tick <= 20; ++tick) {
        Form1->KillerScope->OnTimer(Form1->KillerScope);
        ASSERT_EQ(Form1->ScopeStopRetries, tick);
        ASSERT_EQ(Form1->ScopeAUC->Caption(), "Wait");
        ASSERT_TRUE(Form1->KillerScope->Enabled());
    }
    Form1->KillerScope->OnTimer(Form1->KillerScope);
    EXPECT_EQ(Form1->ScopeStopRetries, 1);
    EXPECT_EQ(Form1->ScopeAUC->Caption(), "Scope");
    EXPECT_TRUE(Form1->ScopeAUC->Enabled());
    EXPECT_TRUE(Form1->ScopeAUC->Checked());
    EXPECT_FALSE(Form1->KillerScope->Enabled());
    EXPECT_EQ(Form1->ScopeUncertaintyTask, stubborn);

    // Once the thread can end, the next stop frees it.
    stubborn->Release();
    // The stop gives a thread 100 ms; a loaded machine may take longer to
    // schedule its end, which is not what this test is about.
    ASSERT_TRUE(stubborn->WaitFor(30000u));
    Form1->ScopeAUC->SetChecked(false);
    EXPECT_EQ(Form1->ScopeUncertaintyTask, nullptr);
    EXPECT_EQ(Form1->ScopeStopRetries, 1);
}

// The simulated 1000 Hz source at 40960 Hz and 4096 points: the spectrum
// estimator gets one value per block, the scope estimator every sample.
TEST_F(Hooks, LiveCaptureFeedsBothEstimators)
{
    UseSimulatedSine("50", "1000", "0");
    TAuncertainty *spectrum = nullptr, *scope = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenBoth(spectrum, scope));

    Press();
    ASSERT_TRUE(Form1->Capturing);
    Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints) * Recorder::HeaderCount);
    ASSERT_TRUE(ServeUntil([] { return Blocks() >= 3; }));
    Press();
    // One spectrum value per block, every sample of each block for the scope.
    const std::int64_t blocks = spectrum->Count;
    EXPECT_GE(blocks, 3);
    EXPECT_EQ(scope->Count, blocks * Form1->BufferPoints);
    ASSERT_TRUE(ServeUntil([&] {
        return Form1->SpectrumUncertaintyTask->Suspended() && Form1->SpectrumUncertaintyTask->SnapshotCount == blocks;
    }));
    // A sine at half of full scale: -6.02 dBr at its own bin, every block.
    EXPECT_NEAR(double(spectrum->Mean), -6.02, 0.02);
    EXPECT_EQ(Form1->SpectrumUnitText, "dBr");
    EXPECT_EQ(spectrum->Label2->Caption(), FloatToStrF(spectrum->Mean, ffFixed, 18, 2) + " dBr");

    Form1->ShowA->SetChecked(false);
    Form1->ScopeAUC->SetChecked(false);
    EXPECT_EQ(Form1->SpectrumUncertaintyTask, nullptr);
    EXPECT_EQ(Form1->ScopeUncertaintyTask, nullptr);
    EXPECT_EQ(Form1->ShowA->Caption(), "Spect.");
    EXPECT_EQ(Form1->ScopeAUC->Caption(), "Scope");
}

// A hundred blocks and more: with "Auto" the spectrum histogram appears
// once 100 values have arrived, the scope's at its first 132300 samples.
// With KORVELLE_SHOT_DIR set, pictures of both windows and of the main
// window are saved there.
TEST_F(Hooks, HistogramsAppearAfterTheirFirstRefreshPeriod)
{
    UseSimulatedSine("50", "1000", "20");
    UncertaintySettings.Auto = true;
    Form1->Show();
    TAuncertainty *spectrum = nullptr, *scope = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenBoth(spectrum, scope));
    scope->SetLeft(spectrum->Left() + 600);

    Press();
    ASSERT_TRUE(Form1->Capturing);
    auto runTo = [&](std::int64_t values) {
        while (spectrum->Count < values) {
            const std::uint64_t seen = Blocks();
            Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints));
            if (!ServeUntil([seen] { return Blocks() > seen; }))
                return false;
        }
        return ServeUntil([] {
            return Form1->SpectrumUncertaintyTask->Suspended() && Form1->ScopeUncertaintyTask->Suspended();
        });
    };
    ASSERT_TRUE(runTo(99));
    if (Form1->SpectrumUncertaintyTask->SnapshotCount < 100) {
        EXPECT_EQ(spectrum->Series1->Count(), 0) << spectrum->Count;
    }
    ASSERT_TRUE(runTo(110));
    Press();
    ASSERT_TRUE(ServeUntil([&] {
        return Form1->SpectrumUncertaintyTask->Suspended() &&
               Form1->SpectrumUncertaintyTask->SnapshotCount == spectrum->Count &&
               Form1->ScopeUncertaintyTask->Suspended() &&
               Form1->ScopeUncertaintyTask->SnapshotCount == scope->Count;
    }));
    EXPECT_GT(spectrum->Series1->Count(), 0) << spectrum->Count << " " << spectrum->Rebuilds << " " << double(spectrum->MinValue) << " " << double(spectrum->MaxValue) << " " << spectrum->RefreshPeriodValue() << " " << spectrum->AutoRange() << " " << double(spectrum->Mean) << " " << spectrum->NumInt << " " << spectrum->IstoPoint->Caption();
    EXPECT_GT(scope->Series1->Count(), 0);
    EXPECT_GE(scope->Rebuilds, 1);
    EXPECT_LE(scope->Rebuilds, scope->Count / 132300) << scope->Count << " " << Form1->ScopeUncertaintyTask->RefreshIndex;

    if (const char* dir = std::getenv("KORVELLE_SHOT_DIR")) {
        ServeUntil([] { return false; }, 1);
        spectrum->Widget()->grab().save(QString::fromStdString(std::string(dir) + "/spectrum-uc.png"));
        scope->Widget()->grab().save(QString::fromStdString(std::string(dir) + "/scope-uc.png"));
        Form1->Widget()->grab().save(QString::fromStdString(std::string(dir) + "/main.png"));
    }
}

}  // namespace
