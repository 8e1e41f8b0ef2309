// Calibration files (.cal): "Save", "Load", "Reset" and the source-name
// commands of the Calibrate page.
#include <cmath>

#include "engine/Global_var.h"
#include "mainwindow/DeviceQueries.h"
#include "mainwindow/Scope.h"
#include "settings/CalibrationFile.h"
#include "settings/Settings.h"
#include "vcl/FileRules.h"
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
    TIniFile ini{String()};
    // The keys are gathered as one batch of text, which then goes to the path in a single atomic
    // write. If that fails, false is returned with the reason in error, for the caller to show.
    ini.BeginUpdate();
    ini.WriteInteger(CalSection, "TypeUnits", ComboBox9->ItemIndex());
    ini.WriteInteger(CalSection, "Units", ComboBox2->ItemIndex());
    // The number as typed, without the unit applied: 500 mV is stored as 500 with Units 1, and
    // LoadCalibrationFile divides by 1000 again.
    ini.WriteFloat(CalSection, "Volt", double(ReferenceValue));
    ini.WriteFloat(CalSection, "Rcal", double(RightPercent));
    ini.WriteFloat(CalSection, "Lcal", double(LeftPercent));
    ini.WriteFloat(CalSection, "Lval", double(LeftMeasured));
    ini.WriteFloat(CalSection, "Rval", double(RightMeasured));
    ini.WriteFloat(CalSection, "UCcal", double(CalibrationUncertainty));
    // The source and the level come from the controls and not from SourceIndex and SourceLevel, so
    // a source picked after ChangeName is the one that gets saved.
    ini.WriteInteger(CalSection, "INBoard", Input->ItemIndex());
    ini.WriteInteger(CalSection, "Level", TrackBar16->Max() - TrackBar16->Position());
    ini.WriteString(CalSection, "Name", DeviceNameOfEntry(Input->Text()));
    ini.WriteString(CalSection, "dBCal", Edit1->Text());
    ini.WriteBool(CheckSection, "Name Check", NoCheck->Checked());
    return file_rules::WriteFileAtomically(path, ini.TakeBatchText(), error);
}

String TSetting::CalibrationRefusal(const String& path, CalibrationValues& values)
{
    // The limits come from the controls themselves, so an accepted type, unit or level can be
    // shown. The source is checked against the size of the mixer table and not against the current
    // list, which is why ReapplyCalibration compares it with the list again.
    CalibrationLimits limits;
    limits.TypeCount = ComboBox9->Items()->Count();
    limits.UnitCount = ComboBox2->Items()->Count();
    limits.BoardCount = MixerTableSize;
    limits.LevelMax = TrackBar16->Max();
    return ReadCalibrationValues(path, limits, values);
}

void TSetting::LoadCalibrationFile(const String& path)
{
    // Everything is read into v and checked before the first field changes, so a refused file
    // leaves the calibration whole. After that the order matters: values and boxes first, then
    // CalibrationReady, then applying.
    CalibrationValues v;
    const String refusal = CalibrationRefusal(path, v);
    if (!refusal.empty()) {
        MessageBoxW(MainHandle(), refusal, "Korvelle", MB_ICONWARNING | MB_SYSTEMMODAL);
        return;
    }
    CalibrationFileName = path;
    CalibrationBoxesByCode = true;
    // For dB this may be -1, which selects no measure type.
    ComboBox9->SetItemIndex(v.TypeUnits);
    ComboBox2->SetItemIndex(v.Units);
    CalibrationBoxesByCode = false;
    ComboBox9->SetEnabled(!UnitsAreDecibel());
    ReferenceValue = v.Volt;
    RightPercent = v.Rcal;
    CalibrationUncertainty = v.UCcal;
    LeftPercent = v.Lcal;
    LeftMeasured = v.Lval;
    RightMeasured = v.Rval;
    SourceIndex = v.INBoard;
    SourceLevel = v.Level;
    SourceName = v.Name;
    const String decibelText = v.DecibelText;
    NoCheck->SetChecked(v.NameCheck);

    Label64->SetCaption("Selected Source: " + SourceName);
    Label65->SetCaption("Level of selected source:" + Fixed(extended(SourceLevel) * 100.0L / 65535.0L, 2) + "%");

    // Filling Edit1 would otherwise count as an edit of the reference and discard the calibration
    // through Edit1Change.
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
    // Follows the SetText because Edit52Change paints the box as pending, while a value from the
    // file is already in force.
    Edit52->SetColor(clWindow);

    CalibrationReady = 1;
    Cal->SetEnabled(true);
    ChangeName->SetEnabled(false);
    // With the box already checked no click will follow, so the loaded values are applied from
    // here.
    if (Cal->Checked())
        ReapplyCalibration();
    ShowCalibrationFileName("Calibration: " + ExtractFileName(path), path);
    // Nothing is unsaved right after loading. This stands at the end because NoCheckClick enables
    // the button, should setting NoCheck above run it.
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
    // An enabled Button32 stands for unsaved calibration values, which loading would overwrite.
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
    CalibrationValues unused;
    // A trial read, made before CalibrationReady is cleared. For an unusable file
    // LoadCalibrationFile is called just to show the reason: it refuses again and returns without
    // changing anything.
    if (!CalibrationRefusal(path, unused).empty()) {
        LoadCalibrationFile(path);
        return;
    }
    CalibrationFileName = path;
    CalibrationReady = 0;
    Cal->SetEnabled(false);
    LoadCalibrationFile(path);
}

// Returns to the uncalibrated state: factor 1, no source name, peak-to-peak volts, and zero for
// the measured values and the uncertainty. Cal is unchecked and disabled until the next
// measurement or load.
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
    // Comes after VoltsPerUnit is back at 1, since the full scale, step and pixel scale are all
    // derived from it.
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
    // With the measured values and means just zeroed this gives 0 for both channels whatever the
    // type, so the labels show 0.000%.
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
    // CalClick locked this list along with the level and the reference. It alone is released, so
    // the other settings stay as calibrated while the source is changed.
    Input->SetEnabled(true);
    ChangeName->SetEnabled(false);
}

void TSetting::NoCheckClick(TObject*)
{
    // The state of the box is stored in the file as "Name Check", so changing it leaves something
    // to save.
    Button32->SetEnabled(true);
}
