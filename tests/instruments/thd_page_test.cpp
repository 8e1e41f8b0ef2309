// The THD page of the main window: Measure's locks and tone, the list with
// Add, Del and View, the measuring and calibration sweeps, "CalReset" and the
// master output level. The window captures from the virtual loopback on a
// manual clock, so no block arrives unless a test plays one; the handlers
// and timers are driven by hand. The generator's loop tone and the curve
// viewer are recorded in place of the real ones.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/Fft.h"
#include "impedance/RLCmeter1.h"
#include "generator/GenFun.h"
#include "generator/LoopPlayback.h"
#include "mainwindow/CaptureFixture.h"
#include "mainwindow/ThdWindows.h"
#include "settings/DisplayColors.h"

namespace {

// The generator's loop tones and the curve viewer's showings as the THD page
// asks for them.
struct ThdRecorder {
    // One entry per StartTone call, refused ones included. The levels are the raw 16-bit
    // amplitudes given to the generator, the frequencies are in Hz.
    struct LoopStart {
        std::int32_t kind;
        std::uint32_t levelLeft, levelRight;
        double frequencyLeft, frequencyRight;
    };
    // Nothing empties this during a test, so a test that runs several rounds takes the size
    // beforehand and compares against that.
    std::vector<LoopStart> Starts;
    std::int32_t Stops = 0;            // tone stops
    std::int32_t BuffersReleased = 0;  // of them, those given a buffer
    // Goes up with a granted start and down with a stop that hands a buffer back. Zero therefore
    // means that starts and stops balance.
    std::int32_t BuffersHeld = 0;      // started and not yet released
    // Stays in force until a test clears it, so every later start through the recorder fails as
    // well.
    bool FailStarts = false;           // the next starts fail
    std::vector<ThdCurveView> Views;
};

class ThdPage : public CaptureFixture {
protected:
    // The two sizes are asserted because the numbers in the tests rest on them: 40960 Hz over 4096
    // points is 10 Hz per bin, so 1000 Hz is bin 100 and 9020 Hz is bin 902.
    void SetUp() override
    {
        CaptureFixture::SetUp();
        ASSERT_EQ(Form1->SamplingRate, 40960);
        ASSERT_EQ(Form1->FftSize, 4096);
        ASSERT_NE(GenFun, nullptr);
        // The hooks keep this pointer for as long as the main window lives. It points at a member
        // of the fixture, which outlasts TearDown, so a stop made while the window closes still
        // has a recorder to write to.
        ThdRecorder* r = &recorder_;
        ThdWindowHooks& hooks = Form1->ThdWindows;
        hooks.StartTone = [r](HWAVEOUT* handle, std::int32_t type, std::uint32_t a, std::uint32_t b, double c,
                              double d) -> LoopBuffer* {
            // Recorded before the failure check, so a refused start is counted too. The hook
            // receives the right level ahead of the left one, hence b goes in first as levelLeft.
            r->Starts.push_back({type, b, a, c, d});
            *handle = nullptr;
            if (r->FailStarts)
                return nullptr;
            r->BuffersHeld += 1;
            return new LoopBuffer;
        };
        // A stop counts even without a buffer, which is what a page does when it cleans up after a
        // tone that never started. Only a real buffer is deleted and taken off BuffersHeld.
        hooks.StopTone = [r](HWAVEOUT, LoopBuffer* buffer) {
            r->Stops += 1;
            if (buffer) {
                delete buffer;
                r->BuffersReleased += 1;
                r->BuffersHeld -= 1;
            }
        };
        hooks.ShowCurve = [r](TComponent*, const ThdCurveView& view) { r->Views.push_back(view); };
    }

    // The main window owns the generator window: both go, and a tone still
    // playing is stopped by the main window on its way.
    void TearDown() override
    {
        // The window has to go before the balance is checked: a test may end with a tone still
        // playing, and its buffer comes back only while the window closes.
        CaptureFixture::TearDown();
        EXPECT_EQ(GenFun, nullptr);
        EXPECT_EQ(recorder_.BuffersHeld, 0);
    }

    // The tones and showings recorded so far.
    ThdRecorder& Tones() { return recorder_; }

    ThdRecorder recorder_;

    // Toggles the button first and then calls the handler, as a real click on a speed button
    // would. The handler may put the button up again, for example when the tone cannot start, so
    // callers check Down() afterwards instead of assuming it.
    static void ClickMeasure()
    {
        TSpeedButton* m = Form1->MeasureS;
        m->SetDown(!m->Down());
        Form1->MeasureSClick(m);
    }

    // The settings that Measure locks, as enabled flags.
    static std::vector<bool> LockedControls()
    {
        TSetting& s = *Setting;
        std::vector<bool> e{s.Edit16->Enabled(), s.Edit17->Enabled(),          s.Edit18->Enabled(),
                            s.Edit19->Enabled(), s.SpectrumAverage->Enabled(), s.THDtype->Enabled(),
                            Form1->AutoTHD->Enabled()};
        // One test deletes the generator window, and then the result holds the seven settings
        // flags alone. Callers loop over whatever is returned and must not rely on its length.
        if (GenFun)
            for (TControl* c : {static_cast<TControl*>(GenFun->FreqCamp), static_cast<TControl*>(GenFun->Buff),
                                static_cast<TControl*>(GenFun->BitPerS), static_cast<TControl*>(GenFun->NumOfBuff)})
                e.push_back(c->Enabled());
        return e;
    }

    // Takes Hz; ApplyThdSweepRange has to follow the three assignments so that the sweep works
    // with them. With 10 Hz per bin, 20 to 40 in steps of 10 visits bins 2, 3 and 4.
    static void SweepParameters(double start, double stop, double step)
    {
        Setting->ThdStart = start;
        Setting->ThdStop = stop;
        Setting->ThdStep = step;
        Setting->ApplyThdSweepRange();
    }

