// "Default Conf.": every setting back to its built-in default, in memory
// only; the next save writes them. The calibration file name, the impedance
// sweep, the simulated source's noise and the decimal separator stay.
#include <algorithm>

#include "engine/Fft.h"
#include "engine/Global_var.h"
#include "engine/MonteCarlo.h"
#include "generator/GenData.h"
#include "generator/GenFun.h"
#include "impedance/RLCmeter1.h"
#include "instruments/Freq.h"
#include "instruments/Volt.h"
#include "instruments/WinPhase.h"
#include "mainwindow/Scope.h"
#include "mainwindow/ViewWave.h"
#include "mainwindow/WinScope.h"
#include "mainwindow/WinSpectrum.h"
#include "settings/ConfigFile.h"
#include "settings/ConfigRecords.h"
#include "settings/DetachedPlaces.h"
#include "settings/DisplayColors.h"
#include "settings/Settings.h"
#include "vcl/SysUtils.h"
#include "win/Dialogs.h"

namespace {

// Fixed-point text with two decimals and up to 15 significant digits: a value of 1000 shows 00
// after the decimal separator.
String Fixed2(extended value) { return FloatToStrF(value, ffFixed, 15, 2); }

// A null form is ignored, so callers can pass a window pointer without first asking whether that
// window is open.
void PlaceForm(TForm* form, int position, int top, int left)
{
    if (!form)
        return;
    // The range is tested before the cast, because an integer outside it would become a placement
    // with no meaning. Such a value keeps the form's present placement, but top and left are still
    // applied. The ordinal 6 used below lies inside the range.
    if (position >= poDesigned && position <= poOwnerFormCenter)
        form->SetPosition(static_cast<TPosition>(position));
    form->SetTop(top);
    form->SetLeft(left);
}

// The example custom function shipped beside the help files; a name that
// starts with '\' is under the current directory.
const char* const ExampleFunction = "\\WaveForm\\Example.fun";

}  // namespace

