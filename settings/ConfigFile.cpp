// The configuration file's key table and its writer.
#include "settings/ConfigFile.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

#include "engine/Global_var.h"
#include "engine/MonteCarlo.h"
#include "generator/GenData.h"
#include "instruments/Freq.h"
#include "instruments/WinPhase.h"
#include "mainwindow/Progress.h"
#include "mainwindow/Scope.h"
#include "mainwindow/WinScope.h"
#include "mainwindow/WinSpectrum.h"
#include "settings/ConfigRecords.h"
#include "settings/DisplayColors.h"
#include "settings/Settings.h"
#include "vcl/IniFiles.h"
#include "vcl/Math.h"
#include "win/Dialogs.h"
#include "win/Paths.h"

// The position in this array matters: WriteAll takes entry 0 for the input device's name and entry
// 1 for the output's, so swapping them would exchange the two names in saved files. Neither has a
// default text, and MissingAndUnknown counts neither as missing when a file lacks it.
const std::array<TConfigKey, OptionalConfigKeyCount> OptionalConfigKeys = {{
    {"Device", "DeviceName", ckString, nullptr},
    {"Device", "DeviceOUTName", ckString, nullptr},
}};

// Each entry gives section, key, kind and default text; nullptr stands where there is no fixed
// text to fall back on, as with the main window's height. A new key also needs a write in WriteAll
// or in a save function it calls, or MissingAndUnknown reports it missing from files the program
// has just saved. The entry count has to match ConfigKeyCount: too few entries would leave blank
// ones at the end, which the loops over the table still visit.
const std::array<TConfigKey, ConfigKeyCount> ConfigKeys = {{
    {"Device", "Points", ckInteger, "6"},
    {"Device", "Sampling", ckString, "40960"},
    {"Device", "Device", ckInteger, "0"},
    {"Device", "DeviceOUT", ckInteger, "0"},
    {"Feature", "TriggerA", ckBool, "0"},
    {"Feature", "TriggerB", ckBool, "0"},
    {"Feature", "PeakHold", ckBool, "0"},
    {"Feature", "OnTop", ckBool, "0"},
    {"Feature", "FFTon", ckBool, "1"},
    {"Feature", "WaveGenerator", ckBool, "0"},
    {"Feature", "Line-Bar", ckBool, "1"},
    {"Feature", "FrequencyMeter", ckBool, "0"},
    {"Feature", "Log", ckBool, "1"},
    {"Feature", "DAchA", ckBool, "0"},
    {"Feature", "DAchB", ckBool, "0"},
    {"Feature", "StepYscale", ckInteger, "4"},
    {"Feature", "VOLTscale", ckInteger, "4"},
    {"Feature", "Zoom", ckInteger, "0"},
    {"Feature", "Channel", ckInteger, "0"},
    {"Feature", "PosXtime", ckInteger, "0"},
    {"Feature", "PosXfreq", ckInteger, "0"},
    {"Feature", "YzoomFreq", ckInteger, nullptr},
    {"Channel", "VerticalPosA", ckInteger, "0"},
    {"Channel", "VerticalPosB", ckInteger, "0"},
    {"Channel", "VerticalAeBPosA", ckInteger, nullptr},
    {"Channel", "VerticalAeBPosB", ckInteger, nullptr},
    {"Channel", "VerticalAminusBPosA", ckInteger, nullptr},
    {"Channel", "VerticalAminusBPosB", ckInteger, nullptr},
    {"Channel", "VerticalBminusAPosA", ckInteger, nullptr},
    {"Channel", "VerticalBminusAPosB", ckInteger, nullptr},
    {"Channel", "VerticalXYPosA", ckInteger, "0"},
    {"Channel", "VerticalXYPosB", ckInteger, "0"},
    {"Channel", "VerticalAplusBPos", ckInteger, "0"},
    {"ChannelA", "TimeDivision", ckInteger, "1"},
    {"ChannelA", "ZoomY", ckInteger, "1"},
    {"ChannelA", "Trigger", ckInteger, "0"},
    {"ChannelB", "TimeDivision", ckInteger, "1"},
    {"ChannelB", "ZoomY", ckInteger, "1"},
    {"ChannelB", "Trigger", ckInteger, "0"},
    {"Generator", "WaveFunctL", ckInteger, "0"},
    {"Generator", "WaveFunctR", ckInteger, "0"},
    {"Generator", "Phase", ckFloat, "0"},
    {"Generator", "Left", ckBool, "1"},
    {"Generator", "Right", ckBool, "1"},
    {"Generator", "StayOnTop", ckBool, "1"},
    {"Generator", "Level", ckInteger, "10000"},
    {"Generator", "LevelL", ckInteger, "10000"},
    {"Generator", "LevelR", ckInteger, "10000"},
    {"Generator", "FreqA", ckFloat, "1000"},
    {"Generator", "FreqB", ckFloat, "1000"},
    {"Generator", "Syncro", ckBool, "0"},
    {"Generator", "PositionY", ckInteger, "0"},
    {"Generator", "PositionX", ckInteger, "0"},
    {"Generator", "TypeOfPos", ckInteger, "6"},
    {"Generator", "Buff", ckInteger, "5"},
    {"Generator", "NumOfBuff", ckInteger, "7"},
    {"Generator", "FreqCamp", ckInteger, "4"},
    {"Generator", "FreqCampGen", ckInteger, "40960"},
    {"Generator", "BitPerS", ckInteger, "16"},
    {"Generator", "FromFreq", ckFloat, "1"},
    {"Generator", "ToFreq", ckFloat, "20000"},
    {"Generator", "TimeToSweep", ckFloat, "10"},
    {"Generator", "Direction", ckBool, "0"},
    {"Generator", "CustomFunction", ckString, "\\KL\\Example.fun"},
    {"Generator", "BreakPointTriangleL", ckFloat, "0"},
    {"Generator", "BreakPointTriangleR", ckFloat, "0"},
    {"Generator", "ActiveSheet", ckInteger, "1"},
    {"Generator", "PulseWidth", ckInteger, "500"},
    {"Generator", "PulseRepetition", ckInteger, "500"},
    {"Generator", "PulseNumber", ckInteger, "1000"},
    {"Generator", "TypeOfRepetition", ckInteger, "1"},
    {"Generator", "Loop", ckBool, "0"},
    {"Filter", "DiodeL", ckBool, "0"},
    {"Filter", "DiodeR", ckBool, "0"},
    {"Filter", "DCremovalL", ckBool, "0"},
    {"Filter", "DCremovalR", ckBool, "0"},
    {"Freq", "PositionY", ckInteger, "0"},
    {"Freq", "PositionX", ckInteger, "0"},
    {"Freq", "TypeOfPos", ckInteger, "6"},
    {"Freq", "Width", ckInteger, "762"},
    {"Freq", "Height", ckInteger, "179"},
    {"Feature", "STARTpFreq", ckFloat, "0"},
    {"Feature", "Vzero", ckFloat, nullptr},
    {"Feature", "SmoothWindow", ckInteger, "1"},
    {"Chart", "AvSpectrum", ckInteger, "0"},
    {"Chart", "TimeSeries", ckInteger, "1"},
    {"Chart", "NumOfPreBuff", ckInteger, "0"},
    {"Main", "Averaging", ckInteger, "0"},
    {"Main", "Float", ckBool, "0"},
    {"Main", "Scope", ckBool, "0"},
    {"Main", "Spectrum", ckBool, "0"},
    {"Main", "MainWinTop", ckInteger, "0"},
    {"Main", "MainWinLeft", ckInteger, "0"},
    {"Main", "MainWinHeight", ckInteger, nullptr},  // the window's designed size
    {"Main", "MainWinWidth", ckInteger, nullptr},
    {"Main", "Position", ckInteger, "4"},
    {"Main", "State", ckInteger, "2"},
    {"Main", "ScopeTop", ckInteger, "0"},
    {"Main", "ScopeLeft", ckInteger, "0"},
    {"Main", "ScopeHeight", ckInteger, "282"},
    {"Main", "ScopeWidth", ckInteger, "462"},
    {"Main", "ScopePosition", ckInteger, "4"},
    {"Main", "SpectrumTop", ckInteger, "0"},
    {"Main", "SpectrumLeft", ckInteger, "0"},
    {"Main", "SpectrumHeight", ckInteger, "345"},
    {"Main", "SpectrumWidth", ckInteger, "561"},
    {"Main", "SpectrumPosition", ckInteger, "4"},
    {"Main", "YzoomPL", ckInteger, "50"},
    {"Main", "YzoomPLOG", ckInteger, "1"},
    {"Main", "YzoomPLINVOLT", ckInteger, "100"},
    {"Octaves", "Grouping", ckInteger, "0"},
    {"Calibrate", "Cal", ckBool, "0"},
    {"Calibrate", "NameCal", ckString, ""},
    {"Feature", "LogX", ckBool, "1"},
    {"Filters", "FiltChA", ckInteger, "0"},
    {"Filters", "FiltChB", ckInteger, "0"},
    {"Filters", "CutOffF1A", ckFloat, "5000"},
    {"Filters", "CutOffF2A", ckFloat, "6000"},
    {"Filters", "CutOffF1B", ckFloat, "1000"},
    {"Filters", "CutOffF2B", ckFloat, "2000"},
    {"Filters", "Tap", ckInteger, "0"},
    {"Phase", "PhaseTop", ckInteger, "202"},
    {"Phase", "PhaseLeft", ckInteger, "227"},
    {"Phase", "PhaseHeight", ckInteger, "339"},
    {"Phase", "PhaseWidth", ckInteger, "563"},
    {"Phase", "PhasePosition", ckInteger, "0"},
    {"Phase", "LogX", ckBool, "0"},
    {"Phase", "Averaging", ckInteger, "0"},
    {"Phase", "YZoom", ckInteger, "1"},
    {"Phase", "Start", ckInteger, "180"},
    {"Phase", "Xpos", ckInteger, "0"},
    {"Phase", "Phase", ckBool, "0"},
    {"Phase", "PhaseThreshold", ckInteger, "-80"},
    {"Main", "8BIT", ckBool, "0"},
    {"Main", "16BIT", ckBool, "1"},
    {"Main", "24BIT", ckBool, "0"},
    {"Main", "Extensible", ckBool, "0"},
    {"Main", "MonoStereo", ckInteger, "1"},
    {"Freq", "Resolution", ckInteger, "0"},
    {"Freq", "Function", ckInteger, "0"},
    {"Freq", "Threshold", ckInteger, "5000"},
    {"Freq", "PercPow", ckFloat, "10"},
    {"Mixer", "INBoard", ckInteger, "6"},
    {"Mixer", "Level", ckInteger, "32768"},
    {"Mixer", "OUTBoard", ckInteger, "0"},
    {"Mixer", "LevelOUT", ckInteger, "65535"},
    {"Trigger", "Slope", ckBool, "1"},
    {"Trigger", "DeltaThreshold", ckInteger, "25"},
    {"Trigger", "DeltaThresholdR", ckInteger, "25"},
    {"VoltMeter", "VoltMeterPosition", ckInteger, "0"},
    {"VoltMeter", "Top", ckInteger, "0"},
    {"VoltMeter", "Left", ckInteger, "0"},
    {"VoltMeter", "Width", ckInteger, "431"},
    {"VoltMeter", "Height", ckInteger, "132"},
    {"VoltMeter", "Sot", ckBool, "1"},
    {"VoltMeter", "VoltMeter", ckBool, "0"},
    {"VoltMeter", "Type", ckInteger, "0"},
    {"System", "Color left Chan", ckInteger, "65280"},
    {"System", "Color Right Chan", ckInteger, "255"},
    {"System", "Color left + Right Channel", ckInteger, "65535"},
    {"System", "Color Background", ckInteger, "0"},
    {"System", "Color difference Channel", ckInteger, "16711935"},
    {"System", "Color Transfer Function", ckInteger, "16711680"},
    {"System", "Color Main Panel", ckInteger, "-16777201"},
    {"System", "Color cross Channel", ckInteger, "128"},
    {"System", "Color ZRLC", ckInteger, "16711680"},
    {"System", "Left panel scope", ckInteger, "30"},
    {"System", "Right panel scope", ckInteger, "30"},
    {"System", "Left panel scope float", ckInteger, nullptr},
    {"System", "Right panel scope float", ckInteger, nullptr},
    {"Spectrum", "THD", ckBool, "0"},
    {"Spectrum", "True X value", ckBool, "0"},
    {"Spectrum", "THD+N", ckBool, "0"},
    {"System", "DIVX", ckInteger, "10"},
    {"System", "DIVY", ckInteger, "8"},
    {"LCompensation", "N-point", ckInteger, "4"},
    {"LCompensation", "TypeOfSpline", ckInteger, "0"},
    {"LCompensation", "FileName", ckString, ""},
    {"LCompensation", "Enabled", ckBool, "0"},
    {"LCompensation", "Standard", ckInteger, "0"},
    {"RCompensation", "N-point", ckInteger, "4"},
    {"RCompensation", "TypeOfSpline", ckInteger, "0"},
    {"RCompensation", "FileName", ckString, ""},
    {"RCompensation", "Enabled", ckBool, "0"},
    {"RCompensation", "Standard", ckInteger, "0"},
    {"Spectrum", "FreqRange", ckBool, "1"},
    {"Spectrum", "Upper", ckInteger, "20000"},
    {"Spectrum", "Lower", ckInteger, "0"},
    {"Spectrum", "PixY", ckInteger, "0"},
    {"Spectrum", "PixYS", ckInteger, "0"},
    {"THD", "Start", ckFloat, "1000"},
    {"THD", "Stop", ckFloat, "5000"},
    {"THD", "Step", ckFloat, "1000"},
    {"THD", "THDtype", ckInteger, "0"},
    {"Generator", "Mean", ckFloat, "0"},
    {"Generator", "StdDev", ckFloat, "0"},
    {"Generator", "Distribution", ckInteger, "0"},
    {"Generator", "THDlev", ckFloat, "100"},
    {"ZRLC", "p1", ckFloat, "10"},
    {"ZRLC", "p2", ckFloat, "100"},
    {"ZRLC", "p3", ckFloat, "1000"},
    {"ZRLC", "p4", ckFloat, "10000"},
    {"ZRLC", "p5", ckFloat, "100000"},
    {"ZRLC", "p6", ckFloat, "1000000"},
    {"ZRLC", "p1u", ckFloat, "0"},
    {"ZRLC", "p2u", ckFloat, "0"},
    {"ZRLC", "p3u", ckFloat, "0"},
    {"ZRLC", "p4u", ckFloat, "0"},
    {"ZRLC", "p5u", ckFloat, "0"},
    {"ZRLC", "p6u", ckFloat, "0"},
    {"ZRLC", "Reference", ckInteger, "0"},
    {"ZRLC", "AutoManual", ckInteger, "1"},
    {"ZRLC", "Units", ckInteger, "0"},
    {"ZRLC", "UnitsL", ckInteger, "0"},
    {"ZRLC", "UnitsC", ckInteger, "0"},
    {"ZRLC", "Frequency", ckInteger, "99"},
    {"ZRLC", "TareC", ckFloat, "0"},
    {"ZRLC", "TareL", ckFloat, "0"},
    {"ZRLC", "TareR", ckFloat, "0"},
    {"ZRLC", "TareZ", ckFloat, "0"},
    {"ZRLC", "TareI", ckFloat, "0"},
    {"ZRLC", "AutoRange", ckInteger, "0"},
    {"ZRLC", "CalibrationBalance", ckFloat, "1"},
    {"ZRLC", "CalibrationPhase", ckFloat, "0"},
    {"ZRLC", "MeasurementMethod", ckInteger, "0"},
    {"Main", "Delay A ch", ckInteger, "0"},
    {"Main", "Delay B ch", ckInteger, "0"},
    {"ValuesLeft", "Enabled", ckBool, "0"},
    {"ValuesRight", "Enabled", ckBool, "0"},
    {"ZRLC", "SweepIndex", ckInteger, "20"},
    {"ZRLC", "Start", ckFloat, "100"},
    {"ZRLC", "Stop", ckFloat, "2000"},
    {"ZRLC", "SweepRes", ckInteger, "10"},
    {"ZRLC", "Auto Bias", ckBool, "1"},
    {"ZRLC", "Swap", ckBool, "0"},
    {"ZRLC", "LOOPsingen", ckBool, "1"},
    {"Feature", "Output level", ckInteger, "50"},
    {"ZRLC", "Type", ckInteger, "0"},
    {"ZRLC", "CA", ckInteger, "0"},
    {"ZRLC", "easy", ckInteger, "0"},
    {"MCM", "Level A", ckFloat, "50"},
    {"MCM", "Level B", ckFloat, "50"},
    {"MCM", "Freq A", ckFloat, "1000"},
    {"MCM", "Freq B", ckFloat, "500"},
    {"MCM", "Phase", ckFloat, "0"},
    {"MCM", "WaveFormA", ckInteger, "0"},
    {"MCM", "WaveFormB", ckInteger, "0"},
    {"MCM", "Quantization", ckFloat, "0"},
    {"MCM", "Jitter", ckFloat, "0"},
    {"MCM", "Offset", ckFloat, "0"},
    {"MCM", "Gain", ckFloat, "0"},
    {"MCM", "Noise", ckFloat, "0"},
    {"MCM", "Integral", ckFloat, "0"},
    {"MCM", "Differential", ckFloat, "0"},
    {"MCM", "Coverage", ckFloat, "2"},
    {"MCM", "OnMean", ckBool, "1"},
    {"MCM", "MeanWhite", ckFloat, "0"},
    {"MCM", "MeanWhiteR", ckFloat, "0"},
    {"MCM", "StdDevWhite", ckFloat, "5"},
    {"MCM", "StdDevWhiteR", ckFloat, "5"},
    {"UC", "Coverage", ckFloat, "2"},
    {"UC", "NumInt", ckFloat, "100"},
    {"UC", "Min", ckFloat, nullptr},
    {"UC", "Max", ckFloat, nullptr},
    {"UC", "NumPointRefresh", ckFloat, "100"},
    {"UC", "Auto", ckBool, "1"},
    {"UC", "Arm", ckInteger, "0"},
    {"ZRLC", "Avg", ckInteger, "1"},
    {"Viewer", "Manual", ckBool, "1"},
}};

