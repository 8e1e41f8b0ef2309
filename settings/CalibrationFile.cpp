// Calibration files (.cal): "Save", "Load", "Reset" and the source-name
// commands of the Calibrate page.
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/Global_var.h"
#include "mainwindow/Scope.h"
#include "settings/Settings.h"
#include "vcl/IniFiles.h"
#include "vcl/SysUtils.h"
#include "win/Dialogs.h"
#include "win/Paths.h"

namespace {

const char* const CalSection = "Calibrate";
const char* const CheckSection = "Check";

// The calibration folder under the current directory, or the current
// directory when there is none.
String CalibrationFolder()
{
    const String folder = ToFileSystemPath("\\Calibration");
    return DirectoryExists(folder) ? folder : String(CurrentDirectory());
}

HWND MainHandle()
{
    return Form1 ? Form1->Handle() : nullptr;
}

String Fixed(extended v, int digits)
{
    return FloatToStrF(v, ffFixed, 15, digits);
}

}  // namespace

bool TSetting::WriteCalibrationFile(const String& path, String& error)
{
    // A new file each time: what an older file held besides the keys goes.
    const String temporary = path + ".tmp~";
    try {
        std::remove(temporary.c_str());
        TIniFile ini(temporary);
        ini.BeginUpdate();
        ini.WriteInteger(CalSection, "TypeUnits", ComboBox9->ItemIndex());
        ini.WriteInteger(CalSection, "Units", ComboBox2->ItemIndex());
        ini.WriteFloat(CalSection, "Volt", double(ReferenceValue));
        ini.WriteFloat(CalSection, "Rcal", double(RightPercent));
        ini.WriteFloat(CalSection, "Lcal", double(LeftPercent));
        ini.WriteFloat(CalSection, "Lval", double(LeftMeasured));
        ini.WriteFloat(CalSection, "Rval", double(RightMeasured));
        ini.WriteFloat(CalSection, "UCcal", double(CalibrationUncertainty));
        ini.WriteInteger(CalSection, "INBoard", Input->ItemIndex());
        ini.WriteInteger(CalSection, "Level", TrackBar16->Max() - TrackBar16->Position());
        ini.WriteString(CalSection, "Name", Input->Text());
        ini.WriteString(CalSection, "dBCal", Edit1->Text());
        ini.WriteBool(CheckSection, "Name Check", NoCheck->Checked());
        ini.EndUpdate();
    } catch (const std::exception& e) {
        std::remove(temporary.c_str());
        // The reason without the temporary file's name.
        error = e.what();
        const std::size_t cut = error.rfind("\": ");
        if (cut != String::npos)
            error.erase(0, cut + 3);
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::remove(temporary.c_str());
        error = ec.message();
        return false;
    }
    return true;
}

String TSetting::UnusableCalibrationKey(const String& path)
{
    const TIniFile ini(path);
    if (!ini.SectionExists(CalSection))
        return "Calibrate";
    const int type = ini.ReadInteger(CalSection, "TypeUnits", 0);
    const int units = ini.ReadInteger(CalSection, "Units", 0);
    if (units < 0 || units >= ComboBox2->Items()->Count())
        return "Units";
    // A dB calibration has no measure type.
    if (type < (units == 2 ? -1 : 0) || type >= ComboBox9->Items()->Count())
        return "TypeUnits";
    if (units != 2) {
        const double volt = ini.ReadFloat(CalSection, "Volt", 1.0);
        if (!(volt > 0) || !std::isfinite(volt))
            return "Volt";
        // A DC reference may be negative; every other measured value is a size.
        const double left = ini.ReadFloat(CalSection, "Lval", 5000);
        if (!std::isfinite(left) || (type == 3 ? left == 0 : !(left > 0)))
            return "Lval";
    }
    const int board = ini.ReadInteger(CalSection, "INBoard", 0);
    if (board < 0 || board >= MixerTableSize)
        return "INBoard";
    const int level = ini.ReadInteger(CalSection, "Level", 32767);
    if (level < 0 || level > TrackBar16->Max())
        return "Level";
    return String();
}

