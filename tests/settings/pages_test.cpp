// The handlers of the settings pages "Spectrum", "Scope", "Capture", "THD",
// "ZRLC" and "Uncertainty", on the real program object.
#include "ConfigFixture.h"

#include <QAbstractButton>
#include <QSlider>

#include <cmath>
#include <functional>
#include <memory>
#include <utility>

#include "engine/Fft.h"
#include "engine/Global_var.h"
#include "engine/MonteCarlo.h"
#include "generator/GenData.h"
#include "mainwindow/WinSpectrum.h"
#include "settings/ConfigRecords.h"

namespace {

class SettingsPages : public ConfigFixture {
protected:
    void SetUp() override
    {
        ConfigFixture::SetUp();
        Start();
        ScriptedDialogs().Clear();
    }

    // Types a text into an edit and presses Enter through its key-press
    // handler, as the window does.
    template <class Handler>
    static void Enter(TEdit* edit, const std::string& text, Handler handler)
    {
        edit->SetText(text);
        char key = 13;
        (Setting->*handler)(edit, key);
    }
    // The same through a key-down handler.
    template <class Handler>
    static void EnterDown(TEdit* edit, const std::string& text, Handler handler)
    {
        edit->SetText(text);
        WORD key = 13;
        (Setting->*handler)(edit, key, TShiftState{});
    }
};

// A settings box and the main window's box that mirrors it: a click on
// either side leaves both equal, and the echo stops.
TEST_F(SettingsPages, TwinBoxesFollowEachOtherBothWays)
{
    struct Twin {
        const char* name;
        TCheckBox* settings;
        TCheckBox* main;
    };
    const std::vector<Twin> twins = {
        {"Log X", Setting->CheckBox12, Form1->CheckBox12},  {"Log Y", Setting->CheckBox7, Form1->CheckBox7},
        {"Trig. A", Setting->CheckBox5, Form1->CheckBox5},  {"Trig. B", Setting->CheckBox6, Form1->CheckBox6},
        {"D/A A", Setting->DAchA, Form1->DAchA},            {"D/A B", Setting->DAchB, Form1->DAchB},
    };
    for (const Twin& t : twins) {
        SCOPED_TRACE(t.name);
        const bool start = t.settings->Checked();
        t.settings->SetChecked(!start);
        EXPECT_EQ(t.main->Checked(), !start);
        t.main->SetChecked(start);
        EXPECT_EQ(t.settings->Checked(), start);
    }
    // The boxes whose work is all in the main window only follow from here.
    const std::vector<Twin> oneWay = {
        {"Lines", Setting->CheckBox3, Form1->CheckBox3},       {"Peak", Setting->CheckBox2, Form1->Peak},
        {"THD", Setting->THD, Form1->THD},                     {"THD+N", Setting->THDn, Form1->THDn},
        {"Info", Setting->InfoSpectrum, Form1->InfoSpectrum}, {"Trig Left", Setting->TrigLwR, Form1->TrigLwR},
    };
    for (const Twin& t : oneWay) {
        SCOPED_TRACE(t.name);
        t.settings->SetChecked(!t.settings->Checked());
        EXPECT_EQ(t.main->Checked(), t.settings->Checked());
    }
    EXPECT_TRUE(Boxes().empty());
}

// One click by the user on either twin runs the handler of each twin exactly
// once: the echo stops at the control that already shows the value.
TEST_F(SettingsPages, OneUserClickRunsEachTwinsHandlerOnce)
{
    // Wraps a control's handler with a counter; the control keeps its work.
    // The counter lives as long as the handler, which outlives this test.
    auto counted = [](TNotifyEvent& event) {
        auto runs = std::make_shared<int>(0);
        TNotifyEvent inner = event;
        event = [inner, runs](TObject* sender) {
            ++*runs;
            if (inner)
                inner(sender);
        };
        return runs;
    };
    auto click = [](TCheckBox* box) { static_cast<QAbstractButton*>(box->Widget())->click(); };
    auto drag = [](TTrackBar* bar) {
        auto* slider = static_cast<QSlider*>(bar->Widget());
        slider->setValue(bar->Position() == 5 ? 6 : 5);
    };
    struct Twins {
        const char* name;
        std::vector<std::pair<TControl*, TNotifyEvent*>> handlers;  // every control that follows
        std::function<void()> settingsSide, mainSide;
    };
    TSetting* s = Setting;
    TForm1* m = Form1;
    const std::vector<Twins> cases = {
        // "Log X" also reaches the detached spectrum window's box.
        {"Log X",
         {{s->CheckBox12, &s->CheckBox12->OnClick},
          {m->CheckBox12, &m->CheckBox12->OnClick},
          {WSpectrum->CheckBox1, &WSpectrum->CheckBox1->OnClick}},
         [&] { click(s->CheckBox12); },
         [&] { click(m->CheckBox12); }},
        {"Trig A",
         {{s->CheckBox5, &s->CheckBox5->OnClick}, {m->CheckBox5, &m->CheckBox5->OnClick}},
         [&] { click(s->CheckBox5); },
         [&] { click(m->CheckBox5); }},
        {"Vertical position A",
         {{s->TrackBar7, &s->TrackBar7->OnChange}, {m->TrackBar5, &m->TrackBar5->OnChange}},
         [&] { drag(s->TrackBar7); },
         [&] { drag(m->TrackBar5); }},
        {"Trigger level A",
         {{s->TrackBar10, &s->TrackBar10->OnChange}, {m->TrackBar10, &m->TrackBar10->OnChange}},
         [&] { drag(s->TrackBar10); },
         [&] { drag(m->TrackBar10); }},
    };
    for (const Twins& t : cases) {
        std::vector<std::shared_ptr<int>> runs;
        for (const auto& handler : t.handlers)
            runs.push_back(counted(*handler.second));
        for (const auto& [side, operate] : {std::pair{"settings side", t.settingsSide},
                                            std::pair{"main side", t.mainSide}}) {
            SCOPED_TRACE(std::string(t.name) + ", " + side);
            for (const auto& r : runs)
                *r = 0;
            operate();
            for (std::size_t i = 0; i < runs.size(); ++i)
                EXPECT_EQ(*runs[i], 1) << t.handlers[i].first->Name();
        }
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SettingsPages, TheFrequencyRangeFollowsAutomaticAndTheTwoLimits)
{
    // Automatic: half the rate, the limits locked.
    Setting->CheckBox15->SetChecked(false);
    Setting->CheckBox15->SetChecked(true);
    EXPECT_EQ(Form1->SpectrumLowHz, 0);
    EXPECT_EQ(Form1->SpectrumHighHz, Form1->SamplingRate / 2);
    EXPECT_FALSE(Setting->Edit13->Enabled());
    EXPECT_FALSE(Form1->Preset1->Enabled());
    EXPECT_TRUE(Form1->CheckBox2->Checked());

    // Manual with an empty upper limit: 0, made lower + 1.
    Setting->Edit13->SetText("");
    Setting->Edit14->SetText("0");
    Setting->CheckBox15->SetChecked(false);
    EXPECT_EQ(Form1->SpectrumLowHz, 0);
    EXPECT_EQ(Form1->SpectrumHighHz, 1);
    EXPECT_TRUE(Setting->Edit13->Enabled());
    EXPECT_TRUE(Form1->Preset2->Enabled());
    EXPECT_FALSE(Form1->CheckBox2->Checked());

    // A limit typed equal to the other one moves off it.
    struct Case {
        TEdit* edit;
        const char* text;
        double low, high;
    };
    Setting->Edit14->SetText("100");
    Setting->Edit13->SetText("5000");
    const Case cases[] = {
        {Setting->Edit13, "100", 100, 101},
        {Setting->Edit13, "8000", 100, 8000},
        {Setting->Edit14, "8000", 7999, 8000},
        {Setting->Edit14, "x", 7999, 8000},  // not a number: nothing happens
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        c.edit->SetText(c.text);
        EXPECT_EQ(Form1->SpectrumLowHz, c.low);
        EXPECT_EQ(Form1->SpectrumHighHz, c.high);
    }
    EXPECT_EQ(Form1->Edit13->Text(), "8000");
}

TEST_F(SettingsPages, TimeDivisionAndZoomBarsSetTheirOwnChannelOnly)
{
    const std::int16_t b = Form1->TimeDivisionB;
    Setting->TrackBar6->SetPosition(5);
    EXPECT_EQ(Form1->TimeDivisionA, 5);
    EXPECT_EQ(Form1->TimeDivisionB, b);
    EXPECT_EQ(Setting->TrackBar6->Position(), 5);
    EXPECT_EQ(Setting->Edit10->Text(), Form1->Edit1->Text());
    EXPECT_FALSE(Setting->Edit10->Text().empty());
    EXPECT_EQ(Setting->TimeDivisionBusy, 0);

    Setting->TrackBar11->SetPosition(-3);
    EXPECT_EQ(Form1->TimeDivisionB, -3);
    EXPECT_EQ(Form1->TimeDivisionA, 5);

    Setting->TrackBar8->SetPosition(4);
    EXPECT_EQ(Form1->ZOOML->Position(), 4);
}

TEST_F(SettingsPages, ThresholdSampleCountIsCheckedAndShownAsADuration)
{
    const int rate = Form1->SamplingRate;
    ASSERT_GT(rate, 0);
    struct Case {
        std::string text;
        int samples;
        std::size_t warnings;
    };
    const Case cases[] = {
        {"0", 1, 1},                                // below the minimum
        {std::to_string(10 * rate + 1), 1, 1},       // above ten times the rate
        {"abc", 1, 1},                               // no integer
        {"", 1, 0},
        {"1", 1, 0},
        {std::to_string(rate + 1), rate + 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ScriptedDialogs().Clear();
        Setting->Button36->SetEnabled(true);
        EnterDown(Setting->Edit7, c.text, &TSetting::Edit7KeyDown);
        EXPECT_EQ(Setting->NumSamples, c.samples);
        EXPECT_EQ(Setting->Edit7->Text(), std::to_string(c.samples));
        EXPECT_EQ(Boxes().size(), c.warnings);
        EXPECT_FALSE(Setting->Button36->Enabled());
    }
    EXPECT_EQ(Setting->Label37->Caption(), "consecutive samples (1000.000000 mS)");
    EnterDown(Setting->Edit7, "1", &TSetting::Edit7KeyDown);
    EXPECT_EQ(Setting->Label37->Caption(), "consecutive samples (0.000000 mS)");

    // Typing enables "Apply"; other keys are dropped.
    Setting->Button36->SetEnabled(false);
    char key = 'x';
    Setting->Edit7KeyPress(Setting->Edit7, key);
    EXPECT_EQ(key, '\0');
    EXPECT_FALSE(Setting->Button36->Enabled());
    key = '7';
    Setting->Edit7KeyPress(Setting->Edit7, key);
    EXPECT_TRUE(Setting->Button36->Enabled());
}

TEST_F(SettingsPages, CaptureRuleAndPreTriggerBuffers)
{
    ASSERT_EQ(Form1->SamplingRate, 40960);
    ASSERT_EQ(Form1->BufferPoints, 4096);
    Setting->UpDown5->SetPosition(2);
    Setting->UpDown5Click(Setting->UpDown5, btNext);
    EXPECT_EQ(Form1->PreTriggerBuffers, 2);
    EXPECT_EQ(Setting->Label14->Caption(), "Buffer(s) (mS=200.00 )");

    struct Case {
        int mode;
        bool threshold, preTrigger;
    };
    for (const Case c : {Case{0, false, true}, Case{1, true, true}, Case{2, true, false}}) {
        SCOPED_TRACE(c.mode);
        Setting->Capture->SetItemIndex(c.mode);
        Setting->CaptureClick(Setting->Capture);
        EXPECT_EQ(Setting->Edit7->Enabled(), c.threshold);
        EXPECT_EQ(Setting->Label36->Enabled(), c.threshold);
        EXPECT_EQ(Setting->Edit12->Enabled(), c.preTrigger);
        EXPECT_EQ(Setting->UpDown5->Enabled(), c.preTrigger);
    }

    // Stopping the scope capture ends it at the next block and locks the button.
    Setting->Button14Click(Setting->Button14);
    EXPECT_TRUE(Setting->ProgressBar4->Visible());
    EXPECT_EQ(Setting->Button14->Caption(), "Stop capture scope");
    Form1->ScopeCaptureProgress = 300;
    Setting->Button14Click(Setting->Button14);
    EXPECT_FALSE(Setting->ProgressBar4->Visible());
    EXPECT_FALSE(Setting->Button14->Enabled());
    EXPECT_EQ(Setting->Button14->Caption(), "Start capture scope");
    EXPECT_EQ(Form1->ScopeCaptureSamples, 299);
}

TEST_F(SettingsPages, ThicknessAveragingAndThresholdReachTheMainWindow)
{
    const int widths[] = {0, 2, 3, 4};  // "1 pixel" is the thin pen
    for (int i = 3; i >= 0; --i) {
        Setting->RadioGroup2->SetItemIndex(i);
        Setting->RadioGroup2Click(Setting->RadioGroup2);
        EXPECT_EQ(Form1->TraceThickness, widths[i]) << i;
    }

    ASSERT_FALSE(Form1->Capturing);
    Setting->ComboBox8->SetItemIndex(3);
    Setting->ComboBox8Change(Setting->ComboBox8);
    EXPECT_EQ(Form1->AverageCount, StrToInt(Setting->ComboBox8->Text()));
    EXPECT_FALSE(Form1->Capturing);  // stopped stays stopped
    EXPECT_EQ(Form1->SpectrumAverage->ItemIndex(), 3);

    Setting->TrackBar15->SetPosition(-120);
    EXPECT_EQ(Setting->Label61->Caption(), "-120 dB");
    EXPECT_EQ(Form1->EngineA->ThresholdDb, -120);
    EXPECT_EQ(Form1->EngineB->ThresholdDb, -120);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SettingsPages, ThdRangeBecomesBinsAndAHarmonicCount)
{
    ASSERT_EQ(Form1->EngineA->SampleRate, 40960);
    ASSERT_EQ(Form1->EngineA->FftSize, 4096);
    struct Case {
        const char *start, *stop, *step;
        double startBin, stopBin, stepBin;
        int count;
        std::size_t warnings;
        const char* trueStop;
    };
    const Case cases[] = {
        {"1000", "5000", "1000", 100, 500, 100, 9, 0, "True stop(Hz) : 5000.00"},
        {"1000", "1010", "0", 100, 101, 1, 6, 0, "True stop(Hz) : 1010.00"},  // a step of one bin at least
        // Cut to 200 harmonics: once when the stop applies (the step is
        // still one bin) and again when the step of two bins applies.
        {"20", "20000", "20", 2, 400, 2, 200, 2, "True stop(Hz) : 4000.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stop);
        ScriptedDialogs().Clear();
        Setting->Edit16->SetText(c.start);
        Setting->Edit17->SetText(c.stop);
        Setting->Edit18->SetText(c.step);
        Setting->Button42Click(Setting->Button42);
        Setting->Button43Click(Setting->Button43);
        Setting->Button44Click(Setting->Button44);
        EXPECT_EQ(Setting->ThdStartBin, c.startBin);
        EXPECT_EQ(Setting->ThdStopBin, c.stopBin);
        EXPECT_EQ(Setting->ThdStepBin, c.stepBin);
        EXPECT_EQ(Form1->ThdHarmonicCount, c.count);
        // The calibration holds a slot for every step of the sweep.
        EXPECT_EQ(Form1->ThdCalibration.CalibrationSlots, c.count);
        EXPECT_EQ(Setting->Label54->Caption(), c.trueStop);
        EXPECT_FALSE(Setting->Button42->Enabled());
        ASSERT_EQ(Boxes().size(), c.warnings);
        if (c.warnings) {
            EXPECT_EQ(Boxes()[0], "Maximum number of harmonics has been reached (200);");
        }
    }
    EXPECT_EQ(Setting->Label53->Caption(), "True start(Hz) : 20.00");

    // A start above half the rate is refused and the one in force stays.
    ScriptedDialogs().Clear();
    EnterDown(Setting->Edit16, "30000", &TSetting::Edit16KeyDown);
    EXPECT_EQ(Setting->ThdStart, 20);
    // The range in force is worked out again, still over 200 harmonics.
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0], "Value out range; maximum value allowed= 20480.0000.");
    EXPECT_EQ(Boxes()[1], "Maximum number of harmonics has been reached (200);");

    // The level, applied twice by one Enter, the same either way.
    Setting->Edit19->SetText("42.5");
    char key = 13;
    Setting->Edit19KeyPress(Setting->Edit19, key);
    WORD down = 13;
    Setting->Edit19KeyDown(Setting->Edit19, down, TShiftState{});
    EXPECT_EQ(DatiGeneratore.THDlev, 42.5L);
    EXPECT_FALSE(Setting->Button45->Enabled());

    Setting->THDtype->SetItemIndex(1);
    Setting->THDtypeChange(Setting->THDtype);
    EXPECT_FALSE(Setting->Image1->Visible());
    EXPECT_TRUE(Setting->Image2->Visible());
}

TEST_F(SettingsPages, ImpedanceEntriesStoreAcceptedValuesAndKeepRefusedOnes)
{
    ZrlcData = Range{};
    struct Case {
        TEdit* edit;
        void (TSetting::*keyDown)(TObject*, WORD&, TShiftState);
        const char* text;
        extended* field;
        extended expected;
        const char* warning;  // "" for none
    };
    const Case cases[] = {
        {Setting->Edit21, &TSetting::Edit21KeyDown, "abc", &ZrlcData.p[1], 100, "Wrong floating point."},
        {Setting->Edit21, &TSetting::Edit21KeyDown, "20000000", &ZrlcData.p[1], 100,
         "Value out range; maximum value allowed= 10000000.0000."},
        {Setting->Edit21, &TSetting::Edit21KeyDown, "220", &ZrlcData.p[1], 220, ""},
        {Setting->Edit38, &TSetting::Edit38KeyDown, "-200", &ZrlcData.CalibrationPhase, 0,
         "Value out of range; minimum value allowed = -180.0000."},
        {Setting->Edit38, &TSetting::Edit38KeyDown, "-90", &ZrlcData.CalibrationPhase, -90, ""},
        {Setting->Edit37, &TSetting::Edit37KeyDown, "2.5", &ZrlcData.CalibrationBalance, 1,
         "Value out range; maximum value allowed= 2.0000."},
        {Setting->Edit28, &TSetting::Edit28KeyDown, "12.5", &ZrlcData.TareL, 12.5L, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ScriptedDialogs().Clear();
        // The uncertainty of the row is applied with it: keep it valid.
        Setting->Edit32->SetText("0.5");
        EnterDown(c.edit, c.text, c.keyDown);
        EXPECT_EQ(*c.field, c.expected);
        if (*c.warning) {
            ASSERT_EQ(Boxes().size(), 1u);
            EXPECT_EQ(Boxes()[0], c.warning);
        } else {
            EXPECT_TRUE(Boxes().empty());
        }
    }
    EXPECT_EQ(ZrlcData.pu[1], 0.5L);

    // Either edit of a row enables its "Apply".
    Setting->Button47->SetEnabled(false);
    Setting->Edit32->SetText("0.7");
    EXPECT_TRUE(Setting->Button47->Enabled());

    Setting->StepSweep->SetPosition(3);
    bool allow = true;
    Setting->StepSweepChanging(Setting->StepSweep, allow);
    EXPECT_EQ(ZrlcData.SweepRes, 3);
    EXPECT_EQ(Setting->Label101->Caption(), "Step=30.00");  // 3 bins of 10 Hz

    Setting->ComboBox11->Items()->Clear();
    Setting->ComboBox11->Items()->Add("250");
    Setting->ComboBox11->SetItemIndex(0);
    Setting->ComboBox11Change(Setting->ComboBox11);
    Setting->Button65Click(Setting->Button65);
    EXPECT_EQ(ZrlcData.SweepIndex, 0);
    EXPECT_EQ(ZrlcData.Start, 250);
    EXPECT_EQ(Setting->Label102->Caption(), "250");
}

TEST_F(SettingsPages, ErrorTermsGiveTheirDeviationAndARefusedOneChangesNothing)
{
    ASSERT_EQ(MaxSampleValue, 32767);
    struct Case {
        TEdit* edit;
        void (TSetting::*keyPress)(TObject*, char&);
        const char* text;
        int term;
        double deviation;
    };
    const Case cases[] = {
        {Setting->Edit41, &TSetting::Edit41KeyPress, "1", TermJitter, 655.35 / std::sqrt(3.0)},
        {Setting->Edit40, &TSetting::Edit40KeyPress, "4", TermQuantization, 4 / std::sqrt(12.0)},
        {Setting->Edit44, &TSetting::Edit44KeyPress, "0", TermNoise, 0},
        {Setting->Edit44, &TSetting::Edit44KeyPress, "1", TermNoise, 1.02},
        {Setting->Edit45, &TSetting::Edit45KeyPress, "2", TermIntegral, 4 / std::sqrt(12.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Enter(c.edit, c.text, c.keyPress);
        EXPECT_NEAR(double(MonteCarloSettings.Terms[std::size_t(c.term)].HalfWidth), c.deviation, 1e-9);
        EXPECT_EQ(MonteCarloSettings.Terms[std::size_t(c.term)].Center, 0);
        EXPECT_EQ(c.edit->Color(), clWindow);
    }
    EXPECT_TRUE(Boxes().empty());

    // "Apply all" with one refused text still applies the others; the
    // refused edit stays grey. The button switched itself off and only a
    // new change of an edit turns it on again.
    Setting->Edit41->SetText("2");
    Setting->Edit42->SetText("250");  // above 100 %
    Setting->Edit43->SetText("3");
    ScriptedDialogs().Clear();
    Setting->Button58Click(Setting->Button58);
    EXPECT_EQ(MonteCarloSettings.Jitter, 2);
    EXPECT_EQ(MonteCarloSettings.Offset, 0);
    EXPECT_EQ(MonteCarloSettings.Gain, 3);
    EXPECT_EQ(Setting->Edit42->Color(), clSilver);
    EXPECT_FALSE(Setting->Button58->Enabled());
    Setting->Edit42->SetText("25");
    EXPECT_TRUE(Setting->Button58->Enabled());
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(SettingsPages, SimulatedSourceKeepsItsValuesOnARefusedEntry)
{
    ASSERT_EQ(DatiGeneratore.FreqCampGen, 40960);
    MonteCarloSettings.FreqA = 1000;
    MonteCarloSettings.FreqB = 500;
    Enter(Setting->Edit50, "30000", &TSetting::Edit50KeyPress);
    EXPECT_EQ(MonteCarloSettings.FreqA, 1000);  // the maximum is 20480
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Value out range; maximum value allowed= 20480.0000.");
    EXPECT_EQ(Setting->Edit50->Color(), clSilver);

    Enter(Setting->Edit51, "700", &TSetting::Edit51KeyPress);
    EXPECT_EQ(MonteCarloSettings.FreqB, 700);
    EXPECT_EQ(MonteCarloSettings.FreqA, 1000);

    Enter(Setting->Edit47, "50", &TSetting::Edit47KeyPress);
    EXPECT_EQ(MonteCarloSettings.LevelA, 50 * 0.01L * MaxSampleValue);
    Enter(Setting->DevMCL, "x", &TSetting::DevMCLKeyPress);
    EXPECT_EQ(MonteCarloSettings.StdDevWhite, 5);

    // The wave type arranges the channel's edits.
    struct Case {
        int wave;
        bool level, frequency, noise;
        const char* first;
    };
    const Case cases[] = {{SimSine, true, true, false, "Level(%fs)"},
                          {SimDc, true, false, false, "Level(%fs)"},
                          {SimWhiteGauss, false, false, true, "Mean(%fs)"},
                          {SimPink, false, false, false, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wave);
        Setting->TypeMCR->SetItemIndex(c.wave);
        Setting->TypeMCRChange(Setting->TypeMCR);
        EXPECT_EQ(MonteCarloSettings.WaveFormB, c.wave);
        EXPECT_EQ(Setting->Edit48->Visible(), c.level);
        EXPECT_EQ(Setting->Edit51->Visible(), c.frequency);
        EXPECT_EQ(Setting->MeanMCR->Visible(), c.noise);
        EXPECT_EQ(Setting->Label97->Visible(), c.first != nullptr);
        if (c.first) {
            EXPECT_EQ(Setting->Label97->Caption(), c.first);
        }
    }
}

// The noise edits refuse with -999, below their range: a text that is not a
// number warns twice (not a number, then the fallback out of range) and
// keeps the value in force, as does a number outside -50 .. 50.
TEST_F(SettingsPages, NoiseEditsWarnAboutTheFallbackAndKeepTheirValues)
{
    using KeyPress = void (TSetting::*)(TObject*, char&);
    struct Edit {
        const char* name;
        TEdit* edit;
        KeyPress handler;
        extended* field;
        extended first, second;  // percent to sample units, in this order
    };
    const Edit edits[] = {
        {"MeanMCL", Setting->MeanMCL, &TSetting::MeanMCLKeyPress, &MonteCarloSettings.MeanWhite, 0.01L, MaxSampleValue},
        {"MeanMCR", Setting->MeanMCR, &TSetting::MeanMCRKeyPress, &MonteCarloSettings.MeanWhiteR, 0.01L,
         MaxSampleValue},
        {"DevMCL", Setting->DevMCL, &TSetting::DevMCLKeyPress, &MonteCarloSettings.StdDevWhite, QuantizationLevels,
         0.01L},
        {"DevMCR", Setting->DevMCR, &TSetting::DevMCRKeyPress, &MonteCarloSettings.StdDevWhiteR, QuantizationLevels,
         0.01L},
    };
    const char* const notANumber = "Wrong floating point.";
    const char* const belowMinimum = "Value out of range; minimum value allowed = -50.0000.";
    const char* const aboveMaximum = "Value out range; maximum value allowed= 50.0000.";
    struct Entry {
        const char* text;
        std::vector<std::string> boxes;
    };
    const Entry refused[] = {
        {"abc", {notANumber, belowMinimum}},
        {"60", {aboveMaximum}},
        {"-50.5", {belowMinimum}},
        {"-999", {belowMinimum}},
    };
    for (const Edit& e : edits) {
        for (const Entry& r : refused) {
            SCOPED_TRACE(std::string(e.name) + " \"" + r.text + "\"");
            *e.field = 7;
            ScriptedDialogs().Clear();
            Enter(e.edit, r.text, e.handler);
            EXPECT_EQ(Boxes(), r.boxes);
            EXPECT_EQ(*e.field, 7);
            EXPECT_EQ(e.edit->Color(), clSilver);
        }
        // A number in range is taken, in sample units, and paints the edit back.
        SCOPED_TRACE(e.name);
        ScriptedDialogs().Clear();
        Enter(e.edit, "-12.5", e.handler);
        EXPECT_TRUE(Boxes().empty());
        EXPECT_EQ(*e.field, -12.5L * e.first * e.second);
        EXPECT_EQ(e.edit->Color(), clWindow);
    }
}

TEST_F(SettingsPages, UncertaintyDefaultsKeepCountsAboveZero)
{
    UncertaintySettings = TUncertaintySettings{};
    struct Case {
        TEdit* edit;
        void (TSetting::*keyPress)(TObject*, char&);
        const char* text;
        std::int32_t* field;
        std::int32_t expected;
    };
    const Case cases[] = {
        {Setting->Edit56, &TSetting::Edit56KeyPress, "0", &UncertaintySettings.NumInt, 100},
        {Setting->Edit56, &TSetting::Edit56KeyPress, "40", &UncertaintySettings.NumInt, 40},
        {Setting->Edit53, &TSetting::Edit53KeyPress, "0", &UncertaintySettings.NumPointRefresh, 100},
        {Setting->Edit53, &TSetting::Edit53KeyPress, "10001", &UncertaintySettings.NumPointRefresh, 100},
        {Setting->Edit53, &TSetting::Edit53KeyPress, "25", &UncertaintySettings.NumPointRefresh, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Enter(c.edit, c.text, c.keyPress);
        EXPECT_EQ(*c.field, c.expected);
    }
    Enter(Setting->Edit57, "1000", &TSetting::Edit57KeyPress);
    Enter(Setting->Edit58, "-2000", &TSetting::Edit58KeyPress);
    EXPECT_EQ(UncertaintySettings.Max, 1000);
    EXPECT_EQ(UncertaintySettings.Min, -2000);

    Setting->RefEach->SetChecked(false);
    EXPECT_FALSE(UncertaintySettings.Auto);
    EXPECT_FALSE(Setting->Edit53->Enabled());
}

// A main window that records which of its window operations run.
class ProbeMainWindow : public TForm1 {
public:
    using TForm1::TForm1;
    std::vector<std::string> calls;
    void Button13Click(TObject*) override { calls.push_back("Button13Click"); }
    void CheckBox10Click(TObject*) override { calls.push_back("CheckBox10Click"); }
    void Spectrum(TObject*) override { calls.push_back("Spectrum"); }
    void about1Click(TObject*) override { calls.push_back("about1Click"); }
};

using FunctionsGroup = ConfigFixture;

// The "Functions" group's window boxes and buttons hand over to the main
// window's operations, one call per click.
TEST_F(FunctionsGroup, WindowBoxesAndButtonsCallTheMainWindow)
{
    auto* probe = NewForm<ProbeMainWindow>(nullptr);
    Form1 = probe;
    probe->BindPointer(&Form1);
    ASSERT_NE(Setting, nullptr);

    Setting->CheckBox10->SetChecked(true);  // "Oscilloscope"
    Setting->CheckBox11->SetChecked(true);  // "Spectrum Analyser"
    Setting->Button18->Click();             // the window-mode switch
    Setting->Button19->Click();             // "About"
    Setting->CheckBox10->SetChecked(false);
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"CheckBox10Click", "Spectrum", "Button13Click", "about1Click",
                                                       "CheckBox10Click"}));
}

// At 44100 Hz and 65536 points the harmonic range reaches up to the highest
// bin, not a quarter of the rate: 1000 .. 20000 Hz in 1000 Hz steps is bins
// 1486 .. 29721 in steps of 1486, 24 harmonics.
class ThdRangeAtFullBand : public ConfigFixture {};

TEST_F(ThdRangeAtFullBand, StopBinIsCappedAtHalfTheTransformOnly)
{
    WriteIni("[Device]\nSampling=44100\nPoints=10\n");
    Start();
    ASSERT_EQ(Form1->EngineA->SampleRate, 44100);
    ASSERT_EQ(Form1->EngineA->FftSize, 65536);
    struct Case {
        const char* stop;
        double stopBin;
        int count;
        const char* trueStop;
    };
    const Case cases[] = {
        {"20000", 29721, 24, "True stop(Hz) : 19999.64"},
        {"7500", 11145, 11, "True stop(Hz) : 7499.61"},  // just above a quarter of the rate
        {"22050", 32768, 26, "True stop(Hz) : 22050.00"},  // half the rate: the last bin
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stop);
        ScriptedDialogs().Clear();
        Setting->Edit16->SetText("1000");
        Setting->Edit17->SetText(c.stop);
        Setting->Edit18->SetText("1000");
        Setting->Button42Click(Setting->Button42);
        Setting->Button43Click(Setting->Button43);
        Setting->Button44Click(Setting->Button44);
        EXPECT_EQ(Setting->ThdStartBin, 1486);
        EXPECT_EQ(Setting->ThdStepBin, 1486);
        EXPECT_EQ(Setting->ThdStopBin, c.stopBin);
        EXPECT_EQ(Form1->ThdHarmonicCount, c.count);
        EXPECT_EQ(Setting->Label54->Caption(), c.trueStop);
        EXPECT_TRUE(Boxes().empty());
    }
}

}  // namespace
