// The eleven channel modes: applying a mode to every window that shows
// channel data, the channel groups' enabled states, and the scope rulers
// (which double as the value panels the colour applier asks about).
#include <algorithm>
#include <initializer_list>
#include <utility>

#include "engine/Fft.h"
#include "instruments/Freq.h"
#include "instruments/Volt.h"
#include "instruments/WinPhase.h"
#include "mainwindow/Scope.h"
#include "mainwindow/ViewWave.h"
#include "mainwindow/WinScope.h"
#include "mainwindow/WinSpectrum.h"
#include "settings/DisplayColors.h"
#include "settings/Settings.h"

namespace {

constexpr TColor kButtonFace = TColor(0xFF00000F);
constexpr int kNone = -1;  // no colour entry: the readout is unused, or the button face

void Enable(std::initializer_list<TControl*> controls, bool on)
{
    for (TControl* c : controls)
        if (c)
            c->SetEnabled(on);
}

TColor Entry(int entry) { return entry == kNone ? kButtonFace : DisplayColors[entry]; }

// What a mode shows besides its traces: the frequency counter's colour and
// level bar, the voltmeter's source and readout colours, the phase readout,
// the colour of the scope's time strip, and the rulers (first, second; kind
// and colour entry, a negative kind deactivating that channel's ruler).
struct ModeLooks {
    int meterColour;
    bool meterBarB;
    const char* voltSource;
    int voltFirst, voltSecond;
    bool phase;
    int timeStrip;
    int firstRulerKind, firstRulerColour;
    int secondRulerKind, secondRulerColour;
};

constexpr ModeLooks kModeLooks[11] = {
    {dcLeft, false, "Ch A", dcLeft, kNone, true, dcLeft, -2, 0, 1, dcLeft},
    {dcRight, true, "Ch B", kNone, dcRight, true, dcRight, 2, dcRight, -1, 0},
    {dcLeft, false, "Ch A and B", dcLeft, dcRight, true, kNone, 2, dcRight, 1, dcLeft},
    {dcLeft, false, "Ch A/B -> volt A", dcLeft, dcRight, false, kNone, 2, dcRight, 1, dcLeft},
    {dcLeft, false, "Ch B/A -> volt A", dcLeft, dcRight, false, kNone, 2, dcRight, 1, dcLeft},
    {dcLeft, false, "Ch A and B XY", dcLeft, dcRight, true, kNone, 1, dcLeft, 3, dcRight},
    {dcSum, false, "Ch A + B", dcSum, kNone, false, dcSum, -2, 0, 1, dcSum},
    {dcDifference, false, "Ch A - B", dcDifference, kNone, false, dcDifference, -2, 0, 1, dcDifference},
    {dcDifference, false, "Ch B - A", dcDifference, kNone, false, dcDifference, -2, 0, 1, dcDifference},
    {dcLeft, false, "Ch A  -> A cross B", dcCross, dcRight, false, kNone, 1, dcCross, -2, 0},
    {dcLeft, false, "Ch A  -> B cross A", dcCross, dcRight, false, kNone, 1, dcCross, -2, 0},
};

}  // namespace

// --- channel groups -------------------------------------------------------------

void TForm1::EnableChannelAControls(bool on)
{
    Enable({Label31, Label28, Label33, Label44, CUL, CheckBox5, LeftInverted, Button5, ProgressBar1, GroupBox2,
            DCremovalL, ValuesL, Edit2, Edit1, ZOOML, TIMEDL, Label8, ColorButton1, DAchA},
           on);
    // The trigger settings only matter while the trigger is on.
    Enable({GroupBox14, Label9, Label67, Positive, Negative, DeltaThreshold, UpDown1}, on && CheckBox5->Checked());
    if (Setting) {
        TSetting* s = Setting;
        Enable({s->Label31, s->Label28, s->Label33, s->Label44, s->Edit10, s->CUL, s->CheckBox5, s->Button10,
                s->GroupBox2},
               on);
    }
}

