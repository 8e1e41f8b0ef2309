#pragma once
// Where the settings window sends its "Help" requests. The shared help
// window that shows the rich-text files comes later; until then a request
// is remembered and a missing file is reported the way that window reports
// it.
#include "vcl/Forms.h"
#include "vcl/SysTypes.h"

// Shows the help file (a name such as "Help\Main.rtf") for the requester.
void ShowHelpFile(TForm* requester, const String& fileName);

// The file of the last request, empty before the first.
String LastHelpFile();

// The text that reports a help file that is not there.
String MissingHelpText(const String& fileName);
