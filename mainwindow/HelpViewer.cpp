/*
 * Shows a help topic in the one shared viewer: ShowHelpTopic gets the window through ShowOnDemand,
 * and LoadHelpFile resolves the name to a path and fills the text, or puts a line there saying why
 * it could not.
 */
#include "mainwindow/HelpViewer.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "settings/HelpRequest.h"
#include "win/Paths.h"

TQuickHelp* QuickHelp = nullptr;

TQuickHelp::TQuickHelp(TComponent* owner) : TQuickHelpLayout(owner) { Help->Clear(); }

void TQuickHelp::LoadHelpFile(const String& name)
{
    // The failure branches only append a line, so a reused viewer has to drop its previous topic
    // first.
    Help->Clear();
    const String path = HelpTopicPath(name);
    // Which file a topic came from is the first question when a help text
    // looks wrong on an installed system.
    if (std::getenv("KORVELLE_TRACE_HELP"))
        std::fprintf(stderr, "help: %s\n", path.c_str());
    String reason;
    if (Help->LoadFromFile(path, reason))
        return;
    // With an error code the check does not throw; a path that cannot be queried counts as
    // missing.
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        Help->AddLine(MissingHelpText(name));
    else
        Help->AddLine("Cannot read " + path + ": " + reason + ".");
}

void TQuickHelp::OkClick(TObject* /*Sender*/) { Close(); }

void TQuickHelp::SotClick(TObject* /*Sender*/) { SetFormStyle(Sot->Checked() ? fsStayOnTop : fsNormal); }

String HelpTopicPath(const String& name) { return FindDataFile(name); }

void ShowHelpTopic(TForm* requester, const String& name)
{
    TQuickHelp* viewer = ShowOnDemand(QuickHelp, requester);
    viewer->LoadHelpFile(name);
}
