/*
 * Builds the settings window and wires up its events, leaving what the settings do to a derived
 * class. The constructor makes the page control, fills it through one Build method per page, adds
 * the button row, dialogs and timers, and then calls BindEvents. Repeated groups of controls come
 * from local tables whose rows refer to the class's member pointers, so one loop both creates the
 * controls and stores them. BindEvents needs those pointers set, so it must stay last. Until it
 * runs no handler is attached, and start values can be set without calling one.
 */
#include "forms/SettingLayout.h"

#include <initializer_list>

#include "forms/LayoutBuilder.h"

using namespace layout_builder;

namespace {

// The pages use a 7-point font; their edits and lists are a pixel lower than
// the other windows' ones.
constexpr int RowHeight = 20;

// The window list of the engines, shared by the FFT window and the preview.
const std::initializer_list<const char*> WindowItems = {"None",     "Hanning", "Blackman", "Blackman opt.",
                                                        "Bartlett", "Hamming", "FlatTop",  "Blackman Exact"};
// An initializer_list keeps only a pointer and a length, but at namespace scope the array behind
// it lives as long as the list, so passing it around by value is fine. The real-time average and
// the THD average both use this one, so an index means the same in both boxes. An index is not the
// average itself: index 5 is "10".
const std::initializer_list<const char*> AverageItems = {"1",  "2",  "3",  "4",  "5",  "10",  "20", "30",
                                                         "40", "50", "60", "70", "80", "90", "100", "200"};
// FiltA and FiltB both take this list, so an index names the same filter on both channels: 0 is no
// filter, 3 the band pass and 5 the notch. Reordering the items changes what a stored index means.
const std::initializer_list<const char*> FilterItems = {"NO filter",       "FIR Low Pass", "FIR Hi pass",
                                                        "FIR Band Pass",   "FIR Band reject", "IIR Notch",
                                                        "IIR inverted Notch"};
const std::initializer_list<const char*> SimulatedWaveItems = {
    "Sinusoid", "Square", "Triangle", "DC", "White noise Gauss", "White noise Uniform", "Pink noise"};

}  // namespace

TSettingLayout::TSettingLayout(TComponent* owner) : TForm(owner)
{
    SetName("Setting");
    SetCaption("Settings");
    SetBorderStyle(bsToolWindow);
    // With no border icons the title bar has no close box, so the window has to be left through
    // its own buttons.
    SetBorderIcons(0);
    SetFormStyle(fsStayOnTop);
    SetPosition(poOwnerFormCenter);
    SetFontSize(7);
    SetClientWidth(DesignClientWidth);
    SetClientHeight(DesignClientHeight);

    // The pages take all but the button row at the bottom; each page's
    // controls keep within 620 x 228, the page area this size leaves.
    PageControl1 = Place<TPageControl>(this, this, "PageControl1", 0, 0, DesignClientWidth, 264);

    // VCL adds a new page at the end of the tab row, so the order of these calls is the order of
    // the tabs. The numbers in the member names do not show it: TabSheet7 and TabSheet8 come
    // second and third. The page methods do not use each other's controls, so moving a call
    // changes only the tab order.
    BuildMainPage();
    BuildSpectrumPage();
    BuildScopePage();
    BuildCalibratePage();
    BuildDevicePage();
    BuildFiltersPage();
    BuildColorsPage();
    BuildCapturePage();
    BuildThdPage();
    BuildUncertaintyPage();
    BuildZrlcPage();
    BuildButtonsAndComponents();

    // Chosen before BindEvents, so opening on the Uncertainty page does not call
    // PageControl1Change. TabSheet10 is null until BuildUncertaintyPage has run.
    PageControl1->SetActivePage(TabSheet10);
    BindEvents();
}

TSettingLayout::~TSettingLayout()
{
    // Runs OnDestroy while the handlers still resolve to a whole object.
    BeforeDestruction();
}

// Lays out four columns at x = 4, 130, 290 and 466. The form is the owner and the page the parent,
// so positions count from the page's corner. A caption whose returned pointer is not stored has no
// member to reach it by; give it one if its text has to change later.
void TSettingLayout::BuildMainPage()
{
    TabSheet1 = Page(this, PageControl1, "TabSheet1", "Main");
    TTabSheet* p = TabSheet1;

    // Column 1: buffer points, sampling rate, bandwidth, channels, window.
    Label(this, p, "LabelPoints", "Points per buffer", 4, 4, 120);
    // The sizes are not in ascending order: index 10 is 65536 and index 11 is 22050. Take the
    // value from the item's text, not from its position. Index -1 leaves nothing selected at
    // first.
    ComboBox3 = List(this, p, "ComboBox3",
                     {"64", "128", "256", "512", "1024", "2048", "4096", "8192", "16384", "32768", "65536", "22050",
                      "11025", "1000", "2000", "4410", "4800", "10000"},
                     -1, 4, 18, 120, RowHeight);
    Label(this, p, "LabelSampling", "Sampling rate (Hz)", 4, 42, 120);
    ComboBox1 = List(this, p, "ComboBox1",
                     {"128",   "256",   "512",   "1024",  "2048",  "4096",  "8192",  "16384", "32728", "33792",
                      "34816", "35840", "37888", "41984", "44032", "65536", "100",   "500",   "1000",  "2000",
                      "3000",  "4000",  "8000",  "11025", "22050", "40960", "44100", "48000", "100000"},
                     -1, 4, 56, 72, RowHeight, csDropDown);
    // Sets the text rather than an index, which an editable box allows whether or not the value is
    // in its list. As no handler is bound yet, this does not run ComboBox1Change.
    ComboBox1->SetText("40960");
    Button30 = Button(this, p, "Button30", "Confirm", 78, 56, 46, 20);
    Button30->SetEnabled(false);
    Label42 = Label(this, p, "Label42", "0..22050 Hz", 4, 82, 120);
    Label17 = Label(this, p, "Label17", "10 Hz", 4, 96, 120);
    MonoStereo = RadioGroup(this, p, "MonoStereo", "Number of Channels", {"Mono", "Stereo"}, 1, 1, 4, 114, 120, 52);
    Label(this, p, "LabelWindow", "Smoothing windows", 4, 170, 120);
    ComboBox5 = List(this, p, "ComboBox5", WindowItems, 0, 4, 184, 120, RowHeight);

    // Column 2: bit depth, channel mode, delays.
    GroupBox15 = Group(this, p, "GroupBox15", "Bit depth", 130, 4, 150, 60);
    // Radio buttons with the same parent exclude one another, so the group box keeps these four
    // apart from radios elsewhere. The start choice is 16, and Label13 below starts with a
    // matching text.
    otto = Radio(this, GroupBox15, "otto", "8 ", false, 8, 16, 40);
    sedici = Radio(this, GroupBox15, "sedici", "16", true, 52, 16, 40);
    ventiquattro = Radio(this, GroupBox15, "ventiquattro", "24", false, 96, 16, 40);
    trentadue = Radio(this, GroupBox15, "trentadue", "32", false, 8, 38, 40);
    // Hidden but still created, because BindEvents assigns its OnClick without a null test.
    trentadue->SetVisible(false);
    Extensible = Check(this, GroupBox15, "Extensible", "Extns", false, 52, 38, 60);
    Label13 = Label(this, p, "Label13", "16 bit ZERO dB", 130, 68, 150);
    Label(this, p, "LabelChannels", "Channels", 130, 86, 150);
    // Operand order matters, so some entries come in pairs: A/B and B/A are 3 and 4, A - B and B -
    // A are 7 and 8. Inserting an item shifts the meaning of each index after it. Index 0 starts
    // on channel A alone.
    Channels = List(this, p, "Channels",
                    {"A", "B", "A and B", "A/B=Transfer func.", "B/A=Transfer func.", "XY", "A + B", "A - B", "B - A",
                     "A cross B", "B cross A"},
                    0, 130, 100, 150, RowHeight);
    Label(this, p, "LabelDelayA", "Delay Ch A (samples)", 130, 126, 150);
    // The edit counts samples and Label80 beside it gives the delay in milliseconds, so their
    // start texts must agree; Edit27 and Label81 do the same for channel B.
    Edit26 = Edit(this, p, "Edit26", "0", 130, 140, 50, RowHeight);
    Label80 = Label(this, p, "Label80", "= 0 mS", 184, 143, 96);
    Label(this, p, "LabelDelayB", "Delay Ch B (samples)", 130, 166, 150);
    Edit27 = Edit(this, p, "Edit27", "0", 130, 180, 50, RowHeight);
    Label81 = Label(this, p, "Label81", "= 0 mS", 184, 183, 96);

    // Column 3: the windows that the "Functions" boxes open.
    GroupBoxFunctions = Group(this, p, "GroupBoxFunctions", "Functions", 290, 4, 170, 150);
    // The boxes sit 18 pixels apart, from 16 to 124, in a group 150 high. All seven start clear,
    // so the page shows none of the windows as open.
    CheckBox8 = Check(this, GroupBoxFunctions, "CheckBox8", "Peak frequency meter", false, 8, 16, 156);
    CheckBox11 = Check(this, GroupBoxFunctions, "CheckBox11", "Spectrum Analyser", false, 8, 34, 156);
    CheckBox10 = Check(this, GroupBoxFunctions, "CheckBox10", "Oscilloscope", false, 8, 52, 156);
    CheckBox9 = Check(this, GroupBoxFunctions, "CheckBox9", "Wave generator", false, 8, 70, 156);
    CheckBox14 = Check(this, GroupBoxFunctions, "CheckBox14", "Phase", false, 8, 88, 156);
    CheckBox16 = Check(this, GroupBoxFunctions, "CheckBox16", "Volt meter", false, 8, 106, 156);
    Multimedia = Check(this, GroupBoxFunctions, "Multimedia", "Multimedia player", false, 8, 124, 156);

    // Column 4: window mode, about, and the hidden bit-depth override.
    Button18 = Button(this, p, "Button18", "Switch to Floating Windows", 466, 4, 150, 24);
    Button19 = Button(this, p, "Button19", "About", 466, 32, 150, 24);
    Button34 = Button(this, p, "Button34", "Enable all ", 466, 60, 150, 24);
    Button34->SetVisible(false);
    ButtonCheck = Button(this, p, "ButtonCheck", "Check on the Internet for latest version of KL", 290, 162, 326, 24);
}

