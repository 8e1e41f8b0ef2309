// The ranges of the configuration file's numbers and the check of each
// number read.
#include "settings/ConfigLimits.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/Fft.h"
#include "engine/Levels.h"
#include "mainwindow/Scope.h"
#include "settings/ConfigFile.h"
#include "settings/Settings.h"
#include "vcl/Forms.h"
#include "vcl/IniFiles.h"
#include "vcl/Math.h"
#include "vcl/SysUtils.h"

namespace {

// Switches, colours and placement codes: any integer serves (a switch is on
// when non-zero, a placement code keeps its low byte), but the text must be
// an integer.
constexpr double AnyInt = std::numeric_limits<std::int32_t>::min();
// A double holds both ends of the 32-bit range exactly, so the clamp in CheckConfigValue leaves an
// integer that parsed under these bounds as it was. An entry with this pair can only fail on its
// text.
constexpr double AnyIntMax = std::numeric_limits<std::int32_t>::max();

// Nought stands for "no list to go by", whether the window is not there yet or its list is still
// empty. RangeOf then falls back to the bounds in the table. The table calls this through a
// callback so that the count is taken at the moment of the check, not when the table is built.
int Entries(TComboBox* list) { return list ? list->Items()->Count() : 0; }
// The radio group twin. In the table's callbacks the type of the control named picks the overload,
// because "control or nullptr" takes the control's pointer type.
int Entries(TRadioGroup* group) { return group ? group->Items()->Count() : 0; }

// The bins of the largest block the settings window offers: no list of bin
// frequencies is longer, whatever the block in force when the file is read.
// A choice saved at 65536 points comes back although a start reads it
// before that block size is applied (0 without the window: the table's own
// range then serves).
int LargestBinCount()
{
    // The largest entry is searched for, so the order of the list does not matter. An entry that
    // is not a number counts as 0 and cannot win, and an empty list leaves 0.
    int points = 0;
    if (Setting)
        for (int i = 0; i < Setting->ComboBox3->Items()->Count(); ++i)
            points = std::max(points, StrToIntDef(Setting->ComboBox3->Items()->Strings(i), 0));
    // Half the transform size is the number of bins. A transform of 65536 points gives 32768 bins,
    // hence indexes 0 to 32767, the same upper end the table holds for the times when this returns
    // 0.
    return points > 0 ? TransformSizeFor(points) / 2 : 0;
}

// The highest rate the program runs at and the deepest sample format it
// offers (24 bits): a frequency or a level saved there comes back whatever
// the rate or format in force when the file is read.
constexpr double HighestRate = 768000;
// This is 2^23 - 1. The negative side reaches one further, so the table writes -LargestSample - 1
// for the lowest level, and the whole span of steps is 2 * 8388607 + 1 = 16777215.
constexpr double LargestSample = 8388607;

}  // namespace

