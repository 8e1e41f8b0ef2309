// sin(x)/x reconstruction of the visible samples. The sum runs on a worker
// thread over a copy of the visible values, so the viewer's series may be
// cleared or refilled meanwhile; the GUI thread polls the progress, plots
// the result when the worker is done, and never waits inside a handler
// except to abandon a reconstruction.
#include <cmath>
#include <memory>
#include <numbers>

#include "vcl/ExtCtrls.h"
#include "viewers/TimeCapture.h"
#include "viewers/TimeCaptureText.h"
#include "win/Dialogs.h"
#include "win/MemoryBudget.h"

// The D/A menu commands start a reconstruction here and later swap its plot with the original
// series. A click passes through StartConversion, which copies the visible samples into a
// Conversion and starts a worker running ReconstructSamples. ServeConversions then polls the
// atomic progress and done fields, and FinishConversion joins the worker and plots. Series, menu
// items and gauges are touched on the GUI side only; the worker sees its Conversion, the stop flag
// and the hold flag. A Conversion must not be destroyed before its worker is joined, which is why
// AbandonConversions joins before it resets.
std::vector<float> ReconstructSamples(const double* y, std::int32_t n, const std::atomic<bool>* stop,
                                      std::atomic<std::int32_t>* progress, std::int32_t stopAtOutput)
{
    if (n <= 0)
        return {};
    const std::size_t count = std::size_t(n);
    const std::size_t outputs = 15 * count;
    // q - h runs from -(n - 1) to n - 1, which gives 2n - 1 kernel entries per phase r.
    const std::size_t span = 2 * count - 1;
    // The budget decides before anything is allocated.
    if (!memory_budget::Allows(outputs * sizeof(float)) || !memory_budget::Allows(15 * span * sizeof(double)))
        throw std::bad_alloc();
    // Alternating samples: sin(pi (q - h + r/15)) = (-1)^(q-h) sin(pi r/15).
    std::vector<double> z(count);
    for (std::size_t h = 0; h < count; ++h)
        z[h] = (h % 2 == 0) ? y[h] : -y[h];
    // kernel[r][e] = 1 / ((n - 1) - e + r / 15): output q reads it from
    // e = n - 1 - q, so that h and e advance together.
    std::vector<double> kernel(15 * span);
    // Row r = 0 stays zero and is never read: its denominator would vanish at e = n - 1. For r = 1
    // to 14 the denominator is a whole number plus a fraction, so it cannot be zero.
    for (std::size_t r = 1; r < 15; ++r)
        for (std::size_t e = 0; e < span; ++e)
            kernel[r * span + e] = 1.0 / ((double(count) - 1.0 - double(e)) + double(r) / 15.0);
    double gain[15];
    for (int r = 0; r < 15; ++r)
        gain[r] = std::sin(std::numbers::pi * r / 15.0) / std::numbers::pi;

    std::vector<float> out;
    out.reserve(outputs);
    for (std::size_t j = 0; j < outputs; ++j) {
        // q is the sample at or before the output and r the fifteenths past it. With n = 3, j = 20
        // gives q = 1, r = 5: the kernel is read from e = 1 as 0.75, 3, -1.5, and with -gain[5] =
        // -0.2757 and the alternating signs the weights of y[0], y[1], y[2] become about -0.207,
        // 0.827, 0.414.
        const std::size_t q = j / 15, r = j % 15;
        double value;
        if (r == 0) {
            // On a sample instant every other term is a whole number of half
            // periods: the sample itself.
            value = y[q];
        } else {
            // The start offset lies between 0 and n - 1, so the last read, at h = n - 1, stays
            // within the row's 2n - 1 entries.
            const double* k = kernel.data() + r * span + (count - 1 - q);
            // Eight independent partial sums, so that consecutive additions do not wait for each
            // other. With n = 20, two blocks cover h = 0 to 15 and the remaining four terms go to
            // acc[0].
            double acc[8] = {0, 0, 0, 0, 0, 0, 0, 0};
            std::size_t h = 0;
            for (; h + 8 <= count; h += 8)
                for (int u = 0; u < 8; ++u)
                    acc[u] += z[h + u] * k[h + u];
            for (; h < count; ++h)
                acc[0] += z[h] * k[h];
            const double sum = ((acc[0] + acc[1]) + (acc[2] + acc[3])) + ((acc[4] + acc[5]) + (acc[6] + acc[7]));
            value = (q % 2 == 0 ? gain[r] : -gain[r]) * sum;
        }
        // A stop seen after an output drops that output.
        if ((stop && stop->load(std::memory_order_relaxed)) || std::int64_t(j) == stopAtOutput)
            break;
        out.push_back(float(value));
        if (progress)
            progress->store(std::int32_t(j + 1), std::memory_order_relaxed);
    }
    return out;
}

