// The "Filters" page: the input filters of both engines, their cut-offs and
// FIR length, the DC-removal mirrors and the filter-response plot.
#include <memory>
#include <vector>

#include "engine/Editcheck.h"
#include "engine/Fft.h"
#include "engine/Levels.h"
#include "mainwindow/Scope.h"
#include "settings/Settings.h"
#include "vcl/Chart.h"
#include "vcl/StdCtrls.h"
#include "vcl/SysUtils.h"
#include "win/Dialogs.h"

namespace {

constexpr TColor Typed = TColor(12632256);  // silver: typed, not applied

// Cut-off edits enabled by filter type: none, one cut-off (low, high pass
// and the notches), two (the band filters).
void EnableCutoffs(int type, TEdit* first, TEdit* second, TButton* apply)
{
    first->SetEnabled(type != 0);
    second->SetEnabled(type == 3 || type == 4);
    if (type == 0)
        apply->SetEnabled(false);
}

}  // namespace

void TSetting::FiltAClick(TObject*) { ApplyFilter(Form1 ? Form1->EngineA : nullptr, FiltA, Edit3, Edit4, Button8); }

void TSetting::FiltBClick(TObject*) { ApplyFilter(Form1 ? Form1->EngineB : nullptr, FiltB, Edit5, Edit6, Button9); }

void TSetting::ApplyFilter(Fft* engine, TRadioGroup* type, TEdit* cutoff1, TEdit* cutoff2, TButton* apply)
{
    if (engine) {
        // Read as the plot reads them, so that a text that is no number
        // never throws halfway through.
        const extended half = Form1->SamplingRate / 2;
        engine->SetInputFilter(type->ItemIndex(), TextToFloatChecked(cutoff1->Text(), 5000, 0.001, half, false, nullptr),
                               TextToFloatChecked(cutoff2->Text(), 6000, 0.001, half, false, nullptr));
    }
    EnableCutoffs(type->ItemIndex(), cutoff1, cutoff2, apply);
    PlotFilterResponse();
}

void TSetting::ApplyCutoffs(TRadioGroup* type, TEdit* cutoff1, TEdit* cutoff2, TButton* apply, bool channelA)
{
    const double half = Form1 ? Form1->SamplingRate / 2 : 0;
    const extended c1 = TextToFloatChecked(cutoff1->Text(), 0.1, 0.001, half, false, nullptr);
    const extended c2 = TextToFloatChecked(cutoff2->Text(), 0.1, 0.001, half, false, nullptr);
    cutoff1->SetText(FloatToStr(c1));
    cutoff2->SetText(FloatToStr(c2));
    if (c1 > c2 && (type->ItemIndex() == 3 || type->ItemIndex() == 4))
        MessageBoxW(Handle(), "Warning: Cutoff frequency 1 should be lower than Cutoff frequency 2!", "Korvelle",
                    MB_OK);
    cutoff1->SetColor(clWindow);
    cutoff2->SetColor(clWindow);
    if (channelA)
        FiltAClick(type);
    else
        FiltBClick(type);
    apply->SetEnabled(false);
}

void TSetting::Button8Click(TObject*) { ApplyCutoffs(FiltA, Edit3, Edit4, Button8, true); }
void TSetting::Button9Click(TObject*) { ApplyCutoffs(FiltB, Edit5, Edit6, Button9, false); }

void TSetting::Edit3Change(TObject*)
{
    Edit3->SetColor(Typed);
    Button8->SetEnabled(true);
}
void TSetting::Edit4Change(TObject*)
{
    Edit4->SetColor(Typed);
    Button8->SetEnabled(true);
}
void TSetting::Edit5Change(TObject*)
{
    Edit5->SetColor(Typed);
    Button9->SetEnabled(true);
}
void TSetting::Edit6Change(TObject*)
{
    Edit6->SetColor(Typed);
    Button9->SetEnabled(true);
}

void TSetting::Edit3KeyPress(TObject* Sender, char& Key)
{
    KeyFilterFloat(Key);
    if (Key == '\r')
        Button8Click(Sender);
}

void TSetting::Edit5KeyPress(TObject* Sender, char& Key)
{
    KeyFilterFloat(Key);
    if (Key == '\r')
        Button9Click(Sender);
}

void TSetting::Edit59Change(TObject*) { Edit59->SetColor(Typed); }