// Counts that size buffers or loops (buffers, averages, taps, points,
// delays) stay near what the controls offer; frequencies stay below 1 MHz,
// angles within a turn, screen places and sizes on the screen; values
// without a natural bound only within a range no computation overflows.
const std::vector<TConfigLimit> ConfigLimits = {
    {"Device", "Points", lkList, true, 0, 64, [] { return Entries(Setting ? Setting->ComboBox3 : nullptr); }},
    // The start checks the devices against the system's lists and warns.
    {"Device", "Device", lkFixed, true, AnyInt, AnyIntMax},
    {"Device", "DeviceOUT", lkFixed, true, AnyInt, AnyIntMax},
    {"Feature", "TriggerA", lkFixed, true, AnyInt, AnyIntMax},
    {"Feature", "TriggerB", lkFixed, true, AnyInt, AnyIntMax},
    {"Feature", "PeakHold", lkFixed, true, AnyInt, AnyIntMax},
    {"Feature", "OnTop", lkFixed, true, AnyInt, AnyIntMax},
    {"Feature", "FFTon", lkFixed, true, AnyInt, AnyIntMax},
    {"Feature", "WaveGenerator", lkFixed, true, AnyInt, AnyIntMax},
    {"Feature", "Line-Bar", lkFixed, true, AnyInt, AnyIntMax},
    {"Feature", "FrequencyMeter", lkFixed, true, AnyInt, AnyIntMax},
    {"Feature", "Log", lkFixed, true, AnyInt, AnyIntMax},
    {"Feature", "DAchA", lkFixed, true, AnyInt, AnyIntMax},
    {"Feature", "DAchB", lkFixed, true, AnyInt, AnyIntMax},
    {"Feature", "StepYscale", lkList, true, 0, 64, [] { return Entries(Form1 ? Form1->StepYscale : nullptr); }},
    {"Feature", "VOLTscale", lkList, true, 0, 64, [] { return Entries(Form1 ? Form1->VOLTstep : nullptr); }},
    {"Feature", "Zoom", lkList, true, 0, 64, [] { return Entries(Form1 ? Form1->Xaxis : nullptr); }},
    {"Feature", "Channel", lkList, true, 0, 10, [] { return Entries(Form1 ? Form1->Channels : nullptr); }},
    {"Feature", "PosXtime", lkFixed, true, 0, 65536},
    {"Feature", "PosXfreq", lkFixed, true, 0, 65536},
    {"Feature", "YzoomFreq", lkFixed, true, -10000, 10000},
    {"Channel", "VerticalPosA", lkFixed, true, -4096, 4096},
    {"Channel", "VerticalPosB", lkFixed, true, -4096, 4096},
    {"Channel", "VerticalAeBPosA", lkFixed, true, -4096, 4096},
    {"Channel", "VerticalAeBPosB", lkFixed, true, -4096, 4096},
    {"Channel", "VerticalAminusBPosA", lkFixed, true, -4096, 4096},
    {"Channel", "VerticalAminusBPosB", lkFixed, true, -4096, 4096},
    {"Channel", "VerticalBminusAPosA", lkFixed, true, -4096, 4096},
    {"Channel", "VerticalBminusAPosB", lkFixed, true, -4096, 4096},
    {"Channel", "VerticalXYPosA", lkFixed, true, -4096, 4096},
    {"Channel", "VerticalXYPosB", lkFixed, true, -4096, 4096},
    {"Channel", "VerticalAplusBPos", lkFixed, true, -4096, 4096},
    {"ChannelA", "TimeDivision", lkFixed, true, -32768, 32767},
    {"ChannelA", "ZoomY", lkFixed, true, -10000, 10000},
    {"ChannelA", "Trigger", lkFixed, true, -4096, 4096},
    {"ChannelB", "TimeDivision", lkFixed, true, -32768, 32767},
    {"ChannelB", "ZoomY", lkFixed, true, -10000, 10000},
    {"ChannelB", "Trigger", lkFixed, true, -4096, 4096},
    {"Generator", "WaveFunctL", lkFixed, true, 0, 99},
    {"Generator", "WaveFunctR", lkFixed, true, 0, 99},
    {"Generator", "Phase", lkFixed, false, -360, 360},
    {"Generator", "Left", lkFixed, true, AnyInt, AnyIntMax},
    {"Generator", "Right", lkFixed, true, AnyInt, AnyIntMax},
    {"Generator", "StayOnTop", lkFixed, true, AnyInt, AnyIntMax},
    {"Generator", "Level", lkFixed, true, 0, 1000000},
    {"Generator", "LevelL", lkFixed, true, 0, 1000000},
    {"Generator", "LevelR", lkFixed, true, 0, 1000000},
    {"Generator", "FreqA", lkFixed, false, 0, 1000000},
    {"Generator", "FreqB", lkFixed, false, 0, 1000000},
    {"Generator", "Syncro", lkFixed, true, AnyInt, AnyIntMax},
    {"Generator", "PositionY", lkScreenY, true, 0, 0},
    {"Generator", "PositionX", lkScreenX, true, 0, 0},
    {"Generator", "TypeOfPos", lkFixed, true, AnyInt, AnyIntMax},
    {"Generator", "Buff", lkFixed, true, 0, 64},
    {"Generator", "NumOfBuff", lkFixed, true, 1, 64},
    // -1: a rate typed in, none of the list's.
    {"Generator", "FreqCamp", lkFixed, true, -1, 64},
    {"Generator", "FreqCampGen", lkFixed, true, 1000, HighestRate},
    {"Generator", "BitPerS", lkFixed, true, 8, 32},
    {"Generator", "FromFreq", lkFixed, false, 0, 1000000},
    {"Generator", "ToFreq", lkFixed, false, 0, 1000000},
    {"Generator", "TimeToSweep", lkFixed, false, 0, 86400},
    {"Generator", "Direction", lkFixed, true, AnyInt, AnyIntMax},
    {"Generator", "BreakPointTriangleL", lkFixed, false, 0, 100},
    {"Generator", "BreakPointTriangleR", lkFixed, false, 0, 100},
    {"Generator", "ActiveSheet", lkFixed, true, 0, 64},
    {"Generator", "PulseWidth", lkFixed, true, 0, 10000000},
    {"Generator", "PulseRepetition", lkFixed, true, 0, 10000000},
    {"Generator", "PulseNumber", lkFixed, true, 0, 10000000},
    {"Generator", "TypeOfRepetition", lkFixed, true, 0, 64},
    {"Generator", "Loop", lkFixed, true, AnyInt, AnyIntMax},
    {"Filter", "DiodeL", lkFixed, true, AnyInt, AnyIntMax},
    {"Filter", "DiodeR", lkFixed, true, AnyInt, AnyIntMax},
    {"Filter", "DCremovalL", lkFixed, true, AnyInt, AnyIntMax},
    {"Filter", "DCremovalR", lkFixed, true, AnyInt, AnyIntMax},
    {"Freq", "PositionY", lkScreenY, true, 0, 0},
    {"Freq", "PositionX", lkScreenX, true, 0, 0},
    {"Freq", "TypeOfPos", lkFixed, true, AnyInt, AnyIntMax},
    {"Freq", "Width", lkScreenWidth, true, 0, 0},
    {"Freq", "Height", lkScreenHeight, true, 0, 0},
    {"Feature", "STARTpFreq", lkFixed, false, -1000, 1000},
    {"Feature", "Vzero", lkFixed, false, 1e-9, 1e9},
    {"Feature", "SmoothWindow", lkList, true, 0, 64, [] { return Entries(Setting ? Setting->ComboBox5 : nullptr); }},
    {"Chart", "AvSpectrum", lkList, true, 0, 64, [] { return Entries(Setting ? Setting->ComboBox6 : nullptr); }},
    {"Chart", "TimeSeries", lkList, true, 0, 64, [] { return Entries(Setting ? Setting->ComboBox7 : nullptr); }},
    {"Chart", "NumOfPreBuff", lkFixed, true, 0, 1000},
    {"Main", "Averaging", lkList, true, 0, 64, [] { return Entries(Setting ? Setting->ComboBox8 : nullptr); }},
    {"Main", "Float", lkFixed, true, AnyInt, AnyIntMax},
    {"Main", "Scope", lkFixed, true, AnyInt, AnyIntMax},
    {"Main", "Spectrum", lkFixed, true, AnyInt, AnyIntMax},
    {"Main", "MainWinTop", lkScreenY, true, 0, 0},
    {"Main", "MainWinLeft", lkScreenX, true, 0, 0},
    {"Main", "MainWinHeight", lkScreenHeight, true, 0, 0},
    {"Main", "MainWinWidth", lkScreenWidth, true, 0, 0},
    {"Main", "Position", lkFixed, true, AnyInt, AnyIntMax},
    {"Main", "State", lkFixed, true, 0, 2},
    {"Main", "ScopeTop", lkScreenY, true, 0, 0},
    {"Main", "ScopeLeft", lkScreenX, true, 0, 0},
    {"Main", "ScopeHeight", lkScreenHeight, true, 0, 0},
    {"Main", "ScopeWidth", lkScreenWidth, true, 0, 0},
    {"Main", "ScopePosition", lkFixed, true, AnyInt, AnyIntMax},
    {"Main", "SpectrumTop", lkScreenY, true, 0, 0},
    {"Main", "SpectrumLeft", lkScreenX, true, 0, 0},
    {"Main", "SpectrumHeight", lkScreenHeight, true, 0, 0},
    {"Main", "SpectrumWidth", lkScreenWidth, true, 0, 0},
    {"Main", "SpectrumPosition", lkFixed, true, AnyInt, AnyIntMax},
    {"Main", "YzoomPL", lkFixed, true, -100000, 100000},
    {"Main", "YzoomPLOG", lkFixed, true, -100000, 100000},
    {"Main", "YzoomPLINVOLT", lkFixed, true, -100000, 100000},
    {"Octaves", "Grouping", lkList, true, 0, 64, [] { return Entries(Setting ? Setting->RadioGroup1 : nullptr); }},
    {"Calibrate", "Cal", lkFixed, true, AnyInt, AnyIntMax},
    {"Feature", "LogX", lkFixed, true, AnyInt, AnyIntMax},
    {"Filters", "FiltChA", lkList, true, 0, 64, [] { return Entries(Setting ? Setting->FiltA : nullptr); }},
    {"Filters", "FiltChB", lkList, true, 0, 64, [] { return Entries(Setting ? Setting->FiltB : nullptr); }},
    {"Filters", "CutOffF1A", lkFixed, false, 0, 1e6},
    {"Filters", "CutOffF2A", lkFixed, false, 0, 1e6},
    {"Filters", "CutOffF1B", lkFixed, false, 0, 1e6},
    {"Filters", "CutOffF2B", lkFixed, false, 0, 1e6},
    {"Filters", "Tap", lkFixed, true, 0, 65536},
    {"Phase", "PhaseTop", lkScreenY, true, 0, 0},
    {"Phase", "PhaseLeft", lkScreenX, true, 0, 0},
    {"Phase", "PhaseHeight", lkScreenHeight, true, 0, 0},
    {"Phase", "PhaseWidth", lkScreenWidth, true, 0, 0},
    {"Phase", "PhasePosition", lkFixed, true, AnyInt, AnyIntMax},
    {"Phase", "LogX", lkFixed, true, AnyInt, AnyIntMax},
    {"Phase", "Averaging", lkFixed, true, 0, 1000},
    {"Phase", "YZoom", lkFixed, true, -10000, 10000},
    {"Phase", "Start", lkFixed, true, -100000, 100000},
    {"Phase", "Xpos", lkFixed, true, 0, 65536},
    {"Phase", "Phase", lkFixed, true, AnyInt, AnyIntMax},
    {"Phase", "PhaseThreshold", lkFixed, true, -1000, 1000},
    {"Main", "8BIT", lkFixed, true, AnyInt, AnyIntMax},
    {"Main", "16BIT", lkFixed, true, AnyInt, AnyIntMax},
    {"Main", "24BIT", lkFixed, true, AnyInt, AnyIntMax},
    {"Main", "Extensible", lkFixed, true, AnyInt, AnyIntMax},
    {"Main", "MonoStereo", lkList, true, 0, 1, [] { return Entries(Setting ? Setting->MonoStereo : nullptr); }},
    {"Freq", "Resolution", lkFixed, true, 0, 64},
    {"Freq", "Function", lkFixed, true, 0, 64},
    // Up to the largest 0 dB reference the settings take.
    {"Freq", "Threshold", lkFixed, true, 0, 1e9},
    {"Freq", "PercPow", lkFixed, false, 0, 100},
    {"Mixer", "INBoard", lkFixed, true, -1, 64},
    {"Mixer", "Level", lkFixed, true, 0, 65535},
    {"Mixer", "OUTBoard", lkFixed, true, -1, 64},
    {"Mixer", "LevelOUT", lkFixed, true, 0, 65535},
    {"Trigger", "Slope", lkFixed, true, AnyInt, AnyIntMax},
    {"Trigger", "DeltaThreshold", lkFixed, true, -65536, 65536},
    {"Trigger", "DeltaThresholdR", lkFixed, true, -65536, 65536},
    {"VoltMeter", "VoltMeterPosition", lkFixed, true, AnyInt, AnyIntMax},
    {"VoltMeter", "Top", lkScreenY, true, 0, 0},
    {"VoltMeter", "Left", lkScreenX, true, 0, 0},
    {"VoltMeter", "Width", lkScreenWidth, true, 0, 0},
    {"VoltMeter", "Height", lkScreenHeight, true, 0, 0},
    {"VoltMeter", "Sot", lkFixed, true, AnyInt, AnyIntMax},
    {"VoltMeter", "VoltMeter", lkFixed, true, AnyInt, AnyIntMax},
    {"VoltMeter", "Type", lkFixed, true, 0, 64},
    {"System", "Color left Chan", lkFixed, true, AnyInt, AnyIntMax},
    {"System", "Color Right Chan", lkFixed, true, AnyInt, AnyIntMax},
    {"System", "Color left + Right Channel", lkFixed, true, AnyInt, AnyIntMax},
    {"System", "Color Background", lkFixed, true, AnyInt, AnyIntMax},
    {"System", "Color difference Channel", lkFixed, true, AnyInt, AnyIntMax},
    {"System", "Color Transfer Function", lkFixed, true, AnyInt, AnyIntMax},
    {"System", "Color Main Panel", lkFixed, true, AnyInt, AnyIntMax},
    {"System", "Color cross Channel", lkFixed, true, AnyInt, AnyIntMax},
    {"System", "Color ZRLC", lkFixed, true, AnyInt, AnyIntMax},
    {"System", "Left panel scope", lkFixed, true, 0, 400},
    {"System", "Right panel scope", lkFixed, true, 0, 400},
    {"System", "Left panel scope float", lkFixed, true, 0, 400},
    {"System", "Right panel scope float", lkFixed, true, 0, 400},
    {"Spectrum", "THD", lkFixed, true, AnyInt, AnyIntMax},
    {"Spectrum", "True X value", lkFixed, true, AnyInt, AnyIntMax},
    {"Spectrum", "THD+N", lkFixed, true, AnyInt, AnyIntMax},
    {"System", "DIVX", lkFixed, true, 1, 100},
    {"System", "DIVY", lkFixed, true, 1, 100},
    {"LCompensation", "N-point", lkFixed, true, 0, 10000},
    {"LCompensation", "TypeOfSpline", lkFixed, true, 0, 2},
    {"LCompensation", "Enabled", lkFixed, true, AnyInt, AnyIntMax},
    {"LCompensation", "Standard", lkFixed, true, 0, 3},
    {"RCompensation", "N-point", lkFixed, true, 0, 10000},
    {"RCompensation", "TypeOfSpline", lkFixed, true, 0, 2},
    {"RCompensation", "Enabled", lkFixed, true, AnyInt, AnyIntMax},
    {"RCompensation", "Standard", lkFixed, true, 0, 3},
    {"Spectrum", "FreqRange", lkFixed, true, AnyInt, AnyIntMax},
    {"Spectrum", "Upper", lkFixed, true, 0, 10000000},
    {"Spectrum", "Lower", lkFixed, true, 0, 10000000},
    {"Spectrum", "PixY", lkList, true, 0, 64, [] { return Entries(Form1 ? Form1->PixY : nullptr); }},
    {"Spectrum", "PixYS", lkList, true, 0, 64, [] { return Entries(Form1 ? Form1->RadioGroup1 : nullptr); }},
    {"THD", "Start", lkFixed, false, 0, HighestRate / 2},
    {"THD", "Stop", lkFixed, false, 0, HighestRate / 2},
    {"THD", "Step", lkFixed, false, 0, HighestRate / 2},
    {"THD", "THDtype", lkList, true, 0, 64, [] { return Entries(Setting ? Setting->THDtype : nullptr); }},
    {"Generator", "Mean", lkFixed, false, -1e9, 1e9},
    {"Generator", "StdDev", lkFixed, false, 0, 1e9},
    {"Generator", "Distribution", lkFixed, true, 0, 64},
    {"Generator", "THDlev", lkFixed, false, 0, 100},
    {"ZRLC", "p1", lkFixed, false, 0, 1e12},
    {"ZRLC", "p2", lkFixed, false, 0, 1e12},
    {"ZRLC", "p3", lkFixed, false, 0, 1e12},
    {"ZRLC", "p4", lkFixed, false, 0, 1e12},
    {"ZRLC", "p5", lkFixed, false, 0, 1e12},
    {"ZRLC", "p6", lkFixed, false, 0, 1e12},
    {"ZRLC", "p1u", lkFixed, false, 0, 100},
    {"ZRLC", "p2u", lkFixed, false, 0, 100},
    {"ZRLC", "p3u", lkFixed, false, 0, 100},
    {"ZRLC", "p4u", lkFixed, false, 0, 100},
    {"ZRLC", "p5u", lkFixed, false, 0, 100},
    {"ZRLC", "p6u", lkFixed, false, 0, 100},
    {"ZRLC", "Reference", lkFixed, true, 0, 64},
    {"ZRLC", "AutoManual", lkFixed, true, 0, 64},
    {"ZRLC", "Units", lkFixed, true, 0, 64},
    {"ZRLC", "UnitsL", lkFixed, true, 0, 64},
    {"ZRLC", "UnitsC", lkFixed, true, 0, 64},
    // A bin of the list, or of a sweep that steps past the list's choice.
    {"ZRLC", "Frequency", lkList, true, 0, 32767, LargestBinCount},
    {"ZRLC", "TareC", lkFixed, false, -1e12, 1e12},
    {"ZRLC", "TareL", lkFixed, false, -1e12, 1e12},
    {"ZRLC", "TareR", lkFixed, false, -1e12, 1e12},
    {"ZRLC", "TareZ", lkFixed, false, -1e12, 1e12},
    {"ZRLC", "TareI", lkFixed, false, -1e12, 1e12},
    {"ZRLC", "AutoRange", lkList, true, 0, 64, [] { return Entries(Setting ? Setting->AutoRange : nullptr); }},
    {"ZRLC", "CalibrationBalance", lkFixed, false, 0, 1e6},
    {"ZRLC", "CalibrationPhase", lkFixed, false, -360, 360},
    {"ZRLC", "MeasurementMethod", lkList, true, 0, 64, [] { return Entries(Setting ? Setting->Method : nullptr); }},
    {"Main", "Delay A ch", lkFixed, true, -65536, 65536},
    {"Main", "Delay B ch", lkFixed, true, -65536, 65536},
    {"ValuesLeft", "Enabled", lkFixed, true, AnyInt, AnyIntMax},
    {"ValuesRight", "Enabled", lkFixed, true, AnyInt, AnyIntMax},
    {"ZRLC", "SweepIndex", lkList, true, 0, 32767, LargestBinCount},
    {"ZRLC", "Start", lkFixed, false, 0, 1e6},
    {"ZRLC", "Stop", lkFixed, false, 0, 1e6},
    {"ZRLC", "SweepRes", lkFixed, true, 1, 65536},
    {"ZRLC", "Auto Bias", lkFixed, true, AnyInt, AnyIntMax},
    {"ZRLC", "Swap", lkFixed, true, AnyInt, AnyIntMax},
    {"ZRLC", "LOOPsingen", lkFixed, true, AnyInt, AnyIntMax},
    {"Feature", "Output level", lkFixed, true, 0, 100},
    {"ZRLC", "Type", lkFixed, true, 0, 64},
    {"ZRLC", "CA", lkFixed, true, 0, 64},
    {"ZRLC", "easy", lkFixed, true, AnyInt, AnyIntMax},
    {"MCM", "Level A", lkFixed, false, 0, 1e10},
    {"MCM", "Level B", lkFixed, false, 0, 1e10},
    {"MCM", "Freq A", lkFixed, false, 0, 1e6},
    {"MCM", "Freq B", lkFixed, false, 0, 1e6},
    {"MCM", "Phase", lkFixed, false, -360, 360},
    {"MCM", "WaveFormA", lkList, true, 0, 64, [] { return Entries(Setting ? Setting->TypeMCL : nullptr); }},
    {"MCM", "WaveFormB", lkList, true, 0, 64, [] { return Entries(Setting ? Setting->TypeMCR : nullptr); }},
    {"MCM", "Quantization", lkFixed, false, 0, 2 * LargestSample + 1},
    {"MCM", "Jitter", lkFixed, false, 0, 100},
    {"MCM", "Offset", lkFixed, false, 0, 100},
    {"MCM", "Gain", lkFixed, false, 0, 100},
    {"MCM", "Noise", lkFixed, false, 0, 64},
    {"MCM", "Integral", lkFixed, false, 0, 32},
    {"MCM", "Differential", lkFixed, false, 0, 32},
    {"MCM", "Coverage", lkFixed, false, 1, 5},
    {"MCM", "OnMean", lkFixed, true, AnyInt, AnyIntMax},
    {"MCM", "MeanWhite", lkFixed, false, -1e10, 1e10},
    {"MCM", "MeanWhiteR", lkFixed, false, -1e10, 1e10},
    {"MCM", "StdDevWhite", lkFixed, false, 0, 1e10},
    {"MCM", "StdDevWhiteR", lkFixed, false, 0, 1e10},
    {"UC", "Coverage", lkFixed, false, 1, 5},
    {"UC", "NumInt", lkFixed, false, 1, 10000},
    {"UC", "Min", lkFixed, false, -LargestSample - 1, LargestSample},
    {"UC", "Max", lkFixed, false, -LargestSample - 1, LargestSample},
    {"UC", "NumPointRefresh", lkFixed, false, 1, 10000},
    {"UC", "Auto", lkFixed, true, AnyInt, AnyIntMax},
    // "DC" and the bins: the record keeps it while the list fills later.
    {"UC", "Arm", lkList, true, 0, 32768, [] {
         // The list has one entry more than there are bins: 32768 bins make 32769 entries, so the
         // highest index is 32768, as in the table's own range.
         const int bins = LargestBinCount();
         // An unknown bin count must stay 0 and not become 1. A count of 1 would make the range 0
         // to 0 and push every saved choice to the first entry, while 0 lets the table's range
         // serve.
         return bins > 0 ? bins + 1 : 0;
     }},
    {"ZRLC", "Avg", lkFixed, true, 1, 1000},
    {"Viewer", "Manual", lkFixed, true, AnyInt, AnyIntMax},
};