TCaptureTime::~TCaptureTime()
{
    BeforeDestruction();
    // The worker holds plain pointers to its Conversion and to StopA or StopB, so it must have
    // ended before the members go; destroying a joinable std::thread would also terminate the
    // program.
    AbandonConversions();
}

void (*TimeViewerQuestionShown)(bool shown) = nullptr;

namespace {

// A box during which the main window refuses to close.
int LockedBox(HWND owner, const char* text, UINT flags)
{
    // The hook may be null. It is told true and false around the modal box, on whichever button
    // the box ends.
    if (TimeViewerQuestionShown)
        TimeViewerQuestionShown(true);
    const int answer = MessageBoxW(owner, text, TimeViewerText::BoxCaption, flags);
    if (TimeViewerQuestionShown)
        TimeViewerQuestionShown(false);
    return answer;
}

// The first time goes through its 15-digit text and back, as shown.
double ShownTime(double t)
{
    // This drops the binary noise beyond 15 digits: 0.30000000000000004 comes back as 0.3.
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", t);
    return std::strtod(text, nullptr);
}

}  // namespace

void TCaptureTime::FULLDAChA1Click(TObject*)
{
    FULLDAChA1->SetChecked(!FULLDAChA1->Checked());
    if (FULLDAChA1->Checked()) {
        // Answering No reuses the result computed earlier and only swaps which series is visible.
        // Yes falls through and computes it again.
        if (ConvertedA && MessageBoxW(Handle(), TimeViewerText::ComputeAgain, TimeViewerText::BoxCaption,
                                      MB_ICONWARNING | MB_YESNO | MB_SYSTEMMODAL) == IDNO) {
            // The series that was converted is hidden, whatever the view now.
            (DaSource ? DaSource : FSeriesA)->SetActive(false);
            FSeriesDaA->SetActive(true);
            return;
        }
        if (ConvertChannelA())
            ConvertedA = true;
    } else {
        // In view mode 3 channel A's command worked on the sum series, so that is the one to bring
        // back.
        RestoreOriginal(ViewMode == 3 ? "AplusB" : "A");
    }
}

void TCaptureTime::FULLDAChB1Click(TObject*)
{
    FULLDAChB1->SetChecked(!FULLDAChB1->Checked());
    if (FULLDAChB1->Checked()) {
        if (ConvertedB && MessageBoxW(Handle(), TimeViewerText::ComputeAgain, TimeViewerText::BoxCaption,
                                      MB_ICONWARNING | MB_YESNO | MB_SYSTEMMODAL) == IDNO) {
            FSeriesB->SetActive(false);
            FSeriesDaB->SetActive(true);
            return;
        }
        if (ConvertChannelB())
            ConvertedB = true;
    } else {
        RestoreOriginal("B");
    }
}

bool TCaptureTime::ConvertChannelA()
{
    return StartConversion(0);
}

bool TCaptureTime::ConvertChannelB()
{
    return StartConversion(1);
}