    // Runs the measuring sweep's timers until it ends.
    static int RunSweep()
    {
        int readings = 0;
        // The limit turns a sweep that never ends into a failed check instead of a hang. The loop
        // also leaves when neither timer is enabled, with ThdSweepRunning still set, so callers
        // check that flag themselves.
        for (int guard = 0; guard < 2000 && Form1->ThdSweepRunning; ++guard) {
            // The two timers take turns: ThdAuto moves to the next frequency and starts its tone,
            // ThdAutoRead takes the reading. Only the latter is counted in the result.
            if (Form1->ThdAuto->Enabled())
                Form1->ThdAutoTimer(Form1->ThdAuto);
            else if (Form1->ThdAutoRead->Enabled()) {
                Form1->ThdAutoReadTimer(Form1->ThdAutoRead);
                ++readings;
            } else
                break;
        }
        return readings;
    }

    // The number in a reading text "THD 0.0012%" or "THD+n 1.0000% (...)".
    static double Reading(const std::string& text)
    {
        const auto space = text.find(' ');
        // stod stops at the first character that is not part of a number, so the "%" and a
        // frequency in brackets are ignored. An error text such as "THD error (03)" makes it
        // throw, which fails the test.
        return std::stod(text.substr(space + 1));
    }

    // Top row first. New readings are inserted at the top, so after a sweep this is the reverse of
    // the order in ThdList.
    static std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (int i = 0; i < Form1->ListTHD->Items()->Count(); ++i)
            rows.push_back(Form1->ListTHD->Items()->Strings(i));
        return rows;
    }
};

// --- Measure -------------------------------------------------------------------------

TEST_F(ThdPage, MeasureLocksForcesAndGivesBack)
{
    struct Case {
        int source;          // 0 "Int", 1 "Ext"
        int averageItem;     // "Average for THD computation" before
        int forcedAverage;   // its item after the press
        int forcedWindow;
    };
    // Averaging has a lower limit at item 6, the "20": items 4 and 0 are raised to it, while 9 is
    // already above and stays. The window depends on the source, item 0 "None" for "Int" and item
    // 1 "Hanning" for "Ext".
    const Case cases[] = {{0, 4, 6, 0}, {1, 4, 6, 1}, {0, 9, 9, 0}, {1, 0, 6, 1}};
    ThdRecorder& g = Tones();
    for (const Case& c : cases) {
        TForm1& f = *Form1;
        f.Source->SetItemIndex(c.source);
        f.SourceClick(f.Source);
        Setting->SpectrumAverage->SetItemIndex(c.averageItem);
        // Deliberately neither the forced item nor the one in SpectrumAverage, so the check after
        // the release can tell a restored value from a leftover one.
        Setting->ComboBox8->SetItemIndex(2);  // "3"
        Setting->ComboBox8Change(Setting->ComboBox8);
        Setting->ComboBox5->SetItemIndex(3);
        Setting->ComboBox5Change(Setting->ComboBox5);
        const std::size_t startsBefore = g.Starts.size();

        ClickMeasure();
        ASSERT_TRUE(f.MeasureS->Down()) << c.source;
        for (bool e : LockedControls())
            EXPECT_FALSE(e) << c.source;
        EXPECT_EQ(Setting->SpectrumAverage->ItemIndex(), c.forcedAverage);
        EXPECT_EQ(Setting->ComboBox8->ItemIndex(), c.forcedAverage);
        EXPECT_EQ(Setting->ComboBox5->ItemIndex(), c.forcedWindow);
        // AverageCount holds the number in the item's text, not its index: item 6 means 20 blocks.
        EXPECT_EQ(f.AverageCount, std::stoi(Setting->ComboBox8->Text()));
        EXPECT_TRUE(f.Add->Enabled());
        EXPECT_FALSE(f.Source->Enabled());
        EXPECT_TRUE(f.Capturing);
        if (c.source == 0) {
            // The sine at the selected bin, full level (THDlev 100 %).
            ASSERT_EQ(g.Starts.size(), startsBefore + 1);
            const ThdRecorder::LoopStart& s = g.Starts.back();
            EXPECT_EQ(s.kind, 2);
            EXPECT_EQ(s.levelLeft, 32767u);
            EXPECT_EQ(s.levelRight, 32767u);
            EXPECT_EQ(s.frequencyLeft, 1000.0);
            EXPECT_EQ(s.frequencyRight, 1000.0);
            // 1000 Hz divided by 10 Hz per bin.
            EXPECT_EQ(f.ThdCalibration.CurrentBin, 100);
            EXPECT_FALSE(f.FreqList->Enabled());
        } else {
            // An external source brings its own signal, so Measure must not start a tone.
            EXPECT_EQ(g.Starts.size(), startsBefore);
        }

        ClickMeasure();
        EXPECT_FALSE(f.MeasureS->Down());
        for (bool e : LockedControls())
            EXPECT_TRUE(e) << c.source;
        EXPECT_EQ(Setting->ComboBox8->ItemIndex(), 2);
        EXPECT_EQ(Setting->ComboBox5->ItemIndex(), 3);
        EXPECT_EQ(f.AverageCount, 3);
        EXPECT_EQ(f.Labthd->Caption(), ".....");
        EXPECT_FALSE(f.Add->Enabled());
        EXPECT_TRUE(f.Source->Enabled());
        // Capture goes on after the release; every tone was stopped once.
        EXPECT_TRUE(f.Capturing);
        EXPECT_EQ(g.BuffersHeld, 0);
    }
    EXPECT_TRUE(ScriptedDialogs().Records().empty());
}