namespace {

// A section and its key, matched without case as SameText does.
using TKeyName = std::pair<std::string_view, std::string_view>;

// Must agree with TKeyNameEqual: two names that compare equal there have to hash alike here, or a
// lookup with other capitals would miss its entry. Change the two together.
struct TKeyNameHash {
    std::size_t operator()(const TKeyName& name) const
    {
        // The factor makes the order of the two parts count. A plain exclusive-or of the hashes
        // would give 0 for each pair with equal parts, such as "Phase" in section "Phase".
        return TTextHash()(name.first) * 31 + TTextHash()(name.second);
    }
};

// Both parts have to match because key names repeat between sections: "Phase" stands under
// Generator, Phase and MCM, and "Start" under Phase, THD and ZRLC, each with a range of its own.
struct TKeyNameEqual {
    bool operator()(const TKeyName& a, const TKeyName& b) const
    {
        return TTextEqual()(a.first, b.first) && TTextEqual()(a.second, b.second);
    }
};

// Every read of the file looks up its key's limit and default: by hash and
// without a copy of the names, so that a start reading each of the keys
// costs no more than one pass over the tables. The names are the tables'
// own texts, which live as long as the program.
struct TLimitIndex {
    // Points into ConfigLimits and owns nothing. The vector is const, so its elements do not move
    // and the pointers stay good.
    std::unordered_map<TKeyName, const TConfigLimit*, TKeyNameHash, TKeyNameEqual> Limits;
    // Holds just the keys whose default is not null. A key absent here has a default that cannot
    // be quoted in a report.
    std::unordered_map<TKeyName, const char*, TKeyNameHash, TKeyNameEqual> Defaults;
};

// Built on the first call and kept from then on. ConfigLimits is a vector filled during program
// start, so this must not be called from the initialiser of another static object, where the table
// might still be empty and the index would stay empty for good.
const TLimitIndex& LimitIndex()
{
    // The lambda runs once, even when several threads make the first call together, because the
    // language guards the initialisation of a local static.
    static const TLimitIndex index = [] {
        TLimitIndex built;
        // The loop variable has to be a reference: its address is stored, and the address of a
        // copy would dangle after each turn.
        for (const TConfigLimit& limit : ConfigLimits)
            built.Limits.emplace(TKeyName(limit.Section, limit.Key), &limit);  // the first entry wins
        // ConfigKeys can name a section again further down. Entries with a null default are passed
        // over, so a later one does not wipe out a default found earlier.
        for (const TConfigKey& k : ConfigKeys)
            if (k.Default)
                built.Defaults[TKeyName(k.Section, k.Key)] = k.Default;  // the last entry wins
        return built;
    }();
    return index;
}

}  // namespace

