// The Uncertainty page: the simulated input source, the error model laid
// over it, and the defaults of the type-A uncertainty windows.
//
// A changed edit turns silver until Enter (or its group's "Apply all")
// accepts it; an accepted value paints it back in the window colour. A
// refused value keeps the setting in force.
#include <algorithm>

#include "engine/Global_var.h"
#include "engine/MonteCarlo.h"
#include "engine/Recorder.h"
#include "generator/GenData.h"
#include "mainwindow/Scope.h"
#include "settings/ConfigRecords.h"
#include "settings/PagesEntry.h"
#include "settings/Settings.h"
#include "vcl/Math.h"
#include "vcl/SysUtils.h"

namespace {

constexpr char EnterKey = 13;

// Owner window for the warning boxes of the checked conversions; nullptr while the main window
// does not exist.
HWND MainHandle() { return Form1 ? Form1->Handle() : nullptr; }

// The colour is more than decoration: AllApplied reads it back to find the entries still waiting,
// so nothing else may paint these edits.
void MarkEdited(TEdit* edit) { edit->SetColor(clSilver); }

bool AllApplied(std::initializer_list<TEdit*> edits)
{
    // A colour other than clWindow counts as pending, so a refused edit, which stays silver, keeps
    // the result false.
    return std::all_of(edits.begin(), edits.end(), [](TEdit* e) { return e->Color() == clWindow; });
}

// A float entry of the page: stored only when accepted. A refused text
// gives the fallback, which is warned about like any other value outside the
// range (so a fallback below the minimum adds the range box) and never
// stored; the NaN fallback passes the range test and warns once.
bool AcceptFloat(TEdit* edit, double minimum, double maximum, extended& value,
                 double fallback = std::numeric_limits<double>::quiet_NaN())
{
    const extended entered = TextToFloatChecked(edit->Text(), fallback, minimum, maximum, true, MainHandle());
    // Both tests are needed. NaN compares unequal to everything, itself included, so the default
    // fallback is caught only by isnan, while a numeric fallback such as -999 is caught only by
    // the comparison. A numeric fallback must therefore lie outside the range, or a valid entry of
    // the same value would be refused.
    if (std::isnan(entered) || entered == extended(fallback))
        return false;
    // The caller's variable is written only here, after the checks, so callers may pass the live
    // setting itself.
    value = entered;
    edit->SetColor(clWindow);
    return true;
}

// The integer entries refuse with the fallback -1, which lies below every
// minimum they have.
bool AcceptInt(TEdit* edit, int minimum, int maximum, int& value)
{
    const int entered = TextToIntChecked(edit->Text(), -1, minimum, maximum, true, MainHandle());
    // With minimum 0 or 1 the fallback -1 is caught here. A minimum of -1 or less would let a
    // refused text through as a value.
    if (entered < minimum)
        return false;
    value = entered;
    edit->SetColor(clWindow);
    return true;
}

// Upper bound of the quantization entry: with a MaxSampleValue of 32767 it is 65535.
extended FullScale() { return 2 * MaxSampleValue + 1; }

}  // namespace

// --- the simulated source ----------------------------------------------------------

namespace {

// Arranges one channel's edits and labels for its wave type.
void ArrangeChannel(int wave, TEdit* level, TEdit* frequency, TEdit* mean, TEdit* deviation, TLabel* first,
                    TLabel* second)
{
    // The range test relies on the periodic wave types being numbered without a gap from SimSine
    // to SimTriangle; a new periodic type has to go between them.
    const bool periodic = wave >= SimSine && wave <= SimTriangle;
    const bool dc = wave == SimDc;
    const bool noise = wave == SimWhiteGauss || wave == SimWhiteUniform;
    level->SetVisible(periodic || dc);
    frequency->SetVisible(periodic);
    mean->SetVisible(noise);
    deviation->SetVisible(noise);
    // Each label serves two edits: the first stands for level or mean, the second for frequency or
    // deviation. DC needs only the first, and a wave type in none of the three groups hides all
    // the edits and labels.
    first->SetVisible(periodic || dc || noise);
    second->SetVisible(periodic || noise);
    first->SetCaption(noise ? "Mean(%fs)" : "Level(%fs)");
    second->SetCaption(noise ? "Dev(%fs)" : "Freq(Hz)");
}

}  // namespace

