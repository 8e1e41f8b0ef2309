/*
 * Builds the waveform generator window in code: a side panel on the right and eight pages filling
 * the rest. The constructor makes the side panel and the empty pages, hands the pages to the Build
 * methods, and finishes by connecting events. Controls are created through the layout_builder
 * helpers with the form as owner and a page or group box as parent, and their pointers are kept in
 * form members. BindEvents dereferences those members, so it has to come after the building steps.
 * No signal logic lives here; user actions are passed on to the form's handler methods.
 */
#include "forms/GenFunLayout.h"

#include "forms/LayoutBuilder.h"
#include "vcl/Graphics.h"

using namespace layout_builder;

namespace {

// The layout uses fixed pixel positions. The side panel takes 96 of the 780 pixels, leaving about
// 684 for the pages, less the page control's borders. The widest content, the output lines group
// on the setup page, ends at 392 + 280 = 672, so there is little room to widen anything without
// raising this.
constexpr int ClientW = 780;
constexpr int ClientH = 410;
constexpr int SideW = 96;

// A braced list bound to a namespace-scope initializer_list keeps its backing array for the whole
// run, so both channels can read it. The combo boxes start by index, and index 0 is "Sine";
// inserting or reordering entries shifts the index of those behind them.
const std::initializer_list<const char*> WaveItems = {
    "Sine",     "Square",      "Sweep (Sine)",         "White noise", "Pink Noise",  "CUSTOM",
    "Pulse(s)", "Triangular/Sawtooth", "PassThrough", "Square Aliased (fast)", "DC positive", "DC negative"};
// Index 0, "Full range", is the starting choice for both channels.
const std::initializer_list<const char*> RangeItems = {"Full range", "10Hz-100Hz", "100Hz-1KHz", "1KHz-10KHz",
                                                       "1KHz-Max Hz"};

// One channel's group of the "Main" page.
struct ChannelControls {
    // These are plain pointers for handing the controls back to BuildMain. The controls belong to
    // the owner passed to MakeChannel, so copying or dropping this struct frees nothing.
    TGroupBox* group;
    TCheckBox* enable;
    TComboBox* wave;
    TComboBox* range;
    TTrackBar* frequency;
    TPaintBox* scale;
    TEdit* edit;
    TUpDown* updown;
    TButton* apply;
    TButton* sharp;
    TButton* flat;
};

// Builds one channel's group, with the group on the page and the other controls inside the group,
// so their coordinates are relative to it. The array parameter is really a pointer and its length
// is not checked: callers must supply ten names, in the order group, enable, wave, range,
// frequency, scale, edit, up-down, apply, sharp. The names must differ between the two channels
// because both sets have the same owner.
ChannelControls MakeChannel(TComponent* owner, TWinControl* page, int top, const char* caption, const char* names[10])
{
    ChannelControls c{};
    c.group = Group(owner, page, names[0], caption, 4, top, 366, 140);
    c.enable = Check(owner, c.group, names[1], "Enable", true, 8, 18, 64);
    c.wave = List(owner, c.group, names[2], WaveItems, 0, 76, 16, 150);
    c.range = List(owner, c.group, names[3], RangeItems, 0, 232, 16, 126);
    c.frequency = Track(owner, c.group, names[4], trHorizontal, 1, 20480, 1, 8, 42, 350, 28);
    // The scale is inset 4 pixels at each end of the slider above it: the slider spans 8 to 358,
    // the paint box 12 to 354. Moving or resizing one means adjusting the other, or the marks
    // drift away from the slider.
    c.scale = Place<TPaintBox>(owner, c.group, names[5], 12, 72, 342, 16);
    // The decade labels are small one-bit text: the face made for that.
    c.scale->Canvas()->Font()->SetName("Small Fonts");
    c.edit = Edit(owner, c.group, names[6], "1000.00", 8, 96, 110);
    // The up-down starts at 0 while the box reads 1000.00, so its position is not the frequency.
    // The wide range on both sides of 0 leaves room to click a long way in either direction before
    // the position reaches an end.
    c.updown = UpDown(owner, c.group, names[7], -1000000, 1000000, 0, 118, 96);
    // Apply starts disabled because the box still holds its starting text. That text is set before
    // any OnChange handler is attached, so building the form does not count as an edit.
    c.apply = Button(owner, c.group, names[8], "Apply", 140, 95, 60, 23);
    c.apply->SetEnabled(false);
    c.sharp = Button(owner, c.group, names[9], "#", 206, 95, 24, 23);
    c.sharp->SetVisible(false);
    return c;
}

}  // namespace