// Lays out four columns at x = 4, 158, 254 and 424. Start values have to agree between controls
// that describe one setting, such as the -80 of TrackBar15 and the text of Label61, since nothing
// here works out a label from its control.
void TSettingLayout::BuildSpectrumPage()
{
    TabSheet7 = Page(this, PageControl1, "TabSheet7", "Spectrum");
    TTabSheet* p = TabSheet7;

    // Column 1: display switches, steps and the compensation dialog.
    CheckBox7 = Check(this, p, "CheckBox7", "Log Y axis ", true, 4, 4, 150);
    CheckBox12 = Check(this, p, "CheckBox12", "Log X axis", true, 4, 22, 150);
    CheckBox12->SetVisible(false);
    CheckBox3 = Check(this, p, "CheckBox3", "Lines", true, 4, 40, 150);
    W3D = Check(this, p, "W3D", "3D", false, 4, 58, 150);
    CheckBox4 = Check(this, p, "CheckBox4", "FFT enabled", true, 4, 76, 150);
    InfoSpectrum = Check(this, p, "InfoSpectrum", "Info ", false, 4, 94, 150);
    CheckBox2 = Check(this, p, "CheckBox2", "Peak Hold", false, 4, 112, 150);
    FULLvalue = Check(this, p, "FULLvalue", "true X-axis values", false, 4, 130, 150);
    Label(this, p, "LabelStepY", "Y step", 4, 152, 70);
    // Index 4 starts the step at 6 dB: the list counts from 0, so 1, 2, 3 and 5 dB take indices 0
    // to 3.
    StepYscale =
        List(this, p, "StepYscale", {"1 dB", "2 dB", "3 dB", "5 dB", "6 dB", "10 dB", "12 dB", "20 dB", "24 dB"}, 4, 4,
             166, 70, RowHeight);
    Label(this, p, "LabelXaxis", "X axis", 80, 152, 74);
    Xaxis = List(this, p, "Xaxis", {"Fit screen", "x1", "x2", "x4", "x8", "x16", "Octaves"}, 0, 80, 166, 74, RowHeight);
    SpeedButton1 = Button<TSpeedButton>(this, p, "SpeedButton1", "Compensation", 4, 196, 150, 24);
    SpeedButton1->SetHint("Spectrum / Mic compensation");

    // Column 2: the two vertical bars.
    Label25 = Label(this, p, "Label25", "dB zoom", 158, 4, 44);
    // The numbers after the orientation are minimum 1, maximum 120 and start 2, then the bounds.
    // With 1 as the minimum, the position can be used as a divisor.
    TrackBar14 = Track(this, p, "TrackBar14", trVertical, 1, 120, 2, 164, 20, 30, 200, 12);
    LabelPhaseTh = Label(this, p, "LabelPhaseTh", "Phase Th", 204, 4, 44);
    TrackBar15 = Track(this, p, "TrackBar15", trVertical, -120, 0, -80, 210, 20, 30, 180, 12);
    Label61 = Label(this, p, "Label61", "-80 dB", 204, 204, 44);

    // Column 3: scale buttons, zero dB, averaging, distortion readouts.
    Button15 = Button(this, p, "Button15", "Autoscale", 254, 4, 80);
    Button16 = Button(this, p, "Button16", "Prev values", 338, 4, 80);
    GroupBoxZeroDb = Group(this, p, "GroupBoxZeroDb", "Zero dB", 254, 30, 164, 68);
    Button12 = Button(this, GroupBoxZeroDb, "Button12", "Std zero dB", 6, 16, 74);
    Button13 = Button(this, GroupBoxZeroDb, "Button13", "Auto zero dB", 84, 16, 74);
    // Button13 and Edit2 start disabled, so at first the group offers just the standard zero dB
    // button and the mouse option.
    Button13->SetEnabled(false);
    CheckBox13 = Check(this, GroupBoxZeroDb, "CheckBox13", "Zero adj by mouse", false, 6, 44, 104);
    Edit2 = Edit(this, GroupBoxZeroDb, "Edit2", "32768", 112, 42, 46, RowHeight);
    Edit2->SetEnabled(false);
    Label(this, p, "LabelAverage", "AVERAGE real time", 254, 106, 100);
    ComboBox8 = List(this, p, "ComboBox8", AverageItems, 0, 358, 102, 60, RowHeight);
    GroupBoxDistortion = Group(this, p, "GroupBoxDistortion", "Distortion", 254, 128, 164, 60);
    THD = Check(this, GroupBoxDistortion, "THD", "THD", false, 6, 16, 70);
    THDn = Check(this, GroupBoxDistortion, "THDn", "THD+N", false, 80, 16, 78);
    CheckBox17 = Check(this, GroupBoxDistortion, "CheckBox17", "IMD", false, 6, 36, 70);
    CheckBox17->SetEnabled(false);
    CheckBox18 = Check(this, GroupBoxDistortion, "CheckBox18", "SNR", false, 80, 36, 78);
    CheckBox18->SetEnabled(false);

    // Column 4: octave bands and the frequency range.
    RadioGroup1 = RadioGroup(this, p, "RadioGroup1", "Octave band analysis",
                             {"1/1       ", "1/3", "1/6", "1/9", "1/12", "1/24"}, 0, 3, 424, 4, 192, 60);
    GroupBoxRange = Group(this, p, "GroupBoxRange", "Frequency range", 424, 68, 192, 70);
    // Automatic starts ticked, while the two edits already hold a range of 0 to 20000 Hz.
    CheckBox15 = Check(this, GroupBoxRange, "CheckBox15", "Automatic", true, 6, 16, 100);
    Label(this, GroupBoxRange, "LabelMaxHz", "Max Hz", 6, 43, 40);
    Edit13 = Edit(this, GroupBoxRange, "Edit13", "20000", 46, 40, 46, RowHeight);
    Edit13->SetMaxLength(6);
    Label(this, GroupBoxRange, "LabelMinHz", "Min Hz", 98, 43, 40);
    Edit14 = Edit(this, GroupBoxRange, "Edit14", "0", 140, 40, 46, RowHeight);
    Edit14->SetMaxLength(6);
}

// Builds both channel groups in one loop over a table, so a change of layout applies to both sides
// alike. The groups are 304 wide at x = 4 and 312, which ends the second at 616, inside the
// 620-pixel page. The strip below starts at 180, just under the groups' height of 178.
void TSettingLayout::BuildScopePage()
{
    TabSheet8 = Page(this, PageControl1, "TabSheet8", "Scope");
    TTabSheet* p = TabSheet8;

    // The two channel groups are twins; x0 is the group's left edge.
    struct Channel {
        // A reference to a member pointer, so assigning to c.group sets GroupBox2 or GroupBox3
        // itself. This works although the table is const: const fixes which member a row refers
        // to, not the pointer stored there.
        TGroupBox*& group;
        const char* groupName;
        const char* caption;
        // C++ has no arrays of references, so the labels and bars are held as addresses of the
        // member pointers and need one more dereference in the loop.
        TLabel** labels[4];
        const char* labelNames[4];
        TTrackBar** bars[4];
        const char* barNames[4];
        TButton*& reset;
        const char* resetName;
        TEdit*& division;
        const char* divisionName;
        TLabel*& level;
        const char* levelName;
        TCheckBox*& trig;
        const char* trigName;
        TCheckBox*& da;
        const char* daName;
        const char* daCaption;
        TGroupBox*& trigGroup;
        const char* trigGroupName;
        const char* trigGroupCaption;
        TRadioButton*& positive;
        const char* positiveName;
        TRadioButton*& negative;
        const char* negativeName;
        TLabel*& deltaLabel;
        const char* deltaLabelName;
        TEdit*& delta;
        const char* deltaName;
        TUpDown*& deltaUpDown;
        const char* deltaUpDownName;
        int left;
    };
    // A row is filled in the order in which the struct declares its fields, so the two must change
    // together. The bars of channel A are numbered 7, 6, 8, 10 and those of channel B 9, 11, 12,
    // 13; what counts is the place in the row, which selects the caption Vpos, ms/d, Zoom or Trig.
    const Channel channels[2] = {
        {GroupBox2, "GroupBox2", "Ch A or A+B (L)", {&Label31, &Label28, &Label33, &Label44},
         {"Label31", "Label28", "Label33", "Label44"}, {&TrackBar7, &TrackBar6, &TrackBar8, &TrackBar10},
         {"TrackBar7", "TrackBar6", "TrackBar8", "TrackBar10"}, Button10, "Button10", Edit10, "Edit10", CUL, "CUL",
         CheckBox5, "CheckBox5", DAchA, "DAchA", "Ch.A full D/A", GroupBox14, "GroupBox14", "Trigger Left", Positive,
         "Positive", Negative, "Negative", LabelDeltaA, "LabelDeltaA", DeltaThreshold, "DeltaThreshold", UpDown1,
         "UpDown1", 4},
        {GroupBox3, "GroupBox3", "Ch B (R)", {&Label32, &Label30, &Label34, &Label46},
         {"Label32", "Label30", "Label34", "Label46"}, {&TrackBar9, &TrackBar11, &TrackBar12, &TrackBar13},
         {"TrackBar9", "TrackBar11", "TrackBar12", "TrackBar13"}, Button11, "Button11", Edit11, "Edit11", CUR, "CUR",
         CheckBox6, "CheckBox6", DAchB, "DAchB", "Ch.B full D/A", GroupBoxR, "GroupBoxR", "Trigger Right", PositiveR,
         "PositiveR", NegativeR, "NegativeR", LabelDeltaB, "LabelDeltaB", DeltaThresholdR, "DeltaThresholdR", UpDown3,
         "UpDown3", 312},
    };
    // Indexed together with labels and bars, so entry i names bar i on both channels.
    const char* barCaptions[4] = {"Vpos", "ms/d", "Zoom", "Trig"};
    for (const Channel& c : channels) {
        c.group = Group(this, p, c.groupName, c.caption, c.left, 0, 304, 178);
        TGroupBox* g = c.group;
        // The bars stand 36 pixels apart: i = 2 gives x = 6 + 72 = 78, the Zoom bar. The last ends
        // at 114 + 30 = 144, clear of the check boxes that begin at 154.
        for (int i = 0; i < 4; ++i) {
            *c.labels[i] = Label(this, g, c.labelNames[i], barCaptions[i], 6 + 36 * i, 14, 34, 13);
            *c.bars[i] = Place<TTrackBar>(this, g, c.barNames[i], 6 + 36 * i, 28, 30, 120);
            (*c.bars[i])->SetOrientation(trVertical);
        }
        // The vertical-position range (bar 0) is set at run time from the
        // scope height.
        TTrackBar* division = *c.bars[1];
        TTrackBar* zoom = *c.bars[2];
        TTrackBar* trigger = *c.bars[3];
        // The range lies evenly around 0, so a handler has to cope with zero and negative
        // positions. The limits are set before the position, because a trackbar keeps its position
        // inside its range.
        division->SetMin(-120);
        division->SetMax(120);
        division->SetPosition(1);
        zoom->SetMin(1);
        zoom->SetMax(32);
        zoom->SetPosition(1);
        trigger->SetMin(0);
        trigger->SetMax(20);
        // Starts disabled, in step with the Trig. box below, which starts clear.
        trigger->SetEnabled(false);
        c.reset = Button(this, g, c.resetName, "0", 6, 152, 30);
        c.division = Edit(this, g, c.divisionName, "", 42, 152, 66, RowHeight);
        c.division->SetReadOnly(true);
        c.level = Label(this, g, c.levelName, "-inf dB", 112, 155, 38, 13);
        c.trig = Check(this, g, c.trigName, "Trig.", false, 154, 12, 60);
        c.da = Check(this, g, c.daName, c.daCaption, false, 154, 30, 144);
        c.trigGroup = Group(this, g, c.trigGroupName, c.trigGroupCaption, 152, 50, 146, 124);
        // From here the parent is the inner trigger group, so positions count from its corner, and
        // its two slope buttons exclude each other without touching the other channel's pair.
        TGroupBox* t = c.trigGroup;
        c.positive = Radio(this, t, c.positiveName, "Positive slope", true, 6, 16, 134);
        c.negative = Radio(this, t, c.negativeName, "Negative slope", false, 6, 34, 134);
        c.deltaLabel = Label(this, t, c.deltaLabelName, "Delta threshold perc. full scale", 6, 54, 134, 26);
        c.deltaLabel->SetWordWrap(true);
        c.delta = Edit(this, t, c.deltaName, "1", 6, 82, 50, RowHeight);
        // Ties the arrows to the edit with minimum 1, maximum 999 and start 1, the same as the
        // edit's own text. They stand at x = 56, right where the edit ends (6 + 50). The edit has
        // to be created first, since its pointer is passed here.
        c.deltaUpDown = UpDownFor(this, t, c.deltaUpDownName, c.delta, 1, 999, 1, 56, 82, 16, 20);
    }
    // Exists for the right channel alone, so it is not in the table. It needs GroupBoxR, which the
    // loop's second pass sets, and it fits below the threshold edit, which ends at 82 + 20 = 102.
    TrigLwR = Check(this, GroupBoxR, "TrigLwR", "Trig Left", false, 6, 104, 134);

    // Bottom strip: Y axis and grid.
    YaxisScope = RadioGroup(this, p, "YaxisScope", "Y-axis", {"Volt", "Percent"}, 1, 2, 4, 180, 180, 46);
    GroupBoxGrid = Group(this, p, "GroupBoxGrid", "Scope grid", 190, 180, 180, 46);
    Label(this, GroupBoxGrid, "LabelGridX", "Hor.", 6, 20, 26, 13);
    Edit8 = Edit(this, GroupBoxGrid, "Edit8", "10", 34, 17, 36, RowHeight);
    // The start position repeats the text of the edit, 10 here and 8 for the vertical count. The
    // minimum of 2 keeps the arrows from asking for a grid with fewer divisions.
    UpDown2 = UpDownFor(this, GroupBoxGrid, "UpDown2", Edit8, 2, 20, 10, 70, 17, 16, 20);
    Label(this, GroupBoxGrid, "LabelGridY", "Vert.", 92, 20, 30, 13);
    Edit9 = Edit(this, GroupBoxGrid, "Edit9", "8", 124, 17, 36, RowHeight);
    UpDown4 = UpDownFor(this, GroupBoxGrid, "UpDown4", Edit9, 2, 20, 8, 160, 17, 16, 20);
}

