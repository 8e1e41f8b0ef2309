/*
 * Holds the generator's one settings record and the code that fills, saves and interprets it.
 * Loading first sets the defaults, then reads each key with the field's present value as fallback.
 * Saving is split into parts that write to the same section. Two list lookups turn indexes into
 * buffer lengths and counts. Frequency changes pass between threads through an atomic flag for
 * each channel: the writer stores both frequencies, then raises the flag; the reader tests the
 * flag before using them and lowers it when the cross-fade is done.
 */
#include "generator/GenData.h"

#include "vcl/IniFiles.h"
#include "vcl/Math.h"

#include <algorithm>

TGENDATA DatiGeneratore;

// Loading and the save functions share this name, so a change makes existing files read as if
// every key were missing. The extern in the header gives the constant external linkage.
const char* const GeneratorSection = "Generator";

namespace {

// Frames of the buffer-length list's entries "64" .. "65536" (sic "32767").
constexpr int bufferLengths[BufferLengthEntries] = {64,   128,  256,   512,   1024, 2048,
                                                     4096, 8192, 16384, 32767, 65536};

// Defaults of the keyed fields.
constexpr int DefaultLevel = 10000;
constexpr extended DefaultFrequency = 1000;
// An index into bufferLengths, and also the entry BufferLengthForIndex falls back on, so it must
// stay below BufferLengthEntries.
constexpr int DefaultBuff = 5;  // "2048"
constexpr int DefaultNumOfBuff = 7;
constexpr int DefaultFreqCampGen = 40960;
constexpr int DefaultFreqCamp = 4;
constexpr int DefaultBitPerS = 16;
constexpr extended DefaultFromFreq = 1;
constexpr extended DefaultToFreq = 20000;
constexpr extended DefaultTimeToSweep = 10;
constexpr const char* DefaultCustomFunction = "\\KL\\Example.fun";
constexpr int DefaultPulseWidth = 500;
constexpr int DefaultPulseRepetition = 500;
constexpr int DefaultPulseNumber = 1000;
constexpr int DefaultTypeOfRepetition = 1;  // endless
constexpr int DefaultActiveSheet = 1;       // "Main"
constexpr extended DefaultTHDlev = 100;

// Returns a reference because callers load and store on the record's own flag; an atomic cannot be
// copied. FrequencyChangePending repeats the choice since its record is const.
std::atomic<bool>& changedFlag(TGENDATA& data, GeneratorChannel channel)
{
    return channel == GeneratorChannel::A ? data.FreqChangedA : data.FreqChangedB;
}

}  // namespace

// Leaves BuffSamples, the output format flags, the old frequencies, the change flags and
// NoiseHalfWidth as they are. A pending frequency change is therefore not cancelled, although
// FreqA and FreqB are overwritten.
void SetGeneratorDefaults(TGENDATA& data)
{
    data.WaveFunctL = WaveSine;
    data.WaveFunctR = WaveSine;
    data.Phase = 0;
    data.Left = true;
    data.Right = true;
    data.StayOnTop = true;
    data.Level = DefaultLevel;
    data.LevelL = DefaultLevel;
    data.LevelR = DefaultLevel;
    data.FreqA = DefaultFrequency;
    data.FreqB = DefaultFrequency;
    data.Syncro = false;
    data.PositionY = 0;
    data.PositionX = 0;
    data.TypeOfPos = PlaceOnMainFormCentre;
    data.Buff = DefaultBuff;
    data.NumOfBuff = DefaultNumOfBuff;
    data.FreqCampGen = DefaultFreqCampGen;
    data.FreqCamp = DefaultFreqCamp;
    data.BitPerS = DefaultBitPerS;
    data.FromFreq = DefaultFromFreq;
    data.ToFreq = DefaultToFreq;
    data.TimeToSweep = DefaultTimeToSweep;
    data.Direction = false;
    data.CustomFunction = DefaultCustomFunction;
    data.SameAs = true;
    data.PulseWidth = DefaultPulseWidth;
    data.PulseRepetition = DefaultPulseRepetition;
    data.PulseNumber = DefaultPulseNumber;
    data.TypeOfRepetition = DefaultTypeOfRepetition;
    data.BreakPointTriangleL = 0;
    data.BreakPointTriangleR = 0;
    data.ActiveSheet = DefaultActiveSheet;
    data.Loop = false;
    data.Mean = 0;
    data.StdDev = 0;
    data.Distribution = 0;
    data.THDlev = DefaultTHDlev;
}