// Order matters here: the page control comes before its pages, the pages before the Build methods
// that fill them, and BindEvents last. Since handlers are attached only at the end, the texts,
// check states and positions set during building reach none of the form's handlers.
TGenFunLayout::TGenFunLayout(TComponent* owner) : TForm(owner)
{
    SetName("GenFun");
    SetCaption("Waveform Generator");
    SetClientWidth(ClientW);
    SetClientHeight(ClientH);
    // This must agree with the "Stay on top" box below, which is created checked. Changing one
    // starting state alone would make the box misreport the window until it is clicked.
    SetFormStyle(fsStayOnTop);
    // A tool window border cannot be dragged to a new size, which suits the fixed coordinates used
    // on the pages.
    SetBorderStyle(bsToolWindow);
    SetPosition(poMainFormCenter);

    SidePanel = PlainPanel(this, this, "SidePanel", alRight, SideW);
    CheckBox1 = Check(this, SidePanel, "CheckBox1", "Stay on top", true, 4, 6, 88);
    OnOff = Button(this, SidePanel, "OnOff", "On", 4, 30, 60, 30);
    Panel1 = Place<TPanel>(this, SidePanel, "Panel1", 68, 34, 22, 22);
    // Red, green and blue are equal in this value, so it is a neutral grey whichever order the
    // colour bytes are in.
    Panel1->SetColor(static_cast<TColor>(0x808080));
    // Output lost in gaps while streaming: a lamp and the count of frames.
    LossLamp = Place<TPanel>(this, SidePanel, "LossLamp", 4, 66, 14, 14);
    LossLamp->SetColor(static_cast<TColor>(0x808080));
    // Only the switch for showing hints is set here, on the lamp and on the counter; neither has a
    // hint text yet, so one must be assigned before anything pops up.
    LossLamp->SetShowHint(true);
    LossCount = Label(this, SidePanel, "LossCount", "Lost: 0", 22, 65, 70);
    LossCount->SetShowHint(true);
    Button12 = Button(this, SidePanel, "Button12", "Help", 4, 86, 86, 24);
    Label13 = Label(this, SidePanel, "Label13", "Output Vol. ", 4, 116, 88);
    // A vertical track bar has its minimum at the top, and position 0 goes with the "100%" label
    // below, so the position counts downwards from full volume. Code turning it into a level has
    // to invert it: position 0 means 65535, position 65535 means 0. The last argument is a tenth
    // of the range, 65535 / 10 rounded up to 6554.
    TrackBar8 = Track(this, SidePanel, "TrackBar8", trVertical, 0, 65535, 0, 24, 134, 36, 228, 6554);
    Label14 = Label(this, SidePanel, "Label14", "100%", 20, 366, 60);

    PageControl1 = Aligned<TPageControl>(this, this, "PageControl1", alClient, 0);
    TabMain = Page(this, PageControl1, "TabMain", "Main");
    TabCustom = Page(this, PageControl1, "TabCustom", "Custom Function");
    TabSetup = Page(this, PageControl1, "TabSetup", "General setup");
    TabPulse = Page(this, PageControl1, "TabPulse", "Pulse");
    TabSweep = Page(this, PageControl1, "TabSweep", "Sweep");
    TabTriangle = Page(this, PageControl1, "TabTriangle", "Triangle/Sawtooth");
    TabNoise = Page(this, PageControl1, "TabNoise", "Noise");
    TabFile = Page(this, PageControl1, "TabFile", "File");
    // Chosen before OnChange is attached, so opening on "Main" does not run PageControl1Change.
    PageControl1->SetActivePage(TabMain);

    BuildMain(TabMain);
    BuildSetup(TabSetup);
    BuildPulseSweepTriangle();
    BuildNoiseCustomFile();
    // The interval is in milliseconds, so Timer1Timer runs about twice a second while the timer is
    // enabled.
    Timer1 = Timer(this, "Timer1", 500);
    BindEvents();
}