// Puts the calibration procedure in a 400-pixel group on the left and the input source with its
// level on the right, from x = 410. The numbered instructions are plain labels; the controls for
// steps 3 and 4 follow below them in that order.
void TSettingLayout::BuildCalibratePage()
{
    TabSheet2 = Page(this, PageControl1, "TabSheet2", "Calibrate");
    TTabSheet* p = TabSheet2;

    // The calibration procedure and its file.
    GroupBox1 = Group(this, p, "GroupBox1", "Calibrate file: none", 4, 0, 400, 226);
    TGroupBox* g = GroupBox1;
    Label66 = Label(this, g, "Label66", "1) Select the input source and its level", 6, 14, 388, 13);
    Label10 = Label(this, g, "Label10", "2) Connect a signal of known level to the LEFT input", 6, 28, 388, 13);
    Label11 = Label(this, g, "Label11", "3) Enter its level, unit and measure type", 6, 42, 388, 13);
    Label12 = Label(this, g, "Label12", "4) Start measure signal, then apply the calibration", 6, 56, 388, 13);
    // The start choices read together as 1.0 Volt peak to peak: index 0 in both lists and the
    // edit's text.
    ComboBox2 = List(this, g, "ComboBox2", {"Volt", "Millivolt", "dB"}, 0, 6, 74, 80, RowHeight);
    ComboBox9 = List(this, g, "ComboBox9", {"Peak to peak", "Rms", "Peak", "DC"}, 0, 90, 74, 90, RowHeight);
    Edit1 = Edit(this, g, "Edit1", "1.0", 184, 74, 50, RowHeight);
    Label(this, g, "LabelUncertainty", "Uncertainty (\u00B1%)", 238, 77, 92, 13);
    Edit52 = Edit(this, g, "Edit52", "", 332, 74, 60, RowHeight);
    Button5 = Button(this, g, "Button5", "Start measure signal", 6, 100, 130, 24);
    Label(this, g, "LabelLeftLevel", "L = ", 142, 105, 24, 13);
    Label4 = Label(this, g, "Label4", "0%", 166, 105, 70, 13);
    Label(this, g, "LabelRightLevel", "R = ", 240, 105, 24, 13);
    Label3 = Label(this, g, "Label3", "0%", 264, 105, 70, 13);
    Button31 = Button(this, g, "Button31", "Load", 6, 130, 60, 24);
    Button32 = Button(this, g, "Button32", "Save", 70, 130, 60, 24);
    Button32->SetEnabled(false);
    Button33 = Button(this, g, "Button33", "Reset", 134, 130, 60, 24);
    ChangeName = Button(this, g, "ChangeName", "Chg selected source", 198, 130, 130, 24);
    ChangeName->SetEnabled(false);
    NoCheck = Check(this, g, "NoCheck", "NO name check", false, 6, 158, 120);
    Label64 = Label(this, g, "Label64", "Selected source: ", 130, 160, 264, 13);
    Label65 = Label(this, g, "Label65", "Level of selected source:", 6, 180, 388, 13);
    Cal = Check(this, g, "Cal", "Apply calibration settings", false, 6, 200, 200);

    // The input source and its recording level.
    Label62 = Label(this, p, "Label62", "Input Source", 410, 2, 206, 13);
    // Starts without items or a selection, so code that reads the source must allow for an index
    // of -1.
    Input = List(this, p, "Input", {}, -1, 410, 16, 206, RowHeight);
    // The range 0 to 65535 is that of an unsigned 16-bit value. The last number, 6554, is a tenth
    // of it rounded up (65535 / 10 = 6553.5).
    TrackBar16 = Track(this, p, "TrackBar16", trVertical, 0, 65535, 0, 410, 40, 30, 150, 6554);
    Label63 = Label(this, p, "Label63", "100%", 446, 44, 70, 13);
    Edit15 = Edit(this, p, "Edit15", "1.0", 446, 62, 70, RowHeight);
    Edit15->SetHint("Enter to apply");
    Button35 = Button(this, p, "Button35", "Refresh", 446, 88, 70);
    Button35->SetHint("Synchronize with Windows volume control");
    CheckBox1 = Check(this, p, "CheckBox1", "Auto refresh", false, 446, 114, 110);
    CheckBox1->SetHint("If checke, synchronize automatically each second (resource consuming)");
    Button7 = Button(this, p, "Button7", "Windows rec mixer volume control", 410, 198, 206, 24);
}

// Uses one arrangement for input and output: device list, format box and result labels, 300 wide
// from x = 4 on the left and 304 wide from x = 312 on the right. The sides are written out rather
// than driven by a table, so a change to one has to be made to the other by hand.
void TSettingLayout::BuildDevicePage()
{
    TabSheet3 = Page(this, PageControl1, "TabSheet3", "Device");
    TTabSheet* p = TabSheet3;

    // Input side on the left, output side on the right.
    Label(this, p, "LabelInputDevice", "Input device", 4, 2, 300, 13);
    // The fixed first entry stands for the system default, so devices appended later start at
    // index 1: device 0 sits at index 1, device 1 at index 2.
    ComboBox4 = List(this, p, "ComboBox4", {"Default Windows input device"}, 0, 4, 16, 300, RowHeight);
    Label22 = Label(this, p, "Label22", "Supported Formats:", 4, 40, 300, 13);
    Memo1 = Place<TMemo>(this, p, "Memo1", 4, 54, 300, 100);
    // Read-only and scrollable: the box is 100 pixels high, and a list of formats may need more
    // lines than fit.
    Memo1->SetReadOnly(true);
    Memo1->SetScrollBars(ssVertical);
    Label21 = Label(this, p, "Label21", "Detected =", 4, 158, 148, 13);
    Label45 = Label(this, p, "Label45", "Oversampling:", 156, 158, 148, 13);

    Label(this, p, "LabelOutputDevice", "Output device", 312, 2, 304, 13);
    ComboBox10 = List(this, p, "ComboBox10", {"Default Windows output device"}, 0, 312, 16, 304, RowHeight);
    Label(this, p, "LabelOutputFormats", "Supported Formats:", 312, 40, 304, 13);
    Memo2 = Place<TMemo>(this, p, "Memo2", 312, 54, 304, 100);
    Memo2->SetReadOnly(true);
    Memo2->SetScrollBars(ssVertical);
    Label56 = Label(this, p, "Label56", "Detected =", 312, 158, 150, 13);
    Label50 = Label(this, p, "Label50", "Oversampling:", 466, 158, 150, 13);

    Button21 = Button(this, p, "Button21", "Detect standard", 4, 176, 120);
    Button38 = Button(this, p, "Button38", "Detect with oversampling", 128, 176, 160);
    MonteCarlo = Check(this, p, "MonteCarlo", "Monte Carlo", false, 312, 179, 100);
    NE = Button(this, p, "NE", "USB Codec Kit", 466, 176, 150);
    Button39 = Button(this, p, "Button39", "Windows INPUT volume control", 4, 202, 300);
    Button40 = Button(this, p, "Button40", "Windows OUTPUT volume control", 312, 202, 304);
}

