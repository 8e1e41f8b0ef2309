#include "settings/Settings.h"

#include <algorithm>

#include "engine/Global_var.h"
#include "generator/Custom.h"
#include "instruments/Volt.h"
#include "instruments/WinPhase.h"
#include "mainwindow/Scope.h"
#include "mainwindow/ViewWave.h"
#include "mainwindow/WinScope.h"
#include "mainwindow/WinSpectrum.h"
#include "settings/ConfigRecords.h"
#include "settings/DisplayColors.h"
#include "settings/HelpRequest.h"
#include "vcl/SysUtils.h"
#include "vcl/VirtualKeys.h"
#include "viewers/TimeCapture.h"
#include "win/Dialogs.h"

TSetting* Setting = nullptr;

namespace {

// Copies the font of one control onto another.
void CopyFont(const TControl* from, TControl* to)
{
    if (!from || !to)
        return;
    to->SetFontName(from->FontName());
    to->SetFontSize(from->FontSize());
    to->SetFontBold(from->FontBold());
}

void GiveFont(const TFont& font, TControl* to)
{
    if (!to)
        return;
    to->SetFontName(font.Name());
    to->SetFontSize(font.Size());
    to->SetFontBold(font.Style().Contains(fsBold));
}

// The main window's handle, for boxes it owns; null while there is none.
HWND MainWindowHandle()
{
    return Form1 ? Form1->Handle() : nullptr;
}

}  // namespace

TSetting::TSetting(TComponent* owner) : TSettingLayout(owner)
{
    // The hidden noise edits of the simulated source take the places of the
    // level and frequency edits they stand in for.
    MeanMCL->SetBounds(Edit47->Left(), Edit47->Top(), MeanMCL->Width(), MeanMCL->Height());
    MeanMCR->SetBounds(Edit48->Left(), Edit48->Top(), MeanMCR->Width(), MeanMCR->Height());
    DevMCL->SetBounds(Edit50->Left(), Edit50->Top(), DevMCL->Width(), DevMCL->Height());
    DevMCR->SetBounds(Edit51->Left(), Edit51->Top(), DevMCR->Width(), DevMCR->Height());

    ShowInputLevel(TrackBar16->Max() - TrackBar16->Position());

    ChangeSourceMode = 0;
    TimeDivisionBusy = 0;
    Label82->SetCaption("Inductance (\u00B5H)");

    SourceName.clear();
    DecibelValue = 0.0;
    DecibelFullScale = double(FullScaleRange);

    AllocateWaveTable();

    WarnLowRateOnce = 1;
    ReferenceEditQuiet = 1;
    UnitDivisor = 1.0L;
    SmoothWindow = 1;

    BandLower.fill(0.0L);
    BandUpper.fill(0.0L);
    BandCount = 10;
    PhaseClosing = 0;

    InputSourceSelected.fill(0);
    OutputLineSelected.fill(0);
    InputSourceNames.fill(String());
    OutputLineNames.fill(String());
    SourceLineMap.fill(0);
    OutputLineMap.fill(0);

    CalibrationFileName.clear();
    CalibrationReady = 0;
    // Applying needs a measured or loaded calibration.
    Cal->SetEnabled(false);

    int samples = 0;
    if (TryStrToInt(Edit7->Text(), samples)) {
        NumSamples = samples;
    } else {
        MessageBoxW(MainWindowHandle(), "INI file contains an invalid value for NumSamples!", "Korvelle",
                    MB_ICONWARNING | MB_SYSTEMMODAL);
        NumSamples = 1;
        Edit7->SetText("1");
    }

    // The filter preview redraws on every cut-off change: draw it the quick way.
    Series1->SetFastPen(true);
    Series1->SetDrawAllPoints(false);
    Chart1->SetFastAxes(true);

    // The form has no paint event of its own; it paints when it is shown.
    OnShow = [this](TObject* sender) { FormPaint(sender); };
    // The window's own keys come first, wherever the focus is: a list with
    // the focus would take Ctrl+PageDown as a new choice.
    SetKeyPreview(true);
    OnKeyDown = [this](TObject*, WORD& key, TShiftState shift) { WindowKeyDown(key, shift); };
}

