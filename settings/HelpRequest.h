#pragma once
// Where the settings window and the other windows send their "Help"
// requests: the shared help viewer shows the topic, or says inside itself
// that it is missing.
#include "vcl/Forms.h"
#include "vcl/SysTypes.h"

// Shows the help file (a name such as "Help\Main.rtf") for the requester.
void ShowHelpFile(TForm* requester, const String& fileName);

// The file of the last request, empty before the first.
String LastHelpFile();

// The text that reports a help file that is not there.
String MissingHelpText(const String& fileName);
