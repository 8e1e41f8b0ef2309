/*
 * Checks how the generator's settings travel between TGENDATA and the [Generator] section of an
 * INI file, and two pieces of logic that work on the loaded values. FillNonDefault and
 * ExpectDefaults are the two ends of the settings tests: one moves the fields away from their
 * defaults, the other shows that loading or resetting brought them back. The save test sends the
 * filled structure through the file and compares field by field. The remaining tests need no file:
 * they step through the start, target and pending flag of a frequency change, and turn list
 * indexes into buffer lengths and counts.
 */
#include "generator/GenData.h"

#include "vcl/IniFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

// A configuration file in a fresh temporary folder, removed afterwards.
class ConfigFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Two random numbers make the folder name new for each test, so runs at the same time do
        // not share a file.
        std::random_device seed;
        folder = std::filesystem::temp_directory_path() /
                 ("korvelle-gendata-" + std::to_string(seed()) + "-" + std::to_string(seed()));
        std::filesystem::create_directories(folder);
        path = (folder / "Korvelle.INI").string();
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    void WriteFile(const std::string& text)
    {
        // The stream closes with this statement, so a TIniFile opened afterwards finds the
        // complete text.
        std::ofstream(path) << text;
    }

    std::filesystem::path folder;
    // Only a path: the file does not exist until WriteFile or a save creates it.
    std::string path;
};

// Used for both the loader's fallbacks and SetGeneratorDefaults, so a default changed in one place
// only fails here.
void ExpectDefaults(const TGENDATA& d)
{
    EXPECT_EQ(d.WaveFunctL, WaveSine);
    EXPECT_EQ(d.WaveFunctR, WaveSine);
    EXPECT_EQ(d.Phase, 0);
    EXPECT_TRUE(d.Left);
    EXPECT_TRUE(d.Right);
    EXPECT_TRUE(d.StayOnTop);
    EXPECT_EQ(d.Level, 10000);
    EXPECT_EQ(d.LevelL, 10000);
    EXPECT_EQ(d.LevelR, 10000);
    EXPECT_EQ(d.FreqA, 1000);
    EXPECT_EQ(d.FreqB, 1000);
    EXPECT_FALSE(d.Syncro);
    EXPECT_EQ(d.PositionY, 0);
    EXPECT_EQ(d.PositionX, 0);
    EXPECT_EQ(d.TypeOfPos, PlaceOnMainFormCentre);
    // Buff is an index into the list of lengths, not a length: entry 5 stands for 2048.
    EXPECT_EQ(d.Buff, 5);
    EXPECT_EQ(BufferLengthForIndex(d.Buff), 2048);
    EXPECT_EQ(d.NumOfBuff, 7);
    EXPECT_EQ(d.FreqCampGen, 40960);
    EXPECT_EQ(d.FreqCamp, 4);
    EXPECT_EQ(d.BitPerS, 16);
    EXPECT_EQ(d.FromFreq, 1);
    EXPECT_EQ(d.ToFreq, 20000);
    EXPECT_EQ(d.TimeToSweep, 10);
    EXPECT_FALSE(d.Direction);
    EXPECT_EQ(d.CustomFunction, "\\KL\\Example.fun");
    EXPECT_TRUE(d.SameAs);
    EXPECT_EQ(d.PulseWidth, 500);
    EXPECT_EQ(d.PulseRepetition, 500);
    EXPECT_EQ(d.PulseNumber, 1000);
    EXPECT_EQ(d.TypeOfRepetition, 1);
    EXPECT_EQ(d.BreakPointTriangleL, 0);
    EXPECT_EQ(d.BreakPointTriangleR, 0);
    EXPECT_EQ(d.ActiveSheet, 1);
    EXPECT_FALSE(d.Loop);
    EXPECT_EQ(d.Mean, 0);
    EXPECT_EQ(d.StdDev, 0);
    EXPECT_EQ(d.Distribution, 0);
    EXPECT_EQ(d.THDlev, 100);
}

// Every keyed field away from its default.
void FillNonDefault(TGENDATA& d)
{
    d.WaveFunctL = WaveTriangle;
    d.WaveFunctR = WaveDisabled;
    d.Phase = -37.5f;
    d.Left = false;
    d.Right = false;
    d.StayOnTop = false;
    d.Level = 1234;
    d.LevelL = 1234;
    d.LevelR = 32767;
    // Fifteen significant digits with no exact binary form, to show what the trip through text
    // keeps. FreqB's 0.125 is a power of two and must come back exactly.
    d.FreqA = 1234.56789012345L;
    d.FreqB = 0.125L;
    d.Syncro = true;
    d.PositionY = 120;
    // Negative, so the sign has to survive the file as well.
    d.PositionX = -40;
    d.TypeOfPos = 0;
    d.Buff = 9;
    d.NumOfBuff = 0;
    d.FreqCampGen = 96000;
    d.FreqCamp = 8;
    d.BitPerS = 24;
    d.FromFreq = 20;
    d.ToFreq = 2000.5L;
    d.TimeToSweep = 3;
    d.Direction = true;
    // The space inside the path must not cut the value short.
    d.CustomFunction = "/home/user/functions/bell 2.fun";
    d.PulseWidth = 100;
    d.PulseRepetition = 2500;
    d.PulseNumber = 7;
    d.TypeOfRepetition = 2;
    d.BreakPointTriangleL = 0.25L;
    d.BreakPointTriangleR = 0.5L;
    d.ActiveSheet = 6;
    d.Loop = true;
    d.Mean = -12.5L;
    d.StdDev = 300;
    d.Distribution = 1;
    d.THDlev = 70.7L;
}

}  // namespace