bool TCaptureTime::StartConversion(int channel)
{
    TMenuItem* item = channel == 0 ? FULLDAChA1 : FULLDAChB1;
    TChartSeries* result = channel == 0 ? FSeriesDaA : FSeriesDaB;
    TProgressBar* gauge = channel == 0 ? CGauge1 : CGauge2;
    // The item stays disabled until the conversion is finished, refused or abandoned. That keeps
    // the menu from starting a second worker in the same slot, and AskToStop reads it as a sign
    // that one is running.
    item->SetEnabled(false);
    auto fail = [&](const char* text, UINT flags, bool keepMark) {
        LockedBox(Handle(), text, flags);
        if (!keepMark)
            item->SetChecked(false);
        item->SetEnabled(true);
        return false;
    };
    TChartSeries* source = FSeriesB;
    const char* empty = TimeViewerText::NoPointsB;
    if (channel == 0) {
        // Channel 0 converts whatever the view shows: B in mode 1, the sum in mode 3, otherwise A.
        // DaSource remembers the choice, because the view may have changed by the time
        // FinishConversion hides the source.
        source = ViewMode == 1 ? FSeriesB : ViewMode == 3 ? FSeriesSum : FSeriesA;
        empty = ViewMode == 1 ? TimeViewerText::NoPointsB
                : ViewMode == 3 ? TimeViewerText::NoPointsSum
                                : TimeViewerText::NoPointsA;
        DaSource = source;
        result->SetTitle(source->Title() + " D/A");
        result->SetSeriesColor(source->SeriesColor());
    }
    if (source->Count() == 0)
        return fail(empty, MB_ICONERROR | MB_SYSTEMMODAL, channel == 1);
    // A visible result means that the original is not what is being shown, so the request is
    // refused.
    if (result->Active())
        return fail(TimeViewerText::OriginalOnly, MB_ICONERROR | (channel == 0 ? 0 : MB_SYSTEMMODAL), channel == 0);
    const int first = source->FirstValueIndex();
    const int last = source->LastValueIndex();
    const std::int32_t n = (first >= 0 && last >= first) ? last - first + 1 : 0;
    // The work grows with the square of n: 14 computed outputs per sample, each summing n terms,
    // make about 235 million multiply-adds at 4096 samples.
    if (n > 4096 && LockedBox(Handle(), channel == 0 ? TimeViewerText::LongWarningA : TimeViewerText::LongWarningB,
                              MB_ICONWARNING | MB_OKCANCEL | (channel == 0 ? 0 : MB_SYSTEMMODAL)) == IDCANCEL) {
        item->SetChecked(false);
        item->SetEnabled(true);
        return false;
    }
    auto conversion = std::make_unique<Conversion>();
    try {
        if (!memory_budget::Allows(std::size_t(std::max(n, 0)) * 15 * sizeof(float)))
            throw std::bad_alloc();
        conversion->values.resize(std::size_t(std::max(n, 0)));
    } catch (const std::bad_alloc&) {
        MessageBoxW(Handle(), channel == 0 ? TimeViewerText::NoRamA : TimeViewerText::NoRamB,
                    TimeViewerText::BoxCaption, MB_ICONERROR | MB_SYSTEMMODAL);
        item->SetEnabled(true);
        return false;
    }
    // The copy is what lets the series change while the worker runs; it reads only these values.
    for (std::int32_t h = 0; h < n; ++h)
        conversion->values[std::size_t(h)] = source->YValue(first + h);
    conversion->firstTime = n > 0 ? ShownTime(source->XValue(first)) : 0;
    const double period = SamplingRate > 0 ? 1.0 / SamplingRate : 0;
    // Output spacing in milliseconds: at 48000 Hz, 1 / 48000 / 15 * 1000 is about 0.00139. Without
    // a positive rate it is 0 and all points fall on firstTime.
    conversion->dtMs = period / 15 * 1000;
    conversion->outputs = 15 * n;
    (channel == 0 ? IdleA : IdleB) = false;
    (channel == 0 ? StopA : StopB) = false;
    gauge->SetMin(0);
    gauge->SetMax(std::max(conversion->outputs, 1));
    gauge->SetPosition(0);
    // The raw pointer stays valid when the unique_ptr is moved into FConversion below, since the
    // Conversion itself does not move.
    Conversion* c = conversion.get();
    const std::atomic<bool>* stop = channel == 0 ? &StopA : &StopB;
    const std::int32_t stopAt = FStopAt[channel];
    // An exception leaving a thread function would end the program, so a failed allocation is
    // turned into the failed flag. That flag and result are plain members: they are written before
    // the release store to done and read after the acquire load in ServeConversions.
    c->worker = std::thread([c, stop, stopAt, hold = FHoldEnds] {
        try {
            c->result = ReconstructSamples(c->values.data(), std::int32_t(c->values.size()), stop, &c->progress,
                                           stopAt);
        } catch (const std::bad_alloc&) {
            c->failed = true;
        }
        // Blocks as long as the hold flag is true and passes straight through when it is false.
        hold->wait(true);
        c->done.store(true, std::memory_order_release);
    });
    FConversion[channel] = std::move(conversion);
    FConversionPoll->SetEnabled(true);
    return true;
}

void TCaptureTime::ServeConversions()
{
    bool running = false;
    for (int channel = 0; channel < 2; ++channel) {
        Conversion* c = FConversion[channel].get();
        if (!c)
            continue;
        (channel == 0 ? CGauge1 : CGauge2)->SetPosition(c->progress.load(std::memory_order_relaxed));
        if (c->done.load(std::memory_order_acquire))
            FinishConversion(channel);
        else
            running = true;
    }
    // The timer runs only while a worker is still busy; StartConversion switches it on again.
    if (!running)
        FConversionPoll->SetEnabled(false);
}

