// The two window modes (standard: everything in the main window; floating:
// the main window reduced to caption and toolbar, the views in the detached
// windows), the own-window toggles of the scope and the spectrum, the
// toolbar's placing and the standard layout's resize rules.
#include <algorithm>
#include <initializer_list>

#include "engine/Get.h"
#include "engine/Global_var.h"
#include "mainwindow/Scope.h"
#include "mainwindow/ViewWave.h"
#include "mainwindow/WinScope.h"
#include "mainwindow/WinSpectrum.h"
#include "settings/Settings.h"
#include "vcl/Math.h"
#include "vcl/SysUtils.h"

namespace {

constexpr int kFloatingMinWidth = 1025;

// Holds the capture thread at its next block boundary while the views move
// between windows, and lets it go on every way out.
class CapturePause {
public:
    explicit CapturePause(TForm1* form) : thread_(form->Capturing ? form->CaptureThread : nullptr)
    {
        if (thread_)
            thread_->Suspend();
    }
    ~CapturePause()
    {
        if (thread_)
            thread_->Resume();
    }
    CapturePause(const CapturePause&) = delete;
    CapturePause& operator=(const CapturePause&) = delete;

private:
    GetData* thread_;
};

void ShowAll(std::initializer_list<TControl*> controls, bool on)
{
    for (TControl* c : controls)
        c->SetVisible(on);
}

// The floating window's fixed height: its frame's top and bottom and the
// toolbar, so that it shows its caption and toolbar and nothing below. The
// frame is the window's own, as far as it is known yet: the desktop's
// metrics come from the toolkit's idea of a frame, which it learns late.
void HoldCaptionAndToolbar(TForm1* form)
{
    form->CaptionAllowance = form->Height() - form->ClientHeight() + form->ToolBar1->Height();
    TSizeConstraints* limits = form->Constraints();
    limits->SetMinHeight(0);
    limits->SetMaxHeight(form->CaptionAllowance);
    limits->SetMinHeight(form->CaptionAllowance);
    form->SetHeight(form->CaptionAllowance);
}

}  // namespace

// --- the mode switch ------------------------------------------------------------

void TForm1::Button13Click(TObject* /*Sender*/)
{
    Floating = !Floating;
    Hide();
    ApplyWindowMode();
    if (Floating) {
        if (WScope)
            ScopeBox = WScope->Panel1;
        if (WSpectrum) {
            SpectrumBox = WSpectrum->Panel2;
            SpectrumCursorLabel = WSpectrum->Label54;
            TUpDown* offset = WSpectrum->UpDown2;
            offset->SetMin(TruncSat<int>(DbTopMinimum));
            offset->SetMax(400);
            offset->SetPosition(TruncSat<int>(DbTop));
            WSpectrum->Label3->SetCaption(IntToStr(offset->Position()));
        }
        if (Setting) {
            // A box whose state changes shows its window through its handler.
            Setting->CheckBox11->SetEnabled(true);
            Setting->CheckBox10->SetEnabled(true);
            Setting->CheckBox11->SetChecked(SpectrumInOwnWindow);
            Setting->CheckBox10->SetChecked(ScopeInOwnWindow);
        }
        OverLoad->SetVisible(true);
        if (WScope) {
            LevelBarA = WScope->ProgressBar1;
            LevelBarB = WScope->ProgressBar2;
        }
        Button27->SetCaption("STANDARD mode");
        if (Setting)
            Setting->Button18->SetCaption("Switch to normal mode");
        ShowAll({PanelScope, PanelSpectrum, PageControl1, GroupBox1, GroupBox2}, false);
        for (TForm* f : std::initializer_list<TForm*>{WScope, WSpectrum, this})
            if (f)
                f->SetPosition(poDesigned);
        if (WScope) {
            WScope->UpDown1->SetPosition(ZOOMR->Position());
            WScope->UpDown2->SetPosition(ZOOML->Position());
        }
    } else {
        ScopeBox = Panel1;
        SpectrumBox = Panel3;
        SpectrumCursorLabel = Label54;
        if (Setting) {
            // Unticking closes the detached windows; the flags are kept so
            // that the next floating mode opens the same ones again.
            const bool spectrum = SpectrumInOwnWindow, scope = ScopeInOwnWindow;
            Setting->CheckBox11->SetChecked(false);
            Setting->CheckBox10->SetChecked(false);
            Setting->CheckBox11->SetEnabled(false);
            Setting->CheckBox10->SetEnabled(false);
            SpectrumInOwnWindow = spectrum;
            ScopeInOwnWindow = scope;
        }
        OverLoad->SetVisible(false);
        LevelBarA = ProgressBar1;
        LevelBarB = ProgressBar2;
        Button27->SetCaption("Floating Windows mode");
        if (Setting)
            Setting->Button18->SetCaption("Switch to Floating Windows");
        ShowAll({PanelScope, PanelSpectrum, PageControl1, GroupBox1, GroupBox2}, true);
        ApplyStandardLevelOverlay();
        TrackBar2Change(nullptr);
    }
    // A switch made while capturing (the settings window's button leaves
    // the capture running) must move the drawing too, not only the boxes.
    if (Renderer)
        Renderer->AttachPaintBoxes();
    if (!StartingUp && Constructed)
        Show();
    ArrangeToolbar();
    ChannelsChange(nullptr);
}

