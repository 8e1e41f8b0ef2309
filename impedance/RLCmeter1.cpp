/*
 * Drives the test tone and turns captured blocks into impedance readings. PrepareBlock applies the
 * channel calibration to a block, fills the engines and sets the level LED; ProcessBlock then
 * solves for R and X, takes off the tares, shows the results and feeds the statistics and the
 * capture. ZrlcData carries settings and results between them, and the captions of Button1
 * ("Measure"/"Stop") and Button2 ("Zero"/"Reset") are state that the code tests. Filters and tone
 * have to be ready before Running is set; without the filters both block steps return early.
 */
#include "impedance/RLCmeter1.h"
#include "viewers/Gshow.h"

#include <algorithm>
#include <cmath>

#include "engine/Editcheck.h"
#include "engine/Fft.h"
#include "engine/Global_var.h"
#include "generator/GenData.h"
#include "generator/GenFun.h"
#include "engine/MonteCarlo.h"
#include "impedance/MeterControls.h"
#include "impedance/Vscope.h"
#include "impedance/TaskGFsin.h"
#include "mainwindow/HelpViewer.h"
#include "mainwindow/Scope.h"
#include "settings/DisplayColors.h"
#include "settings/Settings.h"
#include "vcl/Color.h"
#include "vcl/Math.h"
#include "vcl/SysUtils.h"
#include "win/Dialogs.h"

TImpedance1* Impedance1 = nullptr;

namespace {

constexpr extended Pi = 3.141592653589793238462643383279502884L;
constexpr extended Unknown = kImpedanceUnknown;
constexpr int ChannelsAandB = 2;
constexpr int InvertedNotch = 6;

// Range lists by quantity family.
const char* const ResistanceRanges[] = {"[1] 0.1..1000Ohm", "[2] 1Ohm..10kOhm", "[3] 10Ohm..100kOhm",
                                        "[4] 100Ohm..1MOhm", "[5] 1000Ohm..10MOhm"};
const char* const InductanceRanges[] = {"[1] 10µH..10mH", "[2] 100µH..100mH", "[3] 1mH..1000mH", "[4] 10mH..10H",
                                        "[5] 100mH..100H"};
const char* const CapacitanceRanges[] = {"[1] 100nF..1000µF", "[2] 10nF..100µF", "[3] 1nF..10µF",
                                         "[4] 100pF..1µF", "[5] 10pF..100nF"};

// Bounds of each range row: ohm, farad, henry.
struct Span {
    extended lo, hi;
};
// The index is the reference resistor, 0 to 5; the sixth row has no entry in the range lists. The
// spans determine the number of decimals, and the resistance row also gives RangeMin and RangeMax.
const Span ResistanceSpans[6] = {{0.1L, 1000}, {1, 1e4L}, {10, 1e5L}, {100, 1e6L}, {1000, 1e7L}, {1e4L, 1e8L}};
const Span CapacitanceSpans[6] = {{1.299e-7L, 1.299e-3L}, {1.299e-8L, 1.299e-4L}, {1.29e-9L, 1.29e-5L},
                                  {1.299e-9L, 1.29e-6L},  {1.299e-11L, 1.29e-7L}, {1.29e-13L, 1.2e-8L}};
const Span InductanceSpans[6] = {{1.299e-5L, 0.01299L}, {1.299e-4L, 0.1299L}, {1.299e-3L, 1.299L},
                                 {0.01299L, 12.99L},    {0.1299L, 129.9L},    {1.299L, 1299}};

const struct {
    const char* text;
    extended scale;
} ResistanceUnits[] = {{" Ohm", 1}, {" KOhm", 1e-3L}, {" MOhm", 1e-6L}},
  CapacitanceUnits[] = {{" pF", 1e12L}, {" nF", 1e9L}, {" µF", 1e6L}},
  InductanceUnits[] = {{" µH", 1e6L}, {" mH", 1e3L}, {" H", 1}};

int Clamp(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }

// The largest positive sample of the output format.
extended OutputFullScale()
{
    // 16 bits give 2^15 - 1 = 32767 and 24 bits 8388607; a sample size other than 8, 24 or 32 is
    // handled as 16.
    const int bits = DatiGeneratore.BitPerS;
    const int b = bits == 8 || bits == 24 || bits == 32 ? bits : 16;
    return std::ldexp(1.0L, b - 1) - 1;
}

// Level of a peak-to-peak value against a full-scale reference in dB.
extended PeakToPeakDb(extended pp, extended referenceDb)
{
    return pp > 0 ? 20 * std::log10(pp) - referenceDb : -120.0L;
}

// The averaged magnitude of bin j over the spectra the averaging holds so
// far: right from the first block after a restart of the averaging.
extended MeasuredMagnitude(const Fft& e, std::int32_t j)
{
    if (j < 0 || j > e.HalfSize)
        return 0;
    const extended m = e.AveragedMagnitude(j);
    // Until the ring is full the mean is scaled to the spectra present: with Averages = 8 and
    // RingIndex = 2 the value is multiplied by 4.
    if (e.Averages <= 1 || e.RingFull || e.RingIndex <= 0)
        return m;
    return m * e.Averages / e.RingIndex;
}

// The phase of bin j of an engine in degrees, 0 when the bin is outside
// the transform, its averaged level is at or below the engine's threshold,
// or this block's value is exactly 0.
extended BinPhase(const Fft& e, std::int32_t j)
{
    if (j <= 0 || j > e.FftSize || j > e.HalfSize)
        return 0;
    const extended m = MeasuredMagnitude(e, j);
    if (m > 0) {
        const extended db = 20 * std::log10(m) - e.ReferenceDb + e.WindowCorrectionDb;
        if (db <= e.ThresholdDb)
            return 0;
    }
    const ComplexBin& bin = e.Spectrum[j];
    if (bin.re == 0 && bin.im == 0)
        return 0;
    // The result lies within -180 to 180, so the difference of two such phases can reach twice
    // that; WrapPhase brings it back.
    return std::atan2(bin.im, bin.re) * 180 / Pi;
}

HWND MainHandle() { return Form1 ? Form1->Handle() : nullptr; }

}  // namespace

// Divides the span into 2 * (maxSample + 1) steps and counts the factors of ten one step needs to
// reach 1, plus one. For 0.1 to 1000 with maxSample 32767 the step is about 0.0153, which takes
// two factors and gives 3 decimals. A step from 1 to below 9 gives 1, a larger one 0. An empty
// span has to return early, since a step of 0 would keep the loop running forever.
int DigitsForSpan(extended lo, extended hi, extended maxSample)
{
    extended step = (hi - lo) / ((maxSample + 1) * 2);
    if (!(step > 0))
        return 0;
    if (step >= 9)
        return 0;
    int decades = 0;
    while (step < 1) {
        step *= 10;
        ++decades;
    }
    return 1 + decades;
}

TColor LevelLedColour(extended m)
{
    // TColor holds blue, green and red from the high byte down, so these are red, green and
    // yellow. Green runs from above -1.5 dB up to and including -1 dB, the band UpdateLevelLed
    // steers to.
    return m > -1 ? TColor(0x0000FF) : m > -1.5L ? TColor(0x00FF00) : TColor(0x00FFFF);
}

extended WrapPhase(extended phase)
{
    // Whole turns go first, then at most one correction: 270 becomes -90, -200 becomes 160 and 540
    // becomes 180. Both -180 and 180 are kept as they are.
    extended p = phase - std::trunc(phase / 360) * 360;
    if (p > 180)
        p -= 360;
    else if (p < -180)
        p += 360;
    return p;
}

bool IsTunedPair(std::int32_t rate, std::int32_t points)
{
    switch (rate) {
    case 40960:
    case 44100: return points == 4096 || points == 2048 || points == 1024;
    case 81920: return points == 8192 || points == 4096 || points == 2048;
    default: return false;
    }
}

void TestBinShape(extended& rate, extended& size)
{
    rate = 0;
    size = 0;
    if (!Form1)
        return;
    // The main window's rate and size are the ones the capture in force or
    // the next one uses; its engines keep the previous ones from a change
    // until the capture starts again, so a tone tuned from them would miss
    // the bin the meter reads.
    if (Form1->FftSize > 0) {
        rate = Form1->SamplingRate;
        size = Form1->FftSize;
    } else if (Form1->EngineA && Form1->EngineA->FftSize > 0) {
        rate = Form1->EngineA->SampleRate;
        size = Form1->EngineA->FftSize;
    }
}

// The frequency of test bin k + 1; the current one without a main window.
extended TImpedance1::TestFrequencyOf(int k) const
{
    extended rate = 0, size = 0;
    TestBinShape(rate, size);
    // Index 99 at 40960 samples per second and a size of 4096 is bin 100, 1000 Hz. SolveFourier
    // reads the same bin through Frequency + 1, so the tone and the evaluation have to keep this
    // offset together.
    return size > 0 ? rate * (k + 1) / size : TestFrequency;
}

// ======================================================================= set-up

