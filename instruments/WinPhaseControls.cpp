// The phase meter's readouts and controls: the mouse cursor with its floating
// label and corner text, the A-B readout of one bin, the tool-bar and menu
// handlers, and the window state kept in PhaseData.
#include "instruments/WinPhase.h"

#include <algorithm>

#include "engine/Fft.h"
#include "instruments/ScreenShot.h"
#include "mainwindow/PolyLine.h"
#include "mainwindow/Scope.h"
#include "settings/DisplayColors.h"
#include "settings/HelpRequest.h"
#include "settings/Settings.h"
#include "vcl/Math.h"
#include "vcl/SysUtils.h"

namespace {

int Trunc(extended v)
{
    return TruncSat<int>(v);
}

// Two decimals serve the cursor texts and the degree values beside them: 1195.3125 Hz reads
// "1195.31". The A-B readout takes F4 for four decimals instead.
String F2(extended v)
{
    return FloatToStrF(v, ffFixed, 15, 2);
}

String F4(extended v)
{
    return FloatToStrF(v, ffFixed, 18, 4);
}

}  // namespace

// --- mouse cursor ------------------------------------------------------------------

void TWPhase::Panel1MouseDown(TObject* /*Sender*/, TMouseButton /*Button*/, TShiftState Shift, int X, int Y)
{
    HandleMouse(Shift, X, Y);
}

void TWPhase::Panel1MouseMove(TObject* /*Sender*/, TShiftState Shift, int X, int Y)
{
    HandleMouse(Shift, X, Y);
}

// Presses and moves share this path, so a drag updates the cursor just as a click does. Events
// outside the plot are dropped before the button is looked at, which leaves the cursor as the last
// event inside the plot set it. Modes 1 and 7 lay the spectrum over the whole width; the others
// use the scroll position and whole columns per bin.
void TWPhase::HandleMouse(TShiftState Shift, int X, int Y)
{
    const TForm1* f = Main();
    if (!f || X < 0 || Y < 0 || X > Panel1->Width() || Y > Panel1->Height())
        return;
    if (f->XAxisMode == 1 || f->XAxisMode == 7)
        TrackCursorFitted(Shift, X, Y);
    else
        TrackCursorZoomed(Shift, X, Y);
}

bool TWPhase::CursorPressed(TShiftState Shift, int X, int Y)
{
    // The position is recorded even without a button, but only a held left button keeps the cursor
    // alive. A plain move over the plot therefore ends it and hides the floating label.
    CursorX = X;
    CursorY = Y;
    if (!Shift.Contains(TShiftState::ssLeft)) {
        CursorActive = false;
        ALL->SetVisible(false);
        return false;
    }
    ALL->SetColor(DisplayColors[dcBackground]);
    ALL->SetVisible(true);
    return true;
}

void TWPhase::TrackCursorZoomed(TShiftState Shift, int X, int Y)
{
    const TForm1* f = Main();
    if (!CursorPressed(Shift, X, Y))
        return;
    // Both layout factors are raised to at least 1, as the main window's values may be 0 and one
    // of them is a divisor.
    const int e = std::max(f->ColumnsPerBin, 1);
    const int binsPerColumn = std::max(f->BinsPerColumn, 1);
    // Column to bin: scale by bins per column, divide by columns per bin, drop the fraction, then
    // add the first bin on display. With 4 columns per bin, 1 bin per column and the bar at 100, X
    // = 10 gives 2.5, so 2, and bin 102. With 8 bins per column and 1 column per bin, X = 10 is
    // bin 80 for a bar at 0.
    const int b = Trunc(extended(X) * binsPerColumn * (1.0L / e)) + TrackBar15->Position();
    // Bin BinCount itself is still accepted, since the bins run from 0 to N/2 inclusive.
    if (b > BinCount) {
        CornerText = "Out of Range";
        ALL->SetCaption("Out of Range");
        return;
    }
    CursorActive = true;
    CursorFrequency = FftA ? double(FftA->SampleRate * b * FftA->InverseFftSize) : 0.0;
    // A column that stands for several bins is named by its range. At 48000 Hz, 4096 points and 8
    // bins per column the span is 93.75 Hz, so bin 80 reads "937.50..1031.25 Hz". With one bin per
    // column a single frequency is shown.
    const extended span = f->FftSize > 0 ? extended(binsPerColumn) * f->SamplingRate / f->FftSize : 0.0L;
    const String text = binsPerColumn >= 2 ? F2(CursorFrequency) + ".." + F2(CursorFrequency + span) + " Hz"
                                           : F2(CursorFrequency) + " Hz";
    CornerText = text;
    CursorFrequencyText = text;
}