void TSetting::LoadCalibrationFile(const String& path)
{
    const String unusable = UnusableCalibrationKey(path);
    if (!unusable.empty()) {
        MessageBoxW(MainHandle(),
                    path + " is not a usable calibration file (" + unusable + "). The calibration was not changed.",
                    "Korvelle", MB_ICONWARNING | MB_SYSTEMMODAL);
        return;
    }
    CalibrationFileName = path;
    const TIniFile ini(path);
    CalibrationBoxesByCode = true;
    ComboBox9->SetItemIndex(ini.ReadInteger(CalSection, "TypeUnits", 0));
    ComboBox2->SetItemIndex(ini.ReadInteger(CalSection, "Units", 0));
    CalibrationBoxesByCode = false;
    ComboBox9->SetEnabled(!UnitsAreDecibel());
    ReferenceValue = ini.ReadFloat(CalSection, "Volt", 1.0);
    RightPercent = ini.ReadFloat(CalSection, "Rcal", 0);
    CalibrationUncertainty = ini.ReadFloat(CalSection, "UCcal", 0);
    LeftPercent = ini.ReadFloat(CalSection, "Lcal", 0);
    LeftMeasured = ini.ReadFloat(CalSection, "Lval", 5000);
    RightMeasured = ini.ReadFloat(CalSection, "Rval", 5000);
    SourceIndex = ini.ReadInteger(CalSection, "INBoard", 0);
    SourceLevel = ini.ReadInteger(CalSection, "Level", 32767);
    SourceName = ini.ReadString(CalSection, "Name", "NameOff");
    const String decibelText = ini.ReadString(CalSection, "dBCal", "0");
    NoCheck->SetChecked(ini.ReadBool(CheckSection, "Name Check", true));

    Label64->SetCaption("Selected Source: " + SourceName);
    Label65->SetCaption("Level of selected source:" + Fixed(extended(SourceLevel) * 100.0L / 65535.0L, 2) + "%");

    ReferenceEditQuiet = 1;
    UnitDivisor = ComboBox2->ItemIndex() == 1 ? 1000 : 1;
    if (UnitsAreDecibel()) {
        Edit1->SetText(decibelText);
        double db = 0;
        if (TryStrToFloat(decibelText, db)) {
            DecibelValue = db;
        } else {
            Edit1->SetText("0");
            DecibelValue = 0;
            ShowMessage("-- Wrong floating point in dB value--");
        }
    } else {
        Edit1->SetText(Fixed(ReferenceValue, 2));
        ReferenceVolts = ReferenceValue / UnitDivisor;
    }
    ReferenceEditQuiet = 0;

    Label3->SetCaption(Fixed(RightPercent, 3) + "%");
    Label4->SetCaption(Fixed(LeftPercent, 3) + "%");
    Edit52->SetText(Fixed(CalibrationUncertainty, 2));
    Edit52->SetColor(clWindow);

    CalibrationReady = 1;
    Cal->SetEnabled(true);
    ChangeName->SetEnabled(false);
    if (Cal->Checked())
        ReapplyCalibration();
    ShowCalibrationFileName("Calibration: " + ExtractFileName(path), path);
    Button32->SetEnabled(false);
}

void TSetting::Button32Click(TObject*)
{
    SaveDialog3->SetInitialDir(CalibrationFolder());
    SaveDialog3->SetFileName("*.cal");
    if (!SaveDialog3->Execute(Handle()))
        return;
    const String path = SaveDialog3->FileName();
    if (FileExists(path) &&
        MessageBoxW(MainHandle(), "Selected file name already exist; overwrite?", "Korvelle",
                    MB_YESNO | MB_ICONWARNING | MB_SYSTEMMODAL) != IDYES)
        return;
    String error;
    if (!WriteCalibrationFile(path, error)) {
        MessageBoxW(MainHandle(), "Cannot write " + path + ": " + error + ".", "Korvelle",
                    MB_ICONWARNING | MB_SYSTEMMODAL);
        return;
    }
    // Only a file that was written becomes the current one.
    CalibrationFileName = path;
    ShowCalibrationFileName("Calibration: " + ExtractFileName(path), path);
    Button32->SetEnabled(false);
}

