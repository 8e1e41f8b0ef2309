// The scope controls of the main window: horizontal position and redraw,
// resize, vertical position and zoom, time division, trigger, the D/A boxes,
// the ruler mouse and cursor value, points per pixel and the dB step. Each
// handler stores its value in the renderer, mirrors it into the twin
// controls of the settings window and the detached scope window, and
// redraws while capture is stopped (a running capture redraws with the next
// block anyway).
#include "mainwindow/Scope.h"

#include "engine/Editcheck.h"
#include "engine/Fft.h"
#include "engine/Get.h"
#include "engine/Global_var.h"
#include "mainwindow/Info.h"
#include "mainwindow/ViewWave.h"
#include "mainwindow/WinScope.h"
#include "mainwindow/WinSpectrum.h"
#include "settings/DisplayColors.h"
#include "settings/Settings.h"
#include "vcl/Math.h"
#include "vcl/SysUtils.h"

#include <algorithm>

namespace {

constexpr char Enter = 13;

}  // namespace

// --- horizontal position and redraw ----------------------------------------------

void TForm1::RedrawScopeTraces()
{
    if (!Renderer || !EngineA || !EngineB)
        return;
    switch (ChannelMode) {
    case 1:
        Renderer->PrepareScopeB(EngineB, ScopeOffset, TimeDivisionB);
        Renderer->DrawScopeBOnly();
        break;
    case 5:
        Renderer->DrawScopeXY(EngineA, EngineB);
        break;
    case 2:
    case 3:
    case 4:
        Renderer->PrepareScopeB(EngineB, ScopeOffset, TimeDivisionB);
        Renderer->DrawScopeA(EngineA, ScopeOffset, TimeDivisionA);
        break;
    case 9:
    case 10:
        // The block pass left the correlation in the shown engine's block
        // ("B cross A" shows engine B) and drew it as channel A's trace
        // alone, as here.
        Renderer->DrawScopeA(ChannelMode == 10 ? EngineB : EngineA, ScopeOffset, TimeDivisionA);
        break;
    default:
        Renderer->DrawScopeA(EngineA, ScopeOffset, TimeDivisionA);
        break;
    }
}

void TForm1::TrackBar4Change(TObject* /*Sender*/)
{
    ScopeOffset = TrackBar4->Position();
    if (!CaptureThread)
        RedrawScopeTraces();
    ShowScopeTimeWindow();
}

void TForm1::ShowScopeTimeWindow()
{
    if (ChannelMode == 1)
        ShowTimeWindow(TimeDivisionB);
    else if (ChannelMode != 5)
        ShowTimeWindow(TimeDivisionA);
}

void TForm1::LayOutViews()
{
    if (Floating)
        return;
    ResizeScopeView();
    Panel2Resize(this);
}

void TForm1::ShowTimeWindow(std::int16_t timeDivision)
{
    if (!ScopeTimeLabel)
        return;
    const extended t = timeDivision == 0 ? 1 : timeDivision;
    const extended fs = SamplingRate > 0 ? SamplingRate : 1;
    const extended p = ScopeOffset;
    const extended w = ScopeBox ? ScopeBox->Width() : ScopeWidth;
    extended t0 = 0;
    extended t1 = 0;
    if (t > 0) {
        t0 = 1000.0L * t * p / fs;
        t1 = 1000.0L * t * (p + w) / fs;
    } else {
        t0 = 1000.0L * p / (fs * -t);
        t1 = 1000.0L * (p + w) / (fs * -t);
    }
    ScopeTimeLabel->SetCaption(FloatToStrF(t0, ffFixed, 15, 2) + " - " + FloatToStrF(t1, ffFixed, 15, 2) + "mS");
}

void TForm1::RedrawScope()
{
    if (!Renderer)
        return;
    Renderer->AttachPaintBoxes();
    if (TPaintBox* box = Renderer->scopeBox) {
        ScopeWidth = box->Width();
        ScopeHeight = box->Height();
    }
    Renderer->SetScopeGrid(ScopeWidth, ScopeHeight, DivisionsX, DivisionsY);
    Renderer->ApplyColours();
    Renderer->SelectTraceColours(ChannelMode);
    RedrawScopeTraces();
}