// Fills the "Main" page. Both channels come from MakeChannel, and the returned pointers are copied
// into the form members that BindEvents uses. The groups are 140 pixels high and stacked with a 4
// pixel gap: the left one runs from 2 to 142, the right one starts at 146.
void TGenFunLayout::BuildMain(TTabSheet* page)
{
    // The order must match the indices MakeChannel reads: entry 0 names the group, entry 4 the
    // slider, entry 9 the "#" button. Swapping two entries still compiles but gives controls each
    // other's names.
    const char* leftNames[10] = {"GroupBox5", "left", "WaveLEFT", "ComboBox1", "TrackBar1",
                                 "PaintBox1", "Edit1", "UpDown8", "Button7", "Button3"};
    const ChannelControls l = MakeChannel(this, page, 2, "Left(A) channel", leftNames);
    GroupBox5 = l.group;
    left = l.enable;
    WaveLEFT = l.wave;
    ComboBox1 = l.range;
    TrackBar1 = l.frequency;
    PaintBox1 = l.scale;
    Edit1 = l.edit;
    UpDown8 = l.updown;
    Button7 = l.apply;
    Button3 = l.sharp;
    // The "b" button is not among MakeChannel's ten names, so it is added to the finished group
    // here. Like the "#" button it starts hidden.
    Button4 = Button(this, GroupBox5, "Button4", "b", 262, 95, 24, 23);
    Button4->SetVisible(false);

    const char* rightNames[10] = {"GroupBox7", "right", "WaveRIGHT", "ComboBox2", "TrackBar3",
                                  "PaintBox2", "Edit2", "UpDown9", "Button8", "Button5"};
    const ChannelControls r = MakeChannel(this, page, 146, "Right(B) channel", rightNames);
    GroupBox7 = r.group;
    right = r.enable;
    WaveRIGHT = r.wave;
    ComboBox2 = r.range;
    TrackBar3 = r.frequency;
    PaintBox2 = r.scale;
    Edit2 = r.edit;
    UpDown9 = r.updown;
    Button8 = r.apply;
    Button5 = r.sharp;
    Button6 = Button(this, GroupBox7, "Button6", "b", 262, 95, 24, 23);
    Button6->SetVisible(false);
    // The interlock box exists once, inside the right channel's group, though it concerns both
    // frequency sliders.
    Lock = Check(this, GroupBox7, "Lock", "Interlock", false, 280, 98, 80);
    Lock->SetHint("if checked synchronize left and right frequency trackbar");

    GroupBox6 = Group(this, page, "GroupBox6", "Level", 376, 2, 200, 232);
    Label3 = Label(this, GroupBox6, "Label3", "A = 30 %", 8, 18, 90);
    Label8 = Label(this, GroupBox6, "Label8", "B = 30 %", 104, 18, 90);
    // Both level sliders share one range and starting position, so a position can be copied from
    // one to the other unchanged. The range ends at 32767, the largest signed 16-bit value, and
    // the last argument is again a tenth of it, rounded up.
    TrackBar2 = Track(this, GroupBox6, "TrackBar2", trVertical, 0, 32767, 0, 30, 36, 36, 140, 3277);
    TrackBar4 = Track(this, GroupBox6, "TrackBar4", trVertical, 0, 32767, 0, 126, 36, 36, 140, 3277);
    Edit5 = Edit(this, GroupBox6, "Edit5", "", 8, 180, 86);
    Edit6 = Edit(this, GroupBox6, "Edit6", "", 104, 180, 86);
    CheckBox2 = Check(this, GroupBox6, "CheckBox2", "Interlock", false, 60, 208, 90);

    GroupBox8 = Group(this, page, "GroupBox8", "Phase (added to right chan)", 376, 238, 200, 50);
    phase = Edit(this, GroupBox8, "phase", "0.00", 8, 20, 100);
    Button11 = Button(this, GroupBox8, "Button11", "Apply", 120, 19, 64, 23);
    Button11->SetEnabled(false);
    Loop = Check(this, page, "Loop", "Loop mode", false, 382, 296, 120);
    Loop->SetHint("Endless loop on same data in soundcard or acquisition device (less resource consuming but not "
                  "real time)");
}

// Fills the "General setup" page: output format, output volume, device and output lines. The lists
// without entries here, for sampling rates, devices and lines, must be filled before they offer a
// choice.
void TGenFunLayout::BuildSetup(TTabSheet* page)
{
    GroupBox10 = Group(this, page, "GroupBox10", "Output", 6, 6, 250, 190);
    Label29 = Label(this, GroupBox10, "Label29", "Sampling rate (Hz)", 8, 24, 120);
    // The list starts empty with index -1, meaning no selection. The csDropDown style lets the
    // user type a rate as well as pick one, which is why this box also has a key press handler.
    FreqCamp = List(this, GroupBox10, "FreqCamp", {}, -1, 140, 20, 100, 21, csDropDown);
    // Five characters allow typed rates up to 99999, such as 44100 or 96000.
    FreqCamp->SetMaxLength(5);
    Label36 = Label(this, GroupBox10, "Label36", "Buffer length", 8, 54, 120);
    // The starting index is 5, counted from 0: 64, 128, 256, 512, 1024, 2048, so the buffer length
    // starts at 2048. An entry added before that point would silently change the default.
    Buff = List(this, GroupBox10, "Buff",
                {"64", "128", "256", "512", "1024", "2048", "4096", "8192", "16384", "32767", "65536"}, 5, 140,
                50, 100);
    Label37 = Label(this, GroupBox10, "Label37", "Num. of buffers", 8, 84, 120);
    // Index 7 is the entry "8", as the list starts at 1 while indices start at 0.
    NumOfBuff = List(this, GroupBox10, "NumOfBuff", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "16", "32"},
                     7, 140, 80, 100);
    // Radio buttons exclude each other within one parent, so the three depths need a group box of
    // their own. Exactly one, 16, is created checked.
    BitPerS = Group(this, GroupBox10, "BitPerS", "Bit depth", 8, 110, 232, 44);
    otto = Radio(this, BitPerS, "otto", "8 ", false, 10, 18, 50);
    sedici = Radio(this, BitPerS, "sedici", "16", true, 80, 18, 50);
    ventiquattro = Radio(this, BitPerS, "ventiquattro", "24", false, 150, 18, 50);
    Button2 = Button(this, GroupBox10, "Button2", "As input", 8, 160, 90, 24);
    Button2->SetHint("Click to set value of frequency sampling the same of Scope/Spectrum settings");
    Memo2 = Place<TMemo>(this, page, "Memo2", 6, 204, 250, 70);
    Memo2->SetReadOnly(true);
    Memo2->SetWordWrap(true);
    Memo2->Lines()->Add("Choosing Pink Noise on either channel forces the output sampling rate to 44100 Hz.");
    GroupBox12 = Group(this, page, "GroupBox12", "Output volume", 270, 6, 110, 268);
    // Same range and starting position as TrackBar8 on the side panel, so a position can be
    // carried between the two volume sliders without conversion.
    TrackBar7 = Track(this, GroupBox12, "TrackBar7", trVertical, 0, 65535, 0, 36, 20, 36, 210, 6554);
    Label7 = Label(this, GroupBox12, "Label7", "100%", 30, 238, 60);
    GroupBox20 = Group(this, page, "GroupBox20", "Output device", 6, 282, 374, 56);
    OutputDeviceList = List(this, GroupBox20, "OutputDeviceList", {}, -1, 8, 22, 356);
    GroupBox21 = Group(this, page, "GroupBox21", "Output lines", 392, 6, 280, 268);
    // Hiding the group also hides the check list inside it, so showing the group again is enough
    // to bring both back.
    GroupBox21->SetVisible(false);
    Output = Place<TCheckListBox>(this, GroupBox21, "Output", 8, 22, 264, 236);
}

