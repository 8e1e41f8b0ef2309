/*
 * Drives the window of a two-channel function generator: handlers check what is typed, dragged or
 * chosen and store it in the shared record DatiGeneratore, and LoadSettings fills the controls
 * from that record at construction. On/Off plays either through the streaming thread GenThread or,
 * with the loop box checked, through a looped buffer held in OwnLoop; a waveform read from a text
 * file has a loop of its own. The harmonics of a custom function sit in the table WAVE, which
 * ListBox1 mirrors row by row. Flags such as Loading, FreqBarLocked, EditGuard and VolumeGuard
 * mark changes made by code, so that the handlers do not take them for user input.
 */
#include "generator/GenFun.h"

#include "engine/Editcheck.h"
#include "engine/Global_var.h"
#include "generator/CustomDef.h"
#include "generator/FunFile.h"
#include "generator/GenData.h"
#include "generator/HarmonicNames.h"
#include "generator/TaskGF.h"
#include "generator/TextWaveform.h"
#include "generator/Wavesynthesis.h"
#include "vcl/Graphics.h"
#include "vcl/Math.h"
#include "vcl/SysUtils.h"
#include "win/Dialogs.h"
#include "win/Paths.h"
#include "win/WindowMessages.h"

#include <algorithm>
#include <cmath>

// Callbacks into the rest of the program. Each is tested before it is called here, so one that is
// not set drops its feature or leaves a default, such as 16 capture bits or output device 0.
GeneratorHost GenHost;
TGenFun* GenFun = nullptr;

namespace {

// Background of a level or sweep box whose text has not been applied yet; accepting the value with
// Enter turns the box back to clWindow.
constexpr TColor ApplyPending = clSilver;
constexpr TColor LampOn = static_cast<TColor>(0x00FF00);
constexpr TColor LampOff = static_cast<TColor>(0x808080);
// The Enter key has the same value as a key code and as a character, which is why the KeyPress
// handlers below compare their char with 13 as well.
constexpr WORD EnterKey = 13;
const char* const RunningHint = "Direct ON/OFF for wave generator (running...)";
const char* const IdleHint = "Direct ON/OFF for wave generator";

String Fixed(extended value, int digits, int decimals) { return FloatToStrF(value, ffFixed, digits, decimals); }

// Indexed by the page control's active page, so the order must follow the tabs; Button12Click
// checks the index against the 8 entries.
const char* const HelpTopics[8] = {"Help\\WaveMain.rtf",  "Help\\WaveCustom.rtf",   "Help\\WaveSetup.rtf",
                                   "Help\\WavePulse.rtf", "Help\\WaveSweep.rtf",    "Help\\WaveTriangle.rtf",
                                   "Help\\WaveNoise.rtf", "Help\\WaveFile.rtf"};

// The range list's track-bar limits at a sampling rate.
void RangeLimits(int index, int fs, int& min, int& max)
{
    const int half = fs / 2;
    switch (index) {
    case 1: min = 10; max = 100; break;
    case 2: min = 100; max = 1000; break;
    // The top is 10 kHz or half the sampling rate, whichever is lower: at 8000 Hz the range is
    // 1000 to 4000.
    case 3: min = 1000; max = half > 9999 ? 10000 : half; break;
    case 4: min = 1000; max = half; break;
    default: min = 1; max = half; break;
    }
    // At a rate of 1000 Hz half is 500, below the 1000 at which the upper ranges start. The
    // maximum is then raised to the minimum, so that a bar does not get a reversed range.
    max = std::max(max, min);
}

// Waves that are given a frequency by the user. For any other code the callers disable the
// frequency bar and hide the Apply button.
bool FrequencyEditable(int code)
{
    return code == WaveSine || code == WaveSquare || code == WaveCustom || code == WaveTriangle ||
           code == WaveSquareAliased;
}

}  // namespace

// The order of the steps matters. LoadSettings ends by running the wave-list handlers, which read
// WAVE[0] for a custom wave and reach Synthesis through Button2Click for a pass-through wave, so
// the table and the synthesis must exist before it.
TGenFun::TGenFun(TComponent* owner) : TGenFunLayout(owner)
{
    AllocateWaveTable();
    ClearWaveTable();
    // An existing synthesis is shared. OwnSynthesis is filled when this window had to make one,
    // and the destructor uses it to tell whether the global pointer is its own to clear.
    if (Synthesis == nullptr) {
        OwnSynthesis = std::make_unique<WaveSynth>();
        Synthesis = OwnSynthesis.get();
    }
    OpenDialog2 = new TOpenDialog(this);
    SaveDialog1 = new TSaveDialog(this);
    LoadSettings();
    ReadSamplingRate();
    EnableEnvelopeBoxes(TypeOfAmp_->ItemIndex() > 0);
    // Loading a custom wave runs Button7Click or Button8Click, which begin a frequency change;
    // both channels are to start with none pending.
    EndFrequencyChange(DatiGeneratore, GeneratorChannel::A);
    EndFrequencyChange(DatiGeneratore, GeneratorChannel::B);
    // The lambda holds this, so the destructor takes the handler out before anything else is torn
    // down.
    RegisterWindowMessageHandler(Handle(), [this](UINT msg, WPARAM, LPARAM) { Dispatch(msg); });
}

void TGenFun::Dispatch(UINT message)
{
    if (message == MM_WOM_OPEN)
        OnWaveOutOpen();
    else if (message == FrequencyMessage)
        ApplyTrackBarFrequency();
}

void TGenFun::OnWaveOutOpen()
{
    // The device's open message can arrive after the generator has been switched off again, hence
    // the test. The caption names what the next click will do, not the present state.
    if (GeneratorOn)
        OnOff->SetCaption("Off");
}

// Handles FrequencyMessage for channel A. The bar is read afresh: if its frequency differs from
// the record's, a change is begun with a restart, otherwise the pending change is ended.
void TGenFun::ApplyTrackBarFrequency()
{
    TGENDATA& d = DatiGeneratore;
    const extended f = TrackBarToFrequency(TrackBar1->Position(), TrackBar1);
    if (f != d.FreqA)
        BeginFrequencyChange(d, GeneratorChannel::A, f, PendingChange::Restart);
    else
        EndFrequencyChange(d, GeneratorChannel::A);
}

// Sources of calls go first, the message handler and the timer, so that neither reaches a thread
// being freed. The thread is asked to stop and waited for before it is deleted, and the synthesis
// pointer is cleared last, after the playback that may use it.
TGenFun::~TGenFun()
{
    UnregisterWindowMessageHandler(Handle());
    Timer1->SetEnabled(false);
    if (GenThread != nullptr) {
        GenThread->RequestStop();
        GenThread->WaitFor();
        delete GenThread;
        GenThread = nullptr;
    }
    if (FileBuffer != nullptr || FileWaveOut != nullptr) {
        CloseLoopDevice(FileWaveOut, FileBuffer);
        FileBuffer = nullptr;
        FileWaveOut = nullptr;
    }
    if (OwnLoop != nullptr || WaveOutHandle != nullptr) {
        StopLoopDevice(WaveOutHandle, OwnLoop);
        OwnLoop = nullptr;
        WaveOutHandle = nullptr;
    }
    if (OwnSynthesis && Synthesis == OwnSynthesis.get())
        Synthesis = nullptr;
}

extended TGenFun::GetSamplingRate() const { return DatiGeneratore.FreqCampGen; }

// ------------------------------------------------------------------ set-up

