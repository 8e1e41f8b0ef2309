/*
 * Turns the current capture settings into text for the main window's caption, the settings
 * window's resolution label and the information window's list. UpdateInfo does this in one pass,
 * and ResetInfo is the same call. The settings and information windows may be absent, in which
 * case their part is skipped or a default text stands in. The pass also stores BinWidth, which the
 * resolution label then reads.
 */
#include "mainwindow/Info.h"

#include <cmath>

#include "engine/Fft.h"
#include "mainwindow/Scope.h"
#include "mainwindow/WinSpectrum.h"
#include "settings/Settings.h"
#include "vcl/SysUtils.h"

TInfoForm* InfoForm = nullptr;

namespace {

String WindowName(std::int32_t type)
{
    static const char* const kNames[] = {"None",     "Hanning", "Blackman", "Blackman Opt.",
                                         "Bartlett", "Hamming", "FlatTop",  "Blackman Exact"};
    // The range check keeps an unknown type from indexing past the eight names.
    return type >= 0 && type < 8 ? kNames[type] : "Error";
}

String SampleFormatText()
{
    // The first checked button wins; with none checked the answer is 16 bit, as without a settings
    // window.
    if (!Setting)
        return "16 bit";
    if (Setting->otto->Checked())
        return "8 bit";
    if (Setting->ventiquattro->Checked())
        return "24 bit";
    if (Setting->trentadue->Checked())
        return "32 bit";
    return "16 bit";
}

}  // namespace

void TForm1::ResetInfo() { UpdateInfo(); }

void TForm1::UpdateInfo()
{
    const String window = WindowName(EngineA ? EngineA->WindowType : 0);
    // The engines are the running capture's; a stopped one's size may be
    // past (a new points setting or configuration takes effect at the next
    // start), and the resolution shown is the one that start will give.
    const std::int32_t size = Capturing && EngineA ? EngineA->FftSize : FftSize;
    if (size > 0)
        BinWidth = extended(SamplingRate) / size;
    SetCaption("KL -- Korvelle 2011 --  [Points = " + IntToStr(BufferPoints) + "]  [Sampling = " +
               IntToStr(SamplingRate) + "Hz]  [Smoothing = " + window + "]  [Ini = " + ConfigFileNameText() + "]");
    if (Setting) {
        String resolution = FloatToStrF(BinWidth, ffFixed, 15, 2) + " Hz";
        // The mark appears when the buffer holds fewer points than the transform size, such as
        // 1024 against 4096.
        if (BufferPoints < size)
            resolution += " (zp)";
        Setting->Label17->SetCaption(resolution);
    }
    if (InfoForm) {
        const String values[] = {
            IntToStr(BufferPoints),
            IntToStr(SamplingRate) + "Hz",
            BufferPoints == 0 || size <= 0 ? String("???")
                                           : FloatToStrF(extended(SamplingRate) / size, ffFixed, 15, 2) + "Hz",
            ConfigFileNameText(),
            FloatToStrF(MsPerDivisionA(TimeDivisionA), ffFixed, 15, 4) + " mS/d",
            FloatToStrF(MsPerDivisionB(TimeDivisionB), ffFixed, 15, 4) + " mS/d",
            window,
            Setting && !Setting->CalibrationFileName.empty() ? Setting->CalibrationFileName : String("none"),
            Setting ? Setting->Input->Text() : String(),
            DAchA->Checked() ? "On" : "Off",
            DAchB->Checked() ? "On" : "Off",
            SampleFormatText(),
            GetWindowsVersion(),
            CompensationA.Enabled ? "Enabled" : "Disabled",
        };
        // By row, not by key: "Resolution" names two rows.
        TValueListEditor* list = InfoForm->List;
        // Rows count from 1 and values from 0, so the array's order must match the list's rows.
        for (int row = 1; row <= 14; ++row)
            list->SetValue(row, values[row - 1]);
        InfoForm->SetHint(ConfigFileNameText());
    }
    UpdateSpectrumScroll();
    if (Setting && Setting->CheckBox11->Checked() && WSpectrum) {
        // The limits go over before the position, which is then set within the new range.
        WSpectrum->TrackBar15->SetMax(TrackBar15->Max());
        WSpectrum->TrackBar15->SetMin(TrackBar15->Min());
        WSpectrum->TrackBar15->SetPosition(TrackBar15->Position());
    }
}
