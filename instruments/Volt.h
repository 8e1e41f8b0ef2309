#pragma once
// The voltmeter window: one or two large readouts of each captured block's
// true RMS, peak-to-peak, mean or DC value, in volts, millivolts, dB above
// 1 V or dB against the full-scale reference ("dB cal"), with an overall
// uncertainty text per readout ("UC") and a type-A uncertainty window per
// readout ("A"). Created on demand by the settings window's "Volt meter" box
// and null while closed. Everything runs on the GUI thread.
#include <cstdint>
#include <functional>
#include <vector>

#include "forms/VoltMeterLayout.h"
#include "instruments/ReadoutStatistics.h"
#include "vcl/Color.h"
#include "vcl/SysTypes.h"

class TaskAUC;

class TVoltMeter : public TVoltMeterLayout {
public:
    explicit TVoltMeter(TComponent* owner);
    // Stops both uncertainty tasks, so that no thread reaches a freed window.
    ~TVoltMeter() override;

    // One block's readings from the channel slots' statistics, in sample
    // units. Nothing changes while "Hold" is ticked. ShowBoth takes the
    // right reading first (TRMS B, TRMS A, mean B, mean A).
    void ShowLeft(extended trms, extended mean);
    void ShowRight(extended trms, extended mean);
    void ShowBoth(extended trmsB, extended trmsA, extended meanB, extended meanA);
    // One or two readouts by channel mode; chooses V or mV for the
    // calibration and refreshes the resolution text.
    void SetChannelLayout(std::int32_t channelMode, bool voltsCalibrated);
    // The source caption and the readout and background colours (a readout
    // colour of 0 leaves that readout unused). Resets the overall uncertainty.
    void SetSourceAndColours(const String& source, TColor first, TColor second, TColor background,
                             bool voltsCalibrated);
    // Applies DATIVOLT: measure, stay-on-top and geometry (not the placement
    // rule), the saved place and size brought onto the screen.
    void RestoreLayout();
    // Puts the meter at its saved place and size, brought wholly onto the
    // screen's available area (a place saved on a larger screen, or edited
    // in the file, would leave it out of reach). A shown meter centred by its
    // placement rule keeps the centre it was shown at.
    void PlaceSaved();

    // Overall uncertainty ("UC"): the running statistics of each readout's
    // values in volts since the last reset.
    void ResetUncertainty();
    void UpdateUncertaintyLeft(extended& value);
    void UpdateUncertaintyRight(extended& value);

    // Handlers.
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormResize(TObject* Sender);
    void SotClick(TObject* Sender);
    void MeasureClick(std::int32_t type);
    void VClick(TObject* Sender);
    void mVClick(TObject* Sender);
    void dBClick(TObject* Sender);
    void dBCalClick(TObject* Sender);
    void UCClick(TObject* Sender);
    void ShowAClick(TObject* Sender);
    void KillerTimer(TObject* Sender);
    void Button26Click(TObject* Sender);

    // The last reading of each side, in sample units.
    struct Reading {
        extended Trms = 0;
        extended Mean = 0;
    };
    Reading LeftReading, RightReading;
    std::int32_t ChannelMode = 0;
    bool VoltsCalibrated = false;
    TColor FirstColour = clBlack, SecondColour = clBlack, BackgroundColour = clBlack;

    bool SkipFirstResize = true;
    String CalibrationWarning;
    String SourceName;
    String UnitText = "V";
    double UnitFactor = 1.0;

    // One readout's overall-uncertainty statistics (values in volts) and
    // its last results, which a reset keeps.
    struct Statistics : ReadoutStatistics {
        extended U = 0, P = 0;  // expanded uncertainty (V) and relative, %
        extended ResolutionTerm = 0, CalibrationTerm = 0;
    };
    Statistics LeftStatistics, RightStatistics;

    TaskAUC* AucTaskLeft = nullptr;
    TaskAUC* AucTaskRight = nullptr;
    std::int32_t KillerCount = 0;
    bool ShowABusy = false;

    // Every reading operation by name with its values, in call order
    // ("ShowLeft", "ShowRight", "ShowBoth"); an observer for tests.
    std::function<void(const char* operation, const std::vector<extended>& values)> OnReading;

    // The measure ticked: 0 TRMS, 1 PP, 2 Mean, 3 DC.
    std::int32_t MeasureType() const;
    bool LeftShown() const;
    bool RightShown() const;

private:
    struct Side;
    void ShowSide(const Side& side, extended trms, extended mean);
    void ComputeUncertainty(Statistics& s) const;
    void UpdateUncertainty(Statistics& s, TPanel* text, extended& value);
    void ArrangeReadouts();
    void UpdateCaption();
    void ChooseUnit(double factor, const String& text);
    void RelabelWindows(bool retitle);
    void StoreGeometry();
    void StopTasks();
};

// The open voltmeter; null while there is none.
extern TVoltMeter* VoltMeter;
