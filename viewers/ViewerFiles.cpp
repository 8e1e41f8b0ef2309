#include "viewers/ViewerFiles.h"

#include <algorithm>
#include <filesystem>

#include "win/Clipboard.h"
#include "win/Dialogs.h"

namespace {

constexpr const char* TeeFilter = "Tee files (*.tee)|*.TEE";

template <class Dialog>
bool AskChartFile(Dialog* dialog, HWND owner, String& name)
{
    dialog->SetInitialDir(std::filesystem::current_path().string());
    dialog->SetFilter(TeeFilter);
    dialog->SetDefaultExt("tee");
    dialog->SetFileName("*.tee");
    if (!dialog->Execute(owner))
        return false;
    name = dialog->FileName();
    return true;
}

}  // namespace

bool AskChartFileToOpen(TOpenDialog* dialog, HWND owner, String& name)
{
    return AskChartFile(dialog, owner, name);
}

bool AskChartFileToSave(TSaveDialog* dialog, HWND owner, String& name)
{
    return AskChartFile(dialog, owner, name);
}

void PutTextOnClipboard(const std::string& text, HWND owner, const char* caption)
{
    if (!OpenClipboard(nullptr)) {
        MessageBoxW(owner, "Could not open clipboard.", caption, MB_ICONERROR);
        return;
    }
    EmptyClipboard();
    if (HGLOBAL block = GlobalAlloc(GMEM_DDESHARE, text.size() + 1)) {
        if (void* p = GlobalLock(block)) {
            std::copy(text.c_str(), text.c_str() + text.size() + 1, static_cast<char*>(p));
            GlobalUnlock(block);
            SetClipboardData(CF_TEXT, block);
        }
    }
    CloseClipboard();
    MessageBoxW(owner, "Text data saved in clipboard.", caption, MB_OK);
}