// Escape closes the window as its close button does; Ctrl+Tab and
// Ctrl+PageDown go to the next page, Ctrl+Shift+Tab and Ctrl+PageUp to the
// previous one, round the end, as a click on its tab would.
void TSetting::WindowKeyDown(WORD& key, TShiftState shift)
{
    if (key == VK_ESCAPE && !shift.Contains(ssCtrl) && !shift.Contains(ssAlt) && !shift.Contains(ssShift)) {
        key = 0;
        Close();
        return;
    }
    if (!shift.Contains(ssCtrl) || shift.Contains(ssAlt))
        return;
    int step = 0;
    if (key == VK_TAB)
        step = shift.Contains(ssShift) ? -1 : 1;
    else if ((key == VK_NEXT || key == VK_PRIOR) && !shift.Contains(ssShift))
        step = key == VK_NEXT ? 1 : -1;
    if (step == 0)
        return;
    key = 0;
    const int count = PageControl1->PageCount();
    int index = PageControl1->ActivePageIndex();
    for (int tried = 0; tried < count; ++tried) {
        index = (index + step + count) % count;
        if (PageControl1->Pages(index)->TabVisible())
            break;
    }
    if (index == PageControl1->ActivePageIndex())
        return;
    PageControl1->SetActivePageIndex(index);
    PageControl1Change(PageControl1);
}

TSetting::~TSetting()
{
    // Run FormDestroy while this class's part still exists.
    BeforeDestruction();
    SourceName.clear();
    CalibrationFileName.clear();
    PrevPoints.clear();
    PrevSampling.clear();
}

// --- operations --------------------------------------------------------------

void TSetting::ShowInputLevel(int level)
{
    const extended percent = extended(level) * 100.0L / 65535.0L;
    const String text = FloatToStrF(percent, ffFixed, 15, 2);
    Label63->SetCaption(text + "%");
    Edit15->SetText(text);
    Edit15->SetColor(clWindow);
}

bool TSetting::UnitsAreDecibel() const
{
    return ComboBox2->ItemIndex() == 2;
}

String TSetting::HelpFileOf(const TTabSheet* page) const
{
    struct PageHelp {
        const TTabSheet* page;
        const char* file;
    };
    const PageHelp table[] = {
        {TabSheet1, "Help\\Main.rtf"},         {TabSheet7, "Help\\Spectrum.rtf"},
        {TabSheet8, "Help\\Scope.rtf"},        {TabSheet2, "Help\\Calibrate.rtf"},
        {TabSheet3, "Help\\InOut.rtf"},        {TabSheet5, "Help\\Filters.rtf"},
        {TabSheet4, "Help\\Colors.rtf"},       {TabSheet6, "Help\\Capture.rtf"},
        {TabSheet9, "Help\\Thd.rtf"},          {TabSheet10, "Help\\Uncertainty.rtf"},
        {ZRLC, "Help\\ZRLC.rtf"},
    };
    for (const PageHelp& entry : table)
        if (page && entry.page == page)
            return entry.file;
    return "Help\\UNKNOWNFILE.rtf";
}

std::vector<int> TSetting::TickMarks(const TTrackBar* bar) const
{
    auto it = FTicks.find(bar);
    return it == FTicks.end() ? std::vector<int>() : it->second;
}

TPanel* TSetting::ColorSwatch(int entry) const
{
    switch (entry) {
    case dcLeft: return Panel1;
    case dcRight: return Panel2;
    case dcTransfer: return Panel3;
    case dcSum: return Panel4;
    case dcDifference: return Panel5;
    case dcMainPanel: return Panel6;
    case dcCross: return Panel7;
    case dcBackground: return Panel8;
    case dcZrlc: return Panel9;
    default: return nullptr;
    }
}

void TSetting::SetTick(const TTrackBar* bar, int position)
{
    std::vector<int>& ticks = FTicks[bar];
    if (std::find(ticks.begin(), ticks.end(), position) == ticks.end())
        ticks.push_back(position);
}

void TSetting::MarkTimeDivisionZero()
{
    SetTick(TrackBar6, 0);
    SetTick(TrackBar11, 0);
}

void TSetting::MarkInputLevelTenths()
{
    for (int i = 1; i <= 9; ++i)
        SetTick(TrackBar16, int(i * (TrackBar16->Max() * 0.1)));
}

// --- the window as a whole -----------------------------------------------------

void TSetting::FormCreate(TObject*)
{
    MarkTimeDivisionZero();
    UpDown5->SetMax(MaxPreTriggerBuffers);
}

void TSetting::FormDestroy(TObject*)
{
    // The tables are members; what is left to release is their contents.
    InputSourceNames.fill(String());
    OutputLineNames.fill(String());
    BandCount = 0;
}

void TSetting::FormPaint(TObject*)
{
    MarkInputLevelTenths();
    MarkTimeDivisionZero();
}

void TSetting::PageControl1Change(TObject*)
{
    MarkInputLevelTenths();
    MarkTimeDivisionZero();
    ChangeSourceMode = 0;
    // A calibrated source must not be changed by accident.
    if (Cal->Checked())
        Input->SetEnabled(false);
}

void TSetting::Button1Click(TObject*)
{
    if (Button30->Enabled())
        Button30Click(Button30);
    char enter = 13;
    Edit26KeyPress(Edit26, enter);
    enter = 13;
    Edit27KeyPress(Edit27, enter);
    ChangeSourceMode = 0;
    Hide();
}

