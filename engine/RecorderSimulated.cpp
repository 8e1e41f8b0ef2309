#include "engine/RecorderSimulated.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/Global_var.h"
#include "generator/GenData.h"
#include "vcl/Math.h"

namespace {

using C = ConstantsTable;

// One draw of a uniform error term: Center + (2r - 1) HalfWidth. A term of
// width 0 adds exactly its centre.
extended DrawUniform(const ErrorTerm& t) { return t.Center + (2 * Random() - 1) * t.HalfWidth; }

// The error sum of one sample. Each draw is its own statement: the order in
// which a sum's operands are evaluated is not fixed, the order of the draws
// must be.
extended DrawError(const TMonteCarloSettings& s)
{
    const extended quantization = DrawUniform(s.Terms[TermQuantization]);
    const extended jitter = DrawUniform(s.Terms[TermJitter]);
    const extended noise = RandG(s.Terms[TermNoise].Center, s.Terms[TermNoise].HalfWidth);
    const extended offset = DrawUniform(s.Terms[TermOffset]);
    const extended gain = DrawUniform(s.Terms[TermGain]);
    return quantization + jitter + noise + offset + gain;
}

// The integral non-linearity, a parabola over the range scaled by the drawn
// term inl.
extended Nonlinear(extended v, extended inl, extended levels)
{
    return v + inl * (3 * v * v / (2 * levels * levels) - 0.5L);
}

std::int32_t Truncate(extended v) { return TruncSat<std::int32_t>(v); }

// True when every value within `slack` of v truncates to the integer v
// truncates to: no integer boundary lies that close (saturated results stay
// put beyond the 32-bit range).
bool Decided(extended v, extended slack)
{
    constexpr extended upper = 2147483648.0L;
    constexpr extended lower = -2147483648.0L;
    if (v - slack >= upper || v + slack <= lower)
        return true;
    return std::fabs(v - std::rint(v)) > slack;
}

// Rounding room for a value computed from terms of about this magnitude: the
// direct and the estimated sum go through the same operations, but operands
// that differ slightly round differently.
extended RoundingSlack(extended magnitude)
{
    return 16 * std::numeric_limits<extended>::epsilon() * (magnitude + 1);
}

}  // namespace

RecorderSMC16::RecorderSMC16(std::int32_t pointsPerBuffer, std::int32_t sampleRate, std::int32_t channels,
                             std::int32_t bits, std::int32_t deviceNumber)
    : RecorderSMC16(pointsPerBuffer, sampleRate, channels, bits, deviceNumber, 16)
{
}

RecorderSMC16::RecorderSMC16(std::int32_t pointsPerBuffer, std::int32_t sampleRate, std::int32_t channels,
                             std::int32_t bits, std::int32_t deviceNumber, std::int32_t readerBits)
    : Recorder(pointsPerBuffer, sampleRate, channels, 16, deviceNumber)
{
    if (channels != 2 || bits != readerBits)
        throw std::invalid_argument("simulated reader built for another format");
    // Synth was built (and the random generator seeded) with the members.
    CaptureRate = sampleRate;
    PinkLeft = std::make_unique<PinkNumber>(TruncSat<std::int32_t>(MonteCarloSettings.LevelA));
    PinkRight = std::make_unique<PinkNumber>(TruncSat<std::int32_t>(MonteCarloSettings.LevelB));
    NoiseLeft = PinkLeft.get();
    NoiseRight = PinkRight.get();
    UniformScale = std::sqrt(12.0L) * 0.5L;
    // The data area, allocated for 16 bits, holds the other depths as well.
    if (bits != 16)
        Reset(pointsPerBuffer, sampleRate, 2, bits, deviceNumber);
    SquareLeft.Reserve(pointsPerBuffer);
    SquareRight.Reserve(pointsPerBuffer);
    PublishMonteCarloSettings();
    PublishGeneratorValues();
}

RecorderSMC16::~RecorderSMC16()
{
    NoiseLeft = nullptr;
    NoiseRight = nullptr;
}

void RecorderSMC16::PublishGeneratorValues()
{
    GeneratorValues g;
    g.SamplingRate = DatiGeneratore.FreqCampGen;
    g.BreakPointLeft = DatiGeneratore.BreakPointTriangleL;
    g.BreakPointRight = DatiGeneratore.BreakPointTriangleR;
    GeneratorExchange.Publish(g);
}

void RecorderSMC16::PrepareLeftChannel(std::int32_t)
{
    PublishMonteCarloSettings();
    PublishGeneratorValues();
}

void RecorderSMC16::PrepareRightChannel(std::int32_t)
{
    PublishMonteCarloSettings();
    PublishGeneratorValues();
}

extended RecorderSMC16::PhaseStepFor(extended frequency) const
{
    // A frequency of 0 stands still instead of dividing 0 by 0.
    if (frequency == 0 || !(CaptureRate > 0))
        return 0;
    return C::TwoPi / CaptureRate * frequency;
}

void RecorderSMC16::BeginBlock(const std::uint8_t* buffer)
{
    BlockStarted = true;
    BlockBuffer = buffer;
    Settings = AcquireMonteCarloSettings();
    Generator = GeneratorExchange.Acquire();
    PhaseStepLeft = PhaseStepFor(Settings.FreqA);
    PhaseStepRight = PhaseStepFor(Settings.FreqB);
    HarmonicsLeft = WaveSynth::SquareHarmonicCount(Generator.SamplingRate, Settings.FreqA);
    HarmonicsRight = WaveSynth::SquareHarmonicCount(Generator.SamplingRate, Settings.FreqB);
    // Kept from block to block while nothing changes: the same sample index
    // has the same sum in every block.
    SquareLeft.Prepare(HarmonicsLeft, PhaseStepLeft, 0);
    SquareRight.Prepare(HarmonicsRight, PhaseStepRight, Settings.Phase * C::DegToRad);
}