// With the main window's "Log" box ticked, mode 7 names the centre of the band under the mouse and
// mode 1 the bin of that column. Unticked, both modes leave the conversion to FrequencyAt.
void TWPhase::TrackCursorFitted(TShiftState Shift, int X, int Y)
{
    const TForm1* f = Main();
    if (!CursorPressed(Shift, X, Y))
        return;
    CursorActive = true;
    if (f->CheckBox12->Checked()) {
        if (f->XAxisMode == 7) {
            const int bands = Setting ? Setting->BandCount : 0;
            const int w = bands > 0 ? Panel1->Width() / bands : 0;
            // No bands, or bands narrower than a pixel: no band to name.
            if (w <= 0) {
                CornerText = "err1";
                return;
            }
            // The whole-number band width can leave spare columns at the right edge, and the
            // minimum gives them to the last band. On 640 pixels with 31 bands each is 20 wide, so
            // X = 45 is band 2, while X = 639 would be 31 and becomes 30.
            const int i = std::min(X / w, bands - 1);
            const std::size_t index = std::size_t(Setting->FirstBand + i);
            // FirstBand shifts the displayed band into the full table of centres, so the sum needs
            // its own check against the table's size. The cast turns a negative sum into a huge
            // index, which the same test catches.
            if (index >= Setting->BandCentre.size()) {
                CornerText = "err1";
                return;
            }
            CursorFrequency = Setting->BandCentre[index];
        } else {
            const int k = PointIndexAt(X);
            CursorFrequency = FftA ? double(FftA->SampleRate * k * FftA->InverseFftSize) : 0.0;
        }
    } else {
        CursorFrequency = double(FrequencyAt(X));
    }
    const String text = F2(CursorFrequency) + " Hz";
    CornerText = text;
    CursorFrequencyText = text;
}

// The result is the frequency of a bin and not of the exact column, so it moves in steps of the
// bin width. Mode 1 looks the bin up by its drawn column; the others use the same column-to-bin
// formula as TrackCursorZoomed. Without a main window or a bound engine it is 0.
extended TWPhase::FrequencyAt(int x) const
{
    const TForm1* f = Main();
    if (!f || !FftA)
        return 0;
    const extended fs = FftA->SampleRate;
    if (f->XAxisMode == 1)
        return fs * PointIndexAt(x) * FftA->InverseFftSize;
    const int e = std::max(f->ColumnsPerBin, 1);
    const int bin = Trunc(extended(x) * std::max(f->BinsPerColumn, 1) * (1.0L / e)) + TrackBar15->Position();
    return fs * bin * FftA->InverseFftSize;
}