TImpedance1::TImpedance1(TComponent* owner) : TRLCmeterLayout(owner)
{
    ShowCaptureViewer = [](TGview& viewer) { viewer.ShowModal(); };
    AutoLevelOn = false;
    CaptureOn = false;
    ZrlcData.AutoBiasRunning = false;
    ZrlcData.LevelSettled = false;
    ZrlcData.SweepCalibrating = false;
    ZrlcData.SweepSkipBlock = false;
    Bias = BiasCalibration{};
    SetLeftAmplitude();
    LoadSettings();
    SavedZeroCaption = Button2->Caption();
    TestFrequency = ZrlcData.Start;
    if (Setting)
        ZrlcData.Avg = Setting->MeanSweep->Value();
    ZrlcData.SettleCount = 0;
    ZrlcData.CaptureAfterBias = false;
    ApplyDisplayColour();
}

TImpedance1::~TImpedance1()
{
    delete Tone;
    Tone = nullptr;
    Vect = nullptr;  // owned by this window, freed with it
    if (Impedance1 == this)
        Impedance1 = nullptr;
}

void TImpedance1::ApplyDisplayColour()
{
    Panel1->SetFontColor(DisplayColors[8]);
    if (Vect)
        Vect->SetZrlcColor(DisplayColors[8]);
}

void TImpedance1::SetLeftAmplitude()
{
    // The tone is played in the output's format: its full scale, not the
    // capture's, sets the amplitudes.
    const extended full = OutputFullScale();
    // One eighth of full scale per range step: 4095 for 16 bits, so Reference = 2 plays the left
    // channel with 3 * 4095 = 12285, and the largest choice, 5, reaches 24570. The right channel,
    // which carries the test tone, gets 32439.
    LeftAmplitudeStep = TruncSat<std::int32_t>(full * 0.125L);
    LeftAmplitude = (Clamp(ZrlcData.Reference, 0, 5) + 1) * LeftAmplitudeStep;
    RightAmplitude = TruncSat<std::int32_t>(full * 0.99L);
}

void TImpedance1::LoadSettings()
{
    // While this is set, the handlers set off below leave the stored type, units, mode and
    // "Circuit" choice alone; otherwise filling the controls could overwrite the record they are
    // being filled from.
    loading_ = true;
    Running = false;
    MainText = NoReadingText;
    RightAmplitude = TruncSat<std::int32_t>(OutputFullScale() * 0.99L);

    auto fill = [](TComboBox* list, std::initializer_list<const char*> items, int index) {
        list->Items()->Clear();
        for (const char* item : items)
            list->Items()->Add(item);
        list->SetItemIndex(Clamp(index, 0, 2));
    };
    fill(Units, {"Ohm", "KOhm", "MOhm"}, ZrlcData.Units);
    fill(UnitsC, {"pF", "nF", "µF"}, ZrlcData.UnitsC);
    fill(UnitsL, {"µH", "mH", "H"}, ZrlcData.UnitsL);
    UnitsChange(Units);
    UnitsCChange(UnitsC);
    UnitsLChange(UnitsL);

    ConfirmReference();

    // A stored range beyond the lists' five positions reaches the sixth
    // resistor with no list selection.
    ZrlcData.Reference = Clamp(ZrlcData.Reference, 0, 5);
    FillRangeList(Clamp(ZrlcData.Type, 0, 4));
    ComboBox1->SetItemIndex(ZrlcData.Reference < 5 ? ZrlcData.Reference : -1);
    if (ZrlcData.Frequency >= 0 && ZrlcData.Frequency < ComboBox2->Items()->Count())
        ComboBox2->SetItemIndex(ZrlcData.Frequency);
    Measure->SetItemIndex(Clamp(ZrlcData.AutoManual, 0, 1));
    Type->SetItemIndex(Clamp(ZrlcData.Type, 0, 4));
    CA->SetItemIndex(Clamp(ZrlcData.CA, 0, 1));
    easy->SetChecked(ZrlcData.easy != 0);

    ApplyRange(ZrlcData.Reference);
    MeasureClick(Measure);
    TypeClick(Type);
    // The tares are stored in pF and µH; ComputeResults uses these factors to take them to farad
    // and henry.
    TareCFactor = 1e-12L;
    TareLFactor = 1e-6L;
    loading_ = false;
}

void TImpedance1::FillRangeList(int quantity)
{
    const char* const* items = quantity == 2 ? InductanceRanges : quantity == 3 ? CapacitanceRanges : ResistanceRanges;
    const int keep = ComboBox1->ItemIndex();
    ComboBox1->Items()->Clear();
    for (int i = 0; i < 5; ++i)
        ComboBox1->Items()->Add(items[i]);
    ComboBox1->SetItemIndex(keep);
}

void TImpedance1::RecomputeDecimals()
{
    // The span is scaled first, so the decimals follow the display unit: with a maximum sample of
    // 32767 row 0 needs 3 decimals in Ohm and 6 in KOhm. RangeMin and RangeMax stay in ohm.
    const int k = Clamp(ZrlcData.Reference, 0, 5);
    ResistanceDecimals =
        DigitsForSpan(ResistanceSpans[k].lo * ResistanceScale, ResistanceSpans[k].hi * ResistanceScale, MaxSampleValue);
    CapacitanceDecimals = DigitsForSpan(CapacitanceSpans[k].lo * CapacitanceScale,
                                        CapacitanceSpans[k].hi * CapacitanceScale, MaxSampleValue);
    InductanceDecimals = DigitsForSpan(InductanceSpans[k].lo * InductanceScale,
                                       InductanceSpans[k].hi * InductanceScale, MaxSampleValue);
    PhaseDecimals = DigitsForSpan(-180, 180, MaxSampleValue);
    RangeMin = ResistanceSpans[k].lo;
    RangeMax = ResistanceSpans[k].hi;
}

// Makes one reference resistor current. An index outside 0 to 5, such as -1 for a list without
// selection, changes nothing. pu holds percent, so 1 becomes a tolerance of 0.01. The resistance
// in use is read back from the edit, hence with the two decimals written there, and confirming it
// last also gives the edit its normal colour.
void TImpedance1::ApplyRange(int index)
{
    if (index < 0 || index > 5)
        return;
    Edit1->SetText(FloatToStrF(ZrlcData.p[index], ffFixed, 15, 2));
    ReferenceTolerance = ZrlcData.pu[index] * 0.01L;
    ZrlcData.Reference = index;
    RecomputeDecimals();
    ConfirmReference();
}

void TImpedance1::ConfirmReference(bool warn)
{
    // A negative return means the text was not accepted: the previous resistance stays in use and
    // the edit keeps its colour, silver after a change, as the sign of an unconfirmed entry.
    const extended value = TextToFloatChecked(Edit1->Text(), 10000, 0, 1e8, warn, MainHandle());
    if (value >= 0) {
        ReferenceResistance = value;
        Edit1->SetColor(clWindow);
    }
}

void TImpedance1::Edit1KeyPress(TObject*, char& Key)
{
    KeyFilterFloat(Key);
    if (Key == 13)
        ConfirmReference(true);
}

void TImpedance1::Edit1Change(TObject*) { Edit1->SetColor(clSilver); }

// One unit list: the index into the record, the unit text and its scale.
static void ChooseUnit(const TComboBox* list, std::int32_t& stored, String& unit, extended& scale,
                       const decltype(ResistanceUnits)& table)
{
    const int i = Clamp(list->ItemIndex(), 0, 2);
    stored = i;
    unit = table[i].text;
    scale = table[i].scale;
}

void TImpedance1::UnitsChange(TObject*)
{
    ChooseUnit(Units, loading_ ? scratch_ : ZrlcData.Units, ResistanceUnit, ResistanceScale, ResistanceUnits);
    RecomputeDecimals();
}

void TImpedance1::UnitsCChange(TObject*)
{
    ChooseUnit(UnitsC, loading_ ? scratch_ : ZrlcData.UnitsC, CapacitanceUnit, CapacitanceScale, CapacitanceUnits);
    RecomputeDecimals();
}

void TImpedance1::UnitsLChange(TObject*)
{
    ChooseUnit(UnitsL, loading_ ? scratch_ : ZrlcData.UnitsL, InductanceUnit, InductanceScale, InductanceUnits);
    RecomputeDecimals();
}

// Follows a change of the quantity with range texts, labels, unit, tare and Zero button. The
// statistics start over, since their minimum, maximum and U belong to one selected quantity.
// LoadSettings and SelectQuantity also call it directly when the index itself has not changed.
void TImpedance1::TypeClick(TObject*)
{
    const int type = Clamp(Type->ItemIndex(), 0, 4);
    FillRangeList(type);
    CapLabel->SetCaption(type == 2 ? "Q-factor" : "Capacitance");
    IndLabel->SetCaption(type == 3 ? (Q1->Checked() ? "Q-factor" : "D-factor") : "Inductance");
    ZrlcData.UcUnit = type == 2 ? InductanceUnit : type == 3 ? CapacitanceUnit : ResistanceUnit;
    Panel1->SetFontSize(type == 4 ? 12 : 24);
    // With Cal ticked Button2 belongs to the channel calibration, so the tare must not replace its
    // caption.
    if (!Cal->Checked())
        Button2->SetCaption(TareStored(ZrlcData, type) ? "Reset" : "Zero");
    ShowTare();
    UpdateZeroButton();
    Statistics.Reset();
    if (!loading_)
        ZrlcData.Type = type;
}