// Fills the pulse, sweep and triangle pages in one go. The pulse and sweep controls are stored as
// they are made; the triangle page builds two alike channels through a lambda and looks the
// controls up by name afterwards.
void TGenFunLayout::BuildPulseSweepTriangle()
{
    Label15 = Label(this, TabPulse, "Label15", "Pulse width (microseconds)", 8, 14, 230);
    PulseWidth = Edit(this, TabPulse, "PulseWidth", "500", 246, 10, 90);
    Label16 = Label(this, TabPulse, "Label16", "Repetition interval (microseconds)", 8, 44, 230);
    PulseRepetition = Edit(this, TabPulse, "PulseRepetition", "500", 246, 40, 90);
    // Index 1 selects "Infinite"; the second 1 is the number of columns.
    RadioGroup3 = RadioGroup(this, TabPulse, "RadioGroup3", "Pulses", {"Single shot pulses", "Infinite", "User defined"},
                             1, 1, 8, 72, 220, 100);
    Label10 = Label(this, TabPulse, "Label10", "Number of pulses", 246, 80, 130);
    PulseNumber = Edit(this, TabPulse, "PulseNumber", "1000", 246, 98, 90);
    Label11 = Label(this, TabPulse, "Label11", "", 246, 124, 130);
    ApplyPulse = Button(this, TabPulse, "ApplyPulse", "Apply", 8, 182, 70, 24);
    ApplyPulse->SetEnabled(false);
    Label12 = Label(this, TabPulse, "Label12", "", 8, 216, 300);

    Label17 = Label(this, TabSweep, "Label17", "From (Hz)", 8, 14, 120);
    FromFreq = Edit(this, TabSweep, "FromFreq", "1.00", 140, 10, 100);
    Label18 = Label(this, TabSweep, "Label18", "To (Hz)", 8, 44, 120);
    ToFreq = Edit(this, TabSweep, "ToFreq", "20000.00", 140, 40, 100);
    Label19 = Label(this, TabSweep, "Label19", "Time to sweep (s)", 8, 74, 120);
    TimeToSweep = Edit(this, TabSweep, "TimeToSweep", "10", 140, 70, 100);
    Button29 = Button(this, TabSweep, "Button29", "Apply", 8, 104, 70, 24);
    Button29->SetEnabled(false);
    BiDir = Check(this, TabSweep, "BiDir", "Bi-directional", true, 140, 108, 120);

    // Creates one triangle channel and returns only its group. The other controls stay reachable
    // through their names, since the form is their owner. The parameters are all strings apart
    // from the top position, so the compiler will not notice two names passed in the wrong order.
    auto channel = [this](const char* group, const char* caption, int top, const char* bar, const char* button,
                          const char* paint, const char* b1, const char* b2, const char* perc) {
        TGroupBox* g = Group(this, TabTriangle, group, caption, 6, top, 520, 150);
        // The slider starts at 250, the midpoint of 0 to 500, and the last argument is a tenth of
        // the range.
        Track(this, g, bar, trHorizontal, 0, 500, 250, 8, 18, 250, 28, 50);
        Button(this, g, button, "Triangle", 8, 50, 80, 24);
        Place<TPaintBox>(this, g, paint, 270, 18, 240, 100);
        Label(this, g, b1, "", 270, 124, 110);
        Label(this, g, b2, "", 400, 124, 110);
        Label(this, g, perc, "", 100, 54, 100);
        return g;
    };
    GroupBox13 = channel("GroupBox13", "Left(A) channel", 4, "TrackBar5", "Button9", "LeftPaint", "B1L", "B2L",
                         "PercL");
    GroupBox14 = channel("GroupBox14", "Right(B) channel", 160, "TrackBar6", "Button10", "RightPaint", "B1R",
                         "B2R", "PercR");
    // FindComponent searches the form's own components by name and returns null if nothing
    // matches. The casts are unchecked, so each name must be spelled as in the channel calls above
    // and each type must be the one the lambda created. A misspelt name for a slider, button or
    // paint box would surface as a null pointer in BindEvents.
    TrackBar5 = static_cast<TTrackBar*>(FindComponent("TrackBar5"));
    Button9 = static_cast<TButton*>(FindComponent("Button9"));
    LeftPaint = static_cast<TPaintBox*>(FindComponent("LeftPaint"));
    B1L = static_cast<TLabel*>(FindComponent("B1L"));
    B2L = static_cast<TLabel*>(FindComponent("B2L"));
    PercL = static_cast<TLabel*>(FindComponent("PercL"));
    TrackBar6 = static_cast<TTrackBar*>(FindComponent("TrackBar6"));
    Button10 = static_cast<TButton*>(FindComponent("Button10"));
    RightPaint = static_cast<TPaintBox*>(FindComponent("RightPaint"));
    B1R = static_cast<TLabel*>(FindComponent("B1R"));
    B2R = static_cast<TLabel*>(FindComponent("B2R"));
    PercR = static_cast<TLabel*>(FindComponent("PercR"));
}

