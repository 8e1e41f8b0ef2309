/*
 * Builds the harmonic editor: twenty equal rows of controls spread three to a page over seven
 * tabs, and below them the preview, its zoom bars, the unit choices and the buttons. A row's
 * controls sit at the same index in parallel arrays. BindEvents runs last and ties the same
 * control of every row to one shared virtual hook, so a hook has to find its row through the
 * sender.
 */
#include "forms/CustomDefLayout.h"

#include "forms/LayoutBuilder.h"

#include <string>

using namespace layout_builder;

namespace {

// One caption for each of the seven pages; 20 rows at three a page leave two for the last.
const char* const PageCaptions[7] = {"Harm. 1 - 2 - 3",    "Harm. 4 - 5 - 6",  "Harm. 7 - 8 - 9", "Harm. 10 -11-12",
                                     "Harm. 13 - 14 - 15", "Harm. 16 -17 -18", "Harm. 19 -20"};
// Three rows fit side by side: the third panel ends at 2 + 2 * 294 + 292 = 882, inside the 892
// pixels of the page control.
constexpr int RowWidth = 292;
constexpr int RowHeight = 268;

// NameOf("Panel", 3) gives "Panel3". The result is a temporary in the calls below, so its c_str()
// holds only until the end of the statement.
std::string NameOf(const char* stem, int row) { return stem + std::to_string(row); }

}  // namespace

TCustomDefLayout::TCustomDefLayout(TComponent* owner) : TForm(owner)
{
    SetName("CustomDef");
    SetCaption("Custom functions professional tool 1.3 ");
    SetClientWidth(900);
    SetClientHeight(560);
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);

    PageControl1 = Place<TPageControl>(this, this, "PageControl1", 4, 4, 892, 300);
    for (int p = 0; p < 7; ++p)
        Pages[p] = Page(this, PageControl1, NameOf("TabSheet", p + 1).c_str(), PageCaptions[p]);
    for (int i = 0; i < Rows; ++i) {
        const int row = i + 1;
        // Row 20 has i = 19: page index 19 / 3 = 6, column 19 % 3 = 1, left edge 2 + 1 * 294 =
        // 296.
        TTabSheet* page = Pages[i / 3];
        TPanel* panel = Place<TPanel>(this, page, NameOf("Panel", row).c_str(), 2 + (i % 3) * (RowWidth + 2), 2,
                                      RowWidth, RowHeight);
        RowPanel[i] = panel;
        Enable[i] = Check(this, panel, NameOf("Enable", row).c_str(), "Enable " + std::to_string(row), false, 6, 4,
                          100);
        Amplitude[i] = Label(this, panel, NameOf("Amplitude", row).c_str(), "Amplitude(dB)", 6, 24, 80);
        AmplitudeBar[i] = Track(this, panel, NameOf("AmplitudeBar", row).c_str(), trVertical, 0, 65535, 0, 20, 40,
                                36, 150);
        AmplitudeEdit[i] = Edit(this, panel, NameOf("AmplitudeEdit", row).c_str(), "-999", 6, 194, 74);
        Frequency[i] = Label(this, panel, NameOf("Frequency", row).c_str(), "Frequency (Hz)", 90, 24, 90);
        FrequencyBar[i] = Track(this, panel, NameOf("FrequencyBar", row).c_str(), trVertical, 1, 22050, 22050,
                                104, 40, 36, 150);
        FrequencyEdit[i] = Edit(this, panel, NameOf("FrequencyEdit", row).c_str(), "100", 90, 194, 74);
        Modulation[i] = Group(this, panel, NameOf("GroupBox", row).c_str(), "Modulation", 176, 24, 110, 50);
        ComboBox[i] = List(this, Modulation[i], NameOf("ComboBox", row).c_str(),
                           {"Constant", "Sinus", "Square", "Triangle"}, 0, 4, 20, 100);
        Phase[i] = Label(this, panel, NameOf("Phase", row).c_str(), "Phase(Degree)", 176, 80, 100);
        PhaseEdit[i] = Edit(this, panel, NameOf("PhaseEdit", row).c_str(), "0", 176, 96, 100);
        PhaseBar[i] = Track(this, panel, NameOf("PhaseBar", row).c_str(), trHorizontal, 0, 360, 0, 6, 224, 280, 30,
                            36);
        // The tag starts at 1, so a hook reaches the arrays with tag - 1. The list type is spelled
        // out because the pointers differ in type and none could be deduced.
        for (TComponent* c : std::initializer_list<TComponent*>{Enable[i], AmplitudeBar[i], AmplitudeEdit[i],
                                                                Amplitude[i], FrequencyBar[i], FrequencyEdit[i],
                                                                Frequency[i], PhaseBar[i], PhaseEdit[i], Phase[i],
                                                                ComboBox[i]})
            c->SetTag(row);
        // The Enable box is left out and stays usable, since otherwise the user could not switch
        // the row on.
        for (TControl* c : std::initializer_list<TControl*>{AmplitudeBar[i], AmplitudeEdit[i], Amplitude[i],
                                                            FrequencyBar[i], FrequencyEdit[i], Frequency[i],
                                                            PhaseBar[i], PhaseEdit[i], Phase[i], ComboBox[i]})
            c->SetEnabled(false);
    }

    WavePaint = Place<TPaintBox>(this, this, "WavePaint", 4, 310, 640, 200);
    // Made after the preview and laid over its top right corner: it ends at 560 + 80 = 640, the
    // preview at 4 + 640 = 644.
    Clip = Label(this, this, "Clip", "Clipping", 560, 314, 80);
    // TColor keeps red in the low byte, so this is pure red.
    Clip->SetFontColor(static_cast<TColor>(0x0000FF));
    Clip->SetVisible(false);
    Zoom = Track(this, this, "Zoom", trVertical, 1, 255, 255, 648, 310, 30, 200, 16);
    Zoom->SetHint("Y axis ZOOM x1..x256");
    Zoom->SetShowHint(true);
    Label1 = Label(this, this, "Label1", "Time division", 8, 516, 90);
    TIMED = Track(this, this, "TIMED", trHorizontal, 1, 100, 1, 100, 512, 544, 30, 10);
    TIMED->SetHint("X-axis zoom (time division)");
    TIMED->SetShowHint(true);
    Ampli = RadioGroup(this, this, "Ampli", "Amplitude", {"dB", "Percent full scale"}, 0, 1, 686, 310, 206, 64);
    DegRad = RadioGroup(this, this, "DegRad", "Phase", {"degree", "rad"}, 0, 1, 686, 380, 206, 64);
    Button1 = Button(this, this, "Button1", "OK", 686, 520, 64, 28);
    // Enter presses the default button, Esc the cancel button below.
    Button1->SetDefault(true);
    Button2 = Button(this, this, "Button2", "Cancel", 757, 520, 64, 28);
    Button2->SetCancel(true);
    Button3 = Button(this, this, "Button3", "Apply", 828, 520, 64, 28);
    Button3->SetEnabled(false);
    // Bound last, so the starting values set above reach no hook.
    BindEvents();
}