void TImpedance1::ShowTare()
{
    const int type = Clamp(Type->ItemIndex(), 0, 4);
    String text = "0";
    if (Setting)
        if (TEdit* edit = dynamic_cast<TEdit*>(Setting->FindComponent(TareEditName(type))))
            text = edit->Text();
    Label9->SetCaption(ShowTareText(type, text));
}

void TImpedance1::ComboBox1Change(TObject*)
{
    const int index = ComboBox1->ItemIndex();
    ApplyRange(index);
    // The left amplitude depends on the range, so a sounding tone is stopped here and started
    // again with the new one.
    const bool ran = ToneOn;
    if (ToneOn && StopTone())
        ToneOn = false;
    LeftAmplitude = (Clamp(index, 0, 5) + 1) * LeftAmplitudeStep;
    if (ran)
        ToneOn = StartTone();
    UpdateZeroButton();
}

void TImpedance1::MarkTunedFrequency()
{
    const bool tuned = Form1 && IsTunedPair(Form1->SamplingRate, Form1->BufferPoints);
    Label1->SetFontColor(tuned ? clGreen : clBlack);
}

void TImpedance1::FillFrequencyList(const std::vector<String>& texts)
{
    // The old text is read before Clear. The selection then moves to the first new entry that is
    // not below it, or else to the last: 1000 goes to 1010 in a list with 990 and 1010. The search
    // needs the texts in ascending order. An empty list gives index -1, which the range check
    // below keeps from being selected.
    const String old = ComboBox2->Text();
    ComboBox2->Items()->BeginUpdate();
    ComboBox2->Items()->Clear();
    for (const String& t : texts)
        ComboBox2->Items()->Add(t);
    ComboBox2->Items()->EndUpdate();
    extended before = 0;
    if (!old.empty() && TryStrToFloat(old, before)) {
        int k = int(texts.size()) - 1;
        for (int i = 0; i < int(texts.size()); ++i) {
            extended v = 0;
            if (TryStrToFloat(texts[std::size_t(i)], v) && v >= before) {
                k = i;
                break;
            }
        }
        ZrlcData.Frequency = k;
    }
    if (ZrlcData.Frequency >= 0 && ZrlcData.Frequency < int(texts.size()))
        ComboBox2->SetItemIndex(ZrlcData.Frequency);
    // The list follows every new rate or size: so does the tuned mark.
    MarkTunedFrequency();
    if (Visible())
        ComboBox2Change(ComboBox2);
}

void TImpedance1::ComboBox2Change(TObject*)
{
    const int k = ComboBox2->ItemIndex();
    if (k < 0)
        return;
    ZrlcData.Frequency = k;
    TestFrequency = TestFrequencyOf(k);
    TuneInputFilters();
    HalfTestFrequency = TestFrequency / 2;
    Edit5->SetText(FloatToStrF(HalfTestFrequency, ffFixed, 18, 2));
    // A tone thread gets the new frequency at once. With loop playback nothing is changed here, as
    // StartTone hands over the frequency when the loop begins.
    if (Tone && !(Setting && Setting->LOOPsingen->Checked()))
        Tone->SetRightFrequency(TestFrequency);
}

// ------------------------------------------------------------- input chain

void TImpedance1::SaveInputSettings()
{
    // Remembers what ConfigureInputs is about to replace, so it must run first;
    // RestoreInputSettings puts these values back on closing.
    if (Setting) {
        ZrlcData.SavedCutoff1A = Setting->Edit3->Text();
        ZrlcData.SavedCutoff1B = Setting->Edit5->Text();
        ZrlcData.SavedFilterA = Setting->FiltA->ItemIndex();
        ZrlcData.SavedFilterB = Setting->FiltB->ItemIndex();
        ZrlcData.SavedWindow = Setting->ComboBox5->ItemIndex();
    }
    if (Form1)
        ZrlcData.SavedChannels = Form1->Channels->ItemIndex();
}

// Sets the main and settings windows up for measuring: both channels on and the same filter type
// in both paths, tuned to the test frequency. The handlers are called by hand after the controls
// are set, and the channel controls are disabled so that the choice holds while the meter is open.
void TImpedance1::ConfigureInputs()
{
    if (Form1) {
        Form1->Channels->SetItemIndex(ChannelsAandB);
        Form1->ChannelsChange(Form1->Channels);
        Form1->Channels->SetEnabled(false);
    }
    if (!Setting)
        return;
    Setting->Channels->SetEnabled(false);
    Setting->FiltA->SetItemIndex(InvertedNotch);
    Setting->FiltB->SetItemIndex(InvertedNotch);
    TuneInputFilters();
    Setting->ComboBox5->SetItemIndex(0);
    Setting->ComboBox5Change(Setting->ComboBox5);
    if (Form1) {
        Form1->Button5Click(Form1->Button5);
        Form1->Button6Click(Form1->Button6);
    }
    Setting->TrackBar15->SetPosition(Setting->TrackBar15->Min());
    Setting->TrackBar15Change(Setting->TrackBar15);
}

void TImpedance1::TuneInputFilters()
{
    // Both paths get the same frequency; filters tuned differently would shift the two channels
    // against each other and falsify ratio and phase.
    if (!Setting)
        return;
    const String text = FloatToStrF(TestFrequency, ffFixed, 18, 2);
    Setting->Edit3->SetText(text);
    Setting->Edit5->SetText(text);
    Setting->Button8Click(Setting->Button8);
    Setting->Button9Click(Setting->Button9);
}

void TImpedance1::RestoreInputSettings()
{
    if (Setting) {
        Setting->Edit3->SetText(ZrlcData.SavedCutoff1A);
        Setting->Edit5->SetText(ZrlcData.SavedCutoff1B);
        Setting->Button8Click(Setting->Button8);
        Setting->Button9Click(Setting->Button9);
        Setting->FiltA->SetItemIndex(ZrlcData.SavedFilterA);
        Setting->FiltB->SetItemIndex(ZrlcData.SavedFilterB);
        Setting->ComboBox5->SetItemIndex(ZrlcData.SavedWindow);
        Setting->ComboBox5Change(Setting->ComboBox5);
        Setting->Channels->SetEnabled(true);
    }
    if (Form1) {
        Form1->Channels->SetEnabled(true);
        Form1->Channels->SetItemIndex(ZrlcData.SavedChannels);
        Form1->ChannelsChange(Form1->Channels);
    }
}

void TImpedance1::FormShow(TObject*)
{
    const int k = ComboBox2->ItemIndex();
    if (k >= 0)
        TestFrequency = TestFrequencyOf(k);
    MarkTunedFrequency();
    // Set before RestartGenerator, which creates no tone thread for a window that is not shown.
    Shown = true;
    if (ToneThreadWanted())
        RestartGenerator();
    SaveInputSettings();
    ConfigureInputs();
    if (GenFun && GenFun->TrackBar7->Enabled()) {
        GenFun->TrackBar7->SetPosition(GenFun->TrackBar7->Min());
        GenFun->TrackBar7Change(GenFun->TrackBar7);
    }
}

void TImpedance1::FormClose(TObject*, TCloseAction&)
{
    // Only a shown window has taken the input chain over (the program's
    // end closes every window).
    if (!Shown)
        return;
    Shown = false;
    // Stopping comes before the tone is deleted and the inputs are restored, because
    // StopMeasurement still fades the tone out.
    if (Button1->Caption() == "Stop")
        Button1Click(Button1);
    if (Form1 && Form1->IMD->Checked())
        Form1->IMD->SetChecked(false);
    if (HC->Checked())
        HC->SetChecked(false);
    if (ToneThreadWanted() && Tone) {
        delete Tone;  // terminates, waits for the last buffer's fade
        Tone = nullptr;
        ToneOn = false;
    }
    RestoreInputSettings();
}

// ===================================================================== cycle

bool TImpedance1::ToneThreadWanted() const { return !(Setting && Setting->LOOPsingen->Checked()); }

// Starts the tone from one of two sources: a loop played by GenFun or the meter's own thread. The
// right channel carries the test tone. In the thread AutoRange sets the left one: mode 1 uses 1000
// Hz, mode 2 amplitude 0, mode 0 frequency 0, and a value outside 0 to 2 counts as 0. Returns
// false when the source is missing or refuses; callers keep the answer in ToneOn.
bool TImpedance1::StartTone()
{
    const int mode = ZrlcData.AutoRange >= 0 && ZrlcData.AutoRange <= 2 ? ZrlcData.AutoRange : 0;
    if (!ToneThreadWanted()) {
        if (!GenFun)
            return false;
        LoopBuffer* buffer = GenFun->StartLoopSignal(ToneBuffer, &LoopHandle, mode, std::uint32_t(RightAmplitude),
                                                     std::uint32_t(LeftAmplitude), 1000.0, double(TestFrequency));
        ToneBuffer = buffer;
        return buffer != nullptr;
    }
    if (!Tone)
        RestartGenerator();
    if (!Tone || Tone->Failed())
        return false;
    const std::int32_t left = mode == 2 ? 0 : LeftAmplitude;
    const extended leftFrequency = mode == 1 ? 1000.0L : 0.0L;
    Tone->SetAmplitudes(left, RightAmplitude);
    Tone->SetLeftFrequency(leftFrequency);
    Tone->SetRightFrequency(TestFrequency);
    if (Tone->Suspended()) {
        // The first buffers are queued here, so a device that refuses them
        // fails the start instead of leaving a silent measurement.
        if (!Tone->Prime())
            return false;
        Tone->Resume();
    }
    return true;
}