// Lists the sections of ConfigKeys by first appearance: Device, Feature, Channel, ChannelA and so
// on. A section that the table returns to later keeps its first place, so Feature stays second
// although more of its keys follow the Freq group. Moving a table entry can therefore change this
// order.
std::vector<String> ConfigSectionOrder()
{
    std::vector<String> order;
    for (const TConfigKey& key : ConfigKeys) {
        bool seen = false;
        // A plain scan of the names found so far keeps the order, which a sorted set would lose;
        // with a few dozen sections its cost does not matter.
        for (const String& s : order)
            seen = seen || s == key.Section;
        if (!seen)
            order.push_back(key.Section);
    }
    return order;
}

// Modes 6 to 8 show one trace and share one slot. Modes 9 and 10 draw both
// traces from the positions of mode 2, so they move those too.
const std::array<TVerticalPositionKey, VerticalPositionKeyCount> VerticalPositionKeys = {{
    {"VerticalPosA", 0, 0},
    {"VerticalPosB", 1, 1},
    {"VerticalAeBPosA", 2, 0},
    {"VerticalAeBPosB", 2, 1},
    {"VerticalAminusBPosA", 3, 0},
    {"VerticalAminusBPosB", 3, 1},
    {"VerticalBminusAPosA", 4, 0},
    {"VerticalBminusAPosB", 4, 1},
    {"VerticalXYPosA", 5, 0},
    {"VerticalXYPosB", 5, 1},
    {"VerticalAplusBPos", 6, 0},
}};

