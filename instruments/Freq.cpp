/*
 * Turns each transformed block into a frequency, period or period-count reading and shows it with
 * optional statistics. ProcessBlock reads the engine's own spectrum at resolution entry 0; for
 * finer entries it hands the samples to a FreqTask thread, whose result comes back through
 * ShowPaddedResult. Both frequency paths meet in Deliver, which feeds the type-A task, folds the
 * value into the running mean and displays it. The stopping_ flag keeps blocks out while that
 * thread is being joined. Settings live in DATIFREQ, and the code that changes them also refreshes
 * the controls that show them.
 */
#include "instruments/Freq.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/Editcheck.h"
#include "engine/Fft.h"
#include "engine/Global_var.h"
#include "engine/MonteCarlo.h"
#include "instruments/AUC.h"
#include "instruments/FreqTask.h"
#include "instruments/TaskAUC.h"
#include "mainwindow/Scope.h"
#include "settings/ConfigRecords.h"
#include "settings/HelpRequest.h"
#include "vcl/Math.h"
#include "vcl/SysUtils.h"
#include "win/Dialogs.h"

TPeakFreq* PeakFreq = nullptr;

namespace {

const char* const NoReading = "--.--";

String Fixed(extended value, int decimals)
{
    return FloatToStrF(value, ffFixed, 18, std::max(decimals, 0), FileFormatSettings);
}

// The strongest displayed bin among 1 .. N/2 - 1: its index (0 when no bin
// is above 0) and magnitude.
struct Peak {
    std::int32_t bin = 0;
    extended magnitude = 0;
};

// Skips bin 0, the constant part of the signal, and the bin at N/2. The strict comparison keeps
// the lowest of equal bins, and without an averaged spectrum the result stays at bin 0.
Peak FindPeak(const Fft& engine)
{
    Peak peak;
    if (!engine.AverageSum)
        return peak;
    for (std::int32_t i = 1; i < engine.HalfSize; ++i) {
        const extended m = engine.AveragedMagnitude(i) * engine.WindowGain;
        if (m > peak.magnitude)
            peak = {i, m};
    }
    return peak;
}

std::int32_t SamplingRate()
{
    // A rate of 0 stands for "no main window"; the resolution then comes out as 0 Hz with no
    // decimals.
    return Form1 ? Form1->SamplingRate : 0;
}

std::int32_t Points()
{
    return Form1 ? Form1->FftSize : 0;
}

}  // namespace

extended PeakMagnitude(const Fft& engine)
{
    return FindPeak(engine).magnitude;
}

extended PeakFrequency(const Fft& engine)
{
    // Bin 100 of 4096 points at 48000 samples per second gives 48000 * 100 / 4096 = 1171.875 Hz.
    return engine.FftSize > 0 ? extended(engine.SampleRate) * FindPeak(engine).bin / engine.FftSize : 0;
}

