// Spectrum of the visible stretch of a captured time series: zero-padded to
// a power of two, windowed, transformed stage by stage (for the progress
// bar) by an engine built for the one computation.
#include <memory>
#include <new>

#include "engine/Fft.h"
#include "engine/Global_var.h"
#include "viewers/TimeCapture.h"
#include "viewers/TimeCaptureText.h"
#include "win/Dialogs.h"

// Null until a function is put here. Compensation falls back to a default-constructed record both
// when this hook is null and when it returns null, so ComputeSpectrum receives a usable reference
// either way.
const TCompensation* (*TimeViewerCompensation)(int channel) = nullptr;

namespace {

const TCompensation& Compensation(int channel)
{
    // Static because a reference to it leaves the function and ComputeSpectrum passes its address
    // on to the engine.
    static const TCompensation none;
    const TCompensation* record = TimeViewerCompensation ? TimeViewerCompensation(channel) : nullptr;
    return record ? *record : none;
}

}  // namespace

const TCompensation& TCaptureTime::SpectrumCompensationA() const
{
    return Compensation(0);
}

const TCompensation& TCaptureTime::SpectrumCompensationB() const
{
    return Compensation(1);
}

std::int32_t TCaptureTime::PaddingToPowerOfTwo(std::int32_t n)
{
    // Doubling comes before the test, so the smallest size is 4: n = 1 gives 3, n = 4 gives 0, n =
    // 5 gives 3. The 64-bit size has room for 2^31, which the loop reaches once n exceeds 2^30.
    std::int64_t size = 2;
    do
        size *= 2;
    while (size < n);
    return std::int32_t(size - n);
}

bool TCaptureTime::SpectrumChecks()
{
    auto warn = [](const char* text) {
        MessageBoxW(nullptr, text, TimeViewerText::BoxCaption, MB_ICONWARNING | MB_SYSTEMMODAL);
        return false;
    };
    if (NoData)
        return warn(TimeViewerText::LoadFirst);
    if (FSeriesDaA->Active() || FSeriesDaB->Active())
        return warn(TimeViewerText::FromConverted);
    if (XYView)
        return warn(TimeViewerText::NoSpectrumOfXY);
    if (CurrentTimeSeries->FirstValueIndex() < 0 || CurrentTimeSeries->Count() == 0)
        return warn(TimeViewerText::NoSpectrumPoints);
    return true;
}

void TCaptureTime::Button2Click(TObject*)
{
    if (!Spectrumenable1->Checked())
        return;
    if (!SpectrumChecks())
        return;
    ComputeSpectrum(CurrentTimeSeries, CurrentSpectrumSeries, SpectrumCompensationA());
    // SpectrumChecks looks at the points of CurrentTimeSeries only; an empty FSeriesB is caught by
    // the range test inside ComputeSpectrum.
    if (ViewMode == 2)
        ComputeSpectrum(FSeriesB, FastLineSeries1, SpectrumCompensationB());
}

void TCaptureTime::ComputeSpectrum(TChartSeries* source, TChartSeries* destination, const TCompensation& compensation)
{
    Button2->SetEnabled(false);
    const int first = source->FirstValueIndex();
    const int last = source->LastValueIndex();
    if (first < 0 || last < first) {
        // An empty stretch has nothing to transform (n would be -1).
        MessageBoxW(nullptr, TimeViewerText::NoSpectrumPoints, TimeViewerText::BoxCaption,
                    MB_ICONWARNING | MB_SYSTEMMODAL);
        return;
    }
    const std::int32_t n = last - first;  // the last visible point is not used
    const std::int32_t pad = PaddingToPowerOfTwo(n);
    const std::int32_t size = n + pad;
    ProgressBar1->SetPosition(0);
    ProgressBar1->SetVisible(true);
    std::unique_ptr<Fft> engine;
    try {
        // The item index is -1 while nothing is chosen, which counts as entry 0 here.
        engine = std::make_unique<Fft>(size, SamplingRate, std::max(Smooth->ItemIndex(), 0), &compensation);
    } catch (const std::bad_alloc&) {
        ProgressBar1->SetVisible(false);
        MessageBoxW(nullptr, TimeViewerText::NoSpectrumRam, TimeViewerText::BoxCaption, MB_ICONERROR | MB_SYSTEMMODAL);
        return;
    }
    const std::int32_t stages = engine->Log2Size();
    ProgressBar1->SetMin(0);
    // Each stage counts twice, once for its twiddles and once for its transform: n = 1000 is
    // padded by 24 to 1024, and 10 stages make the bar run to 20.
    ProgressBar1->SetMax(2 * stages);
    extended period = 2;
    for (std::int32_t s = 1; s <= stages; ++s) {
        engine->BuildStageTwiddles(s, period);
        period *= 2;
        ProgressBar1->SetPosition(s);
    }
    // A capture in volts is brought back to sample units, as %FS is.
    const double scale = SampleUnitsPerValue > 0 ? SampleUnitsPerValue : double(MaxSampleValue * 0.01L);
    // In the percent case a MaxSampleValue of 32768 makes the factor 327.68, so 50 becomes 16384.
    // Samples fill slots 0 to n - 1 and the zeros the rest, so every slot is written before the
    // first stage runs.
    for (int j = first; j < last; ++j)
        engine->PutWindowedSample(extended(source->YValue(j) * scale), j - first);
    for (std::int32_t i = n; i < size; ++i)
        engine->PutWindowedSample(0, i);
    for (std::int32_t s = 1; s <= stages; ++s) {
        engine->RunStage(s, std::int32_t(1) << (s - 1));
        ProgressBar1->SetPosition(stages + s);
    }
    // The old curve stays in place until the transform is done. Size 1024 then gives 512 points, k
    // = 0 to 511.
    destination->Clear();
    std::vector<double> xs(std::size_t(size / 2)), ys(std::size_t(size / 2));
    for (std::int32_t k = 0; k < size / 2; ++k) {
        xs[std::size_t(k)] = double(extended(engine->SampleRate) * k * engine->InverseFftSize);
        ys[std::size_t(k)] = double(engine->LevelDb(k));
    }
    destination->AddArray(xs, ys);
    engine.reset();
    ProgressBar1->SetVisible(false);
}