void TSetting::Edit59KeyPress(TObject*, char& Key)
{
    KeyFilterSigned(Key);
    if (Key != '\r' || !Form1)
        return;
    const int order = TextToIntChecked(Edit59->Text(), -1, 10, Form1->BufferPoints, true, Form1->Handle());
    if (order < 0)
        return;
    Edit59->SetColor(clWindow);
    if (Form1->EngineA) {
        Form1->EngineA->SetFirLength(order);
        ApplyFilter(Form1->EngineA, FiltA, Edit3, Edit4, Button8);
    }
    if (Form1->EngineB) {
        Form1->EngineB->SetFirLength(order);
        ApplyFilter(Form1->EngineB, FiltB, Edit5, Edit6, Button9);
    }
    Form1->FirLength = order;
    PlotFilterResponse();
}

void TSetting::DCremovalLClick(TObject*)
{
    if (Form1)
        Form1->DCremovalL->SetChecked(DCremovalL->Checked());
}

void TSetting::DCremovalRClick(TObject*)
{
    if (Form1)
        Form1->DCremovalR->SetChecked(DCremovalR->Checked());
}

void TSetting::GroupBox15Click(TObject*)
{
    if (Form1)
        Form1->UpdateInfo();
}

void TSetting::SmoothLocChange(TObject*) { PlotFilterResponse(); }
void TSetting::ViewAClick(TObject*) { PlotFilterResponse(); }
void TSetting::ViewBClick(TObject*) { PlotFilterResponse(); }
void TSetting::ViewLogClick(TObject*) { PlotFilterResponse(); }

void TSetting::PlotFilterResponse()
{
    if (!Form1 || Form1->BufferPoints <= 0 || Form1->SamplingRate <= 0)
        return;
    const std::int32_t points = Form1->BufferPoints;
    // The transform size follows from the points here rather than from the
    // main window's: while a configuration loads, the points can already be
    // new and the main window's size still old (smaller than the frame).
    const std::int32_t size = TransformSizeFor(points);
    const std::int32_t rate = Form1->SamplingRate;
    const double half = rate / 2;
    std::vector<extended> impulse(std::size_t(points), 0.0L);
    impulse[0] = 1.0L;

    // An impulse through a temporary engine per channel: its spectrum is the
    // channel's filter response (with the window's and the compensation's
    // gains), in dB against a unit full scale.
    struct Channel {
        TRadioGroup* type;
        TEdit* cutoff1;
        TEdit* cutoff2;
        const TCompensation* compensation;
        TCheckBox* view;
        TChartSeries* series;
    };
    const Channel channels[] = {{FiltA, Edit3, Edit4, &Form1->CompensationA, ViewA, Series1},
                                {FiltB, Edit5, Edit6, &Form1->CompensationB, ViewB, Series2}};
    Chart1->BottomAxis()->SetLogarithmic(ViewLog->Checked());
    for (const Channel& c : channels) {
        const extended f1 = TextToFloatChecked(c.cutoff1->Text(), 5000, 0.001, half, false, nullptr);
        const extended f2 = TextToFloatChecked(c.cutoff2->Text(), 6000, 0.001, half, false, nullptr);
        const int type = c.type->ItemIndex();
        // Built with the plot's window and without a filter: the filter is
        // designed once, below, at the FIR length in force.
        auto engine = std::make_unique<Fft>(size, rate, points, SmoothLoc->ItemIndex(), 1, 0, float(f1),
                                            float(f2), c.compensation);
        engine->FullScale = 1.0L;
        engine->InverseFullScale = 1.0L;
        engine->ReferenceDb = 0;
        engine->CrossMode = 0;
        engine->Bin0Divisor = 1.0L;
        engine->ScaleByFftSize = false;
        engine->AmplitudeScale = engine->ComputeAmplitudeScale(size);
        if (Form1->FirLength != 0)
            engine->SetFirLength(Form1->FirLength);
        engine->SetInputFilter(type, f1, f2);
        engine->RefilterTimeBlock(impulse.data(), type, points);
        engine->Transform(false, false);

        c.series->Clear();
        if (!c.view->Checked())
            continue;
        // With zero padding the spectrum has N/2 bins up to half the rate.
        const int bins = size / 2;
        std::vector<double> x(static_cast<std::size_t>(bins)), y(static_cast<std::size_t>(bins));
        for (int i = 0; i < bins; ++i) {
            x[std::size_t(i)] = double(rate * i * engine->InverseFftSize);
            y[std::size_t(i)] = double(engine->LevelDb(i));
        }
        c.series->AddArray(x, y);
    }
}
