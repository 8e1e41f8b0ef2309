/*
 * Sizes and repaints a scope shown in its own window, and passes input made there on to Form1 and
 * Setting. Showing or resizing the window ends in Panel1Resize, which writes the panel's size into
 * the main window, derives scales and slider ranges from it, and then redraws. Handlers test the
 * global pointers first, so an event that arrives before those windows exist does nothing to them.
 * The detached functions at the top hold no state and also serve the spectrum window.
 */
#include "mainwindow/WinScope.h"

#include <algorithm>

#include "engine/Global_var.h"
#include "mainwindow/Scope.h"
#include "mainwindow/ViewWave.h"
#include "settings/DisplayColors.h"
#include "settings/HelpRequest.h"
#include "settings/Settings.h"
#include "vcl/SysUtils.h"

TWScope* WScope = nullptr;

// --- shared by the detached windows ---------------------------------------------

void detached::ForwardInput(TComboBox* input)
{
    if (!Setting)
        return;
    // The handler is called explicitly, so the choice takes effect even if setting the index from
    // code raises no change event.
    Setting->Input->SetItemIndex(input->ItemIndex());
    Setting->InputChange(Setting->Input);
}

void detached::ToggleCapture(TMenuItem* on)
{
    // The tick is flipped first and its new state picks the call: an unticked item becomes ticked
    // and starts the capture.
    on->SetChecked(!on->Checked());
    if (!Form1)
        return;
    if (on->Checked())
        Form1->StartCapture(false);
    else
        Form1->StopCapture(false);
}

void detached::ToggleStayOnTop(TForm* window, TMenuItem* item)
{
    item->SetChecked(!item->Checked());
    window->SetFormStyle(item->Checked() ? fsStayOnTop : fsNormal);
}

void detached::CloseIntoHiding(TForm* window, TCheckBox* box, TCloseAction& action)
{
    // The box's handler hides the window; the window itself never closes.
    box->SetChecked(false);
    // Needed when the box was already clear: unticking it then changes nothing, so its handler
    // cannot be relied on to hide the window.
    if (window->Visible())
        window->Hide();
    // With caNone the VCL drops the close request, so the window object survives and can be shown
    // again.
    action = caNone;
}

void detached::OpenSettingsPage(TTabSheet* page, TObject* sender)
{
    if (!Setting || !Form1)
        return;
    Setting->PageControl1->SetActivePage(page);
    // Any sender but the main window's own button keeps the page.
    Form1->Button21Click(sender);
}

// --- the scope window -------------------------------------------------------------

TWScope::TWScope(TComponent* owner) : TWScopeLayout(owner)
{
    // Main() rather than Form1, because this window may be built while the main window's
    // constructor is still running. Limits are copied before the position so that the position is
    // set within its final range.
    if (TForm1* m = Main()) {
        for (auto [mine, theirs] : {std::pair{UpDown3, m->TIMEDL}, std::pair{UpDown4, m->TIMEDR}}) {
            mine->SetMin(theirs->Min());
            mine->SetMax(theirs->Max());
            mine->SetPosition(theirs->Position());
        }
        Label6->SetCaption(m->Edit1->Text());
        Label7->SetCaption(m->Edit3->Text());
    }
    PlaceChannelLabels();
    Panel6->SetColor(DisplayColors[dcBackground]);
    Panel1->SetColor(DisplayColors[dcBackground]);
}

// The cast yields null if the owner is some other component, so callers must test the result.
TForm1* TWScope::Main() const { return Form1 ? Form1 : dynamic_cast<TForm1*>(Owner()); }

void TWScope::PlaceChannelLabels()
{
    Label6->SetLeft(10);
    Label7->SetLeft(10);
}

void TWScope::FormShow(TObject* Sender) { FormResize(Sender); }

void TWScope::FormResize(TObject* /*Sender*/) { Panel1Resize(this); }