TEST_F(ThdPage, InternalToneThatCannotStartGivesEverythingBack)
{
    // A generator whose tone fails, then no generator window.
    for (int round = 0; round < 2; ++round) {
        if (round == 0)
            Tones().FailStarts = true;
        if (round == 1) {
            // FailStarts is still set from the first round, so the recorder would refuse for the
            // old reason. With the real hooks it is the absent generator window that the press
            // runs into.
            Form1->ThdWindows = RealThdWindows();
            delete GenFun;
            // Deleting the window has to reset the global pointer, since the page and
            // LockedControls both test it for null.
            ASSERT_EQ(GenFun, nullptr);
        }
        ScriptedDialogs().Clear();
        Setting->SpectrumAverage->SetItemIndex(2);
        Setting->ComboBox5->SetItemIndex(4);
        Setting->ComboBox5Change(Setting->ComboBox5);
        ClickMeasure();
        TForm1& f = *Form1;
        EXPECT_FALSE(f.MeasureS->Down()) << round;
        for (bool e : LockedControls())
            EXPECT_TRUE(e) << round;
        EXPECT_EQ(Setting->ComboBox5->ItemIndex(), 4);
        EXPECT_FALSE(f.ThdSettingsLocked);
        EXPECT_FALSE(f.Add->Enabled());
        EXPECT_EQ(f.Indicator->Caption(), "--");
        ASSERT_EQ(Boxes(), std::vector<std::string>{"Error. Check device settings."}) << round;
        EXPECT_EQ(ScriptedDialogs().Records()[0].caption, "Korvelle");
        if (round == 0) {
            // The clean-up still calls the stop hook once, but with a null buffer, so nothing is
            // released.
            EXPECT_EQ(recorder_.Stops, 1);
            EXPECT_EQ(recorder_.BuffersReleased, 0);
        }
    }
}

TEST_F(ThdPage, NoiseBoxKeepsCalibrationOffAndMeanClearsTheRunningSums)
{
    TForm1& f = *Form1;
    // Enabled by hand first, so that the disabled state seen next can only come from the noise
    // box.
    f.THDcal->SetEnabled(true);
    f.THDnoise->SetChecked(true);
    EXPECT_FALSE(f.THDcal->Enabled());
    f.THDnoise->SetChecked(false);
    EXPECT_TRUE(f.THDcal->Enabled());

    // Both engines get non-zero running values, because switching the mean on has to clear the two
    // of them and not just the channel on display.
    f.EngineA->ThdSum = 5;
    f.EngineA->ThdCount = 3;
    f.EngineB->ThdSum = 7;
    f.EngineB->ThdCount = 2;
    f.THDmean->SetChecked(true);
    EXPECT_EQ(f.EngineA->ThdSum, 0.0L);
    EXPECT_EQ(f.EngineB->ThdCount, 0);

    f.Source->SetItemIndex(1);
    f.SourceClick(f.Source);
    EXPECT_FALSE(f.FreqList->Enabled());
    EXPECT_FALSE(f.AutoTHD->Enabled());
    EXPECT_FALSE(f.Label17->Enabled());
    f.FreqList->SetItemIndex(41);
    f.FreqListChange(f.FreqList);
    // The list starts at bin 1, since bin 0 is DC, so item 41 is bin 42.
    EXPECT_EQ(f.ThdCalibration.CurrentBin, 42);
}

// --- through the loopback ---------------------------------------------------------------

TEST_F(ThdPage, InternalToneReadsTheSixteenBitFloor)
{
    // The generator's tone: 1000 Hz (bin 100) at full level, rounded; the
    // device volume 65535 of 65536 then cuts the samples down. numpy gives
    // THD+N 0.00128 % for the rounded samples, 0.00155 % for truncated ones.
    TForm1& f = *Form1;
    // Bin, amplitude of the tone and amplitude of its third harmonic; here a pure tone.
    PlayTone(100, 32767, 0);
    ClickMeasure();
    ASSERT_TRUE(f.MeasureS->Down());
    EXPECT_EQ(Setting->ComboBox5->Text(), "None");
    EXPECT_EQ(Setting->ComboBox8->Text(), "20");
    // Enough to fill the average of 20 blocks with two to spare. The same count is used wherever a
    // settled reading is needed.
    CaptureBlocks(22);
    const std::string thd = f.Labthd->Caption();
    // rfind with position 0 is a prefix test. The space matters: it keeps "THD+n" from passing as
    // "THD". The closing "%" then shows that the internal source adds no frequency.
    ASSERT_EQ(thd.rfind("THD ", 0), 0u) << thd;
    EXPECT_EQ(thd.back(), '%') << thd;
    EXPECT_LE(Reading(thd), 0.0011) << thd;
    f.THDnoise->SetChecked(true);
    CaptureBlocks(2);
    const std::string thdn = f.Labthd->Caption();
    ASSERT_EQ(thdn.rfind("THD+n ", 0), 0u) << thdn;
    // An upper limit only, set above both numpy figures, 0.00128 and 0.00155, so it bounds the
    // noise floor without fixing the rounding.
    EXPECT_LE(Reading(thdn), 0.0018) << thdn;
}

