#pragma once
// The impedance meter window's smaller controls as plain steps over the
// state they change: the automatic or manual quantity choice, the large
// "Circuit" display, the output-level slider and its automatic input level
// button, the Q/D and Fourier/LMS menus, the uncertainty terms' ticks and
// the capture axis. The meter window copies its controls into a
// MeterControls, runs a step and applies the result (the steps that must run
// another handler say so).
#include "impedance/ImpedanceUncertainty.h"
#include "vcl/SysTypes.h"

struct MeterControls {
    // "Measure": 0 "Auto", 1 "Man"; the quantity radio group `Type`.
    int Measure = 1;
    bool MeasureEnabled = true;
    bool TypeEnabled = true;
    int Type = 0;
    bool CaptureManual = false;  // "Manual" capture ticked
    bool AutoCaptureOn = false;  // an automatic capture runs

    // "Circuit" and what it changes.
    bool Easy = false;
    int PanelFontSize = 24;
    bool PanelTextAtBottom = false;  // else vertically centred
    bool ImagesVisible = false;      // Image1 .. Image4
    String MainText = "--.--";
    bool SettingsAutoBias = false;    // the settings window's "Auto Bias" box
    bool RememberedAutoBias = false;  // its state before "Circuit" was ticked

    // Output level slider (0 .. 100, top is 100 %), its label, and the
    // level handed to the main window's output-level slider.
    String Label11;
    int OutputLevel = 0;

    // "Auto"/"Stop": the automatic input level.
    String Button3Caption = "Auto";
    bool AutoLevelOn = false;

    // Pop-up of `IndLabel`: "Q-factor"/"D-factor".
    bool QChecked = false;
    bool DChecked = true;
    bool QDVisible = false;
    String IndLabel = "Inductance";

    // Pop-up of `Panel1`: the method.
    bool FourierChecked = true;
    bool LmsChecked = false;
    String Caption = "ZRLC meter FOURIER method";
    int MeasurementMethod = 0;

    // Pop-up of `UC`: the terms of the combined uncertainty.
    UncertaintyTerms Terms;

    // "Capture": 0 "Time", 1 "Freq".
    int CA = 0;
};

// "Auto" (0) locks the quantity choice; "Man" (1) frees it unless a capture
// holds it. Returns the new `AutoManual`.
int MeasureClick(MeterControls& m);

// "Circuit" ticked or cleared. Ticking selects the quantity "V" (the window
// then runs its quantity handler), sets "Measure" to "Auto" and locks it (its
// handler runs: MeasureClick), and ticks the settings' "Auto Bias" after
// remembering it; clearing unlocks "Measure" (leaving "Auto"), hides the
// images, restores "Auto Bias" and shows "--.--". The settings box's handler
// runs whenever its state changes.
void EasyClick(MeterControls& m, bool checked);

// The slider's position (0 at the top) to the level with one decimal and "%".
void TrackBar1Change(MeterControls& m, int position);

// Toggles the automatic input level.
void Button3Click(MeterControls& m);

// "Q-factor"/"D-factor" are offered only for the capacitance (quantity 3).
void PopupMenu1Popup(MeterControls& m);
void Q1Click(MeterControls& m);
void D1Click(MeterControls& m);

void Fourier1Click(MeterControls& m);
void LMS1Click(MeterControls& m);

void StatisticalA1Click(MeterControls& m);
void Instrumental1Click(MeterControls& m);
void Referenceresistor1Click(MeterControls& m);

void CAClick(MeterControls& m, int index);

// The help topic of the meter window.
constexpr const char* kZrlcHelpTopic = "Help\\ZRLC.rtf";