// The picture's box decides the grid, the scales and the ranges: it is laid
// out after the window, so its own resize is where the size is known.
void TWScope::Panel1Resize(TObject* /*Sender*/)
{
    // Only while the scope is drawn here.
    TForm1* m = Main();
    // A resize while the scope is drawn in another box must not overwrite the main window's
    // dimensions with this panel's.
    if (!m || !Setting || m->ScopeBox != Panel1)
        return;
    const int w = Panel1->Width(), h = Panel1->Height();
    if (m->Renderer)
        m->Renderer->SetScopeGrid(w, h, m->DivisionsX, m->DivisionsY);
    m->ScopeWidth = w;
    m->ScopeHeight = h;
    // A panel of zero height or width counts as one pixel, which keeps the divisions defined.
    m->UnitsPerPixelY = double(MaxSampleValue / std::max(h, 1));
    m->UnitsPerPixelX = double(MaxSampleValue / std::max(w, 1));
    if (m->Renderer) {
        m->Renderer->SetVerticalScale(m->UnitsPerPixelY);
        m->Renderer->SetHorizontalScale(m->UnitsPerPixelX);
    }
    // The four offset bars reach one panel height either way: a height of 300 gives -300 to 300.
    // This must precede the ruler updates below, which read two of these positions.
    for (TTrackBar* bar : {m->TrackBar5, m->TrackBar7, Setting->TrackBar7, Setting->TrackBar9}) {
        bar->SetMin(-h);
        bar->SetMax(h);
    }
    m->TrackBar10->SetMax(h);
    m->TrackBar12->SetMax(h);
    // Neither up nor down: the time-division displays are only refreshed.
    m->TIMEDLClick(m->TIMEDL, TUDBtnType(2));
    m->TIMEDRClick(m->TIMEDR, TUDBtnType(2));
    PlaceChannelLabels();
    m->UpdateScopeRulerA(m->ZOOML->Position(), m->TrackBar5->Position());
    m->UpdateScopeRulerB(m->ZOOMR->Position(), m->TrackBar7->Position());
    // The last scroll position still fills the panel: 4096 buffer points and a width of 1000 give
    // a maximum of 3096.
    TrackBar4->SetMax(m->BufferPoints - w);
    if (m->Renderer) {
        if (m->DAchB->Checked())
            m->Renderer->InvalidateDaB();
        if (m->DAchA->Checked())
            m->Renderer->InvalidateDaA();
    }
    if (m->ChannelMode == 5 && PanelBottomMainScope->Visible())
        PaintBox3->SetWidth(w);
    // The redraw comes last, once sizes, scales and ranges agree. A running capture takes the
    // repaint call made for it; RedrawScope is kept for the stopped state, as in Panel1Paint.
    if (!m->CaptureThread)
        m->RedrawScope();
    else
        m->RepaintRunningScope();
}

void TWScope::Panel1Paint(TObject* /*Sender*/)
{
    // Paint requests are ignored while a capture thread exists.
    if (TForm1* m = Main(); m && !m->CaptureThread)
        m->RedrawScope();
}

void TWScope::Panel1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Form1)
        Form1->Panel1MouseDown(Sender, Button, Shift, X, Y);
}

void TWScope::Panel1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y)
{
    if (Form1)
        Form1->Panel1MouseMove(Sender, Shift, X, Y);
}

void TWScope::TrackBar4Change(TObject* /*Sender*/)
{
    if (Form1)
        Form1->TrackBar4->SetPosition(TrackBar4->Position());
}

void TWScope::CheckBox2Click(TObject* /*Sender*/)
{
    if (Form1)
        Form1->DAchA->SetChecked(CheckBox2->Checked());
}

void TWScope::CheckBox1Click(TObject* /*Sender*/)
{
    if (Form1)
        Form1->DAchB->SetChecked(CheckBox1->Checked());
}

void TWScope::UpDown3Click(TObject* /*Sender*/, TUDBtnType Button)
{
    if (Form1)
        Form1->TIMEDLClick(Form1->TIMEDL, Button);
}

void TWScope::UpDown4Click(TObject* /*Sender*/, TUDBtnType Button)
{
    if (Form1)
        Form1->TIMEDRClick(Form1->TIMEDR, Button);
}