TEST_F(ThdPage, ExternalToneWithAOnePercentThirdHarmonic)
{
    // Level 50 %: 16383.5 and 163.835. numpy: 0.99991 % for the rounded
    // samples (THD-F and THD-R alike to the digits shown).
    struct Case {
        int type;
        bool noise;
    };
    TForm1& f = *Form1;
    f.Source->SetItemIndex(1);
    f.SourceClick(f.Source);
    PlayTone(100, 16383.5, 163.835);
    ClickMeasure();
    EXPECT_EQ(Setting->ComboBox5->Text(), "Hanning");
    // 163.835 / 16383.5 is 1 %. Taking the ratio against the total instead of the fundamental
    // changes that by about 0.00005 points, far inside the 0.002 tolerance, so one expected value
    // serves all three cases.
    for (const Case& c : {Case{0, false}, Case{1, false}, Case{0, true}}) {
        Setting->THDtype->SetItemIndex(c.type);
        f.THDnoise->SetChecked(c.noise);
        CaptureBlocks(22);
        const std::string text = f.Labthd->Caption();
        EXPECT_NEAR(Reading(text), 1.0, 0.002) << text;
        EXPECT_NE(text.find("% (1000.00Hz)"), std::string::npos) << text;
    }
    f.THDnoise->SetChecked(false);

    // A single calibration of that tone takes its harmonics away.
    f.THDcalClick(f.THDcal);
    EXPECT_EQ(f.Labthd->Caption(), "Ext cal...");
    // The interval is checked but never waited for: the test plays the blocks itself and then
    // calls the timer handler, which closes the calibration.
    EXPECT_EQ(f.TimerTHD->Interval(), 5000u);
    CaptureBlocks(2);
    f.TimerTHDTimer(f.TimerTHD);
    EXPECT_FALSE(f.ThdCalibrating);
    EXPECT_TRUE(f.MeasureS->Down());
    CaptureBlocks(2);
    // The tone has not changed since the calibration, so what was stored for its harmonics cancels
    // them completely in the reading.
    EXPECT_EQ(f.Labthd->Caption(), "THD 0.0000% (1000.00Hz)");
    EXPECT_EQ(f.Indicator->Caption(), "Ok");
    EXPECT_EQ(f.Labthd->FontColor(), clGreen);

    // The master level at 50 % halves what the loopback plays: "Lo".
    // "CalReset" forgets the calibration.
    f.OutLev->SetText("50");
    char enter = '\r';
    // Setting the text alone does not move the level; the Enter key is what applies it.
    f.OutLevKeyPress(f.OutLev, enter);
    // The readings average 20 blocks: the new level has to fill the average.
    CaptureBlocks(25);
    EXPECT_EQ(f.Indicator->Caption(), "Lo");
    EXPECT_EQ(f.Labthd->FontColor(), clRed);
    // The answer must be queued before the click, because the handler asks its question and reads
    // the reply within the call.
    ScriptedDialogs().QueueButton(IDYES);
    f.CalResetClick(f.CalReset);
    CaptureBlocks(1);
    EXPECT_EQ(f.Indicator->Caption(), "--");
}

// --- list --------------------------------------------------------------------------------

TEST_F(ThdPage, AddReplacesARowAndStopsAtTheLimit)
{
    TForm1& f = *Form1;
    ClickMeasure();  // "Int" at 1000.00 Hz
    ASSERT_TRUE(f.MeasureS->Down());
    // Fetched after the press, since starting capture builds the engines afresh and an earlier
    // pointer would refer to an engine that is gone.
    Fft* e = f.EngineA;

    e->LastThd = 0.5L;
    // The click merely raises ThdStoreRequested; the entry is made when the next reading is handed
    // to TakePendingThdAdd. No block arrives here, so the test hands over the readings itself.
    f.AddClick(f.Add);
    f.TakePendingThdAdd(e, "THD 0.5000%");
    e->LastThd = 0.25L;
    f.AddClick(f.Add);
    // An error text is not a reading: the Add waits for one.
    f.TakePendingThdAdd(e, "THD error (03)");
    EXPECT_TRUE(f.ThdStoreRequested);
    EXPECT_EQ(f.ThdList.Count, 1);
    f.TakePendingThdAdd(e, "THD 0.2500%");
    EXPECT_FALSE(f.ThdStoreRequested);
    // Both Adds were at 1000 Hz, so the second reading overwrites the first: still one entry, now
    // 0.25 instead of 0.5.
    EXPECT_EQ(f.ThdList.Count, 1);
    EXPECT_EQ(f.ThdList.X[0], 1000.0);
    EXPECT_EQ(f.ThdList.Y[0], 0.25);
    EXPECT_EQ(Rows(), std::vector<std::string>{"1000.000  0.2500"});

    // 200 entries still take an Add; 201 refuse it.
    f.ThdList.Count = 200;
    f.AddClick(f.Add);
    EXPECT_TRUE(f.ThdStoreRequested);
    // No reading was delivered, so the request is still pending. It is withdrawn by hand, or the
    // refusal below could not be told from this leftover.
    f.ThdStoreRequested = false;
    f.ThdList.Count = 201;
    f.AddClick(f.Add);
    EXPECT_FALSE(f.ThdStoreRequested);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"The maximum number of points has been reached"});

    // With Measure up the click does nothing.
    f.ThdList.Count = 1;
    ClickMeasure();
    // The count is back below the limit, so the released Measure button is the one thing left that
    // can refuse the Add.
    f.AddClick(f.Add);
    EXPECT_FALSE(f.ThdStoreRequested);
}