void TForm1::RepaintRunningScope()
{
    // Before the first block of a capture the engines hold nothing to draw.
    if (!CaptureThread || CaptureThread->BlocksHandled() == 0)
        return;
    RedrawScope();
}

void TForm1::Panel1Paint(TObject* /*Sender*/)
{
    // A running capture draws the next block anyway; a stopped scope has to
    // redraw its last one whenever the box is uncovered or resized.
    if (!CaptureThread)
        RedrawScope();
}

void TForm1::Panel1Resize(TObject* /*Sender*/)
{
    if (StartingUp || Floating)
        return;
    ResizeScopeView();
}

void TForm1::ResizeScopeView()
{
    const int w = Panel1->Width();
    const int h = Panel1->Height();
    if (Renderer)
        Renderer->SetScopeGrid(w, h, DivisionsX, DivisionsY);
    ScopeWidth = w;
    ScopeHeight = h;
    UnitsPerPixelY = h > 0 ? double(MaxSampleValue / h) : 0.0;
    UnitsPerPixelX = w > 0 ? double(MaxSampleValue / w) : 0.0;
    if (Renderer) {
        Renderer->SetVerticalScale(UnitsPerPixelY);
        Renderer->SetHorizontalScale(UnitsPerPixelX);
        // The D/A tables were built for the old width.
        Renderer->InvalidateDaA();
        Renderer->InvalidateDaB();
    }
    TrackBar5->SetMin(-h);
    TrackBar5->SetMax(h);
    const int rangeB = ChannelMode == 5 ? w : h;
    TrackBar7->SetMin(-rangeB);
    TrackBar7->SetMax(rangeB);
    TrackBar10->SetMax(h);
    TrackBar12->SetMax(h);
    if (Setting) {
        Setting->TrackBar7->SetMin(-h);
        Setting->TrackBar7->SetMax(h);
        Setting->TrackBar9->SetMin(-h);
        Setting->TrackBar9->SetMax(h);
        Setting->TrackBar10->SetMax(h);
        Setting->TrackBar13->SetMax(h);
    }
    TimeDivisionStep(0, 0);
    TimeDivisionStep(1, 0);
    if (ChannelMode == 5) {
        PaintBox3->SetHeight(h);
        PaintBox4->SetHeight(h);
        PaintBox5->SetWidth(w);
    }
    RepaintRunningScope();
}

// --- vertical position and zoom -------------------------------------------------

void TForm1::TrackBar5Change(TObject* /*Sender*/)
{
    const int p = TrackBar5->Position();
    if (Renderer)
        Renderer->SetVerticalPositionA(p);
    UpdateScopeRulerA(ZOOML->Position(), p);
    if (Setting)
        Setting->TrackBar7->SetPosition(p);
    StoreVerticalPosition();
}

void TForm1::TrackBar7Change(TObject* /*Sender*/)
{
    const int p = TrackBar7->Position();
    if (Renderer)
        Renderer->SetVerticalPositionB(p);
    UpdateScopeRulerB(ZOOMR->Position(), p);
    if (Setting)
        Setting->TrackBar9->SetPosition(p);
    StoreVerticalPosition();
}

void TForm1::Button5Click(TObject* /*Sender*/)
{
    TrackBar5->SetPosition(0);
    if (Renderer)
        Renderer->SetVerticalPositionA(0);
    UpdateScopeRulerA(ZOOML->Position(), 0);
}

void TForm1::Button6Click(TObject* /*Sender*/)
{
    TrackBar7->SetPosition(0);
    if (Renderer)
        Renderer->SetVerticalPositionB(0);
    UpdateScopeRulerB(ZOOMR->Position(), 0);
}