void TWPhase::ShowCursorReadout(int yLine, int pointIndex)
{
    const TForm1* f = Main();
    TCanvas* c = Panel1->Canvas();
    const int w = Panel1->Width();
    const int h = Panel1->Height();
    c->Pen()->SetColor(CursorColour);
    c->Pen()->SetStyle(psDot);
    // Drawn before the test for an active cursor, so the vertical line stays at its last column
    // after the button is released, while the horizontal lines and the label text need a live
    // cursor.
    DrawScreenLine(CursorLineX, 0, CursorLineX, h);
    if (!CursorActive)
        return;

    const bool fitScreen = f->XAxisMode == 1;
    const int X = fitScreen ? pointIndex : CursorX;
    CursorLineX = CursorX;
    // In "Fit screen" the readout reads the point under the cursor, the one
    // the frequency text names, whatever the pixels per bin.
    const int r = fitScreen ? X : X / std::max(f->ColumnsPerBin, 1);
    // Modes 2 and 5 are the ones read from both traces; the other modes take their value from
    // TraceA alone.
    const bool pair = f->ChannelMode == 2 || f->ChannelMode == 5;

    // Without hold the caller's row is used. With hold the rows come from the traces' own points,
    // and a pair gets one line for each trace.
    if (!PeakHold) {
        DrawScreenLine(0, yLine, w, yLine);
    } else {
        DrawScreenLine(0, TraceA->Point(r).y, w, TraceA->Point(r).y);
        if (pair)
            DrawScreenLine(0, TraceB->Point(r).y, w, TraceB->Point(r).y);
    }

    String text;
    if (f->ChannelMode >= 0 && f->ChannelMode <= 10) {
        const extended binHz = f->FftSize > 0 ? extended(f->SamplingRate) / f->FftSize : 0.0L;
        auto pairText = [this](int i) {
            const double a = TraceA->Value(i);
            const double b = TraceB->Value(i);
            return " L=" + F2(a) + " R=" + F2(b) + " R-L = " + F2(b - a);
        };
        // 1 / PixelsPerHz is the number of hertz one pixel covers. At 0.05 pixels per Hz it is 20,
        // so several bins may share a column and all are listed; at 2 pixels per Hz it is 0.5,
        // truncates to 0, and one value is shown. The test for zero comes first because it guards
        // the division.
        if (fitScreen && PixelsPerHz != 0 && Trunc(1.0L / PixelsPerHz) > 0) {
            // Every point of the cursor's column, the highest frequency first.
            const int x0 = TraceA->Point(X).x;
            int i = X;
            int count = 0;
            // Walks down from the cursor's point while the points stay on its column. Each step
            // lowers the frequency by one bin width, counted from CursorFrequency, so that value
            // must belong to point X. A crowded column stops after 31 entries, and "...." then
            // stands for the rest.
            while (TraceA->Point(i).x == x0) {
                const extended fi = CursorFrequency - (X - i) * binHz;
                text += F2(fi) + "Hz  " + (pair ? pairText(i) : F2(TraceA->Value(i)));
                text += TraceA->Point(i - 1).x == x0 ? " Deg\n" : " Deg";
                --i;
                ++count;
                if (count > 30 && i > 0) {
                    text += "....";
                    break;
                }
                if (i < 0)
                    break;
            }
        } else if (pair) {
            text = CursorFrequencyText + pairText(r) + " Deg";
        } else {
            text = CursorFrequencyText + " " + F2(TraceA->Value(r)) + " Degree";
        }
    }
    ALL->SetCaption(text);
    // Right of the middle the label goes to the left of the mouse, otherwise to the right, which
    // keeps it off the nearer edge. The left placement subtracts the label's width, so the caption
    // has to be set before this.
    if (CursorX > w / 2) {
        ALL->SetTop(CursorY - 10);
        ALL->SetLeft(CursorX - ALL->Width() - 10);
    } else {
        ALL->SetTop(CursorY + 10);
        ALL->SetLeft(CursorX + 10);
    }
}

void TWPhase::ShowPhaseDifference()
{
    const TForm1* f = Main();
    // Repaint draws the floating label at once instead of waiting for a paint message, so it is
    // put back over a plot that running capture keeps redrawing.
    if (f && f->CaptureThread)
        ALL->Repaint();
    TCanvas* c = Panel1->Canvas();
    c->Font()->SetHeight(-11);
    c->Font()->SetStyle(TFontStyles());
    c->Font()->SetColor(TColor(0xFFFF00));
    c->Brush()->SetColor(DisplayColors[dcBackground]);
    c->Brush()->SetStyle(bsSolid);
    c->TextOut(Panel1->Width() - 65, 8, CornerText);
    if (!PhaseDiff->Visible())
        return;
    // Entry 0 is "None"; entry k stands for bin k.
    const int k = FreqList->ItemIndex();
    if (k < 0)
        return;
    extended d = 0;
    // With averaging on, the difference is that of the two running averages; otherwise it is taken
    // from the engines' present spectrum. Neither is wrapped: 170 and -170 degrees read 340. A bin
    // outside the averaged arrays leaves 0.
    if (AverageCount > 1) {
        if (std::size_t(k) < PhaseA.size() && std::size_t(k) < PhaseB.size())
            d = extended(PhaseA[std::size_t(k)]) - PhaseB[std::size_t(k)];
    } else {
        d = BinPhase(FftA, k) - BinPhase(FftB, k);
    }
    PhaseDiff->SetCaption("A-B = " + F4(d) + " deg");
}