TEST_F(ThdPage, DelFindsOnlyExactFrequenciesAndSkipsAVanishedRow)
{
    TForm1& f = *Form1;
    f.Source->SetItemIndex(1);  // "Ext": the frequency of the engine's bin
    // Sets the button without running its handler, so no capture starts and the separate engine
    // below is the sole source of readings.
    f.MeasureS->SetDown(true);
    Fft e(4096, 44100, 4096, 0, 1, 0, 0.0f, 0.0f, nullptr);
    // 44100 / 4096 * 93 = 1001.2939453125. The row shows three decimals, 1001.294, and that
    // rounded number equals no stored frequency, so Del reports an error and leaves both list and
    // row alone.
    e.LastThdBin = 93;  // 1001.2939453125 Hz
    e.LastThd = 1.0L;
    f.ThdStoreRequested = true;
    f.TakePendingThdAdd(&e, "THD 1.0000% (1001.29Hz)");
    ASSERT_EQ(Rows(), std::vector<std::string>{"1001.294  1.0000"});

    f.ListTHD->SetItemIndex(0);
    f.ListTHDSelectCell(f.ListTHD);
    // The remembered row counts from 1, so item 0 is kept as 1.
    EXPECT_EQ(f.ThdSelectedRow, 1);
    f.RemoveClick(f.Remove);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Could not cancel - error CC"});
    EXPECT_EQ(f.ThdList.Count, 1);
    EXPECT_EQ(Rows().size(), 1u);

    // A bin-exact entry goes, with the later ones moved down.
    ScriptedDialogs().Clear();
    e.LastThdBin = 0;
    f.ThdList.Count = 3;
    f.ThdList.X[0] = 1001.2939453125;
    f.ThdList.X[1] = 500.0;
    f.ThdList.X[2] = 250.0;
    f.ThdList.Y[2] = 9.0;
    // The new row is at the top while its entry is the second of three, so Del has to find the
    // entry by frequency and not by position.
    f.ListTHD->Items()->Insert(0, "500.000  1.0000");
    f.ListTHD->SetItemIndex(0);
    f.ListTHDSelectCell(f.ListTHD);
    f.RemoveClick(f.Remove);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(f.ThdList.Count, 2);
    EXPECT_EQ(f.ThdList.X[1], 250.0);
    EXPECT_EQ(f.ThdList.Y[1], 9.0);
    // After the move down, the slot freed at the end is zeroed and not left with a second copy of
    // 250 Hz.
    EXPECT_EQ(f.ThdList.X[2], 0.0);
    EXPECT_EQ(Rows(), std::vector<std::string>{"1001.294  1.0000"});

    // The remembered row no longer exists: nothing happens.
    f.ThdSelectedRow = 5;
    f.RemoveClick(f.Remove);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(f.ThdList.Count, 2);
}

TEST_F(ThdPage, ViewHandsTheCurveWithTheChannelModesNameAndColour)
{
    struct Case {
        int mode;
        int colour;
        const char* name;
    };
    // Modes 0, 2 and 5 all show channel A; mode 1 alone is channel B. Modes that differ just in
    // the order of A and B share a colour and are told apart by name.
    const Case cases[] = {{0, dcLeft, "(Ch.A)"},
                          {1, dcRight, "(Ch.B)"},
                          {2, dcLeft, "(Ch.A)"},
                          {3, dcTransfer, "Transf. (A/B)"},
                          {4, dcTransfer, "Transf. (B/A)"},
                          {5, dcLeft, "(Ch.A)"},
                          {6, dcSum, "Sum (A+B)"},
                          {7, dcDifference, "Diff (A-B)"},
                          {8, dcDifference, "Diff (B-A)"},
                          {9, dcCross, "Cross (A cross B)"},
                          {10, dcCross, "Cross (B cross A)"}};
    TForm1& f = *Form1;
    SweepParameters(1000, 5000, 1000);
    f.ThdList.Count = 2;
    // The points go in falling order and cover less than the sweep range. The view must pass them
    // on unsorted and take its axis limits, 1000 to 5000, from the sweep settings instead of the
    // data.
    f.ThdList.X[0] = 3000;
    f.ThdList.X[1] = 2000;
    for (const Case& c : cases) {
        f.ChannelMode = c.mode;
        // Noise is on for a single mode, so the loop covers both sets of titles.
        f.THDnoise->SetChecked(c.mode == 4);
        recorder_.Views.clear();
        f.ViewClick(f.View);
        ASSERT_EQ(recorder_.Views.size(), 1u) << c.mode;
        const ThdCurveView& v = recorder_.Views[0];
        EXPECT_EQ(v.BottomMin, 1000.0);
        EXPECT_EQ(v.BottomMax, 5000.0);
        EXPECT_EQ(v.Group, "Thd");
        EXPECT_EQ(v.XLabel, "X(Hz):");
        EXPECT_EQ(v.YLabel, "Y(%):");
        EXPECT_EQ(v.LeftTitle, c.mode == 4 ? "%Thd+n" : "%Thd") << c.mode;
        EXPECT_EQ(v.ChartTitle, c.mode == 4 ? "THD + noise" : "THD") << c.mode;
        EXPECT_EQ(v.BottomTitle, "Hz");
        EXPECT_EQ(v.Foot, "Frequency");
        EXPECT_TRUE(v.Named);
        EXPECT_EQ(v.Colour, DisplayColors[c.colour]) << c.mode;
        EXPECT_EQ(v.Name, c.name) << c.mode;
        EXPECT_EQ(v.Curve.Count, 2);
        EXPECT_EQ(v.Curve.X[0], 3000.0);
        EXPECT_EQ(v.Curve.X[1], 2000.0);
        EXPECT_TRUE(f.View->Enabled());
    }
}

// --- measuring sweep ---------------------------------------------------------------------

