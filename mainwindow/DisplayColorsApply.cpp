// Pushing the display colours into every open window.
#include <initializer_list>

#include "impedance/RLCmeter1.h"
#include "instruments/WinPhase.h"
#include "mainwindow/Scope.h"
#include "mainwindow/ViewWave.h"
#include "mainwindow/WinScope.h"
#include "mainwindow/WinSpectrum.h"
#include "settings/DisplayColors.h"
#include "settings/Settings.h"
#include "viewers/DataShow.h"
#include "viewers/TimeCapture.h"

namespace {

constexpr TColor kButtonFace = TColor(0xFF00000F);

void Paint(std::initializer_list<TControl*> controls, TColor colour)
{
    for (TControl* c : controls)
        if (c)
            c->SetColor(colour);
}

void Ink(std::initializer_list<TControl*> controls, TColor colour)
{
    for (TControl* c : controls)
        if (c)
            c->SetFontColor(colour);
}

// The mode's channel colour: the trace colour that stands for channel A's
// place in that mode.
TColor ModeColour(int mode)
{
    switch (mode) {
    case 1: return DisplayColors[dcRight];
    case 6: return DisplayColors[dcSum];
    case 7:
    case 8: return DisplayColors[dcDifference];
    case 9:
    case 10: return DisplayColors[dcCross];
    default: return DisplayColors[dcLeft];
    }
}

}  // namespace

