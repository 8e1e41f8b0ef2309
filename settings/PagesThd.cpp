// The THD page: the sweep range and step, the test-tone level, the kind of
// figure, and the harmonic range they give in FFT bins.
#include <algorithm>

#include "engine/Editcheck.h"
#include "engine/Fft.h"
#include "generator/GenData.h"
#include "mainwindow/MediaPlayer.h"
#include "mainwindow/Scope.h"
#include "settings/PagesEntry.h"
#include "settings/Settings.h"
#include "vcl/Math.h"
#include "vcl/SysUtils.h"
#include "win/Dialogs.h"

namespace {

constexpr WORD EnterKey = 13;

// Rate, transform size and highest bin of channel A's engine (0 when there
// is none).
std::int32_t EngineRate() { return Form1 && Form1->EngineA ? Form1->EngineA->SampleRate : 0; }
std::int32_t EngineSize() { return Form1 && Form1->EngineA ? Form1->EngineA->FftSize : 0; }
std::int32_t EngineHalfSize() { return Form1 && Form1->EngineA ? Form1->EngineA->HalfSize : 0; }

HWND MainHandle() { return Form1 ? Form1->Handle() : nullptr; }

// A frequency of the sweep from its edit, 0 .. half the rate. A refused
// entry (warned about) keeps the frequency in force.
double ThdFrequency(TEdit* edit, double current)
{
    return static_cast<double>(EnteredOrKept(edit->Text(), current, 0, EngineRate() / 2, MainHandle()));
}

}  // namespace

void TSetting::ComputeThdHarmonicRange()
{
    const std::int32_t fs = EngineRate();
    const std::int32_t n = EngineSize();
    if (fs <= 0 || n <= 0)
        return;
    // The highest bin the spectrum has: a harmonic range may reach up to
    // half the rate.
    const double limit = EngineHalfSize();
    auto bin = [&](double f) { return std::min<double>(TruncSat<std::int64_t>(double(n) * f / fs), limit); };
    ThdStartBin = bin(ThdStart);
    ThdStepBin = bin(ThdStep);
    ThdStopBin = bin(ThdStop);
    if (ThdStepBin == 0)
        ThdStepBin = 1;
    std::int32_t count = TruncSat<std::int32_t>((ThdStopBin - ThdStartBin) / ThdStepBin + 5);
    if (count < 6)
        count = 6;
    if (count > 200) {
        MessageBoxW(MainHandle(), "Maximum number of harmonics has been reached (200);", "Korvelle",
                    MB_ICONWARNING | MB_SYSTEMMODAL);
        count = 200;
        ThdStopBin = 200 * ThdStepBin;
    }
    if (Form1)
        Form1->ThdHarmonicCount = count;
    auto hz = [&](double b) {
        return FloatToStrF(extended(TruncSat<std::int64_t>(b)) * fs * (1.0L / n), ffFixed, 18, 2);
    };
    Label53->SetCaption("True start(Hz) : " + hz(ThdStartBin));
    Label54->SetCaption("True stop(Hz) : " + hz(ThdStopBin));
    Label69->SetCaption("True step(Hz) : " + hz(ThdStepBin));
}

void TSetting::ApplyThdSweepRange()
{
    ComputeThdHarmonicRange();
    // The calibration slots follow the sweep: the buffers are built anew
    // (earlier calibrations are lost with them, as with a new rate).
    if (Form1) {
        Form1->FreeThdBuffers();
        Form1->AllocThdBuffers();
    }
}

void TSetting::Edit16Change(TObject*) { Button42->SetEnabled(true); }
void TSetting::Edit17Change(TObject*) { Button43->SetEnabled(true); }
void TSetting::Edit18Change(TObject*) { Button44->SetEnabled(true); }
void TSetting::Edit19Change(TObject*) { Button45->SetEnabled(true); }
void TSetting::Edit16KeyPress(TObject*, char& Key) { KeyFilterFloat(Key); }
void TSetting::Edit17KeyPress(TObject*, char& Key) { KeyFilterFloat(Key); }
void TSetting::Edit18KeyPress(TObject*, char& Key) { KeyFilterFloat(Key); }

// Enter applies the field.
void TSetting::Edit16KeyDown(TObject*, WORD& Key, TShiftState)
{
    if (Key == EnterKey)
        Button42Click(Edit16);
}

void TSetting::Edit17KeyDown(TObject*, WORD& Key, TShiftState)
{
    if (Key == EnterKey)
        Button43Click(Edit17);
}

void TSetting::Edit18KeyDown(TObject*, WORD& Key, TShiftState)
{
    if (Key == EnterKey)
        Button44Click(Edit18);
}

void TSetting::Button42Click(TObject*)
{
    ThdStart = ThdFrequency(Edit16, ThdStart);
    ApplyThdSweepRange();
    Button42->SetEnabled(false);
}

void TSetting::Button43Click(TObject*)
{
    ThdStop = ThdFrequency(Edit17, ThdStop);
    ApplyThdSweepRange();
    Button43->SetEnabled(false);
}

void TSetting::Button44Click(TObject*)
{
    ThdStep = ThdFrequency(Edit18, ThdStep);
    ApplyThdSweepRange();
    Button44->SetEnabled(false);
}

void TSetting::Edit19KeyPress(TObject*, char& Key)
{
    KeyFilterFloat(Key);
    if (Key == char(EnterKey))
        Button45Click(Edit19);
}

void TSetting::Edit19KeyDown(TObject*, WORD& Key, TShiftState)
{
    if (Key == EnterKey)
        Button45Click(Edit19);
}

void TSetting::Button45Click(TObject*)
{
    DatiGeneratore.THDlev = EnteredOrKept(Edit19->Text(), DatiGeneratore.THDlev, 0, 100, MainHandle());
    Button45->SetEnabled(false);
}

void TSetting::THDtypeChange(TObject*)
{
    switch (THDtype->ItemIndex()) {
    case 0:
        Image1->SetVisible(true);
        Image2->SetVisible(false);
        break;
    case 1:
        Image1->SetVisible(false);
        Image2->SetVisible(true);
        break;
    default: break;
    }
}

void TSetting::SpectrumAverageChange(TObject*) {}

void TSetting::MultimediaClick(TObject*)
{
    if (MPLwin)
        MPLwin->SetVisible(Multimedia->Checked());
}