// Places channel A at x = 4 and channel B at x = 160, with the same rows below each filter list:
// two cut-off edits, an Apply button, DC removal and diode. The response chart and its view
// options fill the right side from x = 316.
void TSettingLayout::BuildFiltersPage()
{
    TabSheet5 = Page(this, PageControl1, "TabSheet5", "Filters");
    TTabSheet* p = TabSheet5;

    // Channel A on the left, channel B beside it.
    FiltA = RadioGroup(this, p, "FiltA", "Ch A (or A+B)", FilterItems, 0, 1, 4, 0, 152, 120);
    FiltB = RadioGroup(this, p, "FiltB", "Ch B", FilterItems, 0, 1, 160, 0, 152, 120);
    Label(this, p, "LabelCutoffA1", "Cutoff Freq. 1", 4, 127, 72, 13);
    Edit3 = Edit(this, p, "Edit3", "5000", 76, 124, 44, RowHeight);
    Label(this, p, "LabelCutoffA2", "Cutoff Freq. 2", 4, 149, 72, 13);
    Edit4 = Edit(this, p, "Edit4", "6000", 76, 146, 44, RowHeight);
    Button8 = Button(this, p, "Button8", "Apply", 122, 124, 34);
    Button8->SetEnabled(false);
    Label(this, p, "LabelCutoffB1", "Cutoff Freq. 1", 160, 127, 72, 13);
    Edit5 = Edit(this, p, "Edit5", "1000", 232, 124, 44, RowHeight);
    Label(this, p, "LabelCutoffB2", "Cutoff Freq. 2", 160, 149, 72, 13);
    Edit6 = Edit(this, p, "Edit6", "2000", 232, 146, 44, RowHeight);
    Button9 = Button(this, p, "Button9", "Apply", 278, 124, 34);
    Button9->SetEnabled(false);
    DCremovalL = Check(this, p, "DCremovalL", "DC removal A", false, 4, 170, 152);
    DiodeL = Check(this, p, "DiodeL", "Diode A ----|>|---- ", false, 4, 188, 152);
    DCremovalR = Check(this, p, "DCremovalR", "DC removal B", false, 160, 170, 152);
    DiodeR = Check(this, p, "DiodeR", "Diode B ----|>|---- ", false, 160, 188, 152);
    Label(this, p, "LabelFirLength", "FIR tap length", 4, 211, 72, 13);
    Edit59 = Edit(this, p, "Edit59", "0", 76, 208, 44, RowHeight);
    TrackBar1 = Place<TTrackBar>(this, p, "TrackBar1", 160, 208, 70, 20);
    TrackBar1->SetVisible(false);
    TrackBar1->SetEnabled(false);
    TrackBar4 = Place<TTrackBar>(this, p, "TrackBar4", 234, 208, 70, 20);
    TrackBar4->SetVisible(false);
    TrackBar4->SetEnabled(false);

    // The response preview.
    Chart1 = Place<TChart>(this, p, "Chart1", 316, 0, 300, 150);
    Chart1->SetColor(clWhite);
    Chart1->SetLegendVisible(false);
    // A series is not a window control, so it is made with new instead of Place; the form becomes
    // its owner and frees it. SetParentChart is what puts it into Chart1: without that call the
    // series would exist but not be drawn.
    Series1 = new TFastLineSeries(this);
    Series1->SetName("Series1");
    Series1->SetSeriesColor(clLime);
    Series1->SetParentChart(Chart1);
    Series2 = new TFastLineSeries(this);
    Series2->SetName("Series2");
    Series2->SetSeriesColor(clRed);
    Series2->SetParentChart(Chart1);
    Label(this, p, "LabelSmoothLoc", "Smoothing window", 316, 157, 110, 13);
    // Uses the same window list as ComboBox5 on the Main page, so an index means the same window
    // in both, but the two selections are separate and have separate change handlers.
    SmoothLoc = List(this, p, "SmoothLoc", WindowItems, 0, 316, 170, 110, RowHeight);
    ViewA = Check(this, p, "ViewA", "A", true, 432, 172, 40);
    ViewB = Check(this, p, "ViewB", "B", true, 474, 172, 40);
    ViewLog = Check(this, p, "ViewLog", "log", false, 516, 172, 50);
    LabelFilterOrder = Label(this, p, "LabelFilterOrder",
                             "NOTE: DC removal acts before diode and filters. The order is: DC - removal, Diode, "
                             "Filter",
                             316, 194, 300, 30);
    LabelFilterOrder->SetWordWrap(true);
}

// Builds nine rows of button and sample on the left from a table, then the remaining options in
// two columns from x = 184 and x = 344. A further colour needs a member button and panel, a table
// row and a click binding in BindEvents.
void TSettingLayout::BuildColorsPage()
{
    TabSheet4 = Page(this, PageControl1, "TabSheet4", "Colors");
    TTabSheet* p = TabSheet4;

    // One row per display colour: its button and its sample panel, in the
    // colour it has until the configuration is read.
    struct Row {
        TButton*& button;
        const char* buttonName;
        const char* caption;
        TPanel*& panel;
        const char* panelName;
        TColor color;
    };
    // Colours are written as VCL stores them, 0xBBGGRR: 0x0000FF for the right channel is red,
    // 0xFF0000 for Transfer and ZRLC is blue, and 0x00FFFF for SUM is yellow. Reading them as RGB
    // would swap red and blue. clBtnFace is a system colour rather than a fixed value, so it
    // follows the desktop's scheme.
    const Row rows[] = {
        {Button23, "Button23", "Set LEFT color", Panel1, "Panel1", 0x00FF00},
        {Button24, "Button24", "Set RIGHT color", Panel2, "Panel2", 0x0000FF},
        {Button25, "Button25", "Set Transfer color", Panel3, "Panel3", 0xFF0000},
        {Button26, "Button26", "Set SUM color", Panel4, "Panel4", 0x00FFFF},
        {Button27, "Button27", "Set DIFF color", Panel5, "Panel5", 0xFF00FF},
        {Button29, "Button29", "Main Color", Panel6, "Panel6", clBtnFace},
        {Button37, "Button37", "CROSS color", Panel7, "Panel7", 0x000080},
        {Button41, "Button41", "Back Color", Panel8, "Panel8", 0x000000},
        {Button59, "Button59", "Set ZRLC color", Panel9, "Panel9", 0xFF0000},
    };
    // Rows are 24 pixels apart, which leaves 2 between the 22-pixel samples. The ninth starts at 4
    // + 8 * 24 = 196 and ends at 218, within the page's 228, so a tenth would not fit.
    int top = 4;
    for (const Row& r : rows) {
        r.button = Button(this, p, r.buttonName, r.caption, 4, top, 120);
        r.panel = Place<TPanel>(this, p, r.panelName, 128, top, 44, 22);
        r.panel->SetBevelOuter(bvLowered);
        r.panel->SetColor(r.color);
        top += 24;
    }

    Button28 = Button(this, p, "Button28", "Restore DEFAULT colors", 184, 4, 150, 24);
    Button22 = Button(this, p, "Button22", "KL Font", 184, 32, 150, 24);
    Button22->SetVisible(false);
    Button22->SetEnabled(false);
    CheckBox19 = Check(this, p, "CheckBox19", "White ret", false, 184, 62, 150);
    // Index -1 leaves neither separator selected, so code that reads the group before a choice is
    // made gets no valid item.
    DotComma = RadioGroup(this, p, "DotComma", "Decimal separator", {"Dot", "Comma"}, -1, 1, 184, 84, 150, 54);
    Label(this, p, "LabelDotCommaNote", "(not saved in INI file)", 184, 140, 150, 13);
    RadioGroup2 = RadioGroup(this, p, "RadioGroup2", "Thickness", {"1 pixel", "2 pixel", "3 pixel", "4 pixel"}, 0, 1,
                             344, 4, 150, 96);
    Label(this, p, "LabelThicknessNote", "(not saved in INI file)", 344, 102, 150, 13);
}