void RecorderSMC16::StartBlockIfNew(const std::uint8_t* buffer)
{
    if (!BlockStarted || buffer != BlockBuffer)
        BeginBlock(buffer);
}

std::int32_t RecorderSMC16::MonoSample(const std::uint8_t* buffer, std::int32_t i)
{
    const std::int64_t left = LeftSample(buffer, i);
    const std::int64_t right = RightSample(buffer, i);
    return SaturateToInt32(left + right);
}

extended RecorderSMC16::LeftSquare(std::int32_t i, extended err, extended inl)
{
    const TMonteCarloSettings& s = Settings;
    const extended levels = QuantizationLevels;
    auto result = [&](extended sum) { return Nonlinear(sum * s.LevelA + err, inl, levels) + err; };

    extended bound = 0;
    extended sum = SquareLeft.Estimate(Synth, i, &bound);
    extended value = result(sum);
    // At level 0 the sum has no say in the result.
    if (bound > 0 && s.LevelA != 0) {
        // How far the result can move when the sum moves by `bound`: the
        // slope of the parabola over the interval, plus rounding.
        const extended level = std::fabs(s.LevelA);
        const extended v = std::fabs(sum * s.LevelA + err) + level * bound;
        const extended slope = level * (1 + std::fabs(inl) * 3 * v / (levels * levels));
        const extended slack =
            2 * slope * bound +
            RoundingSlack(v + std::fabs(inl) * (3 * v * v / (2 * levels * levels) + 0.5L) + 2 * std::fabs(err) +
                          std::fabs(value));
        if (!Decided(value, slack))
            value = result(SquareLeft.Exact(Synth, i));
    }
    return value;
}

std::int32_t RecorderSMC16::RightSquare(std::int32_t i, extended err)
{
    const TMonteCarloSettings& s = Settings;
    extended bound = 0;
    const extended sum = SquareRight.Estimate(Synth, i, &bound);
    extended value = sum * s.LevelB + err;
    if (bound > 0 && s.LevelB != 0) {
        const extended slack = 2 * std::fabs(s.LevelB) * bound + RoundingSlack(std::fabs(value) + std::fabs(err));
        if (!Decided(value, slack))
            value = SquareRight.Exact(Synth, i) * s.LevelB + err;
    }
    return Truncate(value);
}

std::int32_t RecorderSMC16::LeftSample(const std::uint8_t* buffer, std::int32_t i)
{
    StartBlockIfNew(buffer);
    const TMonteCarloSettings& s = Settings;
    const extended err = DrawError(s);
    ErrorSum = err;
    const extended n = i;
    extended v;
    switch (s.WaveFormA) {
    case SimSquare: {
        // The square draws nothing itself, so the non-linearity's draw can
        // come first; the sum is then needed only as far as the integer
        // depends on it.
        const extended inl = DrawUniform(s.Terms[TermIntegral]);
        return Truncate(LeftSquare(i, err, inl));
    }
    case SimTriangle:
        v = Synth.DutyWaveSampleLeft(n, s.FreqA, Generator.BreakPointLeft, 0) * s.LevelA + err;
        break;
    case SimDc:
        v = s.LevelA + err;
        break;
    case SimWhiteGauss:
        v = RandG(s.MeanWhite, s.StdDevWhite);
        break;
    case SimWhiteUniform:
        v = (s.MeanWhite + (2 * Random() - 1) * s.StdDevWhite) * UniformScale;
        break;
    case SimPink:
        PinkLeft->PeakAmplitude.store(TruncSat<std::int32_t>(s.LevelA), std::memory_order_relaxed);
        v = PinkLeft->Next();
        break;
    default:  // the sine, and any unknown waveform
        v = std::sin(n * PhaseStepLeft) * s.LevelA;
        break;
    }
    const extended inl = DrawUniform(s.Terms[TermIntegral]);
    return Truncate(Nonlinear(v, inl, QuantizationLevels) + err);
}

std::int32_t RecorderSMC16::RightSample(const std::uint8_t* buffer, std::int32_t i)
{
    StartBlockIfNew(buffer);
    const TMonteCarloSettings& s = Settings;
    ErrorSum = 0;
    const extended err = DrawError(s);
    ErrorSum = err;
    const extended n = i;
    const extended phase = s.Phase * C::DegToRad;
    std::int32_t v;
    switch (s.WaveFormB) {
    case SimSquare:
        v = RightSquare(i, err);
        break;
    case SimTriangle:
        v = Truncate(
            Synth.DutyWaveSampleRight(n, s.FreqB, Generator.BreakPointRight, s.Phase * C::InvThreeSixty) * s.LevelB +
            err);
        break;
    case SimDc:
        v = Truncate(s.LevelB + err);
        break;
    case SimWhiteGauss:
        v = Truncate(RandG(s.MeanWhiteR, s.StdDevWhiteR));
        break;
    case SimWhiteUniform:
        v = Truncate((s.MeanWhiteR + (2 * Random() - 1) * s.StdDevWhiteR) * UniformScale);
        break;
    case SimPink:
        PinkRight->PeakAmplitude.store(TruncSat<std::int32_t>(s.LevelB), std::memory_order_relaxed);
        v = PinkRight->Next();
        break;
    default:
        v = Truncate(std::sin(n * PhaseStepRight + phase) * s.LevelB + err);
        break;
    }
    const extended inl = DrawUniform(s.Terms[TermIntegral]);
    return Truncate(Nonlinear(v, inl, QuantizationLevels) + err);
}
