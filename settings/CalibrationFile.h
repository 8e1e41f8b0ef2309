#pragma once
// Calibration files (.cal): an INI file with the section [Calibrate] (and
// [Check]), read apart from the window that shows the calibration.
#include "vcl/SysTypes.h"

// What the controls the values go to can take.
struct CalibrationLimits {
    int TypeCount = 4;     // measure types (peak to peak, rms, peak, DC)
    int UnitCount = 3;     // volt, millivolt, dB (index 2)
    int BoardCount = 1;    // input sources
    int LevelMax = 65535;  // the source level's scale
};

struct CalibrationValues {
    int TypeUnits = 0, Units = 0;
    double Volt = 1.0, Rcal = 0, Lcal = 0, Lval = 5000, Rval = 5000, UCcal = 0;
    int INBoard = 0, Level = 32767;
    String Name = "NameOff";
    String DecibelText = "0";
    bool NameCheck = true;
};

// Reads a calibration file under the file rule. A missing key takes its
// default; a key whose value cannot be read, or is out of range, refuses the
// file. Returns "" with values filled, or the refusal, a whole sentence
// naming the file and the reason (the key at fault).
String ReadCalibrationValues(const String& path, const CalibrationLimits& limits, CalibrationValues& values);