void TSetting::Button20Click(TObject*)
{
    ShowHelpFile(this, HelpFileOf(PageControl1->ActivePage()));
}

void TSetting::ButtonCheckClick(TObject*)
{
    // The version check is a separate companion program that this system
    // does not ship, so starting it fails and the user is told so.
    MessageBoxW(nullptr, "Cannot find check.exe utilities", "Korvelle", MB_ICONWARNING | MB_SYSTEMMODAL);
}

// --- the "Functions" group -----------------------------------------------------

void TSetting::CheckBox8Click(TObject*)
{
    if (Form1)
        Form1->CheckBox4->SetChecked(CheckBox8->Checked());
}

void TSetting::CheckBox9Click(TObject*)
{
    if (Form1)
        Form1->CheckBox9->SetChecked(CheckBox9->Checked());
}

void TSetting::CheckBox14Click(TObject*)
{
    // The phase window unticks both boxes while it hides itself.
    if (PhaseClosing)
        return;
    if (WPhase)
        WPhase->SetVisible(CheckBox14->Checked());
    if (Form1)
        Form1->CheckBox14->SetChecked(CheckBox14->Checked());
    if (WPhase && PhaseData && !PhaseData->Hidden)
        CopyFont(Form1, WPhase);
}

void TSetting::CheckBox10Click(TObject* Sender)
{
    if (Form1)
        Form1->CheckBox10Click(Sender);
}

void TSetting::CheckBox11Click(TObject* Sender)
{
    if (Form1)
        Form1->Spectrum(Sender);
}

void TSetting::Button18Click(TObject* Sender)
{
    // The switch leaves a running capture running.
    if (Form1)
        Form1->Button13Click(Sender);
}

void TSetting::Button19Click(TObject* Sender)
{
    if (Form1)
        Form1->Button17Click(Sender);
}

namespace {

// The voltmeter's caption and readout colours by channel mode: the display
// colours of the channels shown, 0 for a readout the mode leaves unused.
struct VoltMeterSource {
    const char* caption;
    int first, second;  // display-colour entries, -1 for none
};

VoltMeterSource VoltMeterSourceOf(std::int32_t mode)
{
    static const VoltMeterSource table[] = {
        {"Ch A", dcLeft, -1},          {"Ch B", -1, dcRight},         {"Ch A and B", dcLeft, dcRight},
        {"Ch A/B", dcLeft, dcRight},   {"Ch B/A", dcLeft, dcRight},   {"Ch A and B XY", dcLeft, dcRight},
        {"Ch A + B", dcSum, -1},       {"Ch A - B", dcDifference, -1}, {"Ch B - A", dcDifference, -1},
        {"Ch A and B", dcLeft, -1},    {"Ch A and B", dcLeft, -1},
    };
    return mode >= 0 && mode <= 10 ? table[mode] : table[0];
}

TColor DisplayColourOrNone(int entry)
{
    return entry < 0 ? TColor(0) : DisplayColors[entry];
}

}  // namespace

void TSetting::CheckBox16Click(TObject*)
{
    if (CheckBox16->Checked()) {
        // An open voltmeter only takes the focus.
        if (VoltMeter) {
            VoltMeter->SetFocus();
            return;
        }
        const std::int32_t mode = Form1 ? Form1->ChannelMode : 0;
        const bool calibrated = Cal->Checked();
        const bool volts = calibrated && !UnitsAreDecibel();
        ShowOnDemand<TVoltMeter>(
            VoltMeter, this,
            [&](TVoltMeter& meter) {
                meter.PlaceSaved();
                meter.SetChannelLayout(mode, calibrated);
                const VoltMeterSource source = VoltMeterSourceOf(mode);
                meter.SetSourceAndColours(source.caption, DisplayColourOrNone(source.first),
                                          DisplayColourOrNone(source.second), DisplayColors[dcBackground], volts);
            },
            [this](TVoltMeter& meter) {
                // The window keeps its placement for the next one; the box
                // follows a close from the window itself.
                KeepVoltMeterPlacement(meter);
                CheckBox16->SetChecked(false);
            });
    } else if (VoltMeter) {
        VoltMeter->Close();
        // A close the window refused still ends it.
        if (TVoltMeter* left = VoltMeter) {
            VoltMeter = nullptr;
            left->Release();
        }
    }
    if (Form1)
        Form1->CheckBox15->SetChecked(CheckBox16->Checked());
    if (VoltMeter)
        CopyFont(Form1, VoltMeter);
}

// --- the Colors page -----------------------------------------------------------