// Gives the limit of a key, or null when the table has none. The pointer leads into the table
// itself, so the caller does not free it and may keep it.
const TConfigLimit* FindConfigLimit(const String& section, const String& key)
{
    const TLimitIndex& index = LimitIndex();
    // The pair merely views the two strings. That is enough for a lookup, as nothing of it is kept
    // afterwards.
    const auto it = index.Limits.find(TKeyName(section, key));
    return it == index.Limits.end() ? nullptr : it->second;
}

// Works out the range in force now. Lists fill and screens change while the program runs, so the
// result should be asked for at each check and not stored. The lower end does not exceed the upper
// one for the table's entries, which std::clamp in CheckConfigValue relies on.
TConfigRange RangeOf(const TConfigLimit& limit)
{
    // Fetched for every kind of limit, although just the four screen kinds use it.
    const TWorkArea area = ScreenWorkArea();
    // Without a usable screen the fixed numbers below serve. Using an empty area would shrink the
    // ranges to a single point and move every saved window there.
    const bool screen = area.Width > 0 && area.Height > 0;
    switch (limit.Kind) {
    case lkScreenX:
        // Places up to a full screen width left of the area pass. With Left 60 and Width 1860 the
        // range is -1800 to 1920. This bounds the number and does not bring the window into view,
        // which is the part of FitIntoWorkArea.
        return screen ? TConfigRange{double(area.Left - area.Width), double(area.Left + area.Width)}
                      : TConfigRange{-16384, 16384};
    // The same rule downwards: with Top 30 and Height 1050 the range is -1020 to 1080.
    case lkScreenY:
        return screen ? TConfigRange{double(area.Top - area.Height), double(area.Top + area.Height)}
                      : TConfigRange{-16384, 16384};
    // A negative width becomes 0, which FitIntoWorkArea takes as "keep the current size". The
    // window's own minimum is not looked at here.
    case lkScreenWidth: return {0, screen ? double(area.Width) : 4096.0};
    case lkScreenHeight: return {0, screen ? double(area.Height) : 4096.0};
    case lkList:
        // Indexes count from 0, so a list of 5 entries allows 0 to 4 and a saved -1 becomes 0. A
        // filled list overrides the table's bounds altogether. A missing callback counts like an
        // empty list.
        if (const int count = limit.ListCount ? limit.ListCount() : 0; count > 0)
            return {0, double(count - 1)};
        // An empty or absent list ends up at the return below with the bounds from the table.
        break;
    case lkFixed: break;
    }
    // Reached for fixed limits and for lists without entries. The screen kinds have returned by
    // now, so the 0, 0 in their table rows is not used as a range.
    return {limit.Min, limit.Max};
}