void TForm1::EnableChannelBControls(bool on)
{
    Enable({Label32, Label10, Label11, Label46, CUR, CheckBox6, RightInverted, Button6, ProgressBar2, GroupBox1,
            DCremovalR, ValuesR, Label12, Edit4, Edit3, ZOOMR, TIMEDR, ColorButton2, DAchB},
           on);
    Enable({GroupBox3, Label14, Label13, PositiveR, NegativeR, DeltaThresholdR, UpDown2, TrigLwR},
           on && CheckBox6->Checked());
    if (Setting) {
        TSetting* s = Setting;
        Enable({s->Label32, s->Label30, s->Label34, s->Label46, s->CUR, s->CheckBox6, s->Button11, s->GroupBox3}, on);
    }
}

void TForm1::EnableChannelGroupA(bool on)
{
    GroupBox2->SetEnabled(on);
    EnableChannelAControls(on);
}

void TForm1::EnableChannelGroupB(bool on)
{
    GroupBox1->SetEnabled(on);
    EnableChannelBControls(on);
}

// --- rulers and value panels ------------------------------------------------------

void TForm1::ShowRuler(int kind, TColor colour)
{
    if (kind != 2 && kind != 3)
        kind = 1;
    // While the windows are being laid out at start the mode flag still holds
    // the other layout: the rulers go where the views will be.
    const bool detached = Floating != StartingUp;
    if (detached) {
        if (WScope) {
            if (kind == 3) {
                WScope->PanelLeft->SetVisible(false);
                WScope->PanelBottomMainScope->SetVisible(true);
                WScope->Panel2->SetVisible(false);
            } else {
                WScope->PanelBottomMainScope->SetVisible(false);
                WScope->Panel2->SetVisible(true);
            }
        }
    } else if (kind == 3) {
        PaintBox4->SetVisible(false);
        PanelBottomMainScope->SetVisible(true);
        PanelBottomScope->SetVisible(false);
        // Channel B's ruler has no place in XY; its value panel shows exactly
        // while its "Values" box is ticked.
        ValuesRClick(nullptr);
    } else {
        // Channel B's ruler stands in every mode but XY, whichever mode came
        // before: XY may have hidden its panel along with the values.
        PaintBox4->SetVisible(true);
        Panel9->SetVisible(true);
        PanelBottomMainScope->SetVisible(false);
        PanelBottomScope->SetVisible(true);
    }
    if (kind == 1) {
        RulerActiveA = true;
        ChannelColourA = colour;
    } else {
        RulerActiveB = true;
        ChannelColourB = colour;
    }
}

void TForm1::DeactivateRuler(int kind)
{
    if (kind == 2 || kind == 3)
        RulerActiveB = false;
    else
        RulerActiveA = false;
}

void TForm1::SetRulerColours(int kind, TColor text, TColor background)
{
    if (kind == 1) {
        RulerTextColourA = text;
        ChannelColourA = background;
    } else {
        RulerTextColourB = text;
        ChannelColourB = background;
    }
}

bool TForm1::IsRulerActive(int kind) const { return (kind == 2 || kind == 3) ? RulerActiveB : RulerActiveA; }

void TForm1::SetChannelColour(int panel, TColor colour)
{
    if (panel == 1)
        ChannelColourA = colour;
    else
        ChannelColourB = colour;
}

// --- THD overlay ----------------------------------------------------------------

void TForm1::THDClick(TObject* /*Sender*/)
{
    if (THD->Checked() || THDn->Checked()) {
        const int m = ChannelMode;
        ShowThdB = m == 1 || (m >= 2 && m <= 5) || m == 10;
        ShowThdA = m != 1 && m != 10;
    } else {
        ShowThdA = ShowThdB = false;
    }
    if (Setting) {
        Setting->THD->SetChecked(THD->Checked());
        Setting->THDn->SetChecked(THDn->Checked());
    }
    if (!CaptureThread)
        RedrawSpectrum();
}