TEST_F(ThdPage, MeasuringSweepFillsTheListAndGivesBackWhatItTook)
{
    struct Case {
        bool mean;
        int readings;  // reading periods
    };
    // The sweep visits 20, 1020 and so on to 9020 Hz, ten frequencies, as 11th at 10020 would pass
    // the stop. With the mean on, each takes two reading periods, hence 20.
    for (const Case& c : {Case{false, 10}, Case{true, 20}}) {
        TForm1& f = *Form1;
        ThdRecorder& g = Tones();
        SweepParameters(20, 10000, 1000);
        f.AutoTHD->SetChecked(true);
        f.THDmean->SetChecked(c.mean);
        Setting->ComboBox5->SetItemIndex(2);
        Setting->ComboBox5Change(Setting->ComboBox5);
        const std::size_t startsBefore = g.Starts.size();
        ClickMeasure();
        ASSERT_TRUE(f.ThdSweepRunning);
        EXPECT_EQ(f.MeasureS->Caption(), "Stop");
        // The sweep clears the mean box while it runs and sets it again at the end, which the
        // check after the sweep confirms.
        EXPECT_FALSE(f.THDmean->Checked());
        // 1.33 times 20 buffers of 100 ms.
        EXPECT_EQ(f.ThdAutoRead->Interval(), 2660u);
        EXPECT_EQ(RunSweep(), c.readings);

        std::vector<std::string> keys;
        for (const std::string& row : Rows())
            keys.push_back(row.substr(0, row.find(' ')));
        std::vector<std::string> expected;
        for (int k = 0; k < 10; ++k)
            expected.push_back(std::to_string(20 + 1000 * k) + ".000");
        std::reverse(expected.begin(), expected.end());  // each row went in at the top
        EXPECT_EQ(keys, expected) << c.mean;
        // The second round visits the same frequencies with the first round's entries present, and
        // the list must still end at 10 and not 20.
        EXPECT_EQ(f.ThdList.Count, 10);
        EXPECT_EQ(f.ThdList.X[9], 9020.0);
        // One tone per frequency, also when the mean doubles the readings.
        EXPECT_EQ(g.Starts.size(), startsBefore + 10);
        EXPECT_EQ(g.Starts[startsBefore + 1].frequencyLeft, 1020.0);
        EXPECT_EQ(g.BuffersHeld, 0);
        // 9020 Hz is bin 902 and the tenth frequency; slots are handed out from 1 in the order of
        // the sweep.
        EXPECT_EQ(f.ThdCalibration.SlotOfBin[902], 10);
        EXPECT_FALSE(f.Capturing);
        EXPECT_EQ(f.MeasureS->Caption(), "Measure");
        EXPECT_FALSE(f.MeasureS->Down());
        EXPECT_EQ(f.THDmean->Checked(), c.mean);
        EXPECT_EQ(Setting->ComboBox5->ItemIndex(), 2);
        for (bool e : LockedControls())
            EXPECT_TRUE(e);
        f.AutoTHD->SetChecked(false);
    }
}

TEST_F(ThdPage, StoppedSweepGivesBackTheLocksAndChannelBReadsEngineB)
{
    TForm1& f = *Form1;
    SweepParameters(20, 10000, 1000);
    f.ChannelMode = 1;
    f.AutoTHD->SetChecked(true);
    Setting->ComboBox5->SetItemIndex(2);
    Setting->ComboBox5Change(Setting->ComboBox5);
    ClickMeasure();  // starts capture, which builds the engines afresh
    f.ThdAutoTimer(f.ThdAuto);
    // Different values in the two engines show which one the sweep reads. They are set after the
    // press, because the press replaces the engines.
    f.EngineA->LastThd = 9.0L;
    f.EngineB->LastThd = 0.5L;
    f.ThdAutoReadTimer(f.ThdAutoRead);
    ASSERT_EQ(f.ThdList.Count, 1);
    EXPECT_EQ(f.ThdList.Y[0], 0.5);
    // Starts the second tone, so that the stop comes while a tone is playing and has to release
    // its buffer.
    f.ThdAutoTimer(f.ThdAuto);
    ClickMeasure();  // stop
    EXPECT_FALSE(f.ThdSweepRunning);
    EXPECT_FALSE(f.ThdAutoRead->Enabled());
    EXPECT_EQ(recorder_.BuffersHeld, 0);
    EXPECT_FALSE(f.Capturing);
    EXPECT_EQ(Setting->ComboBox5->ItemIndex(), 2);
    for (bool e : LockedControls())
        EXPECT_TRUE(e);
}

TEST_F(ThdPage, SweepEndsAtTheLastBinAndTheLastSlot)
{
    struct Case {
        double startBin, stopBin, stepBin;
        int slotCount;
        int entries;
    };
    // Past the list: bins 2047 and 2048 only. Past the slots: 3 slots leave
    // slots 1 and 2.
    const Case cases[] = {{2047, 5000, 1, 50, 2}, {2, 4000, 1, 3, 2}};
    for (const Case& c : cases) {
        TForm1& f = *Form1;
        f.AutoTHD->SetChecked(true);
        const int heldSlots = f.ThdCalibration.CalibrationSlots;
        f.ThdCalibration.CalibrationSlots = c.slotCount;
        ClickMeasure();
        Setting->ThdStartBin = c.startBin;
        Setting->ThdStopBin = c.stopBin;
        Setting->ThdStepBin = c.stepBin;
        // The bins are written after the press, bypassing the conversion from Hz, so the list
        // position must be moved to match. Item 0 is bin 1, so bin 2047 is item 2046.
        f.ThdSweepIndex = static_cast<int>(c.startBin) - 1;
        RunSweep();
        // The same window serves the next round, so the slot count is put back before anything is
        // checked.
        f.ThdCalibration.CalibrationSlots = heldSlots;
        EXPECT_FALSE(f.ThdSweepRunning);
        // The first round leaves two entries at bins 2047 and 2048, and the second expects two at
        // other bins, so a new sweep has to begin with an empty list.
        EXPECT_EQ(f.ThdList.Count, c.entries) << c.startBin;
        EXPECT_EQ(f.MeasureS->Caption(), "Measure");
        f.AutoTHD->SetChecked(false);
    }
}

// --- calibration ---------------------------------------------------------------------------