// The caller clears ToneOn on success; it is not done here. In thread mode the stop succeeds even
// without a thread. In loop mode LoopHandle is dropped only after a successful stop.
bool TImpedance1::StopTone()
{
    if (!ToneThreadWanted()) {
        if (!GenFun)
            return false;
        const bool stopped = GenFun->StopLoopPlayback(LoopHandle, ToneBuffer);
        ToneBuffer = nullptr;
        if (stopped)
            LoopHandle = nullptr;
        return stopped;
    }
    // The thread fades to silence and keeps its device for the next start.
    if (Tone)
        Tone->FadeOut();
    return true;
}

void TImpedance1::RestartGenerator()
{
    // The thread is given its format, buffers and output device at construction, so a change of
    // these needs a new one. Amplitudes and the left frequency follow in StartTone.
    if (Tone) {
        delete Tone;
        Tone = nullptr;
        ToneOn = false;
    }
    if (Setting)
        ZrlcData.LOOPsingen = Setting->LOOPsingen->Checked();
    // The tone thread lives while the window is shown.
    if (!ToneThreadWanted() || !Shown)
        return;
    const int k = ComboBox2->ItemIndex();
    if (k >= 0)
        TestFrequency = TestFrequencyOf(k);
    const TGENDATA& d = DatiGeneratore;
    Tone = new SinGen(d.BitPerS, d.FreqCampGen, BufferCountForIndex(d.NumOfBuff), d.BuffSamples,
                      Form1 ? Form1->OutputDevice : 0, 0, TestFrequency, 0, 0);
}

void TImpedance1::UpdateZeroButton()
{
    // With Cal ticked the button serves the calibration and is free. Otherwise a tare can be taken
    // only while measuring and in one range, the one for the smallest values: the fifth entry for
    // the capacitance, the first for the other quantities.
    bool enabled;
    if (Cal->Checked())
        enabled = true;
    else if (Button1->Caption() == "Measure")
        enabled = false;
    else
        enabled = Type->ItemIndex() == 3 ? ComboBox1->ItemIndex() == 4 : ComboBox1->ItemIndex() == 0;
    Button2->SetEnabled(enabled);
}

void TImpedance1::ReleaseFilters()
{
    // Freeing the filters also switches the block steps off, since both test HilbertV. VoltageCopy
    // and VoltageQuadrature point into its buffers and must not be read afterwards.
    HilbertV.reset();
    HilbertI.reset();
}