// --- the mode handler -------------------------------------------------------------

bool TForm1::VoltsCalibrated() const { return Setting && Setting->Cal->Checked() && !Setting->UnitsAreDecibel(); }

void TForm1::ChannelsChange(TObject* /*Sender*/)
{
    // 1, 2: the grid and the mode.
    ScopeWidth = ScopeBox ? ScopeBox->Width() : 0;
    ScopeHeight = ScopeBox ? ScopeBox->Height() : 0;
    if (Renderer)
        Renderer->SetScopeGrid(ScopeWidth, ScopeHeight, DivisionsX, DivisionsY);
    ChannelMode = std::clamp(Channels->ItemIndex(), 0, 10);
    const int mode = ChannelMode;

    // 3: only the cross modes give an engine a cross-spectrum flag.
    if (EngineA && EngineB) {
        EngineA->CrossMode = mode == 9 ? 9 : 0;
        EngineB->CrossMode = mode == 10 ? 10 : 0;
        EngineA->Partner = EngineB;
        EngineB->Partner = EngineA;
    }

    // 4 to 10.
    const bool volts = VoltsCalibrated();
    if (VoltMeter)
        VoltMeter->SetChannelLayout(mode, volts);
    if (Renderer)
        Renderer->SetChannelMode(mode);
    if (Setting) {
        Setting->ComboBox1->SetEnabled(true);
        Setting->ComboBox3->SetEnabled(true);
    }
    SetPositionRangeB(ScopeHeight);
    if (ScopeCursorLabel)
        ScopeCursorLabel->SetVisible(false);
    if (WScope)
        WScope->Label56->SetColor(DisplayColors[dcLeft]);
    THDClick(nullptr);
    // The estimators' statistics belong to the mode's signal.
    ResetUncertaintyWindows();

    // 11: instruments, the time strip, the rulers and the detached scope.
    const ModeLooks& looks = kModeLooks[mode];
    const TColor background = DisplayColors[dcBackground];
    if (PeakFreq) {
        TProgressBar* bar = looks.meterBarB ? LevelBarB : LevelBarA;
        PeakFreq->SetColours(DisplayColors[looks.meterColour], bar ? bar->Max() : 0, background);
    }
    if (VoltMeter) {
        auto readout = [](int entry) { return entry == kNone ? TColor(0) : DisplayColors[entry]; };
        VoltMeter->SetSourceAndColours(looks.voltSource, readout(looks.voltFirst), readout(looks.voltSecond),
                                       background, volts);
    }
    if (WPhase)
        WPhase->ApplyChannelMode(mode);
    if (ScopeTimeLabel)
        ScopeTimeLabel->SetColor(Entry(looks.timeStrip));
    for (auto [kind, colour] : {std::pair{looks.firstRulerKind, looks.firstRulerColour},
                                std::pair{looks.secondRulerKind, looks.secondRulerColour}}) {
        if (kind < 0)
            DeactivateRuler(-kind);
        else
            ShowRuler(kind, DisplayColors[colour]);
    }
    ApplyModeToDetachedScope();

    // 12.
    if (Floating) {
        if (WScope)
            WScope->Relayout();
    } else {
        FormResize(nullptr);
    }

    // 13: captions, positions, level overlay, channel groups, time window.
    const bool xy = mode == 5;
    GroupBox2->SetCaption(xy ? "Ch A(X)" : "Ch A(L)");
    GroupBox1->SetCaption(xy ? "Ch B(Y)" : "Ch B(R)");
    Label32->SetCaption(xy ? "Hpos" : "Vpos");
    if (Setting)
        Setting->Label32->SetCaption(xy ? "Hpos" : "Vpos");
    if (xy) {
        // The track bar moves the XY trace horizontally.
        TrackBar7->SetPosition(0);
        SetPositionRangeB(ScopeWidth);
    }
    RestoreVerticalPositions();
    if (xy) {
        Button5Click(nullptr);
        Button6Click(nullptr);
    }
    if (InfoSpectrum->Checked()) {
        ShowLevelA = mode != 1;
        if (mode != 5)
            ShowLevelB = mode == 1 || mode == 2;
    }
    const bool groupA = mode != 1;
    const bool groupB = (mode >= 1 && mode <= 5) || mode >= 9;
    EnableChannelGroupA(groupA);
    EnableChannelGroupB(groupB);
    if (mode <= 1 || (mode >= 6 && mode <= 8)) {
        if (ScopeCursorLabel)
            ScopeCursorLabel->SetVisible(true);
    }
    DrawSpectrumScale();
    if (mode == 1)
        ShowTimeWindow(TimeDivisionB);
    else if (mode != 3 && mode != 5)
        ShowTimeWindow(TimeDivisionA);

    // 14: the two-channel modes.
    if ((mode >= 2 && mode <= 5) || mode >= 9) {
        EnableChannelGroupB(true);
        EnableChannelGroupA(true);
        DrawSpectrumScale();
    }

    // 15 to 17.
    if (Setting)
        Setting->Channels->SetItemIndex(mode);
    ApplyDisplayColors();
    if (Floating) {
        if (WSpectrum)
            WSpectrum->Relayout();
    } else {
        Panel2Resize(nullptr);
    }
    ValuesLClick(nullptr);
    ValuesRClick(nullptr);
}

