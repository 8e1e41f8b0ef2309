// Names of the custom function's harmonics and deleting a row of the table.
#include "generator/HarmonicNames.h"

#include "generator/Custom.h"

#include <gtest/gtest.h>

#include <string>

using namespace harmonic_names;

// Checks the text a harmonic gets in the list, both from the typed boxes and from a stored TWave,
// and how DeleteRow closes the gap in the global WAVE table. Amplitudes are steps out of a full
// scale passed by the caller, shown in dB or percent.
TEST(HarmonicNames, AmplitudeTextsAtSixteenBits)
{
    // Values computed outside the program: 20 log10(a / 65535), a / 65535.
    struct Case {
        double steps;
        const char* db;
        const char* percent;
    };
    // Half scale gives 20 log10(32767 / 65535) = -6.02. Zero has no logarithm and shows as
    // -999.00, while one step is 0.0015 % and rounds to 0.00%.
    const Case cases[] = {{65535, "0.00", "100.00%"}, {32767, "-6.02", "50.00%"}, {6553, "-20.00", "10.00%"},
                          {1, "-96.33", "0.00%"},      {0, "-999.00", "0.00%"}};
    for (const Case& c : cases) {
        EXPECT_EQ(AmplitudeText(c.steps, ScaleDb, 65535), c.db) << c.steps;
        EXPECT_EQ(AmplitudeText(c.steps, ScalePercent, 65535), c.percent) << c.steps;
    }
}

TEST(HarmonicNames, ComposedFromTheBoxes)
{
    // Type 0 has a constant amplitude, so the last three boxes are left out of the name.
    EXPECT_EQ(ComposeName(0, AmplitudeText(65535, ScaleDb, 65535), "0", "1000", "0", "100", "100"),
              "Const,[0.00][0][1000]");
    EXPECT_EQ(ComposeName(0, AmplitudeText(65535, ScalePercent, 65535), "0", "1000", "0", "100", "100"),
              "Const,[100.00%][0][1000]");
    EXPECT_EQ(ComposeName(1, "-6.02", "90", "3000", "45", "10", "50"), "Sin,[-6.02][90][3000][45][10][50]");
    EXPECT_EQ(ComposeName(2, "a", "b", "c", "d", "e", "f"), "Square,[a][b][c][d][e][f]");
    EXPECT_EQ(ComposeName(3, "a", "b", "c", "d", "e", "f"), "Triangle,[a][b][c][d][e][f]");
}

TEST(HarmonicNames, StoredEntriesRenamedInEitherScale)
{
    TWave w;
    w.Clear();
    w.AmplitudeInt = 32767;
    w.Phase = 90;
    w.Frequency = 1000;
    // Stored numbers are printed with two decimals, whereas ComposeName keeps the boxes' text as
    // typed.
    EXPECT_EQ(StoredName(w, ScaleDb, 65535), "Const,[-6.02][90.00][1000.00]");
    EXPECT_EQ(StoredName(w, ScalePercent, 65535), "Const,[50.00%][90.00][1000.00]");
    w.TypeOfAmplitude = 3;
    w.PhaseAmp = 45;
    w.FrequencyAmp = 2.5;
    w.PercModulation = 100;
    EXPECT_EQ(StoredName(w, ScaleDb, 65535), "Triangle,[-6.02][90.00][1000.00][45.00][2.50][100.00]");
}

TEST(HarmonicNames, DeletingRowTwoOfFiveKeepsTheRunGapFree)
{
    AllocateWaveTable();
    ClearWaveTable();
    for (int i = 0; i < 5; ++i) {
        WAVE[i].Name = "h" + std::to_string(i);
        WAVE[i].Frequency = 100.0 * i;
    }
    // Set on the row about to be deleted, to show that Enabled does not move up with the other
    // fields.
    WAVE[2].Enabled = true;
    DeleteRow(WAVE, 2);
    const char* expected[4] = {"h0", "h1", "h3", "h4"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(WAVE[i].Name, expected[i]) << i;
    EXPECT_EQ(WAVE[2].Frequency, 300);
    EXPECT_TRUE(WAVE[2].Enabled) << "the switch stays with its place";
    EXPECT_TRUE(WAVE[4].Name.empty());
    EXPECT_EQ(WAVE[4].Frequency, 0);
    // Rows outside the run do nothing.
    DeleteRow(WAVE, 4);
    // After the deletion the run ends at row 3, so row 4 is empty; -1 and WaveTableSize lie
    // outside the array and must be refused before it is indexed.
    DeleteRow(WAVE, -1);
    DeleteRow(WAVE, WaveTableSize);
    EXPECT_EQ(WAVE[3].Name, "h4");
    // The last entry of a full table.
    for (int i = 0; i < WaveTableSize; ++i)
        WAVE[i].Name = "n" + std::to_string(i);
    DeleteRow(WAVE, WaveTableSize - 1);
    EXPECT_TRUE(WAVE[WaveTableSize - 1].Name.empty());
    // Row WaveTableSize - 2 holds n97, so the table has 99 rows; the last one has no successor to
    // move up.
    EXPECT_EQ(WAVE[WaveTableSize - 2].Name, "n97");
    // The table is global, so it is emptied for the tests that follow.
    ClearWaveTable();
}