void TGenFun::RepairWarning(const char* what)
{
    MessageBoxW(Handle(),
                String("An invalid value in INI file (") + what + " in Function Generator) has been fixed. Check INI file.",
                "Korvelle", MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
}

void TGenFun::FormCreate(TObject*)
{
    Loading = true;
    GeneratorOn = false;
    BlinkOn = false;
    Loading = false;
    RedrawFrequencyScales();
}

void TGenFun::FormShow(TObject*) { RedrawFrequencyScales(); }

void TGenFun::ReadSamplingRate()
{
    TGENDATA& d = DatiGeneratore;
    // Text that is no number becomes 44100 here and a zero or negative number does so in the next
    // step, because the rate is used as a divisor later on.
    d.FreqCampGen = StrToIntDef(Trim(FreqCamp->Text()), 44100);
    if (d.FreqCampGen <= 0)
        d.FreqCampGen = 44100;
    // The record's list index stays as read: only a rate chosen in the
    // window changes it.
    RadioGroup3Click(nullptr);
    // Has to follow RadioGroup3Click, which enables the Apply button: a successful apply disables
    // it again and renews the duration and resolution labels for this rate.
    ApplyPulseClick(nullptr);
}

// Copies the record into the controls and repairs unusable values on the way. Limits are set
// before positions, since a track bar clamps a position outside its range, and Loading is raised
// around assignments whose handlers would otherwise write back to the record.
void TGenFun::LoadSettings()
{
    TGENDATA& d = DatiGeneratore;
    // Values that would divide by zero are repaired here, and stored so.
    if (d.TimeToSweep < 1) {
        d.TimeToSweep = 1;
        RepairWarning("Time to sweep");
    }
    if (d.FreqCampGen < 1000) {
        d.FreqCampGen = 44100;
        RepairWarning("Sampling rate");
    }
    const extended nyquist = d.FreqCampGen / 2;
    for (extended* f : {&d.FromFreq, &d.ToFreq}) {
        // The negated form lets a NaN fail the test too; as NaN is not above the upper limit
        // either, it ends as 0.1. At 44100 Hz a stored 30000 becomes 22050.
        if (!(*f >= 0.1L && *f <= nyquist)) {
            *f = *f > nyquist ? nyquist : 0.1L;
            RepairWarning("Sweep frequency");
        }
    }

    // 1. Rates of the output device.
    if (GenHost.OutputRates) {
        const std::vector<String> rates = GenHost.OutputRates();
        // An empty answer from the host leaves the list alone, and the fixed rates below are added
        // if it then has no entries.
        if (!rates.empty()) {
            FreqCamp->Items()->Clear();
            for (const String& r : rates)
                FreqCamp->Items()->Add(r);
        }
    }
    if (FreqCamp->Items()->Count() == 0)
        for (const char* r : {"8000", "11025", "22050", "32000", "40960", "44100", "48000", "96000", "192000"})
            FreqCamp->Items()->Add(r);
    // Set after the entries are in place. The rate need not be one of them, a typed rate is shown
    // as it is.
    FreqCamp->SetText(IntToStr(d.FreqCampGen));
    // 2., 3.
    FromFreq->SetText(Fixed(d.FromFreq, 15, 2));
    ToFreq->SetText(Fixed(d.ToFreq, 15, 2));
    TimeToSweep->SetText(IntToStr(TruncSat<std::int32_t>(d.TimeToSweep)));
    d.FreqCampGen = StrToIntDef(FreqCamp->Text(), d.FreqCampGen);
    // 4.
    SetPosition(d.TypeOfPos == PlaceAtStoredPosition ? poDesigned : poMainFormCenter);
    if (d.TypeOfPos == PlaceAtStoredPosition) {
        SetTop(d.PositionY);
        SetLeft(d.PositionX);
    }
    SetVisible(GenHost.WindowWanted && GenHost.WindowWanted());
    // 5.
    Button29Click(nullptr);
    // 6.
    SetBarRange(TrackBar1, 1, d.FreqCampGen / 2);
    SetBarRange(TrackBar3, 1, d.FreqCampGen / 2);
    FillRangeLists();
    // 7. - 11.
    Loading = true;
    // A code outside the list's 0 to 11 shows as no selection.
    WaveLEFT->SetItemIndex(d.WaveFunctL >= 0 && d.WaveFunctL <= 11 ? d.WaveFunctL : -1);
    WaveRIGHT->SetItemIndex(d.WaveFunctR >= 0 && d.WaveFunctR <= 11 ? d.WaveFunctR : -1);
    // The record holds the phase with the opposite sign: 90 in the box is stored as -90.
    // Button11Click negates it on the way back.
    phase->SetText(Fixed(-d.Phase, 15, 2));
    left->SetChecked(d.Left);
    right->SetChecked(d.Right);
    CheckBox1->SetChecked(d.StayOnTop);
    // The bars work in whole steps and would lose decimals, so the loaded frequencies are kept
    // aside and put back once the bars stand.
    const extended keptA = d.FreqA, keptB = d.FreqB;
    FreqBarLocked = true;
    TrackBar1->SetPosition(FrequencyToTrackBar(TrackBar1, static_cast<double>(keptA)));
    TrackBar3->SetPosition(FrequencyToTrackBar(TrackBar3, static_cast<double>(keptB)));
    FreqBarLocked = false;
    d.FreqA = keptA;
    d.FreqB = keptB;
    Lock->SetChecked(d.Syncro);
    ShownFreqA = ShownOldFreqA = static_cast<float>(d.FreqA);
    d.OldFreqA = d.FreqA;
    ShownFreqB = ShownOldFreqB = static_cast<float>(d.FreqB);
    d.OldFreqB = d.FreqB;
    WaveCodeL = WaveLEFT->ItemIndex();
    WaveCodeR = WaveRIGHT->ItemIndex();
    Edit1->SetText(Fixed(ShownFreqA, 15, 2));
    Edit2->SetText(Fixed(ShownFreqB, 15, 2));
    // 12.
    Loading = false;
    // The box's handler did nothing while loading: the window's layer
    // follows the box as loaded (the layout made the window stay on top).
    const TFormStyle style = CheckBox1->Checked() ? fsStayOnTop : fsNormal;
    if (FormStyle() != style)
        SetFormStyle(style);
    if (d.TypeOfPos == PlaceAtStoredPosition) {
        SetTop(d.PositionY);
        SetLeft(d.PositionX);
    }
    // The record keeps its placement rule: a window centred on the main
    // window stays so until the writer finds it placed elsewhere.
    // 13.
    Buff->SetItemIndex(d.Buff >= 0 && d.Buff < BufferLengthEntries ? d.Buff : -1);
    NumOfBuff->SetItemIndex(d.NumOfBuff >= 0 && d.NumOfBuff < BufferCountEntries ? d.NumOfBuff : -1);
    // 14.
    TTabSheet* pages[7] = {TabMain, TabMain, TabCustom, TabSetup, TabPulse, TabSweep, TabTriangle};
    // ActiveSheet counts from 1, as PageControl1Change stores the page index plus one. A stored 3
    // opens the set-up page; 0, 7 or any other value outside 1 to 6 opens the main page.
    PageControl1->SetActivePage(d.ActiveSheet >= 1 && d.ActiveSheet <= 6 ? pages[d.ActiveSheet] : TabMain);
    // 15. Bit depth ("As input" stores 24 for 24 bits, so 32 is no depth of
    // the generator either).
    if (d.BitPerS == 8 || d.BitPerS == 16 || d.BitPerS == 24) {
        BitDepth = static_cast<std::int16_t>(d.BitPerS);
        // BitPerSChange returns at once while Loading is set. Run here, it would rescale the
        // levels against limits that have not been set yet.
        Loading = true;
        (d.BitPerS == 8 ? otto : d.BitPerS == 16 ? sedici : ventiquattro)->SetChecked(true);
        Loading = false;
    } else {
        Loading = true;
        sedici->SetChecked(true);
        Loading = false;
        BitDepth = 16;
        d.BitPerS = 16;
        RepairWarning("Bit per samples");
    }
    // 16. Buffer length, repaired and stored repaired.
    if (d.Buff >= 0 && d.Buff < BufferLengthEntries) {
        d.BuffSamples = BufferLengthForIndex(d.Buff);
    } else {
        // An index outside the list falls back to entry 1 with a warning, and the length in
        // samples is taken from the repaired index so that the two agree.
        d.Buff = 1;
        d.BuffSamples = BufferLengthForIndex(1);
        Buff->SetItemIndex(1);
        RepairWarning("Num of Buffer");
    }
    // Unlike the buffer length, a bad buffer count is put back to entry 0 without a warning.
    if (d.NumOfBuff < 0 || d.NumOfBuff >= BufferCountEntries) {
        d.NumOfBuff = 0;
        NumOfBuff->SetItemIndex(0);
    }
    // 17. Levels.
    FullScaleSteps = TruncSat<std::int32_t>(std::ldexp(1.0L, BitDepth) - 1);
    Loading = true;
    // Half the steps is the peak of a signed sample: 16 bits give 65535 steps and a maximum of
    // 32767, 24 bits give 8388607. BitDepth must therefore be settled before this point.
    TrackBar2->SetMax(FullScaleSteps / 2);
    TrackBar4->SetMax(FullScaleSteps / 2);
    LevelValueL = d.LevelL;
    LevelValueR = d.LevelR;
    TrackBar2->SetPosition(LevelValueL);
    TrackBar4->SetPosition(LevelValueR);
    // Level as a percentage of the bar: 16383 of 32767 shows as 50.00. The lower bound of 1 keeps
    // the division defined.
    Edit5->SetText(Fixed(static_cast<extended>(TrackBar2->Position()) / std::max(1, TrackBar2->Max()) * 100, 18, 2));
    Edit6->SetText(Fixed(static_cast<extended>(TrackBar4->Position()) / std::max(1, TrackBar4->Max()) * 100, 18, 2));
    Loading = false;
    // 11. The noise values in percent of the generator's full scale; the
    // record keeps its own values (the boxes show them rounded).
    Loading = true;
    // Here full scale is two to the power of the bit depth, one more than FullScaleSteps: at 16
    // bits a StdDev of 6553.6 shows as 10.00. Button14Click and Button15Click apply the inverse.
    Edit4->SetText(Fixed(d.StdDev * 100 / (FullScaleSteps + 1.0L), 18, 2));
    Edit3->SetText(Fixed(d.Mean * 100 / (FullScaleSteps + 1.0L), 18, 2));
    Loading = false;
    Button14->SetEnabled(false);
    Button15->SetEnabled(false);
    // A uniform distribution of width w has the standard deviation w divided by the root of 12, so
    // half its width is about 1.732 times StdDev: 1000 gives 1732.
    d.NoiseHalfWidth = std::sqrt(12.0L) * d.StdDev * 0.5L;
    // 18. Break points.
    Loading = true;
    // The break point runs from 0 to 0.5 over the whole bar, so 0.25 stands in the middle.
    // TrackBar5Change and TrackBar6Change convert it back.
    TrackBar5->SetPosition(TruncSat<std::int32_t>(TrackBar5->Max() * d.BreakPointTriangleL * 2));
    TrackBar6->SetPosition(TruncSat<std::int32_t>(TrackBar6->Max() * d.BreakPointTriangleR * 2));
    Loading = false;
    // 19. Pulses and loop mode.
    PulseNumber->SetText(IntToStr(d.PulseNumber));
    PulseWidth->SetText(IntToStr(d.PulseWidth));
    PulseRepetition->SetText(IntToStr(d.PulseRepetition));
    // The group and the three boxes must be filled before ApplyPulseClick below, which reads them
    // all and writes them back to the record.
    RadioGroup3->SetItemIndex(d.TypeOfRepetition);
    Loop->SetChecked(d.Loop);
    RadioGroup3Click(nullptr);
    ApplyPulseClick(nullptr);
    // 20. - 22.
    RedrawLevelsAndShapes();
    // Called by hand to bring the channel controls into line. Loading is off by now, so a custom
    // wave applies the frequency of its first harmonic and a pass-through wave takes over the
    // capture's rate and depth.
    WaveLEFTChange(WaveLEFT);
    WaveRIGHTChange(WaveRIGHT);
    // Must follow the wave handlers: they store WaveDisabled for an unchecked channel, and
    // EnableChannel then puts the chosen code back into the record.
    leftClick(nullptr);
    rightClick(nullptr);
    ComboBox3->SetItemIndex(d.Distribution == 1 ? 1 : 0);
    ComboBox3Change(nullptr);
    BiDir->SetChecked(d.Direction);
}

// --------------------------------------------------- frequency track bars

extended TGenFun::TrackBarToFrequency(int position, const TTrackBar* bar)
{
    // Logarithmic scale on which both ends of the bar map to themselves. On a bar from 10 to 100,
    // k is 90 positions per decade, so position 55 gives 10 times 10 to the power 0.5, or 31.6,
    // floored to 31 Hz. The minimum is held at 1 or more because the logarithm needs a positive
    // ratio.
    const extended m = std::max(1, bar->Min());
    extended M = bar->Max();
    // Equal ends would make the logarithm 0 and the division below undefined.
    if (M <= m)
        M = m + 1;
    const extended k = (M - m) / std::log10(M / m);
    return std::floor(m * std::pow(10.0L, (position - m) / k));
}

// Inverse of TrackBarToFrequency. Rounding up here offsets the floor there: on a bar from 10 to
// 100, 31 Hz gives 54.2 and so position 55, which reads back as 31.
int TGenFun::FrequencyToTrackBar(const TTrackBar* bar, double frequency)
{
    const extended m = std::max(1, bar->Min());
    extended M = bar->Max();
    if (M <= m)
        M = m + 1;
    const extended k = (M - m) / std::log10(M / m);
    const extended f = frequency > 0 ? frequency : 0.01L;
    return TruncSat<std::int32_t>(std::ceil(m + std::log10(f / m) * k));
}

void TGenFun::SetBarRange(TTrackBar* bar, int min, int max)
{
    // The position the new range forces on the bar is no frequency choice.
    const bool locked = FreqBarLocked;
    FreqBarLocked = true;
    // Both ends are first moved to a high value, then the minimum is lowered and the maximum
    // follows. Going straight from 1000-10000 to 10-100 would put the maximum below the minimum
    // for a moment.
    bar->SetMax(1000000);
    bar->SetMin(1000000);
    bar->SetMin(min);
    bar->SetMax(std::max(max, min));
    // The earlier state is put back rather than false, because RangeChanged calls this with the
    // lock already held and still has to set the position under it.
    FreqBarLocked = locked;
}

// Reaction to a frequency bar moved by the user. The frequency goes to the text box, the record
// and a running thread, and with the lock box checked to the other bar as well.
void TGenFun::FrequencyBarChanged(bool r)
{
    if (FreqBarLocked)
        return;
    TTrackBar* bar = r ? TrackBar3 : TrackBar1;
    const extended f = TrackBarToFrequency(bar->Position(), bar);
    (r ? Edit2 : Edit1)->SetText(Fixed(f, 15, 2));
    // While settings load, the text follows the bar but the record stays untouched.
    if (Loading)
        return;
    TGENDATA& d = DatiGeneratore;
    // A custom function keeps its harmonics in the table, so the bar's choice is held as a
    // distance from the first one: with that at 1000 Hz, a bar at 1200 gives an offset of 200.
    if ((r ? WaveCodeR : WaveCodeL) == WaveCustom && WAVE != nullptr)
        (r ? CustomOffsetB : CustomOffsetA) = static_cast<double>(f) - WAVE[0].Frequency;
    if (GenThread != nullptr)
        GenThread->SetCustomScaling(CurrentCustomScaling());
    BeginFrequencyChange(d, r ? GeneratorChannel::B : GeneratorChannel::A, f, PendingChange::KeepStart);
    if (r) {
        ShownFreqB = static_cast<float>(d.FreqB);
        ShownOldFreqB = static_cast<float>(d.OldFreqB);
    } else {
        ShownFreqA = static_cast<float>(d.FreqA);
        ShownOldFreqA = static_cast<float>(d.OldFreqA);
    }
    // Moving the other bar runs this method again for its channel. The comparison of positions
    // ends that exchange as soon as the two bars agree.
    TTrackBar* other = r ? TrackBar1 : TrackBar3;
    if (Lock->Checked() && other->Position() != bar->Position())
        other->SetPosition(bar->Position());
    (r ? Button8 : Button7)->SetEnabled(false);
    RedrawLevelsAndShapes();
}

void TGenFun::TrackBar1Change(TObject*) { FrequencyBarChanged(false); }
void TGenFun::TrackBar3Change(TObject*) { FrequencyBarChanged(true); }

void TGenFun::ApplyTypedFrequency(bool r)
{
    TEdit* edit = r ? Edit2 : Edit1;
    // The limits are 0.001 Hz and half the sampling rate; a refused entry comes back as 1000,
    // which is then shown and applied like a typed value.
    const extended v = TextToFloatChecked(edit->Text(), 1000, 0.001, DatiGeneratore.FreqCampGen / 2, true, Handle());
    edit->SetText(Fixed(v, 18, 4));
    if ((r ? WaveCodeR : WaveCodeL) == WaveCustom && WAVE != nullptr)
        (r ? CustomOffsetB : CustomOffsetA) = static_cast<double>(v) - WAVE[0].Frequency;
    if (GenThread != nullptr)
        GenThread->SetCustomScaling(CurrentCustomScaling());
    if (r)
        SetFrequencyB(static_cast<float>(v));
    else
        SetFrequencyA(static_cast<float>(v));
}

void TGenFun::Button7Click(TObject*)
{
    ApplyTypedFrequency(false);
    // The lock carries a typed frequency from A to B by copying the text. Button8Click applies B
    // alone, so the two handlers do not call each other in circles.
    if (Lock->Checked()) {
        Edit2->SetText(Edit1->Text());
        Button8Click(nullptr);
    }
}

void TGenFun::Button8Click(TObject*) { ApplyTypedFrequency(true); }

void TGenFun::SetFrequencyA(float value)
{
    // Done after ApplyTypedFrequency has rewritten the box, since that change of text enables the
    // button through Edit1Change.
    Button7->SetEnabled(false);
    ShownOldFreqA = ShownFreqA;
    ShownFreqA = value;
    BeginFrequencyChange(DatiGeneratore, GeneratorChannel::A, value, PendingChange::Restart);
    // Without the lock the bar's handler would take its own whole number of Hz as a new choice and
    // overwrite a typed value such as 440.5.
    FreqBarLocked = true;
    TrackBar1->SetPosition(FrequencyToTrackBar(TrackBar1, value));
    FreqBarLocked = false;
    RedrawLevelsAndShapes();
}

void TGenFun::SetFrequencyB(float value)
{
    Button8->SetEnabled(false);
    ShownOldFreqB = ShownFreqB;
    ShownFreqB = value;
    BeginFrequencyChange(DatiGeneratore, GeneratorChannel::B, value, PendingChange::Restart);
    FreqBarLocked = true;
    TrackBar3->SetPosition(FrequencyToTrackBar(TrackBar3, value));
    FreqBarLocked = false;
    RedrawLevelsAndShapes();
}

void TGenFun::Edit1Change(TObject*)
{
    if (!Loading)
        Button7->SetEnabled(true);
}
void TGenFun::Edit2Change(TObject*)
{
    if (!Loading)
        Button8->SetEnabled(true);
}
void TGenFun::Edit1KeyDown(TObject*, WORD& key, TShiftState)
{
    if (key == EnterKey)
        Button7Click(nullptr);
}
void TGenFun::Edit2KeyDown(TObject*, WORD& key, TShiftState)
{
    if (key == EnterKey)
        Button8Click(nullptr);
}

void TGenFun::FrequencyStep(bool r, TUDBtnType button)
{
    TEdit* edit = r ? Edit2 : Edit1;
    float v = static_cast<float>(
        TextToFloatChecked(edit->Text(), 1000, 0.001, DatiGeneratore.FreqCampGen / 2, true, Handle()));
    // One click moves the frequency by 1 Hz. The new text then goes through the Apply handler, so
    // it is checked against the limits again and B follows A when locked.
    v += button == btNext ? 1.0f : -1.0f;
    edit->SetText(Fixed(v, 15, 2));
    if (r)
        Button8Click(nullptr);
    else
        Button7Click(nullptr);
}
void TGenFun::UpDown8Click(TObject*, TUDBtnType b) { FrequencyStep(false, b); }
void TGenFun::UpDown9Click(TObject*, TUDBtnType b) { FrequencyStep(true, b); }

// ------------------------------------------------------- ranges and ticks

void TGenFun::FillRangeLists()
{
    // The order of the entries is a contract: RangeLimits and DrawFrequencyScale choose by index,
    // with 1 for 10Hz-100Hz up to 4 for the open range.
    for (TComboBox* list : {ComboBox1, ComboBox2}) {
        list->Items()->Clear();
        for (const char* item : {"Full range", "10Hz-100Hz", "100Hz-1KHz", "1KHz-10KHz", "1KHz-Max Hz"})
            list->Items()->Add(item);
        list->SetItemIndex(0);
    }
    // Choosing an entry from code raises no change event, so the handlers are called directly to
    // set ranges, marks and labels.
    ComboBox1Change(nullptr);
    ComboBox2Change(nullptr);
}

void TGenFun::RangeChanged(bool r)
{
    TTrackBar* bar = r ? TrackBar3 : TrackBar1;
    int min = 1, max = 1;
    RangeLimits((r ? ComboBox2 : ComboBox1)->ItemIndex(), DatiGeneratore.FreqCampGen, min, max);
    // Held over both the new range and the new position, so that neither counts as a chosen
    // frequency: with 440 Hz set, picking 10Hz-100Hz parks the bar at its end and the record still
    // says 440.
    FreqBarLocked = true;
    SetBarRange(bar, min, max);
    bar->SetPosition(FrequencyToTrackBar(bar, static_cast<double>(r ? DatiGeneratore.FreqB : DatiGeneratore.FreqA)));
    FreqBarLocked = false;
    SetFrequencyTicks(bar);
    DrawFrequencyScale(r ? PaintBox2 : PaintBox1, bar, r ? ComboBox2 : ComboBox1);
}
void TGenFun::ComboBox1Change(TObject*) { RangeChanged(false); }
void TGenFun::ComboBox2Change(TObject*) { RangeChanged(true); }

// Uses the same scale as FrequencyToTrackBar, so marks and labels match the bar. From 10 to 100,
// 20 Hz lies at 10 plus 27.1 rounded up, that is at position 38.
int TGenFun::FrequencyTickPosition(double min, double max, double frequency)
{
    const double c = (max - min) / std::log10(max / min);
    return TruncSat<std::int32_t>(min + std::ceil(c * std::log10(frequency / min)));
}

std::vector<int> TGenFun::FrequencyTickPositions(int minimum, int maximum)
{
    const double min = std::max(1, minimum);
    const double max = maximum <= 1 ? 2 : maximum;
    std::vector<int> ticks;
    if (max <= min)
        return ticks;
    for (double decade = 1; decade < 100000; decade *= 10) {
        // Skips decades that end at or below the minimum: with a minimum of 1000 the first marks
        // are 2000 to 10000.
        if (min >= decade * 10)
            continue;
        // Starting at 2 and going up to 10 marks each decade boundary once, as the tenth mark of
        // one decade is the start of the next.
        for (int i = 2; i <= 10; ++i)
            ticks.push_back(FrequencyTickPosition(min, max, decade * i));
    }
    return ticks;
}

// The bar is logarithmic: a mark per position would merge into a band, so
// it marks 2..10 of each decade under the scale's labels.
void TGenFun::SetFrequencyTicks(TTrackBar* bar)
{
    bar->SetTickStyle(tsManual);
    bar->ClearTicks();
    for (int position : FrequencyTickPositions(bar->Min(), bar->Max()))
        bar->SetTick(position);
}

void TGenFun::RedrawFrequencyScales()
{
    SetFrequencyTicks(TrackBar3);
    SetFrequencyTicks(TrackBar1);
    DrawFrequencyScale(PaintBox1, TrackBar1, ComboBox1);
    DrawFrequencyScale(PaintBox2, TrackBar3, ComboBox2);
}

void TGenFun::DrawFrequencyScale(TPaintBox* box, TTrackBar* bar, TComboBox* list)
{
    TCanvas* canvas = box->Canvas();
    if (canvas == nullptr || box->Width() <= 0)
        return;
    const double min = std::max(1, bar->Min());
    const double max = bar->Max() <= 1 ? 2 : bar->Max();
    canvas->Brush()->SetColor(clBtnFace);
    // Cleared before the range is tested, so that old labels disappear even when there is nothing
    // to draw.
    canvas->FillRect(Rect(0, 0, box->Width(), box->Height()));
    if (max <= min)
        return;
    // Each label stands under the bar's mark for its frequency.
    const int offset = bar->Left() - box->Left();
    auto label = [&](double f, const String& text) {
        if (f > max)
            return;
        const int x = bar->PositionPixel(FrequencyTickPosition(min, max, f)) + offset;
        const int w = canvas->TextWidth(text);
        // A label is centred on its mark. One too close to either edge is left out whole rather
        // than cut.
        if (x - w / 2 > 0 && x <= box->Width() - w)
            canvas->TextOut(x - w / 2, 0, text);
    };
    const char* decades[5] = {"10", "100", "1k", "10k", "100k"};
    for (int i = 0; i < 5; ++i) {
        const double f = std::pow(10.0, i + 1);
        // Decades below the bar's minimum are dropped here and those above its maximum inside
        // label.
        if (f >= min)
            label(f, decades[i]);
    }
    // The narrower ranges get labels between the decades. Values past the bar's end are dropped by
    // label: for entry 4 at 44100 Hz, 20k remains and 30k upward are left out.
    switch (list->ItemIndex()) {
    case 1:
        for (int f = 20; f <= 90; f += 10)
            label(f, IntToStr(f));
        break;
    case 2:
        for (int f = 200; f <= 900; f += 100)
            label(f, IntToStr(f));
        break;
    case 3:
        for (int f = 2; f <= 9; ++f)
            label(f * 1000, IntToStr(f) + "k");
        break;
    case 4:
        for (int f = 2; f <= 9; ++f)
            label(f * 10000, IntToStr(f * 10) + "k");
        break;
    default:
        break;
    }
}

void TGenFun::PaintBox1Paint(TObject*) { DrawFrequencyScale(PaintBox1, TrackBar1, ComboBox1); }
void TGenFun::PaintBox2Paint(TObject*) { DrawFrequencyScale(PaintBox2, TrackBar3, ComboBox2); }

// ------------------------------------------------------------- wave lists

void TGenFun::ChannelControlsForCode(bool r, int code)
{
    TTrackBar* bar = r ? TrackBar3 : TrackBar1;
    TButton* apply = r ? Button8 : Button7;
    TUpDown* updown = r ? UpDown9 : UpDown8;
    TEdit* edit = r ? Edit2 : Edit1;
    (r ? TrackBar4 : TrackBar2)->SetVisible(true);
    (r ? Label8 : Label3)->SetVisible(true);
    (r ? Edit6 : Edit5)->SetVisible(true);
    // Two separate conditions: editable decides what can be operated, shown below decides what is
    // visible. A wave that is neither editable nor in the hidden group keeps its frequency
    // controls in sight but disabled.
    const bool editable = FrequencyEditable(code);
    bar->SetEnabled(editable);
    apply->SetVisible(editable);
    updown->SetVisible(editable);
    (r ? Button5 : Button3)->SetEnabled(editable);
    (r ? Button6 : Button4)->SetEnabled(editable);
    edit->SetEnabled(editable);
    const bool shown = !(code == WaveSweep || code == WaveWhiteNoise || code == WavePinkNoise || code == WavePassThrough);
    for (TControl* c : std::initializer_list<TControl*>{r ? PaintBox2 : PaintBox1, edit, bar, r ? ComboBox2 : ComboBox1})
        c->SetVisible(shown);
    // White noise has no level of its own here, so the level bar, label and box go too. Pink noise
    // keeps them, since its peak amplitude follows the level bar.
    if (code == WaveWhiteNoise) {
        (r ? TrackBar4 : TrackBar2)->SetVisible(false);
        (r ? Label8 : Label3)->SetVisible(false);
        (r ? Edit6 : Edit5)->SetVisible(false);
    }
}

void TGenFun::WaveLEFTChange(TObject*)
{
    ReseedRandomFromClock();
    TGENDATA& d = DatiGeneratore;
    WaveCodeL = WaveLEFT->ItemIndex();
    // WaveCodeL keeps the choice even when the channel is unchecked, which lets EnableChannel
    // bring it back later.
    d.WaveFunctL = left->Checked() ? WaveCodeL : WaveDisabled;
    if (GenThread != nullptr)
        GenThread->RequestSweepRestart();
    ChannelControlsForCode(false, WaveCodeL);
    if (WaveCodeL == WaveCustom && WAVE != nullptr) {
        // Bar and text are set under the lock, so the frequency is applied once, by Button7Click
        // from the text. A first harmonic of 0 Hz is replaced by 1000 in the box.
        FreqBarLocked = true;
        TrackBar1->SetPosition(FrequencyToTrackBar(TrackBar1, WAVE[0].Frequency));
        Edit1->SetText(Fixed(WAVE[0].Frequency != 0 ? WAVE[0].Frequency : 1000, 18, 3));
        FreqBarLocked = false;
        if (!Loading)
            Button7Click(nullptr);
    }
    SetFrequencyTicks(TrackBar1);
    // Captured input is played on unchanged, so the generator takes over the capture's sampling
    // rate and bit depth.
    if (WaveCodeL == WavePassThrough && !Loading)
        Button2Click(nullptr);
}

void TGenFun::WaveRIGHTChange(TObject* Sender)
{
    ReseedRandomFromClock();
    // A call that comes from the left list renews the random seed but leaves channel B alone.
    if (Sender == WaveLEFT)
        return;
    TGENDATA& d = DatiGeneratore;
    WaveCodeR = WaveRIGHT->ItemIndex();
    d.WaveFunctR = right->Checked() ? WaveCodeR : WaveDisabled;
    ChannelControlsForCode(true, WaveCodeR);
    if (GenThread != nullptr)
        GenThread->RequestSweepRestart();
    SetFrequencyTicks(TrackBar3);
    if (WaveCodeR == WaveCustom && WAVE != nullptr) {
        FreqBarLocked = true;
        TrackBar3->SetPosition(FrequencyToTrackBar(TrackBar3, WAVE[0].Frequency));
        Edit2->SetText(Fixed(WAVE[0].Frequency != 0 ? WAVE[0].Frequency : 1000, 18, 3));
        FreqBarLocked = false;
        if (!Loading)
            Button8Click(nullptr);
    }
    if (WaveCodeR == WavePassThrough && !Loading)
        Button2Click(nullptr);
}

void TGenFun::EnableChannel(bool r)
{
    TGENDATA& d = DatiGeneratore;
    const bool on = (r ? right : left)->Checked();
    (r ? d.Right : d.Left) = on;
    TButton* apply = r ? Button8 : Button7;
    const int code = r ? WaveCodeR : WaveCodeL;
    (r ? TrackBar3 : TrackBar1)->SetEnabled(on && FrequencyEditable(code));
    (r ? WaveRIGHT : WaveLEFT)->SetEnabled(on);
    // The record keeps the channel's chosen code either way, so that it
    // survives in the configuration file; the synthesis plays a disabled
    // channel as silence by its Left/Right flag.
    if (on) {
        // Narrower than FrequencyEditable: a custom or aliased square wave keeps its bar, but this
        // method hides its Apply button and disables its text box. ChannelControlsForCode sets the
        // same controls by the wider rule, so the order of the two calls decides.
        const bool typed = code == WaveSine || code == WaveSquare || code == WaveTriangle;
        apply->SetVisible(typed);
        (r ? Edit2 : Edit1)->SetEnabled(typed);
        (r ? d.WaveFunctR : d.WaveFunctL) = code;
    } else {
        (r ? Edit2 : Edit1)->SetEnabled(false);
        apply->SetVisible(false);
        // With no entry chosen the code is negative and the record keeps what it had.
        if (code >= 0)
            (r ? d.WaveFunctR : d.WaveFunctL) = code;
    }
    (r ? UpDown9 : UpDown8)->SetVisible(apply->Visible());
}
void TGenFun::leftClick(TObject*) { EnableChannel(false); }
void TGenFun::rightClick(TObject*) { EnableChannel(true); }

// ----------------------------------------------------------------- levels

void TGenFun::LevelBarChanged(bool r)
{
    if (Loading)
        return;
    TGENDATA& d = DatiGeneratore;
    TTrackBar* bar = r ? TrackBar4 : TrackBar2;
    const int position = bar->Position();
    const int max = std::max(1, bar->Max());
    // Level follows channel A in both branches; LevelL and LevelR hold the two channels
    // separately.
    if (r) {
        LevelValueR = position;
        d.Level = LevelValueL;
        d.LevelR = position;
    } else {
        LevelValueL = position;
        d.Level = position;
        d.LevelL = position;
    }
    (r ? Label8 : Label3)->SetCaption(String(r ? "B = " : "A = ") +
                                      IntToStr(TruncSat<std::int32_t>(static_cast<extended>(position) / max * 100)) + " %");
    TEdit* edit = r ? Edit6 : Edit5;
    const bool loading = Loading;
    // Keeps the box's change handler from painting this text as pending. The previous value is put
    // back afterwards rather than a fixed false.
    Loading = true;
    edit->SetText(Fixed(static_cast<extended>(position) / max * 100, 18, 2));
    Loading = loading;
    edit->SetColor(clWindow);
    // With the link box checked the other level bar follows, which runs this method for that
    // channel. The comparison stops it from coming back here endlessly.
    TTrackBar* other = r ? TrackBar2 : TrackBar4;
    if (CheckBox2->Checked() && other->Position() != position)
        other->SetPosition(position);
    // A running thread keeps its own copies of the levels. PinkL and PinkR may be empty, hence the
    // tests; their amplitudes are atomic because the thread reads them while it plays.
    if (GenThread != nullptr) {
        if (GenThread->PinkL)
            GenThread->PinkL->PeakAmplitude.store(LevelValueL);
        if (GenThread->PinkR)
            GenThread->PinkR->PeakAmplitude.store(LevelValueR);
        GenThread->SetLevels(LevelValueL, LevelValueR);
        GenThread->SetCustomScaling(CurrentCustomScaling());
    }
}
void TGenFun::TrackBar2Change(TObject*) { LevelBarChanged(false); }
void TGenFun::TrackBar4Change(TObject*) { LevelBarChanged(true); }

void TGenFun::Edit5Change(TObject*)
{
    if (!Loading)
        Edit5->SetColor(ApplyPending);
}
void TGenFun::Edit6Change(TObject*)
{
    if (!Loading)
        Edit6->SetColor(ApplyPending);
}

void TGenFun::LevelPercentKey(bool r, char& key)
{
    KeyFilterFloat(key);
    if (key != 13)
        return;
    TEdit* edit = r ? Edit6 : Edit5;
    // The fallback -1 lies outside 0 to 100 and so marks a refusal: the method then leaves before
    // touching the bar, and the box stays in its pending colour.
    const extended v = TextToFloatChecked(edit->Text(), -1, 0, 100, true, Handle());
    // Percent of half the full-scale steps, the unit of the level bars. At 16 bits 50 gives
    // 16383.75, cut to 16383, and 100 gives 32767.
    const extended a = FullScaleSteps * 0.5L * v * 0.01L;
    if (a < 0)
        return;
    edit->SetColor(clWindow);
    TTrackBar* bar = r ? TrackBar4 : TrackBar2;
    bar->SetPosition(TruncSat<std::int32_t>(a));
    // Called even though moving the bar raises the same handler: a bar that already stood at this
    // position raises nothing, and the typed text would stay unformatted.
    LevelBarChanged(r);
}
void TGenFun::Edit5KeyPress(TObject*, char& key) { LevelPercentKey(false, key); }
void TGenFun::Edit6KeyPress(TObject*, char& key) { LevelPercentKey(true, key); }

// ------------------------------------------------------------- the rest of Main

void TGenFun::phaseChange(TObject*) { Button11->SetEnabled(true); }
void TGenFun::phaseKeyDown(TObject*, WORD& key, TShiftState)
{
    if (key == EnterKey)
        Button11Click(nullptr);
}
void TGenFun::Button11Click(TObject*)
{
    Button11->SetEnabled(false);
    extended v = 0;
    // Text that does not read as a number is cleared and counts as phase 0.
    if (TryStrToFloat(phase->Text(), v)) {
        DatiGeneratore.Phase = static_cast<float>(-v);
    } else {
        phase->SetText("");
        DatiGeneratore.Phase = 0;
    }
}

void TGenFun::CheckBox1Click(TObject*)
{
    if (Loading)
        return;
    SetFormStyle(CheckBox1->Checked() ? fsStayOnTop : fsNormal);
    DatiGeneratore.StayOnTop = CheckBox1->Checked();
}

void TGenFun::Button12Click(TObject*)
{
    const int page = PageControl1->ActivePageIndex();
    if (GenHost.ShowHelp && page >= 0 && page < 8)
        GenHost.ShowHelp(HelpTopics[page]);
}

void TGenFun::PageControl1Change(TObject*)
{
    const int page = PageControl1->ActivePageIndex();
    // Pages past the sixth are not remembered, in line with LoadSettings, which accepts 1 to 6.
    if (page >= 0 && page <= 5)
        DatiGeneratore.ActiveSheet = page + 1;
    RedrawFrequencyScales();
}

void TGenFun::FormClose(TObject*, TCloseAction& action)
{
    if (GenHost.WindowClosed)
        GenHost.WindowClosed();
    // The window is hidden instead of closed, and caNone keeps the framework from acting further.
    // The form object lives on with its settings, and nothing here switches a running generator
    // off.
    SetVisible(false);
    action = caNone;
}

// ---------------------------------------------------------- general set-up

void TGenFun::RefreshRateDependents()
{
    // Redoes what depends on the sampling rate. From 44100 to 48000 the bars' upper end goes from
    // 22050 to 24000, and FillRangeLists puts both range lists back to full range.
    Synthesis->UpdateRateConstants();
    RadioGroup3Click(nullptr);
    ApplyPulseClick(nullptr);
    SetBarRange(TrackBar1, 1, DatiGeneratore.FreqCampGen / 2);
    SetBarRange(TrackBar3, 1, DatiGeneratore.FreqCampGen / 2);
    FillRangeLists();
}

void TGenFun::OutputDeviceListChange(TObject*)
{
    if (GenHost.OutputDeviceChosen && OutputDeviceList->ItemIndex() >= 0)
        GenHost.OutputDeviceChosen(OutputDeviceList->ItemIndex());
}

void TGenFun::FreqCampChange(TObject*)
{
    TGENDATA& d = DatiGeneratore;
    // This runs while a rate is being typed, so unfinished text passes through: for 44100 the
    // steps 4, 44 and 441 are all below 1000 and leave the old rate in place.
    const int rate = StrToIntDef(Trim(FreqCamp->Text()), 0);
    // A rate the synthesis cannot use keeps the one in force.
    if (rate >= 1000)
        d.FreqCampGen = rate;
    // Becomes -1 for a typed rate that is not in the list.
    d.FreqCamp = FreqCamp->ItemIndex();
    RefreshRateDependents();
}

void TGenFun::FreqCampKeyPress(TObject*, char& key) { KeyFilterDigits(key); }

void TGenFun::Button2Click(TObject*)
{
    if (GenHost.CaptureRateText) {
        // Setting the text from code raises no change event, so FreqCampChange is called to take
        // the rate over.
        FreqCamp->SetText(GenHost.CaptureRateText());
        FreqCampChange(nullptr);
    }
    DatiGeneratore.FreqCamp = FreqCamp->ItemIndex();
    const int bits = GenHost.CaptureBits ? GenHost.CaptureBits() : 16;
    // Depths other than 8 and 24, such as a 32-bit input, are generated with 16.
    TRadioButton* button = bits == 8 ? otto : bits == 24 ? ventiquattro : sedici;
    if (!button->Checked())
        button->SetChecked(true);
    DatiGeneratore.BitPerS = bits == 8 || bits == 24 ? bits : 16;
    Synthesis->UpdateRateConstants();
}

void TGenFun::BitPerSChange(TObject*)
{
    if (Loading)
        return;
    TGENDATA& d = DatiGeneratore;
    BitDepth = otto->Checked() ? 8 : ventiquattro->Checked() ? 24 : 16;
    d.BitPerS = BitDepth;
    // The fractions must be taken before the maxima change. A level of 16383 out of 32767 then
    // becomes 4194175 out of 8388607 on going from 16 to 24 bits, and sounds equally loud.
    const extended fractionL = static_cast<extended>(d.LevelL) / std::max(1, TrackBar2->Max());
    const extended fractionR = static_cast<extended>(d.LevelR) / std::max(1, TrackBar4->Max());
    FullScaleSteps = TruncSat<std::int32_t>(std::ldexp(1.0L, BitDepth) - 1);
    const int max = TruncSat<std::int32_t>(FullScaleSteps * 0.5L);
    // Changing a maximum can clamp a position; without the flag LevelBarChanged would store the
    // clamped value as a new level.
    Loading = true;
    TrackBar2->SetMax(max);
    TrackBar4->SetMax(max);
    d.LevelL = TruncSat<std::int32_t>(max * fractionL);
    d.LevelR = TruncSat<std::int32_t>(max * fractionR);
    LevelValueL = d.LevelL;
    LevelValueR = d.LevelR;
    TrackBar2->SetPosition(d.LevelL);
    TrackBar4->SetPosition(d.LevelR);
    Loading = false;
    RedrawLevelsAndShapes();
    // The stored amplitudes are in steps of the old depth: the file gives
    // them again.
    if (!d.CustomFunction.empty() && FileExists(d.CustomFunction))
        LoadFunctionFile(d.CustomFunction);
    Synthesis->UpdateRateConstants();
}

void TGenFun::BuffChange(TObject*)
{
    DatiGeneratore.Buff = Buff->ItemIndex();
    DatiGeneratore.BuffSamples = BufferLengthForIndex(Buff->ItemIndex());
}

void TGenFun::NumOfBuffChange(TObject*) { DatiGeneratore.NumOfBuff = NumOfBuff->ItemIndex(); }

void TGenFun::TrackBar7Change(TObject*)
{
    // The two volume bars drive each other: moving TrackBar8 below calls TrackBar8Change, which
    // calls this method again. The guard ends that second call.
    if (VolumeGuard)
        return;
    VolumeGuard = true;
    TrackBar8->SetPosition(TrackBar7->Position());
    // The bar runs from loud to quiet, so its distance from the maximum is the volume. The integer
    // division cuts decimals: 49151 out of 65535 shows as 74%.
    const int percent = (TrackBar7->Max() - TrackBar7->Position()) * 100 / 65535;
    Label7->SetCaption(IntToStr(percent) + "%");
    Label14->SetCaption(IntToStr(percent) + "%");
    // The output device's volume, both channels.
    const DWORD volume = static_cast<DWORD>(TrackBar7->Max() - TrackBar7->Position());
    const std::int32_t device = GenHost.OutputDevice ? GenHost.OutputDevice() : 0;
    // The host counts devices from 1, Windows from 0: host device 1 becomes id 0, and 0 or less
    // means the default device.
    const UINT id = device <= 0 ? WAVE_MAPPER : static_cast<UINT>(device - 1);
    // The call accepts a device id in place of an open handle. The low word is the left channel
    // and the high word the right, so one value is put into both: 0x8000 becomes 0x80008000.
    waveOutSetVolume(reinterpret_cast<HWAVEOUT>(static_cast<std::uintptr_t>(id)), volume | (volume << 16));
    if (GenHost.ShowOutputVolume)
        GenHost.ShowOutputVolume(percent);
    VolumeGuard = false;
}

void TGenFun::TrackBar8Change(TObject*)
{
    TrackBar7->SetPosition(TrackBar8->Position());
    TrackBar7Change(nullptr);
}

// ------------------------------------------------------------ converters

extended TGenFun::DbToAmplitude(double db) const { return std::pow(10.0L, 0.05L * db) * FullScaleSteps; }
extended TGenFun::PercentToAmplitude(double percent) const { return FullScaleSteps * percent * 0.01L; }
extended TGenFun::AmplitudeToDb(double amplitude) const
{
    // Silence has no logarithm, so -999 stands for it. Measured against FullScaleSteps, half of it
    // gives about -6.02 dB.
    return amplitude <= 0 ? -999 : 20 * std::log10(amplitude / FullScaleSteps);
}
extended TGenFun::AmplitudeToPercent(double amplitude) const { return amplitude / FullScaleSteps * 100; }

// ---------------------------------------------------------------- noise

void TGenFun::ComboBox3Change(TObject*) { DatiGeneratore.Distribution = ComboBox3->ItemIndex() == 1 ? 1 : 0; }
void TGenFun::Edit3KeyPress(TObject*, char& key) { KeyFilterFloat(key); }
void TGenFun::Edit4KeyPress(TObject*, char& key) { KeyFilterFloat(key); }
void TGenFun::Edit3KeyDown(TObject*, WORD& key, TShiftState)
{
    if (key == EnterKey)
        Button14Click(nullptr);
}
void TGenFun::Edit4KeyDown(TObject*, WORD& key, TShiftState)
{
    if (key == EnterKey)
        Button15Click(nullptr);
}
void TGenFun::Edit3Change(TObject*)
{
    if (!Loading)
        Button14->SetEnabled(true);
}
void TGenFun::Edit4Change(TObject*)
{
    if (!Loading)
        Button15->SetEnabled(true);
}

void TGenFun::Button14Click(TObject*)
{
    // The fallback -999 lies outside the accepted -50 to 50, so it cannot be confused with an
    // entry. A refusal leaves the record unchanged and the Apply button enabled.
    const extended v = TextToFloatChecked(Edit3->Text(), -999, -50, 50, true, Handle());
    if (v <= -999) {
        CorrectIn(Edit3);
        return;
    }
    // Percent of the generator's full scale.
    DatiGeneratore.Mean = v * (FullScaleSteps + 1.0L) * 0.01L;
    Button14->SetEnabled(false);
}

void TGenFun::Button15Click(TObject*)
{
    const extended v = TextToFloatChecked(Edit4->Text(), -999, 0, 50, true, Handle());
    if (v <= -999) {
        CorrectIn(Edit4);
        return;
    }
    DatiGeneratore.StdDev = v * (FullScaleSteps + 1.0L) * 0.01L;
    // Derived from StdDev and so renewed together with it, by the formula LoadSettings uses.
    DatiGeneratore.NoiseHalfWidth = std::sqrt(12.0L) * DatiGeneratore.StdDev * 0.5L;
    Button15->SetEnabled(false);
}

// A refused value is corrected where it was typed: the "Apply" clicked keeps
// the focus otherwise (it stays enabled, the value being still to apply), and
// the corrected value typed at once went nowhere.
void TGenFun::CorrectIn(TEdit* field)
{
    // A control that is hidden or disabled cannot take the focus, and asking for it would raise an
    // error.
    if (field->CanFocus() && !field->Focused())
        field->SetFocus();
}

// ---------------------------------------------------------------- pulses

void TGenFun::SetPulseTiming(WaveSynth& synth, extended repetition, extended width)
{
    // Turns microseconds into samples, fractions included. At 44100 Hz a width of 100 and an
    // interval of 900 give 4.41 samples of pulse in a period of 44.1; in counted mode 5 pulses
    // make a train of 220.5.
    const extended fs = DatiGeneratore.FreqCampGen;
    synth.PulseWidthSamples = width * fs * 1e-6L;
    synth.PulsePeriodSamples = (repetition + width) * fs * 1e-6L;
    if (DatiGeneratore.TypeOfRepetition == 2)
        synth.PulseTrainSamples = DatiGeneratore.PulseNumber * synth.PulsePeriodSamples;
}

void TGenFun::ApplyPulseClick(TObject*)
{
    TGENDATA& d = DatiGeneratore;
    // Stored before the fields are checked, so the chosen repetition mode takes effect even when a
    // field is refused below.
    d.TypeOfRepetition = RadioGroup3->ItemIndex();
    struct Field {
        TEdit* box;
        std::int32_t* value;
        int minimum;
        const char* message;
    };
    // A width under 1 us, a negative interval or no pulse at all is refused
    // with the field's message.
    const Field fields[3] = {
        {PulseWidth, &d.PulseWidth, 1, "Error in Pulse Width value. It MUST be a positive integer."},
        {PulseRepetition, &d.PulseRepetition, 0, "Error in Pulse Repetition value. It MUST be a positive integer."},
        {PulseNumber, &d.PulseNumber, 1, "Error in Number of Pulse value. It MUST be a positive integer."}};
    // Fields are checked and stored one at a time, in this order. A refusal ends the method with
    // the earlier fields already stored and the Apply button still enabled.
    for (const Field& f : fields) {
        int v = 0;
        if (!TryStrToInt(Trim(f.box->Text()), v) || v < f.minimum) {
            MessageBoxW(Handle(), f.message, "Korvelle", MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
            // The last accepted value returns to the box, and the focus goes there for a new
            // attempt.
            f.box->SetText(IntToStr(*f.value));
            CorrectIn(f.box);
            return;
        }
        *f.value = v;
    }
    // Length of the whole train: 1000 pulses of 100 us with intervals of 900 us give 1.00s. The
    // cast keeps the sum and the product out of integer arithmetic, where large entries could
    // overflow.
    Label11->SetCaption(Fixed(d.PulseNumber * (static_cast<extended>(d.PulseWidth) + d.PulseRepetition) * 1e-6L, 15, 2) + "s");
    // One sample is the finest step a pulse can have: at 44100 Hz that is 22.68 microseconds.
    Label12->SetCaption("Resolution = " + Fixed(d.FreqCampGen != 0 ? 1e6L / d.FreqCampGen : 1e6L, 15, 2) + "microsec.");
    ApplyPulse->SetEnabled(false);
    // With no thread playing, the synthesis is left alone and the values wait in the record.
    if (GenThread != nullptr)
        SetPulseTiming(*Synthesis, d.PulseRepetition, d.PulseWidth);
}

void TGenFun::RadioGroup3Click(TObject*)
{
    // Entry 2 repeats a set number of pulses, the one mode in which the count and the total
    // duration mean anything.
    const bool counted = RadioGroup3->ItemIndex() == 2;
    PulseNumber->SetEnabled(counted);
    Label10->SetEnabled(counted);
    Label11->SetEnabled(counted);
    ApplyPulse->SetEnabled(true);
}

void TGenFun::PulseFieldChange(TObject*) { ApplyPulse->SetEnabled(true); }
void TGenFun::PulseFieldKeyDown(TObject*, WORD& key, TShiftState)
{
    if (key == EnterKey)
        ApplyPulseClick(nullptr);
}

// ----------------------------------------------------------------- sweep

void TGenFun::SweepFieldChange(TObject* Sender)
{
    Button29->SetEnabled(true);
    if (auto* box = dynamic_cast<TEdit*>(static_cast<TComponent*>(Sender)))
        box->SetColor(ApplyPending);
}

void TGenFun::SweepKey(TEdit* box, char& key)
{
    if (box == TimeToSweep)
        KeyFilterSigned(key);
    else
        KeyFilterFloat(key);
    if (key != 13)
        return;
    TGENDATA& d = DatiGeneratore;
    // All accepted values are positive, so -1 marks a refusal. The record then keeps its value and
    // the box its pending colour.
    extended v = -1;
    if (box == TimeToSweep)
        v = TextToIntChecked(box->Text(), -1, 1, 100, true, Handle());
    else
        v = TextToFloatChecked(box->Text(), -1, 0.1, d.FreqCampGen / 2, true, Handle());
    if (v < 0)
        return;
    box->SetColor(clWindow);
    if (box == TimeToSweep)
        d.TimeToSweep = v;
    else if (box == FromFreq)
        d.FromFreq = v;
    else
        d.ToFreq = v;
    Button29->SetEnabled(false);
}

void TGenFun::TimeToSweepKeyPress(TObject*, char& key) { SweepKey(TimeToSweep, key); }
void TGenFun::FromFreqKeyPress(TObject*, char& key) { SweepKey(FromFreq, key); }
void TGenFun::ToFreqKeyPress(TObject*, char& key) { SweepKey(ToFreq, key); }

void TGenFun::Button29Click(TObject*)
{
    for (TEdit* box : {TimeToSweep, FromFreq, ToFreq}) {
        // A fresh Enter for each box, as the key goes by reference through filters that may change
        // it. This applies all three boxes the way typing Enter in each would.
        char key = 13;
        SweepKey(box, key);
    }
    Button29->SetEnabled(false);
}

void TGenFun::BiDirClick(TObject*)
{
    DatiGeneratore.Direction = BiDir->Checked();
    if (GenThread != nullptr)
        GenThread->NextSweepUp.store(false);
}

// ------------------------------------------------------ triangle/sawtooth

void TGenFun::TrackBar5Change(TObject*)
{
    if (Loading)
        return;
    DatiGeneratore.BreakPointTriangleL = static_cast<extended>(TrackBar5->Position()) / TrackBar5->Max() * 0.5L;
    RedrawLevelsAndShapes();
}

void TGenFun::TrackBar6Change(TObject*)
{
    if (Loading)
        return;
    DatiGeneratore.BreakPointTriangleR = static_cast<extended>(TrackBar6->Position()) / TrackBar6->Max() * 0.5L;
    RedrawLevelsAndShapes();
}

void TGenFun::Button9Click(TObject*) { TrackBar5->SetPosition(TrackBar5->Max() / 2); }
void TGenFun::Button10Click(TObject*) { TrackBar6->SetPosition(TrackBar6->Max() / 2); }
void TGenFun::LeftPaintPaint(TObject*) { RedrawLevelsAndShapes(); }

void TGenFun::DrawShape(TPaintBox* box, TTrackBar* bar, float frequency, TLabel* b1, TLabel* b2, TLabel* perc,
                        TColor colour)
{
    const extended q = static_cast<extended>(bar->Position()) / std::max(1, bar->Max());
    // A frequency of zero would divide by zero in the two durations below.
    const extended f = frequency != 0 ? frequency : 0.001L;
    // The rising part and the rest of the period, in milliseconds. At 100 Hz a bar position of 250
    // gives 2.50, and the second label gets what remains of the 10 ms, 7.50.
    b1->SetCaption(Fixed(bar->Max() * q / f, 15, 2) + " mSec");
    b2->SetCaption(Fixed(1000 / f - bar->Max() * q / f, 15, 2) + " mSec");
    perc->SetCaption(Fixed(q * 100, 15, 2) + "%");
    TCanvas* c = box->Canvas();
    const int W = box->Width(), H = box->Height();
    // The labels are already set at this point, so they stay correct even when there is no surface
    // to draw on.
    if (c == nullptr || W <= 0 || H <= 0)
        return;
    c->Brush()->SetColor(clBlack);
    c->FillRect(Rect(0, 0, W, H));
    c->Pen()->SetColor(LampOff);
    c->MoveTo(0, H / 2);
    c->LineTo(W, H / 2);
    c->MoveTo(W / 2, 0);
    c->LineTo(W / 2, H);
    c->Pen()->SetColor(colour);
    // The peak moves within the left half of the box and the trough mirrors it in the right half.
    // In a box 200 wide the middle of the bar puts the peak at 50 and the trough at 150.
    const int x = TruncSat<std::int32_t>(static_cast<extended>(W / 2) / std::max(1, bar->Max()) * bar->Position());
    c->MoveTo(0, H / 2);
    c->LineTo(x, 0);
    // At position 0 the trough would fall on column W, just outside the box, so it is drawn one
    // pixel further left.
    c->LineTo(x == 0 ? W - x - 1 : W - x, H);
    c->LineTo(W - 1, H / 2);
}

void TGenFun::RedrawLevelsAndShapes()
{
    Label3->SetCaption("A = " + IntToStr(TruncSat<std::int32_t>(static_cast<extended>(TrackBar2->Position()) /
                                                                 std::max(1, TrackBar2->Max()) * 100)) + " %");
    Label8->SetCaption("B = " + IntToStr(TruncSat<std::int32_t>(static_cast<extended>(TrackBar4->Position()) /
                                                                 std::max(1, TrackBar4->Max()) * 100)) + " %");
    const TColor leftColour = GenHost.TraceColour ? GenHost.TraceColour(false) : clLime;
    const TColor rightColour = GenHost.TraceColour ? GenHost.TraceColour(true) : clRed;
    DrawShape(LeftPaint, TrackBar5, ShownFreqA, B1L, B2L, PercL, leftColour);
    DrawShape(RightPaint, TrackBar6, ShownFreqB, B1R, B2R, PercR, rightColour);
}

// ----------------------------------------------------------------- On/Off

void TGenFun::ShowRunState(bool running)
{
    // Caption and state name both tell what a click would do, so a running generator shows "Off"
    // and reports "WaveOff".
    OnOff->SetCaption(running ? "Off" : "On");
    Panel1->SetColor(running ? LampOn : LampOff);
    if (GenHost.ShowState)
        GenHost.ShowState(running ? "WaveOff" : "WaveOn", IsGenerating() ? RunningHint : IdleHint);
}

void TGenFun::LockForRun(bool running, bool loop)
{
    // A loop plays a buffer computed once at the start, so everything that shapes it is locked.
    // While streaming these controls stay usable, because the thread takes changes as it plays.
    if (loop) {
        for (TControl* c : std::initializer_list<TControl*>{Loop, WaveLEFT, TrackBar1, Edit1, Button7, UpDown8, Button8,
                                                            TrackBar3, Edit2, Lock, TrackBar2, TrackBar4, CheckBox2,
                                                            phase, Button11, TrackBar5, TrackBar6, Button9, Button10})
            c->SetEnabled(!running);
    }
    GroupBox10->SetEnabled(!running);
    // A distortion measurement needs a steady rate and format, so these four stay locked while one
    // is running even if the generator is off.
    const bool rateFree = !running && !(GenHost.ThdMeasuring && GenHost.ThdMeasuring());
    for (TControl* c : std::initializer_list<TControl*>{FreqCamp, Buff, BitPerS, NumOfBuff})
        c->SetEnabled(rateFree);
    for (TControl* c : std::initializer_list<TControl*>{Label29, Label36, Label37, FromFreq, ToFreq, TimeToSweep})
        c->SetEnabled(!running);
    Button29->SetVisible(!running);
    // The blanket enabling above ignores wave and channel choices, so these calls restore them.
    // EnableChannel comes last because it switches off what belongs to an unchecked channel,
    // whatever ChannelControlsForCode has enabled.
    if (!running) {
        Loop->SetEnabled(true);
        WaveLEFT->SetEnabled(left->Checked());
        ChannelControlsForCode(false, WaveCodeL);
        ChannelControlsForCode(true, WaveCodeR);
        EnableChannel(false);
        EnableChannel(true);
    }
}

void TGenFun::OnOffClick(TObject*)
{
    // Writes channel A's level from the bar to the record and the box before the start, so that
    // playback begins with what the window shows.
    if (!GeneratorOn)
        TrackBar2Change(nullptr);
    GeneratorOn = !GeneratorOn;
    // The device is asked for at each switch, so another choice takes effect at the next On.
    OutputDevice = GenHost.OutputDevice ? GenHost.OutputDevice() : 0;
    const TGENDATA& d = DatiGeneratore;
    // A pass-through wave has nothing to play without input, so capture is started first if it is
    // idle.
    if (GeneratorOn && (d.WaveFunctL == WavePassThrough || d.WaveFunctR == WavePassThrough) &&
        GenHost.CaptureRunning && !GenHost.CaptureRunning() && GenHost.StartCapture)
        GenHost.StartCapture();
    // Both start methods disable the loop box until Off, so Off takes the same branch that On
    // took.
    if (Loop->Checked()) {
        if (GeneratorOn)
            StartOwnLoop();
        else
            StopOwnLoop();
    } else {
        if (GeneratorOn)
            StartStreaming();
        else
            StopStreaming();
    }
}

void TGenFun::SwitchOff()
{
    // OnOffClick toggles, so without this test a second call would switch the generator on again.
    if (GeneratorOn)
        OnOffClick(nullptr);
}

void TGenFun::PassThroughCapture(const std::int32_t* left, const std::int32_t* right, int frames)
{
    // The local shared pointer keeps the ring alive during Append, even if StopStreaming clears
    // the active one at the same moment.
    if (const std::shared_ptr<PassThroughRing> ring = ActivePassThrough())
        ring->Append(left, right, frames);
}

bool TGenFun::IsGeneratorSuspended() const { return GenThread != nullptr && GenThread->Suspended(); }

CustomScaling TGenFun::CurrentCustomScaling() const
{
    CustomScaling c;
    // Levels are passed as fractions of the bar, 16383 of 32767 as about 0.5, which makes them
    // independent of the bit depth. The offsets are in Hz from the first harmonic.
    c.FractionL = static_cast<double>(LevelValueL) / std::max(1, TrackBar2->Max());
    c.FractionR = static_cast<double>(LevelValueR) / std::max(1, TrackBar4->Max());
    c.OffsetL = CustomOffsetA;
    c.OffsetR = CustomOffsetB;
    return c;
}

void TGenFun::StartStreaming()
{
    TGENDATA& d = DatiGeneratore;
    // The thread is made here but let go by Resume further down. Sweep, pass-through ring and loss
    // display are set up in between, so that the first samples find them ready.
    if (GenThread == nullptr)
        GenThread = new FuncGen(true, d.LevelL, d.LevelR, OutputDevice, CurrentCustomScaling());
    WaveOutHandle = GenThread->WaveOut;
    d.OldFreqA = d.FreqA;
    EndFrequencyChange(d, GeneratorChannel::A);
    GenThread->SetupSweep(true);
    SetActivePassThrough(GenThread->PassThroughInput());
    Loop->SetEnabled(false);
    // No count equals -1, so the first timer tick cannot take a thread that has just started for
    // one that stands still.
    LastLoopCount = -1;
    ShowOutputLoss(0, 0, true);
    GenThread->Resume();
    Timer1->SetEnabled(true);
    LockForRun(true, false);
    ShowRunState(true);
}

void TGenFun::StopStreaming()
{
    // Each call pauses a part of the program and returns the function that resumes it. Both are
    // held until the thread is gone, and either may be empty.
    const std::function<void()> restore = GenHost.PauseReconstruction ? GenHost.PauseReconstruction() : nullptr;
    const std::function<void()> resumeCounter = GenHost.PauseCounter ? GenHost.PauseCounter() : nullptr;
    if (GenThread != nullptr) {
        // Off always joins and frees the thread; the next On makes a new one.
        SetActivePassThrough(nullptr);
        // Stop, wait, read, delete, in this order: the counters are final once the thread has
        // ended and are lost once it is deleted.
        GenThread->RequestStop();
        GenThread->WaitFor();
        // The run's last count stays shown until the next On.
        ShowOutputLoss(GenThread->LostFrames.load(), GenThread->DeviceUnderflows.load(), false);
        delete GenThread;
        GenThread = nullptr;
    }
    WaveOutHandle = nullptr;
    Timer1->SetEnabled(false);
    LockForRun(false, false);
    ShowRunState(false);
    // Resumed in the reverse order of pausing.
    if (resumeCounter)
        resumeCounter();
    if (restore)
        restore();
}

void TGenFun::StartOwnLoop()
{
    TGENDATA& d = DatiGeneratore;
    Synthesis->UpdateRateConstants();
    const int code = WaveLEFT->ItemIndex();
    // Pink noise is played at 44100 Hz whatever rate is set; the other waves use the set rate.
    LoopFormat = LoopFormatFor(code == WavePinkNoise ? 44100u : static_cast<unsigned>(d.FreqCampGen), BitDepth);
    LoopRequest r;
    r.Code = code;
    // A loop plays channel A's wave and frequency on both sides, while the two levels stay
    // separate.
    r.F = r.F2 = ShownFreqA;
    r.AL = LevelValueL;
    r.AR = LevelValueR;
    r.N = d.FreqCampGen;
    r.BitDepth = BitDepth;
    r.CustomOffset = CustomOffsetA;
    r.LevelMaximumL = std::max(1, TrackBar2->Max());
    r.LevelMaximumR = std::max(1, TrackBar4->Max());
    OwnLoop = OpenLoopPlayback(r, &WaveOutHandle);
    // A failed start closes whatever was opened and takes back the On that OnOffClick had already
    // noted. Controls and lamp have not been touched yet, so the window still shows the idle
    // state.
    if (OwnLoop == nullptr) {
        StopLoopDevice(WaveOutHandle, nullptr);
        WaveOutHandle = nullptr;
        GeneratorOn = false;
        return;
    }
    LockForRun(true, true);
    ShowRunState(true);
}

void TGenFun::StopOwnLoop()
{
    StopLoopDevice(WaveOutHandle, OwnLoop);
    OwnLoop = nullptr;
    WaveOutHandle = nullptr;
    const std::function<void()> restore = GenHost.PauseReconstruction ? GenHost.PauseReconstruction() : nullptr;
    LockForRun(false, true);
    Timer1->SetEnabled(false);
    ShowRunState(false);
    if (restore)
        restore();
}

void TGenFun::ShowOutputLoss(std::uint64_t lostFrames, std::uint32_t underflows, bool running)
{
    ShownLostFrames = lostFrames;
    ShownUnderflows = underflows;
    // A loss stays red for the rest of the run: a gap in the output must not
    // pass for part of the signal.
    const bool lost = lostFrames > 0 || underflows > 0;
    LossLamp->SetColor(lost ? clRed : running ? LampOn : LampOff);
    LossCount->SetCaption("Lost: " + IntToStr(static_cast<std::int64_t>(lostFrames)));
    String hint = "Output frames lost in gaps since On: " + IntToStr(static_cast<std::int64_t>(lostFrames));
    if (underflows > 0)
        hint += "; underflows reported by the device: " + IntToStr(static_cast<std::int64_t>(underflows));
    LossLamp->SetHint(hint);
    LossCount->SetHint(hint);
}

void TGenFun::Timer1Timer(TObject*)
{
    BlinkOn = !BlinkOn;
    if (GenThread == nullptr)
        return;
    ShowOutputLoss(GenThread->LostFrames.load(), GenThread->DeviceUnderflows.load(), true);
    const std::int32_t count = GenThread->LoopCounter.load();
    // After each tick that saw progress the counter is reset to 0 and LastLoopCount is 0 as well,
    // so finding 0 again means that nothing was played since. If the thread has also finished by
    // itself, the generator is switched off; otherwise the lamp just stops blinking.
    if (count == LastLoopCount) {
        if (GenThread->ExecuteDone)
            SwitchOff();
        return;
    }
    if (GenHost.ShowState)
        GenHost.ShowState(BlinkOn ? "WaveOff" : "", RunningHint);
    Panel1->SetColor(BlinkOn ? LampOn : LampOff);
    LastLoopCount = 0;
    GenThread->ResetLoopCounter();
}

// ------------------------------------------------------------------ loops

MMRESULT TGenFun::ShowWaveOutError(HWND owner, MMRESULT code) { return ::ShowWaveOutError(owner, code); }

// Takes the device and the format from OutputDevice and LoopFormat, so callers must set both
// first. They treat a null result as a failed start.
LoopBuffer* TGenFun::OpenLoopPlayback(const LoopRequest& request, HWAVEOUT* handle)
{
    return OpenLoop(Handle(), OutputDevice, LoopFormat, request, handle);
}

LoopBuffer* TGenFun::StartLoopSignal(LoopBuffer*, HWAVEOUT* handle, std::int32_t type, std::uint32_t a,
                                     std::uint32_t b, double c, double d)
{
    LoopRunning = true;
    OutputDevice = GenHost.OutputDevice ? GenHost.OutputDevice() : 0;
    Synthesis->UpdateRateConstants();
    LoopFormat = LoopFormatFor(static_cast<unsigned>(DatiGeneratore.FreqCampGen), BitDepth);
    LoopRequest r;
    // Type 0 is a DC level with a sine, type 1 two sines, anything else a plain sine.
    r.Code = type == 0 ? int{LoopDcAndSine} : type == 1 ? int{LoopTwoSines} : int{WaveSine};
    // The frequencies cross over: d becomes the first and c the second.
    r.F = d;
    r.F2 = c;
    // Type 2 plays a on both sides; otherwise the left gets b and the right a. With a 1000 and b
    // 500, type 2 gives 1000 and 1000, type 1 gives 500 on the left and 1000 on the right.
    r.AL = type == 2 ? a : b;
    r.AR = a;
    r.N = DatiGeneratore.FreqCampGen;
    r.BitDepth = BitDepth;
    LoopBuffer* buffer = OpenLoopPlayback(r, handle);
    // A failed start leaves nothing playing.
    if (buffer == nullptr)
        LoopRunning = false;
    return buffer;
}

LoopBuffer* TGenFun::StartLoopFile(LoopBuffer*, HWAVEOUT* handle, double rate, std::int32_t frames,
                                   std::uint32_t rightAmplitude, std::uint32_t leftAmplitude)
{
    OutputDevice = GenHost.OutputDevice ? GenHost.OutputDevice() : 0;
    Synthesis->UpdateRateConstants();
    // The file's rate and FileBitDepth are used here, apart from the generator's own settings.
    LoopFormat = LoopFormatFor(static_cast<unsigned>(TruncSat<std::int32_t>(rate)), FileBitDepth);
    LoopRequest r;
    r.Code = LoopTextWave;
    r.AL = leftAmplitude;
    r.AR = rightAmplitude;
    // The shorter channel limits the length, so that the request does not ask for samples beyond
    // the end of either one.
    const auto available = static_cast<std::int32_t>(std::min(TextLeft.size(), TextRight.size()));
    r.N = std::min(frames, available);
    r.BitDepth = FileBitDepth;
    r.TextLeft = TextLeft.empty() ? nullptr : TextLeft.data();
    r.TextRight = TextRight.empty() ? nullptr : TextRight.data();
    return OpenLoopPlayback(r, handle);
}

bool TGenFun::StopLoopPlayback(HWAVEOUT handle, LoopBuffer* buffer)
{
    // LoopRunning stays set when the device could not be stopped, so the flag does not claim
    // silence too early.
    const bool stopped = StopLoopDevice(handle, buffer);
    if (stopped)
        LoopRunning = false;
    return stopped;
}

// Stops a loop like StopLoopPlayback but leaves LoopRunning alone, as that flag belongs to
// StartLoopSignal; the text waveform's loop ends this way.
bool TGenFun::CloseLoopDevice(HWAVEOUT handle, LoopBuffer* buffer) { return StopLoopDevice(handle, buffer); }

HWAVEOUT TGenFun::GetLoopDevice() const { return WaveOutHandle; }

void TGenFun::LoopClick(TObject*)
{
    const bool loop = Loop->Checked();
    // In loop mode channel A's controls stand for both sides, so those that belong to B, and the
    // two channel boxes, are hidden.
    for (TControl* c : std::initializer_list<TControl*>{right, left, WaveRIGHT, TrackBar3, Edit2, Lock, GroupBox7})
        c->SetVisible(!loop);
    if (loop) {
        Button8->SetVisible(false);
        GroupBox5->SetCaption("Left and  Right");
        WaveLEFT->SetFontColor(clBlack);
        GroupBox11->SetVisible(false);
        Button1->SetEnabled(false);
        Label4->SetVisible(true);
    } else {
        const int entry = WaveRIGHT->ItemIndex();
        // B's Apply button comes back for the first two waves and the triangle, and then with the
        // channel checked; its up-down control copies that visibility further down.
        if ((entry < 2 || entry == WaveTriangle) && right->Checked())
            Button8->SetVisible(true);
        GroupBox5->SetCaption("Left(A) channel");
        WaveLEFT->SetFontColor(GenHost.TraceColour ? GenHost.TraceColour(false) : clBlack);
        GroupBox11->SetVisible(true);
        Button1->SetEnabled(true);
        PageControl1Change(nullptr);
        Label4->SetVisible(false);
    }
    UpDown9->SetVisible(Button8->Visible());
    DatiGeneratore.Loop = loop;
}

// ------------------------------------------------------------- text waveforms

void TGenFun::Button16Click(TObject*)
{
    OpenDialog2->SetFilter("Function files (*.txt)|*.TXT");
    OpenDialog2->SetDefaultExt("txt");
    OpenDialog2->SetFileName("*.txt");
    if (OpenDialog2->Execute(Handle()))
        ReadWaveformFile(OpenDialog2->FileName());
}

void TGenFun::ReadWaveformFile(const String& fileName)
{
    FileLoading->SetVisible(true);
    TextWaveResult r = ReadTextWaveform(fileName);
    FileLoading->SetVisible(false);
    // A file that cannot be used leaves the earlier waveform and its frame count in place.
    if (!r.Loaded()) {
        MessageBoxW(Handle(), r.Message, "Korvelle", MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
        return;
    }
    // Just the two sample lists are moved out of the result; its status and message are still read
    // below.
    TextLeft = std::move(r.Left);
    TextRight = std::move(r.Right);
    FileFrames = static_cast<std::int32_t>(TextLeft.size());
    FileInfo->SetCaption(ExtractFileName(fileName) + ": " + IntToStr(FileFrames) + " pairs");
    Button17->SetEnabled(FileFrames > 0);
    // A shortened file counts as loaded, so this note comes after the waveform has been taken
    // over.
    if (r.Status == TextWaveStatus::Truncated)
        MessageBoxW(Handle(), r.Message, "Korvelle", MB_OK | MB_ICONINFORMATION | MB_SYSTEMMODAL);
}

void TGenFun::Button17Click(TObject*)
{
    // The caption is the record of whether the file is playing. A changed wording here or in the
    // layout would break the toggle.
    if (Button17->Caption() == "Run") {
        Button17->SetCaption("Stop");
        FileBuffer = StartLoopFile(nullptr, &FileWaveOut, FileSampleRate, FileFrames, 1, 1);
        if (FileBuffer == nullptr) {
            MessageBoxW(Handle(), "Error generating file waveform. Check device settings.", "Korvelle",
                        MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
            CloseLoopDevice(FileWaveOut, nullptr);
            FileWaveOut = nullptr;
        }
        return;
    }
    CloseLoopDevice(FileWaveOut, FileBuffer);
    FileWaveOut = nullptr;
    FileBuffer = nullptr;
    Button17->SetCaption("Run");
}

void TGenFun::Button63Click(TObject*)
{
    // A refused entry (the shared warning has been shown) or 0 keeps the
    // rate in force.
    const extended v = TextToFloatChecked(Edit45->Text(), 0, 0, 96000, true, Handle());
    const auto rate = TruncSat<std::int32_t>(v);
    if (rate > 0)
        FileSampleRate = rate;
    Edit45->SetText(IntToStr(FileSampleRate));
    // Comes after the box has been rewritten, because Edit45Change enables the button on any
    // change of text.
    Button63->SetEnabled(false);
}

void TGenFun::Edit45Change(TObject*) { Button63->SetEnabled(true); }

void TGenFun::Edit45KeyDown(TObject*, WORD& key, TShiftState)
{
    if (key == EnterKey)
        Button63Click(nullptr);
}

void TGenFun::Edit45KeyPress(TObject*, char& key) { KeyFilterFloat(key); }

void TGenFun::RadioButton1Click(TObject*)
{
    if (RadioButton1->Checked())
        FileBitDepth = 8;
}

void TGenFun::RadioButton2Click(TObject*)
{
    if (RadioButton2->Checked())
        FileBitDepth = 16;
}

void TGenFun::RadioButton3Click(TObject*)
{
    if (RadioButton3->Checked())
        FileBitDepth = 24;
}

// ------------------------------------------------------- custom function files

namespace {

// The file dialogs start in the WaveForm folder when there is one.
String FunctionFolder()
{
    const String here = GetCurrentDir();
    const String folder = here + "/WaveForm";
    return DirectoryExists(folder) ? folder : here;
}

// The amplitude box's text for an amplitude in sample steps: the number of
// the harmonic's name without its "%".
String AmplitudeBoxText(double steps, int scale, double fullScale)
{
    String text = harmonic_names::AmplitudeText(steps, scale, fullScale);
    if (!text.empty() && text.back() == '%')
        text.pop_back();
    return text;
}

// Serves opening and saving alike, since a save dialog is an open dialog by inheritance.
void PrepareFunctionDialog(TOpenDialog* dialog)
{
    dialog->SetInitialDir(FunctionFolder());
    dialog->SetFilter("Function files (*.fun)|*.FUN");
    dialog->SetDefaultExt("fun");
    dialog->SetFileName("*.fun");
}

}  // namespace

void TGenFun::RefreshHarmonicList()
{
    ListBox1->Clear();
    // Used entries stand without gaps from the start of the table, and the first empty name ends
    // them. List row i is therefore WAVE[i], which the edit and delete commands rely on.
    for (int i = 0; WAVE != nullptr && i < WaveTableSize && !WAVE[i].Name.empty(); ++i)
        ListBox1->Items()->Add(WAVE[i].Name);
}

bool TGenFun::SaveFunctionTo(const String& path)
{
    FunFunction f = FunctionFromTable(WAVE);
    // No selection gives -1, which is saved as 0, the dB scale.
    f.DbPerc = std::max(0, scale->ItemIndex());
    f.TimeDiv = PreviewTimeDiv;
    f.Amp = PreviewZoom;
    std::string reason;
    if (!WriteFunFile(path, f, &reason)) {
        MessageBoxW(Handle(), "Cannot save " + ExtractFileName(path) + ": " + reason + ".", "Korvelle",
                    MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
        // An enabled save button is the mark of unsaved work. Button23Click reads it before it
        // loads another function.
        Button22->SetEnabled(true);
        return false;
    }
    GroupBox11->SetCaption("Custom Function: " + path);
    Button22->SetEnabled(false);
    return true;
}

void TGenFun::Button22Click(TObject*)
{
    // A function that has no file yet goes through the dialog first.
    if (CustomFileName.empty()) {
        Button25Click(nullptr);
        return;
    }
    SaveFunctionTo(CustomFileName);
}

void TGenFun::Button25Click(TObject*)
{
    PrepareFunctionDialog(SaveDialog1);
    if (!SaveDialog1->Execute(Handle()))
        return;
    CustomFileName = SaveDialog1->FileName();
    SaveFunctionTo(CustomFileName);
}

void TGenFun::Button23Click(TObject*)
{
    // The question appears when unsaved changes are marked by the enabled save button; any answer
    // but OK keeps the present function.
    if (Button22->Enabled() &&
        MessageBoxW(Handle(), "The current wave function could not be saved; continue anyway?", "Warning!",
                    MB_OKCANCEL | MB_ICONWARNING) != IDOK)
        return;
    PrepareFunctionDialog(OpenDialog2);
    if (!OpenDialog2->Execute(Handle()))
        return;
    LoadFunctionFile(OpenDialog2->FileName());
}

bool TGenFun::LoadFunctionFile(const String& path)
{
    // A stored name in the program's own form ("\WaveForm\Example.fun") is
    // looked up in the working folder, then in the installed data folder;
    // a full path is taken as it is.
    const FunReadResult r = ReadFunFile(FindDataFile(path));
    if (r.Status != FunReadStatus::Ok) {
        MessageBoxW(Handle(), r.Message, "Korvelle", MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
        return false;
    }
    // Reached after a successful read, so a bad file leaves the table and the names as they were.
    StoreFunctionInTable(r.Function, WAVE);
    // The name is kept as it was given, not as the full path found for it, so that a stored short
    // form is looked up again next time.
    CustomFileName = path;
    RefreshHarmonicList();
    // Without the guard, choosing the scale could run scaleClick, which renames all entries.
    EditGuard = true;
    scale->SetItemIndex(r.Function.DbPerc == 1 ? 1 : 0);
    EditGuard = false;
    Label38->SetCaption(r.Function.DbPerc == 1 ? "Amplitude (%)" : "Amplitude (dB)");
    PreviewTimeDiv = r.Function.TimeDiv;
    PreviewZoom = r.Function.Amp;
    GroupBox11->SetCaption("Custom Function: " + path);
    Button22->SetEnabled(false);
    ListBox1->SetItemIndex(ListBox1->Items()->Count() > 0 ? 0 : -1);
    ListBox1Click(nullptr);
    DatiGeneratore.CustomFunction = path;
    PublishCustomFunction();
    // ListBox1Click above composes the harmonic's name, and that enables this button although
    // nothing has been edited.
    Button26->SetEnabled(false);
    return true;
}

void TGenFun::Button13Click(TObject*)
{
    if (MessageBoxW(Handle(), "Warning: all defined harmonics will be erased. Are you sure?", "Korvelle",
                    MB_OKCANCEL | MB_ICONWARNING | MB_SYSTEMMODAL) != IDOK)
        return;
    ClearWaveTable();
    PublishCustomFunction();
    scale->SetItemIndex(0);
    Label38->SetCaption("Amplitude (dB)");
    GroupBox11->SetCaption("Custom Function: NONAME");
    ListBox1->Clear();
    // With the list empty this puts the boxes back to their starting values.
    ListBox1Click(nullptr);
    DatiGeneratore.CustomFunction.clear();
}

void TGenFun::scaleClick(TObject*)
{
    if (EditGuard)
        return;
    const int chosen = scale->ItemIndex() == harmonic_names::ScalePercent ? harmonic_names::ScalePercent
                                                                          : harmonic_names::ScaleDb;
    Label38->SetCaption(chosen == harmonic_names::ScalePercent ? "Amplitude (%)" : "Amplitude (dB)");
    EditGuard = true;
    // CustomAmplitude stays in sample steps and just its text changes scale. The guard keeps
    // HarmonicBoxChange from reading the rounded text back over the exact value.
    Amplitude_->SetText(AmplitudeBoxText(CustomAmplitude, chosen, FullScaleSteps));
    EditGuard = false;
    // Every entry is renamed from its own stored values; the stored
    // amplitudes keep the scale they were entered in.
    int last = 0;
    for (int i = 0; WAVE != nullptr && i < WaveTableSize && !WAVE[i].Name.empty(); ++i) {
        WAVE[i].Name = harmonic_names::StoredName(WAVE[i], chosen, FullScaleSteps);
        last = i;
    }
    RefreshHarmonicList();
    PublishCustomFunction();
    // Rebuilding the list drops the selection, so the last entry is chosen and its values shown.
    ListBox1->SetItemIndex(ListBox1->Items()->Count() > 0 ? last : -1);
    ListBox1Click(nullptr);
    if (Visible())
        ListBox1->SetFocus();
}

// ------------------------------------------------------- the edited harmonic

int TGenFun::AmplitudeScale() const
{
    // No selection counts as dB.
    return scale->ItemIndex() == harmonic_names::ScalePercent ? harmonic_names::ScalePercent
                                                               : harmonic_names::ScaleDb;
}

double TGenFun::CaptureHalfRate() const
{
    // Upper limit for harmonic frequencies: half the capture's rate, or half the generator's when
    // the host gives no usable number. A capture at 48000 allows up to 24000 Hz.
    int rate = 0;
    if (GenHost.CaptureRateText)
        rate = StrToIntDef(GenHost.CaptureRateText(), 0);
    if (rate <= 0)
        rate = DatiGeneratore.FreqCampGen;
    return rate / 2.0;
}

// Pairs each harmonic box with its up-down control and gives null for anything else, on which the
// callers return. HarmonicUpDownClick holds the reverse pairing, so a new pair must go into both.
TUpDown* TGenFun::PartnerOf(TObject* box) const
{
    if (box == Amplitude_)
        return UpDown1;
    if (box == Phase_)
        return UpDown2;
    if (box == Frequency_)
        return UpDown3;
    if (box == Phase_Amp)
        return UpDown5;
    if (box == Frequency_Amp)
        return UpDown6;
    if (box == PercMod)
        return UpDown7;
    return nullptr;
}

namespace {

void SetPartner(TUpDown* updown, extended value)
{
    // Cuts the fraction, 12.7 becoming 12, and clamps before the cast, so that a huge value cannot
    // overflow the integer.
    const extended clamped = std::clamp<extended>(std::trunc(value), updown->Min(), updown->Max());
    updown->SetPosition(static_cast<int>(clamped));
}

}  // namespace

void TGenFun::ComposeHarmonicName()
{
    const String name = harmonic_names::ComposeName(
        std::max(0, TypeOfAmp_->ItemIndex()), harmonic_names::AmplitudeText(CustomAmplitude, AmplitudeScale(), FullScaleSteps),
        Phase_->Text(), Frequency_->Text(), Phase_Amp->Text(), Frequency_Amp->Text(), PercMod->Text());
    // The amplitude part of the name comes from the exact CustomAmplitude, the other parts from
    // the text in the boxes.
    NameHarm->SetCaption(name);
    // A newly composed name counts as an edit that can be written over the selected entry.
    Button26->SetEnabled(true);
}

void TGenFun::HarmonicBoxChange(TObject* Sender)
{
    auto* box = dynamic_cast<TEdit*>(Sender);
    TUpDown* partner = PartnerOf(Sender);
    if (box == nullptr || partner == nullptr)
        return;
    const double G = FullScaleSteps;
    if (box == Amplitude_) {
        if (EditGuard)
            return;
        const bool percent = AmplitudeScale() == harmonic_names::ScalePercent;
        // A refused entry counts as 20 percent or -9 dB. The lower limit of -1000 dB leaves room
        // for the -999 that stands for silence.
        const extended v = percent ? TextToFloatChecked(box->Text(), 20, 0, 100, true, Handle())
                                   : TextToFloatChecked(box->Text(), -9, -1000, 0, true, Handle());
        // Both scales end in sample steps: with 65535 steps, 10 percent and -20 dB each give
        // 6553.5.
        CustomAmplitude = static_cast<double>(percent ? G * v / 100 : std::pow(10.0L, v / 20) * G);
        // The up-down control counts in percent, whichever scale the box shows.
        SetPartner(UpDown1, G > 0 ? CustomAmplitude / G * 100 : 0);
        ComposeHarmonicName();
        return;
    }
    extended v = 0;
    if (box == Phase_ || box == Phase_Amp)
        v = TextToFloatChecked(box->Text(), 0, 0, 360, true, Handle());
    else if (box == Frequency_ || box == Frequency_Amp)
        v = TextToFloatChecked(box->Text(), 1000, 0, CaptureHalfRate(), true, Handle());
    else
        v = TextToFloatChecked(box->Text(), 100, 0, 100, true, Handle());
    // The partner keeps the whole part of the value, which HarmonicBoxExit later writes back to
    // the box.
    SetPartner(partner, v);
    // Only the carrier's phase renames as it is typed; the others when
    // their box is left.
    if (box == Phase_)
        ComposeHarmonicName();
}

void TGenFun::HarmonicBoxExit(TObject* Sender)
{
    auto* box = dynamic_cast<TEdit*>(Sender);
    TUpDown* partner = PartnerOf(Sender);
    if (box == nullptr || partner == nullptr)
        return;
    if (box == Amplitude_) {
        // The typed amplitude stays as typed; only a guarded re-reading.
        EditGuard = false;
        HarmonicBoxChange(Sender);
        return;
    }
    // What is left in the box becomes a whole number within the partner's
    // range.
    box->SetText(IntToStr(partner->Position()));
    // Composed after the box was rewritten, so the name carries the whole number: 440.5 typed as a
    // frequency leaves 440.
    ComposeHarmonicName();
}

void TGenFun::HarmonicBoxKeyPress(TObject*, char& Key) { KeyFilterFloat(Key); }

void TGenFun::HarmonicUpDownClick(TObject* Sender, TUDBtnType)
{
    auto* updown = dynamic_cast<TUpDown*>(Sender);
    if (updown == nullptr)
        return;
    if (updown == UpDown1) {
        // The amplitude is set directly from the percent position, 50 giving 32767.5 at 16 bits.
        // The guard keeps the box's two decimals from replacing it.
        EditGuard = true;
        CustomAmplitude = FullScaleSteps * updown->Position() * 0.01;
        Amplitude_->SetText(AmplitudeBoxText(CustomAmplitude, AmplitudeScale(), FullScaleSteps));
        EditGuard = false;
    } else {
        TEdit* box = updown == UpDown2 ? Phase_
                     : updown == UpDown3 ? Frequency_
                     : updown == UpDown5 ? Phase_Amp
                     : updown == UpDown6 ? Frequency_Amp
                                         : PercMod;
        box->SetText(IntToStr(updown->Position()));
    }
    ComposeHarmonicName();
}

void TGenFun::EnableEnvelopeBoxes(bool modulated)
{
    for (TControl* c : std::initializer_list<TControl*>{Label51, Label52, Label69, Phase_Amp, Frequency_Amp, PercMod,
                                                        UpDown5, UpDown6, UpDown7})
        c->SetEnabled(modulated);
}

void TGenFun::TypeOfAmp_Change(TObject*)
{
    // Type 0 is the plain harmonic, for which the envelope's phase, frequency and depth have no
    // use.
    EnableEnvelopeBoxes(TypeOfAmp_->ItemIndex() > 0);
    ComposeHarmonicName();
}

bool TGenFun::ReadHarmonicBoxes(TWave& into)
{
    // Every box is read before anything changes: a box that holds no
    // number stops the command with the table as it was.
    struct Field {
        TEdit* box;
        double* target;
    };
    const Field fields[] = {{Phase_, &into.Phase},          {Frequency_, &into.Frequency},
                            {Phase_Amp, &into.PhaseAmp},    {Frequency_Amp, &into.FrequencyAmp},
                            {PercMod, &into.PercModulation}};
    // Fields before a bad one are already written to the target by then. Callers therefore pass a
    // copy of the table entry and store it back after success.
    for (const Field& f : fields) {
        double v = 0;
        if (!TryStrToFloat(f.box->Text(), v)) {
            MessageBoxW(Handle(), "'" + f.box->Text() + "' is not a valid floating point value", "Korvelle",
                        MB_OK | MB_ICONERROR);
            return false;
        }
        *f.target = v;
    }
    const int chosen = AmplitudeScale();
    const double G = FullScaleSteps;
    // Amplitude is stored in the scale chosen at this moment, with -999 for silence in dB.
    if (chosen == harmonic_names::ScalePercent)
        into.Amplitude = G > 0 ? CustomAmplitude / G * 100 : 0;
    else
        into.Amplitude = CustomAmplitude <= 0 || G <= 0 ? -999 : 20 * std::log10(CustomAmplitude / G);
    // The same amplitude in whole sample steps: -20 dB at 16 bits gives 6553. ListBox1Click
    // restores the edited amplitude from this field.
    into.AmplitudeInt = TruncSat<std::int32_t>(CustomAmplitude);
    into.TypeOfAmplitude = std::max(0, TypeOfAmp_->ItemIndex());
    // Taken from the label, so ComposeHarmonicName has to run before this method, as both callers
    // see to.
    into.Name = NameHarm->Caption();
    return true;
}

void TGenFun::Button21Click(TObject*)
{
    if (WAVE == nullptr)
        return;
    const String typed = NameHarm->Caption();
    for (int i = 0; !typed.empty() && i < WaveTableSize; ++i)
        if (WAVE[i].Name == typed) {
            MessageBoxW(Handle(), "Harmonic " + typed + " already exist!", "Korvelle", MB_OK);
            return;
        }
    ComposeHarmonicName();
    // An empty name marks a free entry. As the table has no gaps, the first free index is also the
    // row at which the list adds the name.
    int free = 0;
    while (free < WaveTableSize && !WAVE[free].Name.empty())
        ++free;
    if (free == WaveTableSize) {
        MessageBoxW(Handle(), "The MAXimum number of harmonics has been reached!", "Korvelle", MB_OK);
        return;
    }
    TWave entry = WAVE[free];
    if (!ReadHarmonicBoxes(entry))
        return;
    WAVE[free] = entry;
    ListBox1->Items()->Add(entry.Name);
    Button22->SetEnabled(true);
    PublishCustomFunction();
}

void TGenFun::Button26Click(TObject*)
{
    if (WAVE == nullptr)
        return;
    ComposeHarmonicName();
    const int k = ListBox1->ItemIndex();
    if (k < 0 || k >= ListBox1->Items()->Count() || k >= WaveTableSize) {
        MessageBoxW(Handle(), "Select an item to modify!", "Korvelle", MB_OK);
        return;
    }
    TWave entry = WAVE[k];
    if (!ReadHarmonicBoxes(entry))
        return;
    WAVE[k] = entry;
    // Removed and inserted at the same row, so the list still matches the table; the selection is
    // lost by that and set again.
    ListBox1->Items()->Delete(k);
    ListBox1->Items()->Insert(k, entry.Name);
    ListBox1->SetItemIndex(k);
    if (Visible())
        ListBox1->SetFocus();
    Button22->SetEnabled(true);
    Button26->SetEnabled(false);
    PublishCustomFunction();
}

void TGenFun::Button24Click(TObject*)
{
    const int s = ListBox1->ItemIndex();
    // Nothing to delete, or no row chosen.
    if (WAVE == nullptr || ListBox1->Items()->Count() == 0 || s < 0 || s >= ListBox1->Items()->Count())
        return;
    // The list mirrors the table, so the selected row is the entry to
    // remove; the later entries move up and the table stays gap-free even
    // when two entries carry the same name.
    harmonic_names::DeleteRow(WAVE, s);
    ListBox1->Items()->Delete(s);
    if (Visible())
        ListBox1->SetFocus();
    Button22->SetEnabled(true);
    PublishCustomFunction();
    // The row before the deleted one is chosen: after deleting row 3 that is row 2, after row 0
    // the new first row, and -1 when the list has become empty.
    ListBox1->SetItemIndex(ListBox1->Items()->Count() > 0 ? std::max(0, s - 1) : -1);
    ListBox1Click(nullptr);
}

void TGenFun::ResetHarmonicBoxes()
{
    // The new text also runs HarmonicBoxChange, which accepts both values and brings
    // CustomAmplitude to zero or practically zero.
    Amplitude_->SetText(AmplitudeScale() == harmonic_names::ScalePercent ? "0.0" : "-999");
    Phase_->SetText("0.0");
    Frequency_->SetText("1000.0");
    Frequency_Amp->SetText("0.");
    Phase_Amp->SetText("0.0");
    TypeOfAmp_->SetItemIndex(0);
    PercMod->SetText("100");
    // Cleared last, because the amplitude and phase boxes compose a name as soon as their text
    // changes.
    NameHarm->SetCaption("");
}

void TGenFun::ListBox1Click(TObject*)
{
    const int row = ListBox1->ItemIndex();
    if (ListBox1->Items()->Count() == 0 || WAVE == nullptr) {
        ResetHarmonicBoxes();
        return;
    }
    // The list can have entries without one being selected; the boxes then keep their contents.
    if (row < 0 || row >= WaveTableSize)
        return;
    const TWave& e = WAVE[row];
    const double G = FullScaleSteps;
    // The box shows two decimals; the harmonic keeps its exact amplitude.
    EditGuard = true;
    CustomAmplitude = e.AmplitudeInt;
    Amplitude_->SetText(AmplitudeBoxText(CustomAmplitude, AmplitudeScale(), G));
    EditGuard = false;
    Phase_->SetText(FloatToStr(e.Phase));
    Frequency_->SetText(FloatToStr(e.Frequency));
    Frequency_Amp->SetText(FloatToStr(e.FrequencyAmp));
    Phase_Amp->SetText(FloatToStr(e.PhaseAmp));
    // A type outside the list's four entries is moved to the nearest one.
    TypeOfAmp_->SetItemIndex(std::clamp(e.TypeOfAmplitude, 0, 3));
    PercMod->SetText(FloatToStr(e.PercModulation));
    // The partners are set from the stored values, after the texts whose handlers may have moved
    // them.
    SetPartner(UpDown1, G > 0 ? e.AmplitudeInt / G * 100 : 0);
    SetPartner(UpDown2, e.Phase);
    SetPartner(UpDown3, e.Frequency);
    SetPartner(UpDown5, e.PhaseAmp);
    SetPartner(UpDown6, e.FrequencyAmp);
    SetPartner(UpDown7, e.PercModulation);
    NameHarm->SetCaption(e.Name);
    // Enables or disables the envelope boxes for this type and composes the name anew, which also
    // enables the modify button.
    TypeOfAmp_Change(nullptr);
}

void TGenFun::Button1Click(TObject*)
{
    Hide();
    CustomDef = NewForm<TCustomDef>(this);
    CustomDef->ShowModal();
    delete CustomDef;
    // The global pointer is cleared once the dialog is freed, so that no later test finds a dead
    // window.
    CustomDef = nullptr;
    Show();
}
