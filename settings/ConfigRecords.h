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

// The impedance meter's settings (section "ZRLC"). Resistors and tares in
// ohm, µH and pF; sweep frequencies in Hz, its step in spectrum bins.
struct Range {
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