namespace {

// Tells the window places and sizes apart, whose correction CheckConfigValue makes without listing
// it. A new screen kind has to be added here as well as in RangeOf.
bool OnScreen(const TConfigLimit& limit)
{
    return limit.Kind == lkScreenX || limit.Kind == lkScreenY || limit.Kind == lkScreenWidth ||
           limit.Kind == lkScreenHeight;
}

// Turns a fitted number back into text the next reader can parse. Integers must come out without a
// decimal part, and the others use the same FileFormatSettings as the parsing, so the decimal
// separator agrees. The cast cannot overflow for an integer entry, as its bounds fit in 32 bits.
String Shown(double value, bool integer)
{
    return integer ? IntToStr(static_cast<std::int32_t>(value)) : FloatToStr(value, FileFormatSettings);
}

}  // namespace

// Has three outcomes. A key without a limit, or a number in range, gives true with the text
// untouched. A number out of range gives true with value rewritten to the nearest bound. Text that
// is no number gives false with value untouched, and the caller has to use its default.
// corrections may be null when no report is wanted.
bool CheckConfigValue(const String& section, const String& key, String& value,
                      std::vector<TConfigCorrection>* corrections)
{
    const TLimitIndex& index = LimitIndex();
    // Views section and key without copying them. It serves the limit lookup here and the default
    // lookup in fallback, both within this call.
    const TKeyName name(section, key);
    const auto found = index.Limits.find(name);
    // A key without an entry passes whatever its text is, which is how text values get through the
    // filter.
    if (found == index.Limits.end())
        return true;
    const TConfigLimit* limit = found->second;
    // Builds the wording for the report, for example "0 (the default)". The index holds no null
    // defaults, so the String is not made from a null pointer. This does not set value.
    auto fallback = [&] {
        const auto d = index.Defaults.find(name);
        return d == index.Defaults.end() ? String("the default") : String(d->second) + " (the default)";
    };
    // Takes value by reference as the text that was read, so it has to run before value is
    // overwritten.
    auto note = [&](const String& used) {
        if (corrections)
            corrections->push_back({section, key, value, used});
    };
    double number = 0;
    // Integer entries go through the integer parser, so "2.5" is refused and leads to the default.
    // It is not rounded.
    if (limit->Integer) {
        int parsed = 0;
        if (!TryStrToInt(value, parsed)) {
            note(fallback());
            return false;
        }
        // Exact, since a double holds every 32-bit integer. From here both kinds share one path.
        number = parsed;
    } else if (!TryStrToFloat(value, number, FileFormatSettings) || !std::isfinite(number)) {
        // Infinity and not-a-number end here too. Not-a-number would slip through the clamp,
        // because its comparisons with the bounds are false, and would be written back as the
        // value.
        note(fallback());
        return false;
    }
    // Asked for after the parsing, so text that is refused does not cost a look at the screen or
    // at a list.
    const TConfigRange range = RangeOf(*limit);
    // For example [System] DIVX allows 1 to 100: a 250 in the file becomes 100, and a 0 becomes 1.
    const double used = std::clamp(number, range.Min, range.Max);
    // The exact comparison is right here: the clamp hands back the same number when it is in
    // range. Text in range therefore keeps its own spelling, say "5.0", and is not reformatted.
    if (used != number) {
        const String text = Shown(used, limit->Integer);
        // A window's place or size beyond this screen is no fault of the
        // file (it was saved on a larger one): fitted without a word.
        if (!OnScreen(*limit))
            note(text);
        // Comes after the note, which still needs the text as read. The caller's string changes
        // here, so the reader parses the fitted number.
        value = text;
    }
    return true;
}