// Turns the rate read from a file into one the program can work with. A rate of at least
// MinSamplingRate passes unchanged, even when the list does not offer it. A lower one, including 0
// or a negative number, is replaced by the smallest positive rate in the list. With entries 44100
// and 8000, a rate of 0 gives 8000, or MinSamplingRate if that is higher.
std::int32_t SamplingRateFromFile(std::int32_t rate, TComboBox* rates)
{
    if (rate >= MinSamplingRate)
        return rate;
    // Zero means that no usable entry has been found yet, which is why the loop tests for it
    // before comparing. Entries that are not whole numbers, or are not positive, are passed over.
    std::int32_t lowest = 0;
    for (const String& item : rates->Items()->Items()) {
        std::int32_t listed = 0;
        if (TryStrToInt(item, listed) && listed > 0 && (lowest == 0 || listed < lowest))
            lowest = listed;
    }
    // Covers two cases at once: a list without a usable entry leaves 0 here, and a list may hold
    // rates under the minimum. Either way the result is not below MinSamplingRate.
    return std::max(lowest, MinSamplingRate);
}

String ConfigurationFileFor(const String& programPath)
{
    const String name = ChangeFileExt(programPath, ".INI");
    const std::size_t slash = name.find_last_of('/');
    // A path without a slash names no folder to examine, so the bare file name is returned and
    // resolves against the current directory.
    if (slash == String::npos)
        return name;
    // A program directly under the root has its slash at index 0, where substr(0, 0) would give an
    // empty folder name; "/" is put in its place.
    const String folder = slash == 0 ? String("/") : name.substr(0, slash);
    // An installed program never writes beside itself, whoever runs it (a
    // file left in /usr/bin would outlive the package's removal); one run
    // from its build or a folder of its own keeps its configuration there
    // when it can.
    return ConfigurationFileFor(programPath, !IsInstalledProgramFolder(folder) && FolderTakesNewFiles(folder));
}

