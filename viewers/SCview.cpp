/*
 * Shows a bitmap in a window that can load, save, stretch and copy it, and takes the screen shots
 * that fill such windows. A shot is painted from a live panel, handed to a new viewer and shown
 * before anything is written, so a failed write still leaves the picture on screen. Its file name
 * is built from the kind and a replaceable clock, then made unique within the folder. The latest
 * shot is kept in one shared record, whose file name is filled in only after the write has
 * succeeded.
 */
#include "viewers/SCview.h"

#include <ctime>
#include <filesystem>

#include "vcl/SysUtils.h"
#include "win/Dialogs.h"
#include "win/Paths.h"

TSCviewer* SCviewer = nullptr;

namespace {

constexpr const char* BoxCaption = "Korvelle";
constexpr const char* CaptionBase = "Screen shot viewer 1.0";

ScreenShotTime LocalTimeOfDay()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_hour, local.tm_min, local.tm_sec};
}

ScreenShotRecord LastShot;

}  // namespace

// Called without a null check when a shot is named, so a replacement must be a real function.
ScreenShotTime (*ScreenShotClock)() = LocalTimeOfDay;

TSCviewer::TSCviewer(TComponent* owner) : TSCviewerLayout(owner) {}

void TSCviewer::SetBitmap(const TBitmap& bitmap)
{
    Image1->Picture()->Assign(&bitmap);
    // The picture was replaced through its own pointer, so the image control has to be told
    // separately.
    Image1->PictureChanged();
}

void TSCviewer::SetCaptionSuffix(const String& text)
{
    SetCaption(String(CaptionBase) + " - " + text);
}

void TSCviewer::FitClientToPicture()
{
    // The menu strip takes its height from the client area, so it is added on top: a 640 by 480
    // picture under a 20 pixel menu needs a client area of 640 by 500.
    SetClientWidth(PictureWidth());
    SetClientHeight(PictureHeight() + MenuStrip->Height());
}

void TSCviewer::FitWindowToImage()
{
    // The check mark and the stretch setting change together, because OpenBitmap and
    // Fittowindow1Click read the mark to decide whether the window follows the picture's size.
    Fittowindow1->SetChecked(false);
    Image1->SetStretch(false);
    FitClientToPicture();
}

void TSCviewer::PrepareDialog(TOpenDialog* dialog)
{
    // Set again before every use, so neither dialog starts from the name or folder of its previous
    // run.
    dialog->SetInitialDir(GetCurrentDir());
    dialog->SetFilter("Bmp files (*.bmp)|*.BMP");
    dialog->SetDefaultExt("bmp");
    dialog->SetFileName("*.bmp");
}

bool TSCviewer::OpenBitmap()
{
    PrepareDialog(OpenDialog1);
    if (!OpenDialog1->Execute(Handle()))
        return false;
    const String name = OpenDialog1->FileName();
    // Read into a local bitmap first: both failure paths return before SetBitmap, which leaves the
    // picture and the caption as they were. The EFOpenError handler has to stay ahead of the
    // general one, or its own message would never be shown.
    TBitmap loaded;
    try {
        loaded.LoadFromFile(name);
    } catch (const EFOpenError& e) {
        // Not read at all: a pipe, a device, a folder, a file too large.
        MessageBoxW(nullptr, e.what(), BoxCaption, MB_SYSTEMMODAL | MB_ICONERROR);
        return false;
    } catch (const std::exception&) {
        MessageBoxW(nullptr, "Unknown file format.\n" + name, BoxCaption, MB_SYSTEMMODAL | MB_ICONERROR);
        return false;
    }
    SetBitmap(loaded);
    SetCaptionSuffix(name);
    // With stretching on, the window keeps its size and the new picture is scaled into it.
    if (!Fittowindow1->Checked())
        FitClientToPicture();
    return true;
}