namespace {

// The one list that the read filter and LimitedThdStep add to and TakeConfigCorrections empties.
// Living in a function, it exists by the first use. It has no lock, so reading and taking belong
// on the same thread.
std::vector<TConfigCorrection>& Collected()
{
    static std::vector<TConfigCorrection> list;
    return list;
}

}  // namespace

// Puts the check between the file and its readers. It has to be called on each TIniFile before the
// reads that should be limited. The filter captures nothing, so it does not depend on the caller's
// variables staying alive.
void LimitConfigReads(TIniFile& ini)
{
    ini.SetReadFilter([](const String& section, const String& key, String& value) {
        // Gathered apart from the shared list first, so that the search for an earlier entry comes
        // before the adding.
        std::vector<TConfigCorrection> found;
        // The answer is settled here. Whether the correction is already listed affects the report
        // alone, so a second read of a key is still corrected.
        const bool accepted = CheckConfigValue(section, key, value, &found);
        // Both reads at start see some keys: list each once.
        for (const TConfigCorrection& c : found) {
            std::vector<TConfigCorrection>& list = Collected();
            // Looks at section and key but not at the text, so the entry from the first read
            // stays. Capitals are ignored as in the index, so "[main] state" and "[Main] State"
            // count as one.
            const bool known = std::any_of(list.begin(), list.end(), [&c](const TConfigCorrection& o) {
                return SameText(o.Section, c.Section) && SameText(o.Key, c.Key);
            });
            if (!known)
                list.push_back(c);
        }
        return accepted;
    });
}

