// The full read of the configuration file, and the part of applying it that
// the read values need to take effect.
#include <algorithm>
#include <cmath>

#include "engine/Global_var.h"
#include "engine/MonteCarlo.h"
#include "engine/Recorder.h"
#include "generator/GenData.h"
#include "instruments/WinPhase.h"
#include "mainwindow/Scope.h"
#include "mainwindow/ViewWave.h"
#include "mainwindow/WinScope.h"
#include "mainwindow/WinSpectrum.h"
#include "settings/ConfigFile.h"
#include "settings/DetachedPlaces.h"
#include "settings/ConfigLimits.h"
#include "settings/ConfigRecords.h"
#include "settings/DisplayColors.h"
#include "settings/Settings.h"
#include "vcl/FileRules.h"
#include "vcl/IniFiles.h"
#include "vcl/Math.h"
#include "win/Paths.h"

namespace {

// An index read from the file, brought into the list: past the end selects
// the last entry, a negative one the first.
int IntoList(int index, int count)
{
    // An empty list has no entry to select, so the result is -1, the list controls' value for no
    // selection. Returning here also keeps std::clamp from getting an upper bound of -1 under its
    // lower bound of 0, which is undefined.
    if (count <= 0)
        return -1;
    // With 5 entries, 9 becomes 4 and -3 becomes 0. A stored -1 also becomes 0, so a list that has
    // entries ends up with one of them selected.
    return std::clamp(index, 0, count - 1);
}

// The entries are counted at the moment of the call, so the list must be filled before its key is
// read. Code that needs the number afterwards should take it back from ItemIndex(), which holds
// the clamped index rather than the one in the file.
void SelectClamped(TComboBox* list, int index) { list->SetItemIndex(IntoList(index, list->Items()->Count())); }
void SelectClamped(TRadioGroup* group, int index) { group->SetItemIndex(IntoList(index, group->Items()->Count())); }

// Track bars and up-downs keep a position within their own range.
void PlaceClamped(TTrackBar* bar, int position)
{
    // The two ends are sorted first because std::clamp requires its lower bound not to exceed the
    // upper one. A bar set up with Min 100 and Max -100 still works: 250 becomes 100 and -300
    // becomes -100.
    bar->SetPosition(std::clamp(position, std::min(bar->Min(), bar->Max()), std::max(bar->Min(), bar->Max())));
}

// With ffFixed, precision is the number of significant digits and digits the number of decimals:
// Fixed(1000, 15, 2) gives 1000 with two decimals.
String Fixed(extended value, int precision, int digits) { return FloatToStrF(value, ffFixed, precision, digits); }

int Half(int value) { return value / 2; }  // truncates toward zero

// Fields filled from the file hold values already within their ranges (the
// file's limits): they stand as applied, without the fields' own entry
// checks. Those follow the rate and the sample format in force, which a
// start has not yet taken from the file, and would warn about values the
// program itself saved (a sweep up to 40 kHz saved at 96000 Hz).
void MarkApplied(std::initializer_list<TEdit*> edits, std::initializer_list<TButton*> applyButtons)
{
    // Call this after the texts are set. Whatever a field's change handler does to its colour or
    // to the apply button is then overridden, and the load ends with the fields shown as applied.
    for (TEdit* edit : edits)
        edit->SetColor(clWindow);
    for (TButton* button : applyButtons)
        button->SetEnabled(false);
}

}  // namespace

