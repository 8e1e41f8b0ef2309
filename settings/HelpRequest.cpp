/*
 * Notes the requested file name before handing the request to the shared viewer, so the last name
 * is known whatever the viewer shows.
 */
#include "settings/HelpRequest.h"

#include "mainwindow/HelpViewer.h"


namespace {

String g_lastHelpFile;

}  // namespace

void ShowHelpFile(TForm* requester, const String& fileName)
{
    g_lastHelpFile = fileName;
    ShowHelpTopic(requester, fileName);
}

String LastHelpFile()
{
    return g_lastHelpFile;
}

String MissingHelpText(const String& fileName)
{
    return "No help found. Check your help directory for file:" + fileName;
}
