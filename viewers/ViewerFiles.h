#pragma once
// What the viewers' "File" menus share: the chart-file dialogs, started in
// the current folder, and 8-bit text on the clipboard.
#include <string>

#include "vcl/Dialogs.h"

// The open or save dialog for "Tee files (*.tee)|*.TEE"; false when cancelled.
bool AskChartFileToOpen(TOpenDialog* dialog, HWND owner, String& name);
bool AskChartFileToSave(TSaveDialog* dialog, HWND owner, String& name);

// Puts text on the clipboard as CF_TEXT and says so ("Text data saved in
// clipboard."), or says that the clipboard could not be opened.
void PutTextOnClipboard(const std::string& text, HWND owner, const char* caption);
