#pragma once
// Opens a chart file that the time-series viewer wrote (marker
// "TimeViewer1.$1964") in that viewer, shown modally; "Open graph" and the
// "Scope" log viewer call it. False when the file was not shown.
#include "vcl/SysTypes.h"

bool OpenTimeSeriesFile(const String& path);