void TForm1::StoreVerticalPosition()
{
    // The first change after a channel-mode switch is the switch restoring
    // the positions: it only arms the store.
    if (!StorePositionsArmed) {
        StorePositionsArmed = true;
        return;
    }
    const int a = TrackBar5->Position();
    const int b = TrackBar7->Position();
    switch (ChannelMode) {
    case 0:
        StoredPositions[0][0] = a;
        break;
    case 1:
        StoredPositions[1][1] = b;
        break;
    case 2:
    case 3:
    case 4:
    case 5:
        StoredPositions[ChannelMode][0] = a;
        StoredPositions[ChannelMode][1] = b;
        break;
    case 9:
    case 10:  // drawn from mode 2's positions, so they move those
        StoredPositions[2][0] = a;
        StoredPositions[2][1] = b;
        break;
    default:  // 6 .. 8: one trace, one slot
        StoredPositions[6][0] = a;
        break;
    }
}

void TForm1::RestoreVerticalPositions()
{
    const auto& slot = StoredPositions;
    // Each bar is set with the store disarmed: its change handler then only
    // arms the store instead of writing a half-restored pair. The renderer
    // gets what the bar shows, which its range may have cut.
    auto place = [this](TTrackBar* bar, int position) {
        StorePositionsArmed = false;
        bar->SetPosition(position);
        return bar->Position();
    };
    int a = slot[0][0], b = slot[1][1];
    switch (ChannelMode) {
    case 0:
        a = place(TrackBar5, a);
        break;
    case 1:
        b = place(TrackBar7, b);
        break;
    case 2:
    case 3:
    case 4:
    case 5:
    case 9:
    case 10: {
        const int mode = ChannelMode >= 9 ? 2 : ChannelMode;
        a = place(TrackBar5, slot[mode][0]);
        b = place(TrackBar7, slot[mode][1]);
        break;
    }
    default:  // 6 .. 8: both traces at the one position
        a = b = place(TrackBar5, slot[6][0]);
        break;
    }
    if (Renderer) {
        Renderer->SetVerticalPositionA(a);
        Renderer->SetVerticalPositionB(b);
    }
    StorePositionsArmed = true;
}

void TForm1::ZOOMLClick(TObject* /*Sender*/, TUDBtnType /*Button*/)
{
    const int z = ZOOML->Position();
    if (Renderer)
        Renderer->SetZoomA(z);
    UpdateScopeRulerA(z, TrackBar5->Position());
    if (Setting)
        Setting->TrackBar8->SetPosition(z);
    if (WScope) {
        WScope->UpDown2->SetPosition(z);
        WScope->UpDown2->SetHint("ZOOM x1..256 Current=" + IntToStr(z));
    }
}

void TForm1::ZOOMRClick(TObject* /*Sender*/, TUDBtnType /*Button*/)
{
    const int z = ZOOMR->Position();
    if (Renderer)
        Renderer->SetZoomB(z);
    UpdateScopeRulerB(z, TrackBar7->Position());
    if (Setting)
        Setting->TrackBar12->SetPosition(z);
    if (WScope) {
        WScope->UpDown1->SetPosition(z);
        WScope->UpDown1->SetHint("ZOOM x1..256 Current=" + IntToStr(z));
    }
}

void TForm1::Edit2KeyPress(TObject* Sender, char& Key)
{
    KeyFilterDigits(Key);
    if (Key == Enter)
        Edit2Exit(Sender);
}

void TForm1::Edit2Exit(TObject* /*Sender*/)
{
    ZOOML->SetPosition(StrToInt(Edit2->Text()));
    ZOOMLClick(ZOOML, btNext);
}

void TForm1::Edit4KeyPress(TObject* Sender, char& Key)
{
    KeyFilterDigits(Key);
    if (Key == Enter)
        Edit4Exit(Sender);
}

void TForm1::Edit4Exit(TObject* /*Sender*/)
{
    ZOOMR->SetPosition(StrToInt(Edit4->Text()));
    ZOOMRClick(ZOOMR, btNext);
}

// --- time division ---------------------------------------------------------------

