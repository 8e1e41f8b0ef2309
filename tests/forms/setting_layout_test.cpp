// The settings window's layout: its window properties and pages, every
// control's default state, the geometry of every page, and the binding of
// every handler (none runs while the window is built).
#include <gtest/gtest.h>

#include <QApplication>

#include <climits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "forms/LayoutChecks.h"
#include "forms/SettingLayout.h"

namespace {

// Every handler hook of the layout, by signature.
#define SETTING_NOTIFY_HANDLERS(X) \
    X(FormCreate) X(FormDestroy) X(FormPaint) X(PageControl1Change) X(ComboBox3Change) X(ComboBox3Enter) \
    X(ComboBox1Change) X(ComboBox1Enter) X(Button30Click) X(MonoStereoClick) X(ComboBox5Change) \
    X(GroupBox15Click) X(ottoClick) X(sediciClick) X(ventiquattroClick) X(trentadueClick) X(ChannelsChange) \
    X(Edit26Change) X(Edit27Change) X(CheckBox8Click) X(CheckBox11Click) X(CheckBox10Click) X(CheckBox9Click) \
    X(CheckBox14Click) X(CheckBox16Click) X(MultimediaClick) X(Button18Click) X(Button19Click) \
    X(ButtonCheckClick) X(Button34Click) X(CheckBox7Click) X(CheckBox12Click) X(CheckBox3Click) X(W3DClick) \
    X(CheckBox4Click) X(InfoSpectrumClick) X(CheckBox2Click) X(FULLvalueClick) X(StepYscaleChange) \
    X(XaxisChange) X(SpeedButton1Click) X(TrackBar14Change) X(TrackBar15Change) X(Button15Click) \
    X(Button16Click) X(Button12Click) X(Button13Click) X(CheckBox13Click) X(ComboBox8Change) X(THDClick) \
    X(THDnClick) X(RadioGroup1Click) X(CheckBox15Click) X(Edit13Change) X(Edit14Change) X(TrackBar7Change) \
    X(TrackBar6Change) X(TrackBar8Change) X(TrackBar10Change) X(Button10Click) X(CheckBox5Click) X(DAchAClick) \
    X(PositiveClick) X(NegativeClick) X(TrackBar9Change) X(TrackBar11Change) X(TrackBar12Change) \
    X(TrackBar13Change) X(Button11Click) X(CheckBox6Click) X(DAchBClick) X(PositiveRClick) X(NegativeRClick) \
    X(TrigLwRClick) X(YaxisScopeClick) X(DeltaThresholdChange) X(PercModChange) X(NoiseChange) \
    X(ComboBox2Change) X(ComboBox9Change) X(Edit1Change) X(Edit52Change) X(Button5Click) X(Button31Click) \
    X(Button32Click) X(Button33Click) X(ChangeNameClick) X(NoCheckClick) X(CalClick) X(InputChange) \
    X(TrackBar16Change) X(Edit15Change) X(Button35Click) X(CheckBox1Click) X(Button7Click) X(ComboBox4Change) \
    X(ComboBox10Change) X(Button21Click) X(Button38Click) X(Button40Click) X(MonteCarloClick) X(NEClick) \
    X(FiltAClick) X(FiltBClick) X(Edit3Change) X(Edit4Change) X(Edit5Change) X(Edit6Change) X(Button8Click) \
    X(Button9Click) X(Edit59Change) X(DCremovalLClick) X(DCremovalRClick) X(SmoothLocChange) X(ViewAClick) \
    X(ViewBClick) X(ViewLogClick) X(Button23Click) X(Button24Click) X(Button25Click) X(Button26Click) \
    X(Button27Click) X(Button29Click) X(Button37Click) X(Button41Click) X(Button59Click) X(Button28Click) \
    X(Button22Click) X(CheckBox19Click) X(DotCommaClick) X(RadioGroup2Click) X(Button14Click) X(CaptureClick) \
    X(Button36Click) X(Button17Click) X(Edit16Change) X(Button42Click) X(Edit17Change) X(Button43Click) \
    X(Edit18Change) X(Button44Click) X(Edit19Change) X(Button45Click) X(SpectrumAverageChange) X(THDtypeChange) \
    X(TypeMCLChange) X(TypeMCRChange) X(Edit47Change) X(Edit48Change) X(Edit49Change) X(Edit50Change) \
    X(Edit51Change) X(MeanMCLChange) X(MeanMCRChange) X(DevMCLChange) X(DevMCRChange) X(Edit40Change) \
    X(Edit41Change) X(Edit42Change) X(Edit43Change) X(Edit44Change) X(Edit45Change) X(Edit46Change) \
    X(Edit54Change) X(OnMeanClick) X(Button58Click) X(RefEachClick) X(Edit53Change) X(Edit55Change) \
    X(Edit56Change) X(Edit57Change) X(Edit58Change) X(Button60Click) X(Edit20Change) X(Edit21Change) \
    X(Edit22Change) X(Edit23Change) X(Edit24Change) X(Edit25Change) X(Button46Click) X(Button47Click) \
    X(Button48Click) X(Button49Click) X(Button50Click) X(Button51Click) X(Edit28Change) X(Button52Click) \
    X(Edit29Change) X(Button53Click) X(Edit30Change) X(Button54Click) X(Edit39Change) X(Button57Click) \
    X(Edit37Change) X(Button55Click) X(Edit38Change) X(Button56Click) X(AutoRangeClick) X(MethodClick) \
    X(ComboBox11Change) X(Button65Click) X(Button66Click) X(MeanSweepChange) X(AutoBiasClick) X(SwapClick) \
    X(LOOPsingenClick) X(CheckBox20Click) X(Button1Click) X(Button2Click) X(Button3Click) X(Button6Click) \
    X(Button4Click) X(Button20Click) X(Timer1Timer) X(Timer2Timer)

// Hooks that take the sender and a char by reference. Like the other lists, this one is expanded
// twice: into recording overrides in RecordingSetting and into plain names in AllHandlerNames. A
// hook must stand in the list that matches its signature, since the generated method is marked
// override and would not compile otherwise.
#define SETTING_KEYPRESS_HANDLERS(X) \
    X(Edit26KeyPress) X(Edit27KeyPress) X(Edit13KeyPress) X(Edit14KeyPress) X(DeltaThresholdKeyPress) \
    X(DeltaThresholdRKeyPress) X(Edit52KeyPress) X(Edit15KeyPress) X(Edit3KeyPress) X(Edit5KeyPress) \
    X(Edit59KeyPress) X(Edit7KeyPress) X(Edit16KeyPress) X(Edit17KeyPress) X(Edit18KeyPress) X(Edit19KeyPress) \
    X(Edit47KeyPress) X(Edit48KeyPress) X(Edit49KeyPress) X(Edit50KeyPress) X(Edit51KeyPress) \
    X(MeanMCLKeyPress) X(MeanMCRKeyPress) X(DevMCLKeyPress) X(DevMCRKeyPress) X(Edit40KeyPress) \
    X(Edit41KeyPress) X(Edit42KeyPress) X(Edit43KeyPress) X(Edit44KeyPress) X(Edit45KeyPress) X(Edit46KeyPress) \
    X(Edit54KeyPress) X(Edit53KeyPress) X(Edit55KeyPress) X(Edit56KeyPress) X(Edit57KeyPress) X(Edit58KeyPress)

// Hooks that take the sender, a WORD by reference and a shift state. A control may appear both
// here and in the key press list, as Edit7 does, and then each of its two events is tested
// separately.
#define SETTING_KEYDOWN_HANDLERS(X) \
    X(ComboBox1KeyDown) X(DeltaThresholdKeyDown) X(DeltaThresholdRKeyDown) X(Edit7KeyDown) X(Edit16KeyDown) \
    X(Edit17KeyDown) X(Edit18KeyDown) X(Edit19KeyDown) X(Edit20KeyDown) X(Edit21KeyDown) X(Edit22KeyDown) \
    X(Edit23KeyDown) X(Edit24KeyDown) X(Edit25KeyDown) X(Edit31KeyDown) X(Edit32KeyDown) X(Edit33KeyDown) \
    X(Edit34KeyDown) X(Edit35KeyDown) X(Edit36KeyDown) X(Edit28KeyDown) X(Edit29KeyDown) X(Edit30KeyDown) \
    X(Edit37KeyDown) X(Edit38KeyDown)

// Hooks that take the sender and an up-down button. StepSweepChanging is not listed because its
// second parameter is a bool reference; it has a handwritten override, and the shared-handler test
// covers it instead of the name-driven one.
#define SETTING_ARROW_HANDLERS(X) \
    X(UpDown1Click) X(UpDown3Click) X(UpDown2Click) X(UpDown4Click) X(UpDown5Click)

// One recorded handler run. The tests compare both parts, so a binding that reaches the right
// method with the wrong sender still fails.
struct Call {
    std::string handler;
    // Not owned: it points at the form or one of its components, so it must not be used after the
    // form is gone.
    TObject* sender;
};

// The layout with every handler overridden to record its calls.
class RecordingSetting : public TSettingLayout {
public:
    // While the base constructor runs, virtual calls still resolve to the base class and the
    // vector below does not exist yet. A handler called directly from that constructor is
    // therefore not recorded; one that arrives later through the event queue is.
    RecordingSetting() : TSettingLayout(nullptr) {}
    // Runs in the order they happened. Nothing here empties the list by itself, so a test that
    // counts calls clears it first or relies on it still being empty after SetUp.
    std::vector<Call> calls;

protected:
// Generates one override whose recorded name comes from the same token as the method name, so the
// two cannot drift apart. RECORD_NOTIFY(ottoClick) defines ottoClick and pushes the string
// "ottoClick". The override keyword makes the build fail if the layout has no virtual method of
// that name and signature.
#define RECORD_NOTIFY(name) \
    void name(TObject* s) override { calls.push_back({#name, s}); }
// The key parameter stays unnamed because the recorder neither reads nor changes it.
#define RECORD_KEYPRESS(name) \
    void name(TObject* s, char&) override { calls.push_back({#name, s}); }
// Same pattern for the key down signature; the key and the shift state are dropped, so tests can
// check who was called but not with which key.
#define RECORD_KEYDOWN(name) \
    void name(TObject* s, WORD&, TShiftState) override { calls.push_back({#name, s}); }
// Same pattern for up-down clicks; the direction is dropped, which is why Fire can pass a fixed
// one.
#define RECORD_ARROW(name) \
    void name(TObject* s, TUDBtnType) override { calls.push_back({#name, s}); }
    // Each list applies the macro it is given to its own names, so these four lines produce one
    // method per listed hook. A name entered twice in lists of the same signature would define the
    // same method twice and stop the build. A new hook needs to be added to its list only, and
    // then both the recorder and the binding test pick it up.
    SETTING_NOTIFY_HANDLERS(RECORD_NOTIFY)
    SETTING_KEYPRESS_HANDLERS(RECORD_KEYPRESS)
    SETTING_KEYDOWN_HANDLERS(RECORD_KEYDOWN)
    SETTING_ARROW_HANDLERS(RECORD_ARROW)
    void StepSweepChanging(TObject* s, bool&) override { calls.push_back({"StepSweepChanging", s}); }
#undef RECORD_NOTIFY
#undef RECORD_KEYPRESS
#undef RECORD_KEYDOWN
#undef RECORD_ARROW
};

// Google Test creates a new fixture object for each TEST_F, so every test starts with its own
// freshly built window and its own call list. Clicks and page changes made in one test cannot leak
// into another.
class SettingLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The recording class is built rather than the plain layout, so that handler runs leave a
        // trace in the call list.
        form = std::make_unique<RecordingSetting>();
        // Delivers signals that were queued while the controls received their defaults. The object
        // is complete by now, so such late signals reach the overrides and stay in the call list,
        // where BuildingTheWindowRunsNoHandler looks for them. Clearing the list here would blind
        // that test.
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // Destruction runs OnDestroy; that is not what these tests look at.
        form.reset();
    }
    template <class T>
    T* Find(const std::string& name)
    {
        return dynamic_cast<T*>(form->FindComponent(name));
    }
    // Sole owner of the window. The component pointers the tests use are valid from SetUp until
    // TearDown resets this.
    std::unique_ptr<RecordingSetting> form;
};

// Checks what belongs to the window as a whole: its own properties, the order of its pages, the
// timers, the dialogs and the chart series. Defaults of the individual controls are left to the
// table further down. Nothing is shown or clicked, so the values are those the window has right
// after it is built.
TEST_F(SettingLayoutTest, WindowPropertiesAndPagesInOrder)
{
    EXPECT_EQ(form->Name(), "Setting");
    EXPECT_EQ(form->Caption(), "Settings");
    EXPECT_EQ(form->BorderStyle(), bsToolWindow);
    EXPECT_EQ(form->FormStyle(), fsStayOnTop);
    EXPECT_EQ(form->Position(), poOwnerFormCenter);
    EXPECT_EQ(form->ClientWidth(), 630);
    EXPECT_EQ(form->ClientHeight(), 298);
    // The geometry test has to call Show itself because of this.
    EXPECT_FALSE(form->Visible()) << "the window is created hidden";

    // Component name first, visible caption second, in tab order. The two are unrelated for most
    // pages: TabSheet7 is the second tab and reads "Spectrum", while TabSheet2 is the fourth and
    // reads "Calibrate". Code that looks pages up by name must not assume that the number in the
    // name is the tab position.
    const std::vector<std::pair<std::string, std::string>> pages = {
        {"TabSheet1", "Main"},      {"TabSheet7", "Spectrum"}, {"TabSheet8", "Scope"},
        {"TabSheet2", "Calibrate"}, {"TabSheet3", "Device"},   {"TabSheet5", "Filters"},
        {"TabSheet4", "Colors"},    {"TabSheet6", "Capture"},  {"TabSheet9", "THD"},
        {"TabSheet10", "Uncertainty"}, {"ZRLC", "ZRLC"},
    };
    // Fatal, because the loop indexes the page control by the length of the expected list. With
    // fewer pages than expected it would go on to dereference pages that do not exist.
    ASSERT_EQ(form->PageControl1->PageCount(), int(pages.size()));
    for (int i = 0; i < int(pages.size()); ++i) {
        EXPECT_EQ(form->PageControl1->Pages(i)->Name(), pages[size_t(i)].first) << "page " << i;
        EXPECT_EQ(form->PageControl1->Pages(i)->Caption(), pages[size_t(i)].second) << "page " << i;
    }
    // The window opens on the tenth tab, "Uncertainty", not on the first one. A page index of 0
    // can therefore not be assumed for a window that was just built.
    EXPECT_EQ(form->PageControl1->ActivePage(), form->TabSheet10);

    // Both timers start switched off, so pumping the event loop in these tests does not make them
    // fire. The interval is set in advance and counts once a timer is enabled.
    EXPECT_FALSE(form->Timer1->Enabled());
    EXPECT_EQ(form->Timer1->Interval(), 1100u);
    EXPECT_FALSE(form->Timer2->Enabled());
    EXPECT_EQ(form->Timer2->Interval(), 500u);
    // The dialogs are looked up by string, which checks that they are registered with the form
    // under these names and not just that members exist.
    for (const char* name : {"OpenDialog1", "SaveDialog1", "OpenDialog3", "SaveDialog3", "ColorDialog1", "FontDialog1"})
        EXPECT_NE(form->FindComponent(name), nullptr) << name;
    EXPECT_EQ(form->OpenDialog3->Filter(), "Calibration files (*.cal)|*.CAL");
    EXPECT_EQ(form->SaveDialog3->DefaultExt(), "cal");
    // A series is tied to a chart through its parent; both have to point at Chart1.
    EXPECT_EQ(form->Series1->ParentChart(), form->Chart1);
    EXPECT_EQ(form->Series2->ParentChart(), form->Chart1);
}

// --- defaults ---------------------------------------------------------------

enum class Kind { Button, Check, Radio, Edit, Combo, RadioGroup, Label, Track, UpDown, Group, Panel, Speed, Memo,
                  Image, Progress, Spin };
// Marks a number in a table row as not checked. Neither 0 nor -1 could serve: 0 is an unchecked
// box or the first item, -1 is a list without a selection, as for ComboBox3, and track bars go
// down to -120. INT_MIN lies outside all values used in the table.
constexpr int kAny = INT_MIN;

// One expected control. Fields left out of a row fall back to the values given here, and these
// differ in meaning: text, state, items, min, max and hint are skipped when omitted, whereas
// enabled and visible are compared for every row and default to true. The rows use designated
// initialisers, which must follow the order of declaration, so moving a field here means
// reordering the rows too.
struct Row {
    const char* name;
    // Chooses the class that the component is cast to, so a control that has the right name but
    // another class fails the row.
    Kind kind;
    const char* text = nullptr;   // caption or text; null: not checked
    int state = kAny;             // checked (0/1), item index or position
    const char* items = nullptr;  // list items joined with '|'
    // Compared in every row, so a control that starts greyed out must say false here.
    bool enabled = true;
    // The control's own flag, not whether it can be seen on screen: rows expect true although the
    // form is still hidden and most controls sit on pages that are not current.
    bool visible = true;
    // Lower and upper limit are tested independently and only make sense for track bars and
    // up-downs, the two kinds RangeOf can read.
    int min = kAny;
    int max = kAny;
    const char* hint = nullptr;
};

// Expected list entries, compared as one joined string, so a changed order fails just like a
// changed entry. The order is not numeric: 22050 and the values after it follow 65536. Code that
// works with item indexes depends on that order.
const char* const PointsItems =
    "64|128|256|512|1024|2048|4096|8192|16384|32768|65536|22050|11025|1000|2000|4410|4800|10000";
// The two literals are joined by the compiler, so the bar at the end of the first line is needed.
// Without it, "3000" and "4000" would merge into the single entry "30004000". The same care
// applies wherever a list is wrapped.
const char* const RateItems =
    "128|256|512|1024|2048|4096|8192|16384|32728|33792|34816|35840|37888|41984|44032|65536|100|500|1000|2000|3000|"
    "4000|8000|11025|22050|40960|44100|48000|100000";
// Shared by ComboBox5 on the main page and SmoothLoc on the filters page, so both must offer the
// same eight windows in the same order.
const char* const WindowItems = "None|Hanning|Blackman|Blackman opt.|Bartlett|Hamming|FlatTop|Blackman Exact";
// Shared by ComboBox8 on the spectrum page and SpectrumAverage on the THD page.
const char* const AverageItems = "1|2|3|4|5|10|20|30|40|50|60|70|80|90|100|200";
// Shared by FiltA and FiltB. Indexes count from 0, so the item index 3 that
// OperatingAControlReachesItsHandler sets is "FIR Band Pass".
const char* const FilterItems =
    "NO filter|FIR Low Pass|FIR Hi pass|FIR Band Pass|FIR Band reject|IIR Notch|IIR inverted Notch";
// Shared by TypeMCL and TypeMCR; both rows expect index 0, "Sinusoid".
const char* const McItems = "Sinusoid|Square|Triangle|DC|White noise Gauss|White noise Uniform|Pink noise";

// The expected state of the window's named controls, grouped by page for the reader. The test
// looks each one up by name, so the order of rows does not matter. As an example, the TrackBar15
// row demands a track bar at position -80 with limits -120 and 0, enabled and visible, and says
// nothing about its hint. A row that gives just a name and a kind still checks existence, class,
// enabled and visible.
const Row Defaults[] = {
    // "Main"
    {.name = "ComboBox3", .kind = Kind::Combo, .state = -1, .items = PointsItems},
    {.name = "ComboBox1", .kind = Kind::Combo, .text = "40960", .items = RateItems},
    {.name = "Button30", .kind = Kind::Button, .text = "Confirm", .enabled = false},
    {.name = "MonoStereo", .kind = Kind::RadioGroup, .state = 1, .items = "Mono|Stereo"},
    {.name = "ComboBox5", .kind = Kind::Combo, .state = 0, .items = WindowItems},
    {.name = "otto", .kind = Kind::Radio, .text = "8 ", .state = 0},
    {.name = "sedici", .kind = Kind::Radio, .text = "16", .state = 1},
    {.name = "ventiquattro", .kind = Kind::Radio, .text = "24", .state = 0},
    {.name = "trentadue", .kind = Kind::Radio, .text = "32", .state = 0, .visible = false},
    {.name = "GroupBox15", .kind = Kind::Group, .text = "Bit depth"},
    {.name = "Extensible", .kind = Kind::Check, .text = "Extns", .state = 0},
    {.name = "Channels", .kind = Kind::Combo, .state = 0,
     .items = "A|B|A and B|A/B=Transfer func.|B/A=Transfer func.|XY|A + B|A - B|B - A|A cross B|B cross A"},
    {.name = "Edit26", .kind = Kind::Edit, .text = "0"},
    {.name = "Edit27", .kind = Kind::Edit, .text = "0"},
    {.name = "Label80", .kind = Kind::Label, .text = "= 0 mS"},
    {.name = "Label81", .kind = Kind::Label, .text = "= 0 mS"},
    {.name = "Label42", .kind = Kind::Label, .text = "0..22050 Hz"},
    {.name = "Label17", .kind = Kind::Label, .text = "10 Hz"},
    {.name = "Label13", .kind = Kind::Label},
    {.name = "CheckBox8", .kind = Kind::Check, .text = "Peak frequency meter", .state = 0},
    {.name = "CheckBox11", .kind = Kind::Check, .text = "Spectrum Analyser", .state = 0},
    {.name = "CheckBox10", .kind = Kind::Check, .text = "Oscilloscope", .state = 0},
    {.name = "CheckBox9", .kind = Kind::Check, .text = "Wave generator", .state = 0},
    {.name = "CheckBox14", .kind = Kind::Check, .text = "Phase", .state = 0},
    {.name = "CheckBox16", .kind = Kind::Check, .text = "Volt meter", .state = 0},
    {.name = "Multimedia", .kind = Kind::Check, .text = "Multimedia player", .state = 0},
    {.name = "Button18", .kind = Kind::Button, .text = "Switch to Floating Windows"},
    {.name = "Button19", .kind = Kind::Button, .text = "About"},
    {.name = "ButtonCheck", .kind = Kind::Button, .text = "Check on the Internet for latest version of KL"},
    {.name = "Button34", .kind = Kind::Button, .text = "Enable all ", .visible = false},
    // "Spectrum"
    {.name = "CheckBox7", .kind = Kind::Check, .text = "Log Y axis ", .state = 1},
    {.name = "CheckBox12", .kind = Kind::Check, .text = "Log X axis", .state = 1, .visible = false},
    {.name = "CheckBox3", .kind = Kind::Check, .text = "Lines", .state = 1},
    {.name = "StepYscale", .kind = Kind::Combo, .state = 4,
     .items = "1 dB|2 dB|3 dB|5 dB|6 dB|10 dB|12 dB|20 dB|24 dB"},
    {.name = "Xaxis", .kind = Kind::Combo, .state = 0, .items = "Fit screen|x1|x2|x4|x8|x16|Octaves"},
    {.name = "TrackBar14", .kind = Kind::Track, .state = 2, .min = 1, .max = 120},
    {.name = "Label25", .kind = Kind::Label},
    {.name = "TrackBar15", .kind = Kind::Track, .state = -80, .min = -120, .max = 0},
    {.name = "Label61", .kind = Kind::Label, .text = "-80 dB"},
    {.name = "Button15", .kind = Kind::Button, .text = "Autoscale"},
    {.name = "Button16", .kind = Kind::Button, .text = "Prev values"},
    {.name = "W3D", .kind = Kind::Check, .text = "3D", .state = 0},
    {.name = "CheckBox4", .kind = Kind::Check, .text = "FFT enabled", .state = 1},
    {.name = "Button12", .kind = Kind::Button, .text = "Std zero dB"},
    {.name = "Button13", .kind = Kind::Button, .text = "Auto zero dB", .enabled = false},
    {.name = "CheckBox13", .kind = Kind::Check, .text = "Zero adj by mouse", .state = 0},
    {.name = "Edit2", .kind = Kind::Edit, .text = "32768", .enabled = false},
    {.name = "RadioGroup1", .kind = Kind::RadioGroup, .state = 0, .items = "1/1       |1/3|1/6|1/9|1/12|1/24"},
    {.name = "FULLvalue", .kind = Kind::Check, .text = "true X-axis values", .state = 0},
    {.name = "ComboBox8", .kind = Kind::Combo, .state = 0, .items = AverageItems},
    {.name = "THD", .kind = Kind::Check, .text = "THD", .state = 0},
    {.name = "THDn", .kind = Kind::Check, .text = "THD+N", .state = 0},
    {.name = "CheckBox17", .kind = Kind::Check, .text = "IMD", .enabled = false},
    {.name = "CheckBox18", .kind = Kind::Check, .text = "SNR", .enabled = false},
    {.name = "CheckBox15", .kind = Kind::Check, .text = "Automatic", .state = 1},
    {.name = "Edit13", .kind = Kind::Edit, .text = "20000"},
    {.name = "Edit14", .kind = Kind::Edit, .text = "0"},
    {.name = "InfoSpectrum", .kind = Kind::Check, .text = "Info ", .state = 0},
    {.name = "CheckBox2", .kind = Kind::Check, .text = "Peak Hold", .state = 0},
    {.name = "SpeedButton1", .kind = Kind::Speed, .text = "Compensation", .hint = "Spectrum / Mic compensation"},
    // "Scope"
    {.name = "GroupBox2", .kind = Kind::Group, .text = "Ch A or A+B (L)"},
    {.name = "GroupBox3", .kind = Kind::Group, .text = "Ch B (R)"},
    {.name = "TrackBar7", .kind = Kind::Track},
    {.name = "TrackBar9", .kind = Kind::Track},
    {.name = "TrackBar6", .kind = Kind::Track, .state = 1, .min = -120, .max = 120},
    {.name = "TrackBar11", .kind = Kind::Track, .state = 1, .min = -120, .max = 120},
    {.name = "TrackBar8", .kind = Kind::Track, .state = 1, .min = 1, .max = 32},
    {.name = "TrackBar12", .kind = Kind::Track, .state = 1, .min = 1, .max = 32},
    {.name = "TrackBar10", .kind = Kind::Track, .enabled = false, .min = 0, .max = 20},
    {.name = "TrackBar13", .kind = Kind::Track, .enabled = false, .min = 0, .max = 20},
    {.name = "Button10", .kind = Kind::Button, .text = "0"},
    {.name = "Button11", .kind = Kind::Button, .text = "0"},
    {.name = "CheckBox5", .kind = Kind::Check, .text = "Trig.", .state = 0},
    {.name = "CheckBox6", .kind = Kind::Check, .text = "Trig.", .state = 0},
    {.name = "Edit10", .kind = Kind::Edit},
    {.name = "Edit11", .kind = Kind::Edit},
    {.name = "DAchA", .kind = Kind::Check, .text = "Ch.A full D/A", .state = 0},
    {.name = "DAchB", .kind = Kind::Check, .text = "Ch.B full D/A", .state = 0},
    {.name = "Positive", .kind = Kind::Radio, .text = "Positive slope", .state = 1},
    {.name = "PositiveR", .kind = Kind::Radio, .text = "Positive slope", .state = 1},
    {.name = "Negative", .kind = Kind::Radio, .text = "Negative slope", .state = 0},
    {.name = "NegativeR", .kind = Kind::Radio, .text = "Negative slope", .state = 0},
    {.name = "DeltaThreshold", .kind = Kind::Edit, .text = "1"},
    {.name = "DeltaThresholdR", .kind = Kind::Edit, .text = "1"},
    {.name = "UpDown1", .kind = Kind::UpDown, .state = 1, .min = 1, .max = 999},
    {.name = "UpDown3", .kind = Kind::UpDown, .state = 1, .min = 1, .max = 999},
    {.name = "TrigLwR", .kind = Kind::Check, .text = "Trig Left", .state = 0},
    {.name = "GroupBox14", .kind = Kind::Group, .text = "Trigger Left"},
    {.name = "GroupBoxR", .kind = Kind::Group, .text = "Trigger Right"},
    {.name = "Label31", .kind = Kind::Label, .text = "Vpos"},
    {.name = "Label28", .kind = Kind::Label, .text = "ms/d"},
    {.name = "Label33", .kind = Kind::Label, .text = "Zoom"},
    {.name = "Label44", .kind = Kind::Label, .text = "Trig"},
    {.name = "Label32", .kind = Kind::Label, .text = "Vpos"},
    {.name = "Label30", .kind = Kind::Label, .text = "ms/d"},
    {.name = "Label34", .kind = Kind::Label, .text = "Zoom"},
    {.name = "Label46", .kind = Kind::Label, .text = "Trig"},
    {.name = "CUL", .kind = Kind::Label, .text = "-inf dB"},
    {.name = "CUR", .kind = Kind::Label, .text = "-inf dB"},
    {.name = "YaxisScope", .kind = Kind::RadioGroup, .state = 1, .items = "Volt|Percent"},
    {.name = "UpDown2", .kind = Kind::UpDown, .state = 10, .min = 2, .max = 20},
    {.name = "Edit8", .kind = Kind::Edit, .text = "10"},
    {.name = "UpDown4", .kind = Kind::UpDown, .state = 8, .min = 2, .max = 20},
    {.name = "Edit9", .kind = Kind::Edit, .text = "8"},
    // "Calibrate"
    {.name = "GroupBox1", .kind = Kind::Group, .text = "Calibrate file: none"},
    {.name = "ComboBox2", .kind = Kind::Combo, .state = 0, .items = "Volt|Millivolt|dB"},
    {.name = "ComboBox9", .kind = Kind::Combo, .state = 0, .items = "Peak to peak|Rms|Peak|DC"},
    {.name = "Edit1", .kind = Kind::Edit, .text = "1.0"},
    {.name = "Button5", .kind = Kind::Button, .text = "Start measure signal"},
    {.name = "Button31", .kind = Kind::Button, .text = "Load"},
    {.name = "Button32", .kind = Kind::Button, .text = "Save", .enabled = false},
    {.name = "Button33", .kind = Kind::Button, .text = "Reset"},
    {.name = "ChangeName", .kind = Kind::Button, .text = "Chg selected source", .enabled = false},
    {.name = "NoCheck", .kind = Kind::Check, .text = "NO name check", .state = 0},
    {.name = "Edit52", .kind = Kind::Edit, .text = ""},
    {.name = "Cal", .kind = Kind::Check, .text = "Apply calibration settings", .state = 0},
    {.name = "Label3", .kind = Kind::Label, .text = "0%"},
    {.name = "Label4", .kind = Kind::Label, .text = "0%"},
    {.name = "Label64", .kind = Kind::Label, .text = "Selected source: "},
    {.name = "Label65", .kind = Kind::Label, .text = "Level of selected source:"},
    {.name = "Label66", .kind = Kind::Label},
    {.name = "Label10", .kind = Kind::Label},
    {.name = "Label11", .kind = Kind::Label},
    {.name = "Label12", .kind = Kind::Label},
    {.name = "Label62", .kind = Kind::Label, .text = "Input Source"},
    {.name = "Input", .kind = Kind::Combo},
    {.name = "TrackBar16", .kind = Kind::Track, .min = 0, .max = 65535},
    {.name = "Label63", .kind = Kind::Label, .text = "100%"},
    {.name = "Edit15", .kind = Kind::Edit, .text = "1.0", .hint = "Enter to apply"},
    {.name = "Button35", .kind = Kind::Button, .text = "Refresh", .hint = "Synchronize with Windows volume control"},
    {.name = "CheckBox1", .kind = Kind::Check, .text = "Auto refresh", .state = 0,
     .hint = "If checke, synchronize automatically each second (resource consuming)"},
    {.name = "Button7", .kind = Kind::Button, .text = "Windows rec mixer volume control"},
    // "Device"
    {.name = "ComboBox4", .kind = Kind::Combo, .text = "Default Windows input device"},
    {.name = "ComboBox10", .kind = Kind::Combo, .text = "Default Windows output device"},
    {.name = "Memo1", .kind = Kind::Memo},
    {.name = "Memo2", .kind = Kind::Memo},
    {.name = "Button21", .kind = Kind::Button, .text = "Detect standard"},
    {.name = "Button38", .kind = Kind::Button, .text = "Detect with oversampling"},
    {.name = "Button39", .kind = Kind::Button, .text = "Windows INPUT volume control"},
    {.name = "Button40", .kind = Kind::Button, .text = "Windows OUTPUT volume control"},
    {.name = "MonteCarlo", .kind = Kind::Check, .text = "Monte Carlo", .state = 0},
    {.name = "NE", .kind = Kind::Button, .text = "USB Codec Kit"},
    {.name = "Label21", .kind = Kind::Label, .text = "Detected ="},
    {.name = "Label56", .kind = Kind::Label, .text = "Detected ="},
    {.name = "Label45", .kind = Kind::Label, .text = "Oversampling:"},
    {.name = "Label50", .kind = Kind::Label, .text = "Oversampling:"},
    {.name = "Label22", .kind = Kind::Label, .text = "Supported Formats:"},
    // "Filters"
    {.name = "FiltA", .kind = Kind::RadioGroup, .text = "Ch A (or A+B)", .state = 0, .items = FilterItems},
    {.name = "FiltB", .kind = Kind::RadioGroup, .text = "Ch B", .state = 0, .items = FilterItems},
    {.name = "Edit3", .kind = Kind::Edit, .text = "5000"},
    {.name = "Edit4", .kind = Kind::Edit, .text = "6000"},
    {.name = "Edit5", .kind = Kind::Edit, .text = "1000"},
    {.name = "Edit6", .kind = Kind::Edit, .text = "2000"},
    {.name = "Button8", .kind = Kind::Button, .text = "Apply", .enabled = false},
    {.name = "Button9", .kind = Kind::Button, .text = "Apply", .enabled = false},
    {.name = "Edit59", .kind = Kind::Edit, .text = "0"},
    {.name = "DCremovalL", .kind = Kind::Check, .text = "DC removal A", .state = 0},
    {.name = "DCremovalR", .kind = Kind::Check, .text = "DC removal B", .state = 0},
    {.name = "DiodeL", .kind = Kind::Check, .text = "Diode A ----|>|---- ", .state = 0},
    {.name = "DiodeR", .kind = Kind::Check, .text = "Diode B ----|>|---- ", .state = 0},
    {.name = "SmoothLoc", .kind = Kind::Combo, .state = 0, .items = WindowItems},
    {.name = "ViewA", .kind = Kind::Check, .text = "A", .state = 1},
    {.name = "ViewB", .kind = Kind::Check, .text = "B", .state = 1},
    {.name = "ViewLog", .kind = Kind::Check, .text = "log", .state = 0},
    {.name = "TrackBar1", .kind = Kind::Track, .enabled = false, .visible = false},
    {.name = "TrackBar4", .kind = Kind::Track, .enabled = false, .visible = false},
    {.name = "LabelFilterOrder", .kind = Kind::Label,
     .text = "NOTE: DC removal acts before diode and filters. The order is: DC - removal, Diode, Filter"},
    // "Colors"
    {.name = "Button23", .kind = Kind::Button, .text = "Set LEFT color"},
    {.name = "Button24", .kind = Kind::Button, .text = "Set RIGHT color"},
    {.name = "Button25", .kind = Kind::Button, .text = "Set Transfer color"},
    {.name = "Button26", .kind = Kind::Button, .text = "Set SUM color"},
    {.name = "Button27", .kind = Kind::Button, .text = "Set DIFF color"},
    {.name = "Button29", .kind = Kind::Button, .text = "Main Color"},
    {.name = "Button37", .kind = Kind::Button, .text = "CROSS color"},
    {.name = "Button41", .kind = Kind::Button, .text = "Back Color"},
    {.name = "Button59", .kind = Kind::Button, .text = "Set ZRLC color"},
    {.name = "Panel1", .kind = Kind::Panel}, {.name = "Panel2", .kind = Kind::Panel},
    {.name = "Panel3", .kind = Kind::Panel}, {.name = "Panel4", .kind = Kind::Panel},
    {.name = "Panel5", .kind = Kind::Panel}, {.name = "Panel6", .kind = Kind::Panel},
    {.name = "Panel7", .kind = Kind::Panel}, {.name = "Panel8", .kind = Kind::Panel},
    {.name = "Panel9", .kind = Kind::Panel},
    {.name = "Button28", .kind = Kind::Button, .text = "Restore DEFAULT colors"},
    {.name = "Button22", .kind = Kind::Button, .text = "KL Font", .enabled = false, .visible = false},
    {.name = "CheckBox19", .kind = Kind::Check, .text = "White ret", .state = 0},
    {.name = "DotComma", .kind = Kind::RadioGroup, .state = -1, .items = "Dot|Comma"},
    {.name = "RadioGroup2", .kind = Kind::RadioGroup, .state = 0, .items = "1 pixel|2 pixel|3 pixel|4 pixel"},
    // "Capture"
    {.name = "ComboBox7", .kind = Kind::Combo, .state = 1, .items = "0|1|2|5|10|20|30|40|50|60|70|80|90|100"},
    {.name = "Button14", .kind = Kind::Button, .text = "Start capture scope"},
    {.name = "Capture", .kind = Kind::RadioGroup, .state = 0,
     .items = "with no threshold|after crossing trigger threshold|only samples > trigger threshold"},
    {.name = "Edit7", .kind = Kind::Edit, .text = "1", .enabled = false},
    {.name = "Button36", .kind = Kind::Button, .text = "Apply", .enabled = false},
    {.name = "Edit12", .kind = Kind::Edit, .text = "0"},
    {.name = "UpDown5", .kind = Kind::UpDown, .state = 0, .min = 0, .max = 10},
    {.name = "ComboBox6", .kind = Kind::Combo, .state = 5,
     .items = "1|2|3|4|5|10|20|30|50|80|100|150|200|500|1000|2000|3000"},
    {.name = "Button17", .kind = Kind::Button, .text = "Start capture Spectrum"},
    {.name = "ProgressBar3", .kind = Kind::Progress, .visible = false},
    {.name = "ProgressBar4", .kind = Kind::Progress, .visible = false},
    {.name = "Label14", .kind = Kind::Label},
    {.name = "Label36", .kind = Kind::Label},
    {.name = "Label37", .kind = Kind::Label},
    // "THD"
    {.name = "Edit16", .kind = Kind::Edit, .text = "20"},
    {.name = "Edit17", .kind = Kind::Edit, .text = "10000"},
    {.name = "Edit18", .kind = Kind::Edit, .text = "0"},
    {.name = "Edit19", .kind = Kind::Edit, .text = "0"},
    {.name = "Button42", .kind = Kind::Button, .text = "Apply", .enabled = false},
    {.name = "Button43", .kind = Kind::Button, .text = "Apply", .enabled = false},
    {.name = "Button44", .kind = Kind::Button, .text = "Apply", .enabled = false},
    {.name = "Button45", .kind = Kind::Button, .text = "Apply", .enabled = false},
    {.name = "Label53", .kind = Kind::Label, .text = "True start"},
    {.name = "Label54", .kind = Kind::Label, .text = "True stop"},
    {.name = "Label69", .kind = Kind::Label, .text = "True step"},
    {.name = "SpectrumAverage", .kind = Kind::Combo, .state = 0, .items = AverageItems},
    {.name = "THDtype", .kind = Kind::Combo, .state = 0, .items = "THD-F|THD-R"},
    {.name = "Image1", .kind = Kind::Image},
    {.name = "Image2", .kind = Kind::Image, .visible = false},
    // "Uncertainty"
    {.name = "Edit40", .kind = Kind::Edit, .text = "0"}, {.name = "Edit41", .kind = Kind::Edit, .text = "0"},
    {.name = "Edit42", .kind = Kind::Edit, .text = "0"}, {.name = "Edit43", .kind = Kind::Edit, .text = "0"},
    {.name = "Edit44", .kind = Kind::Edit, .text = "0"}, {.name = "Edit45", .kind = Kind::Edit, .text = "0"},
    {.name = "Edit46", .kind = Kind::Edit, .text = "0"}, {.name = "Edit54", .kind = Kind::Edit, .text = "0"},
    {.name = "Button58", .kind = Kind::Button, .text = "Apply all"},
    {.name = "OnMean", .kind = Kind::Check, .text = "%OnMean", .state = 0},
    {.name = "Edit47", .kind = Kind::Edit, .text = "50"},
    {.name = "Edit48", .kind = Kind::Edit, .text = "20"},
    {.name = "TypeMCL", .kind = Kind::Combo, .state = 0, .items = McItems},
    {.name = "TypeMCR", .kind = Kind::Combo, .state = 0, .items = McItems},
    {.name = "Edit50", .kind = Kind::Edit, .text = "1000"},
    {.name = "Edit51", .kind = Kind::Edit, .text = "1000"},
    {.name = "MeanMCL", .kind = Kind::Edit, .text = "50", .visible = false},
    {.name = "DevMCL", .kind = Kind::Edit, .text = "1000", .visible = false},
    {.name = "MeanMCR", .kind = Kind::Edit, .text = "20", .visible = false},
    {.name = "DevMCR", .kind = Kind::Edit, .text = "1000", .visible = false},
    {.name = "Edit49", .kind = Kind::Edit, .text = "20"},
    {.name = "Label96", .kind = Kind::Label, .text = "Level(%fs)"},
    {.name = "Label97", .kind = Kind::Label, .text = "Level(%fs)"},
    {.name = "Label105", .kind = Kind::Label, .text = "Freq(Hz)"},
    {.name = "Label106", .kind = Kind::Label, .text = "Freq(Hz)"},
    {.name = "RefEach", .kind = Kind::Check, .text = "Refresh rate", .state = 1},
    {.name = "Edit53", .kind = Kind::Edit, .text = "100"},
    {.name = "Edit55", .kind = Kind::Edit, .text = "0"}, {.name = "Edit56", .kind = Kind::Edit, .text = "0"},
    {.name = "Edit57", .kind = Kind::Edit, .text = "0"}, {.name = "Edit58", .kind = Kind::Edit, .text = "0"},
    {.name = "Button60", .kind = Kind::Button, .text = "Apply all"},
    // "ZRLC"
    {.name = "Edit20", .kind = Kind::Edit, .text = "0"}, {.name = "Edit21", .kind = Kind::Edit, .text = "0"},
    {.name = "Edit22", .kind = Kind::Edit, .text = "0"}, {.name = "Edit23", .kind = Kind::Edit, .text = "0"},
    {.name = "Edit24", .kind = Kind::Edit, .text = "0"},
    {.name = "Edit25", .kind = Kind::Edit, .text = "0", .visible = false},
    {.name = "Edit31", .kind = Kind::Edit, .text = "0"}, {.name = "Edit32", .kind = Kind::Edit, .text = "0"},
    {.name = "Edit33", .kind = Kind::Edit, .text = "0"}, {.name = "Edit34", .kind = Kind::Edit, .text = "0"},
    {.name = "Edit35", .kind = Kind::Edit, .text = "0"},
    {.name = "Edit36", .kind = Kind::Edit, .text = "0", .visible = false},
    {.name = "Button46", .kind = Kind::Button, .text = "Apply"}, {.name = "Button47", .kind = Kind::Button, .text = "Apply"},
    {.name = "Button48", .kind = Kind::Button, .text = "Apply"}, {.name = "Button49", .kind = Kind::Button, .text = "Apply"},
    {.name = "Button50", .kind = Kind::Button, .text = "Apply"},
    {.name = "Button51", .kind = Kind::Button, .text = "Apply", .visible = false},
    {.name = "Edit28", .kind = Kind::Edit, .text = "0"}, {.name = "Edit29", .kind = Kind::Edit, .text = "0"},
    {.name = "Edit30", .kind = Kind::Edit, .text = "0"}, {.name = "Edit39", .kind = Kind::Edit, .text = "0"},
    {.name = "Button52", .kind = Kind::Button, .text = "Apply"}, {.name = "Button53", .kind = Kind::Button, .text = "Apply"},
    {.name = "Button54", .kind = Kind::Button, .text = "Apply"}, {.name = "Button57", .kind = Kind::Button, .text = "Apply"},
    {.name = "Label82", .kind = Kind::Label, .text = "Inductance (\u00B5H)"},
    {.name = "AutoRange", .kind = Kind::RadioGroup, .text = "Auto Range", .state = 2,
     .items = "CC level|1000 Hz Sinus|None"},
    {.name = "Edit37", .kind = Kind::Edit, .text = "1.00"},
    {.name = "Edit38", .kind = Kind::Edit, .text = "0.00"},
    {.name = "Button55", .kind = Kind::Button, .text = "Apply"}, {.name = "Button56", .kind = Kind::Button, .text = "Apply"},
    {.name = "Method", .kind = Kind::RadioGroup, .text = "Meas. method", .state = 0, .items = "Fourier|LMS bridge"},
    {.name = "ComboBox11", .kind = Kind::Combo},
    {.name = "Button65", .kind = Kind::Button, .text = "Start"},
    {.name = "Button66", .kind = Kind::Button, .text = "Stop"},
    {.name = "Label101", .kind = Kind::Label}, {.name = "Label102", .kind = Kind::Label},
    {.name = "Label103", .kind = Kind::Label},
    {.name = "StepSweep", .kind = Kind::UpDown, .min = 1, .max = 1000},
    {.name = "MeanSweep", .kind = Kind::Spin, .text = "1"},
    {.name = "AutoBias", .kind = Kind::Check, .text = "AutoBias", .state = 1, .hint = "Set auto calibration procedure"},
    {.name = "CheckBox20", .kind = Kind::Check, .text = "Sch.", .state = 0, .hint = "View example of schematic for ZRLC"},
    {.name = "Swap", .kind = Kind::Check, .text = "Swap", .state = 0, .hint = "Swap left and right input channel"},
    {.name = "LOOPsingen", .kind = Kind::Check, .text = "LoopGen", .state = 0,
     .hint = "Switch from loop and continous generator mode"},
    // Below the pages
    {.name = "Button1", .kind = Kind::Button, .text = "OK"},
    {.name = "Button2", .kind = Kind::Button, .text = "Default Conf."},
    {.name = "Button3", .kind = Kind::Button, .text = "Save Config."},
    {.name = "Button6", .kind = Kind::Button, .text = "Save As"},
    {.name = "Button4", .kind = Kind::Button, .text = "Open Config"},
    {.name = "Button20", .kind = Kind::Button, .text = "Help"},
};

// Flattens a string list into the form the table uses, so one comparison covers count, order and
// spelling. The entries "Dot" and "Comma" give "Dot|Comma", and an empty list gives an empty
// string. An entry that itself contained a bar could not be told from two entries.
std::string Joined(TStrings* items)
{
    std::string s;
    // The separator goes in front of each entry but the first, so there is no trailing bar to
    // trim.
    for (int i = 0; i < items->Count(); ++i)
        s += (i ? "|" : "") + (*items)[i];
    return s;
}

// The control under its name when it has the row's kind, else null.
TControl* OfKind(TComponent* c, Kind kind)
{
    // There is no default branch, so a compiler that warns about unhandled enumerators points here
    // when a kind is added. A null component passes through as null, because dynamic_cast of a
    // null pointer yields null; the caller thus sees an absent control and one of the wrong class
    // in the same way. A class derived from the expected one is accepted.
    switch (kind) {
    case Kind::Button: return dynamic_cast<TButton*>(c);
    case Kind::Check: return dynamic_cast<TCheckBox*>(c);
    case Kind::Radio: return dynamic_cast<TRadioButton*>(c);
    case Kind::Edit: return dynamic_cast<TEdit*>(c);
    case Kind::Combo: return dynamic_cast<TComboBox*>(c);
    case Kind::RadioGroup: return dynamic_cast<TRadioGroup*>(c);
    case Kind::Label: return dynamic_cast<TLabel*>(c);
    case Kind::Track: return dynamic_cast<TTrackBar*>(c);
    case Kind::UpDown: return dynamic_cast<TUpDown*>(c);
    case Kind::Group: return dynamic_cast<TGroupBox*>(c);
    case Kind::Panel: return dynamic_cast<TPanel*>(c);
    case Kind::Speed: return dynamic_cast<TSpeedButton*>(c);
    case Kind::Memo: return dynamic_cast<TMemo*>(c);
    case Kind::Image: return dynamic_cast<TImage*>(c);
    case Kind::Progress: return dynamic_cast<TProgressBar*>(c);
    case Kind::Spin: return dynamic_cast<TSpinEdit*>(c);
    }
    // Not reached for the kinds listed above; it gives the function a result for a value outside
    // the enumeration.
    return nullptr;
}

// Reduces the state of different controls to one int so that a single table field can hold it.
// Check boxes and radio buttons give 0 or 1, combo boxes and radio groups the index of the
// selected item or -1 when there is none, track bars and up-downs their position.
int StateOf(TControl* c)
{
    if (auto* x = dynamic_cast<TCheckBox*>(c)) return x->Checked();
    if (auto* x = dynamic_cast<TRadioButton*>(c)) return x->Checked();
    if (auto* x = dynamic_cast<TComboBox*>(c)) return x->ItemIndex();
    if (auto* x = dynamic_cast<TRadioGroup*>(c)) return x->ItemIndex();
    if (auto* x = dynamic_cast<TTrackBar*>(c)) return x->Position();
    if (auto* x = dynamic_cast<TUpDown*>(c)) return x->Position();
    // The test calls this only for rows whose state is not kAny, so this result never equals the
    // expectation. Giving a state to a kind without one, such as a label, therefore fails instead
    // of passing unnoticed.
    return kAny;
}

// Returns the list that belongs to the control, so the caller must not delete it. Null means that
// the class has no item list known here; the test asserts on that before it joins the entries.
TStrings* ItemsOf(TControl* c)
{
    if (auto* x = dynamic_cast<TComboBox*>(c)) return x->Items();
    if (auto* x = dynamic_cast<TRadioGroup*>(c)) return x->Items();
    return nullptr;
}

// Minimum first, maximum second. The classes are tried one after the other because each has its
// own Min and Max.
std::pair<int, int> RangeOf(TControl* c)
{
    if (auto* x = dynamic_cast<TTrackBar*>(c)) return {x->Min(), x->Max()};
    if (auto* x = dynamic_cast<TUpDown*>(c)) return {x->Min(), x->Max()};
    // As with StateOf, a limit given for another kind of control can never match this and so fails
    // its row.
    return {kAny, kAny};
}

// Runs the Defaults table against the freshly built window. For each row it finds the component by
// name, checks its class, then compares the fields the row fills in. Reading is all it does, so
// the rows cannot influence each other.
TEST_F(SettingLayoutTest, EveryNamedControlHasItsDefaults)
{
    for (const Row& row : Defaults) {
        // Adds the control's name to failure messages inside the loop; without it a mismatch would
        // show two values but not whose they are.
        SCOPED_TRACE(row.name);
        TControl* c = OfKind(form->FindComponent(row.name), row.kind);
        // Fatal, since the lines below dereference the pointer. It ends the whole test, so rows
        // after the first control that cannot be found are not reported until that one is fixed.
        // The plain expectations below let the loop continue.
        ASSERT_NE(c, nullptr) << "missing, or not of the expected kind";
        if (row.text) {
            // Caption is read for every kind, including edits and combo boxes, where the expected
            // value is the text in the field, such as "40960" for ComboBox1.
            EXPECT_EQ(c->Caption(), row.text);
        }
        if (row.state != kAny) {
            EXPECT_EQ(StateOf(c), row.state);
        }
        if (row.items) {
            // Guards the call to Joined, which dereferences the list without checking it.
            ASSERT_NE(ItemsOf(c), nullptr);
            EXPECT_EQ(Joined(ItemsOf(c)), row.items);
        }
        // No condition here: the two flags are compared for every row, so leaving them out of a
        // row is itself a statement that the control starts enabled and visible.
        EXPECT_EQ(c->Enabled(), row.enabled);
        EXPECT_EQ(c->Visible(), row.visible);
        if (row.min != kAny) {
            EXPECT_EQ(RangeOf(c).first, row.min);
        }
        if (row.max != kAny) {
            EXPECT_EQ(RangeOf(c).second, row.max);
        }
        if (row.hint) {
            EXPECT_EQ(c->Hint(), row.hint);
        }
    }
}

// Covers what a table row cannot express: properties that just a few classes have, and relations
// between two controls, such as an up-down and its edit, an edit stacked on another, or a control
// and the group box that contains it.
TEST_F(SettingLayoutTest, ControlsWithoutCaptionsKeepTheirPlaces)
{
    // Read-only fields, edits bound to up-downs, hidden noise edits and the
    // edits that limit their length.
    EXPECT_TRUE(form->Edit10->ReadOnly());
    EXPECT_TRUE(form->Edit11->ReadOnly());
    EXPECT_TRUE(form->Edit12->ReadOnly());
    EXPECT_TRUE(form->Memo1->ReadOnly());
    EXPECT_TRUE(form->Memo2->ReadOnly());
    // Each up-down drives one edit. Their defaults in the table agree with this pairing: UpDown2
    // stands at 10 and Edit8 reads "10", UpDown4 at 8 and Edit9 reads "8". Changing one default
    // means changing its partner.
    EXPECT_EQ(form->UpDown1->Associate(), form->DeltaThreshold);
    EXPECT_EQ(form->UpDown3->Associate(), form->DeltaThresholdR);
    EXPECT_EQ(form->UpDown2->Associate(), form->Edit8);
    EXPECT_EQ(form->UpDown4->Associate(), form->Edit9);
    EXPECT_EQ(form->UpDown5->Associate(), form->Edit12);
    // The limit counts characters: the default "20000" of Edit13 uses five of its six.
    EXPECT_EQ(form->Edit13->MaxLength(), 6);
    EXPECT_EQ(form->Edit14->MaxLength(), 6);
    EXPECT_EQ(form->Edit7->MaxLength(), 12);
    // The spin edit's limits and value are read here because neither RangeOf nor StateOf handles
    // that class; its table row compares just the text "1".
    EXPECT_EQ(form->MeanSweep->MinValue(), 1);
    EXPECT_EQ(form->MeanSweep->MaxValue(), 100);
    EXPECT_EQ(form->MeanSweep->Value(), 1);
    // Pairs of edits that share one place on the page. The first of each pair starts hidden and
    // the second visible, as the table says, and their default texts agree too, for example "50"
    // in both MeanMCL and Edit47. Moving one of them requires moving the other.
    const std::pair<TEdit*, TEdit*> stacked[] = {
        {form->MeanMCL, form->Edit47}, {form->MeanMCR, form->Edit48},
        {form->DevMCL, form->Edit50},  {form->DevMCR, form->Edit51}};
    for (auto [hidden, shown] : stacked) {
        // Left and Top are relative to the parent, so equal coordinates mean the same spot only if
        // the parents are equal as well. Width and height are not compared.
        EXPECT_EQ(hidden->Parent(), shown->Parent()) << hidden->Name();
        EXPECT_EQ(hidden->Left(), shown->Left()) << hidden->Name();
        EXPECT_EQ(hidden->Top(), shown->Top()) << hidden->Name();
    }
    // The channel groups hold the controls that the colour code repaints.
    for (TControl* c : std::initializer_list<TControl*>{form->Label31, form->Label28, form->Label33, form->Label44,
                                                        form->Edit10, form->CUL, form->CheckBox5, form->Button10})
        EXPECT_EQ(c->Parent(), form->GroupBox2) << c->Name();
    // The right channel's counterparts, in the same order as the left ones above; each must sit in
    // its own group and not in the other channel's.
    for (TControl* c : std::initializer_list<TControl*>{form->Label32, form->Label30, form->Label34, form->Label46,
                                                        form->Edit11, form->CUR, form->CheckBox6, form->Button11})
        EXPECT_EQ(c->Parent(), form->GroupBox3) << c->Name();
    // Radio buttons exclude one another within a common parent. Placing one of the four bit depths
    // elsewhere would allow two to be selected at once.
    for (TControl* c : std::initializer_list<TControl*>{form->otto, form->sedici, form->ventiquattro, form->trentadue})
        EXPECT_EQ(c->Parent(), form->GroupBox15) << c->Name();
}

// --- geometry ---------------------------------------------------------------

TEST_F(SettingLayoutTest, EveryPageFitsAndNothingOverlaps)
{
    // The page control lays its pages out only while shown, and only the
    // current one; visit each.
    form->Show();
    // Showing the form takes effect through the event queue, so pending events are handled before
    // anything is measured.
    QApplication::processEvents();
    for (int i = 0; i < form->PageControl1->PageCount(); ++i) {
        TTabSheet* page = form->PageControl1->Pages(i);
        SCOPED_TRACE(page->Caption());
        form->PageControl1->SetActivePage(page);
        // Needed after each page change for the same reason: without it the sizes and positions
        // could still be those from before the page became current.
        QApplication::processEvents();
        // A lower bound for the room a page offers inside the tab control. The client area of the
        // form is 630 by 298, so tabs, borders and the button row may take at most 10 pixels of
        // width and 70 of height.
        EXPECT_GE(page->ClientWidth(), 620);
        EXPECT_GE(page->ClientHeight(), 228);
        // Each returned string describes one fault and becomes its own failure, so a single run
        // lists every misplaced control that the check finds on the page, and the loop goes on to
        // the next page.
        for (const std::string& fault : layout_checks::OutsideParent(page))
            ADD_FAILURE() << fault;
        for (const std::string& fault : layout_checks::Overlaps(page))
            ADD_FAILURE() << fault;
    }
    // The form itself: the page control and the button row.
    for (const std::string& fault : layout_checks::OutsideParent(form.get()))
        ADD_FAILURE() << fault;
    // The pages were checked with themselves as the root; here the form is the root, which brings
    // in the controls that lie outside the page control. The last page visited is still the
    // current one.
    for (const std::string& fault : layout_checks::Overlaps(form.get()))
        ADD_FAILURE() << fault;
    form->Hide();
}

// --- bindings ---------------------------------------------------------------

TEST_F(SettingLayoutTest, BuildingTheWindowRunsNoHandler)
{
    // Handlers reach the overrides only once the object is whole; signals
    // queued while the controls got their defaults would arrive now.
    QApplication::processEvents();
    // SetUp does not clear the list, so it holds whatever arrived since construction, including
    // the first round of queued events. One failure per entry names the handler that ran, which a
    // check for an empty list would not do.
    for (const Call& call : form->calls)
        ADD_FAILURE() << call.handler << " ran while the window was built";
}

// Fires one event of a component as the control would.
bool Fire(TComponent* c, const std::string& event)
{
    // An up-down's click event takes the button as a second argument, so that class is tried
    // before the general control. The result tells the caller whether something was bound: an
    // empty event or an unsuitable component gives false and nothing is called.
    if (event == "Click") {
        if (auto* u = dynamic_cast<TUpDown*>(c)) {
            if (!u->OnClick) return false;
            // The direction is arbitrary, as the recording override ignores it.
            u->OnClick(u, btNext);
            return true;
        }
        // A null component ends up here as well, since both casts give null, and is reported as
        // false.
        auto* x = dynamic_cast<TControl*>(c);
        if (!x || !x->OnClick) return false;
        x->OnClick(x);
        return true;
    }
    if (event == "Change") {
        // Four classes each bring their own OnChange member of the same type, so the matching one
        // is selected through a pointer and then called in a single place. The pointer refers to
        // the member inside the control; no copy of the event is made.
        TNotifyEvent* e = nullptr;
        if (auto* x = dynamic_cast<TEdit*>(c)) e = &x->OnChange;
        else if (auto* x = dynamic_cast<TComboBox*>(c)) e = &x->OnChange;
        else if (auto* x = dynamic_cast<TTrackBar*>(c)) e = &x->OnChange;
        else if (auto* x = dynamic_cast<TPageControl*>(c)) e = &x->OnChange;
        // Two separate cases: the component is of none of these classes, or it is but has no
        // handler attached.
        if (!e || !*e) return false;
        (*e)(c);
        return true;
    }
    // Handled before the cast to TControl below, because a timer is a component without being a
    // visual control.
    if (event == "Timer") {
        auto* t = dynamic_cast<TTimer*>(c);
        if (!t || !t->OnTimer) return false;
        t->OnTimer(t);
        return true;
    }
    // The remaining events are members that TControl itself provides, so one cast serves all
    // three.
    auto* x = dynamic_cast<TControl*>(c);
    if (!x) return false;
    if (event == "Enter" && x->OnEnter) {
        x->OnEnter(x);
        return true;
    }
    if (event == "KeyPress" && x->OnKeyPress) {
        // The event takes the key by reference, because a handler may change it, so a variable is
        // needed and a literal would not compile. Its value has no effect on the recorded result.
        char key = 13;
        x->OnKeyPress(x, key);
        return true;
    }
    if (event == "KeyDown" && x->OnKeyDown) {
        WORD key = 13;
        x->OnKeyDown(x, key, TShiftState());
        return true;
    }
    // Reached for an event name not known here and for a known one with no handler attached. The
    // caller's assertion then fails, so a misspelled event cannot pass silently.
    return false;
}

// Turns the four handler lists into strings for the name-driven test. As the recorder is generated
// from the same lists, no name can be returned here that lacks an override. The result keeps the
// order of the lists, which puts FormCreate first.
std::vector<std::string> AllHandlerNames()
{
    std::vector<std::string> names;
// The semicolon is part of the macro because the lists separate their entries by spaces alone;
// each entry must expand to a complete statement.
#define NAME(name) names.push_back(#name);
    SETTING_NOTIFY_HANDLERS(NAME)
    SETTING_KEYPRESS_HANDLERS(NAME)
    SETTING_KEYDOWN_HANDLERS(NAME)
    SETTING_ARROW_HANDLERS(NAME)
#undef NAME
    return names;
}

// Derives the control and the event from the handler's name, fires that event and expects exactly
// that handler to run. For "Edit26KeyPress" the suffix "KeyPress" is 8 of 14 characters, so the
// first 6, "Edit26", name the control. A handler attached to a control with another name does not
// fit this scheme and belongs in the shared-handler test below.
TEST_F(SettingLayoutTest, EachHandlerIsBoundToTheControlItIsNamedAfter)
{
    // Hooks that no control event reaches: the form has no paint event, and
    // three handlers are published without a control.
    const std::set<std::string> unbound = {"FormPaint", "DeltaThresholdChange", "PercModChange", "NoiseChange"};
    // None of these words ends in another of them, so at most one can match a handler name and the
    // order of the array does not matter.
    const char* const events[] = {"KeyPress", "KeyDown", "Change", "Click", "Enter", "Timer"};
    for (const std::string& handler : AllHandlerNames()) {
        // A new hook without a control must be entered in the set above, otherwise the assertion
        // on the sender stops the test at that name.
        if (unbound.count(handler))
            continue;
        SCOPED_TRACE(handler);
        TComponent* sender = nullptr;
        std::string event;
        // These two belong to the form, which is called "Setting" and would not be found under
        // "Form", so their events are called directly. Calling OnDestroy this way just runs the
        // recorder and destroys nothing. This branch does not clear the call list first; it relies
        // on the list being empty after SetUp and after each round.
        if (handler == "FormCreate" || handler == "FormDestroy") {
            sender = form.get();
            (handler == "FormCreate" ? form->OnCreate : form->OnDestroy)(form.get());
        } else {
            for (const char* e : events) {
                const std::string suffix = e;
                // The length test comes first because the subtraction is unsigned and would wrap
                // for a name shorter than the suffix. Being strict, it also rejects a name that is
                // nothing but the event word, which would leave no control to look for.
                // "Timer1Timer" gives "Timer1", as just the end of the name is compared.
                if (handler.size() > suffix.size() &&
                    handler.compare(handler.size() - suffix.size(), suffix.size(), suffix) == 0) {
                    event = suffix;
                    sender = form->FindComponent(handler.substr(0, handler.size() - suffix.size()));
                    break;
                }
            }
            ASSERT_NE(sender, nullptr) << "no control named after the handler";
            // Drops whatever was recorded before, so the count below reflects this one event.
            form->calls.clear();
            ASSERT_TRUE(Fire(sender, event)) << "On" << event << " is not bound";
        }
        // Exactly one call: none would mean the event leads to another place, two that the binding
        // was made twice or that the handler set off another. It is fatal because the next lines
        // read the first entry.
        ASSERT_EQ(form->calls.size(), 1u);
        EXPECT_EQ(form->calls[0].handler, handler);
        // The handler must receive the component that raised the event, since handlers may tell
        // their controls apart by it.
        EXPECT_EQ(form->calls[0].sender, sender);
        form->calls.clear();
    }
}

// Covers controls whose event leads to a handler named after something else, which the name-driven
// test cannot derive. Edit31 to Edit36, for instance, report their changes to the handlers of
// Edit20 to Edit25. The sender has to be the control that was operated, because with a shared
// handler it is the one thing that distinguishes them.
TEST_F(SettingLayoutTest, SharedHandlersAreBoundToEachOfTheirControls)
{
    struct Shared {
        // Component name as FindComponent expects it, followed by an event word that Fire
        // understands and the name the recorder is expected to store.
        const char* control;
        const char* event;
        const char* handler;
    };
    const Shared shared[] = {
        {"Button39", "Click", "Button7Click"},    {"Edit4", "KeyPress", "Edit3KeyPress"},
        {"Edit6", "KeyPress", "Edit5KeyPress"},   {"Edit31", "Change", "Edit20Change"},
        {"Edit32", "Change", "Edit21Change"},     {"Edit33", "Change", "Edit22Change"},
        {"Edit34", "Change", "Edit23Change"},     {"Edit35", "Change", "Edit24Change"},
        {"Edit36", "Change", "Edit25Change"},     {"StepSweep", "Click", "StepSweepChanging"},
    };
    for (const Shared& s : shared) {
        SCOPED_TRACE(s.control);
        TComponent* c = form->FindComponent(s.control);
        ASSERT_NE(c, nullptr);
        // Each row starts from an empty list, so the fixed index 0 below refers to this row's
        // call.
        form->calls.clear();
        ASSERT_TRUE(Fire(c, s.event));
        ASSERT_EQ(form->calls.size(), 1u);
        EXPECT_EQ(form->calls[0].handler, s.handler);
        EXPECT_EQ(form->calls[0].sender, c);
    }
}

// Fire calls the event members directly and so cannot show that a control raises its event by
// itself. This test changes seven properties or buttons through their public methods and compares
// the whole sequence of handlers that follows.
TEST_F(SettingLayoutTest, OperatingAControlReachesItsHandler)
{
    // Through the controls' own behaviour, not only their event members.
    form->CheckBox8->SetChecked(true);
    // Each new value differs from the default in the table, here 3 instead of 0, then -60 instead
    // of -80 and "4000" instead of "5000", so every step is a real change that the control has to
    // report.
    form->FiltA->SetItemIndex(3);
    form->TrackBar15->SetPosition(-60);
    form->Edit3->SetText("4000");
    // Clearing a radio button is expected to report nothing: the list below has no
    // "PositiveClick". Selecting the other button on the next line yields one "NegativeClick", so
    // seven operations give six calls.
    form->Positive->SetChecked(false);
    form->Negative->SetChecked(true);
    form->Button1->Click();
    std::vector<std::string> names;
    for (const Call& call : form->calls)
        names.push_back(call.handler);
    // Compares order and number as well as names, so an additional handler run, for instance a
    // second one for the same change, also fails the test.
    EXPECT_EQ(names, (std::vector<std::string>{"CheckBox8Click", "FiltAClick", "TrackBar15Change", "Edit3Change",
                                               "NegativeClick", "Button1Click"}));
}

}  // namespace
