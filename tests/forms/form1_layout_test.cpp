// The main window's layout: every named control with its caption, items and
// default state, the geometry at the design size, and the event bindings
// (made after the defaults, each to its own handler).
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "forms/Form1Layout.h"
#include "forms/LayoutChecks.h"

namespace {

// Records every handler call by name.
class RecordingForm1 : public TForm1Layout {
public:
    explicit RecordingForm1(TComponent* owner) : TForm1Layout(owner) {}
    // Handler names in the order of the calls, shared by all the overrides below. It only grows
    // until a test clears it.
    std::vector<std::string> calls;

protected:
// Defines an override that does nothing but store its own name, produced by the # operator.
// Because of override, a handler renamed or given other parameters in the layout class stops the
// build here instead of going unrecorded.
#define RECORD(handler) \
    void handler(TObject*) override { calls.push_back(#handler); }
// For up-down handlers; which of the two arrows was pressed is not kept.
#define RECORD_UD(handler) \
    void handler(TObject*, TUDBtnType) override { calls.push_back(#handler); }
// For key handlers. They receive the key by reference and could change it, but the recorder leaves
// it as it is.
#define RECORD_KEY(handler) \
    void handler(TObject*, char&) override { calls.push_back(#handler); }
    // A handler used in the table of EachControlReachesItsOwnHandler has to be listed here, or its
    // call leaves no trace and the row fails as not reached.
    RECORD(FormResize)
    RECORD(FormDestroy)
    RECORD(OnButtonClick)
    RECORD(Button21Click)
    RECORD(Button7Click)
    RECORD(Button24Click)
    RECORD(NameClick)
    RECORD(FilterClick)
    RECORD(Button27Click)
    RECORD(InputGainClick)
    RECORD(VolumeChange)
    RECORD(VolumeOutChange)
    RECORD(Panel1Resize)
    RECORD(Panel2Resize)
    RECORD(TrackBar2Change)
    RECORD(TrackBar4Change)
    RECORD(TrackBar5Change)
    RECORD(TrackBar7Change)
    RECORD(TrackBar10Change)
    RECORD(TrackBar12Change)
    RECORD(TrackBar15Change)
    RECORD(OutVolumeChange)
    RECORD(Button5Click)
    RECORD(Button6Click)
    RECORD(ColorButton1Click)
    RECORD(CheckBox1Click)
    RECORD(CheckBox2Click)
    RECORD(CheckBox3Click)
    RECORD(CheckBox5Click)
    RECORD(CheckBox6Click)
    RECORD(CheckBox7Click)
    RECORD(CheckBox12Click)
    RECORD(DAchAClick)
    RECORD(DAchBClick)
    RECORD(TrigLwRClick)
    RECORD(THDClick)
    RECORD(IMDClick)
    RECORD(PositiveClick)
    RECORD(NegativeClick)
    RECORD(PositiveRClick)
    RECORD(NegativeRClick)
    RECORD(PixYClick)
    RECORD(RadioGroup1Click)
    RECORD(SourceClick)
    RECORD(Edit13Change)
    RECORD(Edit14Change)
    RECORD(Preset2Click)
    RECORD(Button12Click)
    RECORD(AddClick)
    RECORD(about1Click)
    RECORD(SpectrumStatisticUncertaintyEstimatorA1Click)
    RECORD(Timer1Timer)
    RECORD(KillerScopeTimer)
    RECORD_UD(ZOOMLClick)
    RECORD_UD(TIMEDRClick)
    RECORD_UD(UpDown2Click)
    RECORD_KEY(DeltaThresholdKeyPress)
    RECORD_KEY(FormKeyPress)
#undef RECORD
#undef RECORD_UD
#undef RECORD_KEY
};

// Gives each test a newly built window that has not been shown. Tests that need final geometry
// call ShowAndSettle themselves; the others read the values as constructed.
class Form1LayoutTest : public ::testing::Test {
protected:
    // The owner is a member initialised with the fixture, so it already exists when the window is
    // created here, and it deletes the window at the end of the test.
    void SetUp() override { form = new RecordingForm1(owner.get()); }

    template <class T>
    T* Find(const std::string& name)
    {
        // The cast gives null both for a name that is not found and for a component of another
        // class. The failure is non-fatal, so callers check the pointer and carry on with their
        // next row.
        auto* c = dynamic_cast<T*>(form->FindComponent(name));
        EXPECT_NE(c, nullptr) << name << " missing or of another kind";
        return c;
    }

    // Shows the window and then works off Qt's pending events, so that sizes and positions read
    // afterwards are those of the finished layout.
    void ShowAndSettle()
    {
        form->Show();
        QCoreApplication::processEvents();
    }

    std::unique_ptr<TComponent> owner = std::make_unique<TComponent>(nullptr);
    // Not owned through this pointer; owner deletes the window, so it must not be deleted here as
    // well.
    RecordingForm1* form = nullptr;
};

// Joins list items with "|", with no bar before the first, so that a single comparison checks
// count, order and text. An empty list gives an empty string.
std::string Joined(TStrings* items)
{
    std::string all;
    for (int i = 0; i < items->Count(); ++i)
        all += (i ? "|" : "") + (*items)[i];
    return all;
}

TEST_F(Form1LayoutTest, WindowValues)
{
    EXPECT_EQ(form->Caption(), "Korvelle");
    EXPECT_EQ(form->ClientWidth(), 999);
    // Without a window frame the minimum height (700) is also the least
    // client height; the layout is designed for 678.
    EXPECT_GE(form->ClientHeight(), 678);
    EXPECT_EQ(form->Constraints()->MinWidth(), 790);
    EXPECT_EQ(form->Constraints()->MinHeight(), 700);
    EXPECT_EQ(form->Position(), poDesigned);
    EXPECT_EQ(form->PopupMenu(), form->PopupMenu1);
    EXPECT_EQ(form->Panel1->PopupMenu(), form->PopupMenu1);
    EXPECT_EQ(form->PageControl1->ActivePage(), form->TabSheet1);
    EXPECT_EQ(form->TabSheet1->Caption(), "Main");
    // THD_ is a different member from THD, the check box whose caption is "THD view".
    EXPECT_EQ(form->THD_->Caption(), "THD");
}

TEST_F(Form1LayoutTest, CheckBoxes)
{
    struct Row {
        const char* name;
        const char* caption;
        bool checked;
    };
    // Captions are compared exactly, including the trailing blanks of "Info ", "Log " and
    // "THD+Noise view ". Four boxes start checked: CheckBox1, CheckBox2, CheckBox3 and CheckBox7.
    // The handler test clears those same four, so a changed default here may call for a change
    // there.
    const Row rows[] = {
        {"CheckBox4", "Freq. meter", false},    {"CheckBox9", "Wave Gen.", false},
        {"CheckBox14", "Phase", false},         {"CheckBox15", "Volt meter", false},
        {"IMD", "ZRLC meter", false},           {"CheckBox8", "Stay on top", false},
        {"DCremovalL", "DCremoval", false},     {"DCremovalR", "DCremoval", false},
        {"FULLvalue", "true X", false},         {"ValuesL", "Values", false},
        {"ValuesR", "Values", false},           {"Peak", "Hold", false},
        {"InfoSpectrum", "Info ", false},       {"W3D", "3D", false},
        {"CheckBox2", "Automatic", true},       {"TrigLwR", "Trig left", false},
        {"CheckBox5", "Trig", false},           {"CheckBox6", "Trig", false},
        {"LeftInverted", "Inv", false},         {"RightInverted", "Inv", false},
        {"DAchA", "D/A", false},                {"DAchB", "D/A", false},
        {"CheckBox12", "Log", false},           {"CheckBox7", "Log ", true},
        {"CheckBox3", "Lines", true},           {"THD", "THD view", false},
        {"THDn", "THD+Noise view ", false},     {"InfiniteL", "Infinite avg", false},
        {"InfiniteR", "Infinite avg", false},   {"CheckBox1", "Manual", true},
        {"ShowA", "Spect.", false},             {"ScopeAUC", "Scope", false},
        {"AutoTHD", "Auto", false},             {"THDnoise", "+noise", false},
        {"THDmean", "Mean", false},
    };
    for (const Row& r : rows) {
        auto* box = Find<TCheckBox>(r.name);
        // Find has already reported the failure; skipping the row keeps the rest of the table
        // running.
        if (!box)
            continue;
        EXPECT_EQ(box->Caption(), r.caption) << r.name;
        EXPECT_EQ(box->Checked(), r.checked) << r.name;
    }
}

TEST_F(Form1LayoutTest, ButtonsAndLabels)
{
    // One row type serves all the tables of this test. For the edit fields, caption holds the
    // expected text.
    struct Row {
        const char* name;
        const char* caption;
    };
    const Row buttons[] = {
        {"Button21", "Settings"}, {"Button23", "Scope"},       {"Button24", "Spectrum"},
        {"Button22", "Phase"},    {"Name", "Wave"},            {"Button25", "Freq.meter"},
        {"Filter", "Filters"},    {"Button27", "Floating Windows mode"}, {"Button26", "HELP"},
        {"InputGain", "Input Gain"}, {"OutputGain", "Output Gain"}, {"ButtonGenOn", "WaveOn"},
        {"Button14", "Info"},     {"Preset1", "20 .. 20,000 Hz"}, {"Preset2", "5,000 .. 10,000 Hz"},
        {"Button1", "Spectrum"},  {"Button2", "Scope"},        {"SSview", "View"},
        {"Button3", "Scope"},     {"Button4", "Spectrum"},     {"Gviewer", "Thd/Zrlc"},
        {"ViewGraph", "Open graph"}, {"Button9", "Capture spectrum"}, {"Button12", "Capture scope"},
        {"Button5", "0"},         {"Button6", "0"},            {"ColorButton1", "0"},
        {"ColorButton2", "0"},    {"Button15", "Auto"},        {"THDcal", "Calibrate"},
        {"CalReset", "CalReset"}, {"Remove", "Del"},           {"Add", "Add"},
        {"View", "View"},
    };
    for (const Row& r : buttons)
        if (auto* b = Find<TButton>(r.name)) {
            EXPECT_EQ(b->Caption(), r.caption) << r.name;
        }

    // Kept apart from the buttons above because these are TSpeedButton objects, which have a
    // latched state to check as well. The two blanks in "Freq  compensation" are part of the
    // caption.
    const Row speed[] = {{"OnButton", "On"}, {"SpeedButton1", "Freq  compensation"}, {"MeasureS", "Measure"}};
    for (const Row& r : speed)
        if (auto* b = Find<TSpeedButton>(r.name)) {
            EXPECT_EQ(b->Caption(), r.caption) << r.name;
            EXPECT_FALSE(b->Down()) << r.name;
            // A speed button with group index 0 springs back after a click; with any other index
            // it stays down. AllowAllUp then lets a second click release it, so the two settings
            // together make an on/off switch.
            EXPECT_NE(b->GroupIndex(), 0) << r.name << " latches";
            EXPECT_TRUE(b->AllowAllUp()) << r.name;
        }

    // These are the texts before the window has run. Captions such as "Mean Value (V)" may be
    // replaced later, so they have to be read from a fresh window.
    const Row labels[] = {
        {"Label31", "Vpos"},      {"Label32", "Vpos"},         {"Label28", "ms/d"},
        {"Label10", "ms/d"},      {"Label33", "Zoom"},         {"Label11", "Zoom"},
        {"Label44", "Trig"},      {"Label46", "Trig"},         {"Label9", "Slope"},
        {"Label14", "Slope"},     {"Label4", "Triggered by right channel"},
        {"CUL", "-inf dB"},       {"CUR", "-inf dB"},          {"Label5", "Frequency (Hz)"},
        {"Label6", "Mean Value (V)"}, {"Label19", "TRms (V)"}, {"Label21", "Crest factor (V)"},
        {"Label22", "Peak (V)"},  {"Label23", "Peak to peak (V)"}, {"Label24", "Form factor (V)"},
        {"Label25", "Frequency (Hz)"}, {"Label26", "Mean Value (V)"}, {"Label29", "TRms (V)"},
        {"Label30", "Crest factor (V)"}, {"Label34", "Peak (V)"}, {"Label36", "Peak to peak (V)"},
        {"Label37", "Form factor (V)"}, {"Label17", "Int. source frequency"},
        {"Labthd", "......."},    {"Indicator", "--"},         {"Label18", "Master output Level %"},
    };
    for (const Row& r : labels)
        if (auto* l = Find<TLabel>(r.name)) {
            EXPECT_EQ(l->Caption(), r.caption) << r.name;
        }

    // Seven names, then the same seven with an R appended. Each panel must show the placeholder
    // until there is a value to display.
    const char* valuePanels[] = {"Fr", "Mv", "Rm", "Cf", "Pv", "Pp", "Ff", "FrR", "MvR", "RmR", "CfR", "PvR", "PpR", "FfR"};
    for (const char* name : valuePanels)
        if (auto* p = Find<TPanel>(name)) {
            EXPECT_EQ(p->Caption(), "--.--") << name;
        }

    const Row groups[] = {{"GroupBox2", "Ch A(L)"}, {"GroupBox1", "Ch B(R)"}, {"GroupBox14", "Trigger "},
                          {"GroupBox3", "Trigger "}, {"GroupBox5", "X Freq. Range"}};
    for (const Row& r : groups)
        if (auto* g = Find<TGroupBox>(r.name)) {
            EXPECT_EQ(g->Caption(), r.caption) << r.name;
        }

    const Row edits[] = {{"Edit13", "20000"}, {"Edit14", "0"}, {"DeltaThreshold", "1"}, {"DeltaThresholdR", "1"},
                         {"Edit2", "1"},      {"Edit4", "1"}};
    for (const Row& r : edits)
        if (auto* e = Find<TEdit>(r.name)) {
            EXPECT_EQ(e->Text(), r.caption) << r.name;
        }
    // Six characters leave room for one digit more than the default "20000", so the largest number
    // that can be typed is 999999.
    EXPECT_EQ(form->Edit13->MaxLength(), 6);
    EXPECT_EQ(form->Edit14->MaxLength(), 6);
    EXPECT_TRUE(form->Edit1->ReadOnly());
    EXPECT_TRUE(form->Edit3->ReadOnly());
    // Each pair must start with exactly one side chosen. The handler test relies on this, since it
    // selects Negative and NegativeR and needs that to be a change.
    EXPECT_TRUE(form->Positive->Checked());
    EXPECT_FALSE(form->Negative->Checked());
    EXPECT_TRUE(form->PositiveR->Checked());
    EXPECT_FALSE(form->NegativeR->Checked());
}

TEST_F(Form1LayoutTest, ListsAndRanges)
{
    // items holds the whole list in the form Joined returns. index counts from 0, and -1 means
    // that nothing is selected.
    struct ListRow {
        const char* name;
        const char* items;
        int index;
    };
    // The index has to be read against the list: StepYscale's 6 picks "12 dB" and VOLTstep's 4
    // picks "6 div". OctavesList starts with no selection, so an item inserted in front of a
    // default changes what that default means.
    const ListRow lists[] = {
        {"Channels",
         "A|B|A and B|A/B=Transfer func.|B/A=Transfer func.|XY|A + B|A - B|B - A|A cross B|B cross A", 0},
        {"Xaxis", "Fit screen|x1|x2|x4|x8|x16|Octaves", 0},
        {"SpectrumAverage", "1|2|3|4|5|10|20|30|40|50|60|70|80|90|100|200", 0},
        {"OctavesList", "1/1|1/3|1/6|1/9|1/12|1/24", -1},
        {"StepYscale", "1 dB|2 dB|3 dB|5 dB|6 dB|10 dB|12 dB|20 dB|24 dB", 6},
        {"VOLTstep", "2 div|3 div|4 div|5 div|6 div|7 div|8 div|9 div|10 div", 4},
    };
    for (const ListRow& r : lists)
        if (auto* l = Find<TComboBox>(r.name)) {
            EXPECT_EQ(Joined(l->Items()), r.items) << r.name;
            EXPECT_EQ(l->ItemIndex(), r.index) << r.name;
            // In this style the user can only pick from the list, not type a text of their own.
            EXPECT_EQ(l->Style(), csDropDownList) << r.name;
        }

    // Radio groups reuse the list row, since they too have items and a selected index.
    const ListRow groups[] = {{"PixY", "Full|Single|MinMax", 0}, {"RadioGroup1", "Full|MinMax", 0},
                              {"Source", "Int|Ext", 0}};
    for (const ListRow& r : groups)
        if (auto* g = Find<TRadioGroup>(r.name)) {
            EXPECT_EQ(Joined(g->Items()), r.items) << r.name;
            EXPECT_EQ(g->ItemIndex(), r.index) << r.name;
        }
    EXPECT_EQ(form->PixY->Caption(), "Points/pix");
    EXPECT_EQ(form->RadioGroup1->Caption(), "Points/pix");

    struct RangeRow {
        const char* name;
        int min, max, position;
    };
    // The position must lie within the range. TrackBar2 starts at its minimum of 5 and Volume at
    // its minimum of 1, neither of which can go down to 0, whereas TrackBar5 and TrackBar7 start
    // at 0, the middle of -200 to 200.
    const RangeRow bars[] = {{"TrackBar2", 5, 120, 5},   {"Volume", 1, 65535, 1}, {"VolumeOut", 0, 100, 0},
                             {"OutVolume", 0, 100, 0},   {"TrackBar5", -200, 200, 0}, {"TrackBar7", -200, 200, 0},
                             {"TrackBar10", 0, 200, 0},  {"TrackBar12", 0, 200, 0}};
    for (const RangeRow& r : bars)
        if (auto* b = Find<TTrackBar>(r.name)) {
            EXPECT_EQ(b->Min(), r.min) << r.name;
            EXPECT_EQ(b->Max(), r.max) << r.name;
            EXPECT_EQ(b->Position(), r.position) << r.name;
        }
    EXPECT_EQ(form->TrackBar2->Orientation(), trVertical);

    // TIMEDL and TIMEDR start at 1, not at the middle of their range, unlike the track bars with
    // the same limits.
    const RangeRow updowns[] = {{"ZOOML", 1, 64, 1},     {"ZOOMR", 1, 64, 1},   {"TIMEDL", -200, 200, 1},
                                {"TIMEDR", -200, 200, 1}, {"UpDown1", 1, 999, 1}, {"UpDown2", 1, 999, 1}};
    for (const RangeRow& r : updowns)
        if (auto* u = Find<TUpDown>(r.name)) {
            EXPECT_EQ(u->Min(), r.min) << r.name;
            EXPECT_EQ(u->Max(), r.max) << r.name;
            EXPECT_EQ(u->Position(), r.position) << r.name;
        }
}

TEST_F(Form1LayoutTest, HintsMenuTimersAndHiddenControls)
{
    struct HintRow {
        const char* name;
        const char* hint;
    };
    // Some hints end in a blank, such as "Main window help " and "Spectrum X axis mode ", and the
    // comparison includes it.
    const HintRow hints[] = {
        {"Button21", "Settings window"},
        {"Button23", "Oscilloscope window"},
        {"Button24", "Spectrum Analyser window"},
        {"Filter", "Fast access to Setting/Filters"},
        {"Button27", "Switch to floating/standard mode"},
        {"Button26", "Main window help "},
        {"Input", "Input source selection"},
        {"Volume", "Input source level"},
        {"VolumeOut", "Output level"},
        {"InputGain", "Adjust INPUT gain using Windows mixer utility"},
        {"IMD", "Impedance meter - need a simple external hardware (see Settings/ZRLC)"},
        {"ButtonGenOn", "Direct ON/OFF for waveform generator"},
        {"Channels", "Channel(s) selection"},
        {"Xaxis", "Spectrum X axis mode "},
        {"TrackBar2", "Spectrum dB/volt scale"},
        {"SpeedButton1", "Spectrum / Mic compensation"},
        {"ColorButton2", "reset to 1 pix = 1 sample"},
        {"DeltaThresholdR", "Range of trigger threshold"},
        {"ProgressBar3", "Click to STOP"},
        {"ProgressBar4", "Click to STOP"},
        {"FreqUC", "Harmonic selection for spectrum statistic uncertainty window"},
        {"MeasureS", "Start/Stop measuring THD"},
        {"CalReset", "Reset ALL calibration parameters"},
    };
    // Looked up as TControl because the hints belong to controls of many classes.
    for (const HintRow& r : hints)
        if (auto* c = Find<TControl>(r.name)) {
            EXPECT_EQ(c->Hint(), r.hint) << r.name;
        }

    // Component name first, caption second, in menu order. The names beginning with "ake" are
    // spelled that way in the layout, and lookups depend on that spelling.
    const char* menu[][2] = {
        {"About1", "About"},
        {"Help1", "Help"},
        {"Info1", "Info"},
        {"Standarddim1", "Minimum window size"},
        {"akeSpectrumscreenshot1", "Take Spectrum screen shot"},
        {"akeScopescreenshot1", "Take Scope screen shot"},
        {"AutoscaleSpectrum1", "Auto-scale Spectrum"},
        {"AdjustINPUTgainWindowsutility1", "Adjust INPUT gain (Windows utility)"},
        {"AdjustOUTPUTgainWindowsutility1", "Adjust OUTPUT gain (Windows utility)"},
        {"AUncertaintyEstimator1", "Scope Statistic Uncertainty Estimator (A)"},
        {"SpectrumStatisticUncertaintyEstimatorA1", "Spectrum Statistic Uncertainty Estimator (A)"},
    };
    TMenuItem* root = form->PopupMenu1->Items();
    // Fatal, because the loop indexes menu by the root's item count; a longer menu would read past
    // the end of the table. It also catches an item added to the window but not listed here.
    ASSERT_EQ(root->Count(), int(std::size(menu)));
    for (int i = 0; i < root->Count(); ++i) {
        EXPECT_EQ(root->Items(i)->Name(), menu[i][0]);
        EXPECT_EQ(root->Items(i)->Caption(), menu[i][1]);
    }

    // Intervals are in milliseconds, so 10000 is ten seconds.
    const std::pair<const char*, unsigned> timers[] = {
        {"Timer1", 300},   {"Timer2", 100},     {"TimerBoard", 10000}, {"TimerMemoTime", 300}, {"TimerTHD", 5000},
        {"ThdAuto", 100},  {"ThdAutoRead", 3000}, {"Killer", 500},     {"KillerScope", 500}};
    for (const auto& [name, interval] : timers)
        if (auto* t = Find<TTimer>(name)) {
            // A timer enabled by the design could fire as soon as a test processes events and add
            // calls of its own.
            EXPECT_FALSE(t->Enabled()) << name;
            EXPECT_EQ(t->Interval(), interval) << name;
        }
    // Fatal, since the next line uses the dialog through its member.
    ASSERT_NE(Find<TOpenDialog>("OpenDialog1"), nullptr);
    EXPECT_EQ(form->OpenDialog1->Filter(), "");

    // Hidden does not mean unused: Button23 and Button24 still have hints and click handlers,
    // which other tests here check.
    const char* hidden[] = {"Button23", "Button24", "OverLoad", "Label4", "Label54", "PanelBottomMainScope",
                            "PanelSpectrumBottom", "ProgressBar3", "ProgressBar4", "ViewGraph", "GenFunTEMP"};
    for (const char* name : hidden)
        if (auto* c = Find<TControl>(name)) {
            EXPECT_FALSE(c->Visible()) << name;
        }
}

TEST_F(Form1LayoutTest, EveryControlInsideItsParentAndNoSiblingsOverlap)
{
    // The checks consider shown controls only and compare actual rectangles, so the window has to
    // be visible and laid out first.
    ShowAndSettle();
    for (const std::string& fault : layout_checks::OutsideParent(form))
        ADD_FAILURE() << fault;
    for (const std::string& fault : layout_checks::Overlaps(form))
        ADD_FAILURE() << fault;
    // Each page again while it is the one shown, at the size it then has.
    for (int i = 0; i < form->PageControl1->PageCount(); ++i) {
        TTabSheet* page = form->PageControl1->Pages(i);
        // A page gets its final size when it becomes the active one, so it is activated and the
        // events are processed before its contents are measured.
        form->PageControl1->SetActivePage(page);
        QCoreApplication::processEvents();
        // A page without height offers no area to judge its contents by. Stopping here names the
        // page instead of listing a fault for each of its controls.
        ASSERT_GT(page->ClientHeight(), 0) << page->Name();
        for (const std::string& fault : layout_checks::OutsideParent(page))
            ADD_FAILURE() << fault;
        for (const std::string& fault : layout_checks::Overlaps(page))
            ADD_FAILURE() << fault;
    }
}

TEST_F(Form1LayoutTest, DesignFollowsTheStandardModeResizeRules)
{
    // The window's resize handler re-lays out these relations; the design
    // starts from them so that nothing jumps at the first resize.
    const int ch = form->ClientHeight();
    // The scope panel's bottom edge is at ch / 2 - 10 wherever its top is. With a client height of
    // 678 that is 339 - 10 = 329. The halving is integer division, so an odd height rounds down.
    EXPECT_EQ(form->PanelScope->Height(), ch / 2 - form->PanelScope->Top() - 10);
    // Continuing with 678: the spectrum panel starts at 329 + 8 = 337.
    EXPECT_EQ(form->PanelSpectrum->Top(), form->PanelScope->Top() + form->PanelScope->Height() + 8);
    // Its height is then 678 - 337 - 2 = 339, which leaves 2 px free at the bottom of the window.
    EXPECT_EQ(form->PanelSpectrum->Height(), ch - form->PanelSpectrum->Top() - 2);
    // The page control starts 3 px above the spectrum panel, at 334 in the same example.
    EXPECT_EQ(form->PageControl1->Top(), form->PanelSpectrum->Top() - 3);
    EXPECT_EQ(form->GroupBox1->Height(), form->PanelScope->Height() + 7);
    EXPECT_EQ(form->GroupBox2->Height(), form->PanelScope->Height() + 7);
    // The button belongs to the track bar above it and keeps a gap of 4 px, so changing the bar's
    // height means moving the button too.
    EXPECT_EQ(form->Button5->Top(), form->TrackBar5->Top() + form->TrackBar5->Height() + 4);
    EXPECT_EQ(form->Button6->Top(), form->TrackBar7->Top() + form->TrackBar7->Height() + 4);
    // Channel A's group left of B's, B's right edge the rightmost.
    EXPECT_LT(form->GroupBox2->Left(), form->GroupBox1->Left());

    // Tool bar: left to right in the arrangement order, one pixel apart,
    // hidden controls taking no room.
    std::vector<TControl*> order = {form->OnButton, form->Button21, form->Button22, form->Name, form->Button25,
                                    form->Filter,   form->Button27, form->Button26, form->Input, form->Volume,
                                    form->VolumeOut, form->InputGain, form->OutputGain};
    // The first two buttons touch, with no pixel between them. That is why Button21 is checked
    // separately and the loop starts at index 2.
    EXPECT_EQ(form->OnButton->Left(), 0);
    EXPECT_EQ(form->Button21->Left(), form->OnButton->Width());
    // Each position is derived from the neighbour's actual left edge and width, so widening one
    // control requires shifting all those after it. Button23 and Button24 are hidden and therefore
    // not in the list.
    for (size_t i = 2; i < order.size(); ++i)
        EXPECT_EQ(order[i]->Left(), order[i - 1]->Left() + order[i - 1]->Width() + 1) << order[i]->Name();
    // The last control of the chain must still end inside the window; with the one-pixel gaps
    // fixed, this limits the total width of the tool bar.
    EXPECT_LE(form->OutputGain->Left() + form->OutputGain->Width(), form->ClientWidth());

    // The value panels are designed widened (the window narrows them).
    EXPECT_EQ(form->Panel8->Width(), 138);
    EXPECT_EQ(form->Panel9->Width(), 138);
    // The two boxes mirror each other: PaintBox3 starts at its panel's left edge, and PaintBox4
    // ends at the right edge of Panel9.
    EXPECT_EQ(form->PaintBox3->Left(), 0);
    EXPECT_EQ(form->PaintBox4->Left() + form->PaintBox4->Width(), form->Panel9->Width());
    // In "Fit screen" the frequency strip alone fills the bottom panel.
    EXPECT_EQ(form->Panel5->Height(), form->PanelSpectrumBIS->Height());
}

TEST_F(Form1LayoutTest, ConstructionRunsNoHandler)
{
    // The failure text is built only if the check fails, so front() is read only when there is an
    // entry.
    EXPECT_TRUE(form->calls.empty()) << "first: " << form->calls.front();
}

// Performs one action per row and compares the first recorded handler with the expected one.
// Handlers called after the first are ignored, since an action may cause others. The window is not
// shown, so the actions go through the controls' own methods or straight to their events.
TEST_F(Form1LayoutTest, EachControlReachesItsOwnHandler)
{
    // The window is passed in as a parameter, so the actions need no captures.
    struct Row {
        std::function<void(RecordingForm1*)> act;
        const char* handler;
    };
    // Some bindings go to a handler named after another control: Button23 to Button7Click,
    // RightInverted to CheckBox5Click, THDn to THDClick and Panel4 to Panel2Resize. Values are
    // chosen to differ from the defaults, for example PixY goes from item 0 to 2 and Volume from 1
    // to 100, because setting the value already there would be no change. The timers' events are
    // called directly, so the test does not wait for an interval.
    const Row rows[] = {
        {[](RecordingForm1* f) { f->OnButton->Click(); }, "OnButtonClick"},
        {[](RecordingForm1* f) { f->Button21->Click(); }, "Button21Click"},
        {[](RecordingForm1* f) { f->Button23->Click(); }, "Button7Click"},
        {[](RecordingForm1* f) { f->Button24->Click(); }, "Button24Click"},
        {[](RecordingForm1* f) { f->Name->Click(); }, "NameClick"},
        {[](RecordingForm1* f) { f->Filter->Click(); }, "FilterClick"},
        {[](RecordingForm1* f) { f->Button27->Click(); }, "Button27Click"},
        {[](RecordingForm1* f) { f->InputGain->Click(); }, "InputGainClick"},
        {[](RecordingForm1* f) { f->Volume->SetPosition(100); }, "VolumeChange"},
        {[](RecordingForm1* f) { f->VolumeOut->SetPosition(10); }, "VolumeOutChange"},
        {[](RecordingForm1* f) { f->OutVolume->SetPosition(10); }, "OutVolumeChange"},
        {[](RecordingForm1* f) { f->TrackBar2->SetPosition(50); }, "TrackBar2Change"},
        {[](RecordingForm1* f) { f->TrackBar4->SetPosition(5); }, "TrackBar4Change"},
        {[](RecordingForm1* f) { f->TrackBar5->SetPosition(5); }, "TrackBar5Change"},
        {[](RecordingForm1* f) { f->TrackBar7->SetPosition(5); }, "TrackBar7Change"},
        {[](RecordingForm1* f) { f->TrackBar10->SetPosition(5); }, "TrackBar10Change"},
        {[](RecordingForm1* f) { f->TrackBar12->SetPosition(5); }, "TrackBar12Change"},
        {[](RecordingForm1* f) { f->TrackBar15->SetPosition(5); }, "TrackBar15Change"},
        {[](RecordingForm1* f) { f->Button5->Click(); }, "Button5Click"},
        {[](RecordingForm1* f) { f->Button6->Click(); }, "Button6Click"},
        {[](RecordingForm1* f) { f->ColorButton1->Click(); }, "ColorButton1Click"},
        {[](RecordingForm1* f) { f->CheckBox1->SetChecked(false); }, "CheckBox1Click"},
        {[](RecordingForm1* f) { f->CheckBox2->SetChecked(false); }, "CheckBox2Click"},
        {[](RecordingForm1* f) { f->CheckBox3->SetChecked(false); }, "CheckBox3Click"},
        {[](RecordingForm1* f) { f->CheckBox5->SetChecked(true); }, "CheckBox5Click"},
        {[](RecordingForm1* f) { f->RightInverted->SetChecked(true); }, "CheckBox5Click"},
        {[](RecordingForm1* f) { f->CheckBox6->SetChecked(true); }, "CheckBox6Click"},
        {[](RecordingForm1* f) { f->CheckBox7->SetChecked(false); }, "CheckBox7Click"},
        {[](RecordingForm1* f) { f->CheckBox12->SetChecked(true); }, "CheckBox12Click"},
        {[](RecordingForm1* f) { f->DAchA->SetChecked(true); }, "DAchAClick"},
        {[](RecordingForm1* f) { f->DAchB->SetChecked(true); }, "DAchBClick"},
        {[](RecordingForm1* f) { f->TrigLwR->SetChecked(true); }, "TrigLwRClick"},
        {[](RecordingForm1* f) { f->THD->SetChecked(true); }, "THDClick"},
        {[](RecordingForm1* f) { f->THDn->SetChecked(true); }, "THDClick"},
        {[](RecordingForm1* f) { f->IMD->SetChecked(true); }, "IMDClick"},
        {[](RecordingForm1* f) { f->Negative->SetChecked(true); }, "NegativeClick"},
        {[](RecordingForm1* f) { f->NegativeR->SetChecked(true); }, "NegativeRClick"},
        {[](RecordingForm1* f) { f->PixY->SetItemIndex(2); }, "PixYClick"},
        {[](RecordingForm1* f) { f->RadioGroup1->SetItemIndex(1); }, "RadioGroup1Click"},
        {[](RecordingForm1* f) { f->Source->SetItemIndex(1); }, "SourceClick"},
        {[](RecordingForm1* f) { f->Edit13->SetText("15000"); }, "Edit13Change"},
        {[](RecordingForm1* f) { f->Edit14->SetText("10"); }, "Edit14Change"},
        {[](RecordingForm1* f) { f->Preset2->Click(); }, "Preset2Click"},
        {[](RecordingForm1* f) { f->Button12->Click(); }, "Button12Click"},
        {[](RecordingForm1* f) { f->Add->Click(); }, "AddClick"},
        {[](RecordingForm1* f) { f->About1->Click(); }, "about1Click"},
        {[](RecordingForm1* f) { f->SpectrumStatisticUncertaintyEstimatorA1->Click(); },
         "SpectrumStatisticUncertaintyEstimatorA1Click"},
        {[](RecordingForm1* f) { f->ZOOML->Step(btNext); }, "ZOOMLClick"},
        {[](RecordingForm1* f) { f->TIMEDR->Step(btPrev); }, "TIMEDRClick"},
        {[](RecordingForm1* f) { f->UpDown2->Step(btNext); }, "UpDown2Click"},
        {[](RecordingForm1* f) { f->Timer1->OnTimer(f->Timer1); }, "Timer1Timer"},
        {[](RecordingForm1* f) { f->KillerScope->OnTimer(f->KillerScope); }, "KillerScopeTimer"},
        {[](RecordingForm1* f) {
             // The handler takes the key by reference, so it has to be a variable and not a
             // literal.
             char key = 'a';
             f->DeltaThreshold->OnKeyPress(f->DeltaThreshold, key);
         },
         "DeltaThresholdKeyPress"},
        {[](RecordingForm1* f) {
             // Fired on the form itself, with the form as sender, to tell its key handler from
             // that of the edit field above.
             char key = ' ';
             f->OnKeyPress(f, key);
         },
         "FormKeyPress"},
        {[](RecordingForm1* f) { f->Panel4->SetWidth(f->Panel4->Width() - 10); }, "Panel2Resize"},
        {[](RecordingForm1* f) { f->Panel1->SetHeight(f->Panel1->Height() - 10); }, "Panel1Resize"},
    };
    for (const Row& r : rows) {
        // Actions act on one shared window and their effects stay, so only the record is reset
        // between rows. A row that uses the same control as an earlier one must start from the
        // state left behind.
        form->calls.clear();
        r.act(form);
        // Fatal, because the next line takes the first entry and an empty list has none.
        ASSERT_FALSE(form->calls.empty()) << r.handler << " not reached";
        EXPECT_EQ(form->calls.front(), r.handler);
    }
}

}  // namespace

namespace {

// The geometry checks themselves: a small window with one control reaching
// out of its panel, two overlapping buttons and a hidden one on top of them.
TEST(LayoutChecksTest, ReportOutsideAndOverlapOnlyForShownControls)
{
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* form = new TForm(owner.get());
    // The messages spell a control as "Parent.Child", so the form needs a name for the expected
    // "Probe.A" to appear.
    form->SetName("Probe");
    form->SetClientWidth(200);
    form->SetClientHeight(100);
    // Names, sizes and parents a new control and returns it with its own type, so the caller can
    // go on using it. The form owns every control, whereas parent decides in whose client area the
    // left and top values are measured.
    auto place = [&](auto* c, TWinControl* parent, const char* name, int l, int t, int w, int h) {
        c->SetName(name);
        c->SetBounds(l, t, w, h);
        c->SetParent(parent);
        return c;
    };
    // Covers x 0 to 100 and y 0 to 50, clear of A, which starts at x = 110, and of Under, which
    // starts at y = 60. The panel itself thus adds no overlap.
    auto* panel = place(new TPanel(form), form, "Panel", 0, 0, 100, 50);
    place(new TButton(form), panel, "Wide", 10, 10, 95, 20);  // reaches x = 105 > 100
    // A covers x 110 to 150 and y 10 to 30.
    place(new TButton(form), form, "A", 110, 10, 40, 20);
    // B covers x 140 to 180 and y 20 to 40, so the two share a square of 10 by 10 px.
    place(new TButton(form), form, "B", 140, 20, 40, 20);  // overlaps A
    // Lies over both A and B. If hidden controls were counted, it would add two overlaps to the
    // totals expected below.
    auto* hidden = place(new TButton(form), form, "Hidden", 110, 10, 80, 40);
    hidden->SetVisible(false);
    // Under and Over share x 10 to 50 and y 65 to 80. This is the pair that the test declares as
    // stacked on purpose.
    place(new TLabel(form), form, "Under", 0, 60, 50, 20);
    place(new TEdit(form), form, "Over", 10, 65, 50, 20);

    const auto outside = layout_checks::OutsideParent(form);
    // Fatal, so that the first message can be read below. Exactly one fault also shows that the
    // controls placed inside the form's 200 by 100 px are not reported.
    ASSERT_EQ(outside.size(), 1u);
    // Searches for the path only, which leaves the rest of the message free to change.
    EXPECT_NE(outside[0].find("Panel.Wide"), std::string::npos);

    // Under was created before Over but the pair is given the other way round, which exercises the
    // rule that the order of the names does not matter.
    const auto overlaps = layout_checks::Overlaps(form, {{"Over", "Under"}});
    ASSERT_EQ(overlaps.size(), 1u) << overlaps[0];
    EXPECT_NE(overlaps[0].find("Probe.A"), std::string::npos);
    EXPECT_NE(overlaps[0].find("Probe.B"), std::string::npos);
    // Without the exception both pairs count, A with B and Under with Over. This shows that the
    // single result above came from the allowed pair and not from an overlap that was missed.
    EXPECT_EQ(layout_checks::Overlaps(form).size(), 2u);
}

}  // namespace