TEST_F(ConfigFile, MissingSectionGivesTheDefaults)
{
    // The file exists and can be read but has no [Generator] section, so every value has to come
    // from the loader's fallbacks.
    WriteFile("[Device]\nIn=1\n");
    TGENDATA d;
    // Filled first so that a field the loader skips keeps its odd value and is caught.
    FillNonDefault(d);
    TIniFile ini(path);
    LoadGeneratorSettings(ini, d);
    ExpectDefaults(d);

    TGENDATA reset;
    SetGeneratorDefaults(reset);
    ExpectDefaults(reset);
}

TEST_F(ConfigFile, SavedKeysReadBackUnchanged)
{
    TGENDATA saved;
    FillNonDefault(saved);
    {
        // The inner scope destroys the writing TIniFile before a second one opens the same path,
        // so the values compared below come from the file and not from the object that wrote them.
        TIniFile ini(path);
        // Saving takes two calls, with the noise settings in the second. The key count and
        // positions checked at the end hold for both calls in this order.
        SaveGeneratorSettings(ini, saved);
        SaveGeneratorNoiseSettings(ini, saved);
    }
    TGENDATA d;
    TIniFile ini(path);
    LoadGeneratorSettings(ini, d);
    EXPECT_EQ(d.WaveFunctL, saved.WaveFunctL);
    EXPECT_EQ(d.WaveFunctR, WaveDisabled);  // a disabled channel stays so
    EXPECT_EQ(d.Phase, saved.Phase);
    EXPECT_EQ(d.Left, saved.Left);
    EXPECT_EQ(d.Right, saved.Right);
    EXPECT_EQ(d.StayOnTop, saved.StayOnTop);
    EXPECT_EQ(d.Level, saved.Level);
    EXPECT_EQ(d.LevelL, saved.LevelL);
    EXPECT_EQ(d.LevelR, saved.LevelR);
    // Extended values pass through a double: 15 significant digits survive.
    EXPECT_NEAR(static_cast<double>(d.FreqA), 1234.56789012345, 1e-9);
    // Exact comparison is right here because 0.125 loses nothing as a double or as text.
    EXPECT_EQ(d.FreqB, saved.FreqB);
    EXPECT_EQ(d.Syncro, saved.Syncro);
    EXPECT_EQ(d.PositionY, saved.PositionY);
    EXPECT_EQ(d.PositionX, saved.PositionX);
    EXPECT_EQ(d.TypeOfPos, saved.TypeOfPos);
    EXPECT_EQ(d.Buff, saved.Buff);
    EXPECT_EQ(d.NumOfBuff, saved.NumOfBuff);
    EXPECT_EQ(d.FreqCampGen, saved.FreqCampGen);
    EXPECT_EQ(d.FreqCamp, saved.FreqCamp);
    EXPECT_EQ(d.BitPerS, saved.BitPerS);
    EXPECT_EQ(d.FromFreq, saved.FromFreq);
    EXPECT_EQ(d.ToFreq, saved.ToFreq);
    EXPECT_EQ(d.TimeToSweep, saved.TimeToSweep);
    EXPECT_EQ(d.Direction, saved.Direction);
    EXPECT_EQ(d.CustomFunction, saved.CustomFunction);
    EXPECT_EQ(d.PulseWidth, saved.PulseWidth);
    EXPECT_EQ(d.PulseRepetition, saved.PulseRepetition);
    EXPECT_EQ(d.PulseNumber, saved.PulseNumber);
    EXPECT_EQ(d.TypeOfRepetition, saved.TypeOfRepetition);
    EXPECT_EQ(d.BreakPointTriangleL, saved.BreakPointTriangleL);
    EXPECT_EQ(d.BreakPointTriangleR, saved.BreakPointTriangleR);
    EXPECT_EQ(d.ActiveSheet, saved.ActiveSheet);
    EXPECT_EQ(d.Loop, saved.Loop);
    EXPECT_EQ(d.Mean, saved.Mean);
    EXPECT_EQ(d.StdDev, saved.StdDev);
    EXPECT_EQ(d.Distribution, saved.Distribution);
    // 70.7 as an extended value differs slightly from the double that was stored, hence a
    // tolerance.
    EXPECT_NEAR(static_cast<double>(d.THDlev), 70.7, 1e-12);

    // The writer leaves SameAs out; the keys follow the file's order.
    EXPECT_FALSE(ini.ValueExists("Generator", "SameAs"));
    const std::vector<String> keys = ini.ReadSection("Generator");
    // One key for each of the 37 fields set in FillNonDefault. A new key changes this count, and
    // one inserted in the middle also shifts the positions below.
    ASSERT_EQ(keys.size(), 37u);
    EXPECT_EQ(keys.front(), "WaveFunctL");
    EXPECT_EQ(keys[12], "PositionY");
    EXPECT_EQ(keys[32], "Loop");
    EXPECT_EQ(keys.back(), "THDlev");
}

