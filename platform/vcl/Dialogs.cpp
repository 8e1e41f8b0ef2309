#include "vcl/Dialogs.h"

namespace {

// True when the last path component has no '.' after its first character.
bool HasExtension(const String& name)
{
    const auto slash = name.find_last_of("/\\");
    const auto base = slash == String::npos ? 0 : slash + 1;
    const auto dot = name.find_last_of('.');
    return dot != String::npos && dot > base;
}

}  // namespace

bool TOpenDialog::Execute(HWND owner)
{
    FileDialogRequest request;
    request.owner = owner;
    request.title = FTitle;
    request.filter = FFilter;
    request.filterIndex = FFilterIndex;
    request.initialDir = FInitialDir;
    request.fileName = FFileName;
    request.defaultExt = FDefaultExt;
    request.options = FOptions;
    const FileDialogResult result = IsSave() ? GetSaveFileNameW(request) : GetOpenFileNameW(request);
    if (!result.accepted)
        return false;
    FFileName = result.fileName;
    if (!FDefaultExt.empty() && !FFileName.empty() && !HasExtension(FFileName))
        FFileName += "." + FDefaultExt;
    FFilterIndex = result.filterIndex;
    return true;
}