void TCaptureTime::WaitForConversions()
{
    // Setting done is the worker's last act, so after the join ServeConversions finds it set and
    // plots. A held worker never gets there, so the hold has to be released first.
    for (auto& c : FConversion)
        if (c && c->worker.joinable())
            c->worker.join();
    ServeConversions();
}

void TCaptureTime::AbandonConversions()
{
    StopConversions();
    // The hold must be lifted before the join, or a worker waiting on it would block this thread
    // for good.
    HoldConversionEnds(false);
    for (int channel = 0; channel < 2; ++channel) {
        if (FConversion[channel] && FConversion[channel]->worker.joinable())
            FConversion[channel]->worker.join();
        if (FConversion[channel]) {
            FConversion[channel].reset();
            (channel == 0 ? IdleA : IdleB) = true;
            (channel == 0 ? FULLDAChA1 : FULLDAChB1)->SetEnabled(true);
        }
    }
    // The timer pointer may still be null here.
    if (FConversionPoll)
        FConversionPoll->SetEnabled(false);
}

void TCaptureTime::FinishConversion(int channel)
{
    // Emptying the slot first matters because the message box below pumps messages: a timer tick
    // arriving meanwhile finds no conversion and does not finish it twice.
    std::unique_ptr<Conversion> c = std::move(FConversion[channel]);
    if (c->worker.joinable())
        c->worker.join();
    TMenuItem* item = channel == 0 ? FULLDAChA1 : FULLDAChB1;
    TChartSeries* result = channel == 0 ? FSeriesDaA : FSeriesDaB;
    if (c->failed) {
        (channel == 0 ? IdleA : IdleB) = true;
        item->SetEnabled(true);
        MessageBoxW(Handle(), channel == 0 ? TimeViewerText::NoRamA : TimeViewerText::NoRamB, TimeViewerText::BoxCaption,
                    MB_ICONERROR | MB_SYSTEMMODAL);
        return;
    }
    result->SetActive(true);
    result->Clear();
    // The first sampling period and the last two are never shown.
    const double produced = double(c->result.size());
    std::vector<double> xs, ys;
    // With 10 samples there are 150 outputs and i runs from 15 to 119, giving 105 points, the
    // first exactly one sampling period after firstTime. The comparison is made in double so that
    // a run stopped after fewer than 30 outputs gives a negative limit and no points instead of
    // wrapping round.
    for (std::size_t i = 15; double(i) < produced - 30; ++i) {
        xs.push_back(c->firstTime + double(i) * c->dtMs);
        ys.push_back(c->result[i]);
    }
    result->AddArray(xs, ys);
    item->SetEnabled(true);
    if (channel == 0) {
        if (DaSource)
            DaSource->SetActive(false);
    } else {
        FSeriesB->SetActive(false);
    }
    Chart1->UndoZoom();
    (channel == 0 ? IdleA : IdleB) = true;
}

void TCaptureTime::RestoreOriginal(const String& name)
{
    // Zoom and both gauges are reset whatever the name. The computed series is hidden but not
    // cleared, so it can be shown again without recomputing.
    Chart1->UndoZoom();
    CGauge1->SetPosition(0);
    CGauge2->SetPosition(0);
    if (name == "A") {
        FSeriesDaA->SetActive(false);
        FSeriesA->SetActive(true);
    } else if (name == "B") {
        FSeriesDaB->SetActive(false);
        FSeriesB->SetActive(true);
    } else if (name == "AplusB") {
        FSeriesDaA->SetActive(false);
        FSeriesSum->SetActive(true);
    }
}

void TCaptureTime::AskToStop(int channel, TMouseButton button)
{
    TMenuItem* item = channel == 0 ? FULLDAChA1 : FULLDAChB1;
    // A click counts only with the left button while this channel is converting.
    if (button != mbLeft || item->Enabled() || (channel == 0 ? IdleA : IdleB))
        return;
    // Yes only raises the flag. The worker leaves its loop at the next output, and what it has
    // computed so far is still plotted. If it ended while the question was open, the flag has no
    // effect and the next StartConversion clears it.
    if (MessageBoxW(Handle(), channel == 0 ? TimeViewerText::StopA : TimeViewerText::StopB, TimeViewerText::BoxCaption,
                    MB_ICONWARNING | MB_YESNO | MB_SYSTEMMODAL) == IDYES)
        (channel == 0 ? StopA : StopB) = true;
}

void TCaptureTime::CGauge1MouseDown(TObject*, TMouseButton button, TShiftState, int, int)
{
    AskToStop(0, button);
}

void TCaptureTime::CGauge2MouseDown(TObject*, TMouseButton button, TShiftState, int, int)
{
    AskToStop(1, button);
}
