#pragma once
// Shared records of the instruments that the configuration file keeps:
// the frequency counter's and the volt meter's window state, the impedance
// meter's settings and the defaults of the type-A uncertainty windows. The
// windows that use them read and write them in place (GUI thread only).
#include <cstdint>

#include "vcl/SysTypes.h"

// The frequency counter window (section "Freq").
struct TFreqData {
    std::int32_t PositionY = 0;
    std::int32_t PositionX = 0;
    std::uint8_t TypeOfPos = 6;  // form placement ordinal
    std::int32_t Width = 762;
    std::int32_t Height = 179;
    std::int32_t Resolution = 0;
    std::int32_t Function = 0;  // 0 frequency, 1 period, 2 counter
    std::int32_t Threshold = 5000;
    extended PercPow = 10;  // minimum peak power, percent
};

// The volt meter window (section "VoltMeter").
struct TVoltData {
    std::int32_t VoltMeterPosition = 0;  // form placement ordinal
    std::int32_t Top = 0;
    std::int32_t Left = 0;
    std::int32_t Width = 431;
    std::int32_t Height = 132;
    bool Sot = true;  // stays on top
    std::int32_t Type = 0;  // 0 true RMS, 1 peak to peak, 2 mean, 3 DC
};

// Working flags that the per-block pass, the impedance meter, its
// calibration and the settings window share (never written to a file).
struct ZrlcWorkingFlags {
    bool AutoBiasRunning = false;
    bool LevelSettled = false;
    bool SweepCalibrating = false;
};

// The results of the impedance meter's last valid reading, in display units
// after the tare (never written to a file).
struct ImpedanceResults {
    extended ResultZ = 0.0L;
    extended ResultPhase = 0.0L;  // degrees
    extended ResultX = 0.0L;
    extended ResultR = 0.0L;
    extended ResultC = 0.0L;
    extended ResultL = 0.0L;
};

// The impedance meter's settings (section "ZRLC"), its shared working state
// and its last results. Resistors and tares in ohm, µH and pF; sweep
// frequencies in Hz, its step in spectrum bins.
struct Range : ZrlcWorkingFlags, ImpedanceResults {
    extended p[6] = {10, 100, 1000, 10000, 100000, 1000000};
    extended pu[6] = {0, 0, 0, 0, 0, 0};  // percent
    std::int32_t Reference = 0;
    std::int32_t AutoManual = 1;  // 0 automatic, 1 manual quantity
    std::int32_t Units = 0, UnitsL = 0, UnitsC = 0;
    std::int32_t Frequency = 99;  // test-tone bin
    extended TareC = 0, TareL = 0, TareR = 0, TareZ = 0, TareI = 0;
    std::int32_t AutoRange = 0;  // 0 "CC level", 1 "1000 Hz Sinus", 2 "None"
    extended CalibrationBalance = 1;
    extended CalibrationPhase = 0;  // degrees
    std::int32_t MeasurementMethod = 0;  // 0 Fourier, 1 LMS
    std::int32_t SweepIndex = 20;
    extended Start = 100, Stop = 2000;
    extended SweepRes = 10;
    bool AutoBias = true;
    bool Swap = false;
    bool LOOPsingen = true;
    std::int32_t Avg = 1;
    std::int32_t Type = 0;
    std::int32_t CA = 0;  // 0 time, 1 frequency
    std::int32_t easy = 0;

    // Working state, not in the file.
    // The input chain as it was before the meter window took it over.
    String SavedCutoff1A, SavedCutoff1B;
    std::int32_t SavedFilterA = 0, SavedFilterB = 0, SavedWindow = 0, SavedChannels = 0;
    std::int32_t AverageCount = 0;  // blocks summed for the current captured point
    // Blocks the per-block pass still lets go by before the meter evaluates.
    std::int32_t SettleCount = 0;
    bool SweepSkipBlock = false;
    bool CaptureAfterBias = false;
    extended ResultQL = 0;  // |X / R| of an inductive part
    extended ResultDQ = 0;  // D (or Q) of a capacitive part
    // The selected quantity's value, decimals and unit for the uncertainty.
    extended UcValue = 0;
    extended UcDecimals = 0;
    String UcUnit;
};

// Defaults of a new type-A uncertainty window (section "UC").
struct TUncertaintySettings {
    extended Coverage = 2;
    std::int32_t NumInt = 100;
    extended Min = -32768;  // sample units
    extended Max = 32767;
    std::int32_t NumPointRefresh = 100;
    bool Auto = true;
    std::int32_t Arm = 0;
};

extern TFreqData DATIFREQ;
extern TVoltData DATIVOLT;

class TForm;
// Keeps an open volt meter's placement for the configuration file and the
// next window.
void KeepVoltMeterPlacement(const TForm& meter);
extern Range ZrlcData;
extern TUncertaintySettings UncertaintySettings;