void TSetting::TypeMCLChange(TObject*)
{
    // A combo box with nothing selected reports -1, which becomes wave type 0. The setting is
    // stored before the channel is arranged, because the arrangement is chosen from it.
    MonteCarloSettings.WaveFormA = std::max(0, TypeMCL->ItemIndex());
    ArrangeChannel(MonteCarloSettings.WaveFormA, Edit47, Edit50, MeanMCL, DevMCL, Label96, Label105);
    PublishMonteCarloSettings();
}

void TSetting::TypeMCRChange(TObject*)
{
    // Channel B goes through the same steps with its own edits, labels and wave type.
    MonteCarloSettings.WaveFormB = std::max(0, TypeMCR->ItemIndex());
    ArrangeChannel(MonteCarloSettings.WaveFormB, Edit48, Edit51, MeanMCR, DevMCR, Label97, Label106);
    PublishMonteCarloSettings();
}

// These handlers only mark the edit. The setting changes later, when the matching key handler sees
// Enter.
void TSetting::Edit47Change(TObject*) { MarkEdited(Edit47); }
void TSetting::Edit48Change(TObject*) { MarkEdited(Edit48); }
void TSetting::Edit49Change(TObject*) { MarkEdited(Edit49); }
void TSetting::Edit50Change(TObject*) { MarkEdited(Edit50); }
void TSetting::Edit51Change(TObject*) { MarkEdited(Edit51); }
void TSetting::MeanMCLChange(TObject*) { MarkEdited(MeanMCL); }
void TSetting::MeanMCRChange(TObject*) { MarkEdited(MeanMCR); }
void TSetting::DevMCLChange(TObject*) { MarkEdited(DevMCL); }
void TSetting::DevMCRChange(TObject*) { MarkEdited(DevMCR); }

namespace {

// The noise edits refuse with -999, below their range of -50 .. 50 %.
constexpr double NoiseRefused = -999;

// Enter in a simulated-source edit: value = the accepted entry x first x
// second, multiplied in that order.
void EnterScaled(TEdit* edit, char& key, double minimum, double maximum, extended first, extended second,
                 extended& field, double fallback = std::numeric_limits<double>::quiet_NaN())
{
    // The filter takes the key by reference and may change it, so the Enter test below works on
    // what the filter left.
    KeyFilterFloat(key);
    if (key != EnterKey)
        return;
    // The entry goes into a local first, so that the field never holds the unscaled number and a
    // refusal leaves it alone.
    extended entered = 0;
    if (AcceptFloat(edit, minimum, maximum, entered, fallback)) {
        // A level of 50 with the factors 0.01 and a MaxSampleValue of 32767 is stored as 16383.5.
        // Publishing follows the store, so it sees the new value.
        field = entered * first * second;
        PublishMonteCarloSettings();
    }
}

// Upper limit of the frequency entries, worked out at each key press so that it follows the
// generator's sampling rate: 44100 Hz allows up to 22050 Hz.
double GeneratorNyquist() { return DatiGeneratore.FreqCampGen / 2; }

}  // namespace

void TSetting::Edit47KeyPress(TObject*, char& Key)
{
    // The level is typed in percent of full scale and stored in sample units.
    EnterScaled(Edit47, Key, 0, 100, 0.01L, MaxSampleValue, MonteCarloSettings.LevelA);
}

void TSetting::Edit48KeyPress(TObject*, char& Key)
{
    EnterScaled(Edit48, Key, 0, 100, 0.01L, MaxSampleValue, MonteCarloSettings.LevelB);
}

