#pragma once
// The copy of the settings that the capture thread reads while it loads a
// buffer. The thread never reads a control: the GUI thread copies the
// controls into this snapshot at every capture start, after every per-block
// pass and after every timing readout, so a change made between two blocks
// is seen by the next one.
#include "engine/Get.h"

class TForm1;

// The one snapshot of the main window's capture.
CaptureSettingsSnapshot& LiveCaptureSettings();

// Copies the controls of the main and settings windows into the snapshot
// (GUI thread).
void RefreshCaptureSettings(const TForm1& form, CaptureSettingsSnapshot& snapshot);