// Reads the file section by section and puts each value into the globals, the controls or both.
// The order of the sections matters, because later ones read controls filled by earlier ones: the
// rate and points boxes feed the spectrum range and the bin width, the bit depth feeds the default
// 0 dB reference, and the generator record feeds the THD level field. Where a control clamps a
// value, the global is usually taken back from the control so that the two agree.
void TForm1::LoadConfiguration(const String& fileName)
{
    SetConfigFileName(fileName);
    // A save of the file killed before its rename left a temporary beside it.
    file_rules::RemoveStaleTemporaries(ToFileSystemPath(fileName));
    TIniFile ini(ToFileSystemPath(fileName));
    // Has to stand before the first read: a value read earlier would bypass the ranges and would
    // be missing from the list of corrections.
    LimitConfigReads(ini);
    // The settings window must exist before this call, since it is used throughout without a test.
    // The detached windows, PhaseData and InputRecorder may be absent, so their members are
    // touched only behind a null check.
    TSetting& s = *Setting;

    // Devices: the device keys were checked at start and are not read again.
    SelectClamped(s.ComboBox3, ini.ReadInteger("Device", "Points", 6));
    // A rate that is not a whole number keeps the rate the start-up chose;
    // one no capture takes is raised, as at start. Any other stands, whether
    // the input device's test listed it or not.
    {
        // Read as text so that a rate that is no integer can be told apart from a valid one:
        // TryStrToInt then fails and the box is left alone. A missing key counts as 40960.
        const String sampling = ini.ReadString("Device", "Sampling", "40960");
        int rate = 0;
        if (TryStrToInt(sampling, rate)) {
            // The file's own text is kept when the rate is usable as it is; only a changed rate is
            // written out anew.
            const std::int32_t usable = SamplingRateFromFile(rate, s.ComboBox1);
            s.ComboBox1->SetText(usable == rate ? sampling : IntToStr(usable));
        }
        // The rate the file gives is the one in force until a start tells
        // otherwise.
        WorkingSamplingText = s.ComboBox1->Text();
        SamplingRefused = false;
    }
    // Taken from the box and not from the file, so the device selected before this call stays in
    // force. The same index is then mirrored into the other input lists, which keeps the windows
    // from showing different devices.
    InputDevice = s.ComboBox4->ItemIndex();
    if (OsFamily == 2) {
        Input->SetItemIndex(s.ComboBox4->ItemIndex());
        if (WSpectrum)
            WSpectrum->Input->SetItemIndex(s.ComboBox4->ItemIndex());
        if (WScope)
            WScope->Input->SetItemIndex(s.ComboBox4->ItemIndex());
    }
    OutputDevice = s.ComboBox10->ItemIndex();

    // Feature.
    CheckBox5->SetChecked(ini.ReadBool("Feature", "TriggerA", false));
    CheckBox6->SetChecked(ini.ReadBool("Feature", "TriggerB", false));
    Peak->SetChecked(ini.ReadBool("Feature", "PeakHold", false));
    CheckBox8->SetChecked(ini.ReadBool("Feature", "OnTop", false));
    SpectrumOn = ini.ReadBool("Feature", "FFTon", true);
    CheckBox3->SetChecked(ini.ReadBool("Feature", "Line-Bar", true));
    if (WSpectrum)
        WSpectrum->CheckBox3->SetChecked(CheckBox3->Checked());
    CheckBox4->SetChecked(ini.ReadBool("Feature", "FrequencyMeter", false));
    FreqMeterShown = CheckBox4->Checked();
    CheckBox7->SetChecked(ini.ReadBool("Feature", "Log", true));
    // The box's handler runs only when the read changes the box: a file that
    // keeps the box as it was would leave the engines' gain at whatever the
    // flag said before.
    BuildSpectrumWindows();
    if (WSpectrum)
        WSpectrum->CheckBox2->SetChecked(CheckBox7->Checked());
    DAchA->SetChecked(ini.ReadBool("Feature", "DAchA", false));
    DAchB->SetChecked(ini.ReadBool("Feature", "DAchB", false));
    SelectClamped(StepYscale, ini.ReadInteger("Feature", "StepYscale", 4));
    SelectClamped(VOLTstep, ini.ReadInteger("Feature", "VOLTscale", 4));
    SelectClamped(Xaxis, ini.ReadInteger("Feature", "Zoom", 0));
    // The mode counts from 1 while the list counts from 0, so the first entry gives mode 1.
    // Reading the index back from the list means that an entry past the end in the file gives the
    // mode of the last entry, not an unknown one.
    XAxisMode = Xaxis->ItemIndex() + 1;
    SelectClamped(s.Xaxis, Xaxis->ItemIndex());
    SelectClamped(Channels, ini.ReadInteger("Feature", "Channel", 0));
    ChannelMode = Channels->ItemIndex();
    ScopeScrollPosition = ini.ReadInteger("Feature", "PosXtime", 0);
    PlaceClamped(TrackBar15, ini.ReadInteger("Feature", "PosXfreq", 0));

    DbZoom = ini.ReadInteger("Main", "YzoomPL", 50);
    PercentZoom = ini.ReadInteger("Main", "YzoomPLOG", 1);
    VoltZoom = ini.ReadInteger("Main", "YzoomPLINVOLT", 100);

    // Vertical positions, into the slots the scope remembers per channel
    // mode; the two-trace modes start apart by default. The current mode's
    // positions then go onto the track bars and the renderer. Storing the
    // bars' old positions here instead would overwrite the current mode's
    // slot with what the previous file left.
    {
        // Starting places for the two-trace modes: halfway to the top of one bar's range for
        // channel 0, halfway to the bottom of the other's for the second channel. A range of -200
        // to 200 would give 100 and -100.
        const int upperA = Half(TrackBar5->Max());
        const int lowerB = Half(TrackBar7->Min());
        for (const TVerticalPositionKey& k : VerticalPositionKeys) {
            // Modes 2 to 4 get the separated defaults and the other modes get 0. The fallback
            // matters only where the file gives no usable value for that mode and channel.
            const bool apart = k.Mode >= 2 && k.Mode <= 4;
            const int fallback = apart ? (k.Channel == 0 ? upperA : lowerB) : 0;
            StoredPositions[k.Mode][k.Channel] = ini.ReadInteger("Channel", k.Key, fallback);
        }
        RestoreVerticalPositions();
    }

    // The field has 16 bits and the cast keeps only the low ones: 65537 would turn into 1. The
    // range allowed for this key therefore has to stay within -32768 to 32767; the same goes for
    // channel B.
    TimeDivisionA = static_cast<std::int16_t>(ini.ReadInteger("ChannelA", "TimeDivision", 1));
    ZOOML->SetPosition(ini.ReadInteger("ChannelA", "ZoomY", 1));
    PlaceClamped(TrackBar10, ini.ReadInteger("ChannelA", "Trigger", 0));
    TimeDivisionB = static_cast<std::int16_t>(ini.ReadInteger("ChannelB", "TimeDivision", 1));
    TIMEDR->SetPosition(TimeDivisionB);
    // Shown again without a step.
    TimeDivisionStep(0, 0);
    TimeDivisionStep(1, 0);
    ZOOMR->SetPosition(ini.ReadInteger("ChannelB", "ZoomY", 1));
    PlaceClamped(TrackBar12, ini.ReadInteger("ChannelB", "Trigger", 0));

    s.CalibrationFileName = ini.ReadString("Calibrate", "NameCal", "");
    // Must be read before the scale selectors are arranged just below, because their state depends
    // on it.
    CalibrationApplied = ini.ReadBool("Calibrate", "Cal", false);
    // The logarithmic flag decides which of the two selectors sharing the vertical scale is
    // visible: StepYscale when it is set, VOLTstep when it is not. It relies on CheckBox7 having
    // been set from the file further up.
    if (CheckBox7->Checked()) {
        StepYscale->SetVisible(true);
        VOLTstep->SetVisible(false);
    } else {
        StepYscale->SetVisible(false);
        VOLTstep->SetVisible(true);
        if (!CalibrationApplied)
            StepYscale->SetEnabled(false);
    }
    SpectrumScaleShift = 0;

    // Fills the generator record. This has to come before the THD section, which shows the
    // record's THDlev in Edit19.
    LoadGeneratorSettings(ini, DatiGeneratore);

    s.DCremovalL->SetChecked(ini.ReadBool("Filter", "DCremovalL", false));
    s.DCremovalR->SetChecked(ini.ReadBool("Filter", "DCremovalR", false));
    s.DiodeL->SetChecked(ini.ReadBool("Filter", "DiodeL", false));
    s.DiodeR->SetChecked(ini.ReadBool("Filter", "DiodeR", false));
    CheckBox9->SetChecked(ini.ReadBool("Feature", "WaveGenerator", false));

    // Only the place and size of this record are read here; its resolution, function, threshold
    // and PercPow follow further down.
    DATIFREQ.PositionY = ini.ReadInteger("Freq", "PositionY", 0);
    DATIFREQ.PositionX = ini.ReadInteger("Freq", "PositionX", 0);
    // The field is one byte. Going through unsigned and masking makes the result well defined for
    // any integer: 6 stays 6, 262 becomes 6 and -1 becomes 255.
    DATIFREQ.TypeOfPos = static_cast<std::uint8_t>(unsigned(ini.ReadInteger("Freq", "TypeOfPos", 6)) & 0xFFu);
    DATIFREQ.Width = ini.ReadInteger("Freq", "Width", 762);
    DATIFREQ.Height = ini.ReadInteger("Freq", "Height", 179);

    DbTop = ini.ReadFloat("Feature", "STARTpFreq", 0);
    SelectClamped(s.ComboBox5, ini.ReadInteger("Feature", "SmoothWindow", 1));
    // Taken back from the box after clamping, so the variable cannot name an entry the box lacks.
    // The handler is then called directly, which makes its work happen even when the read left the
    // box as it was.
    s.SmoothWindow = s.ComboBox5->ItemIndex();
    s.ComboBox5Change(s.ComboBox5);

    SelectClamped(s.ComboBox6, ini.ReadInteger("Chart", "AvSpectrum", 0));
    SelectClamped(s.ComboBox7, ini.ReadInteger("Chart", "TimeSeries", 1));
    // The pre-trigger count indexes the capture ring: keep it in the
    // up-down's range.
    PreTriggerBuffers = std::clamp(ini.ReadInteger("Chart", "NumOfPreBuff", 0), s.UpDown5->Min(), s.UpDown5->Max());
    s.Edit12->SetText(IntToStr(PreTriggerBuffers));
    s.UpDown5->SetPosition(PreTriggerBuffers);
    s.UpDown5Click(s.UpDown5, btNext);

    SelectClamped(s.ComboBox8, ini.ReadInteger("Main", "Averaging", 0));
    // The averaging choice appears in up to three lists. The other two follow the index ComboBox8
    // settled on, not the number in the file, and each is still clamped to its own entries.
    SelectClamped(SpectrumAverage, s.ComboBox8->ItemIndex());
    if (WSpectrum)
        SelectClamped(WSpectrum->ComboBox1, s.ComboBox8->ItemIndex());
    // The key is stored inverted: Float=0 means floating. A file without the key therefore starts
    // in floating mode.
    Floating = !ini.ReadBool("Main", "Float", false);
    MainPlacement = static_cast<std::uint8_t>(unsigned(ini.ReadInteger("Main", "Position", 4)) & 0xFFu);
    // The byte can hold values up to 255, while poOwnerFormCenter is the last TPosition. A larger
    // value stays in MainPlacement but is not cast to the enum or given to the window.
    if (MainPlacement <= poOwnerFormCenter)
        SetPosition(static_cast<TPosition>(MainPlacement));
    StartupDeviceChoice.MainWinTop = ini.ReadInteger("Main", "MainWinTop", 0);
    StartupDeviceChoice.MainWinLeft = ini.ReadInteger("Main", "MainWinLeft", 0);
    // A file without a stored size (the first start) keeps the window's
    // designed size; 790 x 700 is only the least it may have.
    StartupDeviceChoice.MainWinWidth = ini.ReadInteger("Main", "MainWinWidth", Width());
    StartupDeviceChoice.MainWinHeight = ini.ReadInteger("Main", "MainWinHeight", Height());
    SavedHeight = StartupDeviceChoice.MainWinHeight;
    SavedWidth = StartupDeviceChoice.MainWinWidth;
    if (Floating) {
        // The rectangle takes left, top, width, height, whereas the keys above are read top first.
        // PlaceOnScreen may change the size to fit the screen, which is why the saved size is
        // taken from the window again afterwards.
        PlaceOnScreen(this, {StartupDeviceChoice.MainWinLeft, StartupDeviceChoice.MainWinTop,
                             StartupDeviceChoice.MainWinWidth, StartupDeviceChoice.MainWinHeight});
        // The standard mode the applier switches to keeps the fitted size.
        SavedHeight = Height();
        SavedWidth = Width();
    } else {
        // Keeps its size and place, as far as the screen has room for them;
        // the switch into standard mode then restores that fitted size.
        PlaceOnScreen(this, {Left(), Top(), Width(), Height()});
        SavedHeight = Height();
        SavedWidth = Width();
    }
    // Only noted here. The window's state is not changed during the load, so the placement above
    // works on the window as it is.
    PendingWindowState = ini.ReadInteger("Main", "State", 2);

    // Builds the key names from the prefix, all in section Main: "Scope" gives ScopePosition,
    // ScopeTop, ScopeLeft, ScopeHeight and ScopeWidth. The size arguments are defaults for missing
    // keys and come height first, then width.
    auto saved = [&ini](const char* prefix, int height, int width) {
        const String p = prefix;
        TDetachedPlace place;
        place.Mode = ini.ReadInteger("Main", p + "Position", poScreenCenter);
        place.Rect.Top = ini.ReadInteger("Main", p + "Top", 0);
        place.Rect.Left = ini.ReadInteger("Main", p + "Left", 0);
        place.Rect.Height = ini.ReadInteger("Main", p + "Height", height);
        place.Rect.Width = ini.ReadInteger("Main", p + "Width", width);
        return place;
    };
    const TDetachedPlace scopePlace = saved("Scope", 282, 462);
    PlaceDetachedWindows(WScope, scopePlace, WSpectrum, saved("Spectrum", 345, 561));
    // The own-window choices; floating mode ticks the settings window's
    // boxes from them (in standard mode the boxes stay unticked).
    ScopeInOwnWindow = ini.ReadBool("Main", "Scope", false);
    SpectrumInOwnWindow = ini.ReadBool("Main", "Spectrum", false);

    SelectClamped(s.RadioGroup1, ini.ReadInteger("Octaves", "Grouping", 0));
    CheckBox12->SetChecked(ini.ReadBool("Feature", "LogX", true));
    if (CheckBox12->Checked())
        FULLvalue->SetEnabled(false);

    SelectClamped(s.FiltA, ini.ReadInteger("Filters", "FiltChA", 0));
    SelectClamped(s.FiltB, ini.ReadInteger("Filters", "FiltChB", 0));
    s.Edit3->SetText(FloatToStr(ini.ReadFloat("Filters", "CutOffF1A", 5000)));
    s.Edit4->SetText(FloatToStr(ini.ReadFloat("Filters", "CutOffF2A", 6000)));
    s.Edit5->SetText(FloatToStr(ini.ReadFloat("Filters", "CutOffF1B", 1000)));
    s.Edit6->SetText(FloatToStr(ini.ReadFloat("Filters", "CutOffF2B", 2000)));
    // Leaves the cut-off fields as MarkApplied would: normal colour and apply buttons disabled. It
    // follows the SetText calls so that their change handlers cannot undo it.
    for (TEdit* edit : {s.Edit3, s.Edit4, s.Edit5, s.Edit6})
        edit->SetColor(clWindow);
    s.Button8->SetEnabled(false);
    s.Button9->SetEnabled(false);
    FirLength = ini.ReadInteger("Filters", "Tap", 0);

    // Without the phase record the whole group of keys is skipped. With it, the place is stored
    // even if the phase window does not exist; only the actual placement needs the window.
    if (PhaseData) {
        TPhaseData& p = *PhaseData;
        p.PhaseTop = ini.ReadInteger("Phase", "PhaseTop", 202);
        p.PhaseLeft = ini.ReadInteger("Phase", "PhaseLeft", 227);
        p.PhaseHeight = ini.ReadInteger("Phase", "PhaseHeight", 339);
        p.PhaseWidth = ini.ReadInteger("Phase", "PhaseWidth", 563);
        p.PhasePosition = ini.ReadInteger("Phase", "PhasePosition", 0);
        p.LogX = ini.ReadBool("Phase", "LogX", false);
        p.Averaging = ini.ReadInteger("Phase", "Averaging", 0);
        p.YZoom = ini.ReadInteger("Phase", "YZoom", 1);
        p.Start = ini.ReadInteger("Phase", "Start", 180);
        p.Xpos = ini.ReadInteger("Phase", "Xpos", 0);
        if (WPhase)
            PlaceOnScreen(WPhase, {p.PhaseLeft, p.PhaseTop, p.PhaseWidth, p.PhaseHeight});
    }
    s.CheckBox14->SetChecked(ini.ReadBool("Phase", "Phase", false));
    PlaceClamped(s.TrackBar15, ini.ReadInteger("Phase", "PhaseThreshold", -80));

    // Exactly one bit depth: anything else (none, or several) is 16 bits.
    {
        const bool b8 = ini.ReadBool("Main", "8BIT", false);
        // This default is true and the other two are false. A file that holds only 24BIT=1
        // therefore counts two depths as set and ends at 16 bits; choosing 24 bits takes 16BIT=0
        // as well.
        const bool b16 = ini.ReadBool("Main", "16BIT", true);
        const bool b24 = ini.ReadBool("Main", "24BIT", false);
        const int set = int(b8) + int(b16) + int(b24);
        TRadioButton* chosen = set != 1 ? s.sedici : b8 ? s.otto : b24 ? s.ventiquattro : s.sedici;
        // The other buttons are cleared before the chosen one is set, so at no point are two
        // depths checked by this code. The 32-bit button is cleared as well, since no key read
        // here selects it.
        for (TRadioButton* b : {s.otto, s.sedici, s.ventiquattro, s.trentadue})
            if (b != chosen)
                b->SetChecked(false);
        chosen->SetChecked(true);
    }
    s.Extensible->SetChecked(ini.ReadBool("Main", "Extensible", false));
    SelectClamped(s.MonoStereo, ini.ReadInteger("Main", "MonoStereo", 1));
    // The 0 dB reference: by default the full scale of the chosen bit depth.
    {
        // Needs the depth buttons settled just above. The full scale is 2^bits - 1: 255 for 8
        // bits, 65535 for 16 and 16777215 for 24. Computing it with ldexp in double keeps it exact
        // and avoids shifting an int by its whole width at 32 bits.
        const int bits = s.otto->Checked() ? 8 : s.ventiquattro->Checked() ? 24 : s.trentadue->Checked() ? 32 : 16;
        const double fullScale = std::ldexp(1.0, bits) - 1;
        s.Edit2->SetText(FloatToStr(ini.ReadFloat("Feature", "Vzero", fullScale)));
    }

    DATIFREQ.Resolution = ini.ReadInteger("Freq", "Resolution", 0);
    DATIFREQ.Function = ini.ReadInteger("Freq", "Function", 0);
    DATIFREQ.Threshold = ini.ReadInteger("Freq", "Threshold", 5000);
    DATIFREQ.PercPow = ini.ReadFloat("Freq", "PercPow", 10);

    MixerInputSource = ini.ReadInteger("Mixer", "INBoard", 6);
    MixerInputLevel = ini.ReadInteger("Mixer", "Level", 32768);
    MixerOutputLine = ini.ReadInteger("Mixer", "OUTBoard", 0);
    MixerOutputLevel = ini.ReadInteger("Mixer", "LevelOUT", 65535);

    s.Positive->SetChecked(ini.ReadBool("Trigger", "Slope", true));
    // Clearing one choice does not select the other, so Negative is checked explicitly when the
    // file turns Positive off.
    if (!s.Positive->Checked())
        s.Negative->SetChecked(true);
    s.UpDown1->SetPosition(ini.ReadInteger("Trigger", "DeltaThreshold", 25));
    // The main window's control copies the position the settings control ended up with, not the
    // file's number, so both show the same threshold.
    UpDown1->SetPosition(s.UpDown1->Position());
    s.UpDown3->SetPosition(ini.ReadInteger("Trigger", "DeltaThresholdR", 25));
    // The right channel pairs the main window's UpDown2 with the settings window's UpDown3. The
    // settings window's own UpDown2 is a different thing: it takes DIVX further down.
    UpDown2->SetPosition(s.UpDown3->Position());

    DATIVOLT.VoltMeterPosition = ini.ReadInteger("VoltMeter", "VoltMeterPosition", 0);
    DATIVOLT.Top = ini.ReadInteger("VoltMeter", "Top", 0);
    DATIVOLT.Left = ini.ReadInteger("VoltMeter", "Left", 0);
    DATIVOLT.Width = ini.ReadInteger("VoltMeter", "Width", 431);
    DATIVOLT.Height = ini.ReadInteger("VoltMeter", "Height", 132);
    DATIVOLT.Sot = ini.ReadBool("VoltMeter", "Sot", true);
    DATIVOLT.Type = ini.ReadInteger("VoltMeter", "Type", 0);
    s.CheckBox16->SetChecked(ini.ReadBool("VoltMeter", "VoltMeter", false));

    // The six colours of both reads stand first in the write order.
    for (int n = 0; n < FullReadColorCount; ++n) {
        // n walks the write order, while entry is the slot in DisplayColors; the two must not be
        // swapped. The key name and the default colour also go by entry. Colours after the first
        // FullReadColorCount in that order are left as they are here.
        const int entry = DisplayColorWriteOrder[std::size_t(n)];
        DisplayColors[entry] = static_cast<TColor>(ini.ReadInteger(
            DisplayColorSection, DisplayColorKey(entry), static_cast<int>(FullReadDefaultColor(entry))));
    }
    // A negative width is taken as 0, which leaves the panel with no width; a missing key gives
    // 30.
    PaintBox3->SetWidth(std::max(0, ini.ReadInteger("System", "Left panel scope", 30)));
    PaintBox4->SetWidth(std::max(0, ini.ReadInteger("System", "Right panel scope", 30)));

    s.THD->SetChecked(ini.ReadBool("Spectrum", "THD", false));
    s.THDn->SetChecked(ini.ReadBool("Spectrum", "THD+N", false));
    s.FULLvalue->SetChecked(ini.ReadBool("Spectrum", "True X value", false));
    s.UpDown2->SetPosition(ini.ReadInteger("System", "DIVX", 10));
    s.UpDown4->SetPosition(ini.ReadInteger("System", "DIVY", 8));

    // One loop serves both channels, and comparing the pointer picks the matching section. A new
    // key added here is read for left and right alike.
    for (TCompensation* c : {&CompensationA, &CompensationB}) {
        const char* section = c == &CompensationA ? "LCompensation" : "RCompensation";
        // The count indexes the curve arrays: keep it within their capacity.
        c->PointCount = std::clamp(ini.ReadInteger(section, "N-point", 4), 0, MaxCompensationPoints);
        // The curve type, file name and weighting are only stored here; this loop does not open
        // the named file.
        c->CurveType = ini.ReadInteger(section, "TypeOfSpline", 0);
        c->FileName = ini.ReadString(section, "FileName", "");
        c->Enabled = ini.ReadBool(section, "Enabled", false);
        c->Weighting = ini.ReadInteger(section, "Standard", 0);
    }

    s.Edit13->SetText(IntToStr(ini.ReadInteger("Spectrum", "Upper", 20000)));
    s.Edit14->SetText(IntToStr(ini.ReadInteger("Spectrum", "Lower", 0)));
    s.CheckBox15->SetChecked(ini.ReadBool("Spectrum", "FreqRange", true));
    SelectClamped(PixY, ini.ReadInteger("Spectrum", "PixY", 0));
    SpectrumPointsPerPixel = PixY->ItemIndex();
    SelectClamped(RadioGroup1, ini.ReadInteger("Spectrum", "PixYS", 0));
    // Unlike SpectrumPointsPerPixel, which is the list index itself, this takes only the values 0
    // and 2: the first entry, or no selection, gives 0 and any later entry gives 2.
    ScopePointsPerPixel = RadioGroup1->ItemIndex() > 0 ? 2 : 0;
    {
        // With the automatic range the two limit fields and the presets are disabled, and the
        // range runs from 0 to half the sampling rate. Otherwise the limits come from the fields
        // just filled.
        const bool automatic = s.CheckBox15->Checked();
        for (TControl* c : {static_cast<TControl*>(s.Edit13), static_cast<TControl*>(s.Edit14),
                            static_cast<TControl*>(Preset1), static_cast<TControl*>(Preset2)})
            c->SetEnabled(!automatic);
        if (automatic) {
            SpectrumLowHz = 0;
            // Uses the rate box set at the top of this function, and SamplingRate if its text is
            // no integer. The division is in integers: 44100 gives 22050 and 11025 gives 5512.
            SpectrumHighHz = StrToIntDef(s.ComboBox1->Text(), SamplingRate) / 2;
        } else {
            SpectrumHighHz = StrToIntDef(s.Edit13->Text(), 0);
            SpectrumLowHz = StrToIntDef(s.Edit14->Text(), 0);
        }
        // Keeps the span from being zero: limits of 500 and 500 become 500 and 501.
        if (SpectrumLowHz == SpectrumHighHz)
            SpectrumHighHz = SpectrumLowHz + 1;
    }

    s.ThdStart = ini.ReadFloat("THD", "Start", 1000);
    s.ThdStop = ini.ReadFloat("THD", "Stop", 5000);
    // The start and stop must be read first, as the least step allowed depends on them. A step of
    // 1 from 1000 to 5000 would ask for about 4000 entries, far more than MaxThdHarmonics, and is
    // raised; the default step of 1000 gives five and stands.
    s.ThdStep = LimitedThdStep(s.ThdStart, s.ThdStop, ini.ReadFloat("THD", "Step", 1000));
    SelectClamped(s.THDtype, ini.ReadInteger("THD", "THDtype", 0));
    s.Edit16->SetText(Fixed(s.ThdStart, 15, 2));
    s.Edit17->SetText(Fixed(s.ThdStop, 15, 2));
    s.Edit18->SetText(Fixed(s.ThdStep, 15, 2));
    s.Edit19->SetText(Fixed(DatiGeneratore.THDlev, 15, 2));

    {
        Range& z = ZrlcData;
        static const char* const resistors[6] = {"p1", "p2", "p3", "p4", "p5", "p6"};
        static const char* const uncertainties[6] = {"p1u", "p2u", "p3u", "p4u", "p5u", "p6u"};
        static const double resistorDefaults[6] = {10, 100, 1000, 10000, 100000, 1000000};
        // Array index i belongs to key p(i+1): p[0] is read from p1 with default 10, p[5] from p6
        // with default 1000000, each default ten times the one before.
        for (int i = 0; i < 6; ++i)
            z.p[i] = ini.ReadFloat("ZRLC", resistors[i], resistorDefaults[i]);
        for (int i = 0; i < 6; ++i)
            z.pu[i] = ini.ReadFloat("ZRLC", uncertainties[i], 0);
        z.Reference = ini.ReadInteger("ZRLC", "Reference", 0);
        z.AutoManual = ini.ReadInteger("ZRLC", "AutoManual", 1);
        z.Units = ini.ReadInteger("ZRLC", "Units", 0);
        z.UnitsL = ini.ReadInteger("ZRLC", "UnitsL", 0);
        z.UnitsC = ini.ReadInteger("ZRLC", "UnitsC", 0);
        z.Frequency = ini.ReadInteger("ZRLC", "Frequency", 99);
        z.TareC = ini.ReadFloat("ZRLC", "TareC", 0);
        z.TareL = ini.ReadFloat("ZRLC", "TareL", 0);
        z.TareR = ini.ReadFloat("ZRLC", "TareR", 0);
        z.TareZ = ini.ReadFloat("ZRLC", "TareZ", 0);
        z.TareI = ini.ReadFloat("ZRLC", "TareI", 0);
        z.CalibrationBalance = ini.ReadFloat("ZRLC", "CalibrationBalance", 1);
        z.CalibrationPhase = ini.ReadFloat("ZRLC", "CalibrationPhase", 0);
        z.AutoRange = ini.ReadInteger("ZRLC", "AutoRange", 0);
        z.AutoBias = ini.ReadBool("ZRLC", "Auto Bias", true);
        s.AutoBias->SetChecked(z.AutoBias);
        // Run directly so that the handler's effects follow the value just read even if the box
        // already had that state.
        s.AutoBiasClick(s.AutoBias);
        z.Swap = ini.ReadBool("ZRLC", "Swap", false);
        s.Swap->SetChecked(z.Swap);
        z.MeasurementMethod = ini.ReadInteger("ZRLC", "MeasurementMethod", 0);
        SelectClamped(s.Method, z.MeasurementMethod);
        z.LOOPsingen = ini.ReadBool("ZRLC", "LOOPsingen", true);
        s.LOOPsingen->SetChecked(z.LOOPsingen);
        z.SweepIndex = ini.ReadInteger("ZRLC", "SweepIndex", 20);
        z.Start = ini.ReadFloat("ZRLC", "Start", 100);
        z.Stop = ini.ReadFloat("ZRLC", "Stop", 2000);
        z.SweepRes = ini.ReadInteger("ZRLC", "SweepRes", 10);
        z.Avg = ini.ReadInteger("ZRLC", "Avg", 1);
        z.Type = ini.ReadInteger("ZRLC", "Type", 0);
        z.CA = ini.ReadInteger("ZRLC", "CA", 0);
        // Any value other than 0 is stored as 1, so the field holds just 0 or 1 whatever the file
        // says.
        z.easy = ini.ReadInteger("ZRLC", "easy", 0) != 0 ? 1 : 0;

        // Only the selection is clamped; z.SweepIndex keeps the value that was read.
        s.ComboBox11->SetItemIndex(IntoList(z.SweepIndex, s.ComboBox11->Items()->Count()));
        s.Label102->SetCaption(Fixed(z.Start, 18, 2));
        s.Label103->SetCaption(Fixed(z.Stop, 18, 2));
        s.StepSweep->SetPosition(TruncSat<int>(z.SweepRes));
        const int points = StrToIntDef(s.ComboBox3->Text(), BufferPoints);
        // The width of one spectrum bin, rate divided by points: 40960 over 4096 gives 10.
        // Converting to extended before dividing keeps the fraction (44100 over 4096 is about
        // 10.77), and a point count of 0 or less gives 0 instead of a division by zero. Both boxes
        // were filled at the start of this function.
        BinWidth = points > 0 ? extended(StrToIntDef(s.ComboBox1->Text(), SamplingRate)) / points : 0;
        // The step shown is a number of bins times the bin width: 10 bins of 10 Hz show as 100
        // with two decimals.
        s.Label101->SetCaption("Step=" + Fixed(BinWidth * z.SweepRes, 15, 2));
        s.Edit28->SetText(Fixed(z.TareL, 18, 4));
        s.Edit29->SetText(Fixed(z.TareC, 18, 4));
        s.Edit30->SetText(Fixed(z.TareR, 18, 4));
        s.Edit37->SetText(Fixed(z.CalibrationBalance, 18, 4));
        s.Edit38->SetText(Fixed(z.CalibrationPhase, 18, 4));
        s.Edit39->SetText(Fixed(z.TareZ, 18, 4));
        // Disabled after the fields above are filled, so that a change handler cannot leave an
        // apply button enabled.
        for (TButton* b : {s.Button52, s.Button53, s.Button54, s.Button55, s.Button56})
            b->SetEnabled(false);
        SelectClamped(s.AutoRange, z.AutoRange);
        // Both tables follow the order of p and pu, so position i in each must stay the field for
        // resistor i+1.
        TEdit* const resistorEdits[6] = {s.Edit20, s.Edit21, s.Edit22, s.Edit23, s.Edit24, s.Edit25};
        TEdit* const uncertaintyEdits[6] = {s.Edit31, s.Edit32, s.Edit33, s.Edit34, s.Edit35, s.Edit36};
        for (int i = 0; i < 6; ++i) {
            resistorEdits[i]->SetText(Fixed(z.p[i], 18, 3));
            uncertaintyEdits[i]->SetText(Fixed(z.pu[i], 18, 2));
        }
        s.MeanSweep->SetValue(z.Avg);
        for (TButton* b : {s.Button46, s.Button47, s.Button48, s.Button49, s.Button50, s.Button51, s.Button57})
            b->SetEnabled(false);
    }
    // Comes after the start, stop and step have been set, and before the buttons are disabled, so
    // that the disabled state is the last one.
    s.ApplyThdSweepRange();
    MarkApplied({}, {s.Button42, s.Button43, s.Button44, s.Button45});
    s.THDtypeChange(s.THDtype);

    // A delay the delay line cannot serve is brought to the nearest it can.
    DelayA = std::clamp(ini.ReadInteger("Main", "Delay A ch", 0), 0, std::max(0, BufferPoints));
    DelayB = std::clamp(ini.ReadInteger("Main", "Delay B ch", 0), 0, std::max(0, BufferPoints));
    s.Edit26->SetText(IntToStr(DelayA));
    s.Edit27->SetText(IntToStr(DelayB));
    // Character 13 is the Enter key: the fields' own key handlers are run as if the user had
    // confirmed the delays. A key handler can change the character it is given, so the variable is
    // set again before the second call.
    char enter = 13;
    s.Edit26KeyPress(s.Edit26, enter);
    enter = 13;
    s.Edit27KeyPress(s.Edit27, enter);

    ValuesL->SetChecked(ini.ReadBool("ValuesLeft", "Enabled", false));
    ValuesR->SetChecked(ini.ReadBool("ValuesRight", "Enabled", false));
    PlaceClamped(OutVolume, ini.ReadInteger("Feature", "Output level", 50));

    // Must precede the block that shows these settings and the publishing at the end, which both
    // work from the record filled here.
    LoadMonteCarloSettings(ini, MonteCarloSettings);

    {
        TUncertaintySettings& u = UncertaintySettings;
        u.Coverage = ini.ReadFloat("UC", "Coverage", 2);
        // Read as a floating number and then made an integer of at least 1, so 0 or a small
        // fraction such as 0.4 gives 1. NumPointRefresh is treated the same way.
        u.NumInt = std::max(1, TruncSat<int>(ini.ReadFloat("UC", "NumInt", 100)));
        // The default limits span the whole signed sample range, which has one more value below
        // zero than above: a MaxSampleValue of 32767 gives -32768 to 32767.
        u.Min = ini.ReadFloat("UC", "Min", static_cast<double>(-MaxSampleValue - 1));
        u.Max = ini.ReadFloat("UC", "Max", static_cast<double>(MaxSampleValue));
        u.NumPointRefresh = std::max(1, TruncSat<int>(ini.ReadFloat("UC", "NumPointRefresh", 100)));
        u.Auto = ini.ReadBool("UC", "Auto", true);
        u.Arm = ini.ReadInteger("UC", "Arm", 0);
    }

    // The simulated source and the uncertainty defaults on show.
    {
        const TMonteCarloSettings& mc = MonteCarloSettings;
        // Levels are kept in sample units but shown in percent of MaxSampleValue: a level of half
        // that value shows as 50. Code that reads the field back has to apply the inverse.
        s.Edit47->SetText(FloatToStr(mc.LevelA * 100 / MaxSampleValue));
        s.Edit48->SetText(FloatToStr(mc.LevelB * 100 / MaxSampleValue));
        // The field numbers do not follow the order of the values: Edit50 and Edit51 hold the two
        // frequencies, while Edit49 holds the phase.
        s.Edit50->SetText(FloatToStr(mc.FreqA));
        if (InputRecorder)
            InputRecorder->PrepareLeftChannel(TruncSat<std::int32_t>(mc.FreqA));
        s.Edit51->SetText(FloatToStr(mc.FreqB));
        if (InputRecorder)
            InputRecorder->PrepareRightChannel(TruncSat<std::int32_t>(mc.FreqB));
        s.Edit49->SetText(FloatToStr(mc.Phase));
        for (TEdit* edit : {s.Edit47, s.Edit48, s.Edit50, s.Edit51, s.Edit49})
            edit->SetColor(clWindow);
        SelectClamped(s.TypeMCL, mc.WaveFormA);
        SelectClamped(s.TypeMCR, mc.WaveFormB);
        // Both handlers are called directly, after the wave forms are selected, so that whatever
        // depends on them is brought up to date even if the selection did not change.
        s.TypeMCLChange(s.TypeMCL);
        s.TypeMCRChange(s.TypeMCR);
        s.Edit54->SetText(FloatToStr(mc.Coverage));
        s.Edit40->SetText(FloatToStr(mc.Quantization));
        s.Edit41->SetText(FloatToStr(mc.Jitter));
        s.Edit42->SetText(FloatToStr(mc.Offset));
        s.Edit43->SetText(FloatToStr(mc.Gain));
        s.Edit44->SetText(FloatToStr(mc.Noise));
        s.Edit45->SetText(FloatToStr(mc.Integral));
        s.Edit46->SetText(FloatToStr(mc.Differential));
        s.MeanMCL->SetText(FloatToStr(mc.MeanWhite * 100 / MaxSampleValue));
        s.MeanMCR->SetText(FloatToStr(mc.MeanWhiteR * 100 / MaxSampleValue));
        // The deviations are percentages of QuantizationLevels, whereas the means above are
        // percentages of MaxSampleValue. The two divisors must not be interchanged, here or where
        // the fields are read back.
        s.DevMCL->SetText(FloatToStr(mc.StdDevWhite * 100 / QuantizationLevels));
        s.DevMCR->SetText(FloatToStr(mc.StdDevWhiteR * 100 / QuantizationLevels));
        for (TEdit* edit : {s.MeanMCL, s.MeanMCR, s.DevMCL, s.DevMCR})
            edit->SetColor(clWindow);
        s.OnMean->SetChecked(mc.OnMean != 0);
        // Placed after the texts above, so that the colours and the button end in the applied
        // state.
        MarkApplied({s.Edit40, s.Edit41, s.Edit42, s.Edit43, s.Edit44, s.Edit45, s.Edit46, s.Edit54}, {s.Button58});

        const TUncertaintySettings& u = UncertaintySettings;
        s.Edit53->SetText(IntToStr(u.NumPointRefresh));
        s.Edit55->SetText(FloatToStr(u.Coverage));
        s.Edit56->SetText(IntToStr(u.NumInt));
        // Edit57 holds the maximum and Edit58 the minimum.
        s.Edit57->SetText(FloatToStr(u.Max));
        s.Edit58->SetText(FloatToStr(u.Min));
        s.RefEach->SetChecked(u.Auto);
        // As with the sweep index, only the selection is clamped to the list; u.Arm stays as read.
        FreqUC->SetItemIndex(IntoList(u.Arm, FreqUC->Items()->Count()));
        MarkApplied({s.Edit53, s.Edit55, s.Edit56, s.Edit57, s.Edit58}, {s.Button60});
    }
    // Comes after both records are filled and the handlers above have run, so what is published is
    // the state at the end of the load and not a half-read one.
    PublishMonteCarloSettings();

    CheckBox1->SetChecked(ini.ReadBool("Viewer", "Manual", true));
}