void TWPhase::FreqListChange(TObject* /*Sender*/)
{
    // Entry 0, "None", and -1, no selection, both hide the readout.
    ShowPhaseDiff(FreqList->ItemIndex() > 0);
}

void TWPhase::EnableReadout()
{
    FreqList->SetEnabled(true);
    PhaseDiff->SetEnabled(true);
    // DisableReadout leaves the selection in the list alone, so returning to a suitable channel
    // mode brings back the readout of the bin chosen before.
    if (FreqList->ItemIndex() > 0)
        ShowPhaseDiff(true);
}

void TWPhase::DisableReadout()
{
    FreqList->SetEnabled(false);
    PhaseDiff->SetEnabled(false);
    ShowPhaseDiff(false);
}

void TWPhase::ApplyChannelMode(int channelMode)
{
    if (channelMode == 0 || channelMode == 1 || channelMode == 2 || channelMode == 5)
        EnableReadout();
    else
        DisableReadout();
}

void TWPhase::FillFrequencyList(const std::vector<String>& texts)
{
    TStrings* items = FreqList->Items();
    items->BeginUpdate();
    items->Clear();
    // "None" has to be the first entry: it moves the text of bin 1 to index 1, and
    // ShowPhaseDifference uses the list index directly as the bin number.
    items->Add("None");
    for (const String& t : texts)
        items->Add(t);
    items->EndUpdate();
    FreqList->SetItemIndex(0);
    // Called directly so that the readout follows the reset to "None" even if setting the index
    // from code raises no change event.
    FreqListChange(FreqList);
}

// --- tool bar -------------------------------------------------------------------------

void TWPhase::ComboBox1Change(TObject* /*Sender*/)
{
    // Every item is a whole number of at least 1.
    const int n = std::max(StrToIntDef(ComboBox1->Text(), 1), 1);
    AverageCount = n;
    // The share the old average keeps: 4 blocks give 0.75, and 1 gives 0, which means no
    // averaging. The average restarts because what it holds was gathered under the previous
    // weight.
    AverageWeight = double(n - 1) / n;
    RestartAverage();
    if (PhaseData)
        PhaseData->Averaging = ComboBox1->ItemIndex();
}

void TWPhase::CheckBox1Click(TObject* /*Sender*/)
{
    if (TForm1* f = Main()) {
        // The tick is passed on to the main window and from there to the settings window, so the
        // three boxes agree. FollowLogAxis brings a change in the other direction; VCL check boxes
        // raise a click only when their state changes, so the exchange ends once they match.
        f->CheckBox12->SetChecked(CheckBox1->Checked());
        if (Setting)
            Setting->CheckBox12->SetChecked(f->CheckBox12->Checked());
    }
    if (PhaseData)
        PhaseData->LogX = CheckBox1->Checked();
    RedrawScales();
}

void TWPhase::TrackBar15Change(TObject* /*Sender*/)
{
    RedrawScales();
    if (PhaseData)
        PhaseData->Xpos = TrackBar15->Position();
}

void TWPhase::PaintBox2Paint(TObject* /*Sender*/)
{
    RedrawScales();
}

void TWPhase::PaintBox3Paint(TObject* /*Sender*/)
{
    DrawDegreeScale();
}

void TWPhase::Panel1Paint(TObject* /*Sender*/)
{
    // While capture runs the next block redraws the plot. Stopped, the last
    // spectrum is drawn again (the average does not take it again); the
    // main window's spectrum is left alone, so that the two pictures never
    // keep asking each other for a repaint.
    const TForm1* f = Main();
    if (!f || f->CaptureThread || !LastFirst)
        return;
    // Only the addresses are compared, so an engine that the main window has since replaced is
    // never read. Both must be current for the replay to run.
    auto current = [f](const Fft* e) { return e == f->EngineA || e == f->EngineB; };
    if (current(LastFirst) && current(LastSecond))
        ProcessBlock(LastFirst, LastSecond, LastSign);
}