void TSetting::ChooseDisplayColor(int entry)
{
    ColorDialog1->SetColor(DisplayColors[entry]);
    if (ColorDialog1->Execute(Handle()))
        DisplayColors[entry] = ColorDialog1->Color();
    // A cancelled choice still repaints everything with the unchanged colours.
    ColorSwatch(entry)->SetColor(DisplayColors[entry]);
    if (Form1)
        Form1->ApplyDisplayColors();
}

void TSetting::RefreshMainPanel(bool allBars)
{
    if (!Form1)
        return;
    const TColor face = DisplayColors[dcMainPanel];
    Form1->Panel10->SetColor(face);
    std::vector<TTrackBar*> bars = {Form1->TrackBar4, Form1->TrackBar2};
    if (allBars)
        bars.insert(bars.end(), {Form1->TrackBar5, Form1->TrackBar10, Form1->TrackBar7, Form1->TrackBar12});
    for (TTrackBar* bar : bars)
        bar->SetColor(face);
    Form1->TrackBar4->Repaint();
    if (!Form1->Floating && Form1->TrackBar2->Showing())
        Form1->TrackBar2->SetFocus();

    // Resizing by one pixel and back makes every control repaint.
    const bool maximised = Form1->WindowState() == wsMaximized;
    if (maximised)
        Form1->SetWindowState(wsNormal);
    const int height = Form1->Height();
    Form1->SetHeight(height + 1);
    Form1->SetHeight(height);
    const int width = Form1->Width();
    Form1->SetWidth(width + 1);
    Form1->SetWidth(width);
    if (maximised)
        Form1->SetWindowState(wsMaximized);
}

void TSetting::Button23Click(TObject*)
{
    ChooseDisplayColor(dcLeft);
    YaxisScopeClick(YaxisScope);
}

void TSetting::Button24Click(TObject*)
{
    ChooseDisplayColor(dcRight);
    YaxisScopeClick(YaxisScope);
}

void TSetting::Button25Click(TObject*)
{
    ChooseDisplayColor(dcTransfer);
    YaxisScopeClick(YaxisScope);
}

void TSetting::Button26Click(TObject*)
{
    ChooseDisplayColor(dcSum);
    YaxisScopeClick(YaxisScope);
}

void TSetting::Button27Click(TObject*)
{
    ChooseDisplayColor(dcDifference);
    if (Form1 && Form1->Renderer)
        Form1->Renderer->ApplyColours();
    YaxisScopeClick(YaxisScope);
}

void TSetting::Button29Click(TObject*)
{
    ChooseDisplayColor(dcMainPanel);
    RefreshMainPanel(false);
}

void TSetting::Button37Click(TObject*)
{
    ChooseDisplayColor(dcCross);
    if (Form1 && Form1->Renderer)
        Form1->Renderer->ApplyColours();
    YaxisScopeClick(YaxisScope);
}

void TSetting::Button41Click(TObject*)
{
    ChooseDisplayColor(dcBackground);
    if (Form1 && Form1->Renderer)
        Form1->Renderer->ApplyColours();
    YaxisScopeClick(YaxisScope);
}

void TSetting::Button59Click(TObject*)
{
    ChooseDisplayColor(dcZrlc);
    YaxisScopeClick(YaxisScope);
}

void TSetting::Button28Click(TObject*)
{
    DisplayColors = DefaultDisplayColors();
    for (int entry = 0; entry < DisplayColorCount; ++entry)
        ColorSwatch(entry)->SetColor(DisplayColors[entry]);
    if (Form1)
        Form1->ApplyDisplayColors();
    RefreshMainPanel(true);
}

void TSetting::Button22Click(TObject*)
{
    TFont* font = FontDialog1->Font();
    const TControl* current = Form1 ? static_cast<const TControl*>(Form1) : this;
    font->SetName(current->FontName());
    font->SetSize(current->FontSize());
    TFontStyles style;
    if (current->FontBold())
        style << fsBold;
    font->SetStyle(style);
    if (!FontDialog1->Execute(Handle()))
        return;

    GiveFont(*font, Form1);
    GiveFont(*font, this);
    GiveFont(*font, WSpectrum);
    GiveFont(*font, WScope);
    GiveFont(*font, BodeD1);
    // The phase window takes it only while it is open.
    if (WPhase && PhaseData && !PhaseData->Hidden)
        GiveFont(*font, WPhase);
}

void TSetting::CheckBox19Click(TObject*)
{
    if (!Form1 || !Form1->Renderer)
        return;
    if (CheckBox19->Checked())
        Form1->Renderer->SetGridColourWhite();
    else
        Form1->Renderer->SetGridColourGrey();
}

void TSetting::DotCommaClick(TObject*)
{
    const bool comma = DotComma->ItemIndex() == 1;
    SetDecimalSeparator(comma ? ',' : '.');
    SetThousandSeparator(comma ? '.' : ',');
}