namespace {

// A zoom up-down of this window sets the main window's and runs its handler.
void ForwardZoom(TUpDown* mine, TUpDown* theirs, void (TForm1::*click)(TObject*, TUDBtnType))
{
    if (!Form1)
        return;
    // The position is copied before the handler runs, so the handler finds the new zoom in place.
    // It is given btNext for either arrow; the direction is already contained in the position.
    theirs->SetPosition(mine->Position());
    mine->SetHint("ZOOM x1..256 Current=" + IntToStr(mine->Position()));
    (Form1->*click)(theirs, btNext);
}

}  // namespace

void TWScope::UpDown2Click(TObject* /*Sender*/, TUDBtnType /*Button*/)
{
    // Tested here as well as in ForwardZoom, because the argument Form1->ZOOML is evaluated before
    // the call.
    if (Form1)
        ForwardZoom(UpDown2, Form1->ZOOML, &TForm1::ZOOMLClick);
}

void TWScope::UpDown1Click(TObject* /*Sender*/, TUDBtnType /*Button*/)
{
    if (Form1)
        ForwardZoom(UpDown1, Form1->ZOOMR, &TForm1::ZOOMRClick);
}

namespace {

// Without the settings window the rulers fall back to the non-percent form.
bool PercentRulers() { return Setting && Setting->YaxisScope->ItemIndex() == 1; }

}  // namespace

void TWScope::PaintBox1Paint(TObject* /*Sender*/)
{
    if (TForm1* m = Form1)
        m->DrawScopeRuler(PaintBox1, PercentRulers(), m->RulerActiveA, m->ChannelColourA, m->RulerTextColourA, 0,
                          m->TrackBar5->Position(), m->ZOOML->Position());
}

void TWScope::PaintBox2Paint(TObject* /*Sender*/)
{
    if (TForm1* m = Form1)
        m->DrawScopeRuler(PaintBox2, PercentRulers(), m->RulerActiveB, m->ChannelColourB, m->RulerTextColourB, 1,
                          m->TrackBar7->Position(), m->ZOOMR->Position());
}

void TWScope::PaintBox3Paint(TObject* /*Sender*/)
{
    // Uses channel B's colours, offset and zoom like PaintBox2Paint; the target box and the
    // selector 2 are what differ.
    if (TForm1* m = Form1)
        m->DrawScopeRuler(PaintBox3, PercentRulers(), m->RulerActiveB, m->ChannelColourB, m->RulerTextColourB, 2,
                          m->TrackBar7->Position(), m->ZOOMR->Position());
}

void TWScope::InputChange(TObject* /*Sender*/) { detached::ForwardInput(Input); }

void TWScope::Button1Click(TObject* /*Sender*/)
{
    if (Setting)
        detached::OpenSettingsPage(Setting->TabSheet8, Button1);
}

void TWScope::Button2Click(TObject* /*Sender*/)
{
    if (Form1)
        Form1->Button12Click(Form1->Button12);
}

void TWScope::StayOnTop1Click(TObject* /*Sender*/) { detached::ToggleStayOnTop(this, StayOnTop1); }

// Makes the window square by changing the width alone: a height of 480 gives a width of 480.
void TWScope::OptimalRatio11Click(TObject* /*Sender*/) { SetWidth(Height()); }

void TWScope::Close1Click(TObject* /*Sender*/)
{
    if (Setting)
        Setting->CheckBox10->SetChecked(false);
}

void TWScope::On1Click(TObject* /*Sender*/) { detached::ToggleCapture(On1); }

void TWScope::akeScopescreenshot1Click(TObject* /*Sender*/)
{
    if (Form1)
        Form1->SaveScreenShot("Scope", PanelScope);
}

void TWScope::Help1Click(TObject* /*Sender*/) { ShowHelpFile(this, "Help\\WinScope.rtf"); }

void TWScope::FormClose(TObject* /*Sender*/, TCloseAction& Action)
{
    // Without the settings window there is no box to untick, and Action keeps the value the caller
    // gave it.
    if (Setting)
        detached::CloseIntoHiding(this, Setting->CheckBox10, Action);
}