void TWPhase::UpDown1Click(TObject* /*Sender*/, TUDBtnType /*Button*/)
{
    YZoom = UpDown1->Position();
    if (PhaseData)
        PhaseData->YZoom = YZoom;
    // A new zoom goes through the whole resize handler, whereas a new start degree in UpDown2Click
    // redraws only the degree scale.
    FormResize(this);
    Label2->SetCaption(IntToStr(YZoom));
}

void TWPhase::UpDown2Click(TObject* /*Sender*/, TUDBtnType /*Button*/)
{
    StartDegrees = UpDown2->Position();
    if (PhaseData)
        PhaseData->Start = UpDown2->Position();
    DrawDegreeScale();
    Label3->SetCaption(IntToStr(UpDown2->Position()));
}

void TWPhase::Button2Click(TObject* /*Sender*/)
{
    UpDown1->SetPosition(1);
    UpDown2->SetPosition(180);
    // The handlers are called directly so that the fields, the captions and PhaseData follow the
    // new positions. Neither looks at its button argument, so btNext has no meaning here.
    UpDown1Click(this, btNext);
    UpDown2Click(this, btNext);
    RedrawScales();
}

void TWPhase::PhaseThresholdChange(TObject* /*Sender*/)
{
    const int position = PhaseThreshold->Position();
    // The settings window's bar is kept at the same position as this one; FormShow copies its
    // range and position back the other way.
    if (Setting)
        Setting->TrackBar15->SetPosition(position);
    PhaseThreshold->SetHint("Threshold=" + IntToStr(position) + " dB");
}

void TWPhase::InputChange(TObject* /*Sender*/)
{
    if (!Setting)
        return;
    Setting->Input->SetItemIndex(Input->ItemIndex());
    // The settings window's own handler carries out the change, with its own list as the sender,
    // so the selection has to be copied there first.
    Setting->InputChange(Setting->Input);
}

void TWPhase::Button1Click(TObject* /*Sender*/)
{
    if (!Setting)
        return;
    Setting->PageControl1->SetActivePage(Setting->TabSheet7);
    Setting->Show();
    Setting->BringToFront();
}

void TWPhase::UpdateScrollRange()
{
    const TForm1* f = Main();
    if (!f || f->XAxisZoom <= 0)
        return;
    // The first bin at which the last one reaches the right edge: 2048 bins on 600 pixels at 4
    // columns per bin show 150 at once, so 1898. The position is pulled back before the maximum
    // shrinks below it.
    const int v = BinCount - Panel1->Width() / std::max(f->ColumnsPerBin, 1);
    if (v < TrackBar15->Position())
        TrackBar15->SetPosition(v);
    // A maximum below the minimum is refused: the bar keeps its range.
    if (v >= TrackBar15->Min())
        TrackBar15->SetMax(v);
}

void TWPhase::ApplyXAxisMode(bool zoomed, bool fitScreen, int scrollPosition)
{
    TrackBar15->SetVisible(zoomed);
    Panel10->SetVisible(zoomed);
    CheckBox1->SetEnabled(fitScreen);
    TrackBar15->SetPosition(scrollPosition);
    // Redrawn last, when the strip's visibility and the scroll position are settled; a position
    // that did not change would raise no redraw of its own.
    RedrawScales();
}

void TWPhase::FollowLogAxis(bool logarithmic)
{
    CheckBox1->SetChecked(logarithmic);
    RedrawScales();
}

void TWPhase::ShowCaptureState(bool running)
{
    On1->SetChecked(running);
}

// --- menu -------------------------------------------------------------------------------

void TWPhase::On1Click(TObject* /*Sender*/)
{
    // The tick is flipped first and then decides between start and stop. ShowCaptureState can set
    // it again from the real capture state.
    On1->SetChecked(!On1->Checked());
    TForm1* f = Main();
    if (!f)
        return;
    if (On1->Checked())
        f->StartCapture(false);
    else
        f->StopCapture(false);
}