namespace {

double MsPerDivision(std::int32_t width, std::int32_t divisions, std::int32_t fs, std::int16_t t)
{
    if (t == 0 || divisions == 0 || fs == 0)
        return 0.0;
    const double division = double(width / divisions - 1) * 1000.0 / fs;
    return t > 0 ? division * t : division / -t;
}

}  // namespace

double TForm1::MsPerDivisionA(std::int16_t t)
{
    return MsPerDivision(ScopeWidth, DivisionsX, SamplingRate, t);
}

double TForm1::MsPerDivisionB(std::int16_t t)
{
    return MsPerDivision(ScopeWidth, DivisionsX, SamplingRate, t);
}

void TForm1::TimeDivisionStep(int channel, int delta)
{
    if (TimeDivisionBusy)
        return;
    TimeDivisionBusy = true;
    const bool isA = channel == 0;
    TUpDown* upDown = isA ? TIMEDL : TIMEDR;
    std::int16_t& factor = isA ? TimeDivisionA : TimeDivisionB;
    int t = factor == 0 ? 1 : factor;
    if (delta > 0)
        t = t == -1 ? 1 : t + 1;
    else if (delta < 0)
        t = t == 1 ? -1 : t - 1;
    // The controls' range bounds the factor; 0 is never stored.
    t = std::clamp(t, upDown->Min(), upDown->Max());
    if (t == 0)
        t = delta < 0 ? -1 : 1;
    factor = static_cast<std::int16_t>(t);
    upDown->SetPosition(t);

    const double ms = isA ? MsPerDivisionA(factor) : MsPerDivisionB(factor);
    const String text = FloatToStrF(ms, ffFixed, 15, 4);
    (isA ? Edit1 : Edit3)->SetText(text);
    if (Setting)
        (isA ? Setting->Edit10 : Setting->Edit11)->SetText(text);
    if (WScope) {
        WScope->Label6->SetCaption(Edit1->Text() + " mS/div");
        WScope->Label7->SetCaption(Edit3->Text() + " mS/div");
    }
    // The readout is the span of the channel on the screen: stepping the
    // other channel's factor leaves it as it is.
    ShowScopeTimeWindow();
    UpdateInfo();
    if (Setting)
        (isA ? Setting->TrackBar6 : Setting->TrackBar11)->SetPosition(t);
    if (WScope)
        (isA ? WScope->UpDown3 : WScope->UpDown4)->SetPosition(t);
    if (Renderer && (isA ? DAchA : DAchB)->Checked())
        isA ? Renderer->InvalidateDaA() : Renderer->InvalidateDaB();
    TimeDivisionBusy = false;
}

namespace {

// Up steps by +1, down by -1; any other button value (callers pass 2 to
// refresh the display) steps by nothing.
int UpDownStep(TUDBtnType button)
{
    switch (static_cast<int>(button)) {
    case btNext: return 1;
    case btPrev: return -1;
    default: return 0;
    }
}

}  // namespace

void TForm1::TIMEDLClick(TObject* /*Sender*/, TUDBtnType Button)
{
    TimeDivisionStep(0, UpDownStep(Button));
}

void TForm1::TIMEDRClick(TObject* /*Sender*/, TUDBtnType Button)
{
    TimeDivisionStep(1, UpDownStep(Button));
}

void TForm1::ColorButton1Click(TObject* /*Sender*/)
{
    TimeDivisionA = 1;
    TimeDivisionStep(0, 0);
}

void TForm1::ColorButton2Click(TObject* /*Sender*/)
{
    TimeDivisionB = 1;
    TimeDivisionStep(1, 0);
}

// --- trigger ---------------------------------------------------------------------

void TForm1::CheckBox5Click(TObject* /*Sender*/)
{
    const bool on = CheckBox5->Checked();
    if (Renderer && DAchA->Checked())
        Renderer->InvalidateDaA();
    for (TControl* c : std::initializer_list<TControl*>{TrackBar10, Positive, Negative, DeltaThreshold, Label67, Label9,
                                                        UpDown1, GroupBox14})
        c->SetEnabled(on);
    if (Setting) {
        for (TControl* c : std::initializer_list<TControl*>{Setting->TrackBar10, Setting->Positive, Setting->Negative,
                                                            Setting->DeltaThreshold, Setting->LabelDeltaA,
                                                            Setting->UpDown1, Setting->GroupBox14})
            c->SetEnabled(on);
        Setting->CheckBox5->SetChecked(on);
    }
}