TEST_F(ConfigFile, ValuesTheReaderAdjusts)
{
    // Each line holds a value that the loader converts, cuts or rejects; none of them stops the
    // loading.
    WriteFile("[Generator]\n"
              "TimeToSweep=12.9\n"
              "TypeOfPos=262\n"  // 0x106: only the low byte is kept
              "SameAs=0\n"
              "FreqA=not a number\n"
              "Left=0x0\n");
    TGENDATA d;
    TIniFile ini(path);
    LoadGeneratorSettings(ini, d);
    // The fraction is dropped, not rounded: 12.9 gives 12, not 13.
    EXPECT_EQ(d.TimeToSweep, 12);
    // 262 is 256 + 6, so the low byte leaves 6.
    EXPECT_EQ(d.TypeOfPos, 6);
    // The loader still honours this key although saving does not produce it. The default is true,
    // so false can only come from the file.
    EXPECT_FALSE(d.SameAs);
    // Text that is not a number falls back to the default of 1000, not to 0.
    EXPECT_EQ(d.FreqA, 1000);
    // Hexadecimal is understood: 0x0 is zero and so false, where an unreadable value would have
    // left the default, true.
    EXPECT_FALSE(d.Left);
}

TEST(FrequencyHandOver, PendingChangeKeepsTheFrequencyThatPlays)
{
    TGENDATA d;
    d.FreqA = 1000;
    d.FreqB = 50;

    // Track bars: a second change while the first is pending moves only the
    // target.
    BeginFrequencyChange(d, GeneratorChannel::A, 2000, PendingChange::KeepStart);
    EXPECT_TRUE(FrequencyChangePending(d, GeneratorChannel::A));
    BeginFrequencyChange(d, GeneratorChannel::A, 3000, PendingChange::KeepStart);
    // The start stays at 1000 because 2000 was only a target and never played; starting from it
    // would make the cross-fade jump.
    EXPECT_EQ(d.OldFreqA, 1000);
    EXPECT_EQ(d.FreqA, 3000);
    // Each channel has its own pending flag, and channel B has not been touched.
    EXPECT_FALSE(FrequencyChangePending(d, GeneratorChannel::B));

    // "Apply": the current frequency always becomes the start.
    BeginFrequencyChange(d, GeneratorChannel::A, 4000, PendingChange::Restart);
    // Restart takes the latest target, 3000, as the start although that change was still pending.
    EXPECT_EQ(d.OldFreqA, 3000);
    EXPECT_EQ(d.FreqA, 4000);

    // The synthesis has played the cross-fade: the next change starts anew.
    EndFrequencyChange(d, GeneratorChannel::A);
    EXPECT_FALSE(FrequencyChangePending(d, GeneratorChannel::A));
    BeginFrequencyChange(d, GeneratorChannel::A, 5000, PendingChange::KeepStart);
    EXPECT_EQ(d.OldFreqA, 4000);

    BeginFrequencyChange(d, GeneratorChannel::B, 60, PendingChange::KeepStart);
    EXPECT_EQ(d.OldFreqB, 50);
    EXPECT_EQ(d.FreqB, 60);
    EXPECT_TRUE(d.FreqChangedB);
}

TEST(GeneratorBuffers, ListIndexesAndTheRingSize)
{
    // The lengths are not all powers of two: 64 doubled nine times is 32768, but entry 9 is 32767,
    // so a shift cannot replace the list.
    const int lengths[] = {64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384, 32767, 65536};
    for (int i = 0; i < BufferLengthEntries; ++i)
        EXPECT_EQ(BufferLengthForIndex(i), lengths[i]);
    // An index on either side of the list, -1 or 11, gives 2048, the same length as the default
    // index 5.
    EXPECT_EQ(BufferLengthForIndex(-1), 2048);
    EXPECT_EQ(BufferLengthForIndex(11), 2048);

    TGENDATA d;
    d.NumOfBuff = 0;  // the list's entry "1"
    // Index 0 is raised to 1, so the ring has at least one buffer.
    EXPECT_EQ(OutputBufferCount(d), 1);
    d.NumOfBuff = 7;  // shown as "8"
    // Beyond that the index itself is the count: 7 gives 7, not 8.
    EXPECT_EQ(OutputBufferCount(d), 7);
}