// Builds the path once the place has been decided. Beside the program this is just the changed
// name. Otherwise it is the same file name in the user's configuration folder, which is created
// when needed and may be given a first copy of the file next to the program. That second path
// touches the disk, so calling it is more than a name calculation.
String ConfigurationFileFor(const String& programPath, bool besideTheProgram)
{
    const String name = ChangeFileExt(programPath, ".INI");
    const std::size_t slash = name.find_last_of('/');
    if (slash == String::npos || besideTheProgram)
        return name;
    // An installed program, or one in a read-only place, keeps its
    // configuration in the user's configuration folder.
    const String user = UserConfigDirectory();
    // Without a user folder only the file name is left, for example prog.INI, relative to the
    // current directory.
    if (user.empty())
        return name.substr(slash + 1);
    // Passing an error_code makes the filesystem calls report failure through it instead of
    // throwing. The results are not examined: if the folder cannot be made or the copy fails, the
    // path is still returned and the trouble shows when the file is used.
    std::error_code ignored;
    std::filesystem::create_directories(user, ignored);
    // An existing file under this name is left alone, so the copy below happens at most until the
    // user has a configuration of their own. The file beside the program must also be a regular
    // file that TIniFile finds usable, so a damaged one does not become the user's starting point.
    const String own = user + "/" + name.substr(slash + 1);
    // The configuration next to the program is where the user's one starts
    // from; it is never written.
    if (!std::filesystem::exists(own, ignored) && std::filesystem::is_regular_file(name, ignored) &&
        TIniFile::UnusableReason(name).empty())
        std::filesystem::copy_file(name, own, ignored);
    return own;
}

// The outer bounds, which the next start gives the window as they are.
std::array<int, 4> TForm1::MainRectToSave() const
{
    return {Left(), Top(), Width(), Height()};
}

// Settles a saved rectangle in steps whose order matters: missing sizes come from the current
// window, then the minimum is applied, then the screen's limit, and last the position, which
// depends on the final size. Saved left 1800, top -20, width 0, height 1200, with a current width
// of 762, a minimum of 300 by 200 and an area of 1920 by 1080 at 0, 0, gives width 762, height
// 1080, left 1158 and top 0.
TWindowRect FitIntoWorkArea(TWindowRect saved, TWindowRect current, const TWorkArea& area, int minWidth,
                            int minHeight)
{
    TWindowRect r = saved;
    // A size of 0 or less counts as not saved. It is replaced before the minimum is applied; the
    // other way round it would be raised to the minimum and the current size would be lost.
    if (r.Width <= 0)
        r.Width = current.Width;
    if (r.Height <= 0)
        r.Height = current.Height;
    r.Width = std::max(r.Width, minWidth);
    r.Height = std::max(r.Height, minHeight);
    // An area without a size gives nothing to fit into, so the position stays as saved and just
    // the sizes have been settled.
    if (area.Width <= 0 || area.Height <= 0)
        return r;
    // The window's own minimum wins over a screen smaller than it.
    r.Width = std::min(r.Width, std::max(area.Width, minWidth));
    r.Height = std::min(r.Height, std::max(area.Height, minHeight));
    // std::clamp needs a lower bound that does not exceed the upper one. When the window is wider
    // than the area, area.Left + area.Width - r.Width falls below area.Left; the inner max lifts
    // it back, which pins the window to the left edge. The next line does the same for the top.
    r.Left = std::clamp(r.Left, area.Left, std::max(area.Left, area.Left + area.Width - r.Width));
    r.Top = std::clamp(r.Top, area.Top, std::max(area.Top, area.Top + area.Height - r.Height));
    return r;
}

// Works out the final rectangle first and sets it in one SetBounds call. The form's present bounds
// are passed along for their width and height, which stand in for saved sizes of 0 or less; its
// present position has no influence on the result.
void PlaceOnScreen(TForm* form, TWindowRect saved)
{
    const TWindowRect current{form->Left(), form->Top(), form->Width(), form->Height()};
    const TWindowRect r = FitIntoWorkArea(saved, current, ScreenWorkArea(), form->Constraints()->MinWidth(),
                                          form->Constraints()->MinHeight());
    form->SetBounds(r.Left, r.Top, r.Width, r.Height);
}