// Fills the noise, custom function and file pages. On the custom page, the harmonic being edited
// sits on the left, the list of harmonics in the middle, and the buttons for the whole function on
// the right.
void TGenFunLayout::BuildNoiseCustomFile()
{
    Label20 = Label(this, TabNoise, "Label20", "Distribution", 8, 14, 100);
    ComboBox3 = List(this, TabNoise, "ComboBox3", {"Gaussian", "Uniform"}, 0, 110, 10, 120);
    // The plus-minus sign is written as an escape so that the source stays plain ASCII. A mean of
    // 0.00 is the centre of the stated range.
    GroupBox15 = Group(this, TabNoise, "GroupBox15", "Parameters %fs  (range \u00b1 50%) ", 6, 44, 300, 90);
    Label21 = Label(this, GroupBox15, "Label21", "Mean", 8, 24, 110);
    Edit3 = Edit(this, GroupBox15, "Edit3", "0.00", 120, 20, 90);
    Button14 = Button(this, GroupBox15, "Button14", "Apply", 220, 19, 60, 23);
    Button14->SetEnabled(false);
    Label22 = Label(this, GroupBox15, "Label22", "Std. deviation", 8, 56, 110);
    Edit4 = Edit(this, GroupBox15, "Edit4", "0.00", 120, 52, 90);
    Button15 = Button(this, GroupBox15, "Button15", "Apply", 220, 51, 60, 23);
    Button15->SetEnabled(false);

    GroupBox11 = Group(this, TabCustom, "GroupBox11", "Custom Function: NONAME", 6, 6, 628, 330);
    // The harmonic being edited.
    // Each box of the edited harmonic: its caption above, its up-down beside.
    auto box = [this](TLabel*& label, const char* labelName, const char* caption, TEdit*& edit, const char* editName,
                      const char* text, bool shortText, TUpDown*& updown, const char* updownName, int min, int max,
                      int position, int left, int top, int width) {
        // The label, edit and up-down arrive as references to pointers, so these assignments set
        // the form's members directly. With left 8, top 20 and width 70, as for the amplitude, the
        // caption lands at 8,20, the box at 8,36 and the up-down against the box's right edge at
        // 78,36.
        label = Label(this, GroupBox11, labelName, caption, left, top, 100);
        edit = Edit(this, GroupBox11, editName, text, left, top + 16, width);
        // Phases, amplitude and depth are held to six characters. The two frequency boxes pass
        // false, as a value such as 20000.00 already needs eight.
        if (shortText)
            edit->SetMaxLength(6);
        updown = UpDown(this, GroupBox11, updownName, min, max, position, left + width, top + 16);
    };
    // The box text and the up-down position are given separately and need not agree: here the text
    // is -999 and the position 0. For the other harmonic boxes the two do match, for instance 1000
    // and 1000 for the frequency.
    box(Label38, "Label38", "Amplitude (dB)", Amplitude_, "Amplitude_", "-999", true, UpDown1, "UpDown1", 0, 100, 0,
        8, 20, 70);
    box(Label39, "Label39", "Phase (deg)", Phase_, "Phase_", "0", true, UpDown2, "UpDown2", 0, 360, 0, 112, 20, 60);
    box(Label40, "Label40", "Frequency (Hz)", Frequency_, "Frequency_", "1000", false, UpDown3, "UpDown3", 0, 20000,
        1000, 8, 62, 70);
    Label41 = Label(this, GroupBox11, "Label41", "Modulation", 112, 62, 100);
    TypeOfAmp_ = List(this, GroupBox11, "TypeOfAmp_", {"Constant", "Sinus", "Square", "Triangle"}, 0, 112, 78, 96);
    box(Label51, "Label51", "Mod. phase (deg)", Phase_Amp, "Phase_Amp", "0", true, UpDown5, "UpDown5", 0, 360, 0, 8,
        106, 70);
    // The modulation frequency starts at 1 rather than 0, unlike the harmonic's own frequency, so
    // the up-down cannot step it down to zero.
    box(Label52, "Label52", "Mod. freq. (Hz)", Frequency_Amp, "Frequency_Amp", "100", false, UpDown6, "UpDown6", 1,
        20000, 100, 112, 106, 70);
    box(Label69, "Label69", "Mod. depth (%)", PercMod, "PercMod", "100", true, UpDown7, "UpDown7", 1, 100, 100, 8, 150,
        70);
    NameHarm = Label(this, GroupBox11, "NameHarm", "", 8, 196, 240, 28);
    NameHarm->SetWordWrap(true);
    Button21 = Button(this, GroupBox11, "Button21", "Add New >>", 8, 230, 150, 25);
    Button26 = Button(this, GroupBox11, "Button26", "Update selected >>", 8, 260, 150, 25);
    Button26->SetEnabled(false);
    // As built, this button is enabled while the list is still empty, so Button24Click has to cope
    // with no harmonic being selected.
    Button24 = Button(this, GroupBox11, "Button24", "Delete selected >>", 8, 290, 150, 25);

    Label5 = Label(this, GroupBox11, "Label5", "Harmonics of the custom function", 252, 20, 214);
    ListBox1 = Place<TListBox>(this, GroupBox11, "ListBox1", 252, 36, 214, 284);
    Button23 = Button(this, GroupBox11, "Button23", "Open Function", 474, 36, 146, 25);
    Button22 = Button(this, GroupBox11, "Button22", "Save Function", 474, 66, 146, 25);
    Button22->SetEnabled(false);
    Button25 = Button(this, GroupBox11, "Button25", "Save Function As", 474, 96, 146, 25);
    Button13 = Button(this, GroupBox11, "Button13", "Delete ALL", 474, 136, 146, 25);
    scale = RadioGroup(this, GroupBox11, "scale", "Amplitude scale", {"dB", "%fullscale"}, 0, 1, 474, 170, 146, 76);
    Button1 = Button(this, GroupBox11, "Button1", "Visual tool", 474, 292, 146, 25);
    Label4 = Label(this, TabCustom, "Label4", "Edit not available if in loop mode", 6, 340, 300);
    Label4->SetVisible(false);

    Label23 = Label(this, TabFile, "Label23", "Text waveforms", 8, 14, 200);
    Button16 = Button(this, TabFile, "Button16", "Open waveform", 8, 40, 120, 25);
    Button17 = Button(this, TabFile, "Button17", "Run", 140, 40, 80, 25);
    Button17->SetEnabled(false);
    FileLoading = Label(this, TabFile, "FileLoading", "Loading.....", 232, 45, 120);
    FileLoading->SetVisible(false);
    FileInfo = Label(this, TabFile, "FileInfo", "", 8, 74, 420);
    // A separate parent from the setup page's BitPerS group, so choosing a depth for a file leaves
    // the output depth's radio buttons untouched.
    GroupBox16 = Group(this, TabFile, "GroupBox16", "Bit depth", 8, 100, 220, 48);
    RadioButton1 = Radio(this, GroupBox16, "RadioButton1", "8 ", false, 10, 18, 50);
    RadioButton2 = Radio(this, GroupBox16, "RadioButton2", "16", true, 80, 18, 50);
    RadioButton3 = Radio(this, GroupBox16, "RadioButton3", "24", false, 150, 18, 50);
    GroupBox17 = Group(this, TabFile, "GroupBox17", "Frequency sampling", 240, 100, 220, 48);
    Edit45 = Edit(this, GroupBox17, "Edit45", "44100", 10, 18, 100);
    Button63 = Button(this, GroupBox17, "Button63", "Apply", 120, 17, 70, 23);
    Button63->SetEnabled(false);
}