int OutputBufferCount(const TGENDATA& data)
{
    // Uses the index itself as the count: the default 7 gives 7 buffers, although
    // BufferCountForIndex(7) gives 8. The lower bound covers index 0 and negative values from a
    // file.
    return std::max(1, data.NumOfBuff);
}

int BufferCountForIndex(int index)
{
    if (index < 0 || index >= BufferCountEntries)
        return 1;
    // Index 0 .. 9 gives 1 .. 10, index 10 gives 16 and index 11 gives 32.
    return index < 10 ? index + 1 : (index == 10 ? 16 : 32);
}

int BufferLengthForIndex(int index)
{
    // The check guards the array access, since Buff is loaded from the file without a range test.
    // Index -1 or 11 gives 2048.
    if (index < 0 || index >= BufferLengthEntries)
        return bufferLengths[DefaultBuff];
    return bufferLengths[index];
}

// ---------------------------------------------------------- frequency hand-over

void BeginFrequencyChange(TGENDATA& data, GeneratorChannel channel, extended frequency,
                          PendingChange rule)
{
    std::atomic<bool>& changed = changedFlag(data, channel);
    extended& current = channel == GeneratorChannel::A ? data.FreqA : data.FreqB;
    extended& old = channel == GeneratorChannel::A ? data.OldFreqA : data.OldFreqB;
    // The old frequency must be saved before current is overwritten. With 1000 playing, KeepStart
    // changes to 1100 and then 1200 while the flag is still up leave old at 1000; with Restart the
    // second change would make it 1100.
    if (rule == PendingChange::Restart || !changed.load(std::memory_order_acquire))
        old = current;
    current = frequency;
    // Release: the synthesis that sees the flag also sees both frequencies.
    changed.store(true, std::memory_order_release);
}

bool FrequencyChangePending(const TGENDATA& data, GeneratorChannel channel)
{
    const std::atomic<bool>& changed =
        channel == GeneratorChannel::A ? data.FreqChangedA : data.FreqChangedB;
    // Acquire pairs with the release store in BeginFrequencyChange, so once this returns true the
    // frequencies written before the flag are visible to this thread.
    return changed.load(std::memory_order_acquire);
}

void EndFrequencyChange(TGENDATA& data, GeneratorChannel channel)
{
    // With the flag down, the next KeepStart change again takes the then current frequency as its
    // start.
    changedFlag(data, channel).store(false, std::memory_order_release);
}

// ---------------------------------------------------------- configuration file