void TSetting::Edit49KeyPress(TObject*, char& Key)
{
    // The factors of 1 store the phase as typed.
    EnterScaled(Edit49, Key, -360, 360, 1, 1, MonteCarloSettings.Phase);
}

void TSetting::Edit50KeyPress(TObject*, char& Key)
{
    // Enter is noted before the call, because the filter inside EnterScaled receives Key by
    // reference and could change it.
    const bool enter = Key == EnterKey;
    EnterScaled(Edit50, Key, 0, GeneratorNyquist(), 1, 1, MonteCarloSettings.FreqA);
    // This runs after a refused entry too, then with the frequency still in force. The recorder
    // gets a 32-bit integer, whereas the setting keeps the fraction.
    if (enter && Form1 && Form1->InputRecorder)
        Form1->InputRecorder->PrepareLeftChannel(TruncSat<std::int32_t>(MonteCarloSettings.FreqA));
}

void TSetting::Edit51KeyPress(TObject*, char& Key)
{
    // As for the left channel, Key has to be read before EnterScaled gets it.
    const bool enter = Key == EnterKey;
    EnterScaled(Edit51, Key, 0, GeneratorNyquist(), 1, 1, MonteCarloSettings.FreqB);
    if (enter && Form1 && Form1->InputRecorder)
        Form1->InputRecorder->PrepareRightChannel(TruncSat<std::int32_t>(MonteCarloSettings.FreqB));
}

void TSetting::MeanMCLKeyPress(TObject*, char& Key)
{
    // The mean scales like a level but may be negative: -10 % of a MaxSampleValue of 32767 is
    // stored as -3276.7.
    EnterScaled(MeanMCL, Key, -50, 50, 0.01L, MaxSampleValue, MonteCarloSettings.MeanWhite, NoiseRefused);
}

void TSetting::MeanMCRKeyPress(TObject*, char& Key)
{
    EnterScaled(MeanMCR, Key, -50, 50, 0.01L, MaxSampleValue, MonteCarloSettings.MeanWhiteR, NoiseRefused);
}

void TSetting::DevMCLKeyPress(TObject*, char& Key)
{
    // The deviation is a percentage of QuantizationLevels, not of MaxSampleValue as the mean is;
    // with 65536 levels an entry of 10 gives 6553.6.
    EnterScaled(DevMCL, Key, -50, 50, QuantizationLevels, 0.01L, MonteCarloSettings.StdDevWhite, NoiseRefused);
}

void TSetting::DevMCRKeyPress(TObject*, char& Key)
{
    EnterScaled(DevMCR, Key, -50, 50, QuantizationLevels, 0.01L, MonteCarloSettings.StdDevWhiteR, NoiseRefused);
}

// --- the error model ----------------------------------------------------------------

namespace {

void ErrorModelEdited(TSetting* s, TEdit* edit)
{
    MarkEdited(edit);
    // "Apply all" becomes available with the first edit of the group; ErrorModelApplied takes it
    // away again.
    s->Button58->SetEnabled(true);
}

void ErrorModelApplied(TSetting* s)
{
    // The list must name every edit whose change handler calls ErrorModelEdited; one left out
    // could still be pending when the button goes grey. This function only disables and never
    // enables.
    if (AllApplied({s->Edit40, s->Edit41, s->Edit42, s->Edit43, s->Edit44, s->Edit45, s->Edit46, s->Edit54}))
        s->Button58->SetEnabled(false);
}

// Enter in an error-term edit: the term and its derived deviation.
void EnterTerm(TSetting* s, TEdit* edit, int term, double maximum)
{
    extended value = 0;
    bool accepted = false;
    // Quantization is a whole number with its own upper bound, so the maximum passed for this term
    // is ignored and the callers hand in 0.
    if (term == TermQuantization) {
        int units = 0;
        accepted = AcceptInt(edit, 0, static_cast<int>(FullScale()), units);
        value = units;
    } else {
        accepted = AcceptFloat(edit, 0, maximum, value);
    }
    if (accepted) {
        // UpdateTerm comes before publishing, so that the term and its deviation go out together.
        UpdateTerm(MonteCarloSettings, term, value);
        PublishMonteCarloSettings();
    }
    // Called after a refusal as well; the edit is then still silver and the button state stays.
    ErrorModelApplied(s);
}

void EnterCoverage(TSetting* s)
{
    // AcceptFloat writes straight into the setting, which is sound because it stores nothing on
    // refusal.
    if (AcceptFloat(s->Edit54, 1, 5, MonteCarloSettings.Coverage))
        PublishMonteCarloSettings();
    ErrorModelApplied(s);
}

}  // namespace