TPeakFreq::TPeakFreq(TComponent* owner) : TPeakFreqLayout(owner)
{
    // The handlers are connected before SetMode runs below, because SetMode may only tick a button
    // and rely on that button's handler to do the rest.
    RadioButton1->OnClick = [this](TObject* s) { RadioButton1Click(s); };
    RadioButton2->OnClick = [this](TObject* s) { RadioButton2Click(s); };
    RadioButton3->OnClick = [this](TObject* s) { RadioButton3Click(s); };
    RadioGroup1->OnChange = [this](TObject* s) { RadioGroup1Change(s); };
    TrackBar2->OnChange = [this](TObject* s) { TrackBar2Change(s); };
    Edit1->OnChange = [this](TObject* s) { Edit1Change(s); };
    Edit1->OnKeyPress = [this](TObject* s, char& k) { Edit1KeyPress(s, k); };
    Timer1->OnTimer = [this](TObject* s) { Timer1Timer(s); };
    UC->OnClick = [this](TObject* s) { UCClick(s); };
    ShowA->OnClick = [this](TObject* s) { ShowAClick(s); };
    Killer->OnTimer = [this](TObject* s) { KillerTimer(s); };
    Button26->OnClick = [this](TObject* s) { Button26Click(s); };
    OnResize = [this](TObject* s) { FormResize(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };

    ResetUncertainty();
    // A new window starts at the saved resolution: list, decimals and the
    // index in use agree.
    ResolutionIndex = std::clamp<std::int32_t>(DATIFREQ.Resolution, 0, 9);
    // Written back so that an out-of-range saved entry is replaced too: 12 becomes 9.
    DATIFREQ.Resolution = ResolutionIndex;
    FillResolutionList();
    ShowThreshold();
    if (DATIFREQ.Function >= 0 && DATIFREQ.Function <= 2)
        SetMode(DATIFREQ.Function);
    PeriodCount = 0;
    ProgressBar2->SetColor(clWhite);
}

TPeakFreq::~TPeakFreq()
{
    // This has to come before stopping_ is set, since StopFreqTask does nothing while that flag is
    // true.
    StopFreqTask();
    stopping_ = true;  // nothing builds a new thread from here on
    delete AucTask;
    AucTask = nullptr;
    if (PeakFreq == this)
        PeakFreq = nullptr;
}

// --- per block -----------------------------------------------------------------------

void TPeakFreq::ProcessBlock(Fft* engine, std::int32_t level)
{
    if (Hold->Checked() || stopping_)
        return;
    ProgressBar1->SetPosition(level);
    LastEngine = engine;
    if (OnProcessBlock)
        OnProcessBlock(engine, level);
    if (!engine)
        return;
    // The peak's share of full scale is worked out only while a power threshold is in force;
    // ShowReading compares it with that threshold.
    if (DATIFREQ.PercPow > 0 && QuantizationLevels > 0)
        PeakPercent = PeakMagnitude(*engine) * 100 / QuantizationLevels;
    const std::int32_t function = RadioButton3->Checked() ? 2 : RadioButton2->Checked() ? 1 : 0;
    // PreparedIndex is tested as well so that, after a return to entry 0, one more block goes
    // through HighResolutionBlock, which stops the thread and clears the index. The next block
    // then takes the direct path.
    if (ResolutionIndex != 0 || PreparedIndex != 0) {
        // Counting works on the samples alone, so the transform thread is ended and the count is
        // shown without passing through Deliver.
        if (function == 2) {
            StopFreqTask();
            PreparedIndex = 0;
            Label1->SetCaption(IntToStr(CountPeriods(*engine)));
        } else {
            HighResolutionBlock(*engine);
        }
        return;
    }
    extended reading = 0;
    if (function == 2) {
        reading = CountPeriods(*engine);
    } else {
        const extended hz = PeakFrequency(*engine);
        if (hz <= 0) {
            // No bin above 0: no frequency, no period, nothing to push.
            Label1->SetCaption(NoReading);
            return;
        }
        // The period is in milliseconds: 50 Hz gives 20. The test above has already ruled out a
        // division by zero.
        reading = function == 1 ? 1000 / hz : hz;
    }
    Deliver(reading);
}

void TPeakFreq::Deliver(extended reading)
{
    // The task receives the single reading. This must precede UpdateUncertainty, which overwrites
    // the value with the running mean, so with "UC" ticked the display shows the mean.
    if (AucTask) {
        AucTask->AddValue(reading);
        if (AucTask->Suspended())
            AucTask->Resume();
    }
    if (UC->Checked())
        UpdateUncertainty(reading);
    ShowReading(reading);
}

// --- high resolution -------------------------------------------------------------------

void TPeakFreq::StopFreqTask()
{
    // Deleting the task stops its job at the next turn and joins it; a
    // result still queued for the GUI is dropped.
    if (FFTpad && !stopping_) {
        // The flag blocks re-entry and FFTpad is cleared before the delete, so GUI calls served
        // during the wait neither find the dying task nor start another.
        stopping_ = true;
        FreqTask* task = FFTpad;
        FFTpad = nullptr;
        delete task;
        stopping_ = false;
    }
}

void TPeakFreq::HighResolutionBlock(const Fft& engine)
{
    const std::int32_t n = Points();
    // The block that finds the set-up out of date only builds the thread; samples are handed over
    // from the next block on.
    if (!FFTpad || PreparedIndex != ResolutionIndex || PreparedPoints != n) {
        const bool changed = PreparedIndex != ResolutionIndex || PreparedPoints != n;
        StopFreqTask();
        // Recorded before anything can fail, so a later attempt at the same set-up counts as
        // unchanged.
        PreparedIndex = ResolutionIndex;
        PreparedPoints = n;
        Label1->SetCaption(NoReading);
        if (ResolutionIndex == 0 || PadDisabled)
            return;
        auto* task = new FreqTask;
        // Each list entry doubles the points: entry 3 pads a block of 4096 by 8, giving 32768
        // points.
        const FreqTask::Preparation prepared = task->Prepare(n, std::int32_t(1) << ResolutionIndex);
        if (prepared != FreqTask::Preparation::Ready) {
            delete task;
            // Set before the message box, whose own message loop can let further blocks in;
            // without it each of them would try again and raise another message.
            PadDisabled = true;
            // The number tells which step failed: the block in a changed
            // set-up (1), the transform's work space in a changed set-up (2),
            // either when the set-up had not changed (3).
            const char* step = !changed ? "3" : prepared == FreqTask::Preparation::BlockRefused ? "1" : "2";
            MessageBoxW(nullptr,
                        String("Problems allocating memory (") + step +
                            "). Try to close other programs (close and start KL again).",
                        ApplicationTitle(), MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
            return;
        }
        // FreqTask makes this call through gui::Invoke, so the labels are touched on the GUI
        // thread only.
        task->OnResult = [this](std::int64_t bin, std::int64_t points) { ShowPaddedResult(bin, points); };
        FFTpad = task;
        return;
    }
    // A busy thread skips this block.
    if (FFTpad->Suspended())
        FFTpad->HandOver(engine.TimeBlock, std::min(engine.FrameLength, n));
}

void TPeakFreq::ShowPaddedResult(std::int64_t bin, std::int64_t points)
{
    // The result is counted and the lamp lit even under "Hold"; only the reading is withheld.
    ResultsShown.fetch_add(1);
    Panel2->SetColor(clRed);
    Timer1->SetEnabled(true);
    if (Hold->Checked())
        return;
    // The mode may have changed to counting while the job ran, so a late result must not be shown
    // as a frequency. Bin 0 would also mean dividing by zero for the period.
    if (bin <= 0 || points <= 0 || RadioButton3->Checked()) {
        Label1->SetCaption(NoReading);
        return;
    }
    // The bin refers to the padded length: bin 800 of 32768 points at 48000 samples per second is
    // 1171.875 Hz.
    const extended hz = extended(SamplingRate()) * bin / points;
    Deliver(RadioButton2->Checked() ? 1000 / hz : hz);
}

void TPeakFreq::ShowReading(extended reading)
{
    // Blanks the display only; by now the reading has already entered the statistics.
    if (DATIFREQ.PercPow > 0 && PeakPercent < DATIFREQ.PercPow)
        Label1->SetCaption(NoReading);
    else
        Label1->SetCaption(Fixed(reading, Decimals));
}

std::int32_t TPeakFreq::CountPeriods(const Fft& engine)
{
    // Counting has two states, and a sample equal to h changes neither. With h = 100 the samples
    // 150, 100, 150, 50, 150 count 2, as only 50 re-arms the counter.
    const std::int64_t h = std::int64_t(DATIFREQ.Threshold) / 2;
    const std::int32_t n = std::min(Points(), engine.FrameLength);
    // Without integer samples the total so far is returned unchanged; it runs on from block to
    // block until SetMode clears it.
    if (!engine.IntBlock)
        return PeriodCount;
    bool above = false;
    for (std::int32_t i = 1; i < n; ++i) {
        const std::int64_t s = engine.IntBlock[i];
        if (!above && s > h) {
            ++PeriodCount;
            above = true;
        } else if (above && s < h) {
            above = false;
        }
    }
    return PeriodCount;
}

// --- resolution ----------------------------------------------------------------------

std::int32_t TPeakFreq::ResolutionDecimals(std::int32_t index)
{
    // Below 1 Hz the decimals show two significant digits of the step. At 48000 samples per second
    // and 4096 points, entry 0 is 11.72 Hz with 1 decimal, entry 4 is 0.73 Hz with 2, and entry 9
    // is 0.023 Hz with 3.
    const extended n = extended(Points()) * std::pow(2.0L, index);
    ResolutionHz = n > 0 ? extended(SamplingRate()) / n : 0;
    extended a = std::fabs(ResolutionHz);
    if (a >= 1)
        return ResolutionHz - std::floor(ResolutionHz) > 0 ? 1 : 0;
    if (a == 0)
        return 0;
    std::int32_t k = 0;
    while (a < 1) {
        a *= 10;
        ++k;
    }
    return 1 + k;
}

void TPeakFreq::FillResolutionList()
{
    ResolutionRefreshes += 1;
    TStrings* items = RadioGroup1->Items();
    items->Clear();
    for (std::int32_t i = 0; i < 10; ++i) {
        const double n = double(Points()) * std::ldexp(1.0, i);
        const float r = n > 0 ? float(SamplingRate() / n) : 0.0f;
        items->Add(Fixed(r, ResolutionDecimals(i)) + " Hz");
    }
    // The handler is taken off while the index is set, because RadioGroup1Change calls this method
    // and would start the rebuild again.
    const TNotifyEvent change = RadioGroup1->OnChange;
    RadioGroup1->OnChange = nullptr;
    RadioGroup1->SetItemIndex(ResolutionIndex);
    RadioGroup1->OnChange = change;
    // This call also puts ResolutionHz back to the entry in use; the loop above left it at the
    // last one.
    Decimals = ResolutionDecimals(ResolutionIndex);
    if (AucTask)
        AucTask->Window->SetDigitsAndUnit(Decimals, UnitText);
}

void TPeakFreq::RadioGroup1Change(TObject*)
{
    // With no item selected the index is negative, and entry 0 is used.
    ResolutionIndex = std::max(RadioGroup1->ItemIndex(), 0);
    DATIFREQ.Resolution = ResolutionIndex;
    PadDisabled = false;  // a new choice tries again
    ResetUncertainty();
    FillResolutionList();
}

void TPeakFreq::SetColours(TColor colour, std::int32_t levelMaximum, TColor background)
{
    Label1->SetFontColor(colour);
    ProgressBar1->SetMax(levelMaximum);
    ProgressBar1->SetColor(clWhite);
    Label1->SetColor(background);
    UCL->SetColor(background);
}

// --- modes ---------------------------------------------------------------------------

void TPeakFreq::SetMode(std::int32_t function)
{
    static const char* const captions[] = {"Multifunction Counter [ Hz ] - ( spectrum peak value )",
                                           "Multifunction Counter [ mS ] - ( spectrum peak value )",
                                           "Multifunction Counter [ Periods ]"};
    static const char* const units[] = {"Hz", "mS", "Per"};
    TRadioButton* buttons[] = {RadioButton1, RadioButton2, RadioButton3};
    // function must be 0, 1 or 2, as it indexes three arrays unchecked. When the button is not yet
    // ticked, nothing else is done in this pass.
    if (!buttons[function]->Checked()) {
        buttons[function]->SetChecked(true);  // runs this again through its handler
        return;
    }
    SetCaption(captions[function]);
    const bool counter = function == 2;
    if (counter) {
        PeriodCount = 0;
        ShowThreshold();
        // Both boxes are unticked before they are disabled below, as the user could not untick
        // them while counting.
        if (UC->Checked())
            UC->SetChecked(false);
        if (ShowA->Checked())
            ShowA->SetChecked(false);
    }
    DATIFREQ.Function = function;
    UnitText = units[function];
    for (TControl* c : std::initializer_list<TControl*>{TrackBar2, Edit2, Label4})
        c->SetVisible(counter);
    for (TControl* c : std::initializer_list<TControl*>{RadioGroup1, Label2, UC, ShowA, Label3, Edit1})
        c->SetEnabled(!counter);
    // Hz and mS readings must not be mixed in one mean.
    ResetUncertainty();
}

void TPeakFreq::RadioButton1Click(TObject*)
{
    if (RadioButton1->Checked())
        SetMode(0);
}

void TPeakFreq::RadioButton2Click(TObject*)
{
    if (RadioButton2->Checked())
        SetMode(1);
}

void TPeakFreq::RadioButton3Click(TObject*)
{
    if (RadioButton3->Checked())
        SetMode(2);
}

// --- thresholds ----------------------------------------------------------------------

extended TPeakFreq::FullScale() const
{
    // The fallback also keeps the result above 0, which the divisions and the logarithm in
    // ShowThreshold need.
    return Form1 && Form1->ZeroDbReference > 0 ? Form1->ZeroDbReference : 65535;
}

// The bar's integer range covers the full scale even at 32 bits, where the
// full scale passes the largest bar position.
void TPeakFreq::ShowThreshold()
{
    const extended fs = FullScale();
    const int barMax = TruncSat<int>(std::min<extended>(fs, INT_MAX));
    // With the handler active, setting the position would compute the threshold anew from the
    // rounded bar position and change the stored value.
    const TNotifyEvent change = TrackBar2->OnChange;
    TrackBar2->OnChange = nullptr;
    TrackBar2->SetMax(barMax);
    // The bar runs backwards: position 0 is full scale. With fs = 65535 a threshold of 32768 gives
    // position 32767 and the text -6.02, in dB of full scale.
    TrackBar2->SetPosition(TruncSat<int>((fs - DATIFREQ.Threshold) * barMax / fs));
    TrackBar2->OnChange = change;
    const extended t = DATIFREQ.Threshold;
    // A threshold below 1 shows -999.00, since 0 has no logarithm.
    const String text = Fixed(t >= 1 ? 20 * std::log10(t / fs) : -999, 2);
    TrackBar2->SetHint(text);
    Edit2->SetText(text);
}

void TPeakFreq::TrackBar2Change(TObject*)
{
    const extended fs = FullScale();
    const extended barMax = std::max(TrackBar2->Max(), 1);
    // The inverse of the mapping in ShowThreshold: position 32767 of 65535 gives 32768 again. The
    // call below then refreshes hint and text.
    DATIFREQ.Threshold = TruncSat<std::int32_t>(fs - extended(TrackBar2->Position()) * fs / barMax);
    ShowThreshold();
}

void TPeakFreq::Edit1Change(TObject*)
{
    // Silver marks typed text that is not yet in force; Enter with an accepted value restores the
    // window colour.
    Edit1->SetColor(clSilver);
}

void TPeakFreq::Edit1KeyPress(TObject*, char& Key)
{
    KeyFilterFloat(Key);
    if (Key != '\r')
        return;
    const extended value = TextToFloatChecked(Edit1->Text(), -1, 0, 100, true, Form1 ? Form1->Handle() : nullptr);
    // The -1 passed above lies outside the range 0 to 100, so a negative value leaves the old
    // threshold in place and the field silver.
    if (value >= 0) {
        DATIFREQ.PercPow = value;
        Edit1->SetColor(clWindow);
    }
}

void TPeakFreq::Timer1Timer(TObject*)
{
    // ShowPaddedResult lights the panel red and starts the timer; the next tick turns it black and
    // stops the timer, one blink for a result.
    if (Panel2->Color() == clBlack) {
        Panel2->SetColor(clRed);
    } else {
        Panel2->SetColor(clBlack);
        Timer1->SetEnabled(false);
    }
}

void TPeakFreq::FormResize(TObject*)
{
    // The font follows the label's height, 100 pixels giving size 60, and never drops below 1.
    Label1->SetFontSize(std::max(1, Label1->Height() * 3 / 5));
    UCL->SetBounds(std::max(Label1->Width() - UCL->Width() - 2, 0), std::max(Label1->Height() - UCL->Height() - 2, 0),
                   UCL->Width(), UCL->Height());
}

void TPeakFreq::FormClose(TObject*, TCloseAction&)
{
    if (Form1) {
        if (Form1->CheckBox4 && Form1->CheckBox4->Checked())
            Form1->CheckBox4->SetChecked(false);
        Form1->StopAUncertaintyTask(AucTask, ShowA, "Statistic UC (A)", KillerCount, Killer);
    }
    StopFreqTask();
    // With the index cleared, entry 0 takes the direct path at once when blocks arrive again.
    PreparedIndex = 0;
}

// --- uncertainty ---------------------------------------------------------------------

void TPeakFreq::ResetUncertainty()
{
    Statistics.Reset();
}

void TPeakFreq::UpdateUncertainty(extended& reading)
{
    Statistics.Add(reading);
    // The spread needs two readings; the first one only sets the mean.
    if (Statistics.Count >= 2) {
        ResolutionTerm = Decimals > 0 ? 0.29L / (10 * Decimals) : ResolutionHz * 0.29L;
        // Independent parts add as squares: a resolution term of 0.03 and a variance of the mean
        // of 0.0016 give a root of 0.05, and a coverage of 2 makes it 0.1.
        Uncertainty = MonteCarloSettings.Coverage *
                      std::sqrt(ResolutionTerm * ResolutionTerm + Statistics.VarianceOfMean);
        Relative = Statistics.Relative(Uncertainty, MonteCarloSettings.OnMean != 0);
    }
    UCL->SetCaption(Statistics.Text(Uncertainty, Relative, Decimals + 1));
    // Hands the mean back through the reference, and Deliver displays it in place of the single
    // reading.
    reading = Statistics.Mean;
}

void TPeakFreq::UCClick(TObject*)
{
    UCL->SetVisible(UC->Checked());
    // Ticking and unticking both start the statistics afresh, so readings from before a pause are
    // not carried over.
    ResetUncertainty();
}

void TPeakFreq::ShowAClick(TObject*)
{
    // Stops a nested call from creating or stopping the task while an outer call is still at work
    // on it.
    if (ShowABusy)
        return;
    ShowABusy = true;
    ShowA->SetEnabled(false);
    if (ShowA->Checked()) {
        // A task that still exists is used again; caption, digits and unit are set each time, as
        // the mode may have changed since.
        if (!AucTask)
            AucTask = new TaskAUC(true);
        AucTask->Window->SetSourceCaption("Frequency meter");
        AucTask->Window->SetDigitsAndUnit(Decimals, UnitText);
        AucTask->Window->Show();
        ShowA->SetEnabled(true);
    } else if (Form1) {
        // The stop is given ShowA along with the task, and this branch does not enable the box
        // itself.
        Form1->StopAUncertaintyTask(AucTask, ShowA, "Statistic UC (A)", KillerCount, Killer);
    } else {
        delete AucTask;
        AucTask = nullptr;
        ShowA->SetEnabled(true);
    }
    ShowABusy = false;
}

void TPeakFreq::KillerTimer(TObject*)
{
    // Each tick unticks the box and adds one to KillerCount, which both calls of
    // StopAUncertaintyTask receive together with this timer.
    ShowA->SetChecked(false);
    ++KillerCount;
}

void TPeakFreq::Button26Click(TObject*)
{
    ShowHelpFile(this, "Help\\FreqMeter.rtf");
}
