// The main window's THD calibration store and its lists of bin frequencies:
// what the started window holds, the rebuild after a change of rate or
// points, a refused allocation, and the release at close.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Fft.h"
#include "mainwindow/Scope.h"
#include "settings/ConfigRecords.h"
#include "settings/Settings.h"
#include "support/ScriptedDialogs.h"
#include "vcl/SysUtils.h"
#include "win/MemoryBudget.h"
#include "win/MMSystem.h"

namespace fs = std::filesystem;

namespace {

class ThdBuffers : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/korvelle-thd-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        folder_ = name;
        SetDefaultConfigurationPath((folder_ / "korvelle.INI").string());
    }

    void TearDown() override
    {
        memory_budget::SetLimit(0);
        SetDecimalSeparator('.');
        SetThousandSeparator(',');
        delete Form1;
        SetDefaultConfigurationPath("");
        fs::remove_all(folder_);
    }

    // Starts the window at 40960 Hz and 4096 points, with an uncertainty
    // bin and a sweep entry and step from the configuration file.
    void Start()
    {
        std::ofstream((folder_ / "korvelle.INI").string())
            << "[Device]\nPoints=6\nSampling=40960\n[UC]\nArm=3\n[ZRLC]\nSweepIndex=20\nSweepRes=25\n";
        ASSERT_TRUE(waveListDevices(120000, nullptr));  // its end never falls inside a test
        Application->CreateForm(Form1);
        ASSERT_NE(Form1, nullptr);
        ScriptedDialogs().Clear();
    }

    // A new rate and points, as the handlers of the two lists leave them.
    static void Rebuild(std::int32_t rate, std::int32_t points)
    {
        Form1->SamplingRate = rate;
        Form1->BufferPoints = points;
        Form1->FftSize = static_cast<std::int32_t>(NextPowerOfTwo(points));
        Form1->FreeThdBuffers();
        Form1->AllocThdBuffers();
    }

    static std::string Item(TComboBox* list, int i) { return list->Items()->Strings(i); }

    fs::path folder_;
};

TEST_F(ThdBuffers, StartedWindowHoldsTheStoreAndTheListsOfItsRateAndPoints)
{
    Start();
    TForm1& f = *Form1;
    ASSERT_EQ(f.SamplingRate, 40960);
    ASSERT_EQ(f.FftSize, 4096);

    // THD tab: bins 1 .. 2048; the bin nearest to 1000 Hz from below is the
    // test frequency, and its calibration goes into slot 1.
    ASSERT_EQ(f.FreqList->Items()->Count(), 2048);
    EXPECT_EQ(Item(f.FreqList, 0), "10.00");
    EXPECT_EQ(Item(f.FreqList, 2047), "20480.00");
    EXPECT_EQ(f.FreqList->ItemIndex(), 99);
    EXPECT_EQ(f.FreqList->Text(), "1000.00");
    EXPECT_EQ(f.ThdCalibration.CurrentBin, 100);
    EXPECT_EQ(f.ThdCalibration.SlotOfBin[100], 1);
    EXPECT_EQ(f.ThdCalibration.CurrentRow(0), f.ThdCalibration.ResidualsA[1]);
    EXPECT_EQ(f.ThdCalibration.CurrentRow(1), f.ThdCalibration.ResidualsB[1]);

    // Uncertainty window: "DC" first, so item k is bin k.
    ASSERT_EQ(f.FreqUC->Items()->Count(), 2049);
    EXPECT_EQ(Item(f.FreqUC, 0), "DC");
    EXPECT_EQ(Item(f.FreqUC, 1), "10.00");
    EXPECT_EQ(f.FreqUC->ItemIndex(), 3);

    // Impedance sweep list and step of the settings window.
    ASSERT_EQ(Setting->ComboBox11->Items()->Count(), 2048);
    EXPECT_EQ(Setting->ComboBox11->ItemIndex(), 20);
    EXPECT_EQ(Setting->ComboBox11->Text(), "210.00");
    EXPECT_EQ(Setting->StepSweep->Position(), 25);

    EXPECT_EQ(f.BinWidth, 10.0L);

    // One slot per step of the configured sweep (the settings window sized
    // it: (stop bin - start bin) / step bin + 5, at least 6), each a zeroed
    // row up to bin N/2 in both channels.
    const int slotCount = std::max(6, int((Setting->ThdStopBin - Setting->ThdStartBin) / Setting->ThdStepBin + 5));
    ASSERT_EQ(f.ThdCalibration.CalibrationSlots, slotCount);
    EXPECT_EQ(f.ThdCalibration.BinCount, 2048);
    for (int channel = 0; channel < 2; ++channel)
        for (int slot = 0; slot < slotCount; ++slot) {
            const extended* row = f.ThdCalibration.Row(channel, slot);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row[0], 0.0L);
            EXPECT_EQ(row[2048], 0.0L);
        }
    EXPECT_EQ(f.ThdCalibration.BinFlags[2048], 0);
    EXPECT_TRUE(ScriptedDialogs().Records().empty());
}