void TForm1::ApplyDisplayColors()
{
    if (Impedance1)
        Impedance1->ApplyDisplayColour();
    const TDisplayColors& colours = DisplayColors;
    const int mode = ChannelMode;
    const TColor c = ModeColour(mode);
    const bool sumOrDifference = mode >= 6 && mode <= 8;

    // 1. Window face and the detached scope's channel B ruler.
    SetColor(colours[dcMainPanel]);
    if (WScope)
        WScope->PanelLeft->SetColor(colours[dcRight]);

    // 2. The value panel of the mode's first trace, and its ruler in the
    //    detached scope.
    {
        int panel = 1, entry = dcLeft;
        bool rulerRight = true;
        switch (mode) {
        case 1: panel = 2; entry = dcRight; rulerRight = false; break;
        case 3:
        case 4: entry = dcTransfer; rulerRight = false; break;
        case 6: entry = dcSum; break;
        case 7:
        case 8: entry = dcDifference; rulerRight = false; break;
        case 9:
        case 10: entry = dcCross; rulerRight = false; break;
        default: break;  // 0, 2, 5
        }
        if (IsValuePanelShown(panel))
            SetChannelColour(panel, colours[entry]);
        if (WScope)
            (rulerRight ? WScope->PanelRight : WScope->PanelLeft)->SetColor(colours[entry]);
    }

    // 3. Backgrounds of traces and readouts.
    const TColor back = colours[dcBackground];
    Paint({Panel3, Panel1, Panel4, Panel6}, back);
    if (WSpectrum)
        Paint({WSpectrum->Panel2, WSpectrum->Panel7}, back);
    if (WScope)
        Paint({WScope->Panel1, WScope->Panel6}, back);

    // 4. Open captured-data viewers take the trace colours; modes whose
    //    first trace is not channel A give it that trace's colour.
    {
        TColor viewerA = colours[dcLeft];
        if (mode == 3 || mode == 4)
            viewerA = colours[dcTransfer];
        else if (mode == 7 || mode == 8)
            viewerA = colours[dcDifference];
        else if (mode == 9 || mode == 10)
            viewerA = colours[dcCross];
        auto recolour = [&](auto* viewer) {
            if (!viewer)
                return;
            viewer->SetChannelAColor(viewerA);
            viewer->SetChannelBColor(colours[dcRight]);
            viewer->SetSumColor(colours[dcSum]);
        };
        recolour(BodeD);
        recolour(BodeD1);
    }

    // 5. The phase window takes its colours.
    if (WPhase)
        WPhase->ApplyColours();

    // 6. Channel labels and group boxes.
    const TColor colourA = sumOrDifference ? c : colours[dcLeft];
    Label40->SetColor(colourA);
    if (WScope)
        WScope->Label40->SetColor(colourA);
    GroupBox2->SetFontColor(colourA);
    Ink({Label31, Label28, Label33, Label44, GroupBox14, CUL, CheckBox5, LeftInverted, Edit2, ColorButton1}, clBlack);
    GroupBox1->SetFontColor(colours[dcRight]);
    Ink({Label32, Label10, Label11, Label46, GroupBox3, CUR, CheckBox6, RightInverted, Edit4, ColorButton2}, clBlack);
    Paint({GroupBox2, GroupBox1}, colours[dcMainPanel]);
    if (Setting) {
        TSetting* s = Setting;
        s->GroupBox2->SetFontColor(colourA);
        Ink({s->Label31, s->Label28, s->Label33, s->Label44, s->Edit10, s->CUL, s->CheckBox5}, clBlack);
        s->GroupBox3->SetFontColor(colours[dcRight]);
        Ink({s->Label32, s->Label30, s->Label34, s->Label46, s->Edit11, s->CUR, s->CheckBox6}, clBlack);
        Ink({s->FiltA, s->DiodeL, s->DCremovalL}, colourA);
        Ink({s->FiltB, s->DiodeR, s->DCremovalR}, colours[dcRight]);
        s->Series1->SetSeriesColor(colours[dcLeft]);
        s->Series2->SetSeriesColor(colours[dcRight]);
        s->Label4->SetColor(colourA);
        s->Label3->SetColor(colours[dcRight]);
    }

    // 7. Detached scope labels in the stored channel colours.
    if (WScope) {
        Ink({WScope->CheckBox1, WScope->Label5, WScope->Label9, WScope->Label7}, ChannelColourB);
        WScope->Label6->SetFontColor(colourA);
        Paint({WScope->PaintBox1, WScope->Label56, WScope->PanelRight}, ChannelColourA);
        Ink({WScope->CheckBox2, WScope->Label4, WScope->Label8}, ChannelColourA);
    }

    // 8. The generator window colours its channel captions itself.

    // 9. The detached scope's rulers are drawn again.
    if (WScope)
        WScope->UpDown2->SetPosition(WScope->UpDown2->Position());

    // 10. Mode-specific colours: the scope's channel strips and the value
    //     panels.
    const bool singleTrace = mode == 0 || mode == 1 || sumOrDifference;
    const TColor strip = singleTrace ? c : kButtonFace;
    if (ScopeInOwnWindow && WScope)
        Paint({WScope->Label40, WScope->Label56}, strip);
    else
        Paint({Label40, Label56}, strip);
    switch (mode) {
    case 0:
        HideValuePanel(2);
        ShowValuePanel(1, colours[dcLeft]);
        break;
    case 1:
        ShowValuePanel(2, colours[dcRight]);
        HideValuePanel(1);
        break;
    case 2:
    case 3:
    case 4:
        ShowValuePanel(2, colours[dcRight]);
        ShowValuePanel(1, colours[dcLeft]);
        break;
    case 5:
        ShowValuePanel(1, colours[dcLeft]);
        ShowValuePanel(3, colours[dcRight]);
        break;
    default:
        HideValuePanel(2);
        ShowValuePanel(1, c);
        break;
    }

    // 11. The renderer reloads its trace colours.
    if (Renderer)
        Renderer->ApplyColours();

    // 12. The settings window's filter captions and colour swatches.
    if (Setting) {
        TSetting* s = Setting;
        Ink({s->FiltA, s->DiodeL}, colours[dcLeft]);
        Ink({s->FiltB, s->DiodeR}, colours[dcRight]);
        for (int entry = 0; entry < DisplayColorCount; ++entry)
            s->ColorSwatch(entry)->SetColor(colours[entry]);
    }

    // 13. The spectrum information labels, the main window's and the
    // detached window's (whichever is shown, the other may be next); the
    // detached window's zoom readout keeps its panel's colour.
    Label54->SetColor(back);
    if (WSpectrum)
        WSpectrum->Label54->SetColor(back);

    // A stopped scope shows its last block in the new colours; a running
    // one gets them with the next block.
    if (!CaptureThread)
        RedrawScope();
}