void LoadGeneratorSettings(TIniFile& ini, TGENDATA& data)
{
    // Start from the defaults so that every missing key takes its own.
    TGENDATA& d = data;
    SetGeneratorDefaults(d);
    const String s = GeneratorSection;
    d.WaveFunctL = ini.ReadInteger(s, "WaveFunctL", d.WaveFunctL);
    d.WaveFunctR = ini.ReadInteger(s, "WaveFunctR", d.WaveFunctR);
    d.Phase = static_cast<float>(ini.ReadFloat(s, "Phase", d.Phase));
    d.Left = ini.ReadBool(s, "Left", d.Left);
    d.Right = ini.ReadBool(s, "Right", d.Right);
    d.StayOnTop = ini.ReadBool(s, "StayOnTop", d.StayOnTop);
    d.Level = ini.ReadInteger(s, "Level", d.Level);
    d.LevelL = ini.ReadInteger(s, "LevelL", d.LevelL);
    d.LevelR = ini.ReadInteger(s, "LevelR", d.LevelR);
    // Frequencies go through the file as double, so at most that precision survives a save and
    // load.
    d.FreqA = ini.ReadFloat(s, "FreqA", static_cast<double>(d.FreqA));
    d.FreqB = ini.ReadFloat(s, "FreqB", static_cast<double>(d.FreqB));
    d.Syncro = ini.ReadBool(s, "Syncro", d.Syncro);
    // Indexes are kept as read. A Buff outside the list is dealt with in BufferLengthForIndex, and
    // a NumOfBuff below one in OutputBufferCount.
    d.Buff = ini.ReadInteger(s, "Buff", d.Buff);
    d.NumOfBuff = ini.ReadInteger(s, "NumOfBuff", d.NumOfBuff);
    d.FreqCamp = ini.ReadInteger(s, "FreqCamp", d.FreqCamp);
    d.FreqCampGen = ini.ReadInteger(s, "FreqCampGen", d.FreqCampGen);
    d.BitPerS = ini.ReadInteger(s, "BitPerS", d.BitPerS);
    d.FromFreq = ini.ReadFloat(s, "FromFreq", static_cast<double>(d.FromFreq));
    d.ToFreq = ini.ReadFloat(s, "ToFreq", static_cast<double>(d.ToFreq));
    // The sweep lasts a whole number of seconds.
    d.TimeToSweep = TruncSat<std::int32_t>(
        ini.ReadFloat(s, "TimeToSweep", static_cast<double>(d.TimeToSweep)));
    d.Direction = ini.ReadBool(s, "Direction", d.Direction);
    d.CustomFunction = ini.ReadString(s, "CustomFunction", d.CustomFunction);
    d.PositionY = ini.ReadInteger(s, "PositionY", d.PositionY);
    d.PositionX = ini.ReadInteger(s, "PositionX", d.PositionX);
    // A placement kind is held in one byte: only the low 8 bits count.
    d.TypeOfPos = static_cast<std::uint8_t>(
        static_cast<unsigned>(ini.ReadInteger(s, "TypeOfPos", d.TypeOfPos)) & 0xFFu);
    d.SameAs = ini.ReadBool(s, "SameAs", d.SameAs);
    d.BreakPointTriangleL =
        ini.ReadFloat(s, "BreakPointTriangleL", static_cast<double>(d.BreakPointTriangleL));
    d.BreakPointTriangleR =
        ini.ReadFloat(s, "BreakPointTriangleR", static_cast<double>(d.BreakPointTriangleR));
    d.ActiveSheet = ini.ReadInteger(s, "ActiveSheet", d.ActiveSheet);
    d.PulseWidth = ini.ReadInteger(s, "PulseWidth", d.PulseWidth);
    d.PulseRepetition = ini.ReadInteger(s, "PulseRepetition", d.PulseRepetition);
    d.PulseNumber = ini.ReadInteger(s, "PulseNumber", d.PulseNumber);
    d.TypeOfRepetition = ini.ReadInteger(s, "TypeOfRepetition", d.TypeOfRepetition);
    d.Loop = ini.ReadBool(s, "Loop", d.Loop);
    // NoiseHalfWidth has no key and is not recomputed here, so it does not follow a newly loaded
    // StdDev by itself.
    d.Mean = ini.ReadFloat(s, "Mean", static_cast<double>(d.Mean));
    d.StdDev = ini.ReadFloat(s, "StdDev", static_cast<double>(d.StdDev));
    d.Distribution = ini.ReadInteger(s, "Distribution", d.Distribution);
    d.THDlev = ini.ReadFloat(s, "THDlev", static_cast<double>(d.THDlev));
}

void SaveGeneratorSettings(TIniFile& ini, const TGENDATA& d)
{
    SaveGeneratorWaveSettings(ini, d);
    SaveGeneratorOutputSettings(ini, d);
}