// Works through the settings in numbered groups, writing the shared records and the controls side
// by side. Where other state depends on a control, its handler is called explicitly after the
// value is set. The open generator and impedance windows load their records near the end, once
// those are complete, so a new default for either record belongs before its LoadSettings call.
void TSetting::Button2Click(TObject*)
{
    if (!Form1)
        return;
    TForm1& m = *Form1;
    // Nothing has been changed yet at this point, so any answer but OK leaves every setting as it
    // was.
    if (MessageBoxW(Handle(), "WARNING : the default values will be restored; continue?", "Korvelle",
                    MB_OKCANCEL | MB_ICONWARNING | MB_SYSTEMMODAL) != IDOK)
        return;
    // A measurement of the known signal would put its channel mode back over
    // the defaults when it ended.
    CancelMeasurement();
    // The explicit stop: a toggle could start a generator that a loop tone
    // is running for.
    if (GenFun && GenFun->IsGenerating())
        GenFun->SwitchOff();

    // 1 .. 4: scales, points, rate, devices.
    m.DbZoom = 50;
    m.PercentZoom = 1;
    m.VoltZoom = 100;
    // The index is limited to the last entry: a list of three items gives min(6, 2) = 2, and an
    // empty list gives -1, which selects nothing.
    ComboBox3->SetItemIndex(std::min(6, ComboBox3->Items()->Count() - 1));
    ComboBox3Change(ComboBox3);
    // This text is also the source of the sampling rate, which is read back from it further down.
    ComboBox1->SetText("40960");
    ComboBox1Change(ComboBox1);
    Button30Click(Button30);
    ComboBox4->SetItemIndex(ComboBox4->Items()->Count() > 0 ? 0 : -1);
    ComboBox10->SetItemIndex(ComboBox10->Items()->Count() > 0 ? 0 : -1);

    // 5 .. 8: the main window's switches, lists, bars and placement.
    m.CheckBox5->SetChecked(false);
    m.CheckBox6->SetChecked(false);
    CheckBox10->SetChecked(false);
    m.Peak->SetChecked(false);
    m.CheckBox8->SetChecked(false);
    m.SpectrumOn = true;
    m.CheckBox9->SetChecked(false);
    m.CheckBox3->SetChecked(true);
    m.CheckBox4->SetChecked(false);
    m.CheckBox7->SetChecked(true);
    m.DAchA->SetChecked(false);
    m.DAchB->SetChecked(false);
    m.StepYscale->SetItemIndex(4);
    m.VOLTstep->SetItemIndex(4);
    m.Xaxis->SetItemIndex(0);
    // "Fit screen", mode 1 as the reader makes it from item 0: a mode 0
    // drew a linear frequency scale under the logarithmic grid.
    m.XAxisMode = m.Xaxis->ItemIndex() + 1;
    m.Channels->SetItemIndex(0);
    m.ChannelMode = 0;
    m.TrackBar4->SetPosition(0);
    m.TrackBar15->SetPosition(0);
    m.TrackBar2->SetPosition(50);
    m.TrackBar5->SetPosition(0);
    m.TimeDivisionA = 1;
    m.ZOOML->SetPosition(1);
    m.TrackBar10->SetPosition(0);
    m.TrackBar7->SetPosition(0);
    m.TimeDivisionB = 1;
    m.ZOOMR->SetPosition(1);
    m.TrackBar12->SetPosition(0);
    m.MainPlacement = 4;
    StartupDeviceChoice.MainWinTop = 0;
    StartupDeviceChoice.MainWinLeft = 0;
    StartupDeviceChoice.MainWinWidth = 790;
    StartupDeviceChoice.MainWinHeight = 700;

    // 9, 10: calibration reference and the generator record.
    Edit1->SetText("1");
    // A reference, so each assignment goes straight into the shared record. Its mean, deviation,
    // distribution and THD level follow with the THD group, still ahead of GenFun->LoadSettings().
    TGENDATA& g = DatiGeneratore;
    g.WaveFunctL = g.WaveFunctR = 0;
    g.Phase = 0;
    g.Left = g.Right = g.StayOnTop = true;
    g.Level = g.LevelL = g.LevelR = 10000;
    g.FreqA = g.FreqB = 1000;
    g.Syncro = false;
    g.PositionY = g.PositionX = 0;
    g.TypeOfPos = 6;
    PlaceForm(GenFun, g.TypeOfPos, g.PositionY, g.PositionX);
    g.Buff = 6;
    g.NumOfBuff = 3;
    g.FreqCamp = 4;
    g.FreqCampGen = 40960;
    g.BitPerS = 16;
    g.FromFreq = 1;
    g.ToFreq = 20000;
    g.TimeToSweep = 10;
    g.Direction = false;
    g.CustomFunction = ExampleFunction;
    g.BreakPointTriangleL = g.BreakPointTriangleR = 0;
    g.ActiveSheet = 1;
    g.PulseWidth = 500;
    g.PulseRepetition = 500;
    g.PulseNumber = 1000;
    g.TypeOfRepetition = 1;
    g.Loop = false;

    // 11, 12: input chain and the counter.
    for (TCheckBox* box : {DiodeL, DiodeR, DCremovalL, DCremovalR})
        box->SetChecked(false);
    DATIFREQ.PositionY = 0;
    DATIFREQ.PositionX = 0;
    DATIFREQ.TypeOfPos = 6;
    DATIFREQ.Resolution = 0;
    DATIFREQ.Function = 0;
    DATIFREQ.Threshold = 5000;
    // The reset size, 760 by 180, differs slightly from the record's initial 762 by 179; the two
    // sets of defaults are kept separately.
    DATIFREQ.Width = 760;
    DATIFREQ.Height = 180;
    DATIFREQ.PercPow = 10;
    PlaceForm(PeakFreq, DATIFREQ.TypeOfPos, DATIFREQ.PositionY, DATIFREQ.PositionX);
    // The window takes the size too: a save reads the open counter's size.
    if (PeakFreq)
        PlaceOnScreen(PeakFreq, {DATIFREQ.PositionX, DATIFREQ.PositionY, DATIFREQ.Width, DATIFREQ.Height});
    if (PeakFreq && PeakFreq->RadioGroup1->Items()->Count() > 0)
        PeakFreq->RadioGroup1->SetItemIndex(0);

    // 13 .. 16: full scale, window, rate, capture.
    m.SetFullScale(FullScaleRange, 0);
    m.ApplySpectrumDbScale();
    // The top level is held by both the form and the renderer, so both are set to zero before the
    // scale is drawn. The renderer may not exist yet.
    m.DbTop = 0;
    if (m.Renderer)
        m.Renderer->SetDbTop(0);
    m.DrawSpectrumScale();
    ComboBox5->SetItemIndex(1);
    // Takes the 40960 entered above. If the text is not a whole number, the present rate stays.
    m.SamplingRate = StrToIntDef(ComboBox1->Text(), m.SamplingRate);
    m.UpdateInfo();
    ComboBox6->SetItemIndex(std::min(5, ComboBox6->Items()->Count() - 1));
    ComboBox7->SetItemIndex(1);
    Edit12->SetText("0");
    UpDown5->SetPosition(0);
    ComboBox8->SetItemIndex(0);
    ComboBox8Change(ComboBox8);

    // 17 .. 20: layout.
    m.ScopeInOwnWindow = m.SpectrumInOwnWindow = false;
    // Runs only while the layout is floating. The handler gets a null sender, as do the other
    // handlers called with nullptr below, so none of them may use its sender without a test.
    if (m.Floating)
        m.Button13Click(nullptr);
    CheckBox10->SetChecked(false);
    CheckBox11->SetChecked(false);
    m.MainPlacement = 4;
    // This height replaces the 700 set earlier; the saved size gets the same 790 by 645, so the
    // two agree.
    StartupDeviceChoice.MainWinHeight = 645;
    StartupDeviceChoice.MainWinWidth = 790;
    m.SavedHeight = 645;
    m.SavedWidth = 790;
    // The detached windows get their first places back, side by side.
    PlaceDetachedWindows(WScope, {{0, 0, 462, 282}, poScreenCenter}, WSpectrum, {{0, 0, 561, 345}, poScreenCenter});
    m.PendingWindowState = 2;

    // 21 .. 23: axes, calibration, filters.
    m.CheckBox12->SetChecked(true);
    RadioGroup1->SetItemIndex(0);
    ComboBox9->SetItemIndex(2);
    ComboBox2->SetItemIndex(0);
    LeftMeasured = RightMeasured = 5000;
    Cal->SetChecked(false);
    m.CalibrationApplied = false;
    SourceName = "None";
    FiltA->SetItemIndex(0);
    FiltB->SetItemIndex(0);
    m.FirLength = 0;
    Edit3->SetText("5000");
    Edit4->SetText("6000");
    Edit5->SetText("1000");
    Edit6->SetText("2000");

    // 24: the phase meter.
    if (PhaseData) {
        TPhaseData& p = *PhaseData;
        p.PhaseTop = 202;
        p.PhaseLeft = 227;
        p.PhaseHeight = 339;
        p.PhaseWidth = 563;
        p.PhasePosition = 0;
        p.LogX = false;
        p.Averaging = 0;
        p.YZoom = 1;
        p.Start = 180;
        p.Xpos = 0;
    }
    CheckBox14->SetChecked(false);

    // 25, 26: sample format and the counter's resolution.
    otto->SetChecked(false);
    sedici->SetChecked(true);
    sediciClick(sedici);
    // 16 bits give 2^16 = 65536 levels. If the click handler has already brought about that
    // number, the format is not set a second time.
    if (QuantizationLevels != 65536.0L)
        SetSampleFormatBits(16);
    ventiquattro->SetChecked(false);
    MonoStereo->SetItemIndex(1);
    Extensible->SetChecked(false);

    // 27: mixer. The source list shows the same entry as the device list.
    Input->SetItemIndex(Input->Items()->Count() > 0 ? 0 : -1);
    m.MixerInputSource = 0;
    // Copied from the list after the selection, so an empty list gives -1 here too.
    m.MixerInputShown = Input->ItemIndex();
    TrackBar16->SetPosition(32767);
    m.MixerInputLevel = 32767;
    // The bar runs opposite to the level: the level shown is Max minus Position, so a position
    // equal to Max would show 0.
    ShowInputLevel(TrackBar16->Max() - TrackBar16->Position());
    if (GenFun)
        GenFun->TrackBar7->SetPosition(0);
    m.MixerOutputLevel = 65535;
    m.MixerOutputLine = 0;

    // 28, 29: trigger and voltmeter.
    Positive->SetChecked(true);
    UpDown1->SetPosition(25);
    m.UpDown1->SetPosition(25);
    m.UpDown2->SetPosition(25);
    DATIVOLT.VoltMeterPosition = 0;
    DATIVOLT.Top = DATIVOLT.Left = 0;
    DATIVOLT.Width = 431;
    DATIVOLT.Height = 132;
    DATIVOLT.Sot = true;
    DATIVOLT.Type = 0;
    CheckBox16->SetChecked(false);
    // Called after the record is filled. An open meter left at its old place would have that place
    // copied back into the record by KeepVoltMeterPlacement.
    if (VoltMeter)
        VoltMeter->RestoreLayout();

    // 30 .. 33: colours, rulers, threshold, THD overlays.
    DisplayColors = DefaultDisplayColors();
    m.ApplyDisplayColors();
    m.PaintBox3->SetWidth(30);
    m.PaintBox4->SetWidth(30);
    if (WScope) {
        WScope->PaintBox1->SetWidth(41);
        WScope->PaintBox2->SetWidth(41);
    }
    TrackBar15->SetPosition(-80);
    // Each engine holds its own threshold, so -80 is written to both as well as to the track bar;
    // either engine may be absent.
    for (Fft* engine : {m.EngineA, m.EngineB})
        if (engine)
            engine->ThresholdDb = -80;
    THD->SetChecked(false);
    FULLvalue->SetChecked(false);

    // 34: vertical positions per channel mode.
    for (auto& slot : m.StoredPositions)
        slot[0] = slot[1] = 0;
    // The first position is half of one bar's maximum and the second half of the other bar's
    // minimum: limits of 100 and -100 would give 50 and -50. The mode is used directly as the
    // index, so the table needs at least five rows.
    for (int mode = 2; mode <= 4; ++mode) {
        m.StoredPositions[mode][0] = m.TrackBar5->Max() / 2;
        m.StoredPositions[mode][1] = m.TrackBar7->Min() / 2;
    }

    // 35: compensation records.
    for (TCompensation* c : {&m.CompensationA, &m.CompensationB}) {
        c->PointCount = 4;
        c->CurveType = 0;
        c->FileName.clear();
        c->Enabled = false;
        c->Weighting = 0;
        const extended f[] = {10, 100, 1000, 10000};
        // The points are stored from index 1: 10 goes to Frequencies[1] and 10000 to
        // Frequencies[4], which matches PointCount = 4. Index 0 is left untouched.
        for (int i = 0; i < 4; ++i)
            c->Frequencies[i + 1] = f[i];
    }

    // 36, 37: THD and grid.
    ThdStart = 1000;
    ThdStop = 5000;
    ThdStep = 1000;
    THDtype->SetItemIndex(0);
    g.Mean = 0;
    g.StdDev = 0;
    g.Distribution = 0;
    g.THDlev = 100;
    // The edit fields are filled from the values just set before the button handlers run, the same
    // order as typing a value and then pressing its button.
    Edit16->SetText(Fixed2(ThdStart));
    Edit17->SetText(Fixed2(ThdStop));
    Edit18->SetText(Fixed2(ThdStep));
    Edit19->SetText(Fixed2(g.THDlev));
    Button42Click(Button42);
    Button43Click(Button43);
    Button44Click(Button44);
    Button45Click(Button45);
    THDtypeChange(THDtype);
    THDn->SetChecked(false);
    UpDown2->SetPosition(10);
    UpDown4->SetPosition(8);

    // 38: spectrum range.
    CheckBox15->SetChecked(true);
    Edit13->SetText("20000");
    Edit14->SetText("0");
    // The limits are written here as numbers too, and must match the texts 20000 and 0 in the two
    // fields above.
    m.SpectrumHighHz = 20000;
    m.SpectrumLowHz = 0;

    // 39: impedance record.
    {
        Range& z = ZrlcData;
        const double resistors[6] = {10, 100, 1000, 10000, 100000, 1000000};
        for (int i = 0; i < 6; ++i) {
            z.p[i] = resistors[i];
            z.pu[i] = 0;
        }
        // These defaults are not the initial values of the record, which starts with reference 0,
        // manual quantity and bin 99. Changing one place does not change the other.
        z.Reference = 2;
        z.AutoManual = 0;
        z.Units = z.UnitsL = z.UnitsC = 0;
        z.Frequency = 489;
        z.TareC = z.TareL = z.TareR = z.TareI = z.TareZ = 0;
        z.AutoRange = 0;
        z.CalibrationBalance = 1;
        z.CalibrationPhase = 0;
    }

    // 40 .. 45.
    m.ChannelsChange(nullptr);
    // By now the whole generator record, including the fields set with the THD group, holds its
    // defaults.
    if (GenFun)
        GenFun->LoadSettings();
    m.StepYscaleChange(nullptr);
    m.DelayA = m.DelayB = 0;
    Edit26->SetText("0");
    Edit27->SetText("0");
    ZrlcData.MeasurementMethod = 0;
    Method->SetItemIndex(0);
    {
        // Character 13 is the Enter key, so both delay fields are handled as if the user had
        // confirmed their 0. The key is a variable because a key handler receives it by reference
        // and may change it; it is therefore set to 13 again before the second call.
        char enter = 13;
        Edit26KeyPress(Edit26, enter);
        enter = 13;
        Edit27KeyPress(Edit27, enter);
    }
    m.ValuesL->SetChecked(false);
    m.ValuesR->SetChecked(false);
    m.OutVolume->SetPosition(50);
    m.OutVolumeChange(nullptr);

    // 46: impedance switches.
    ZrlcData.AutoBias = false;
    AutoBias->SetChecked(false);
    ZrlcData.Swap = false;
    Swap->SetChecked(false);
    ZrlcData.Type = 0;
    ZrlcData.CA = 0;
    ZrlcData.easy = 0;

    // 47 .. 49: simulated source and uncertainty.
    {
        TMonteCarloSettings& mc = MonteCarloSettings;
        mc.LevelA = mc.LevelB = 50;
        mc.FreqA = 1000;
        mc.FreqB = 500;
        mc.Phase = 0;
        mc.WaveFormA = mc.WaveFormB = 0;
        mc.Quantization = mc.Jitter = mc.Offset = mc.Gain = mc.Noise = mc.Integral = mc.Differential = 0;
        mc.Coverage = 2;
        TUncertaintySettings& u = UncertaintySettings;
        u.Coverage = 2;
        u.NumInt = 100;
        // The lower limit reaches one step further than the upper, as in signed samples: a maximum
        // of 32767 gives -32768. The sample format has to be set before this, as it is above.
        u.Min = -MaxSampleValue - 1;
        u.Max = MaxSampleValue;
        u.NumPointRefresh = 100;
        u.Auto = true;
        u.Arm = 0;
        // Only the background colour of these fields is put back; their text is not touched here.
        for (TEdit* e : {Edit47, Edit48, Edit50, Edit51, Edit49})
            e->SetColor(clWindow);
    }

    // 50 .. 55.
    m.CheckBox1->SetChecked(true);
    ZrlcData.LOOPsingen = false;
    LOOPsingen->SetChecked(false);
    TypeMCL->SetItemIndex(0);
    TypeMCR->SetItemIndex(0);
    m.PixY->SetItemIndex(0);
    m.RadioGroup1->SetItemIndex(0);
    ZrlcData.Avg = 1;
    m.UpdateInfo();
    // Stays last, because Avg and LOOPsingen are written to the impedance record only just above.
    if (Impedance1)
        Impedance1->LoadSettings();
}
