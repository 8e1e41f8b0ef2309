// The commands that act on the configuration as a whole: "Open Config",
// "Save As" and "Default Conf.".
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "engine/Fft.h"
#include "engine/Global_var.h"
#include "engine/MonteCarlo.h"
#include "generator/GenData.h"
#include "generator/GenFun.h"
#include "impedance/RLCmeter1.h"
#include "instruments/Freq.h"
#include "instruments/Volt.h"
#include "instruments/WinPhase.h"
#include "mainwindow/Scope.h"
#include "mainwindow/ViewWave.h"
#include "mainwindow/WinScope.h"
#include "mainwindow/WinSpectrum.h"
#include "settings/ConfigFile.h"
#include "settings/ConfigLimits.h"
#include "settings/ConfigRecords.h"
#include "settings/DisplayColors.h"
#include "settings/Settings.h"
#include "vcl/Dialogs.h"
#include "vcl/FileRules.h"
#include "vcl/IniFiles.h"
#include "win/Dialogs.h"
#include "win/Paths.h"

bool IsConfigurationFile(const String& path)
{
    const TIniFile ini(path);
    return ini.ValueExists("Device", "Sampling");
}

namespace {

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Why a chosen file cannot be opened as a configuration ("" when it can):
// it cannot be read, or it lacks what every configuration holds.
String RefusalOf(const String& path)
{
    const std::string fsPath = ToFileSystemPath(path);
    const String reason = file_rules::UnreadableReason(fsPath, TIniFile::MaxFileBytes);
    if (!reason.empty())
        return "Cannot read " + path + ": " + reason + ". Nothing was changed.";
    if (!IsConfigurationFile(fsPath))
        return path + " is not a Korvelle configuration file. Nothing was changed.";
    return String();
}

// The settings of this version the file lacks, and the ones it holds that
// this version does not use.
std::pair<int, int> MissingAndUnknown(const String& path)
{
    std::set<std::pair<std::string, std::string>> known;
    for (const TConfigKey& k : ConfigKeys)
        known.insert({Lower(k.Section), Lower(k.Key)});
    // Written only in some files: never missing, and no stranger either.
    std::set<std::pair<std::string, std::string>> optional;
    for (const TConfigKey& k : OptionalConfigKeys)
        optional.insert({Lower(k.Section), Lower(k.Key)});
    std::set<std::pair<std::string, std::string>> present;
    TIniFile ini(ToFileSystemPath(path));
    for (const String& section : ini.ReadSections())
        for (const String& key : ini.ReadSection(section))
            present.insert({Lower(section), Lower(key)});
    int missing = 0, unknown = 0;
    for (const auto& k : known)
        missing += present.count(k) == 0;
    for (const auto& p : present)
        unknown += known.count(p) == 0 && optional.count(p) == 0;
    return {missing, unknown};
}

void Warn(const String& text) { MessageBoxW(Form1->Handle(), text, "Korvelle", MB_OK | MB_ICONWARNING); }

}  // namespace

bool TForm1::OpenConfiguration(const String& fileName)
{
    const String refusal = RefusalOf(fileName);
    if (!refusal.empty()) {
        Warn(refusal);
        return false;
    }
    // A measurement of the known signal would put its channel mode back over
    // the file's when it ended.
    if (Setting)
        Setting->CancelMeasurement();
    if (Capturing)
        StopCapture(false);
    TakeConfigCorrections();
    std::vector<std::string> notices;
    {
        MessageBoxCollector collected;
        LoadConfiguration(fileName);
        ApplyLoadedSettings();
        notices = collected.Texts();
    }
    ResetInfo();

    String text;
    const std::vector<TConfigCorrection> corrections = TakeConfigCorrections();
    if (!corrections.empty())
        text = ConfigCorrectionsText(fileName, corrections);
    for (const std::string& notice : notices)
        text += (text.empty() ? "" : "\n") + notice;
    const auto [missing, unknown] = MissingAndUnknown(fileName);
    if (missing > 0)
        text += (text.empty() ? "" : "\n") + IntToStr(missing) + " settings were missing from " + fileName +
                " and took their default values.";
    if (unknown > 0)
        text += (text.empty() ? "" : "\n") + fileName + " holds " + IntToStr(unknown) +
                " settings this version does not use; they are kept in the file.";
    if (!text.empty())
        Warn(text);
    return true;
}

namespace {

// The open or save dialog of a configuration file, in the current directory;
// the chosen path, or "" when cancelled.
String ChooseConfigFile(TOpenDialog& dialog, const char* filter, HWND owner)
{
    dialog.SetInitialDir(GetCurrentDir());
    dialog.SetFilter(filter);
    dialog.SetDefaultExt("ini");
    dialog.SetFileName("*.ini");
    return dialog.Execute(owner) ? dialog.FileName() : String();
}

}  // namespace

void TSetting::Button4Click(TObject*)
{
    if (!Form1)
        return;
    TOpenDialog dialog(nullptr);
    const String chosen = ChooseConfigFile(dialog, "INI files (*.ini)|*.INI", Handle());
    if (!chosen.empty())
        Form1->OpenConfiguration(chosen);
}

void TSetting::Button6Click(TObject*)
{
    if (!Form1)
        return;
    TSaveDialog dialog(nullptr);
    const String chosen = ChooseConfigFile(dialog, "Ini files (*.ini)|*.INI", Handle());
    // The chosen file becomes current only once the save into it worked.
    if (chosen.empty() || !SaveConfigurationReporting(chosen))
        return;
    Form1->SetConfigFileName(chosen);
    Form1->ResetInfo();
}