void TSetting::Edit40Change(TObject*) { ErrorModelEdited(this, Edit40); }
void TSetting::Edit41Change(TObject*) { ErrorModelEdited(this, Edit41); }
void TSetting::Edit42Change(TObject*) { ErrorModelEdited(this, Edit42); }
void TSetting::Edit43Change(TObject*) { ErrorModelEdited(this, Edit43); }
void TSetting::Edit44Change(TObject*) { ErrorModelEdited(this, Edit44); }
void TSetting::Edit45Change(TObject*) { ErrorModelEdited(this, Edit45); }
void TSetting::Edit46Change(TObject*) { ErrorModelEdited(this, Edit46); }
void TSetting::Edit54Change(TObject*) { ErrorModelEdited(this, Edit54); }

// Generates one key handler per error term. The filter runs first, then Enter hands the edit to
// EnterTerm.
#define TERM_KEY(handler, edit, filter, term, maximum) \
    void TSetting::handler(TObject*, char& Key)        \
    {                                                  \
        filter(Key);                                   \
        if (Key == EnterKey)                           \
            EnterTerm(this, edit, term, maximum);      \
    }
// The maxima are repeated in Button58Click; a changed limit has to be changed in both places, or
// Enter and "Apply all" would accept different values.
TERM_KEY(Edit40KeyPress, Edit40, KeyFilterSigned, TermQuantization, 0)
TERM_KEY(Edit41KeyPress, Edit41, KeyFilterFloat, TermJitter, 100)
TERM_KEY(Edit42KeyPress, Edit42, KeyFilterFloat, TermOffset, 100)
TERM_KEY(Edit43KeyPress, Edit43, KeyFilterFloat, TermGain, 100)
TERM_KEY(Edit44KeyPress, Edit44, KeyFilterFloat, TermNoise, 64)
TERM_KEY(Edit45KeyPress, Edit45, KeyFilterFloat, TermIntegral, 32)
TERM_KEY(Edit46KeyPress, Edit46, KeyFilterFloat, TermDifferential, 32)
#undef TERM_KEY

void TSetting::Edit54KeyPress(TObject*, char& Key)
{
    KeyFilterFloat(Key);
    if (Key == EnterKey)
        EnterCoverage(this);
}

void TSetting::Button58Click(TObject*)
{
    // Switched off first; the calls below can only switch it off again, and the next edit turns it
    // back on. Each entry is then accepted or refused on its own, so one bad text does not hold up
    // the others.
    Button58->SetEnabled(false);
    EnterTerm(this, Edit40, TermQuantization, 0);
    EnterTerm(this, Edit41, TermJitter, 100);
    EnterTerm(this, Edit42, TermOffset, 100);
    EnterTerm(this, Edit43, TermGain, 100);
    EnterTerm(this, Edit44, TermNoise, 64);
    EnterTerm(this, Edit45, TermIntegral, 32);
    EnterTerm(this, Edit46, TermDifferential, 32);
    EnterCoverage(this);
}

void TSetting::OnMeanClick(TObject*)
{
    // No silver stage here: the check box takes effect and is published at once.
    MonteCarloSettings.OnMean = OnMean->Checked() ? 1 : 0;
    PublishMonteCarloSettings();
}

// --- "A" uncertainty ------------------------------------------------------------------