TEST_F(ThdPage, CalibrationSweepUsesOneSlotPerFrequency)
{
    TForm1& f = *Form1;
    ThdRecorder& g = Tones();
    SweepParameters(20, 40, 10);
    f.AutoTHD->SetChecked(true);
    Setting->ComboBox8->SetItemIndex(6);  // "20"
    Setting->ComboBox8Change(Setting->ComboBox8);
    f.THDcalClick(f.THDcal);
    ASSERT_TRUE(f.ThdCalibrating);
    EXPECT_EQ(f.THDcal->Caption(), "Stop");
    // 200 ms longer than the 2660 ms reading period that the measuring sweep uses for the same
    // average of 20.
    EXPECT_EQ(f.TimerTHD->Interval(), 2860u);
    EXPECT_TRUE(f.Capturing);
    std::vector<std::pair<int, int>> binsAndSlots;
    for (int guard = 0; guard < 10 && f.TimerTHD->Enabled(); ++guard) {
        // Read before the tick, since each tick finishes the current bin and moves on to the next.
        const int bin = f.ThdCalibration.CurrentBin;
        binsAndSlots.emplace_back(bin, f.ThdCalibration.SlotOfBin[bin]);
        f.TimerTHDTimer(f.TimerTHD);
    }
    EXPECT_EQ(binsAndSlots, (std::vector<std::pair<int, int>>{{2, 1}, {3, 2}, {4, 3}}));
    EXPECT_FALSE(f.ThdCalibrating);
    EXPECT_EQ(f.ThdCalStep, 0);
    EXPECT_EQ(f.THDcal->Caption(), "Calibrate");
    EXPECT_FALSE(f.Capturing);  // it was not running before
    EXPECT_EQ(g.Starts.size(), 3u);
    EXPECT_EQ(g.BuffersHeld, 0);
}

TEST_F(ThdPage, SweepToneThatCannotStartEndsTheCalibrationAndHoldsTheMeasuringSweep)
{
    TForm1& f = *Form1;
    Tones().FailStarts = true;
    SweepParameters(20, 40, 10);
    f.AutoTHD->SetChecked(true);

    // Calibration sweep: ended at once.
    f.THDcalClick(f.THDcal);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Error generating waveform. Check device settings."});
    EXPECT_FALSE(f.ThdCalibrating);
    EXPECT_EQ(f.ThdCalStep, 0);
    EXPECT_EQ(f.THDcal->Caption(), "Calibrate");
    EXPECT_TRUE(f.MeasureS->Enabled());
    EXPECT_FALSE(f.TimerTHD->Enabled());

    // Measuring sweep: it still runs until Measure stops it.
    ScriptedDialogs().Clear();
    ClickMeasure();
    f.ThdAutoTimer(f.ThdAuto);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Error generating waveform. Check device settings."});
    // Unlike the calibration, the measuring sweep does not end itself on a failed tone. With the
    // read timer off it stays where it is and takes no reading.
    EXPECT_TRUE(f.ThdSweepRunning);
    EXPECT_FALSE(f.ThdAutoRead->Enabled());
    EXPECT_EQ(f.MeasureS->Caption(), "Stop");
    EXPECT_FALSE(f.MeasureS->Down());
    // The button is up although the caption says "Stop", so this click presses it down. It must
    // nevertheless end the sweep, and not start a new measurement.
    ClickMeasure();
    EXPECT_FALSE(f.ThdSweepRunning);
    EXPECT_FALSE(f.ThdSettingsLocked);
    EXPECT_EQ(f.MeasureS->Caption(), "Measure");
    EXPECT_EQ(recorder_.BuffersHeld, 0);
}

TEST_F(ThdPage, SingleInternalCalibrationPressesMeasureAndEndsWithIt)
{
    TForm1& f = *Form1;
    ThdRecorder& g = Tones();
    // A marker in slot 1, to show that a single calibration empties its slot before collecting.
    f.ThdCalibration.Row(0, 1)[300] = 5.0L;
    f.THDcalClick(f.THDcal);
    EXPECT_TRUE(f.MeasureS->Down());
    // The calibration presses Measure and uses the tone that comes with it; a second start would
    // show up here.
    EXPECT_EQ(g.Starts.size(), 1u);  // Measure's tone
    EXPECT_TRUE(f.ThdCalibrating);
    EXPECT_EQ(f.Labthd->Caption(), "Calibrating...");
    EXPECT_FALSE(f.THDcal->Enabled());
    EXPECT_FALSE(f.OutVolume->Enabled());
    EXPECT_EQ(f.ThdCalibration.Row(0, 1)[300], 0.0L);  // slot 1 cleared
    EXPECT_EQ(f.TimerTHD->Interval(), 2860u);
    f.TimerTHDTimer(f.TimerTHD);
    EXPECT_FALSE(f.ThdCalibrating);
    EXPECT_TRUE(f.MeasureS->Down());
    EXPECT_TRUE(f.Capturing);  // Measure started it and keeps it
    EXPECT_TRUE(f.THDcal->Enabled());
    EXPECT_TRUE(f.OutVolume->Enabled());
    // This tone is still held when the test ends, and TearDown checks that closing the window
    // releases it.
    EXPECT_EQ(g.BuffersHeld, 1);  // the tone goes on
}

