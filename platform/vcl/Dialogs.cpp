/*
 * Runs the file, colour, font and print dialogs: the component's fields go out to the dialog
 * service, and the answer comes back into them only when it was accepted. Open and save share one
 * Execute, which picks the service call through the virtual IsSave. A cancelled dialog returns
 * before a field is written, so it can be run again with the same proposal.
 */
#include "vcl/Dialogs.h"

namespace {

// True when the last path component has no '.' after its first character.
bool HasExtension(const String& name)
{
    // In "/a.b/out" base is 5 and the last dot is at 2, so a dot in a folder name does not count;
    // in ".tee" the dot sits at base itself and does not count either.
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

bool TColorDialog::Execute(HWND owner)
{
    ColorDialogRequest request;
    request.owner = owner;
    request.color = DWORD(ColorToRGB(FColor)) & 0x00FFFFFFu;
    const ColorDialogResult result = ChooseColorW(request);
    if (!result.accepted)
        return false;
    FColor = TColor(result.color & 0x00FFFFFFu);
    return true;
}

bool TFontDialog::Execute(HWND owner)
{
    FontDialogRequest request;
    request.owner = owner;
    request.font.name = FFont.Name();
    request.font.size = FFont.Size();
    const TFontStyles style = FFont.Style();
    request.font.bold = style.Contains(fsBold);
    request.font.italic = style.Contains(fsItalic);
    request.font.underline = style.Contains(fsUnderline);
    request.font.strikeOut = style.Contains(fsStrikeOut);
    request.font.color = DWORD(ColorToRGB(FFont.Color())) & 0x00FFFFFFu;
    const FontDialogResult result = ChooseFontW(request);
    if (!result.accepted)
        return false;
    FFont.SetName(result.font.name);
    // A size of zero or less in the answer leaves the old size.
    if (result.font.size > 0)
        FFont.SetSize(result.font.size);
    // Starts empty, so a style the user switched off is dropped.
    TFontStyles chosen;
    if (result.font.bold)
        chosen << fsBold;
    if (result.font.italic)
        chosen << fsItalic;
    if (result.font.underline)
        chosen << fsUnderline;
    if (result.font.strikeOut)
        chosen << fsStrikeOut;
    FFont.SetStyle(chosen);
    return true;
}

bool TPrintDialog::Execute(HWND owner)
{
    // Edited as a copy, so a cancelled dialog leaves FCopies alone.
    int copies = FCopies;
    if (!PrintDlgW(owner, &copies))
        return false;
    SetCopies(copies);
    return true;
}
