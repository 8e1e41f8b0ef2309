// The generator heard through the "Korvelle Loopback": a 997 Hz sine at full
// level, 48000 Hz, 16 bits, captured by the loopback's input and measured
// with a fitted sine, in streaming and in loop mode. The expected figures
// are those of the truncated 16-bit sine, computed outside the program:
// amplitude 32766.358, THD+N of the fit's residual -96.12 dB.
#include "generator/GenFun.h"

#include "GeneratorTestSupport.h"
#include "engine/Global_var.h"
#include "generator/TaskGF.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace generator_test;

namespace {

constexpr int Rate = 48000;
constexpr int RingFrames = 8 * 2048;

struct Fit {
    double frequency = 0;
    double amplitude = 0;
    double thdn = 0;  // dB, residual against the fitted sine's RMS
};

// Least squares of x ~ a sin + b cos + c at a fixed frequency; returns the
// residual's sum of squares and the amplitude.
double Residual(const std::vector<double>& x, double f, double* amplitude)
{
    long double s[3][3] = {}, r[3] = {};
    const long double w = 2 * 3.141592653589793238462643383279502884L * f / Rate;
    for (std::size_t n = 0; n < x.size(); ++n) {
        const long double v[3] = {std::sin(w * n), std::cos(w * n), 1};
        for (int i = 0; i < 3; ++i) {
            r[i] += v[i] * x[n];
            for (int j = 0; j < 3; ++j)
                s[i][j] += v[i] * v[j];
        }
    }
    // Gaussian elimination of the 3 x 3 normal equations.
    for (int i = 0; i < 3; ++i)
        for (int k = i + 1; k < 3; ++k) {
            const long double m = s[k][i] / s[i][i];
            for (int j = i; j < 3; ++j)
                s[k][j] -= m * s[i][j];
            r[k] -= m * r[i];
        }
    long double c[3];
    for (int i = 2; i >= 0; --i) {
        long double t = r[i];
        for (int j = i + 1; j < 3; ++j)
            t -= s[i][j] * c[j];
        c[i] = t / s[i][i];
    }
    long double e = 0;
    for (std::size_t n = 0; n < x.size(); ++n) {
        const long double d = x[n] - (c[0] * std::sin(w * n) + c[1] * std::cos(w * n) + c[2]);
        e += d * d;
    }
    *amplitude = static_cast<double>(std::hypot(c[0], c[1]));
    return static_cast<double>(e);
}

// Four-parameter fit: golden-section search of the frequency around a guess.
Fit FitSine(const std::vector<double>& x, double guess)
{
    double lo = guess - 0.5, hi = guess + 0.5, a = 0;
    const double g = (std::sqrt(5.0) - 1) / 2;
    for (int i = 0; i < 40; ++i) {
        const double m1 = hi - g * (hi - lo), m2 = lo + g * (hi - lo);
        if (Residual(x, m1, &a) < Residual(x, m2, &a))
            hi = m2;
        else
            lo = m1;
    }
    Fit fit;
    fit.frequency = (lo + hi) / 2;
    const double e = Residual(x, fit.frequency, &fit.amplitude);
    fit.thdn = 20 * std::log10(std::sqrt(e / x.size()) / (fit.amplitude / std::sqrt(2.0)));
    return fit;
}

class EndToEnd : public GeneratorFixture {
protected:
    void SetUp() override
    {
        GeneratorFixture::SetUp();
        DatiGeneratore.LevelL = DatiGeneratore.LevelR = 32767;
        DatiGeneratore.FreqA = DatiGeneratore.FreqB = 997;
        DatiGeneratore.Buff = 5;        // 2048 frames
        DatiGeneratore.NumOfBuff = 7;   // 8 buffers
        window.reset(NewLoopbackGenerator(Rate));
        ASSERT_EQ(OpenLoopbackInput(&input, Rate), MMSYSERR_NOERROR);
        skip.assign(RingFrames * 4, 0);
        second.assign(Rate * 4, 0);
        ASSERT_TRUE(AddInputBuffer(input, &skipHeader, &skip));
        ASSERT_TRUE(AddInputBuffer(input, &secondHeader, &second));
        ASSERT_EQ(waveInStart(input), MMSYSERR_NOERROR);
    }
    void TearDown() override
    {
        waveInReset(input);
        waveInUnprepareHeader(input, &skipHeader, sizeof(WAVEHDR));
        waveInUnprepareHeader(input, &secondHeader, sizeof(WAVEHDR));
        waveInClose(input);
        window.reset();
        GenHost = GeneratorHost{};
        GeneratorFixture::TearDown();
    }
    std::vector<double> Channel(int channel) const
    {
        std::vector<double> x(Rate);
        for (int i = 0; i < Rate; ++i) {
            std::int16_t v;
            std::memcpy(&v, second.data() + 4 * i + 2 * channel, 2);
            x[static_cast<std::size_t>(i)] = v;
        }
        return x;
    }
    void ExpectTheTruncatedSine()
    {
        ASSERT_TRUE(WaveHeaderIsDone(secondHeader));
        for (int channel = 0; channel < 2; ++channel) {
            const Fit fit = FitSine(Channel(channel), 997);
            EXPECT_NEAR(fit.frequency, 997, 0.001) << "channel " << channel;
            EXPECT_NEAR(fit.amplitude, 32766.36, 0.05) << "channel " << channel;
            EXPECT_NEAR(fit.thdn, -96.1, 0.3) << "channel " << channel;
        }
    }

    std::unique_ptr<TGenFun> window;
    HWAVEIN input = nullptr;
    WAVEHDR skipHeader{}, secondHeader{};
    std::vector<BYTE> skip, second;
};

}  // namespace

TEST_F(EndToEnd, StreamedSineThroughTheLoopback)
{
    TGenFun& g = *window;
    g.OnOffClick(nullptr);
    ASSERT_NE(g.GenThread, nullptr);
    ASSERT_FALSE(g.GenThread->OpenFailed);
    // One buffer at a time, each refilled before the clock moves on.
    for (int buffer = 1; buffer * 2048 < RingFrames + Rate + 2048; ++buffer) {
        audio::VirtualLoopback::Instance().AdvanceFrames(2048, Rate);
        ASSERT_TRUE(ServeUntil([&] { return g.GenThread->BuffersRefilled.load() >= buffer; })) << buffer;
    }
    ExpectTheTruncatedSine();
    g.OnOffClick(nullptr);
    EXPECT_EQ(g.GenThread, nullptr);
}

TEST_F(EndToEnd, LoopedSineThroughTheLoopback)
{
    TGenFun& g = *window;
    g.Loop->SetChecked(true);
    g.OnOffClick(nullptr);
    ASSERT_NE(g.OwnLoop, nullptr);
    EXPECT_EQ(g.OwnLoop->Frames, Rate) << "one second: a whole number of periods";
    audio::VirtualLoopback::Instance().AdvanceFrames(RingFrames + Rate + 16, Rate);
    ExpectTheTruncatedSine();
    g.OnOffClick(nullptr);
    EXPECT_EQ(g.OwnLoop, nullptr);
}