void TForm1::ApplyStandardLevelOverlay()
{
    if (!InfoSpectrum->Checked()) {
        ShowLevelA = ShowLevelB = false;
        return;
    }
    const int m = ChannelMode;
    if (m == 6)
        return;
    ShowLevelA = m != 1 && m != 10;
    ShowLevelB = m == 1 || m == 2 || m == 10;
}

void TForm1::Button27Click(TObject* /*Sender*/)
{
    const bool wasCapturing = Capturing;
    if (wasCapturing)
        StopCapture(false);
    Button13Click(Button27);
    if (wasCapturing)
        StartCapture(false);
}

void TForm1::ApplyWindowMode()
{
    TSizeConstraints* limits = Constraints();
    if (Floating) {
        // The size to come back to; at start the configuration gave it.
        if (Constructed) {
            SavedHeight = Height();
            SavedWidth = Width();
        }
        // The whole toolbar, unless the screen is narrower than that.
        const TWorkArea screen = ScreenWorkArea();
        limits->SetMinWidth(screen.Width > 0 ? std::min(kFloatingMinWidth, screen.Width) : kFloatingMinWidth);
        HoldCaptionAndToolbar(this);
    } else {
        SetBorderStyle(bsSizeable);
        limits->SetMaxWidth(0);
        limits->SetMaxHeight(0);
        limits->SetMinWidth(StandardMainWidth);
        limits->SetMinHeight(StandardMainHeight);
        SavedHeight = std::max(SavedHeight, StandardMainHeight);
        SavedWidth = std::max(SavedWidth, StandardMainWidth);
        SetHeight(SavedHeight);
        SetWidth(SavedWidth);
    }
    Button23->SetVisible(Floating);
    Button24->SetVisible(Floating);
    PanelSpectrum->SetHeight(ClientHeight() - PanelSpectrum->Top() - 2);
}

void TForm1::ArrangeToolbar()
{
    OnButton->SetLeft(0);
    Button21->SetLeft(OnButton->Width());
    int x = Button21->Left() + Button21->Width() + 1;
    for (TControl* c : std::initializer_list<TControl*>{Button23, Button24, Button22, Name, Button25, Filter, Button27,
                                                        Button26, Input, OverLoad, Volume, VolumeOut, InputGain,
                                                        OutputGain}) {
        if (!c->Visible())
            continue;
        c->SetLeft(x);
        x = c->Left() + c->Width() + 1;
    }
}

// --- own-window toggles ---------------------------------------------------------

void TForm1::CheckBox10Click(TObject* /*Sender*/)
{
    if (!WScope || !Setting)
        return;
    WScope->On1->SetChecked(Capturing);
    const CapturePause pause(this);
    if (Setting->CheckBox10->Checked()) {
        WScope->Show();
        ScopeInOwnWindow = true;
        SetScopeGeometry(WScope->Panel1);
        ScopeTimeLabel = WScope->Label40;
        ScopeCursorLabel = WScope->Label56;
        TrackBar4->SetMax(BufferPoints - Panel1->Width());
        WScope->TrackBar4->SetMax(BufferPoints - WScope->Panel1->Width());
        WScope->TrackBar4->SetMin(TrackBar4->Min());
        WScope->TrackBar4->SetPosition(TrackBar4->Position());
        WScope->Label40->SetCaption(Label40->Caption());
    } else {
        if (WScope->Visible())
            WScope->Hide();
        ScopeInOwnWindow = false;
        SetScopeGeometry(Panel1);
        ScopeTimeLabel = Label40;
        ScopeCursorLabel = Label56;
    }
}

void TForm1::SetScopeGeometry(TPaintBox* grid)
{
    ScopeWidth = grid->Width();
    ScopeHeight = grid->Height();
    if (Renderer)
        Renderer->SetScopeGrid(ScopeWidth, ScopeHeight, DivisionsX, DivisionsY);
    // Scales and ranges follow the box the traces are drawn in.
    const int h = ScopeBox ? ScopeBox->Height() : 0;
    const int w = ScopeBox ? ScopeBox->Width() : 0;
    UnitsPerPixelY = h > 0 ? double(MaxSampleValue / h) : 0.0;
    UnitsPerPixelX = w > 0 ? double(MaxSampleValue / w) : 0.0;
    if (Renderer) {
        Renderer->SetVerticalScale(UnitsPerPixelY);
        Renderer->SetHorizontalScale(UnitsPerPixelX);
    }
    for (TTrackBar* bar : {TrackBar5, TrackBar7}) {
        bar->SetMin(-h);
        bar->SetMax(h);
    }
    TrackBar10->SetMax(h);
    TrackBar12->SetMax(h);
    if (Setting) {
        for (TTrackBar* bar : {Setting->TrackBar7, Setting->TrackBar9}) {
            bar->SetMin(-h);
            bar->SetMax(h);
        }
        Setting->TrackBar10->SetMax(h);
        Setting->TrackBar13->SetMax(h);
    }
}