namespace {

// Writes one section's keys; the section is chosen before each group.
class ConfigWriter {
public:
    // The writer holds a reference and does not own the file object, so the TIniFile has to
    // outlive it. Save functions that are handed the same ini directly do not change the section
    // chosen here.
    explicit ConfigWriter(TIniFile& ini) : ini_(ini) {}
    // The choice stays in force until the next call, so a group of keys written without its own In
    // lands in the section before it. The pointer is kept, not the text, so the name must stay
    // alive while it is in use; string literals do.
    ConfigWriter& In(const char* section)
    {
        section_ = section;
        return *this;
    }
    // The value is narrowed to int without a range check. Callers with a floating-point value
    // convert it before the call, as the spectrum range and SweepRes do with TruncSat.
    void Int(const char* key, std::int64_t value) { ini_.WriteInteger(section_, key, static_cast<int>(value)); }
    void Bool(const char* key, bool value) { ini_.WriteBool(section_, key, value); }
    // The file holds double precision, so digits an extended value carries beyond that are not
    // kept across a save and a load.
    void Float(const char* key, extended value) { ini_.WriteFloat(section_, key, static_cast<double>(value)); }
    void Str(const char* key, const String& value) { ini_.WriteString(section_, key, value); }

private:
    TIniFile& ini_;
    const char* section_ = "";
};

// The cut-off texts are the only values that can fail to convert; they are
// converted before anything is written so that a bad one leaves the file
// untouched. A text shown while the display used ',' still converts: the
// numbers carry no thousands separators, so either mark is unambiguous.
extended CutOff(const TEdit* edit)
{
    // The file's own format is tried first, then one with a decimal comma. A text of 1234,5 fails
    // the first attempt and gives 1234.5 in the second.
    extended value = 0;
    if (TryStrToFloat(edit->Text(), value, FileFormatSettings) ||
        TryStrToFloat(edit->Text(), value, TFormatSettings{',', '.'}))
        return value;
    // Reached when both attempts have failed. The conversion is repeated with the throwing
    // function so that the caller gets its exception, which SaveConfigurationReporting turns into
    // a message.
    return StrToFloat(edit->Text(), FileFormatSettings);  // the conversion error
}

// Carries the converted cut-offs from ReadCutOffs to WriteAll, so that no edit text has to be
// converted while the file is being written. WriteAll stores a1 and a2 as CutOffF1A and CutOffF2A,
// and b1 and b2 as CutOffF1B and CutOffF2B.
struct CutOffs {
    extended a1, a2, b1, b2;
};

CutOffs ReadCutOffs()
{
    // The braces fill the members in declaration order, so Edit3 to Edit6 become a1, a2, b1 and
    // b2. Reordering the struct without this line would exchange filter values silently.
    return {CutOff(Setting->Edit3), CutOff(Setting->Edit4), CutOff(Setting->Edit5), CutOff(Setting->Edit6)};
}

// Gives the number stored under State: 0 normal, 1 minimized, 2 maximized. These equal the values
// of the window-state enumeration, which ApplyLoadedSettings relies on when it casts
// PendingWindowState back. For a window that is not visible the pending number is handed on, so a
// save made before the window appears does not replace a saved maximized state by normal.
std::int32_t WindowStateCode(const TForm1& form)
{
    // A hidden window has not taken its saved state yet.
    if (!form.Visible())
        return form.PendingWindowState;
    switch (form.WindowState()) {
    case wsMinimized: return 1;
    case wsMaximized: return 2;
    default: return 0;
    }
}

// Gathers the whole state from the windows and the global records and writes it section by
// section, roughly along the order of ConfigKeys. Form1 and Setting must exist, which
// SaveConfiguration checks; the other windows may be null. It is not purely a reader: the
// placement fields of the frequency counter's and the phase window's records can be changed on the
// way.
void WriteAll(TIniFile& ini, const CutOffs& cut, TForm2* progress)
{
    TForm1& m = *Form1;
    TSetting& s = *Setting;
    ConfigWriter w(ini);
    // Progress is optional, so a null window makes a step do nothing. The positions run from 1 to
    // 6 and match the maximum that SaveConfiguration gives the bar; a further step needs both
    // changed.
    auto step = [progress](int position) {
        if (progress)
            progress->SetProgress(position);
    };

    w.In("Device");
    // The list index is stored, not the number shown, so the table's default of 6 means the
    // seventh entry. Reordering or shortening the list would give existing files another size.
    w.Int("Points", s.ComboBox3->ItemIndex());
    // IsConfigurationFile recognises a configuration by this very key. A save that left it out
    // would produce a file that OpenConfiguration refuses.
    w.Str("Sampling", m.SamplingTextToSave());
    // A saved choice still waiting for the device list is kept as it was
    // read, not replaced by the default standing in for it.
    const TForm1::SavedDevice input = m.DeviceChoiceToSave(true), output = m.DeviceChoiceToSave(false);
    w.Int("Device", input.Number);
    w.Int("DeviceOUT", output.Number);
    // A chosen device's name beside its number, which shifts when the set of
    // devices changes. Only for a device other than the default, so a file
    // of the default devices keeps the keys of the table alone.
    const auto deviceName = [&ini](const char* key, const TForm1::SavedDevice& device) {
        // A name is stored for a number above 0. Otherwise a name left by an earlier save is
        // deleted, since the file being written may already hold one: after changing from device 3
        // back to 0, the old name would contradict the new number.
        if (device.Number > 0 && !device.Name.empty())
            ini.WriteString("Device", key, device.Name);
        else if (ini.ValueExists("Device", key))
            ini.DeleteKey("Device", key);
    };
    deviceName(OptionalConfigKeys[0].Key, input);
    deviceName(OptionalConfigKeys[1].Key, output);

    w.In("Feature");
    w.Bool("TriggerA", m.CheckBox5->Checked());
    w.Bool("TriggerB", m.CheckBox6->Checked());
    w.Bool("PeakHold", m.Peak->Checked());
    w.Bool("OnTop", m.CheckBox8->Checked());
    w.Bool("FFTon", m.SpectrumOn);
    w.Bool("WaveGenerator", m.CheckBox9->Checked());
    w.Bool("Line-Bar", m.CheckBox3->Checked());
    w.Bool("FrequencyMeter", m.CheckBox4->Checked());
    w.Bool("Log", m.CheckBox7->Checked());
    w.Bool("DAchA", m.DAchA->Checked());
    w.Bool("DAchB", m.DAchB->Checked());
    w.Int("StepYscale", m.StepYscale->ItemIndex());
    w.Int("VOLTscale", m.VOLTstep->ItemIndex());
    w.Int("Zoom", m.Xaxis->ItemIndex());
    w.Int("Channel", m.Channels->ItemIndex());
    w.Int("PosXtime", m.TrackBar4->Position());
    w.Int("PosXfreq", m.TrackBar15->Position());
    // This is the position of the bar as it stands, in whichever scale mode is on. The separate
    // zooms of the three modes are written under Main.
    w.Int("YzoomFreq", m.TrackBar2->Position());

    w.In("Channel");
    // The table picks the element: VerticalPosB comes from StoredPositions[1][1] and
    // VerticalAplusBPos from StoredPositions[6][0]. The positions of modes that are not on display
    // are saved this way too.
    for (const TVerticalPositionKey& k : VerticalPositionKeys)
        w.Int(k.Key, m.StoredPositions[k.Mode][k.Channel]);

    w.In("ChannelA");
    w.Int("TimeDivision", m.TimeDivisionA);
    w.Int("ZoomY", m.ZOOML->Position());
    w.Int("Trigger", m.TrackBar10->Position());
    w.In("ChannelB");
    w.Int("TimeDivision", m.TimeDivisionB);
    w.Int("ZoomY", m.ZOOMR->Position());
    w.Int("Trigger", m.TrackBar12->Position());

    // The generator window keeps its record up to date while it exists.
    step(1);
    SaveGeneratorWaveSettings(ini, DatiGeneratore);
    step(2);
    SaveGeneratorOutputSettings(ini, DatiGeneratore);

    w.In("Filter");
    w.Bool("DiodeL", s.DiodeL->Checked());
    w.Bool("DiodeR", s.DiodeR->Checked());
    w.Bool("DCremovalL", s.DCremovalL->Checked());
    w.Bool("DCremovalR", s.DCremovalR->Checked());

    // An open frequency counter's place is kept as it stands now; a window
    // below the screen's top edge is placed where it was left next time.
    if (PeakFreq) {
        // The counter is created by ApplyLoadedSettings even when its box is not ticked, so this
        // branch can also run for a hidden window. Refreshing the record here means the five
        // writes below need not care whether the window exists.
        DATIFREQ.PositionY = PeakFreq->Top();
        DATIFREQ.PositionX = PeakFreq->Left();
        DATIFREQ.Width = PeakFreq->Width();
        DATIFREQ.Height = PeakFreq->Height();
        // Position type 0 makes the window use its stored coordinates instead of a computed place.
        // With Top at 120 the type becomes 0; with Top at 0 the type read from the file, such as
        // the default 6, stays.
        if (DATIFREQ.PositionY > 0)
            DATIFREQ.TypeOfPos = 0;
    }
    w.In("Freq");
    w.Int("PositionY", DATIFREQ.PositionY);
    w.Int("PositionX", DATIFREQ.PositionX);
    w.Int("TypeOfPos", DATIFREQ.TypeOfPos);
    w.Int("Width", DATIFREQ.Width);
    w.Int("Height", DATIFREQ.Height);

    step(3);
    w.In("Feature");
    w.Float("STARTpFreq", m.DbTop);
    w.Float("Vzero", m.ZeroDbReference);
    w.Int("SmoothWindow", s.SmoothWindow);

    w.In("Chart");
    w.Int("AvSpectrum", s.ComboBox6->ItemIndex());
    w.Int("TimeSeries", s.ComboBox7->ItemIndex());
    w.Int("NumOfPreBuff", m.PreTriggerBuffers);

    w.In("Main");
    w.Int("Averaging", s.ComboBox8->ItemIndex());
    w.Bool("Float", m.Floating);
    // The own-window choices, which standard mode keeps with its boxes unticked.
    w.Bool("Scope", m.ScopeInOwnWindow);
    w.Bool("Spectrum", m.SpectrumInOwnWindow);
    // The array runs left, top, width, height, while the keys are written top, left, height,
    // width. That is why the indices below go 1, 0, 3, 2.
    const std::array<int, 4> mainRect = m.MainRectToSave();
    w.Int("MainWinTop", mainRect[1]);
    w.Int("MainWinLeft", mainRect[0]);
    w.Int("MainWinHeight", mainRect[3]);
    w.Int("MainWinWidth", mainRect[2]);
    w.Int("Position", m.MainPlacement);
    w.Int("State", WindowStateCode(m));
    // Without a scope window the values written are 0, 0, 282, 462 and 4, the defaults that
    // ConfigKeys gives these keys. The numbers are repeated here, so a default changed in the
    // table has to be changed here as well; the spectrum window's lines below work the same way.
    w.Int("ScopeTop", WScope ? WScope->Top() : 0);
    w.Int("ScopeLeft", WScope ? WScope->Left() : 0);
    w.Int("ScopeHeight", WScope ? WScope->Height() : 282);
    w.Int("ScopeWidth", WScope ? WScope->Width() : 462);
    w.Int("ScopePosition", WScope ? int(WScope->Position()) : 4);
    step(4);
    w.Int("SpectrumTop", WSpectrum ? WSpectrum->Top() : 0);
    w.Int("SpectrumLeft", WSpectrum ? WSpectrum->Left() : 0);
    w.Int("SpectrumHeight", WSpectrum ? WSpectrum->Height() : 345);
    w.Int("SpectrumWidth", WSpectrum ? WSpectrum->Width() : 561);
    w.Int("SpectrumPosition", WSpectrum ? int(WSpectrum->Position()) : 4);
    // One zoom is kept for each scale mode, so changing the mode later finds its own value. The
    // pairing is fixed by existing files: YzoomPL carries the dB zoom and YzoomPLOG the percent
    // zoom, and exchanging them would swap the two for files already saved.
    w.Int("YzoomPL", m.DbZoom);
    w.Int("YzoomPLOG", m.PercentZoom);
    w.Int("YzoomPLINVOLT", m.VoltZoom);

    w.In("Octaves");
    w.Int("Grouping", s.RadioGroup1->ItemIndex());

    w.In("Calibrate");
    w.Bool("Cal", s.Cal->Checked());
    w.Str("NameCal", s.CalibrationFileName);

    w.In("Feature");
    w.Bool("LogX", m.CheckBox12->Checked());

    w.In("Filters");
    w.Int("FiltChA", s.FiltA->ItemIndex());
    w.Int("FiltChB", s.FiltB->ItemIndex());
    w.Float("CutOffF1A", cut.a1);
    w.Float("CutOffF2A", cut.a2);
    w.Float("CutOffF1B", cut.b1);
    w.Float("CutOffF2B", cut.b2);
    w.Int("Tap", m.FirLength);

    step(5);
    // A phase window placed by the user keeps its place next time.
    if (WPhase && PhaseData && WPhase->Top() > 0)
        PhaseData->PhasePosition = 0;
    // The record is copied after PhasePosition may have been reset, so the new value reaches the
    // file. Without a record the listed values repeat the table's defaults and depend on the field
    // order of TPhaseData. The Phase key below comes from CheckBox14 and not from this copy.
    const TPhaseData phase = PhaseData ? *PhaseData : TPhaseData{202, 227, 339, 563, 0, false, 0, 1, 180, 0, true};
    w.In("Phase");
    w.Int("PhaseTop", phase.PhaseTop);
    w.Int("PhaseLeft", phase.PhaseLeft);
    w.Int("PhaseHeight", phase.PhaseHeight);
    w.Int("PhaseWidth", phase.PhaseWidth);
    w.Int("PhasePosition", phase.PhasePosition);
    w.Bool("LogX", phase.LogX);
    w.Int("Averaging", phase.Averaging);
    w.Int("YZoom", phase.YZoom);
    w.Int("Start", phase.Start);
    w.Int("Xpos", phase.Xpos);
    w.Bool("Phase", s.CheckBox14->Checked());
    w.Int("PhaseThreshold", s.TrackBar15->Position());

    w.In("Main");
    w.Bool("8BIT", s.otto->Checked());
    w.Bool("16BIT", s.sedici->Checked());
    w.Bool("24BIT", s.ventiquattro->Checked());
    w.Bool("Extensible", s.Extensible->Checked());
    w.Int("MonoStereo", s.MonoStereo->ItemIndex());

    w.In("Freq");
    w.Int("Resolution", DATIFREQ.Resolution);
    w.Int("Function", DATIFREQ.Function);
    w.Int("Threshold", DATIFREQ.Threshold);
    w.Float("PercPow", DATIFREQ.PercPow);

    w.In("Mixer");
    // The source read from the file stays unless the user picked another
    // one: a source this machine does not list is not lost by a save here.
    const int shownSource = s.Input->ItemIndex();
    // MixerInputShown is the index the list had when the settings were applied. If the file said 6
    // and the list has three entries with 0 showing, an untouched list is still at 0 and 6 is
    // written back; picking entry 2 writes 2.
    w.Int("INBoard", shownSource >= 0 && shownSource != m.MixerInputShown ? shownSource : m.MixerInputSource);
    // The bar runs opposite to the level, and ApplyLoadedSettings places it at Max minus the
    // level. Subtracting again gives the level back: with a Max of 65535, level 32768 puts the bar
    // at 32767, and 65535 - 32767 is 32768.
    w.Int("Level", s.TrackBar16->Max() - s.TrackBar16->Position());
    // A fixed 0 keeps the key in the file, where MissingAndUnknown expects it because ConfigKeys
    // lists it.
    w.Int("OUTBoard", 0);
    w.Int("LevelOUT", m.MixerOutputLevel);

    w.In("Trigger");
    w.Bool("Slope", s.Positive->Checked());
    w.Int("DeltaThreshold", s.UpDown1->Position());
    w.Int("DeltaThresholdR", m.UpDown2->Position());

    w.In("VoltMeter");
    w.Int("VoltMeterPosition", DATIVOLT.VoltMeterPosition);
    w.Int("Top", DATIVOLT.Top);
    w.Int("Left", DATIVOLT.Left);
    w.Int("Width", DATIVOLT.Width);
    w.Int("Height", DATIVOLT.Height);
    w.Bool("Sot", DATIVOLT.Sot);
    w.Bool("VoltMeter", s.CheckBox16->Checked());
    w.Int("Type", DATIVOLT.Type);

    w.In(DisplayColorSection);
    // A colour whose top bit is set appears in the file as a negative number. FF00000F in
    // hexadecimal is written as -16777201, the same form as the table's default for Color Main
    // Panel.
    for (int entry : DisplayColorWriteOrder)
        w.Int(DisplayColorKey(entry), static_cast<std::int32_t>(DisplayColors[entry]));
    w.Int("Left panel scope", m.PaintBox3->Width());
    w.Int("Right panel scope", m.PaintBox4->Width());
    w.Int("Left panel scope float", WScope ? WScope->PaintBox1->Width() : 0);
    w.Int("Right panel scope float", WScope ? WScope->PaintBox2->Width() : 0);

    w.In("Spectrum");
    w.Bool("THD", s.THD->Checked());
    w.Bool("True X value", s.FULLvalue->Checked());
    w.Bool("THD+N", s.THDn->Checked());
    w.In("System");
    w.Int("DIVX", s.UpDown2->Position());
    w.Int("DIVY", s.UpDown4->Position());

    // The address comparison below picks the section, so both channels share one list of writes.
    // N-point is the record's count, one more than the points of the curve file; when the named
    // file exists at loading, the count is taken from it again. A name whose file was gone has
    // been cleared by ApplyLoadedSettings, so the next save drops it from the configuration.
    for (const TCompensation* c : {&m.CompensationA, &m.CompensationB}) {
        w.In(c == &m.CompensationA ? "LCompensation" : "RCompensation");
        w.Int("N-point", c->PointCount);
        w.Int("TypeOfSpline", c->CurveType);
        w.Str("FileName", c->FileName);
        w.Bool("Enabled", c->Enabled);
        w.Int("Standard", c->Weighting);
    }

    w.In("Spectrum");
    w.Bool("FreqRange", s.CheckBox15->Checked());
    // These are the limits in force, not the edit texts. In automatic mode ApplyLoadedSettings
    // sets them to 0 and half the sampling rate, so 44100 gives an Upper of 22050; while FreqRange
    // is on, a later load works them out afresh and ignores the stored pair.
    w.Int("Upper", TruncSat<std::int32_t>(m.SpectrumHighHz));
    w.Int("Lower", TruncSat<std::int32_t>(m.SpectrumLowHz));
    w.Int("PixY", m.PixY->ItemIndex());
    w.Int("PixYS", m.RadioGroup1->ItemIndex());

    // Start and Stop are also keys of ZRLC, and Start one of Phase; the section alone keeps them
    // apart.
    w.In("THD");
    w.Float("Start", s.ThdStart);
    w.Float("Stop", s.ThdStop);
    w.Float("Step", s.ThdStep);
    w.Int("THDtype", s.THDtype->ItemIndex());

    SaveGeneratorNoiseSettings(ini, DatiGeneratore);

    step(6);
    const Range& z = ZrlcData;
    w.In("ZRLC");
    // The keys count from 1 and the arrays from 0, so p1 holds z.p[0] and p6 holds z.p[5].
    static const char* const resistors[6] = {"p1", "p2", "p3", "p4", "p5", "p6"};
    static const char* const uncertainties[6] = {"p1u", "p2u", "p3u", "p4u", "p5u", "p6u"};
    for (int i = 0; i < 6; ++i)
        w.Float(resistors[i], z.p[i]);
    for (int i = 0; i < 6; ++i)
        w.Float(uncertainties[i], z.pu[i]);
    w.Int("Reference", z.Reference);
    w.Int("AutoManual", z.AutoManual);
    w.Int("Units", z.Units);
    w.Int("UnitsL", z.UnitsL);
    w.Int("UnitsC", z.UnitsC);
    w.Int("Frequency", z.Frequency);
    w.Float("TareC", z.TareC);
    w.Float("TareL", z.TareL);
    w.Float("TareR", z.TareR);
    w.Float("TareZ", z.TareZ);
    w.Float("TareI", z.TareI);
    w.Int("AutoRange", z.AutoRange);
    w.Float("CalibrationBalance", z.CalibrationBalance);
    w.Float("CalibrationPhase", z.CalibrationPhase);
    w.Int("MeasurementMethod", z.MeasurementMethod);

    w.In("Main");
    w.Int("Delay A ch", m.DelayA);
    w.Int("Delay B ch", m.DelayB);
    w.In("ValuesLeft");
    w.Bool("Enabled", m.ValuesL->Checked());
    w.In("ValuesRight");
    w.Bool("Enabled", m.ValuesR->Checked());

    w.In("ZRLC");
    w.Int("SweepIndex", z.SweepIndex);
    w.Float("Start", z.Start);
    w.Float("Stop", z.Stop);
    // The table has this key as an integer, so a fraction in the record does not survive a save.
    w.Int("SweepRes", TruncSat<std::int32_t>(z.SweepRes));
    w.Bool("Auto Bias", z.AutoBias);
    w.Bool("Swap", z.Swap);
    w.Bool("LOOPsingen", z.LOOPsingen);
    // The section switches to Feature for a single key and back again, following the order of
    // ConfigKeys. Dropping either In would put the keys after it in a section where the table does
    // not list them.
    w.In("Feature");
    w.Int("Output level", m.OutVolume->Position());
    w.In("ZRLC");
    w.Int("Type", z.Type);
    w.Int("CA", z.CA);
    w.Int("easy", z.easy);

    SaveMonteCarloSettings(ini, MonteCarloSettings);

    const TUncertaintySettings& u = UncertaintySettings;
    w.In("UC");
    w.Float("Coverage", u.Coverage);
    w.Float("NumInt", u.NumInt);
    w.Float("Min", u.Min);
    w.Float("Max", u.Max);
    w.Float("NumPointRefresh", u.NumPointRefresh);
    w.Bool("Auto", u.Auto);
    w.Int("Arm", u.Arm);
    w.In("ZRLC");
    w.Int("Avg", z.Avg);
    w.In("Viewer");
    w.Bool("Manual", m.CheckBox1->Checked());
}

}  // namespace