// Hands the list over and leaves it empty, so a second call without new reads gives nothing. Call
// it once the reads and LimitedThdStep are done. Entries left behind would show up in the report
// on the next file and keep that file's corrections of the same keys out of it.
std::vector<TConfigCorrection> TakeConfigCorrections()
{
    std::vector<TConfigCorrection> taken;
    // Swapping with an empty vector moves the entries out without copying them and clears the
    // shared list in the same step.
    taken.swap(Collected());
    return taken;
}

// Makes the text of the report and changes nothing. With no corrections it would still give the
// opening and closing sentences, so the caller should check for an empty list first.
String ConfigCorrectionsText(const String& fileName, const std::vector<TConfigCorrection>& corrections)
{
    String text = "Some values in \"" + fileName +
                  "\" cannot be used as they are; the program uses these instead:\n\n";
    // Caps the lines so that a badly damaged file does not make a message taller than it can be
    // read. The type is spelled out because std::min needs both arguments to have one type.
    const std::size_t listed = std::min<std::size_t>(corrections.size(), MaxListedCorrections);
    for (std::size_t i = 0; i < listed; ++i) {
        const TConfigCorrection& c = corrections[i];
        // A copy, because the shortening below must not touch the entry itself.
        String read = c.Read;
        // Refused text can have any length. Up to 40 characters are shown whole; 41 or more are
        // cut to 40 with "..." behind them.
        if (read.size() > 40)
            read = read.substr(0, 40) + "...";
        // A line reads, for example, "[System] DIVX = 250  ->  100".
        text += "[" + c.Section + "] " + c.Key + " = " + read + "  ->  " + c.Used + "\n";
    }
    // The subtraction is of unsigned numbers and cannot wrap, since listed is at most the size.
    // Three entries beyond the cap give "... and 3 more."
    if (corrections.size() > listed)
        text += "... and " + IntToStr(static_cast<int>(corrections.size() - listed)) + " more.\n";
    text += "\nThe file is corrected when the configuration is saved.";
    return text;
}

