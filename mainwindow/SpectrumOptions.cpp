// The controls beside the spectrum view: the Y zoom, "Hold", "3D", "Info ",
// the settings-window mirrors (averaging, octave fraction, automatic range,
// "Upper"/"Lower", "Trig left", input level) and the small commands.
// A mirror sets its twin in the settings window, whose handler does the
// work; setting a control to the state it has runs nothing, so a click runs
// each handler once.
#include "mainwindow/Scope.h"

#include "engine/Editcheck.h"
#include "mainwindow/ViewWave.h"
#include "mainwindow/WinSpectrum.h"
#include "settings/Settings.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Math.h"
#include "vcl/StdCtrls.h"
#include "vcl/SysUtils.h"

#include <algorithm>

namespace {

// The detached spectrum window's zoom up-down and its label follow the
// main window's zoom.
void ShowDetachedZoom(int position)
{
    if (!WSpectrum)
        return;
    WSpectrum->UpDown1->SetPosition(position);
    WSpectrum->Label2->SetCaption(IntToStr(WSpectrum->UpDown1->Position()));
}

}  // namespace

// --- Y zoom ----------------------------------------------------------------------

void TForm1::TrackBar2Change(TObject* /*Sender*/)
{
    const int pos = TrackBar2->Position();
    SpectrumZoomPosition = pos;
    if (CheckBox7->Checked()) {
        DbTopMinimum = DbTopSetting - 300;
        DbPixelScale = pos * 0.1L;  // pixels per dB
        CountDbDivisions();
        DbZoom = pos;
        if (Renderer) {
            Renderer->SetDbTop(DbTop);
            Renderer->SetDbPixelScale(double(DbPixelScale));
            Renderer->SetDbStep(TruncSat<int>(DbStep));
            Renderer->SetDbDivisionCount(DbDivisions);
        }
    } else {
        if (Setting)
            Setting->Label25->SetCaption("Zoom");
        // pos is the percentage of the full range that fills the picture's
        // height. A range (or position) of 0 has no scale: the zoom stays.
        const extended h = SpectrumBox ? SpectrumBox->Height() : 0;
        if (SpectrumInVolts()) {
            if (!LoadingSettings)
                VoltZoom = pos;
            const extended span = pos * VoltRange * 0.01L;
            if (span != 0) {
                VoltPixelScale = h / span;
                CountVoltDivisions();
                if (Renderer) {
                    Renderer->SetVoltOffset(double(VoltOffset));
                    Renderer->SetVoltPixelScale(double(VoltPixelScale));
                    Renderer->SetVoltStep(double(VoltStep));
                    Renderer->SetVoltDivisionCount(VoltDivisions);
                }
            }
        } else {
            PercentZoom = pos;
            const extended span = pos * PercentRange * 0.01L;
            if (span != 0) {
                PercentPixelScale = h / span;
                CountPercentDivisions();
                if (Renderer) {
                    Renderer->SetPercentOffset(double(PercentOffset));
                    Renderer->SetPercentPixelScale(double(PercentPixelScale));
                    Renderer->SetPercentStep(double(PercentStep));
                    Renderer->SetPercentDivisionCount(PercentDivisions);
                }
            }
        }
    }
    ShowDetachedZoom(pos);
    DrawSpectrumScale();
    if (Setting)
        Setting->TrackBar14->SetPosition(TrackBar2->Position());
}

// --- Hold, 3D, Info --------------------------------------------------------------

void TForm1::PeakClick(TObject* /*Sender*/)
{
    const bool hold = Peak->Checked();
    // Held points are pixel rows: the Y scale must not move under them.
    W3D->SetEnabled(!hold);
    if (Renderer)
        Renderer->SetPeakHold(hold);
    TrackBar2->SetEnabled(!hold);
    if (WSpectrum)
        WSpectrum->UpDown1->SetEnabled(!hold);
    if (Setting)
        Setting->CheckBox2->SetChecked(hold);
}

void TForm1::W3DClick(TObject* /*Sender*/)
{
    const bool on = W3D->Checked();
    if (on) {
        if (InfoSpectrum->Checked())
            InfoSpectrum->SetChecked(false);
        InfoSpectrum->SetEnabled(false);
        Peak->SetEnabled(false);
        SpectrumClearPending = true;
        if (Renderer) {
            Renderer->ResizeSpectrumBitmaps();
            SpectrumWidth = Renderer->spectrumWidth;
        }
        ShowCursorText = false;
    } else {
        InfoSpectrum->SetEnabled(true);
        Peak->SetEnabled(true);
        SpectrumWidth = SpectrumBox ? SpectrumBox->Width() : SpectrumWidth;
        SpectrumClearPending = false;
        if (Renderer)
            Renderer->UseFullSpectrumWidth();
        ShowCursorText = true;
    }
    // The waterfall's layers are line traces.
    CheckBox3->SetEnabled(!on);
    if (Setting) {
        Setting->CheckBox3->SetEnabled(!on);
        Setting->W3D->SetChecked(on);
    }
    DrawFrequencyAxis();
}