// Works in a fixed order: convert the cut-offs, open the file object, show the progress window if
// asked, then write everything in one batch. It returns quietly when either main window is
// missing. A cut-off that is no number ends it with an exception before the file object is made;
// SaveConfigurationReporting is the variant that catches this and tells the user.
void SaveConfiguration(const String& fileName, bool showProgress)
{
    if (!Form1 || !Setting)
        return;
    const CutOffs cut = ReadCutOffs();
    // The object works on what the file already holds, so keys that WriteAll does not touch stay
    // in it. OpenConfiguration promises this to the user for settings it does not know.
    TIniFile ini(ToFileSystemPath(fileName));
    // The deleter hides the progress window before destroying it and runs on every way out of the
    // function, an exception from WriteAll included. With showProgress false the pointer stays
    // null, the deleter is not called, and WriteAll receives null.
    std::unique_ptr<TForm2, void (*)(TForm2*)> progress(nullptr, [](TForm2* form) {
        form->SetVisible(false);
        delete form;
    });
    if (showProgress) {
        progress.reset(NewForm<TForm2>(Setting));
        progress->SetCaptionText("Saving parameters...");
        progress->Show();
        progress->ProgressBar1->SetMax(6);
    }
    // One batch: the file is replaced once, whole, at the end.
    ini.BeginUpdate();
    WriteAll(ini, cut, progress.get());
    ini.EndUpdate();
}