void TForm1::SetPositionRangeB(int range)
{
    TrackBar7->SetMin(-range);
    TrackBar7->SetMax(range);
    if (Setting) {
        Setting->TrackBar9->SetMin(-range);
        Setting->TrackBar9->SetMax(range);
    }
}

void TForm1::ApplyModeToDetachedScope()
{
    if (!WScope)
        return;
    TWScope* w = WScope;
    const int mode = ChannelMode;
    const bool a = mode != 1;
    const bool b = mode >= 1 && mode <= 5;
    EnableDetachedScopeA(a);
    EnableDetachedScopeB(b);
    w->Label6->SetVisible(mode != 1);
    w->Label7->SetVisible((mode >= 1 && mode <= 5) || mode >= 9);
    const TColor left = DisplayColors[dcLeft], right = DisplayColors[dcRight];
    switch (mode) {
    case 0:
        w->PanelRight->SetVisible(true);
        w->PanelLeft->SetVisible(false);
        w->PanelLeft->SetColor(right);
        break;
    case 1:
        w->PanelRight->SetVisible(false);
        w->PanelLeft->SetVisible(true);
        w->PanelLeft->SetColor(right);
        break;
    case 2:
    case 3:
    case 4:
        w->PanelRight->SetVisible(true);
        w->PanelRight->SetColor(left);
        w->PanelLeft->SetVisible(true);
        w->PanelLeft->SetColor(right);
        break;
    case 6:
    case 7:
    case 8: {
        const TColor c = DisplayColors[mode == 6 ? dcSum : dcDifference];
        w->PanelRight->SetVisible(true);
        w->PanelRight->SetColor(c);
        w->PanelLeft->SetVisible(false);
        w->Label56->SetColor(c);
        w->ProgressBar1->SetVisible(true);
        break;
    }
    default:  // 5, 9, 10
        w->PanelRight->SetColor(left);
        w->PanelLeft->SetColor(right);
        break;
    }
    if (StartingUp || !Floating || !w->Visible())
        return;
    // The keyboard goes to the zoom of the channel the mode shows.
    if (mode == 1) {
        w->UpDown1->SetFocus();
    } else if (mode == 0 || (mode >= 6 && mode <= 8)) {
        w->UpDown2->SetFocus();
    } else if (mode != 5) {
        w->UpDown1->SetFocus();
        w->UpDown2->SetFocus();
    }
}