TEST_F(ThdBuffers, ChangeOfRateOrPointsRefillsEveryListAndLosesTheCalibrations)
{
    Start();
    TForm1& f = *Form1;

    struct Case {
        const char* name;
        std::int32_t rate, points;
        std::int32_t arm, sweepIndex;
        extended sweepRes;
        int items;
        int thdItem;
        const char* first;
        const char* chosen;  // THD tab's frequency
        int armItem, sweepItem, step;
        extended binWidth;
    };
    const Case cases[] = {
        {"44100 Hz, 4096 points", 44100, 4096, 3, 20, 25, 2048, 91, "10.77", "990.53", 3, 20, 25, 44100.0L / 4096},
        // Points that are not a power of two: the list holds the bins of
        // the 16384-point transform, and the choice is still just below
        // 1000 Hz.
        {"44100 Hz, 11025 points", 44100, 11025, 0, 0, 7.9L, 8192, 370, "2.69", "998.60", 0, 0, 7, 44100.0L / 16384},
        // Remembered choices beyond a short list keep its last entry.
        {"48000 Hz, 64 points", 48000, 64, 100, 40, 3, 32, 0, "750.00", "750.00", 32, 31, 3, 750.0L},
        {"back to 40960 Hz", 40960, 4096, -5, 2047, 1000, 2048, 99, "10.00", "1000.00", 0, 2047, 1000, 10.0L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UncertaintySettings.Arm = c.arm;
        ZrlcData.SweepIndex = c.sweepIndex;
        ZrlcData.SweepRes = c.sweepRes;
        // A calibration of the old set-up.
        f.ThdCalibration.BinFlags[f.ThdCalibration.CurrentBin] = 1;
        const int lastSlot = f.ThdCalibration.CalibrationSlots - 1;
        ASSERT_GE(lastSlot, 1);
        f.ThdCalibration.ResidualsB[lastSlot][f.ThdCalibration.BinCount] = 5;
        f.ThdReferenceLevel = 30000;
        Rebuild(c.rate, c.points);

        ASSERT_EQ(f.FreqList->Items()->Count(), c.items);
        EXPECT_EQ(Item(f.FreqList, 0), c.first);
        EXPECT_EQ(f.FreqList->ItemIndex(), c.thdItem);
        EXPECT_EQ(f.FreqList->Text(), c.chosen);
        EXPECT_EQ(f.ThdCalibration.CurrentBin, c.thdItem + 1);
        EXPECT_EQ(f.ThdCalibration.BinCount, c.items);
        EXPECT_EQ(f.ThdCalibration.SlotOfBin[c.thdItem + 1], 1);

        ASSERT_EQ(f.FreqUC->Items()->Count(), c.items + 1);
        EXPECT_EQ(Item(f.FreqUC, 0), "DC");
        EXPECT_EQ(Item(f.FreqUC, 1), c.first);
        EXPECT_EQ(f.FreqUC->ItemIndex(), c.armItem);

        ASSERT_EQ(Setting->ComboBox11->Items()->Count(), c.items);
        EXPECT_EQ(Setting->ComboBox11->ItemIndex(), c.sweepItem);
        EXPECT_EQ(Setting->StepSweep->Position(), c.step);
        EXPECT_EQ(f.BinWidth, c.binWidth);

        // A rebuild starts every calibration afresh.
        const std::uint8_t* flags = f.ThdCalibration.BinFlags;
        EXPECT_TRUE(std::all_of(flags, flags + c.items + 1, [](std::uint8_t v) { return v == 0; }));
        ASSERT_GT(f.ThdCalibration.CalibrationSlots, lastSlot);
        const extended* row = f.ThdCalibration.ResidualsB[lastSlot];
        EXPECT_TRUE(std::all_of(row, row + c.items + 1, [](extended v) { return v == 0; }));
        EXPECT_EQ(f.ThdReferenceLevel, 0);
    }
}

TEST_F(ThdBuffers, RefillAloneKeepsTheThdChoice)
{
    Start();
    TForm1& f = *Form1;
    f.FreqList->SetItemIndex(499);
    f.ThdCalibration.SelectItem(499);
    f.FillFrequencyLists();
    EXPECT_EQ(f.FreqList->ItemIndex(), 499);
    EXPECT_EQ(f.FreqList->Text(), "5000.00");
    EXPECT_EQ(f.ThdCalibration.CurrentBin, 500);
}

TEST_F(ThdBuffers, ListsTakeTheChosenDecimalSeparator)
{
    Start();
    Setting->DotComma->SetItemIndex(1);  // "Comma"
    Form1->AllocThdBuffers();
    EXPECT_EQ(DecimalSeparator(), ',');
    EXPECT_EQ(ThousandSeparator(), '.');
    EXPECT_EQ(Item(Form1->FreqList, 99), "1000,00");
    EXPECT_EQ(Item(Form1->FreqUC, 1), "10,00");
    EXPECT_EQ(Item(Setting->ComboBox11, 0), "10,00");

    Setting->DotComma->SetItemIndex(0);  // "Dot"
    Form1->AllocThdBuffers();
    EXPECT_EQ(DecimalSeparator(), '.');
    EXPECT_EQ(Item(Form1->FreqList, 99), "1000.00");
}

TEST_F(ThdBuffers, StartedWindowChecksTheLevelAgainstItsCalibration)
{
    Start();
    TForm1& f = *Form1;
    TProgressBar* bar = f.SlotLevelBar(0);
    bar->SetMax(65536);
    f.THDLevelSignal->SetMax(65536);

    // A calibration step records the level of the test frequency's bin.
    bar->SetPosition(30000);
    f.ThdCalibrating = true;
    f.ThdReadout(0, f.EngineA);
    f.ThdCalibrating = false;
    EXPECT_EQ(f.ThdCalibration.BinFlags[100], 1);
    EXPECT_EQ(f.ThdReferenceLevel, 30000);

    f.MeasureS->SetDown(true);
    const struct {
        int position;
        const char* indicator;
    } levels[] = {{30065, "Ok"}, {29935, "Ok"}, {29934, "Lo"}, {30066, "Hi"}};
    for (const auto& l : levels) {
        SCOPED_TRACE(l.position);
        bar->SetPosition(l.position);
        f.ThdReadout(0, f.EngineA);
        EXPECT_EQ(f.Indicator->Caption(), l.indicator);
    }

    // A rebuild loses the calibration.
    Rebuild(40960, 4096);
    f.ThdReadout(0, f.EngineA);
    EXPECT_EQ(f.Indicator->Caption(), "--");
    f.MeasureS->SetDown(false);
}

TEST_F(ThdBuffers, RefusedRowsLeaveAStoreWithoutSlotsThatTheReadoutSurvives)
{
    Start();
    TForm1& f = *Form1;
    // The row tables fit, one row of 2049 values does not.
    memory_budget::SetLimit(4096);
    f.FreeThdBuffers();
    f.AllocThdBuffers();
    memory_budget::SetLimit(0);

    // Silently fewer slots: the rows actually obtained, none here.
    EXPECT_TRUE(ScriptedDialogs().Records().empty());
    EXPECT_EQ(f.ThdCalibration.CalibrationSlots, 0);
    EXPECT_EQ(f.ThdCalibration.CurrentRow(0), nullptr);
    EXPECT_EQ(f.ThdCalibration.CurrentRow(1), nullptr);
    // The lists and the choice of the test frequency are whole.
    EXPECT_EQ(f.FreqList->Items()->Count(), 2048);
    EXPECT_EQ(f.FreqList->ItemIndex(), 99);
    EXPECT_EQ(f.ThdCalibration.CurrentBin, 100);
    EXPECT_EQ(f.FreqUC->Items()->Count(), 2049);

    // A calibration without residual rows still marks its bin, and a
    // measurement reads without residuals.
    f.ThdCalibrating = true;
    f.ThdReadout(0, f.EngineA);
    f.ThdCalibrating = false;
    EXPECT_EQ(f.ThdCalibration.BinFlags[100], 1);
    f.THD->SetChecked(true);
    f.ThdReadout(0, f.EngineA);
    EXPECT_EQ(f.ThdTextA, "THD error (03)");  // a silent input
    f.THD->SetChecked(false);
}

TEST_F(ThdBuffers, CloseReleasesTheStore)
{
    Start();
    ASSERT_NE(Form1->ThdCalibration.ResidualsA, nullptr);
    ScriptedDialogs().QueueButton(IDYES);  // "Close Korvelle?"
    TCloseAction action = caHide;
    Form1->FormClose(Form1, action);
    ASSERT_NE(action, caNone);
    EXPECT_EQ(Form1->ThdCalibration.ResidualsA, nullptr);
    EXPECT_EQ(Form1->ThdCalibration.ResidualsB, nullptr);
    EXPECT_EQ(Form1->ThdCalibration.SlotOfBin, nullptr);
    EXPECT_EQ(Form1->ThdCalibration.BinFlags, nullptr);
    EXPECT_EQ(Form1->ThdCalibration.CurrentRow(0), nullptr);
}

}  // namespace