// Builds two groups side by side, scope capture and spectrum capture. Each has its own progress
// bar, hidden at first because no capture is running when the window is created.
void TSettingLayout::BuildCapturePage()
{
    TabSheet6 = Page(this, PageControl1, "TabSheet6", "Capture");
    TTabSheet* p = TabSheet6;

    GroupBoxScopeCapture = Group(this, p, "GroupBoxScopeCapture", "Scope capture", 4, 0, 400, 226);
    TGroupBox* g = GroupBoxScopeCapture;
    Label(this, g, "LabelCaptureSeconds", "Capture scope samples for", 6, 17, 140, 13);
    // Index 1 starts the list at 1 second. Positions and seconds part ways further on: index 3 is
    // 5 seconds.
    ComboBox7 =
        List(this, g, "ComboBox7", {"0", "1", "2", "5", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100"}, 1,
             150, 14, 60, RowHeight);
    Label(this, g, "LabelCaptureZero", "second(s) (0 = one input buffer)", 216, 17, 180, 13);
    Button14 = Button(this, g, "Button14", "Start capture scope", 6, 40, 140, 24);
    ProgressBar4 = Place<TProgressBar>(this, g, "ProgressBar4", 152, 44, 240, 16);
    ProgressBar4->SetVisible(false);
    Capture = RadioGroup(this, g, "Capture", "Capture scope:",
                         {"with no threshold", "after crossing trigger threshold", "only samples > trigger threshold"},
                         0, 1, 6, 68, 250, 70);
    Label36 = Label(this, g, "Label36", "Samples must cross threshold at least for:", 6, 145, 210, 13);
    Edit7 = Edit(this, g, "Edit7", "1", 220, 142, 80, RowHeight);
    Edit7->SetMaxLength(12);
    // Edit7 and its Apply button concern threshold crossings, so they start disabled while Capture
    // starts on index 0, no threshold. Code that selects another mode has to enable them if they
    // are to be used.
    Edit7->SetEnabled(false);
    Button36 = Button(this, g, "Button36", "Apply", 304, 142, 50);
    Button36->SetEnabled(false);
    Label37 = Label(this, g, "Label37", "consecutive samples", 6, 168, 388, 13);
    Label(this, g, "LabelPreTrigger", "Samples before scope acquisition point", 6, 189, 200, 13);
    Edit12 = Edit(this, g, "Edit12", "0", 208, 186, 40, RowHeight);
    // With typing ruled out, a user can change the value only through the up-down, which keeps it
    // between 0 and 10 without a check of the text.
    Edit12->SetReadOnly(true);
    UpDown5 = UpDownFor(this, g, "UpDown5", Edit12, 0, 10, 0, 248, 186, 16, 20);
    Label14 = Label(this, g, "Label14", "Buffer(s)", 270, 189, 124, 13);

    GroupBoxSpectrumCapture = Group(this, p, "GroupBoxSpectrumCapture", "Capture Spectrum", 410, 0, 206, 112);
    // From here g is the second group, and the calls below pass it as the parent, so a control
    // meant for the scope group must be added above this line.
    g = GroupBoxSpectrumCapture;
    Label(this, g, "LabelSpectrumBuffers", "Spectrum average for EDIT window", 6, 16, 194, 13);
    ComboBox6 = List(
        this, g, "ComboBox6",
        {"1", "2", "3", "4", "5", "10", "20", "30", "50", "80", "100", "150", "200", "500", "1000", "2000", "3000"}, 5,
        6, 32, 80, RowHeight);
    Label(this, g, "LabelSpectrumBuffersUnit", "buffer(s)", 92, 35, 60, 13);
    Button17 = Button(this, g, "Button17", "Start capture Spectrum", 6, 58, 184, 24);
    ProgressBar3 = Place<TProgressBar>(this, g, "ProgressBar3", 6, 88, 184, 16);
    ProgressBar3->SetVisible(false);
}

// Makes a row for each sweep value and then the averaging and type controls under them. The Apply
// buttons start disabled, although the edits already show 20 and 10000 as start and stop
// frequency.
void TSettingLayout::BuildThdPage()
{
    TabSheet9 = Page(this, PageControl1, "TabSheet9", "THD");
    TTabSheet* p = TabSheet9;

    // One row per sweep value: caption, edit, "Apply" (disabled), true value.
    struct Row {
        const char* captionName;
        const char* caption;
        TEdit*& edit;
        const char* editName;
        const char* text;
        TButton*& apply;
        const char* applyName;
        // A pointer, not a reference, because it may be null: the level row shows a fixed note and
        // has no member to store the label in.
        TLabel** info;
        const char* infoName;
        const char* infoText;
    };
    const Row rows[] = {
        {"LabelThdStart", "Start frequency", Edit16, "Edit16", "20", Button42, "Button42", &Label53, "Label53",
         "True start"},
        {"LabelThdStop", "Stop frequency", Edit17, "Edit17", "10000", Button43, "Button43", &Label54, "Label54",
         "True stop"},
        {"LabelThdStep", "Step", Edit18, "Edit18", "0", Button44, "Button44", &Label69, "Label69", "True step"},
        {"LabelThdLevel", "Digital level (%fs)", Edit19, "Edit19", "0", Button45, "Button45", nullptr, "LabelThdLevelNote",
         "Only for THD internally generated signal."},
    };
    // Rows are 28 pixels apart, at 4, 32, 60 and 88, which leaves top at 116, just above the
    // controls that begin at 120. Labels get 3 pixels more than the edits so that their texts line
    // up.
    int top = 4;
    for (const Row& r : rows) {
        Label(this, p, r.captionName, r.caption, 4, top + 3, 110, 13);
        r.edit = Edit(this, p, r.editName, r.text, 118, top, 70, RowHeight);
        r.apply = Button(this, p, r.applyName, "Apply", 192, top, 50);
        r.apply->SetEnabled(false);
        TLabel* info = Label(this, p, r.infoName, r.infoText, 248, top + 3, 260, 13);
        if (r.info)
            *r.info = info;
        top += 28;
    }
    Label(this, p, "LabelThdAverage", "Average for THD computation", 4, 123, 150, 13);
    SpectrumAverage = List(this, p, "SpectrumAverage", AverageItems, 0, 156, 120, 60, RowHeight);
    Label(this, p, "LabelThdType", "THD type", 4, 149, 70, 13);
    THDtype = List(this, p, "THDtype", {"THD-F", "THD-R"}, 0, 76, 146, 80, RowHeight);
    // The two definitions share one place; the type list shows one of them.
    Image1 = Place<TImage>(this, p, "Image1", 230, 120, 380, 100);
    Image2 = Place<TImage>(this, p, "Image2", 230, 120, 380, 100);
    // Hidden while THDtype starts on index 0. A change of type has to toggle both pictures, as
    // they would otherwise cover each other.
    Image2->SetVisible(false);
}

// Fills three groups at x = 4, 244 and 434: the simulated source, the converter's type B terms and
// the type A settings. The pointer g moves on to each group in turn, so the order of the
// statements decides where a control lands. The last two groups draw most of their rows from
// tables of one local type, Term.
void TSettingLayout::BuildUncertaintyPage()
{
    TabSheet10 = Page(this, PageControl1, "TabSheet10", "Uncertainty");
    TTabSheet* p = TabSheet10;

    // The simulated source: channel A on the left, channel B on the right.
    GroupBoxMonteCarlo = Group(this, p, "GroupBoxMonteCarlo", "Montecarlo settings", 4, 0, 236, 226);
    TGroupBox* g = GroupBoxMonteCarlo;
    Label(this, g, "LabelMonteCarloA", "Ch A", 6, 14, 108, 13);
    Label(this, g, "LabelMonteCarloB", "Ch B", 122, 14, 108, 13);
    TypeMCL = List(this, g, "TypeMCL", SimulatedWaveItems, 0, 6, 28, 108, RowHeight);
    TypeMCR = List(this, g, "TypeMCR", SimulatedWaveItems, 0, 122, 28, 108, RowHeight);
    Label96 = Label(this, g, "Label96", "Level(%fs)", 6, 52, 108, 13);
    Label97 = Label(this, g, "Label97", "Level(%fs)", 122, 52, 108, 13);
    Edit47 = Edit(this, g, "Edit47", "50", 6, 66, 60, RowHeight);
    Edit48 = Edit(this, g, "Edit48", "20", 122, 66, 60, RowHeight);
    Label105 = Label(this, g, "Label105", "Freq(Hz)", 6, 90, 108, 13);
    Label106 = Label(this, g, "Label106", "Freq(Hz)", 122, 90, 108, 13);
    Edit50 = Edit(this, g, "Edit50", "1000", 6, 104, 60, RowHeight);
    Edit51 = Edit(this, g, "Edit51", "1000", 122, 104, 60, RowHeight);
    // The white-noise edits stand hidden in the places of the level and
    // frequency edits they replace.
    MeanMCL = Edit(this, g, "MeanMCL", "50", Edit47->Left(), Edit47->Top(), 60, RowHeight);
    // Taking the position from the edit being replaced, instead of repeating its numbers, keeps
    // each pair together when the layout changes, but requires that edit to exist first. MeanMCR
    // lands at 122, 66 and DevMCR at 122, 104.
    MeanMCR = Edit(this, g, "MeanMCR", "20", Edit48->Left(), Edit48->Top(), 60, RowHeight);
    DevMCL = Edit(this, g, "DevMCL", "1000", Edit50->Left(), Edit50->Top(), 60, RowHeight);
    DevMCR = Edit(this, g, "DevMCR", "1000", Edit51->Left(), Edit51->Top(), 60, RowHeight);
    // Code that shows one of these has to hide its partner, as both fill the same rectangle. The
    // start choice, a sinusoid, calls for level and frequency.
    for (TEdit* hidden : {MeanMCL, MeanMCR, DevMCL, DevMCR})
        hidden->SetVisible(false);
    Label(this, g, "LabelPhaseB", "Phase Ch B (deg)", 6, 133, 108, 13);
    Edit49 = Edit(this, g, "Edit49", "20", 122, 130, 60, RowHeight);

    // The error model of the simulated converter.
    GroupBoxTypeB = Group(this, p, "GroupBoxTypeB", "A/D and D/A \"B\" uncertainty", 244, 0, 186, 226);
    g = GroupBoxTypeB;
    // Declared once and used again for the type A rows below. The edit field refers to the member
    // pointer to be set, and name serves for both the edit and its label.
    struct Term {
        TEdit*& edit;
        const char* name;
        const char* caption;
    };
    const Term terms[] = {
        {Edit40, "Edit40", "Quantization(unit)"},  {Edit41, "Edit41", "Jitter(%sampling time)"},
        {Edit42, "Edit42", "Offset (%fs)"},        {Edit43, "Edit43", "Gain (%fs)"},
        {Edit44, "Edit44", "Noise (bit or fraction)"}, {Edit45, "Edit45", "Integral (bit)"},
        {Edit46, "Edit46", "Differential (bit)"},  {Edit54, "Edit54", "Coverage factor"},
    };
    // Eight rows 22 pixels apart put the last one at 14 + 7 * 22 = 168; it ends at 188, just above
    // the check box at 194.
    int top = 14;
    for (const Term& t : terms) {
        // The label's name is built from the edit's, "LabelEdit40" for Edit40, because names
        // within one owner must be unique. The joined String is a temporary that lives until the
        // full statement ends, so c_str() stays valid throughout the call.
        Label(this, g, (String("Label") + t.name).c_str(), t.caption, 6, top + 3, 118, 13);
        t.edit = Edit(this, g, t.name, "0", 126, top, 54, RowHeight);
        top += 22;
    }
    OnMean = Check(this, g, "OnMean", "%OnMean", false, 6, 194, 86);
    Button58 = Button(this, g, "Button58", "Apply all", 96, 192, 84);

    // The defaults of the type-A uncertainty windows.
    GroupBoxTypeA = Group(this, p, "GroupBoxTypeA", "\"A\" uncertainty", 434, 0, 182, 226);
    g = GroupBoxTypeA;
    RefEach = Check(this, g, "RefEach", "Refresh rate", true, 6, 17, 100);
    Edit53 = Edit(this, g, "Edit53", "100", 116, 14, 60, RowHeight);
    const Term typeA[] = {
        {Edit55, "Edit55", "Coverage factor"},
        {Edit56, "Edit56", "Intervals"},
        {Edit57, "Edit57", "Max"},
        {Edit58, "Edit58", "Min"},
    };
    top = 40;
    for (const Term& t : typeA) {
        Label(this, g, (String("Label") + t.name).c_str(), t.caption, 6, top + 3, 106, 13);
        t.edit = Edit(this, g, t.name, "0", 116, top, 60, RowHeight);
        top += 24;
    }
    Button60 = Button(this, g, "Button60", "Apply all", 6, 140, 84);
}

// Builds the impedance settings in three columns: the ranges, then tare and bias, then range mode,
// method and sweep. Ranges and tare values come from tables that set the members by reference; the
// bias rows and the sweep are written out one by one.
void TSettingLayout::BuildZrlcPage()
{
    ZRLC = Page(this, PageControl1, "ZRLC", "ZRLC");
    TTabSheet* p = ZRLC;

    // Reference resistor and its uncertainty per range; the sixth range is
    // not offered.
    GroupBoxScale = Group(this, p, "GroupBoxScale", "Scale settings (Ohm, %)", 4, 0, 250, 226);
    TGroupBox* g = GroupBoxScale;
    Label(this, g, "LabelUncertHeader", "Uncert. %", 146, 14, 60, 13);
    struct Range {
        TEdit*& resistor;
        const char* resistorName;
        TEdit*& uncertainty;
        const char* uncertaintyName;
        TButton*& apply;
        const char* applyName;
    };
    // The row number is the range's position, so the resistor, uncertainty and Apply button in a
    // row must belong together: position 3 takes Edit22, Edit33 and Button48. BindEvents repeats
    // the same grouping in its own table, so change both.
    const Range ranges[] = {
        {Edit20, "Edit20", Edit31, "Edit31", Button46, "Button46"},
        {Edit21, "Edit21", Edit32, "Edit32", Button47, "Button47"},
        {Edit22, "Edit22", Edit33, "Edit33", Button48, "Button48"},
        {Edit23, "Edit23", Edit34, "Edit34", Button49, "Button49"},
        {Edit24, "Edit24", Edit35, "Edit35", Button50, "Button50"},
        {Edit25, "Edit25", Edit36, "Edit36", Button51, "Button51"},
    };
    for (int i = 0; i < 6; ++i) {
        const Range& r = ranges[i];
        const int top = 28 + 24 * i;
        // Shown numbers count from 1 while the array counts from 0, so LabelPosition[2] reads
        // "Position 3".
        const String n = std::to_string(i + 1);
        LabelPosition[i] = Label(this, g, ("LabelPosition" + n).c_str(), "Position " + n, 6, top + 3, 54, 13);
        r.resistor = Edit(this, g, r.resistorName, "0", 62, top, 80, RowHeight);
        r.uncertainty = Edit(this, g, r.uncertaintyName, "0", 146, top, 50, RowHeight);
        r.apply = Button(this, g, r.applyName, "Apply", 200, top, 44);
    }
    // The sixth row is created and then hidden, not skipped, because BindEvents binds Edit25,
    // Edit36 and Button51 like the rest and would otherwise use null pointers. The list needs its
    // type spelled out, since it mixes a label, edits and a button.
    for (TControl* sixth : std::initializer_list<TControl*>{LabelPosition[5], Edit25, Edit36, Button51})
        sixth->SetVisible(false);

    // Tare values.
    GroupBoxTare = Group(this, p, "GroupBoxTare", "Tare", 258, 0, 180, 118);
    g = GroupBoxTare;
    struct Tare {
        TEdit*& edit;
        const char* editName;
        TButton*& apply;
        const char* applyName;
        const char* labelName;
        const char* caption;
    };
    const Tare tares[] = {
        {Edit28, "Edit28", Button52, "Button52", "Label82", "Inductance (\u00B5H)"},
        {Edit29, "Edit29", Button53, "Button53", "LabelTareC", "Capacity (pF)"},
        {Edit30, "Edit30", Button54, "Button54", "LabelTareR", "Resistance (ohm)"},
        {Edit39, "Edit39", Button57, "Button57", "LabelTareZ", "Z (ohm)"},
    };
    int top = 14;
    for (const Tare& t : tares) {
        TLabel* label = Label(this, g, t.labelName, t.caption, 6, top + 3, 90, 13);
        // Wrapping the literal in a String compares the text; comparing two const char pointers
        // would compare addresses. The inductance label is the one with a member, so the other
        // three are not stored.
        if (t.labelName == String("Label82"))
            Label82 = label;
        t.edit = Edit(this, g, t.editName, "0", 98, top, 42, RowHeight);
        t.apply = Button(this, g, t.applyName, "Apply", 142, top, 34);
        top += 24;
    }

    // Bias calibration.
    GroupBoxBias = Group(this, p, "GroupBoxBias", "Bias (Balance, Phase)", 258, 122, 180, 68);
    g = GroupBoxBias;
    Label(this, g, "LabelBalance", "Balance", 6, 17, 50, 13);
    Edit37 = Edit(this, g, "Edit37", "1.00", 58, 14, 60, RowHeight);
    Button55 = Button(this, g, "Button55", "Apply", 122, 14, 50);
    Label(this, g, "LabelBiasPhase", "Phase", 6, 43, 50, 13);
    Edit38 = Edit(this, g, "Edit38", "0.00", 58, 40, 60, RowHeight);
    Button56 = Button(this, g, "Button56", "Apply", 122, 40, 50);

    AutoBias = Check(this, p, "AutoBias", "AutoBias", true, 258, 192, 84);
    AutoBias->SetHint("Set auto calibration procedure");
    CheckBox20 = Check(this, p, "CheckBox20", "Sch.", false, 346, 192, 84);
    CheckBox20->SetHint("View example of schematic for ZRLC");
    Swap = Check(this, p, "Swap", "Swap", false, 258, 210, 84);
    Swap->SetHint("Swap left and right input channel");
    LOOPsingen = Check(this, p, "LOOPsingen", "LoopGen", false, 346, 210, 84);
    LOOPsingen->SetHint("Switch from loop and continous generator mode");

    // Range mode, method and the frequency sweep.
    AutoRange =
        RadioGroup(this, p, "AutoRange", "Auto Range", {"CC level", "1000 Hz Sinus", "None"}, 2, 1, 442, 0, 174, 60);
    Method = RadioGroup(this, p, "Method", "Meas. method", {"Fourier", "LMS bridge"}, 0, 2, 442, 62, 174, 40);
    GroupBoxSweep = Group(this, p, "GroupBoxSweep", "Freq. sweep (Hz)", 442, 104, 174, 122);
    g = GroupBoxSweep;
    ComboBox11 = List(this, g, "ComboBox11", {}, -1, 6, 16, 80, RowHeight);
    Button65 = Button(this, g, "Button65", "Start", 90, 16, 40);
    Label102 = Label(this, g, "Label102", "", 134, 20, 36, 13);
    Button66 = Button(this, g, "Button66", "Stop", 90, 42, 40);
    Label103 = Label(this, g, "Label103", "", 134, 46, 36, 13);
    // No edit is tied to these arrows, hence the null pointer. The position lives in the control
    // itself, from 1 to 1000 and starting at 1, and Label101 beside it has the room for showing
    // the step.
    StepSweep = UpDownFor(this, g, "StepSweep", nullptr, 1, 1000, 1, 6, 68, 16, 22);
    Label101 = Label(this, g, "Label101", "Step=", 26, 72, 142, 13);
    Label(this, g, "LabelMeanSweep", "Mean", 6, 99, 40, 13);
    MeanSweep = Place<TSpinEdit>(this, g, "MeanSweep", 48, 96, 50, 20);
    // The limits come before the value so that the start value of 1 is already in range. They also
    // rule out a mean over zero sweeps.
    MeanSweep->SetMinValue(1);
    MeanSweep->SetMaxValue(100);
    MeanSweep->SetValue(1);
}

// Makes what belongs to the window rather than to a page. The command buttons have the form as
// parent, so they stay visible whichever page is active. The dialogs and timers take no place in
// the layout and are simply owned by the form.
void TSettingLayout::BuildButtonsAndComponents()
{
    struct Command {
        TButton*& button;
        const char* name;
        const char* caption;
    };
    const Command commands[] = {
        {Button1, "Button1", "OK"},          {Button2, "Button2", "Default Conf."}, {Button3, "Button3", "Save Config."},
        {Button6, "Button6", "Save As"},     {Button4, "Button4", "Open Config"},   {Button20, "Button20", "Help"},
    };
    // Six buttons of 96 pixels at a pitch of 104 start at 4, so the last runs from 524 to 620.
    // They stand at 268, below the page control, which ends at 264.
    int left = 4;
    for (const Command& c : commands) {
        c.button = Button(this, this, c.name, c.caption, left, 268, 96, 24);
        left += 104;
    }

    OpenDialog1 = Named<TOpenDialog>(this, "OpenDialog1");
    OpenDialog1->SetFilter("INI files (*.ini)|*.INI");
    SaveDialog1 = Named<TSaveDialog>(this, "SaveDialog1");
    SaveDialog1->SetFilter("Ini files (*.ini)|*.INI");
    // Both dialogs go through one loop, as TSaveDialog derives from TOpenDialog. The cast is
    // needed because the elements of a braced list in a range-based for must have one type, or the
    // list's type cannot be deduced.
    for (TOpenDialog* dialog : {OpenDialog1, static_cast<TOpenDialog*>(SaveDialog1)}) {
        // The dialog adds this extension when a typed name has none, so "test" becomes "test.ini".
        dialog->SetDefaultExt("ini");
        dialog->SetFileName("*.ini");
    }
    OpenDialog3 = Named<TOpenDialog>(this, "OpenDialog3");
    SaveDialog3 = Named<TSaveDialog>(this, "SaveDialog3");
    // Calibration files live in their own folder with their own extension.
    for (TOpenDialog* dialog : {OpenDialog3, static_cast<TOpenDialog*>(SaveDialog3)}) {
        dialog->SetFilter("Calibration files (*.cal)|*.CAL");
        dialog->SetDefaultExt("cal");
        dialog->SetFileName("*.cal");
    }
    ColorDialog1 = Named<TColorDialog>(this, "ColorDialog1");
    FontDialog1 = Named<TFontDialog>(this, "FontDialog1");

    // Calibration measurement and mixer auto-refresh; both start idle.
    Timer1 = Timer(this, "Timer1", 1100);
    // Intervals are in milliseconds, so once enabled Timer2 fires twice a second and Timer1 a
    // little less than once a second.
    Timer2 = Timer(this, "Timer2", 500);
}

// Attaches the handlers page by page; a control that had not been built would be dereferenced here
// as a null pointer. The helper lambdas turn a pointer to a member function into an event closure,
// one helper for each signature: plain notification, key press, key down and up-down click. Adding
// an event takes a virtual method in the class and one line here, with the helper that matches its
// parameters.
void TSettingLayout::BindEvents()
{
    using S = TSettingLayout;
    using Notify = void (S::*)(TObject*);
    using KeyPress = void (S::*)(TObject*, char&);
    using KeyDown = void (S::*)(TObject*, WORD&, TShiftState);
    using Arrow = void (S::*)(TObject*, TUDBtnType);
    // Each binding calls the virtual handler, so the window class's
    // override runs.
    auto notify = [this](Notify h) -> TNotifyEvent { return [this, h](TObject* s) { (this->*h)(s); }; };
    // The returned closure captures this and the method pointer by value, so it stays valid after
    // keyPress returns. The key is passed by reference, which lets a handler replace it, or set it
    // to 0 to drop the keystroke before the edit sees it.
    auto keyPress = [this](KeyPress h) -> TKeyPressEvent {
        return [this, h](TObject* s, char& key) { (this->*h)(s, key); };
    };
    // Key-down events carry a virtual-key code and the shift state, not a character, so they suit
    // keys such as Enter or the arrows. Setting the code to 0 stops further handling.
    auto keyDown = [this](KeyDown h) -> TKeyEvent {
        return [this, h](TObject* s, WORD& key, TShiftState shift) { (this->*h)(s, key, shift); };
    };
    auto arrow = [this](Arrow h) -> TUDClickEvent {
        return [this, h](TObject* s, TUDBtnType button) { (this->*h)(s, button); };
    };

    OnCreate = notify(&S::FormCreate);
    OnDestroy = notify(&S::FormDestroy);
    PageControl1->OnChange = notify(&S::PageControl1Change);

    // "Main"
    ComboBox3->OnChange = notify(&S::ComboBox3Change);
    ComboBox3->OnEnter = notify(&S::ComboBox3Enter);
    ComboBox1->OnChange = notify(&S::ComboBox1Change);
    ComboBox1->OnEnter = notify(&S::ComboBox1Enter);
    // The box is editable, so besides a pick from the list a typed rate has to be dealt with, and
    // its keys come here.
    ComboBox1->OnKeyDown = keyDown(&S::ComboBox1KeyDown);
    Button30->OnClick = notify(&S::Button30Click);
    MonoStereo->OnClick = notify(&S::MonoStereoClick);
    ComboBox5->OnChange = notify(&S::ComboBox5Change);
    GroupBox15->OnClick = notify(&S::GroupBox15Click);
    otto->OnClick = notify(&S::ottoClick);
    sedici->OnClick = notify(&S::sediciClick);
    ventiquattro->OnClick = notify(&S::ventiquattroClick);
    trentadue->OnClick = notify(&S::trentadueClick);
    Channels->OnChange = notify(&S::ChannelsChange);
    Edit26->OnChange = notify(&S::Edit26Change);
    Edit26->OnKeyPress = keyPress(&S::Edit26KeyPress);
    Edit27->OnChange = notify(&S::Edit27Change);
    Edit27->OnKeyPress = keyPress(&S::Edit27KeyPress);
    CheckBox8->OnClick = notify(&S::CheckBox8Click);
    CheckBox11->OnClick = notify(&S::CheckBox11Click);
    CheckBox10->OnClick = notify(&S::CheckBox10Click);
    CheckBox9->OnClick = notify(&S::CheckBox9Click);
    CheckBox14->OnClick = notify(&S::CheckBox14Click);
    CheckBox16->OnClick = notify(&S::CheckBox16Click);
    Multimedia->OnClick = notify(&S::MultimediaClick);
    Button18->OnClick = notify(&S::Button18Click);
    Button19->OnClick = notify(&S::Button19Click);
    ButtonCheck->OnClick = notify(&S::ButtonCheckClick);
    Button34->OnClick = notify(&S::Button34Click);

    // "Spectrum"
    CheckBox7->OnClick = notify(&S::CheckBox7Click);
    CheckBox12->OnClick = notify(&S::CheckBox12Click);
    CheckBox3->OnClick = notify(&S::CheckBox3Click);
    W3D->OnClick = notify(&S::W3DClick);
    CheckBox4->OnClick = notify(&S::CheckBox4Click);
    InfoSpectrum->OnClick = notify(&S::InfoSpectrumClick);
    CheckBox2->OnClick = notify(&S::CheckBox2Click);
    FULLvalue->OnClick = notify(&S::FULLvalueClick);
    StepYscale->OnChange = notify(&S::StepYscaleChange);
    Xaxis->OnChange = notify(&S::XaxisChange);
    SpeedButton1->OnClick = notify(&S::SpeedButton1Click);
    TrackBar14->OnChange = notify(&S::TrackBar14Change);
    TrackBar15->OnChange = notify(&S::TrackBar15Change);
    Button15->OnClick = notify(&S::Button15Click);
    Button16->OnClick = notify(&S::Button16Click);
    Button12->OnClick = notify(&S::Button12Click);
    Button13->OnClick = notify(&S::Button13Click);
    CheckBox13->OnClick = notify(&S::CheckBox13Click);
    ComboBox8->OnChange = notify(&S::ComboBox8Change);
    THD->OnClick = notify(&S::THDClick);
    THDn->OnClick = notify(&S::THDnClick);
    RadioGroup1->OnClick = notify(&S::RadioGroup1Click);
    CheckBox15->OnClick = notify(&S::CheckBox15Click);
    Edit13->OnChange = notify(&S::Edit13Change);
    Edit13->OnKeyPress = keyPress(&S::Edit13KeyPress);
    Edit14->OnChange = notify(&S::Edit14Change);
    Edit14->OnKeyPress = keyPress(&S::Edit14KeyPress);

    // "Scope"
    TrackBar7->OnChange = notify(&S::TrackBar7Change);
    TrackBar6->OnChange = notify(&S::TrackBar6Change);
    TrackBar8->OnChange = notify(&S::TrackBar8Change);
    TrackBar10->OnChange = notify(&S::TrackBar10Change);
    Button10->OnClick = notify(&S::Button10Click);
    CheckBox5->OnClick = notify(&S::CheckBox5Click);
    DAchA->OnClick = notify(&S::DAchAClick);
    Positive->OnClick = notify(&S::PositiveClick);
    Negative->OnClick = notify(&S::NegativeClick);
    // The threshold can be changed by typing or with the arrows, so the edit's key handlers and
    // the click of UpDown1 are both bound.
    DeltaThreshold->OnKeyDown = keyDown(&S::DeltaThresholdKeyDown);
    DeltaThreshold->OnKeyPress = keyPress(&S::DeltaThresholdKeyPress);
    UpDown1->OnClick = arrow(&S::UpDown1Click);
    TrackBar9->OnChange = notify(&S::TrackBar9Change);
    TrackBar11->OnChange = notify(&S::TrackBar11Change);
    TrackBar12->OnChange = notify(&S::TrackBar12Change);
    TrackBar13->OnChange = notify(&S::TrackBar13Change);
    Button11->OnClick = notify(&S::Button11Click);
    CheckBox6->OnClick = notify(&S::CheckBox6Click);
    DAchB->OnClick = notify(&S::DAchBClick);
    PositiveR->OnClick = notify(&S::PositiveRClick);
    NegativeR->OnClick = notify(&S::NegativeRClick);
    DeltaThresholdR->OnKeyDown = keyDown(&S::DeltaThresholdRKeyDown);
    DeltaThresholdR->OnKeyPress = keyPress(&S::DeltaThresholdRKeyPress);
    UpDown3->OnClick = arrow(&S::UpDown3Click);
    TrigLwR->OnClick = notify(&S::TrigLwRClick);
    YaxisScope->OnClick = notify(&S::YaxisScopeClick);
    UpDown2->OnClick = arrow(&S::UpDown2Click);
    UpDown4->OnClick = arrow(&S::UpDown4Click);

    // "Calibrate"
    ComboBox2->OnChange = notify(&S::ComboBox2Change);
    ComboBox9->OnChange = notify(&S::ComboBox9Change);
    Edit1->OnChange = notify(&S::Edit1Change);
    Edit52->OnChange = notify(&S::Edit52Change);
    Edit52->OnKeyPress = keyPress(&S::Edit52KeyPress);
    Button5->OnClick = notify(&S::Button5Click);
    Button31->OnClick = notify(&S::Button31Click);
    Button32->OnClick = notify(&S::Button32Click);
    Button33->OnClick = notify(&S::Button33Click);
    ChangeName->OnClick = notify(&S::ChangeNameClick);
    NoCheck->OnClick = notify(&S::NoCheckClick);
    Cal->OnClick = notify(&S::CalClick);
    Input->OnChange = notify(&S::InputChange);
    TrackBar16->OnChange = notify(&S::TrackBar16Change);
    Edit15->OnChange = notify(&S::Edit15Change);
    Edit15->OnKeyPress = keyPress(&S::Edit15KeyPress);
    Button35->OnClick = notify(&S::Button35Click);
    CheckBox1->OnClick = notify(&S::CheckBox1Click);
    Button7->OnClick = notify(&S::Button7Click);

    // "Device"
    ComboBox4->OnChange = notify(&S::ComboBox4Change);
    ComboBox10->OnChange = notify(&S::ComboBox10Change);
    Button21->OnClick = notify(&S::Button21Click);
    Button38->OnClick = notify(&S::Button38Click);
    Button39->OnClick = notify(&S::Button7Click);  // the same recording control as "Calibrate"
    Button40->OnClick = notify(&S::Button40Click);
    MonteCarlo->OnClick = notify(&S::MonteCarloClick);
    NE->OnClick = notify(&S::NEClick);

    // "Filters": both cut-off edits of a channel share its key handler.
    FiltA->OnClick = notify(&S::FiltAClick);
    FiltB->OnClick = notify(&S::FiltBClick);
    Edit3->OnChange = notify(&S::Edit3Change);
    Edit4->OnChange = notify(&S::Edit4Change);
    Edit5->OnChange = notify(&S::Edit5Change);
    Edit6->OnChange = notify(&S::Edit6Change);
    Edit3->OnKeyPress = keyPress(&S::Edit3KeyPress);
    Edit4->OnKeyPress = keyPress(&S::Edit3KeyPress);
    Edit5->OnKeyPress = keyPress(&S::Edit5KeyPress);
    Edit6->OnKeyPress = keyPress(&S::Edit5KeyPress);
    Button8->OnClick = notify(&S::Button8Click);
    Button9->OnClick = notify(&S::Button9Click);
    Edit59->OnChange = notify(&S::Edit59Change);
    Edit59->OnKeyPress = keyPress(&S::Edit59KeyPress);
    DCremovalL->OnClick = notify(&S::DCremovalLClick);
    DCremovalR->OnClick = notify(&S::DCremovalRClick);
    SmoothLoc->OnChange = notify(&S::SmoothLocChange);
    ViewA->OnClick = notify(&S::ViewAClick);
    ViewB->OnClick = notify(&S::ViewBClick);
    ViewLog->OnClick = notify(&S::ViewLogClick);

    // "Colors"
    Button23->OnClick = notify(&S::Button23Click);
    Button24->OnClick = notify(&S::Button24Click);
    Button25->OnClick = notify(&S::Button25Click);
    Button26->OnClick = notify(&S::Button26Click);
    Button27->OnClick = notify(&S::Button27Click);
    Button29->OnClick = notify(&S::Button29Click);
    Button37->OnClick = notify(&S::Button37Click);
    Button41->OnClick = notify(&S::Button41Click);
    Button59->OnClick = notify(&S::Button59Click);
    Button28->OnClick = notify(&S::Button28Click);
    Button22->OnClick = notify(&S::Button22Click);
    CheckBox19->OnClick = notify(&S::CheckBox19Click);
    DotComma->OnClick = notify(&S::DotCommaClick);
    RadioGroup2->OnClick = notify(&S::RadioGroup2Click);

    // "Capture"
    Button14->OnClick = notify(&S::Button14Click);
    Capture->OnClick = notify(&S::CaptureClick);
    Edit7->OnKeyPress = keyPress(&S::Edit7KeyPress);
    Edit7->OnKeyDown = keyDown(&S::Edit7KeyDown);
    Button36->OnClick = notify(&S::Button36Click);
    UpDown5->OnClick = arrow(&S::UpDown5Click);
    Button17->OnClick = notify(&S::Button17Click);

    // "THD"
    Edit16->OnChange = notify(&S::Edit16Change);
    Edit16->OnKeyPress = keyPress(&S::Edit16KeyPress);
    Edit16->OnKeyDown = keyDown(&S::Edit16KeyDown);
    Button42->OnClick = notify(&S::Button42Click);
    Edit17->OnChange = notify(&S::Edit17Change);
    Edit17->OnKeyPress = keyPress(&S::Edit17KeyPress);
    Edit17->OnKeyDown = keyDown(&S::Edit17KeyDown);
    Button43->OnClick = notify(&S::Button43Click);
    Edit18->OnChange = notify(&S::Edit18Change);
    Edit18->OnKeyPress = keyPress(&S::Edit18KeyPress);
    Edit18->OnKeyDown = keyDown(&S::Edit18KeyDown);
    Button44->OnClick = notify(&S::Button44Click);
    Edit19->OnChange = notify(&S::Edit19Change);
    Edit19->OnKeyPress = keyPress(&S::Edit19KeyPress);
    Edit19->OnKeyDown = keyDown(&S::Edit19KeyDown);
    Button45->OnClick = notify(&S::Button45Click);
    SpectrumAverage->OnChange = notify(&S::SpectrumAverageChange);
    THDtype->OnChange = notify(&S::THDtypeChange);

    // "Uncertainty"
    TypeMCL->OnChange = notify(&S::TypeMCLChange);
    TypeMCR->OnChange = notify(&S::TypeMCRChange);
    // Holds plain pointers, unlike the references in the Build tables: the edits exist by now, so
    // copying their addresses is enough. The two method pointers have different signatures, hence
    // separate types and helpers.
    struct EntryBinding {
        TEdit* edit;
        Notify change;
        KeyPress enter;
    };
    // One row ties both handlers to an edit. The four hidden white-noise edits are in the table
    // too, so they respond as soon as they are shown in place of the level and frequency edits.
    const EntryBinding entries[] = {
        {Edit47, &S::Edit47Change, &S::Edit47KeyPress},   {Edit48, &S::Edit48Change, &S::Edit48KeyPress},
        {Edit49, &S::Edit49Change, &S::Edit49KeyPress},   {Edit50, &S::Edit50Change, &S::Edit50KeyPress},
        {Edit51, &S::Edit51Change, &S::Edit51KeyPress},   {MeanMCL, &S::MeanMCLChange, &S::MeanMCLKeyPress},
        {MeanMCR, &S::MeanMCRChange, &S::MeanMCRKeyPress}, {DevMCL, &S::DevMCLChange, &S::DevMCLKeyPress},
        {DevMCR, &S::DevMCRChange, &S::DevMCRKeyPress},   {Edit40, &S::Edit40Change, &S::Edit40KeyPress},
        {Edit41, &S::Edit41Change, &S::Edit41KeyPress},   {Edit42, &S::Edit42Change, &S::Edit42KeyPress},
        {Edit43, &S::Edit43Change, &S::Edit43KeyPress},   {Edit44, &S::Edit44Change, &S::Edit44KeyPress},
        {Edit45, &S::Edit45Change, &S::Edit45KeyPress},   {Edit46, &S::Edit46Change, &S::Edit46KeyPress},
        {Edit54, &S::Edit54Change, &S::Edit54KeyPress},   {Edit53, &S::Edit53Change, &S::Edit53KeyPress},
        {Edit55, &S::Edit55Change, &S::Edit55KeyPress},   {Edit56, &S::Edit56Change, &S::Edit56KeyPress},
        {Edit57, &S::Edit57Change, &S::Edit57KeyPress},   {Edit58, &S::Edit58Change, &S::Edit58KeyPress},
    };
    // The closures copy the method pointers, so they do not depend on the local table once this
    // method ends.
    for (const EntryBinding& e : entries) {
        e.edit->OnChange = notify(e.change);
        e.edit->OnKeyPress = keyPress(e.enter);
    }
    OnMean->OnClick = notify(&S::OnMeanClick);
    Button58->OnClick = notify(&S::Button58Click);
    RefEach->OnClick = notify(&S::RefEachClick);
    Button60->OnClick = notify(&S::Button60Click);

    // "ZRLC": a range row's resistor and uncertainty edits share its change
    // handler; each has its own Enter handler.
    struct RangeBinding {
        TEdit* resistor;
        TEdit* uncertainty;
        Notify change;
        KeyDown resistorEnter;
        KeyDown uncertaintyEnter;
        TButton* apply;
        Notify applyClick;
    };
    // Rows follow the range table of BuildZrlcPage. In the first, a change in Edit20 or Edit31
    // calls Edit20Change, a key in Edit31 goes to Edit31KeyDown, and a click on Button46 goes to
    // Button46Click.
    const RangeBinding ranges[] = {
        {Edit20, Edit31, &S::Edit20Change, &S::Edit20KeyDown, &S::Edit31KeyDown, Button46, &S::Button46Click},
        {Edit21, Edit32, &S::Edit21Change, &S::Edit21KeyDown, &S::Edit32KeyDown, Button47, &S::Button47Click},
        {Edit22, Edit33, &S::Edit22Change, &S::Edit22KeyDown, &S::Edit33KeyDown, Button48, &S::Button48Click},
        {Edit23, Edit34, &S::Edit23Change, &S::Edit23KeyDown, &S::Edit34KeyDown, Button49, &S::Button49Click},
        {Edit24, Edit35, &S::Edit24Change, &S::Edit24KeyDown, &S::Edit35KeyDown, Button50, &S::Button50Click},
        {Edit25, Edit36, &S::Edit25Change, &S::Edit25KeyDown, &S::Edit36KeyDown, Button51, &S::Button51Click},
    };
    for (const RangeBinding& r : ranges) {
        r.resistor->OnChange = notify(r.change);
        // The shared handler can still tell the two edits apart by its Sender argument.
        r.uncertainty->OnChange = notify(r.change);
        r.resistor->OnKeyDown = keyDown(r.resistorEnter);
        r.uncertainty->OnKeyDown = keyDown(r.uncertaintyEnter);
        r.apply->OnClick = notify(r.applyClick);
    }
    Edit28->OnChange = notify(&S::Edit28Change);
    Edit28->OnKeyDown = keyDown(&S::Edit28KeyDown);
    Button52->OnClick = notify(&S::Button52Click);
    Edit29->OnChange = notify(&S::Edit29Change);
    Edit29->OnKeyDown = keyDown(&S::Edit29KeyDown);
    Button53->OnClick = notify(&S::Button53Click);
    Edit30->OnChange = notify(&S::Edit30Change);
    Edit30->OnKeyDown = keyDown(&S::Edit30KeyDown);
    Button54->OnClick = notify(&S::Button54Click);
    Edit39->OnChange = notify(&S::Edit39Change);
    Button57->OnClick = notify(&S::Button57Click);
    Edit37->OnChange = notify(&S::Edit37Change);
    Edit37->OnKeyDown = keyDown(&S::Edit37KeyDown);
    Button55->OnClick = notify(&S::Button55Click);
    Edit38->OnChange = notify(&S::Edit38Change);
    Edit38->OnKeyDown = keyDown(&S::Edit38KeyDown);
    Button56->OnClick = notify(&S::Button56Click);
    AutoRange->OnClick = notify(&S::AutoRangeClick);
    Method->OnClick = notify(&S::MethodClick);
    ComboBox11->OnChange = notify(&S::ComboBox11Change);
    Button65->OnClick = notify(&S::Button65Click);
    Button66->OnClick = notify(&S::Button66Click);
    // The up-down reports a step after it moved; the handler takes the new
    // position either way.
    StepSweep->OnClick = [this](TObject* s, TUDBtnType) {
        // Nothing reads this flag after the call, so whatever the handler does with it, the step
        // stands.
        bool allowChange = true;
        StepSweepChanging(s, allowChange);
    };
    MeanSweep->OnChange = notify(&S::MeanSweepChange);
    AutoBias->OnClick = notify(&S::AutoBiasClick);
    CheckBox20->OnClick = notify(&S::CheckBox20Click);
    Swap->OnClick = notify(&S::SwapClick);
    LOOPsingen->OnClick = notify(&S::LOOPsingenClick);

    // Below the pages.
    Button1->OnClick = notify(&S::Button1Click);
    Button2->OnClick = notify(&S::Button2Click);
    Button3->OnClick = notify(&S::Button3Click);
    Button6->OnClick = notify(&S::Button6Click);
    Button4->OnClick = notify(&S::Button4Click);
    Button20->OnClick = notify(&S::Button20Click);

    // Binding alone starts nothing: the timers call these methods only once they are enabled.
    Timer1->OnTimer = notify(&S::Timer1Timer);
    Timer2->OnTimer = notify(&S::Timer2Timer);
}
