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
    Help->Clear();
    const String path = HelpTopicPath(name);
    // Which file a topic came from is the first question when a help text
    // looks wrong on an installed system.
    if (std::getenv("KORVELLE_TRACE_HELP"))
        std::fprintf(stderr, "help: %s\n", path.c_str());
    if (!std::filesystem::is_regular_file(path) || !Help->LoadFromFile(path))
        Help->AddLine(MissingHelpText(name));
}

void TQuickHelp::OkClick(TObject* /*Sender*/) { Close(); }

void TQuickHelp::SotClick(TObject* /*Sender*/) { SetFormStyle(Sot->Checked() ? fsStayOnTop : fsNormal); }

String HelpTopicPath(const String& name) { return FindDataFile(name); }

void ShowHelpTopic(TForm* requester, const String& name)
{
    TQuickHelp* viewer = ShowOnDemand(QuickHelp, requester);
    viewer->LoadHelpFile(name);
}