void TCustomDefLayout::BindEvents()
{
    for (int i = 0; i < Rows; ++i) {
        Enable[i]->OnClick = [this](TObject* s) { Enable1Click(s); };
        AmplitudeBar[i]->OnChange = [this](TObject* s) { AmplitudeBar1Change(s); };
        FrequencyBar[i]->OnChange = [this](TObject* s) { FrequencyBar1Change(s); };
        PhaseBar[i]->OnChange = [this](TObject* s) { PhaseBar1Change(s); };
        AmplitudeEdit[i]->OnChange = [this](TObject* s) { AmplitudeEdit1Change(s); };
        FrequencyEdit[i]->OnChange = [this](TObject* s) { FrequencyEdit1Change(s); };
        PhaseEdit[i]->OnChange = [this](TObject* s) { PhaseEdit1Change(s); };
        // All three fields share this hook; the tag gives the row but not which field, so that
        // takes comparing the sender with the arrays.
        for (TEdit* e : {AmplitudeEdit[i], FrequencyEdit[i], PhaseEdit[i]})
            e->OnKeyPress = [this](TObject* s, char& k) { RowEditKeyPress(s, k); };
        ComboBox[i]->OnChange = [this](TObject* s) { ComboBox1Change(s); };
    }
    Ampli->OnClick = [this](TObject* s) { AmpliClick(s); };
    DegRad->OnClick = [this](TObject* s) { DegRadClick(s); };
    TIMED->OnChange = [this](TObject* s) { TIMEDChange(s); };
    Zoom->OnChange = [this](TObject* s) { ZoomChange(s); };
    WavePaint->OnPaint = [this](TObject* s) { WavePaintPaint(s); };
    Button1->OnClick = [this](TObject* s) { Button1Click(s); };
    Button2->OnClick = [this](TObject* s) { Button2Click(s); };
    Button3->OnClick = [this](TObject* s) { Button3Click(s); };
    PageControl1->OnChange = [this](TObject* s) { PageControl1Change(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
}