// Widens a THD sweep step that would need too many points between start and stop; any other step
// comes back as given. This depends on three values and the engine's settings together, which the
// check of a single key cannot judge. The engine must already have its rate and transform size, or
// the step passes unexamined.
extended LimitedThdStep(extended start, extended stop, extended step)
{
    const std::int32_t rate = Form1 && Form1->EngineA ? Form1->EngineA->SampleRate : 0;
    const std::int32_t size = Form1 && Form1->EngineA ? Form1->EngineA->FftSize : 0;
    // Both are divisors below, so nought for either, or a missing engine, has to leave here.
    if (rate <= 0 || size <= 0)
        return step;
    // The sweep's bins as the THD page counts them: at most a quarter of
    // the rate, a step of at least one bin, and 200 harmonics at most.
    const double limit = rate / 4;
    // Frequency to whole bin, cut off downwards and capped. At a rate of 48000 and a size of
    // 65536, 20 Hz is 27.3 and gives 27, and 5000 Hz is 6826.7 and gives 6826.
    auto bin = [&](extended f) {
        return std::min<double>(double(TruncSat<std::int64_t>(double(size) * double(f) / rate)), limit);
    };
    // In that example 6826 - 27 = 6799 bins. A stop at or below the start gives nought or less, so
    // the test below returns the step unchanged.
    const double span = bin(stop) - bin(start);
    // The smallest step in whole bins that keeps the count within bounds, rounded up because
    // rounding down would exceed it. With a maximum of 200 harmonics, 6799 / 195 is 34.9, so 35
    // bins are needed.
    const double needed = std::ceil(span / (MaxThdHarmonics - 5));
    // A step below one bin, nought included, counts as one, as in the sweep. A step of 10 Hz is 13
    // bins in the example, less than 35, so it is replaced.
    if (std::max(bin(step), 1.0) >= needed)
        return step;
    // Half a bin more, so that the truncation to bins gives `needed`.
    const extended used = (needed + 0.5) * rate / size;
    // The step as given, kept for the report in the file's number format.
    const String read = FloatToStr(step, FileFormatSettings);
    std::vector<TConfigCorrection>& list = Collected();
    // The report shows two decimals while the caller gets the full value: 35.5 * 48000 / 65536 =
    // 26.00098 Hz is listed as "26.00". Cut back to bins it gives the 35 that were needed.
    list.push_back({"THD", "Step", read, FloatToStrF(used, ffFixed, 15, 2, FileFormatSettings)});
    return used;
}