// Toggles the measurement, with the caption as the state. The start goes through locks, frequency,
// filters, calibration and tone before it sets Running, so that the first block finds them ready.
// The caption changes early because UpdateZeroButton reads it. Without GenFun the start returns
// with nothing changed.
void TImpedance1::Button1Click(TObject*)
{
    if (Button1->Caption() != "Measure") {
        StopMeasurement();
        return;
    }
    if (!GenFun)
        return;
    ZrlcData.SettleCount = 0;
    Statistics.Reset();
    if (Setting) {
        Setting->AutoBias->SetEnabled(false);
        Setting->LOOPsingen->SetEnabled(false);
    }
    SettleBlocks = ToneThreadWanted() ? 10 : 15;
    if (CaptMan->Checked()) {
        ViewCapt->SetEnabled(false);
        ViewCapt->SetCaption("Add point");
        Capt->SetVisible(true);
        CA->SetItemIndex(1);
    } else {
        ViewCapt->SetEnabled(false);
        Capt->SetVisible(CaptureOn);
    }
    easy->SetEnabled(false);
    MainText = NoReadingText;
    Button1->SetCaption("Stop");
    Cal->SetEnabled(true);

    const int k = std::max(ComboBox2->ItemIndex(), 0);
    ZrlcData.Frequency = k;
    TestFrequency = TestFrequencyOf(k);
    if (Filter->Checked())
        TuneInputFilters();
    const std::int32_t rate = Form1 ? Form1->SamplingRate : 0;
    const std::int32_t points = Form1 ? Form1->BufferPoints : 0;
    // Samples per period, cut to a whole number: 40960 / 1000 gives 40. A frequency of 0 gives 0
    // instead of a division by zero.
    const std::int32_t period = TestFrequency > 0 ? TruncSat<std::int32_t>(rate / TestFrequency) : 0;
    HilbertV = std::make_unique<THilbert>(period, points);
    HilbertI = std::make_unique<THilbert>(period, points);

    MeanClick(Mean);
    ConfirmReference();
    UpdateZeroButton();
    if (ZrlcData.AutoBias) {
        BeginAutoCalibration();
    } else {
        ZrlcData.AutoBiasRunning = false;
        Panel4->SetEnabled(true);
        Button3->SetEnabled(true);
        TrackBar1->SetEnabled(true);
        ComboBox1->SetEnabled(true);
    }
    Panel1->SetCaption(NoReadingText);
    // The output format may have changed since the last start.
    SetLeftAmplitude();
    ToneOn = StartTone();
    // A tone that fails undoes the start: caption, list, filters and locks go back before Running
    // has been set. Button4Click recognises this case by the caption "Measure".
    if (!ToneOn) {
        Panel1->SetCaption(NoReadingText);
        MessageBoxW(Handle(), "Error. Check device settings.", "Korvelle", MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
        StopTone();
        ComboBox2->SetEnabled(true);
        Button1->SetCaption("Measure");
        Button1->SetEnabled(true);
        // Nothing is measured without a tone.
        ReleaseFilters();
        UnlockAfterStop();
        return;
    }
    ComboBox2->SetEnabled(false);
    if (Form1 && !Form1->Capturing) {
        Form1->StartCapture(false);
        if (k < ComboBox2->Items()->Count())
            ComboBox2->SetItemIndex(k);
    }
    Running = true;
    ZrlcData.SettleCount = SettleBlocks;
    // PrepareBlock finds this set with the first block, restarts the averaging of both engines and
    // clears it.
    FreshAverages = true;
}

void TImpedance1::BeginAutoCalibration()
{
    // Runs at the start of a measurement, before a calibrating sweep and after each finished
    // frequency of it. The automatic level is switched on along with the calibration; when it
    // ends, UpdateLevelLed reports that through LevelSettled.
    StartBiasCalibration(ZrlcData, Bias, ZrlcData);
    Message->SetFontColor(kCalibratingColour);
    Message->SetCaption(kCalibratingMessage);
    AutoLevelOn = true;
    Button3->SetCaption("Stop");
}

void TImpedance1::UnlockAfterStop()
{
    if (Setting) {
        Setting->AutoBias->SetEnabled(true);
        Setting->LOOPsingen->SetEnabled(true);
    }
    easy->SetEnabled(true);
    Cal->SetEnabled(false);
}

void TImpedance1::StopMeasurement()
{
    // Cancels what still waits for a later moment: the sweep, the deferred capture and the
    // question about the part. Running goes false before tone and filters are taken away, and the
    // frequency index returns to the list's choice, from which a sweep may have moved it.
    ZrlcData.SettleCount = 0;
    CaptureOn = false;
    ZrlcData.SweepCalibrating = false;
    ZrlcData.CaptureAfterBias = false;
    AwaitingPart = false;
    Panel1->SetCaption(NoReadingText);
    ZrlcData.Frequency = std::max(ComboBox2->ItemIndex(), 0);
    CaptMan->SetEnabled(true);
    Mean->SetChecked(false);
    Mean->SetEnabled(false);
    if (Setting) {
        Setting->AutoBias->SetEnabled(true);
        Setting->LOOPsingen->SetEnabled(true);
    }
    Panel4->SetEnabled(true);
    Button3->SetEnabled(true);
    TrackBar1->SetEnabled(true);
    ComboBox1->SetEnabled(true);
    Button4->SetEnabled(!CaptMan->Checked());
    if (ZrlcData.AutoBias) {
        Message->SetFontColor(clBlack);
        Message->SetCaption(ConnectText);
        LED->SetVisible(true);
    }
    easy->SetEnabled(true);
    Running = false;
    if (CaptMan->Checked())
        ViewCapt->SetCaption("View capt.");
    CA->SetEnabled(true);
    Capt->SetVisible(false);
    LED->SetColor(clBlack);
    Button1->SetCaption("Measure");
    UpdateZeroButton();
    Cal->SetEnabled(false);
    if (ToneOn && StopTone())
        ToneOn = false;
    ComboBox2->SetEnabled(true);
    ReleaseFilters();
    // What was captured stays viewable after the stop.
    if (CaptureMain.Count > 0)
        ViewCapt->SetEnabled(true);
}

void TImpedance1::StopIfRunning()
{
    if (Button1->Caption() == "Stop")
        Button1Click(Button1);
}

void TImpedance1::EndOfMeasure()
{
    // Without Loop a single processed block is the whole measurement, so tone, filters and Running
    // go off here. The panel text is chosen afterwards because it is needed in both cases.
    if (!Loop->Checked()) {
        if (ToneOn && StopTone())
            ToneOn = false;
        LED->SetColor(clBlack);
        ComboBox2->SetEnabled(true);
        Button1->SetCaption("Measure");
        ReleaseFilters();
        Running = false;
    }
    if (ZrlcData.SweepCalibrating)
        Panel1->SetCaption(" Sweep calibration... ");
    else if (ZrlcData.AutoBias && !CalibrationStored(ZrlcData))
        Panel1->SetCaption(CalibratingText);
    else
        Panel1->SetCaption(MainText);
}

// ============================================================ block preparation

void TImpedance1::PrepareBlock(Fft* engineA, Fft* engineB)
{
    if (OnBlock)
        OnBlock("PrepareBlock");
    if (!HilbertV || !engineA || !engineB)
        return;
    Running = false;
    const bool swap = Setting && Setting->Swap->Checked();
    Fft* voltage = swap ? engineB : engineA;
    Fft* source = swap ? engineA : engineB;
    VoltageEngine = voltage;
    CurrentEngine = source;
    // These point into the engines' own blocks. Writing CurrentSamples[i] in the loop below
    // therefore changes the engine's data, which SolveLms later reads as the current.
    VoltageSamples = voltage->TimeBlock;
    CurrentSamples = source->TimeBlock;
    std::int32_t* voltageInts = voltage->IntBlock;
    std::int32_t* sourceInts = source->IntBlock;
    VoltageMax = VoltageMin = SourceMax = SourceMin = 0;
    if (FreshAverages) {
        // The averaged bins hold only this measurement's blocks, not those
        // of whatever was connected (or silent) before the start.
        voltage->RestartAveraging();
        source->RestartAveraging();
        FreshAverages = false;
    }

    const std::int32_t n = Form1 ? std::min(Form1->BufferPoints, voltage->FrameLength) : voltage->FrameLength;
    const extended rate = Form1 ? extended(Form1->SamplingRate) : extended(voltage->SampleRate);
    HilbertV->Filter(VoltageSamples, n, ZrlcData.Frequency, rate, 2.0L);
    VoltageCopy = HilbertV->InputCopy.data();
    VoltageQuadrature = HilbertV->Output.data();

    // The calibration turns the voltage by phi and scales it by g, mixing the filter's input copy
    // with its 90-degree output: phi = 0 and g = 1 return the copy, phi = 90 the quadrature.
    const extended phi = ZrlcData.CalibrationPhase * 2 * Pi / 360;
    const extended g = ZrlcData.CalibrationBalance;
    const extended cphi = std::cos(phi), sphi = std::sin(phi);
    const bool biasMode = IsCalibrationBlock(Cal->Checked(), ZrlcData);
    const bool useCorrection = Button2->Caption() == "Reset";

    std::int64_t qMax = 0, qMin = 0, pMax = 0, pMin = 0;            // all samples (balance)
    std::int64_t lqMax = 0, lqMin = 0, liMax = 0, liMin = 0;        // i > 100 (levels)
    for (std::int32_t i = 0; i < n; ++i) {
        std::int64_t q = TruncSat<std::int64_t>((cphi * VoltageCopy[i] + sphi * VoltageQuadrature[i]) * g);
        if (biasMode) {
            // Until Button2 shows "Reset" the balance is measured on the raw voltage, since a
            // correction would alter the very difference that is to be found.
            if (!useCorrection)
                q = TruncSat<std::int64_t>(VoltageSamples[i]);
            const std::int64_t p = TruncSat<std::int64_t>(CurrentSamples[i]);
            qMax = std::max(qMax, q);
            qMin = std::min(qMin, q);
            pMax = std::max(pMax, p);
            pMin = std::min(pMin, p);
            sourceInts[i] = static_cast<std::int32_t>(std::clamp<std::int64_t>(p, INT32_MIN, INT32_MAX));
            voltageInts[i] = static_cast<std::int32_t>(std::clamp<std::int64_t>(q, INT32_MIN, INT32_MAX));
            source->PutSample(i, extended(p));
            voltage->PutSample(i, extended(q));
            // The level extremes leave out samples 0 to 100, while the balance extremes above take
            // in the whole block.
            if (i > 100) {
                VoltageMax = std::max<std::int32_t>(VoltageMax, std::int32_t(q));
                VoltageMin = std::min<std::int32_t>(VoltageMin, std::int32_t(q));
                SourceMax = std::max<std::int32_t>(SourceMax, std::int32_t(p));
                SourceMin = std::min<std::int32_t>(SourceMin, std::int32_t(p));
                lqMax = std::max(lqMax, q);
                lqMin = std::min(lqMin, q);
                liMax = std::max(liMax, p - q);
                liMin = std::min(liMin, p - q);
            }
        } else {
            if (i > 100) {
                // Read before the subtraction below overwrites the sample, so SourceMax and
                // SourceMin describe the source itself.
                const auto p = TruncSat<std::int32_t>(CurrentSamples[i]);
                VoltageMax = std::max<std::int32_t>(VoltageMax, std::int32_t(q));
                VoltageMin = std::min<std::int32_t>(VoltageMin, std::int32_t(q));
                SourceMax = std::max(SourceMax, p);
                SourceMin = std::min(SourceMin, p);
            }
            // The source voltage less the part's voltage is the drop across the reference
            // resistor, a measure of the current. Both solvers rely on this: |Z| is the ratio of
            // part voltage to this drop, times the reference resistance. The calibration branch
            // leaves out the subtraction because it compares the two channels directly.
            CurrentSamples[i] = CurrentSamples[i] - extended(q);
            const auto current = TruncSat<std::int32_t>(CurrentSamples[i]);
            sourceInts[i] = current;
            voltage->PutSample(i, extended(q));
            source->PutSample(i, CurrentSamples[i]);
            if (i > 100) {
                lqMax = std::max(lqMax, q);
                lqMin = std::min(lqMin, q);
                liMax = std::max<std::int64_t>(liMax, current);
                liMin = std::min<std::int64_t>(liMin, current);
            }
        }
    }
    VoltageLevel = extended(std::llabs(lqMax - lqMin));
    CurrentLevel = extended(std::llabs(liMax - liMin));
    UpdateLevelLed();

    if (biasMode) {
        // The balance is the ratio of the two peak-to-peak values: 20000 on the source and 19000
        // on the voltage give about 1.0526, the factor that lifts the voltage to the source. A
        // flat voltage divides by 1 instead of 0.
        const extended d = qMax - qMin != 0 ? extended(qMax - qMin) : 1.0L;
        MeasuredBalance = extended(pMax - pMin) / d;
        if (!(ZrlcData.AutoBiasRunning && ZrlcData.LevelSettled))
            Label10->SetCaption(BiasPreparationText(Bias, MeasuredBalance));
        // The returned value tells which kind of calibration has just ended. Automatic and manual
        // ends show the values in the settings window; the end of one sweep frequency goes to
        // SweepCalibrationStep, which may set AwaitingPart and so keep Running false below.
        const BiasEnd end = BiasBalanceStep(ZrlcData, Bias, ZrlcData, MeasuredBalance);
        if (end == BiasEnd::Automatic) {
            Message->SetFontColor(TColor(kConnectColour));
            Message->SetCaption(kConnectMessage);
            if (CaptMan->Checked())
                ViewCapt->SetEnabled(true);
        }
        if (end == BiasEnd::Automatic || end == BiasEnd::Manual)
            ShowCalibrationInSettings();
        if (end == BiasEnd::Manual)
            Button2->SetCaption("Reset");
        if (end == BiasEnd::Sweep)
            SweepCalibrationStep();
        // Picks up the capture that Button4Click put off until the calibration was done; clearing
        // the flag makes it start once.
        if (end == BiasEnd::Automatic && ZrlcData.CaptureAfterBias) {
            ZrlcData.CaptureAfterBias = false;
            CaptureOn = true;
            CaptureClick();
        }
    }
    Impedance = ImpedanceRaw = PhaseRaw = 0;
    // Waiting for the answer about the part pauses the meter.
    Running = !AwaitingPart;
}

void TImpedance1::UpdateLevelLed()
{
    VoltagePeakToPeak = std::abs(extended(VoltageMax) - VoltageMin);
    SourcePeakToPeak = std::abs(extended(SourceMax) - SourceMin);
    const extended reference = CurrentEngine ? CurrentEngine->ReferenceDb : 20 * std::log10(MaxSampleValue);
    // The louder channel decides. A peak-to-peak value is held here against a reference for a
    // single peak: with the fallback reference a full swing reads about +6 dB, and the -1 dB mark
    // is a peak-to-peak value of 0.89 times MaxSampleValue.
    const extended m =
        std::max(PeakToPeakDb(VoltagePeakToPeak, reference), PeakToPeakDb(SourcePeakToPeak, reference));
    enum { Loud, Right, Quiet } band = m > -1 ? Loud : m > -1.5L ? Right : Quiet;
    LED->SetColor(LevelLedColour(m));
    if (!AutoLevelOn || !Form1)
        return;
    // The distance from -1 dB sets the size of the step: m = 2.5 gives h = 3.5 and lowers the
    // volume by 1000, m = -6 gives h = 5 and raises it by 2000. One call takes one step, so the
    // level nears the green band over several blocks.
    const extended h = std::abs(m + 1);
    auto endAutoLevel = [this] {
        AutoLevelOn = false;
        // The level search was part of a calibration; this tells it that the search is over, also
        // when it ended at a limit of the slider.
        if (ZrlcData.AutoBiasRunning)
            ZrlcData.LevelSettled = true;
        Button3->SetCaption("Auto");
    };
    const extended volume = Form1->GetOutputVolume();
    if (band == Loud) {
        const int step = h >= 4 ? 2000 : h >= 3 ? 1000 : h > 2.1L ? 655 : 100;
        Form1->SetMasterOutputLevel(double(std::max<extended>(volume - step, 0)));
        // Position 100 is the slider's lower end, level 0, and position 0 its top. At either limit
        // the search ends, since the volume has no room left in that direction.
        if (TrackBar1->Position() >= 100) {
            TrackBar1->SetPosition(100);
            endAutoLevel();
        }
    } else if (band == Quiet) {
        const int step = h >= 8 ? 4000 : h >= 3.5L ? 2000 : h > 1 ? 1000 : 100;
        if (TrackBar1->Position() == 0)
            endAutoLevel();
        else
            Form1->SetMasterOutputLevel(double(volume + step));
    } else {
        endAutoLevel();
    }
}

// ================================================================== evaluation

void TImpedance1::SolveFourier()
{
    const std::int32_t j = ZrlcData.Frequency + 1;
    CurrentLevel = MeasuredMagnitude(*CurrentEngine, j);
    VoltageLevel = MeasuredMagnitude(*VoltageEngine, j);
    if (CurrentLevel == 0) {
        ImpedanceRaw = Unknown;
    } else {
        // A voltage of 2000 over a current of 1000 with a 100 ohm reference is 200 ohm; with a
        // tolerance of 0.01 the deviation is 2 * 2 * 100 * 0.01 = 4 ohm.
        const extended ratio = VoltageLevel / CurrentLevel;
        ReferenceDeviation = 2 * ratio * ReferenceResistance * ReferenceTolerance;
        ImpedanceRaw = ratio * ReferenceResistance;
    }
    // The phase of Z is the voltage's phase minus the current's. It may lie outside -180 to 180,
    // which does not matter to sine and cosine; ProcessBlock wraps it later.
    PhaseRaw = BinPhase(*VoltageEngine, j) - BinPhase(*CurrentEngine, j);
    const extended rad = PhaseRaw * Pi / 180;
    Resistance = ImpedanceRaw * std::cos(rad);
    Reactance = ImpedanceRaw * std::sin(rad);
    ReadingValid = true;
    Impedance = ImpedanceRaw;
    // Filled in the order of the store's fields. ProcessBlock reads it back while Hold is ticked,
    // so the values are kept as solved, before the tares.
    HoldStore = {Resistance, Reactance, ImpedanceRaw, Impedance, PhaseRaw, ReferenceDeviation, CurrentLevel,
                 VoltageLevel};
}

void TImpedance1::SolveLms()
{
    if (!HilbertI || !Form1)
        return;
    // The voltage goes in uncorrected with the calibration beside it, because LmsAdapt does the
    // rotation itself; corrected samples would be rotated twice. CurrentSamples already holds the
    // difference formed in PrepareBlock, and the levels stay the peak-to-peak values found there.
    LmsBlock block;
    block.CurrentSamples = CurrentSamples;
    block.VoltageCopy = VoltageCopy;
    block.VoltageQuadrature = VoltageQuadrature;
    block.BufferPoints = Form1->BufferPoints;
    block.Frequency = ZrlcData.Frequency;
    block.SampleRate = Form1->SamplingRate;
    block.CalibrationPhase = ZrlcData.CalibrationPhase;
    block.CalibrationBalance = ZrlcData.CalibrationBalance;
    block.ReferenceResistance = ReferenceResistance;
    block.MaxSampleValue = MaxSampleValue;
    LmsResult r;
    ReadingValid = LmsSolve(*HilbertI, block, Lms, r);
    PhaseRaw = r.Phase;
    Resistance = r.R;
    Reactance = r.X;
    LmsMessage = LmsErrorText(r.ErrorPercent);
    // The evaluation writes over it in the same block unless an automatic
    // calibration runs: there it stands until the calibration ends. With
    // "Bias" checked the calibration's own text keeps the label.
    if (!Cal->Checked())
        Label10->SetCaption(LmsMessage);
    Impedance = ImpedanceRaw = std::sqrt(Resistance * Resistance + Reactance * Reactance);
}

void TImpedance1::ComputeResults()
{
    // Resistance and Impedance arrive with their tares already off; X, L and C lose theirs here.
    // The signs are kept: without tares X = -159.15 ohm at 1000 Hz gives C = 1 µF and a negative
    // L, a positive X the reverse, and ShowValidReading goes by these signs. X = 0 has no
    // capacitance and yields the unknown value.
    const extended w = 2 * Pi * TestFrequency;
    const extended x = Reactance;
    ZrlcData.ResultR = Resistance * ResistanceScale;
    ZrlcData.ResultZ = Impedance * ResistanceScale;
    ZrlcData.ResultX = (x - ZrlcData.TareI) * ResistanceScale;
    ZrlcData.ResultL = (x / w - ZrlcData.TareL * TareLFactor) * InductanceScale;
    ZrlcData.ResultC = x == 0 ? Unknown : (-1 / (w * x) - ZrlcData.TareC * TareCFactor) * CapacitanceScale;
    ZrlcData.ResultPhase = Phase;
}

void TImpedance1::ProcessBlock()
{
    if (OnBlock)
        OnBlock("ProcessBlock");
    if (!HilbertV || !VoltageEngine || !CurrentEngine)
        return;

    // 1. The solution.
    if (Hold->Checked()) {
        // Hold repeats the stored solution, but tares, units and readouts are applied to it afresh
        // below, so changes to them still show.
        Resistance = HoldStore.Resistance;
        Reactance = HoldStore.Reactance;
        ImpedanceRaw = HoldStore.ImpedanceRaw;
        Impedance = HoldStore.Impedance;
        PhaseRaw = HoldStore.PhaseRaw;
        ReferenceDeviation = HoldStore.ReferenceDeviation;
        CurrentLevel = HoldStore.CurrentLevel;
        VoltageLevel = HoldStore.VoltageLevel;
    } else if (Fourier1->Checked()) {
        SolveFourier();
    } else {
        SolveLms();
    }

    // 2. The channel calibration's phase step.
    const bool biasMode = IsCalibrationBlock(Cal->Checked(), ZrlcData);
    if (biasMode) {
        bool taken = false;
        const extended wrapped = BiasPhaseStep(ZrlcData, Bias, PhaseRaw, taken);
        if (taken)
            ShowCalibrationInSettings();
        if (!(ZrlcData.AutoBiasRunning && ZrlcData.LevelSettled))
            Label10->SetCaption(BiasEvaluationText(Bias, Label10->Caption(), wrapped));
    } else {
        Label10->SetCaption(".........");
        Bias.BiasPhaseTaken = false;
    }

    // 3. Tares and the phase into -180 .. 180.
    Impedance -= ZrlcData.TareZ;
    // The tares come off values that were solved or reloaded from the store for this block, so
    // they do not add up from block to block.
    Resistance -= ZrlcData.TareR;
    Phase = WrapPhase(PhaseRaw);

    // 4. Levels in percent of the full range and the validity.
    VoltageLevel = VoltageLevel / (2 * MaxSampleValue) * 100;
    CurrentLevel = CurrentLevel / (2 * MaxSampleValue) * 100;
    // A peak-to-peak value of 13107 with a maximum of 32767 is a level of 20 percent. A reading
    // with 1 percent or less on either channel is marked invalid, even if the solver accepted it.
    ReadingValid = ReadingValid && VoltageLevel > 1.0L && CurrentLevel > 1.0L;
    if (HC->Checked() && !ReadingValid && Vect)
        Vect->Draw(Impedance, Resistance, Reactance, Phase, RangeMax, ResistanceScale, ResistanceUnit,
                   ResistanceDecimals, false);
    Calibrated = CalibrationStored(ZrlcData);

    ReadoutInput in;
    in.Valid = ReadingValid;
    in.VoltageLevel = VoltageLevel;
    in.CurrentLevel = CurrentLevel;
    in.Phase = Phase;
    in.AutoQuantity = Measure->ItemIndex() == 0;
    in.Easy = easy->Checked();
    in.Series = Serie->Checked();
    in.Bias = Cal->Checked();

    if (ReadingValid) {
        // 5. A valid reading.
        if (ZrlcData.AutoBias && Calibrated) {
            Message->SetFontColor(DisplayColors[8]);
            String text = "Measuring...";
            if (Mean->Checked())
                text += "(" + IntToStr(TruncSat<int>(Statistics.UncertaintyCount)) + ")";
            Message->SetCaption(text);
            LED->SetVisible(false);
            Mean->SetEnabled(true);
        }
        // The results have to exist before the statistics, which replace them by their running
        // means. The vector display, the Q and D factors and UcValue below therefore use the means
        // while Mean is ticked.
        ComputeResults();
        const int type = Clamp(Type->ItemIndex(), 0, 4);
        if (Mean->Checked() && !Hold->Checked())
            UpdateUncertainty(type);
        if (HC->Checked() && Vect)
            Vect->Draw(ZrlcData.ResultZ, ZrlcData.ResultR, ZrlcData.ResultX, ZrlcData.ResultPhase, RangeMax,
                       ResistanceScale, ResistanceUnit, ResistanceDecimals, true);
        switch (type) {
        case 0:
            ZrlcData.UcValue = ZrlcData.ResultZ;
            ZrlcData.UcDecimals = ResistanceDecimals;
            break;
        case 2:
            ZrlcData.UcValue = ZrlcData.ResultL;
            ZrlcData.UcDecimals = InductanceDecimals;
            if (ZrlcData.ResultR == 0) {
                in.QText = "Infinite";
            } else {
                ZrlcData.ResultQL = std::abs(ZrlcData.ResultX / ZrlcData.ResultR);
                in.QText = FixedText(ZrlcData.ResultQL, 3);
            }
            break;
        case 3: {
            ZrlcData.UcValue = ZrlcData.ResultC;
            ZrlcData.UcDecimals = CapacitanceDecimals;
            const bool q = Q1->Checked();
            IndLabel->SetCaption(q ? "Q-factor" : "D-factor");
            // Q is |X / R| and D its reciprocal: R = 2 and X = -100 give Q = 50 and D = 0.02. A
            // divisor of 0 is caught first and shown as "Infinite".
            const extended divisor = q ? ZrlcData.ResultR : ZrlcData.ResultX;
            if (divisor == 0) {
                in.DQText = "Infinite";
            } else {
                ZrlcData.ResultDQ = q ? std::abs(ZrlcData.ResultX / ZrlcData.ResultR)
                                      : std::abs(ZrlcData.ResultR / ZrlcData.ResultX);
                in.DQText = FixedText(ZrlcData.ResultDQ, 3);
            }
            break;
        }
        default:
            ZrlcData.UcValue = ZrlcData.ResultR;
            ZrlcData.UcDecimals = ResistanceDecimals;
            break;
        }
    } else if (ZrlcData.AutoBias && Calibrated) {
        // A calibrated meter without a valid reading asks for the part. Unticking Mean ends the
        // series, so readings of the next part do not mix with it; ticking it again starts from
        // zero.
        Message->SetFontColor(TColor(0xFF0000));
        Message->SetCaption("Connect DUT.");
        Mean->SetChecked(false);
        Mean->SetEnabled(false);
        LED->SetVisible(true);
    }
    in.Type = Clamp(Type->ItemIndex(), 0, 4);
    // ShowReadouts sets the MainText that EndOfMeasure displays. The capture comes after the
    // readouts because a finished sweep point switches the frequency, and EndOfMeasure comes last
    // because it may stop the meter.
    ShowReadouts(in);
    CaptureStep();
    EndOfMeasure();
}

// ================================================================== readouts

void TImpedance1::SelectQuantity(int type)
{
    // TypeClick has to run in both cases: a new index sets it off, while an unchanged one needs
    // the direct call.
    if (Type->ItemIndex() != type)
        Type->SetItemIndex(type);  // runs TypeClick
    else
        TypeClick(Type);
}

void TImpedance1::ShowValidReading(const ReadoutInput& in)
{
    const String none = NoReadingText;
    const Range& z = ZrlcData;
    bool skipL = false;
    // With C negative or the inductance chosen, the C panel takes the Q text; the L panel takes
    // the D/Q text by the same pattern. ProcessBlock fills QText for type 2 and DQText for type 3.
    // If the C panel ends up with the no-reading text, the L panel gets it too and its own block
    // is skipped, except for type 4.
    if (z.ResultC < 0 || in.Type == 2) {
        C->SetCaption(in.QText);
        if (C->Caption() == none && in.Type != 4) {
            L->SetCaption(none);
            skipL = true;
        }
    } else {
        C->SetCaption(FixedText(z.ResultC, CapacitanceDecimals) + CapacitanceUnit);
    }
    if (!skipL) {
        if (z.ResultL < 0 || in.Type == 3) {
            L->SetCaption(in.DQText);
            if (L->Caption() == none && in.Type != 4)
                C->SetCaption(none);
        } else {
            L->SetCaption(FixedText(z.ResultL, InductanceDecimals) + InductanceUnit);
        }
    }
    RE->SetCaption(FixedText(z.ResultR, ResistanceDecimals) + ResistanceUnit);
    IM->SetCaption("j" + FixedText(z.ResultX, ResistanceDecimals) + ResistanceUnit);
    PHI->SetCaption(FixedText(z.ResultPhase, PhaseDecimals) + " deg");
    ZZ->SetCaption(FixedText(z.ResultZ, ResistanceDecimals) + ResistanceUnit);
}

void TImpedance1::ParallelEquivalent()
{
    const Range& z = ZrlcData;
    if (z.ResultR == 0) {
        RE->SetCaption(UnderRangeText);
        IM->SetCaption(UnderRangeText);
        return;
    }
    // For R = 30 and X = 40 in series q is 1.333, the parallel resistance (1 + 1.778) * 30 = 83.3
    // and the parallel reactance 83.3 / 1.333 = 62.5. The results go into the captions of RE and
    // IM, which ShowReadouts reads right afterwards for the main text.
    const extended q = z.ResultX / z.ResultR;
    const extended rp = (1 + q * q) * z.ResultR;
    RE->SetCaption(FixedText(rp, ResistanceDecimals));
    // A purely resistive part has no parallel reactance.
    IM->SetCaption(q == 0 ? String("Infinite") : "j" + FixedText(rp / q, ResistanceDecimals) + ResistanceUnit);
}

void TImpedance1::ShowReadouts(ReadoutInput in)
{
    if (in.Valid) {
        ShowValidReading(in);
    } else {
        // Almost no current means a very large impedance: over range for Z, R, X and L, under
        // range for C. Almost no voltage means the reverse, and as that test comes second it wins
        // when both are low.
        if (in.CurrentLevel <= 1) {
            C->SetCaption(UnderRangeText);
            for (TPanel* p : {L, RE, IM, ZZ})
                p->SetCaption(OverRangeText);
            PHI->SetCaption(NoReadingText);
        }
        if (in.VoltageLevel <= 1) {
            C->SetCaption(OverRangeText);
            for (TPanel* p : {L, RE, IM, ZZ})
                p->SetCaption(UnderRangeText);
            PHI->SetCaption(NoReadingText);
        }
    }

    auto showImage = [this, &in](TImage* shown) {
        for (TImage* image : {Image1, Image2, Image3, Image4})
            image->SetVisible(image == shown && in.Valid);
    };
    if (in.Bias) {
        MainText = "Zero Bias";
    } else if (in.AutoQuantity) {
        // The phase makes the automatic choice: below -2 degrees the part counts as capacitive,
        // above 2 as inductive, in between as a resistance. SelectQuantity moves the radio group
        // to match, so the next block is evaluated for that quantity.
        if (in.Phase < -2) {
            if (in.Easy) {
                showImage(in.Series ? Image1 : Image4);
                if (!in.Series)
                    ParallelEquivalent();
                MainText = "R=" + RE->Caption() + "  XC=" + IM->Caption();
            } else {
                MainText = C->Caption();
                if (in.Type != 3)
                    SelectQuantity(3);
            }
        } else if (in.Phase > 2) {
            if (in.Easy) {
                showImage(in.Series ? Image2 : Image3);
                if (!in.Series)
                    ParallelEquivalent();
                MainText = "R=" + RE->Caption() + "  XL=" + IM->Caption();
            } else {
                if (in.Type != 2)
                    SelectQuantity(2);
                MainText = L->Caption();
            }
        } else if (in.Easy) {
            MainText = "R=" + RE->Caption();
        } else {
            MainText = RE->Caption();
            if (in.Type != 0)
                SelectQuantity(1);
        }
    } else {
        switch (in.Type) {
        case 0: MainText = ZZ->Caption(); break;
        case 1: MainText = RE->Caption(); break;
        case 2: MainText = L->Caption(); break;
        case 3: MainText = C->Caption(); break;
        default:
            MainText = in.Valid ? "X=" + FixedText(ZrlcData.ResultX, ResistanceDecimals) + " R=" +
                                      FixedText(ZrlcData.ResultR, ResistanceDecimals) + ResistanceUnit
                                : String("Out Of Range");
            break;
        }
    }
    // Levels below 4 percent mark the reading as weak: (u) for the current, (d) for the voltage,
    // (?) for both. The double case is tested first, since the single tests would match it as
    // well.
    if (in.VoltageLevel < 4 && in.CurrentLevel < 4)
        MainText += " (?)";
    else if (in.CurrentLevel < 4)
        MainText += " (u)";
    else if (in.VoltageLevel < 4)
        MainText += " (d)";
}

// ============================================================ minor controls

void TImpedance1::MeasureClick(TObject*)
{
    const int index = Measure->ItemIndex();
    if (!loading_)
        ZrlcData.AutoManual = index;
    Type->SetEnabled(index == 1 && !CaptMan->Checked() && !CaptureOn);
}

void TImpedance1::FilterClick(TObject*)
{
    if (Filter->Checked())
        TuneInputFilters();
}

void TImpedance1::UpdateUncertainty(int type)
{
    ReferenceDeviationInputs in;
    in.ImpedanceRaw = ImpedanceRaw;
    in.PhaseRaw = PhaseRaw;
    in.TestFrequency = TestFrequency;
    in.ReferenceTolerance = ReferenceTolerance;
    in.TareR = ZrlcData.TareR;
    in.TareL = ZrlcData.TareL;
    in.TareC = ZrlcData.TareC;
    in.TareZ = ZrlcData.TareZ;
    in.ResistanceScale = ResistanceScale;
    in.InductanceScale = InductanceScale;
    in.CapacitanceScale = CapacitanceScale;
    // Taken from this block's own results, before UpdateStatistics turns them into running means.
    const ReferenceDeviations deviations = ComputeReferenceDeviations(in, ZrlcData);
    UpdateStatistics(Statistics, ZrlcData, type);
    UncertaintyTerms terms;
    terms.Statistical = StatisticalA1->Checked();
    terms.Instrumental = Instrumental1->Checked();
    terms.Reference = Referenceresistor1->Checked();
    const int decimals = type == 2 ? InductanceDecimals : type == 3 ? CapacitanceDecimals : ResistanceDecimals;
    if (ShowCombinedUncertainty(Statistics, ZrlcData, type, deviations, decimals, MonteCarloSettings.Coverage,
                                MonteCarloSettings.OnMean != 0, terms, UncertaintyText))
        UC->SetCaption(UncertaintyText);
}

void TImpedance1::ApplyTareEffect(const TareEffect& e)
{
    Button2->SetCaption(e.Caption);
    Label9->SetCaption(e.Label9);
    if (!Setting)
        return;
    for (const auto& [name, text] : e.Edits)
        if (auto* edit = dynamic_cast<TEdit*>(Setting->FindComponent(name)))
            edit->SetText(text);
    for (const String& name : e.DisabledButtons)
        if (auto* button = dynamic_cast<TButton*>(Setting->FindComponent(name)))
            button->SetEnabled(false);
}

void TImpedance1::Button2Click(TObject*)
{
    if (Cal->Checked()) {
        // "Zero" starts a channel calibration, "Reset" drops the stored one.
        Button2->SetCaption(ManualCalibrationClick(ZrlcData, Bias, Button2->Caption()));
        ShowCalibrationInSettings();
        return;
    }
    // The raw impedance and phase and the untared reactance are handed over, so a new tare covers
    // the whole offset and not just what an older tare left.
    TareReading reading;
    reading.ImpedanceRaw = ImpedanceRaw;
    reading.PhaseRaw = PhaseRaw;
    reading.Reactance = Reactance;
    reading.TestFrequency = TestFrequency;
    const TareEffect e = TareClick(ZrlcData, Clamp(Type->ItemIndex(), 0, 4), Button2->Caption(), reading);
    if (!e.Refused)
        ApplyTareEffect(e);
}

void TImpedance1::ShowCalibrationInSettings()
{
    if (!Setting)
        return;
    Setting->Edit37->SetText(FixedText(ZrlcData.CalibrationBalance, 8));
    Setting->Edit38->SetText(FixedText(ZrlcData.CalibrationPhase, 8));
    Setting->Button55->SetEnabled(false);
    Setting->Button56->SetEnabled(false);
}

void TImpedance1::Button3Click(TObject*)
{
    // A fresh MeterControls gets just the fields this step reads. The :: is needed to reach the
    // free function, as the plain name finds this method. The new state takes effect with the next
    // block, in UpdateLevelLed.
    MeterControls m;
    m.Button3Caption = Button3->Caption();
    m.AutoLevelOn = AutoLevelOn;
    ::Button3Click(m);
    Button3->SetCaption(m.Button3Caption);
    AutoLevelOn = m.AutoLevelOn;
}

void TImpedance1::Button5Click(TObject*) { ShowHelpTopic(this, kZrlcHelpTopic); }

void TImpedance1::HCClick(TObject*)
{
    // Made on first use: a window that is never asked for costs nothing.
    if (!Vect && HC->Checked()) {
        Vect = NewForm<TVect>(this);
        Vect->SetZrlcColor(DisplayColors[8]);
        // Closed from outside (the window manager's close key or button),
        // the window leaves the box as the box's own click would.
        Vect->OnClose = [this](TObject*, TCloseAction&) {
            if (HC->Checked())
                HC->SetChecked(false);
        };
    }
    if (!Vect)
        return;
    if (HC->Checked())
        Vect->Show();
    else
        Vect->Hide();
}

void TImpedance1::easyClick(TObject*)
{
    MeterControls m;
    m.Measure = Measure->ItemIndex();
    m.Type = Type->ItemIndex();
    m.CaptureManual = CaptMan->Checked();
    m.AutoCaptureOn = CaptureOn;
    m.SettingsAutoBias = Setting && Setting->AutoBias->Checked();
    m.RememberedAutoBias = RememberedAutoBias;
    ::EasyClick(m, easy->Checked());
    if (!loading_)
        ZrlcData.easy = easy->Checked() ? 1 : 0;
    RememberedAutoBias = m.RememberedAutoBias;
    // While loading, the remembered Auto Bias state is taken over, but the other controls are left
    // to LoadSettings.
    if (loading_)
        return;
    Panel1->SetFontSize(m.PanelFontSize);
    if (m.Type != Type->ItemIndex())
        Type->SetItemIndex(m.Type);  // runs TypeClick
    if (m.Measure != Measure->ItemIndex())
        Measure->SetItemIndex(m.Measure);  // runs MeasureClick
    Measure->SetEnabled(m.MeasureEnabled);
    if (!m.Easy) {
        for (TImage* image : {Image1, Image2, Image3, Image4})
            image->SetVisible(false);
        MainText = m.MainText;
        Panel1->SetCaption(MainText);
    }
    if (Setting && Setting->AutoBias->Checked() != m.SettingsAutoBias)
        Setting->AutoBias->SetChecked(m.SettingsAutoBias);  // runs its handler
}

void TImpedance1::ErrClick(TObject*) { SetFormStyle(Err->Checked() ? fsStayOnTop : fsNormal); }

void TImpedance1::MeanClick(TObject*)
{
    if (Mean->Checked()) {
        // Ticking starts a new series. Button1Click calls this too, so a measurement begun with
        // the box ticked also counts from zero.
        Statistics.Reset();
        UC->SetVisible(true);
    } else {
        UC->SetVisible(false);
    }
}

void TImpedance1::CalClick(TObject*)
{
    Button2->SetCaption(CalClickCaption(ZrlcData, Cal->Checked(), Button2->Caption(), SavedZeroCaption));
    UpdateZeroButton();
}

void TImpedance1::CAClick(TObject*) { ZrlcData.CA = CA->ItemIndex(); }

void TImpedance1::TrackBar1Change(TObject*)
{
    MeterControls m;
    ::TrackBar1Change(m, TrackBar1->Position());
    Label11->SetCaption(m.Label11);
    // Position 30 hands level 70 to the main window's slider. The comparison ends the exchange
    // should that slider set this one in return.
    if (Form1 && Form1->OutVolume->Position() != m.OutputLevel) {
        Form1->OutVolume->SetPosition(m.OutputLevel);  // runs its handler
    }
}

void TImpedance1::Q1Click(TObject*)
{
    Q1->SetChecked(true);
    D1->SetChecked(false);
    // The label says "Inductance" unless the capacitance is chosen, and must then stay as it is;
    // ProcessBlock reads the tick of Q1 when it next computes a capacitance.
    if (IndLabel->Caption() != "Inductance")
        IndLabel->SetCaption("Q-factor");
}
void TImpedance1::D1Click(TObject*)
{
    D1->SetChecked(true);
    Q1->SetChecked(false);
    if (IndLabel->Caption() != "Inductance")
        IndLabel->SetCaption("D-factor");
}
void TImpedance1::Fourier1Click(TObject*)
{
    // The two ticks are kept exclusive by hand. ProcessBlock goes by the tick of Fourier1, so the
    // method changes with the next block; MeasurementMethod is the copy held in the record.
    Fourier1->SetChecked(true);
    LMS1->SetChecked(false);
    SetCaption("ZRLC meter FOURIER method");
    ZrlcData.MeasurementMethod = 0;
}
void TImpedance1::LMS1Click(TObject*)
{
    Fourier1->SetChecked(false);
    LMS1->SetChecked(true);
    SetCaption("ZRLC meter LMS method");
    ZrlcData.MeasurementMethod = 1;
}
void TImpedance1::PopupMenu1Popup(TObject*)
{
    const bool capacitance = Type->ItemIndex() == 3;
    Q1->SetVisible(capacitance);
    D1->SetVisible(capacitance);
}