void TSetting::Button31Click(TObject*)
{
    if (Button32->Enabled() &&
        MessageBoxW(Handle(), "The current calibration parameters could not be saved; continue anyway?", "Warning!",
                    MB_OKCANCEL | MB_ICONWARNING | MB_SYSTEMMODAL) != IDOK)
        return;
    OpenDialog3->SetInitialDir(CalibrationFolder());
    OpenDialog3->SetFileName("*.cal");
    if (!OpenDialog3->Execute(Handle()))
        return;
    const String path = OpenDialog3->FileName();
    if (!FileExists(path)) {
        CalibrationReady = 0;
        Cal->SetEnabled(false);
        MessageBoxW(Handle(), "File does not exist!", "Korvelle", MB_ICONWARNING | MB_SYSTEMMODAL);
        CalibrationFileName.clear();
        ShowCalibrationFileName("Calibration: ", String());
        return;
    }
    // A file that cannot be used leaves the calibration as it was.
    if (!UnusableCalibrationKey(path).empty()) {
        LoadCalibrationFile(path);
        return;
    }
    CalibrationFileName = path;
    CalibrationReady = 0;
    Cal->SetEnabled(false);
    LoadCalibrationFile(path);
}

void TSetting::Button33Click(TObject*)
{
    DecibelFullScale = double(FullScaleRange);
    NoCheck->SetChecked(false);
    CalibrationFileName.clear();
    SourceName.clear();
    ShowCalibrationFileName("Calibrate file:none", "Calibrate file:none");
    if (Form1)
        Form1->VoltsPerUnit = 1;
    Label64->SetCaption("Selected Source: ");
    Label65->SetCaption("Level of selected source:");
    UpdateVoltScale();
    if (Form1)
        Form1->CalibrationApplied = false;
    Cal->SetChecked(false);
    CalibrationReady = 0;

    CalibrationBoxesByCode = true;
    ComboBox9->SetEnabled(true);
    ComboBox9->SetItemIndex(0);
    ComboBox2->SetItemIndex(0);
    CalibrationBoxesByCode = false;
    UnitDivisor = 1;
    ReferenceEditQuiet = 1;
    Edit1->SetText("0");
    ReferenceEditQuiet = 0;
    Edit52->SetText("0.00");
    Edit52->SetColor(clWindow);
    Cal->SetEnabled(false);

    LeftMeasured = RightMeasured = 0;
    LeftMeanHighest = LeftMeanLowest = RightMeanHighest = RightMeanLowest = 0;
    CalibrationUncertainty = 0;
    ComputeCalibrationPercent();
    Label3->SetCaption(Fixed(RightPercent, 3) + "%");
    Label4->SetCaption(Fixed(LeftPercent, 3) + "%");

    if (Form1) {
        Form1->UpdateScopeRulerA(Form1->ZOOML->Position(), Form1->TrackBar5->Position());
        Form1->UpdateScopeRulerB(Form1->ZOOMR->Position(), Form1->TrackBar7->Position());
        Form1->FormResize(Form1);
        Form1->ResizeScopeView();
    }
}

void TSetting::ChangeNameClick(TObject*)
{
    if (MessageBoxW(Handle(),
                    "If you click the OK button you'll be able to CHANGE the input source device from the Input "
                    "Source ListBox and save the file with another name. If you click OK and change window before "
                    "changing the Input Source operation will be aborted and you must repeat it.",
                    "Korvelle", MB_OKCANCEL | MB_ICONWARNING | MB_SYSTEMMODAL) != IDOK)
        return;
    ChangeSourceMode = 1;
    Input->SetEnabled(true);
    ChangeName->SetEnabled(false);
}

void TSetting::NoCheckClick(TObject*)
{
    Button32->SetEnabled(true);
}