bool TSCviewer::SaveBitmap()
{
    PrepareDialog(SaveDialog1);
    if (!SaveDialog1->Execute(Handle()))
        return false;
    const String name = SaveDialog1->FileName();
    // The question appears only for a name that exists; any answer but OK leaves the file and the
    // caption untouched.
    if (FileExists(name) &&
        MessageBoxW(nullptr, "File already exist. Overwrite?", BoxCaption, MB_OKCANCEL | MB_ICONWARNING) != IDOK)
        return false;
    try {
        Image1->Picture()->SaveToFile(name);
    } catch (const std::exception&) {
        MessageBoxW(Handle(), "Problems saving file.", BoxCaption, MB_SYSTEMMODAL | MB_ICONERROR);
        return false;
    }
    SetCaptionSuffix(name);
    return true;
}

void TSCviewer::Fittowindow1Click(TObject*)
{
    // The mark is flipped first, and the lines below work from its new state.
    Fittowindow1->SetChecked(!Fittowindow1->Checked());
    Image1->SetStretch(Fittowindow1->Checked());
    // Stretching on keeps the window's size.
    if (!Fittowindow1->Checked())
        FitClientToPicture();
}

void TSCviewer::SavetoClipboard1Click(TObject*)
{
    Image1->Picture()->CopyToClipboard();
    MessageBoxW(Handle(), "Data saved in Windows clipboard.", BoxCaption, MB_SYSTEMMODAL | MB_ICONWARNING);
}

// --- the screen shot -------------------------------------------------------------------------

String ScreenShotBaseName(const String& kind, const ScreenShotTime& time)
{
    // Kind "Scope" at five past nine and seven seconds gives "Scope__9.5.7". Without padding,
    // names do not sort by time: "10.0.0" comes before "9.5.7".
    return kind + "__" + IntToStr(time.hour) + "." + IntToStr(time.minute) + "." + IntToStr(time.second);
}

String FreeScreenShotPath(const String& folder, const String& base)
{
    const std::filesystem::path dir(folder);
    std::error_code ec;
    std::filesystem::path name = dir / (base + ".bmp");
    // With base.bmp and base_2.bmp present, the result is base_3.bmp. The error_code form of
    // exists returns false on an error instead of throwing, which also ends the search.
    for (int n = 2; std::filesystem::exists(name, ec); ++n)
        name = dir / (base + "_" + std::to_string(n) + ".bmp");
    return name.string();
}

TSCviewer* TakeScreenShot(TComponent* owner, const String& kind, TControl* panel)
{
    TBitmap bitmap;
    panel->PaintTo(bitmap);
    auto* viewer = NewForm<TSCviewer>(owner);
    viewer->SetBitmap(bitmap);
    // Fitted before it is shown: the window manager places the window at
    // its size, and the shot is seen whole even when it cannot be saved.
    viewer->FitWindowToImage();
    viewer->Show();
    // Recorded before the save is tried, so the count includes shots that were never written.
    // Clearing the file name keeps an earlier shot's name from being taken for this one. The panel
    // and viewer are plain pointers that the record does not own.
    LastShot.kind = kind;
    LastShot.panel = panel;
    LastShot.file.clear();
    LastShot.viewer = viewer;
    ++LastShot.count;

    const String base = ScreenShotBaseName(kind, ScreenShotClock());
    const String folder = WritableDataPath("\\ScreenShot");
    std::error_code ec;
    // The result is ignored because it is also false when the folder already exists. The directory
    // test below decides, and it also catches a plain file of that name.
    std::filesystem::create_directory(std::filesystem::path(folder), ec);
    if (!std::filesystem::is_directory(std::filesystem::path(folder), ec)) {
        MessageBoxW(nullptr, "Could not create folder " + folder + ".", BoxCaption, MB_ICONERROR);
        return viewer;
    }
    const String name = FreeScreenShotPath(folder, base);
    try {
        bitmap.SaveToFile(name);
    } catch (const std::exception& e) {
        MessageBoxW(nullptr, e.what(), BoxCaption, MB_ICONERROR);
        return viewer;
    }
    LastShot.file = name;
    viewer->SetCaptionSuffix(kind + " saved in file [" + name + "] (KL directory)");
    return viewer;
}

const ScreenShotRecord& LastScreenShot()
{
    // The same record is returned each time and the next shot overwrites it, so a caller that
    // needs the old values must copy them.
    return LastShot;
}