namespace {

void UncertaintyEdited(TSetting* s, TEdit* edit)
{
    MarkEdited(edit);
    // The same scheme as the error model, with Button60 as the group's button.
    s->Button60->SetEnabled(true);
}

void UncertaintyApplied(TSetting* s)
{
    // Must list the same five edits whose change handlers call UncertaintyEdited.
    if (AllApplied({s->Edit53, s->Edit55, s->Edit56, s->Edit57, s->Edit58}))
        s->Button60->SetEnabled(false);
}

// Intervals and points per refresh divide by their count: at least 1.
void EnterCount(TSetting* s, TEdit* edit, std::int32_t& field)
{
    int value = 0;
    // The number goes through a local int because the field is a std::int32_t reference. Nothing
    // in this group calls PublishMonteCarloSettings; the values are only stored.
    if (AcceptInt(edit, 1, 10000, value))
        field = value;
    UncertaintyApplied(s);
}

void EnterCoverageA(TSetting* s)
{
    int value = 0;
    // This coverage factor is a whole number from 1 to 5, unlike the error model's, which may have
    // a fraction.
    if (AcceptInt(s->Edit55, 1, 5, value))
        UncertaintySettings.Coverage = value;
    UncertaintyApplied(s);
}

void EnterLimit(TSetting* s, TEdit* edit, extended& field)
{
    // The limits span the signed sample range, which for a MaxSampleValue of 32767 is -32768 to
    // 32767. The result is ignored since AcceptFloat has already stored an accepted value.
    AcceptFloat(edit, static_cast<double>(-MaxSampleValue - 1), static_cast<double>(MaxSampleValue), field);
    UncertaintyApplied(s);
}

}  // namespace

void TSetting::Edit53Change(TObject*) { UncertaintyEdited(this, Edit53); }
void TSetting::Edit55Change(TObject*) { UncertaintyEdited(this, Edit55); }
void TSetting::Edit56Change(TObject*) { UncertaintyEdited(this, Edit56); }
void TSetting::Edit57Change(TObject*) { UncertaintyEdited(this, Edit57); }
void TSetting::Edit58Change(TObject*) { UncertaintyEdited(this, Edit58); }

void TSetting::Edit53KeyPress(TObject*, char& Key)
{
    KeyFilterSigned(Key);
    if (Key == EnterKey)
        EnterCount(this, Edit53, UncertaintySettings.NumPointRefresh);
}

void TSetting::Edit55KeyPress(TObject*, char& Key)
{
    KeyFilterSigned(Key);
    if (Key == EnterKey)
        EnterCoverageA(this);
}

void TSetting::Edit56KeyPress(TObject*, char& Key)
{
    KeyFilterSigned(Key);
    if (Key == EnterKey)
        EnterCount(this, Edit56, UncertaintySettings.NumInt);
}

// Edit57 holds the histogram's maximum, Edit58 its minimum.
void TSetting::Edit57KeyPress(TObject*, char& Key)
{
    KeyFilterFloat(Key);
    if (Key == EnterKey)
        EnterLimit(this, Edit57, UncertaintySettings.Max);
}

void TSetting::Edit58KeyPress(TObject*, char& Key)
{
    KeyFilterFloat(Key);
    if (Key == EnterKey)
        EnterLimit(this, Edit58, UncertaintySettings.Min);
}

void TSetting::Button60Click(TObject*)
{
    // Works like the error model's button: off first, then each of the five entries is checked
    // separately.
    Button60->SetEnabled(false);
    EnterCount(this, Edit53, UncertaintySettings.NumPointRefresh);
    EnterCoverageA(this);
    EnterCount(this, Edit56, UncertaintySettings.NumInt);
    EnterLimit(this, Edit57, UncertaintySettings.Max);
    EnterLimit(this, Edit58, UncertaintySettings.Min);
}

void TSetting::RefEachClick(TObject*)
{
    // The points per refresh can be typed only while this box is checked; the number already
    // stored is left as it is.
    Edit53->SetEnabled(RefEach->Checked());
    UncertaintySettings.Auto = RefEach->Checked();
}
