#include "settings/HelpRequest.h"

#include "vcl/SysUtils.h"
#include "win/Dialogs.h"
#include "win/Paths.h"

namespace {

String g_lastHelpFile;

}  // namespace

void ShowHelpFile(TForm* requester, const String& fileName)
{
    g_lastHelpFile = fileName;
    if (!FileExists(ToFileSystemPath(fileName)))
        MessageBoxW(requester ? requester->Handle() : nullptr, MissingHelpText(fileName), ApplicationTitle(),
                    MB_OK);
}

String LastHelpFile()
{
    return g_lastHelpFile;
}

String MissingHelpText(const String& fileName)
{
    return "No help found. Check your help directory for file: " + fileName;
}