void TForm1::CheckBox6Click(TObject* /*Sender*/)
{
    const bool on = CheckBox6->Checked();
    if (Renderer && DAchB->Checked())
        Renderer->InvalidateDaB();
    for (TControl* c : std::initializer_list<TControl*>{TrackBar12, PositiveR, NegativeR, DeltaThresholdR, Label13,
                                                        Label14, UpDown2, GroupBox3, TrigLwR})
        c->SetEnabled(on);
    if (Setting) {
        for (TControl* c : std::initializer_list<TControl*>{Setting->TrackBar13, Setting->PositiveR, Setting->NegativeR,
                                                            Setting->DeltaThresholdR, Setting->LabelDeltaB,
                                                            Setting->UpDown3, Setting->GroupBoxR, Setting->TrigLwR})
            c->SetEnabled(on);
        Setting->CheckBox6->SetChecked(on);
    }
}

void TForm1::TrackBar10Change(TObject* /*Sender*/)
{
    const int p = TrackBar10->Position();
    if (Renderer)
        Renderer->SetTriggerLevelA(p);
    if (Setting)
        Setting->TrackBar10->SetPosition(p);
    if (Renderer)
        Renderer->SetTriggerA(UpDown1->Position(), Positive->Checked());
}

void TForm1::TrackBar12Change(TObject* /*Sender*/)
{
    const int p = TrackBar12->Position();
    if (Renderer)
        Renderer->SetTriggerLevelB(p);
    if (Setting)
        Setting->TrackBar13->SetPosition(p);
    if (Renderer)
        Renderer->SetTriggerB(UpDown2->Position(), PositiveR->Checked());
}

void TForm1::UpDown1Click(TObject* /*Sender*/, TUDBtnType /*Button*/)
{
    if (Renderer)
        Renderer->SetTriggerA(UpDown1->Position(), Positive->Checked());
    if (Setting)
        Setting->UpDown1->SetPosition(UpDown1->Position());
    DeltaThreshold->SetColor(DisplayColors[dcMainPanel]);
}

void TForm1::UpDown2Click(TObject* /*Sender*/, TUDBtnType /*Button*/)
{
    if (Renderer)
        Renderer->SetTriggerB(UpDown2->Position(), PositiveR->Checked());
    if (Setting)
        Setting->UpDown3->SetPosition(UpDown2->Position());
    DeltaThresholdR->SetColor(DisplayColors[dcMainPanel]);
}

void TForm1::DeltaThresholdKeyPress(TObject* Sender, char& Key)
{
    KeyFilterDigits(Key);
    if (Key == Enter)
        DeltaThresholdExit(Sender);
    else
        DeltaThreshold->SetColor(clBtnHighlight);  // typed but not applied yet
}

void TForm1::DeltaThresholdRKeyPress(TObject* Sender, char& Key)
{
    KeyFilterDigits(Key);
    if (Key == Enter)
        DeltaThresholdRExit(Sender);
    else
        DeltaThresholdR->SetColor(clBtnHighlight);  // typed but not applied yet
}

void TForm1::DeltaThresholdExit(TObject* /*Sender*/)
{
    UpDown1->SetPosition(StrToInt(DeltaThreshold->Text()));
    UpDown1Click(UpDown1, btNext);
}

void TForm1::DeltaThresholdRExit(TObject* /*Sender*/)
{
    UpDown2->SetPosition(StrToInt(DeltaThresholdR->Text()));
    UpDown2Click(UpDown2, btNext);
}

namespace {

const char* SlopeHint(bool rising)
{
    return rising ? "Trigger level (positive slope)" : "Trigger level (negative slope)";
}

}  // namespace