void TForm1::InfoSpectrumClick(TObject* /*Sender*/)
{
    const bool on = InfoSpectrum->Checked();
    if (!on) {
        ShowLevelA = ShowLevelB = false;
    } else {
        switch (ChannelMode) {
        case 1:
            ShowLevelA = false;
            ShowLevelB = true;
            break;
        case 2:
        case 9:
        case 10:
            ShowLevelA = ShowLevelB = true;
            break;
        case 6:
            break;  // "A + B" has no level caption of its own
        default:
            ShowLevelA = true;
            ShowLevelB = false;
            break;
        }
    }
    if (Setting)
        Setting->InfoSpectrum->SetChecked(on);
    if (!CaptureThread)
        RedrawSpectrum();
}

// --- mirrors into the settings window --------------------------------------------

void TForm1::SpectrumAverageChange(TObject* /*Sender*/)
{
    if (!Setting)
        return;
    Setting->ComboBox8->SetItemIndex(SpectrumAverage->ItemIndex());
    Setting->ComboBox8Change(Setting->ComboBox8);
}

void TForm1::OctavesListChange(TObject* /*Sender*/)
{
    if (!Setting)
        return;
    const int index = OctavesList->ItemIndex();
    TRadioGroup* group = Setting->RadioGroup1;
    // The group runs its handler itself when its index changes.
    if (group->ItemIndex() != index && index < group->Items()->Count())
        group->SetItemIndex(index);
    else
        Setting->RadioGroup1Click(group);
}

void TForm1::CheckBox2Click(TObject* /*Sender*/)
{
    if (Setting)
        Setting->CheckBox15->SetChecked(CheckBox2->Checked());
}

void TForm1::Edit13Change(TObject* /*Sender*/)
{
    if (Setting)
        Setting->Edit13->SetText(Edit13->Text());
}

void TForm1::Edit14Change(TObject* /*Sender*/)
{
    if (Setting)
        Setting->Edit14->SetText(Edit14->Text());
}

void TForm1::Edit13KeyPress(TObject* /*Sender*/, char& Key) { KeyFilterDigits(Key); }
void TForm1::Edit14KeyPress(TObject* /*Sender*/, char& Key) { KeyFilterDigits(Key); }

void TForm1::VolumeChange(TObject* /*Sender*/)
{
    // The settings window moving this bar is an echo of its own change: the
    // bar then shows the settings level, as near as its range allows.
    if (!Setting || Setting->LevelEcho)
        return;
    const int settingsLevel = Setting->TrackBar16->Max() - Setting->TrackBar16->Position();
    if (Volume->Position() == std::clamp(settingsLevel, Volume->Min(), Volume->Max()))
        return;
    Setting->LevelEcho = 1;
    Setting->TrackBar16->SetPosition(Volume->Max() - Volume->Position());
    Setting->LevelEcho = 0;
    Setting->ApplyInputLevel();
}

// --- trigger link ------------------------------------------------------------------

void TForm1::TrigLwRClick(TObject* /*Sender*/)
{
    const bool linked = TrigLwR->Checked();
    if (Setting)
        Setting->TrigLwR->SetChecked(linked);
    Label4->SetVisible(linked);
    GroupBox14->SetVisible(!linked);
    CheckBox5->SetVisible(!linked);
    if (linked) {
        // The left channel triggers on the right one's trigger, so it must
        // trigger at all; its own choice comes back with the link's end.
        TriggerBoxSaved = CheckBox5->Checked();
        CheckBox5->SetChecked(true);
    } else {
        CheckBox5->SetChecked(TriggerBoxSaved);
    }
}

// --- small commands ------------------------------------------------------------------

void TForm1::Standarddim1Click(TObject* /*Sender*/)
{
    constexpr int Width = 790, Height = 700;
    SetWindowState(wsNormal);
    const TWorkArea screen = ScreenWorkArea();
    const int left = screen.Width > Width ? screen.Left + (screen.Width - Width) / 2 : screen.Left;
    const int top = screen.Height > Height ? screen.Top + (screen.Height - Height) / 2 : screen.Top;
    SetBounds(left, top, Width, Height);
}

void TForm1::Button1Click(TObject* /*Sender*/) { SaveScreenShot("Spectrum", PanelSpectrum); }