void TWPhase::StayOnTop1Click(TObject* /*Sender*/)
{
    StayOnTop1->SetChecked(!StayOnTop1->Checked());
    SetFormStyle(StayOnTop1->Checked() ? fsStayOnTop : fsNormal);
}

void TWPhase::Close1Click(TObject* /*Sender*/)
{
    Close();
}

void TWPhase::Help1Click(TObject* /*Sender*/)
{
    ShowHelpFile(this, "Help\\WinPhase.rtf");
}

void TWPhase::akeaPhasescreenshot1Click(TObject* /*Sender*/)
{
    SaveScreenShot("Phase", Panel3);
}

// --- window state -------------------------------------------------------------------------

void TWPhase::SaveWindowRect()
{
    if (!PhaseData)
        return;
    // Taken on hiding and on mouse release, and read back by RestoreState at the next show.
    PhaseData->PhaseTop = Top();
    PhaseData->PhaseLeft = Left();
    PhaseData->PhaseHeight = Height();
    PhaseData->PhaseWidth = Width();
}

void TWPhase::RestoreState()
{
    if (!PhaseData)
        return;
    // Works from a copy because the controls' handlers write into PhaseData while the state is
    // being restored. ComboBox1Change, called below, stores Averaging, and a change of the scroll
    // bar stores Xpos.
    const TPhaseData saved = *PhaseData;
    SetBounds(saved.PhaseLeft, saved.PhaseTop, saved.PhaseWidth, saved.PhaseHeight);
    CheckBox1->SetChecked(saved.LogX);
    ComboBox1->SetItemIndex(saved.Averaging);
    // Needed to derive AverageCount and AverageWeight from the restored item.
    ComboBox1Change(ComboBox1);
    UpDown1->SetPosition(saved.YZoom);
    // The up-down's range keeps a zoom from the file within 1 .. 10.
    YZoom = UpDown1->Position();
    UpDown2->SetPosition(saved.Start);
    StartDegrees = UpDown2->Position();
    Label2->SetCaption(IntToStr(YZoom));
    Label3->SetCaption(IntToStr(UpDown2->Position()));
    TrackBar15->SetPosition(saved.Xpos);
    RedrawScales();
}

void TWPhase::FormShow(TObject* /*Sender*/)
{
    if (PhaseData)
        PhaseData->Hidden = false;
    RestoreState();
    if (const TForm1* f = Main()) {
        // Copied at every show, so the list matches the main window's present inputs. The entries
        // must be in place before one is selected and before the box is fitted to them.
        Input->Items()->Assign(*f->Input->Items());
        Input->SetItemIndex(f->Input->ItemIndex());
        Input->SetEnabled(f->Input->Enabled());
        FitInputToEntries();
        On1->SetChecked(f->Capturing);
    }
    if (Setting) {
        // The range comes before the position, because a track bar limits a position to the range
        // it has at that moment.
        PhaseThreshold->SetMin(Setting->TrackBar15->Min());
        PhaseThreshold->SetMax(Setting->TrackBar15->Max());
        PhaseThreshold->SetPosition(Setting->TrackBar15->Position());
    }
    Panel1->SetColor(DisplayColors[dcBackground]);
}

void TWPhase::FormHide(TObject* /*Sender*/)
{
    // Closing can run this handler twice, so each step must give the same result when repeated.
    if (PhaseData)
        PhaseData->Hidden = true;
    // The settings window's "Phase" handler must not show or hide this
    // window again while both boxes are unticked.
    if (Setting) {
        Setting->PhaseClosing = 1;
        Setting->CheckBox14->SetChecked(false);
    }
    if (TForm1* f = Main())
        f->CheckBox14->SetChecked(false);
    // Released only after both boxes are unticked, since either change may reach the settings
    // window's handler.
    if (Setting)
        Setting->PhaseClosing = 0;
    SaveWindowRect();
}

void TWPhase::FormClose(TObject* Sender, TCloseAction& /*Action*/)
{
    // The default action hides the window, which runs FormHide as well.
    FormHide(Sender);
}

void TWPhase::FormMouseUp(TObject* /*Sender*/, TMouseButton /*Button*/, TShiftState /*Shift*/, int /*X*/, int /*Y*/)
{
    SaveWindowRect();
}