void TForm1::PositiveClick(TObject* /*Sender*/)
{
    if (Renderer)
        Renderer->SetTriggerA(UpDown1->Position(), true);
    if (Setting) {
        Setting->DeltaThreshold->SetText(DeltaThreshold->Text());
        Setting->Positive->SetChecked(true);
    }
    TrackBar10->SetHint(SlopeHint(true));
}

void TForm1::NegativeClick(TObject* /*Sender*/)
{
    if (Renderer)
        Renderer->SetTriggerA(UpDown1->Position(), false);
    if (Setting) {
        Setting->DeltaThreshold->SetText(DeltaThreshold->Text());
        Setting->Negative->SetChecked(true);
    }
    TrackBar10->SetHint(SlopeHint(false));
}

void TForm1::PositiveRClick(TObject* /*Sender*/)
{
    if (Renderer)
        Renderer->SetTriggerB(UpDown2->Position(), true);
    if (Setting) {
        Setting->DeltaThresholdR->SetText(DeltaThresholdR->Text());
        Setting->PositiveR->SetChecked(true);
    }
    TrackBar12->SetHint(SlopeHint(true));
}

void TForm1::NegativeRClick(TObject* /*Sender*/)
{
    if (Renderer)
        Renderer->SetTriggerB(UpDown2->Position(), false);
    if (Setting) {
        Setting->DeltaThresholdR->SetText(DeltaThresholdR->Text());
        Setting->NegativeR->SetChecked(true);
    }
    TrackBar12->SetHint(SlopeHint(false));
}

// --- D/A boxes ---------------------------------------------------------------------

void TForm1::DAchAClick(TObject* /*Sender*/)
{
    const bool on = DAchA->Checked();
    if (Renderer) {
        Renderer->SetFullDaA(on);
        on ? Renderer->InvalidateDaA() : Renderer->FreeDaTableA();
    }
    ShowScopeTimeWindow();
    if (Setting)
        Setting->DAchA->SetChecked(on);
    if (WScope)
        WScope->CheckBox2->SetChecked(on);
    FullDaA = on;
    if (!CaptureThread)
        RedrawScope();
}

void TForm1::DAchBClick(TObject* /*Sender*/)
{
    const bool on = DAchB->Checked();
    if (Renderer) {
        Renderer->SetFullDaB(on);
        on ? Renderer->InvalidateDaB() : Renderer->FreeDaTableB();
    }
    ShowScopeTimeWindow();
    if (Setting)
        Setting->DAchB->SetChecked(on);
    if (WScope)
        WScope->CheckBox1->SetChecked(on);
    FullDaB = on;
    if (!CaptureThread)
        RedrawScope();
}

// --- ruler and cursor value ---------------------------------------------------------

void TForm1::Panel1MouseDown(TObject* /*Sender*/, TMouseButton Button, TShiftState /*Shift*/, int X, int Y)
{
    if (!CaptureThread || !EngineA || !Renderer)
        return;
    if (Button == mbLeft) {
        Renderer->SetRulerShown(true);
        Renderer->SetRulerPoint2(X, Y);
    } else {
        Renderer->SetRulerShown(false);
        Renderer->SetRulerPoint1(0, 0);
    }
}