// Returns true when the save ended without an exception, and otherwise shows the reason and
// returns false. Callers hang their next step on that: Button6Click makes the chosen file current
// only after a true result. Just Exception and types derived from it are caught; anything else
// passes through to the caller.
bool SaveConfigurationReporting(const String& fileName)
{
    // The separators are set for the whole program and are not put back afterwards, so text
    // formatted or converted later with the general settings uses '.' for decimals as well.
    SetDecimalSeparator('.');
    SetThousandSeparator(',');
    try {
        SaveConfiguration(fileName);
    } catch (const Exception& e) {
        // The box still appears when Form1 is missing; it then has no owner window.
        MessageBoxW(Form1 ? Form1->Handle() : nullptr,
                    "The configuration could not be saved to \"" + fileName + "\":\n" + e.Message() +
                        "\nThe file keeps its previous contents.",
                    "Korvelle", MB_ICONERROR | MB_SYSTEMMODAL);
        return false;
    }
    return true;
}

void TSetting::Button3Click(TObject*)
{
    if (!Form1)
        return;
    // Saves into the current configuration file without asking. The information display is reset
    // after a successful save, so a failed one leaves it as it was.
    if (SaveConfigurationReporting(Form1->ConfigFileNameText()))
        Form1->ResetInfo();
}

// Keeps a rate the device turned down out of the file. If 192000 is chosen and refused while 48000
// worked before, 48000 is written, although the list may still show the other.
String TForm1::SamplingTextToSave() const
{
    const String shown = Setting ? Setting->ComboBox1->Text() : WorkingSamplingText;
    // The working text is used when the refusal flag is set and there is such a text. With the
    // flag set but no working rate known, the shown text is written, so the key does not become
    // empty on that account.
    return SamplingRefused && !WorkingSamplingText.empty() ? WorkingSamplingText : shown;
}