void SaveGeneratorWaveSettings(TIniFile& ini, const TGENDATA& d)
{
    // Each key must be spelled as in LoadGeneratorSettings: a differing name raises no error
    // there, and the field would just take its default on the next load.
    const String s = GeneratorSection;
    ini.WriteInteger(s, "WaveFunctL", d.WaveFunctL);
    ini.WriteInteger(s, "WaveFunctR", d.WaveFunctR);
    ini.WriteFloat(s, "Phase", d.Phase);
    ini.WriteBool(s, "Left", d.Left);
    ini.WriteBool(s, "Right", d.Right);
    ini.WriteBool(s, "StayOnTop", d.StayOnTop);
    ini.WriteInteger(s, "Level", d.Level);
    ini.WriteInteger(s, "LevelL", d.LevelL);
    ini.WriteInteger(s, "LevelR", d.LevelR);
    ini.WriteFloat(s, "FreqA", static_cast<double>(d.FreqA));
    ini.WriteFloat(s, "FreqB", static_cast<double>(d.FreqB));
    ini.WriteBool(s, "Syncro", d.Syncro);
    ini.WriteInteger(s, "PositionY", d.PositionY);
    ini.WriteInteger(s, "PositionX", d.PositionX);
    // Held in one byte, so the number written is 0 .. 255 and passes the 8-bit mask on loading
    // unchanged.
    ini.WriteInteger(s, "TypeOfPos", d.TypeOfPos);
}

void SaveGeneratorOutputSettings(TIniFile& ini, const TGENDATA& d)
{
    const String s = GeneratorSection;
    // Only the index is saved; BuffSamples has no key and LoadGeneratorSettings does not set it,
    // so it has to be derived from the index after a load.
    ini.WriteInteger(s, "Buff", d.Buff);
    ini.WriteInteger(s, "NumOfBuff", d.NumOfBuff);
    ini.WriteInteger(s, "FreqCamp", d.FreqCamp);
    ini.WriteInteger(s, "FreqCampGen", d.FreqCampGen);
    ini.WriteInteger(s, "BitPerS", d.BitPerS);
    ini.WriteFloat(s, "FromFreq", static_cast<double>(d.FromFreq));
    ini.WriteFloat(s, "ToFreq", static_cast<double>(d.ToFreq));
    ini.WriteFloat(s, "TimeToSweep", static_cast<double>(d.TimeToSweep));
    ini.WriteBool(s, "Direction", d.Direction);
    ini.WriteString(s, "CustomFunction", d.CustomFunction);
    ini.WriteFloat(s, "BreakPointTriangleL", static_cast<double>(d.BreakPointTriangleL));
    ini.WriteFloat(s, "BreakPointTriangleR", static_cast<double>(d.BreakPointTriangleR));
    ini.WriteInteger(s, "ActiveSheet", d.ActiveSheet);
    ini.WriteInteger(s, "PulseWidth", d.PulseWidth);
    ini.WriteInteger(s, "PulseRepetition", d.PulseRepetition);
    ini.WriteInteger(s, "PulseNumber", d.PulseNumber);
    ini.WriteInteger(s, "TypeOfRepetition", d.TypeOfRepetition);
    ini.WriteBool(s, "Loop", d.Loop);
}

void SaveGeneratorNoiseSettings(TIniFile& ini, const TGENDATA& d)
{
    // LoadGeneratorSettings reads these four keys with all the others, but SaveGeneratorSettings
    // does not write them; a full save needs this call as well.
    const String s = GeneratorSection;
    ini.WriteFloat(s, "Mean", static_cast<double>(d.Mean));
    ini.WriteFloat(s, "StdDev", static_cast<double>(d.StdDev));
    ini.WriteInteger(s, "Distribution", d.Distribution);
    ini.WriteFloat(s, "THDlev", static_cast<double>(d.THDlev));
}