void TForm1::Spectrum(TObject* /*Sender*/)
{
    if (!WSpectrum || !Setting)
        return;
    const CapturePause pause(this);
    WSpectrum->On1->SetChecked(Capturing);
    if (Setting->CheckBox11->Checked()) {
        SpectrumInOwnWindow = true;
        TTrackBar* scroll = WSpectrum->TrackBar15;
        scroll->SetMax(TrackBar15->Max());
        scroll->SetMin(TrackBar15->Min());
        scroll->SetPosition(TrackBar15->Position());
        // The scroll bar under the axis, with room for it, in the zoomed
        // X-axis modes: as a change of the mode shows it in an open window.
        WSpectrum->ShowScrollStrip(XAxisMode >= 2 && XAxisMode <= 6);
        WSpectrum->Show();
        if (Renderer)
            Renderer->SetSpectrumWidth(SpectrumWidth);
        if (InfoSpectrum->Checked()) {
            const int m = ChannelMode;
            if (m != 6) {
                ShowLevelA = m != 1;
                ShowLevelB = m == 1 || m == 2;
            }
        } else {
            ShowLevelA = ShowLevelB = false;
        }
    } else {
        if (WSpectrum->Visible())
            WSpectrum->Hide();
        SpectrumInOwnWindow = false;
        if (Renderer)
            Renderer->SetSpectrumWidth(SpectrumWidth);
        Panel2Resize(nullptr);
    }
    CheckBox7Click(nullptr);
    THDClick(nullptr);
    DrawSpectrumScale();
}

// --- standard layout --------------------------------------------------------------

void TForm1::FormResize(TObject* /*Sender*/)
{
    if (Floating) {
        // A window not yet framed when the mode began (the program started
        // floating) learns its frame once shown: the fixed height follows,
        // or the frame would take the toolbar's room and leave a sliver.
        // Only once the mode has held the height: while a configuration is
        // read the flag stands inverted for the one switch that follows.
        const bool held = CaptionAllowance > 0 && Constraints()->MaxHeight() == CaptionAllowance;
        if (held && ClientHeight() != ToolBar1->Height())
            HoldCaptionAndToolbar(this);
        return;
    }
    // The channel groups and the option pages keep to the right edge while
    // there is room for them.
    const bool narrow = Width() - 5 < GroupBox1->Left() + GroupBox1->Width();
    for (TControl* c : std::initializer_list<TControl*>{GroupBox1, GroupBox2, PageControl1, PanelScope, PanelSpectrum}) {
        TAnchors a = c->Anchors();
        a = narrow ? (a & ~akRight) : (a | akRight);
        c->SetAnchors(a);
    }
    for (TControl* c : std::initializer_list<TControl*>{GroupBox1, GroupBox2, PageControl1}) {
        TAnchors a = c->Anchors();
        a = narrow ? (a | akLeft) : (a & ~akLeft);
        c->SetAnchors(a);
    }
    const int client = ClientHeight();
    PanelScope->SetHeight(client / 2 - PanelScope->Top() - 10);
    PanelSpectrum->SetTop(PanelScope->Top() + PanelScope->Height() + 8);
    PageControl1->SetTop(PanelSpectrum->Top() - 3);
    PanelSpectrum->SetHeight(client - PanelSpectrum->Top() - 2);
    // The option pages reach down as far as the spectrum beside them.
    PageControl1->SetHeight(client - PageControl1->Top() - 2);
    GroupBox1->SetHeight(PanelScope->Height() + 7);
    GroupBox2->SetHeight(PanelScope->Height() + 7);
    Button5->SetTop(TrackBar5->Top() + TrackBar5->Height() + 4);
    Button6->SetTop(TrackBar7->Top() + TrackBar7->Height() + 4);
    UpdateScopeRulerA(ZOOML->Position(), TrackBar5->Position());
    UpdateScopeRulerB(ZOOMR->Position(), TrackBar7->Position());
    if (ChannelMode != 5)
        PaintBox3->SetAlign(alLeft);
}

void TForm1::CheckBox8Click(TObject* /*Sender*/)
{
    const bool wasCapturing = Capturing;
    if (wasCapturing)
        StopCapture(false);
    SetFormStyle(CheckBox8->Checked() ? fsStayOnTop : fsNormal);
    if (wasCapturing)
        StartCapture(false);
}
