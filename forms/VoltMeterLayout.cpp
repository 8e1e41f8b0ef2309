/*
 * Lays out a meter window with two stacked readouts, each carrying a hidden uncertainty text,
 * above a strip of options. The constructor places the strip's controls at their designed
 * positions, then registers them with a flow object that arranges them again whenever the strip is
 * resized. No click or timer handlers are attached here.
 */
#include "forms/VoltMeterLayout.h"

#include "forms/LayoutBuilder.h"
#include "vcl/Color.h"

using namespace layout_builder;

namespace {

// A readout: black, centred digits that the window scales to its height.
TPanel* Readout(TComponent* owner, TWinControl* parent, const char* name)
{
    auto* panel = PlainPanel(owner, parent, name, alTop, 40);
    panel->SetCaption("--.--");
    panel->SetColor(clBlack);
    panel->SetFontColor(clLime);
    return panel;
}

// The uncertainty text of a readout, hidden until "UC" is ticked.
TPanel* UncertaintyText(TComponent* owner, TWinControl* parent, const char* name)
{
    // A child of the readout, so it moves with that panel and lies over its digits when shown.
    auto* panel = Place<TPanel>(owner, parent, name, 0, 0, 220, 18);
    panel->SetBevelOuter(bvNone);
    panel->SetColor(clBlack);
    panel->SetFontColor(clLime);
    panel->SetFontSize(10);  // 13 pixels
    panel->SetAlignment(taRightJustify);
    panel->SetVisible(false);
    return panel;
}

}  // namespace

TVoltMeterLayout::TVoltMeterLayout(TComponent* owner) : TForm(owner)
{
    SetName("VoltMeter");
    SetCaption("VoltMeter");
    SetClientWidth(431);
    SetClientHeight(120);

    // The strip must exist before the controls below, which take it as their parent.
    Panel3 = PlainPanel(this, this, "Panel3", alBottom, StripHeight);
    VoltShow = Readout(this, this, "VoltShow");
    UCL = UncertaintyText(this, VoltShow, "UCL");
    VoltShowR = Readout(this, this, "VoltShowR");
    UCR = UncertaintyText(this, VoltShowR, "UCR");

    // Two rows: the measure and unit choices, then the resolution and boxes.
    RMS = Radio(this, Panel3, "RMS", "TRMS", true, 4, 2, 56);
    RMS->SetHint("True rms value");
    PTP = Radio(this, Panel3, "PTP", "PP", false, 60, 2, 42);
    PTP->SetHint("Peak-to-peak value");
    MEAN = Radio(this, Panel3, "MEAN", "Mean", false, 102, 2, 56);
    MEAN->SetHint("Mean value re-computed or each displayed value");
    DC = Radio(this, Panel3, "DC", "DC", false, 158, 2, 44);
    // Radio buttons exclude each other within one parent. The panel of their own lets a unit stay
    // chosen while the measure changes; directly on Panel3, choosing "V" would clear "TRMS".
    auto* units = Place<TPanel>(this, Panel3, "Units", 206, 0, 204, 20);
    units->SetBevelOuter(bvNone);
    V = Radio(this, units, "V", "V", true, 2, 2, 36);
    mV = Radio(this, units, "mV", "mV", false, 40, 2, 46);
    dB = Radio(this, units, "dB", "dB", false, 88, 2, 44);
    dB->SetHint("dB above 1V");
    dBCal = Radio(this, units, "dBCal", "dB cal", false, 134, 2, 66);
    dBCal->SetHint("dB defined in calibration window");

    Risoluzione = Label(this, Panel3, "Risoluzione", "Resolution = ", 4, 22, 140, 16);
    Hold = Check(this, Panel3, "Hold", "Hold", false, 146, 21, 52);
    Hold->SetHint("Hold measure (lock display)");
    Sot = Check(this, Panel3, "Sot", "Stay on top", false, 198, 21, 92);
    UC = Check(this, Panel3, "UC", "UC", false, 290, 21, 42);
    UC->SetHint("Overall uncertainty");
    ShowA = Check(this, Panel3, "ShowA", "A", false, 332, 21, 34);
    ShowA->SetHint("Statistic uncertainty window");
    Button26 = Button(this, Panel3, "Button26", "HELP", 370, 19, 56, 20);
    Button26->SetHint("Main window help ");

    // Narrower than designed, each row wraps: the units, then the boxes and
    // the help button, move below. Narrower still, the readouts would be
    // too small to read.
    StripFlow = std::make_unique<TToolStripFlow>(Panel3, 20);
    // Each control is a group of its own, but the units panel counts as one, so its four buttons
    // stay side by side when the row wraps. The list order is the order within the row.
    for (TControl* c : std::initializer_list<TControl*>{RMS, PTP, MEAN, DC, units})
        StripFlow->AddGroup({c});
    // Ends the first row, so that the resolution label opens the second one as in the designed
    // layout.
    StripFlow->NewRow();
    for (TControl* c : std::initializer_list<TControl*>{Risoluzione, Hold, Sot, UC, ShowA, Button26})
        StripFlow->AddGroup({c});
    // Attached only after the flow exists and holds both rows, because the handler dereferences
    // StripFlow and a resize can come at any time from here on.
    Panel3->OnResize = [this](TObject*) { StripFlow->Arrange(); };
    Constraints()->SetMinWidth(240);
    Constraints()->SetMinHeight(100);

    Killer = Named<TTimer>(this, "Killer");
    // A VCL timer starts out enabled, so it is switched off at once; it will not tick until other
    // code enables it, and then every 500 ms.
    Killer->SetEnabled(false);
    Killer->SetInterval(500);
}