TEST_F(ThdPage, CalResetAsksFirst)
{
    TForm1& f = *Form1;
    const int bin = f.ThdCalibration.CurrentBin;
    f.ThdCalibration.BinFlags[bin] = 1;
    // A second flag, away from the current bin, shows that the reset reaches every flagged bin and
    // not just the selected one.
    f.ThdCalibration.BinFlags[7] = 1;
    f.ThdCalibration.Row(0, 1)[200] = 3.0L;
    f.ThdCalibration.Row(1, 2)[200] = 4.0L;

    ScriptedDialogs().QueueButton(IDNO);
    f.CalResetClick(f.CalReset);
    EXPECT_EQ(f.ThdCalibration.BinFlags[7], 1);
    EXPECT_EQ(f.ThdCalibration.Row(0, 1)[200], 3.0L);

    ScriptedDialogs().QueueButton(IDYES);
    f.CalResetClick(f.CalReset);
    EXPECT_EQ(f.ThdCalibration.BinFlags[bin], 0);
    EXPECT_EQ(f.ThdCalibration.BinFlags[7], 0);
    EXPECT_EQ(f.ThdCalibration.Row(0, 1)[200], 0.0L);
    // The second argument of Row is the slot: the reset empties slot 1 and leaves the data of slot
    // 2 in place, even though the flags are cleared.
    EXPECT_EQ(f.ThdCalibration.Row(1, 2)[200], 4.0L);  // other slots stay
    const auto records = ScriptedDialogs().Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, "Reset calibration parameters?");
    EXPECT_EQ(records[0].caption, "Warning!");
}

// --- master output level ----------------------------------------------------------------

// The generator window's own level slider carries the master level with it
// and leaves the device volume it set alone.
TEST_F(ThdPage, TheGeneratorsLevelSliderMovesTheMasterLevel)
{
    TForm1& f = *Form1;
    f.OsFamily = 2;
    ASSERT_NE(GenFun, nullptr);
    // The slider runs upside down, with full level at position 0, so the level is subtracted from
    // Max.
    GenFun->TrackBar7->SetPosition(GenFun->TrackBar7->Max() - 16384);  // 25 % of 65535
    EXPECT_EQ(f.OutVolume->Position(), 25);
    EXPECT_EQ(f.VolumeOut->Position(), 25);
    EXPECT_EQ(f.OutLev->Text(), "25");
    EXPECT_FALSE(f.VolumeGuard);
    EXPECT_FALSE(f.GeneratorLevelGuard);
    DWORD volume = 0;
    // OutputDevice counts from 1 and the wave functions from 0. Going through UINT first keeps a
    // device number of -1 from being sign-extended in a 64-bit handle.
    ASSERT_EQ(waveOutGetVolume(reinterpret_cast<HWAVEOUT>(static_cast<UINT_PTR>(static_cast<UINT>(f.OutputDevice - 1))),
                               &volume),
              MMSYSERR_NOERROR);
    // The low word is the left volume and the high word the right, so the factor 0x10001 puts the
    // same level in both: 0x40004000.
    EXPECT_EQ(volume, DWORD(16384) * 0x10001u);
}

TEST_F(ThdPage, MasterLevelMovesEverySliderOnce)
{
    TForm1& f = *Form1;

    f.OsFamily = 2;
    ASSERT_NE(Impedance1, nullptr);

    f.OutLev->SetText("37.5");
    char enter = '\r';
    f.OutLevKeyPress(f.OutLev, enter);
    EXPECT_EQ(f.OutVolume->Position(), 37);
    EXPECT_EQ(f.VolumeOut->Position(), 37);
    EXPECT_EQ(f.OutLev->Text(), "37.5");
    // 37.5 % of 65535 is 24575.6, cut to 24575 or 0x5FFF. The sliders hold whole percents and show
    // 37, while the text keeps what was typed.
    EXPECT_EQ(f.GetOutputVolume(), 0x5FFF);
    DWORD volume = 0;
    ASSERT_EQ(waveOutGetVolume(reinterpret_cast<HWAVEOUT>(static_cast<UINT_PTR>(static_cast<UINT>(f.OutputDevice - 1))), &volume),
              MMSYSERR_NOERROR);
    EXPECT_EQ(volume, 0x5FFF5FFFu);

    f.OutLev->SetText("150");
    f.OutLevKeyPress(f.OutLev, enter);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Value out range; maximum value allowed= 100.0000."});
    // A value out of range is refused before anything moves, so the sliders keep their place.
    EXPECT_EQ(f.OutVolume->Position(), 37);

    f.SetMasterOutputLevel(32767);
    // 32767 of 65535 is 49.999 %, cut to 49 and not rounded to 50.
    EXPECT_EQ(f.OutVolume->Position(), 49);
    EXPECT_EQ(f.VolumeOut->Position(), 49);
    ASSERT_NE(GenFun, nullptr);
    // This slider follows the whole percent: 49 % of 65535 is 32112, and 65535 - 32112 = 33423.
    // The impedance window's slider is reversed too, 100 - 49 = 51.
    EXPECT_EQ(GenFun->TrackBar7->Position(), 33423);
    EXPECT_EQ(Impedance1->TrackBar1->Position(), 51);
    // Setting the level from code leaves the text box as it was, here with the refused "150". The
    // level read back is the exact 32767 and not the rounded 49 %.
    EXPECT_EQ(f.OutLev->Text(), "150");
    EXPECT_EQ(f.GetOutputVolume(), 32767);

    // Either slider moves the other, with no recursion.
    f.VolumeOut->SetPosition(80);
    EXPECT_EQ(f.OutVolume->Position(), 80);
    EXPECT_EQ(f.OutLev->Text(), "80");
    EXPECT_EQ(f.GetOutputVolume(), 52428);
    f.OutVolume->SetPosition(100);
    EXPECT_EQ(f.VolumeOut->Position(), 100);
    EXPECT_EQ(f.GetOutputVolume(), 65535);
    // The sliders set each other, and the guard stops that from going round in circles. It must be
    // down again afterwards, or the next move would be ignored.
    EXPECT_FALSE(f.VolumeGuard);

    // A device whose volume cannot be read answers with the last level set.
    f.OutputDevice = 77;
    f.SetOutputVolume(1234);
    EXPECT_EQ(f.GetOutputVolume(), 1234);
}

}  // namespace
