// Calibration of the readouts against a known signal.
#include "settings/Settings.h"

void TSetting::LoadCalibrationFile(const String& /*path*/) {}
