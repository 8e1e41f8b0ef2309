/*
 * Checks the global harmonic table: allocating it again keeps the same storage, and clearing
 * resets an entry's values but leaves its Enabled switch alone.
 */
#include "generator/Custom.h"

#include <gtest/gtest.h>

TEST(HarmonicTable, AllocatedOnceAndClearedWhole)
{
    AllocateWaveTable();
    TWave* const table = WAVE;
    ASSERT_NE(table, nullptr);
    AllocateWaveTable();
    EXPECT_EQ(WAVE, table);  // a second allocation keeps the entries

    // The alternating switch shows that clearing preserves it rather than forcing one value: row 0
    // must stay on and row 1 off.
    for (int i = 0; i < WaveTableSize; ++i) {
        WAVE[i].Name = "h";
        WAVE[i].Enabled = i % 2 == 0;
        WAVE[i].Frequency = i;
    }
    ClearWaveTable();
    for (int i = 0; i < WaveTableSize; ++i) {
        EXPECT_TRUE(WAVE[i].Name.empty());
        EXPECT_EQ(WAVE[i].Frequency, 0);
        EXPECT_EQ(WAVE[i].Enabled, i % 2 == 0);
    }
}

TEST(HarmonicTable, ClearEmptiesAllButTheRowSwitch)
{
    TWave wave;
    EXPECT_TRUE(wave.Name.empty());
    wave.Amplitude = -6;
    wave.AmplitudeInt = 1234;
    wave.Phase = 45;
    wave.Frequency = 1000;
    wave.PhaseAmp = 10;
    wave.FrequencyAmp = 5;
    wave.PercModulation = 30;
    wave.TypeOfAmplitude = 2;
    wave.Name = "fundamental";
    wave.Enabled = true;
    wave.AmplitudeScale = 1;
    wave.Clear();
    // A cleared entry rests at -999 here and at 100 for PercModulation; the other numbers go to 0.
    EXPECT_EQ(wave.Amplitude, -999);
    EXPECT_EQ(wave.AmplitudeInt, 0);
    EXPECT_EQ(wave.Phase, 0);
    EXPECT_EQ(wave.Frequency, 0);
    EXPECT_EQ(wave.PhaseAmp, 0);
    EXPECT_EQ(wave.FrequencyAmp, 0);
    EXPECT_EQ(wave.PercModulation, 100);
    EXPECT_EQ(wave.TypeOfAmplitude, 0);
    EXPECT_TRUE(wave.Name.empty());
    EXPECT_TRUE(wave.Enabled);
    EXPECT_EQ(wave.AmplitudeScale, 0);
}