// Connects each control's events to a method of the form. The lambdas capture only the form
// pointer and receive the control as sender, so they stay valid as long as the form does. A
// control added to the layout does nothing until it gets an entry here, and its member must be set
// by then.
void TGenFunLayout::BindEvents()
{
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    // The close action is passed by reference, so FormClose can decide what happens to the window,
    // such as hiding it instead of freeing it.
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    CheckBox1->OnClick = [this](TObject* s) { CheckBox1Click(s); };
    OnOff->OnClick = [this](TObject* s) { OnOffClick(s); };
    Button12->OnClick = [this](TObject* s) { Button12Click(s); };
    TrackBar8->OnChange = [this](TObject* s) { TrackBar8Change(s); };
    PageControl1->OnChange = [this](TObject* s) { PageControl1Change(s); };
    left->OnClick = [this](TObject* s) { leftClick(s); };
    right->OnClick = [this](TObject* s) { rightClick(s); };
    WaveLEFT->OnChange = [this](TObject* s) { WaveLEFTChange(s); };
    WaveRIGHT->OnChange = [this](TObject* s) { WaveRIGHTChange(s); };
    ComboBox1->OnChange = [this](TObject* s) { ComboBox1Change(s); };
    ComboBox2->OnChange = [this](TObject* s) { ComboBox2Change(s); };
    TrackBar1->OnChange = [this](TObject* s) { TrackBar1Change(s); };
    TrackBar3->OnChange = [this](TObject* s) { TrackBar3Change(s); };
    PaintBox1->OnPaint = [this](TObject* s) { PaintBox1Paint(s); };
    PaintBox2->OnPaint = [this](TObject* s) { PaintBox2Paint(s); };
    Edit1->OnChange = [this](TObject* s) { Edit1Change(s); };
    Edit2->OnChange = [this](TObject* s) { Edit2Change(s); };
    // The key goes through by reference in the key handlers; by VCL convention a handler sets it
    // to 0 to swallow the key. Taking it by value in the lambda would lose that change.
    Edit1->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { Edit1KeyDown(s, k, sh); };
    Edit2->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { Edit2KeyDown(s, k, sh); };
    UpDown8->OnClick = [this](TObject* s, TUDBtnType b) { UpDown8Click(s, b); };
    UpDown9->OnClick = [this](TObject* s, TUDBtnType b) { UpDown9Click(s, b); };
    Button7->OnClick = [this](TObject* s) { Button7Click(s); };
    Button8->OnClick = [this](TObject* s) { Button8Click(s); };
    TrackBar2->OnChange = [this](TObject* s) { TrackBar2Change(s); };
    TrackBar4->OnChange = [this](TObject* s) { TrackBar4Change(s); };
    Edit5->OnChange = [this](TObject* s) { Edit5Change(s); };
    Edit6->OnChange = [this](TObject* s) { Edit6Change(s); };
    Edit5->OnKeyPress = [this](TObject* s, char& k) { Edit5KeyPress(s, k); };
    Edit6->OnKeyPress = [this](TObject* s, char& k) { Edit6KeyPress(s, k); };
    phase->OnChange = [this](TObject* s) { phaseChange(s); };
    phase->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { phaseKeyDown(s, k, sh); };
    Button11->OnClick = [this](TObject* s) { Button11Click(s); };
    Loop->OnClick = [this](TObject* s) { LoopClick(s); };
    FreqCamp->OnChange = [this](TObject* s) { FreqCampChange(s); };
    OutputDeviceList->OnChange = [this](TObject* s) { OutputDeviceListChange(s); };
    FreqCamp->OnKeyPress = [this](TObject* s, char& k) { FreqCampKeyPress(s, k); };
    Buff->OnChange = [this](TObject* s) { BuffChange(s); };
    NumOfBuff->OnChange = [this](TObject* s) { NumOfBuffChange(s); };
    // The three depth buttons, this one and the two bound further down, share BitPerSChange, which
    // can read the checked button or the sender. The file page's buttons have one handler each
    // instead.
    otto->OnClick = [this](TObject* s) { BitPerSChange(s); };
    Button16->OnClick = [this](TObject* s) { Button16Click(s); };
    Button22->OnClick = [this](TObject* s) { Button22Click(s); };
    Button23->OnClick = [this](TObject* s) { Button23Click(s); };
    Button25->OnClick = [this](TObject* s) { Button25Click(s); };
    Button13->OnClick = [this](TObject* s) { Button13Click(s); };
    scale->OnClick = [this](TObject* s) { scaleClick(s); };
    Button21->OnClick = [this](TObject* s) { Button21Click(s); };
    Button26->OnClick = [this](TObject* s) { Button26Click(s); };
    Button24->OnClick = [this](TObject* s) { Button24Click(s); };
    Button1->OnClick = [this](TObject* s) { Button1Click(s); };
    ListBox1->OnClick = [this](TObject* s) { ListBox1Click(s); };
    TypeOfAmp_->OnChange = [this](TObject* s) { TypeOfAmp_Change(s); };
    // The six harmonic boxes share their handlers, so these must use the sender to tell which box
    // changed. The loop variable is not captured, which matters because it is gone by the time an
    // event fires.
    for (TEdit* box : {Amplitude_, Phase_, Frequency_, Phase_Amp, Frequency_Amp, PercMod}) {
        box->OnChange = [this](TObject* s) { HarmonicBoxChange(s); };
        box->OnExit = [this](TObject* s) { HarmonicBoxExit(s); };
        box->OnKeyPress = [this](TObject* s, char& k) { HarmonicBoxKeyPress(s, k); };
    }
    // One handler serves these up-downs too: the sender tells which one was clicked and the button
    // argument gives the direction.
    for (TUpDown* updown : {UpDown1, UpDown2, UpDown3, UpDown5, UpDown6, UpDown7})
        updown->OnClick = [this](TObject* s, TUDBtnType b) { HarmonicUpDownClick(s, b); };
    Button17->OnClick = [this](TObject* s) { Button17Click(s); };
    Button63->OnClick = [this](TObject* s) { Button63Click(s); };
    Edit45->OnChange = [this](TObject* s) { Edit45Change(s); };
    Edit45->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { Edit45KeyDown(s, k, sh); };
    Edit45->OnKeyPress = [this](TObject* s, char& k) { Edit45KeyPress(s, k); };
    RadioButton1->OnClick = [this](TObject* s) { RadioButton1Click(s); };
    RadioButton2->OnClick = [this](TObject* s) { RadioButton2Click(s); };
    RadioButton3->OnClick = [this](TObject* s) { RadioButton3Click(s); };
    sedici->OnClick = [this](TObject* s) { BitPerSChange(s); };
    ventiquattro->OnClick = [this](TObject* s) { BitPerSChange(s); };
    Button2->OnClick = [this](TObject* s) { Button2Click(s); };
    TrackBar7->OnChange = [this](TObject* s) { TrackBar7Change(s); };
    ApplyPulse->OnClick = [this](TObject* s) { ApplyPulseClick(s); };
    RadioGroup3->OnClick = [this](TObject* s) { RadioGroup3Click(s); };
    // A change in any pulse field goes to one handler, as the three are applied together by the
    // single ApplyPulse button.
    for (TEdit* e : {PulseWidth, PulseRepetition, PulseNumber}) {
        e->OnChange = [this](TObject* s) { PulseFieldChange(s); };
        e->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { PulseFieldKeyDown(s, k, sh); };
    }
    // The sweep fields share only the change handler; their key presses are bound one by one below
    // because each has its own.
    for (TEdit* e : {FromFreq, ToFreq, TimeToSweep})
        e->OnChange = [this](TObject* s) { SweepFieldChange(s); };
    TimeToSweep->OnKeyPress = [this](TObject* s, char& k) { TimeToSweepKeyPress(s, k); };
    FromFreq->OnKeyPress = [this](TObject* s, char& k) { FromFreqKeyPress(s, k); };
    ToFreq->OnKeyPress = [this](TObject* s, char& k) { ToFreqKeyPress(s, k); };
    Button29->OnClick = [this](TObject* s) { Button29Click(s); };
    BiDir->OnClick = [this](TObject* s) { BiDirClick(s); };
    TrackBar5->OnChange = [this](TObject* s) { TrackBar5Change(s); };
    TrackBar6->OnChange = [this](TObject* s) { TrackBar6Change(s); };
    Button9->OnClick = [this](TObject* s) { Button9Click(s); };
    Button10->OnClick = [this](TObject* s) { Button10Click(s); };
    LeftPaint->OnPaint = [this](TObject* s) { LeftPaintPaint(s); };
    // Both triangle previews are painted by LeftPaintPaint, so the sender is what tells it which
    // channel's paint box to draw.
    RightPaint->OnPaint = [this](TObject* s) { LeftPaintPaint(s); };
    ComboBox3->OnChange = [this](TObject* s) { ComboBox3Change(s); };
    Edit3->OnKeyPress = [this](TObject* s, char& k) { Edit3KeyPress(s, k); };
    Edit4->OnKeyPress = [this](TObject* s, char& k) { Edit4KeyPress(s, k); };
    Edit3->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { Edit3KeyDown(s, k, sh); };
    Edit4->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { Edit4KeyDown(s, k, sh); };
    Edit3->OnChange = [this](TObject* s) { Edit3Change(s); };
    Edit4->OnChange = [this](TObject* s) { Edit4Change(s); };
    Button14->OnClick = [this](TObject* s) { Button14Click(s); };
    Button15->OnClick = [this](TObject* s) { Button15Click(s); };
    Timer1->OnTimer = [this](TObject* s) { Timer1Timer(s); };
}
