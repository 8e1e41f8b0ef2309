/*
 * Holds the Monte Carlo settings, turns each typed error value into the half-width of its term,
 * and stores the settings in an ini section. Only the typed values are saved; Center and HalfWidth
 * are derived, so a changed value has to go through UpdateTerm or UpdateAllTerms. Edits to the
 * global settings are handed on by PublishMonteCarloSettings, and readers fetch them with
 * AcquireMonteCarloSettings.
 */
#include "engine/MonteCarlo.h"

#include <cmath>

#include "engine/Global_var.h"
#include "vcl/IniFiles.h"

TMonteCarloSettings MonteCarloSettings;

namespace {

constexpr const char* Section = "MCM";

// Keys of the seven typed values, in term order.
constexpr const char* TermKeys[MonteCarloTermCount] = {"Quantization", "Jitter",   "Offset",      "Gain",
                                                      "Noise",        "Integral", "Differential"};

// A uniform distribution of full width w has standard deviation w / sqrt(12); one of half-width a
// has a / sqrt(3).
const extended Sqrt12 = std::sqrt(12.0L);
const extended Sqrt3 = std::sqrt(3.0L);

SnapshotExchange<TMonteCarloSettings>& Exchange()
{
    // Built on first use with default settings, so a reader that comes before the first publish
    // finds those.
    static SnapshotExchange<TMonteCarloSettings> exchange{TMonteCarloSettings{}};
    return exchange;
}

// 2^value, with a term whose power is exactly one taken as switched off.
extended BitsToUnits(extended value)
{
    // A typed 0 gives 2^0 = 1 and so switches the term off, while 3 gives 8.
    const extended x = std::exp2(value);
    return x == 1 ? 0.0L : x;
}

}  // namespace

extended& TMonteCarloSettings::Value(int t)
{
    // An index out of range ends up at Differential, so callers check it first, as UpdateTerm
    // does.
    switch (t) {
    case TermQuantization: return Quantization;
    case TermJitter: return Jitter;
    case TermOffset: return Offset;
    case TermGain: return Gain;
    case TermNoise: return Noise;
    case TermIntegral: return Integral;
    default: return Differential;
    }
}

// The cast is harmless, since the reference is only read and a copy returned.
extended TMonteCarloSettings::Value(int t) const { return const_cast<TMonteCarloSettings*>(this)->Value(t); }

extended ErrorTermHalfWidth(int t, extended value)
{
    // Percentages refer to this span. If MaxSampleValue is 32767 it is 65535, and a gain of 1 %
    // becomes 655.35 / sqrt(12), about 189.2.
    const extended fullRange = 2 * MaxSampleValue + 1;
    switch (t) {
    case TermQuantization: return value / Sqrt12;
    case TermJitter: return value * 0.01L * fullRange / Sqrt3;
    case TermOffset:
    case TermGain: return value * 0.01L * fullRange / Sqrt12;
    case TermNoise: return 0.51L * BitsToUnits(value);
    default: return BitsToUnits(value) / Sqrt12;
    }
}

void UpdateTerm(TMonteCarloSettings& s, int t, extended value)
{
    // Terms has no entry for such an index, and Value would overwrite Differential.
    if (t < 0 || t >= MonteCarloTermCount)
        return;
    s.Value(t) = value;
    s.Terms[t].Center = 0;
    s.Terms[t].HalfWidth = ErrorTermHalfWidth(t, value);
}

void UpdateAllTerms(TMonteCarloSettings& s)
{
    for (int t = 0; t < MonteCarloTermCount; ++t)
        UpdateTerm(s, t, s.Value(t));
}

void LoadMonteCarloSettings(TIniFile& ini, TMonteCarloSettings& s)
{
    const TMonteCarloSettings d;  // the defaults
    auto readFloat = [&ini](const char* key, extended fallback) -> extended {
        // The ini file works in double, so extended values lose their extra digits when saved and
        // loaded.
        return ini.ReadFloat(Section, key, static_cast<double>(fallback));
    };
    s.LevelA = readFloat("Level A", d.LevelA);
    s.LevelB = readFloat("Level B", d.LevelB);
    s.FreqA = readFloat("Freq A", d.FreqA);
    s.FreqB = readFloat("Freq B", d.FreqB);
    s.Phase = readFloat("Phase", d.Phase);
    s.WaveFormA = ini.ReadInteger(Section, "WaveFormA", d.WaveFormA);
    s.WaveFormB = ini.ReadInteger(Section, "WaveFormB", d.WaveFormB);
    // Pairs key and value by index alone, so TermKeys must keep the order of the term constants.
    for (int t = 0; t < MonteCarloTermCount; ++t)
        s.Value(t) = readFloat(TermKeys[t], d.Value(t));
    s.Coverage = readFloat("Coverage", d.Coverage);
    s.OnMean = ini.ReadBool(Section, "OnMean", d.OnMean != 0) ? 1 : 0;
    s.MeanWhite = readFloat("MeanWhite", d.MeanWhite);
    s.MeanWhiteR = readFloat("MeanWhiteR", d.MeanWhiteR);
    s.StdDevWhite = readFloat("StdDevWhite", d.StdDevWhite);
    s.StdDevWhiteR = readFloat("StdDevWhiteR", d.StdDevWhiteR);
    // The half-widths are not in the file and must be rebuilt from the values just read.
    UpdateAllTerms(s);
}

void SaveMonteCarloSettings(TIniFile& ini, const TMonteCarloSettings& s)
{
    auto writeFloat = [&ini](const char* key, extended value) {
        ini.WriteFloat(Section, key, static_cast<double>(value));
    };
    // The key texts must match those in LoadMonteCarloSettings, or a saved value comes back as its
    // default.
    writeFloat("Level A", s.LevelA);
    writeFloat("Level B", s.LevelB);
    writeFloat("Freq A", s.FreqA);
    writeFloat("Freq B", s.FreqB);
    writeFloat("Phase", s.Phase);
    ini.WriteInteger(Section, "WaveFormA", s.WaveFormA);
    ini.WriteInteger(Section, "WaveFormB", s.WaveFormB);
    for (int t = 0; t < MonteCarloTermCount; ++t)
        writeFloat(TermKeys[t], s.Value(t));
    writeFloat("Coverage", s.Coverage);
    ini.WriteBool(Section, "OnMean", s.OnMean != 0);
    writeFloat("MeanWhite", s.MeanWhite);
    writeFloat("MeanWhiteR", s.MeanWhiteR);
    writeFloat("StdDevWhite", s.StdDevWhite);
    writeFloat("StdDevWhiteR", s.StdDevWhiteR);
}

// Bring the terms up to date first; nothing is recomputed here.
void PublishMonteCarloSettings() { Exchange().Publish(MonteCarloSettings); }

const TMonteCarloSettings& AcquireMonteCarloSettings() { return Exchange().Acquire(); }