void TForm1::Panel1MouseMove(TObject* /*Sender*/, TShiftState Shift, int X, int Y)
{
    if (!CaptureThread || !EngineA || !Renderer)
        return;
    if (Shift.Contains(ssLeft)) {
        Renderer->SetRulerShown(true);
        Renderer->SetRulerPoint1(X, Y);
        return;
    }
    Renderer->SetRulerShown(false);
    if (!ScopeCursorLabel)
        return;
    const Fft* engine = EngineA;
    int position = TrackBar7->Position();
    TColor colour = DisplayColors[dcLeft];
    switch (ChannelMode) {
    case 0:
    case 9:
        position = TrackBar5->Position();
        break;
    case 1:
    case 10:
        engine = EngineB;
        colour = DisplayColors[dcRight];
        break;
    case 6:
        colour = DisplayColors[dcSum];
        break;
    case 7:
    case 8:
        colour = DisplayColors[dcDifference];
        break;
    default:
        // Two traces (or XY) under one cursor: no single value to show.
        ScopeCursorLabel->SetCaption("");
        return;
    }
    const std::int64_t index = std::int64_t(X) + ScopeOffset;
    if (!engine || index < 0 || index >= engine->FrameLength) {
        ScopeCursorLabel->SetCaption("");
        return;
    }
    const extended v = extended(engine->IntBlock[index]) + position;
    const bool percent = Setting && Setting->YaxisScope->ItemIndex() == 1;
    const String text = percent ? "%fullscale =" + FloatToStrF(v * 100.0L / MaxSampleValue, ffFixed, 15, 2)
                                : "Volt =" + FloatToStrF(v * VoltsPerUnit, ffFixed, 15, 2);
    ScopeCursorLabel->SetCaption(text);
    // The strip takes the channel's colour; the value is written on it in
    // the colour that reads there.
    ScopeCursorLabel->SetColor(colour);
    ScopeCursorLabel->SetFontColor(ContrastingTextColor(colour));
}

// --- other handlers ------------------------------------------------------------------

void TForm1::RadioGroup1Click(TObject* /*Sender*/)
{
    ScopePointsPerPixel = RadioGroup1->ItemIndex() == 1 ? 2 : 0;
}

void TForm1::StepYscaleChange(TObject* /*Sender*/)
{
    static constexpr double Steps[] = {1, 2, 3, 5, 6, 10, 12, 20, 24};
    const int item = StepYscale->ItemIndex();
    if (item < 0 || item >= int(std::size(Steps)))
        return;
    DbStep = Steps[item];
    ApplySpectrumDbScale();
    DrawSpectrumScale();
    TrackBar2Change(this);
    if (Setting)
        Setting->StepYscale->SetItemIndex(item);
}

void TForm1::ApplySpectrumDbScale()
{
    // The dB top may go 300 dB below its configured value (0 dB normally);
    // a fixed floor of 100 dB would push every level below the view.
    DbTopMinimum = DbTopSetting - 300;
    if (Renderer) {
        Renderer->SetDbTop(DbTop);
        Renderer->SetDbPixelScale(double(DbPixelScale));
        Renderer->SetDbStep(TruncSat<int>(DbStep));
    }
    // The detached spectrum's offset up-down spans the same dB range.
    if (Floating && WSpectrum) {
        TUpDown* offset = WSpectrum->UpDown2;
        offset->SetMin(TruncSat<int>(DbTopMinimum));
        offset->SetMax(400);
        offset->SetPosition(TruncSat<int>(DbTop));
        WSpectrum->Label3->SetCaption(IntToStr(offset->Position()));
    }
}

void TForm1::ProgressBar3MouseDown(TObject* /*Sender*/, TMouseButton /*Button*/, TShiftState /*Shift*/, int /*X*/,
                                   int /*Y*/)
{
    SpectrumCaptureRunning = false;
}

void TForm1::ProgressBar4MouseDown(TObject* /*Sender*/, TMouseButton /*Button*/, TShiftState /*Shift*/, int /*X*/,
                                   int /*Y*/)
{
    // The per-block pass takes this as the end of the scope capture.
    ScopeCaptureSamples = ScopeCaptureProgress - 1;
}

void TForm1::EnableDetachedScopeA(bool on)
{
    if (!WScope)
        return;
    for (TControl* c : std::initializer_list<TControl*>{WScope->CheckBox2, WScope->UpDown3, WScope->UpDown2,
                                                        WScope->Label4, WScope->Label8})
        c->SetEnabled(on);
}

void TForm1::EnableDetachedScopeB(bool on)
{
    if (!WScope)
        return;
    for (TControl* c : std::initializer_list<TControl*>{WScope->CheckBox1, WScope->UpDown4, WScope->UpDown1,
                                                        WScope->Label5, WScope->Label9})
        c->SetEnabled(on);
}
