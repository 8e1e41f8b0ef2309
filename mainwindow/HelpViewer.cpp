#include "mainwindow/HelpViewer.h"

#include <filesystem>

#include "settings/HelpRequest.h"
#include "win/Paths.h"

TQuickHelp* QuickHelp = nullptr;

TQuickHelp::TQuickHelp(TComponent* owner) : TQuickHelpLayout(owner) { Help->Clear(); }

void TQuickHelp::LoadHelpFile(const String& name)
{
    Help->Clear();
    const String path = HelpTopicPath(name);
    if (!std::filesystem::is_regular_file(path) || !Help->LoadFromFile(path))
        Help->AddLine(MissingHelpText(name));
}

void TQuickHelp::OkClick(TObject* /*Sender*/) { Close(); }

void TQuickHelp::SotClick(TObject* /*Sender*/) { SetFormStyle(Sot->Checked() ? fsStayOnTop : fsNormal); }

String HelpTopicPath(const String& name)
{
    namespace fs = std::filesystem;
    const fs::path relative = ToFileSystemPath(name);
    std::error_code error;
    if (fs::is_regular_file(relative, error))
        return relative.string();
    const fs::path besideProgram = fs::path(ProgramFilePath()).parent_path() / relative;
    if (fs::is_regular_file(besideProgram, error))
        return besideProgram.string();
    return relative.string();
}

void ShowHelpTopic(TForm* requester, const String& name)
{
    TQuickHelp* viewer = ShowOnDemand(QuickHelp, requester);
    viewer->LoadHelpFile(name);
}
