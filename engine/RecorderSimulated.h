#pragma once
// The simulated input source: a stereo reader whose samples are synthesised
// instead of read. Each channel is a chosen waveform (sine, square, triangle,
// DC, Gaussian or uniform white noise, pink noise) with the error model of
// MonteCarlo.h laid over it. The device is opened as for real capture, so
// the capture chain runs unchanged, but the capture thread keeps its buffers
// (Simulated) and the accessors ignore their contents.
//
// The accessors depend only on the sample index, so every block starts its
// waveforms again at phase 0; between blocks only the noise sources and the
// shared random generator move on. Every sample draws its random numbers in
// a fixed order (see LeftSample), which makes a run repeatable from a fixed
// seed (SetFixedClockSeed before construction).
//
// Threads: construction, PrepareLeftChannel and PrepareRightChannel run on
// the GUI thread; the accessors and BeginBlock on the capture thread. The
// settings reach the accessors only as the whole snapshot taken at the start
// of each block (the capture thread starts every block with BeginBlock; an
// accessor given another buffer than the last one starts one by itself), so
// a change never shows half-applied.
#include <cstdint>
#include <memory>

#include "engine/MonteCarlo.h"
#include "engine/Recorder.h"
#include "generator/Noise.h"
#include "generator/Wavesynthesis.h"

class RecorderSMC16 : public Recorder {
public:
    // Built with the capture chain's five values; two channels and 16 bits
    // (std::invalid_argument otherwise). Reads MonteCarloSettings and the
    // generator record, and hands the settings over (GUI thread).
    RecorderSMC16(std::int32_t pointsPerBuffer, std::int32_t sampleRate, std::int32_t channels, std::int32_t bits,
                  std::int32_t deviceNumber);
    ~RecorderSMC16() override;

    // Hand the current MonteCarloSettings and the generator's rate and
    // triangle break points over to the capture thread; the channel's phase
    // step and harmonic count follow from the frequency at the next block.
    // The argument is not used (GUI thread).
    void PrepareLeftChannel(std::int32_t frequency) override;
    void PrepareRightChannel(std::int32_t frequency) override;

    // Left plus right, the left drawn first, saturated.
    std::int32_t MonoSample(const std::uint8_t* buffer, std::int32_t i) override;
    // err = U(Quantization) + U(Jitter) + G(Noise) + U(Offset) + U(Gain),
    // drawn in this order (U uniform over Center +- HalfWidth, G Gaussian);
    // then the waveform (sine; square and triangle plus err; DC plus err;
    // white noise; pink noise); then the integral non-linearity
    // v + U(Integral) (3 v^2 / (2 QL^2) - 0.5); the sample is v + err
    // truncated toward zero.
    std::int32_t LeftSample(const std::uint8_t* buffer, std::int32_t i) override;
    // As LeftSample, but err also enters the sine, and the waveform value is
    // truncated to an integer before the non-linearity.
    std::int32_t RightSample(const std::uint8_t* buffer, std::int32_t i) override;

    // Takes the newest settings and derives the block's phase steps and
    // harmonic counts for the block in `buffer` (capture thread). The
    // capture thread calls it for every block; it also runs by itself when
    // an accessor is given another buffer than the last one.
    void BeginBlock(const std::uint8_t* buffer = nullptr);

    extended PhaseStepLeft = 0;   // radians per sample of each channel
    extended PhaseStepRight = 0;
    extended ErrorSum = 0;        // the last sample's error sum
    extended CaptureRate = 0;     // Hz
    WaveSynth Synth;              // square and triangle synthesis
    std::int32_t HarmonicsLeft = 0;  // odd harmonics of each channel's square
    std::int32_t HarmonicsRight = 0;
    extended UniformScale = 0;    // sqrt(12) / 2: uniform noise of the given deviation

    // The settings of the current block.
    TMonteCarloSettings Settings;

    // The square-wave sums of the block, estimated fast and made exact where
    // an integer depends on it.
    OddHarmonicEstimateBlock SquareLeft;
    OddHarmonicEstimateBlock SquareRight;

protected:
    RecorderSMC16(std::int32_t pointsPerBuffer, std::int32_t sampleRate, std::int32_t channels, std::int32_t bits,
                  std::int32_t deviceNumber, std::int32_t readerBits);

private:
    // What the readers take from the generator record, latched on the GUI
    // thread.
    struct GeneratorValues {
        std::int32_t SamplingRate = 0;
        extended BreakPointLeft = 0;
        extended BreakPointRight = 0;
    };
    void PublishGeneratorValues();
    void StartBlockIfNew(const std::uint8_t* buffer);
    extended PhaseStepFor(extended frequency) const;
    extended LeftSquare(std::int32_t i, extended err, extended inl);
    std::int32_t RightSquare(std::int32_t i, extended err);

    std::unique_ptr<PinkNumber> PinkLeft;
    std::unique_ptr<PinkNumber> PinkRight;
    SnapshotExchange<GeneratorValues> GeneratorExchange;
    GeneratorValues Generator;  // the current block's
    const std::uint8_t* BlockBuffer = nullptr;
    bool BlockStarted = false;
};

class RecorderSMC8 : public RecorderSMC16 {
public:
    RecorderSMC8(std::int32_t pointsPerBuffer, std::int32_t sampleRate, std::int32_t channels, std::int32_t bits,
                 std::int32_t deviceNumber)
        : RecorderSMC16(pointsPerBuffer, sampleRate, channels, bits, deviceNumber, 8)
    {
    }
};

class RecorderSMC24 : public RecorderSMC16 {
public:
    RecorderSMC24(std::int32_t pointsPerBuffer, std::int32_t sampleRate, std::int32_t channels, std::int32_t bits,
                  std::int32_t deviceNumber)
        : RecorderSMC16(pointsPerBuffer, sampleRate, channels, bits, deviceNumber, 24)
    {
    }
};

class RecorderSMC32 : public RecorderSMC16 {
public:
    RecorderSMC32(std::int32_t pointsPerBuffer, std::int32_t sampleRate, std::int32_t channels, std::int32_t bits,
                  std::int32_t deviceNumber)
        : RecorderSMC16(pointsPerBuffer, sampleRate, channels, bits, deviceNumber, 32)
    {
    }
};
