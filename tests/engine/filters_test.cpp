// The spectrum engine's input filters: the FIR designs (taps and their
// responses), the two biquads (gains at chosen frequencies), and the block
// filters whose state must make a run of blocks equal one long filtering.
#include "engine/Fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "support/ScriptedDialogs.h"
#include "win/MemoryBudget.h"

namespace {

constexpr int kRate = 44100;

std::unique_ptr<Fft> MakeEngine(int n, int frame, int filterType = 0, float f1 = 0, float f2 = 0)
{
    return std::make_unique<Fft>(n, kRate, frame, 0, 1, filterType, f1, f2, nullptr);
}

std::vector<extended> Taps(const Fft& e)
{
    return {e.FirCoefficients, e.FirCoefficients + e.FirLength + 1};
}

extended TapSum(const Fft& e)
{
    extended s = 0;
    for (const extended h : Taps(e))
        s += h;
    return s;
}

// |H(f)| of the engine's FIR taps.
double FirGain(const Fft& e, double f)
{
    std::complex<double> sum = 0;
    const double w = 2.0 * M_PI * f / kRate;
    for (int j = 0; j <= e.FirLength; ++j)
        sum += static_cast<double>(e.FirCoefficients[j]) * std::polar(1.0, -w * j);
    return std::abs(sum);
}

// |H(f)| of the engine's biquad from its coefficients.
double IirGain(const Fft& e, double f)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * f / kRate);
    const std::complex<double> z2 = z1 * z1;
    const auto num = static_cast<double>(e.IirA0) + static_cast<double>(e.IirA1) * z1 + static_cast<double>(e.IirA2) * z2;
    const auto den = 1.0 - static_cast<double>(e.IirB1) * z1 - static_cast<double>(e.IirB2) * z2;
    return std::abs(num / den);
}

std::vector<std::int32_t> RandomInts(int n, unsigned seed, int amplitude = 30000)
{
    std::mt19937 gen(seed);
    std::uniform_int_distribution<std::int32_t> dist(-amplitude, amplitude);
    std::vector<std::int32_t> x(n);
    for (auto& v : x)
        v = dist(gen);
    return x;
}

// Direct convolution of the whole stream with a zero start, the reference
// for the block filter.
std::vector<extended> Convolve(const std::vector<extended>& h, const std::vector<std::int32_t>& x)
{
    std::vector<extended> y(x.size(), 0.0L);
    for (std::size_t i = 0; i < x.size(); ++i)
        for (std::size_t j = 0; j < h.size() && j <= i; ++j)
            y[i] += h[j] * x[i - j];
    return y;
}

// Narrows the memory budget for a scope.
struct BudgetGuard {
    explicit BudgetGuard(std::size_t bytes) { memory_budget::SetLimit(bytes); }
    ~BudgetGuard() { memory_budget::SetLimit(0); }
};

void ExpectNear(const std::vector<extended>& got, const std::vector<extended>& expected, const char* what)
{
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        ASSERT_NEAR(static_cast<double>(got[i]), static_cast<double>(expected[i]), 1e-9) << what << ", sample " << i;
}

}  // namespace

TEST(FirDesign, LowPassPassesDcAndHighPassBlocksIt)
{
    struct Case {
        int type;
        float cutoff;
        int order;
        extended sum;
    };
    // Even and odd orders (the odd one is not symmetric), a low and a high
    // cut-off, and the order an 8192-point frame gets by default.
    const Case cases[] = {{1, 1000.0f, 256, 1.0L}, {1, 15000.0f, 255, 1.0L}, {1, 100.0f, 512, 1.0L},
                          {2, 1000.0f, 256, 0.0L}, {2, 15000.0f, 255, 0.0L}, {2, 100.0f, 512, 0.0L}};
    for (const Case& c : cases) {
        auto e = MakeEngine(16384, 8192);
        e->SetFirLength(c.order);
        e->SetInputFilter(c.type, c.cutoff, 0);
        EXPECT_EQ(e->FirLength, c.order);
        EXPECT_NEAR(static_cast<double>(TapSum(*e)), static_cast<double>(c.sum), 1e-17)
            << "type " << c.type << " at " << c.cutoff << " Hz, order " << c.order;
    }
}

TEST(FirDesign, TheConstructorDesignsTheChosenFilter)
{
    // A 4096-point frame gets order 256; the low-pass is designed at once.
    auto e = MakeEngine(4096, 4096, 1, 2000.0f);
    EXPECT_EQ(e->FirLength, 256);
    EXPECT_NEAR(static_cast<double>(TapSum(*e)), 1.0, 1e-17);
    EXPECT_NEAR(FirGain(*e, 0), 1.0, 1e-12);
    EXPECT_LT(FirGain(*e, 6000), 1e-4);
}

TEST(FirDesign, QuarterRateLowPassHasTheSincShape)
{
    // At fc = 1/4 the centre tap is pi/2 before normalisation and its
    // neighbour sin(pi/2)/1 times the Blackman weight; the centre's weight
    // is 1, so their ratio shows the cut-off scaling and the window.
    auto e = MakeEngine(4096, 4096);
    e->SetInputFilter(1, kRate / 4.0, 0);
    const int m = e->FirLength, c = m / 2;
    ASSERT_EQ(m, 256);
    const extended w1 = 0.42L - 0.5L * std::cos(ConstantsTable::TwoPi * (c + 1) / m) +
                        0.08L * std::cos(ConstantsTable::FourPi * (c + 1) / m);
    EXPECT_NEAR(static_cast<double>(e->FirCoefficients[c + 1] / e->FirCoefficients[c]),
                static_cast<double>(w1 / ConstantsTable::HalfPi), 1e-15);
    EXPECT_NEAR(static_cast<double>(e->FirCoefficients[c + 2] / e->FirCoefficients[c]), 0.0, 1e-15);
}

TEST(FirDesign, BandRejectAndBandPassAreComplements)
{
    auto e = MakeEngine(16384, 16384);  // order 1024
    e->SetInputFilter(4, 1000.0, 2000.0);
    EXPECT_NEAR(FirGain(*e, 500), 1.0, 1e-3);
    EXPECT_NEAR(FirGain(*e, 5000), 1.0, 1e-3);
    EXPECT_LT(FirGain(*e, 1500), 1e-3);
    const std::vector<extended> reject = Taps(*e);

    e->SetInputFilter(3, 1000.0, 2000.0);
    EXPECT_LT(FirGain(*e, 500), 1e-3);
    EXPECT_LT(FirGain(*e, 5000), 1e-3);
    EXPECT_NEAR(FirGain(*e, 1500), 1.0, 1e-3);
    // Band pass + band reject = a pure delay of half the order.
    const std::vector<extended> pass = Taps(*e);
    for (int j = 0; j <= e->FirLength; ++j)
        EXPECT_NEAR(static_cast<double>(pass[j] + reject[j]), j == e->FirLength / 2 ? 1.0 : 0.0, 1e-18) << j;
}

TEST(IirDesign, NotchAndInvertedNotchGains)
{
    struct Case {
        int type;
        double frequency, gain, tolerance;
    };
    const Case cases[] = {
        {5, 0, 1.0, 1e-9},       {5, 500, 0.998, 5e-4},  {5, 1000, 0.0, 1e-9},  {5, 5000, 1.002, 5e-4},
        {6, 0, 0.0, 1e-9},       {6, 500, 0.008, 5e-4},  {6, 1000, 1.0, 1e-9},  {6, 5000, 0.0025, 1e-4},
    };
    for (const Case& c : cases) {
        auto e = MakeEngine(65536, 44100, c.type, 1000.0f);
        // The coefficients' response...
        EXPECT_NEAR(IirGain(*e, c.frequency), c.gain, c.tolerance) << c.type << " at " << c.frequency;

        // ...and what the block filter does to a steady sine (or constant)
        // of that frequency: two one-second blocks, the second one measured
        // over its whole number of periods.
        constexpr double amplitude = 1e6;
        std::vector<std::int32_t> x(2 * kRate);
        for (int i = 0; i < 2 * kRate; ++i) {
            const double phase = 2.0 * M_PI * c.frequency * i / kRate;
            x[i] = static_cast<std::int32_t>(amplitude * (c.frequency == 0 ? 1.0 : std::sin(phase)));
        }
        std::vector<extended> y(kRate);
        e->ApplyIir(y.data(), x.data());
        e->ApplyIir(y.data(), x.data() + kRate);
        std::complex<double> sum = 0;
        for (int i = 0; i < kRate; ++i)
            sum += static_cast<double>(y[i]) * std::polar(1.0, -2.0 * M_PI * c.frequency * i / kRate);
        const double measured = std::abs(sum) / kRate * (c.frequency == 0 ? 1.0 : 2.0) / amplitude;
        EXPECT_NEAR(measured, IirGain(*e, c.frequency), 1e-5) << c.type << " at " << c.frequency;
    }
}

TEST(IirFilter, StateCarriesAcrossBlocks)
{
    const auto x = RandomInts(12000, 7);
    for (const int type : {5, 6}) {
        auto whole = MakeEngine(16384, 12000, type, 3000.0f);
        auto pieces = MakeEngine(16384, 12000, type, 3000.0f);
        std::vector<extended> expected(x.size()), got(x.size());
        whole->ApplyIir(expected.data(), x.data());
        // Uneven pieces, one of a single sample.
        const int cuts[] = {0, 1, 2, 700, 5000, 12000};
        for (int k = 0; k + 1 < 6; ++k)
            pieces->ApplyIir(got.data() + cuts[k], x.data() + cuts[k], cuts[k + 1] - cuts[k]);
        for (std::size_t i = 0; i < x.size(); ++i)
            ASSERT_EQ(got[i], expected[i]) << "type " << type << " sample " << i;

        // A redesign starts the recursion again from rest.
        pieces->SetInputFilter(type, 3000.0, 0);
        EXPECT_EQ(pieces->IirX1, 0);
        EXPECT_EQ(pieces->IirY1, 0);
        pieces->ApplyIir(got.data(), x.data(), 10);
        whole->SetInputFilter(type, 3000.0, 0);
        whole->ApplyIir(expected.data(), x.data(), 10);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(got[i], expected[i]);
    }
}

TEST(FirFilter, BlocksEqualOneLongFiltering)
{
    struct Case {
        int type;
        int order;
        std::vector<int> blocks;  // block lengths, in order
    };
    // Even order (symmetric taps), odd order (general form), band pass, and
    // blocks shorter than the order, which pass through the history only.
    const Case cases[] = {{1, 256, {4096, 4096, 1000, 3}},
                          {1, 255, {4096, 1, 4095, 2048}},
                          {3, 300, {4096, 4096}},
                          {2, 200, {50, 120, 199, 200, 201, 3000}}};
    for (const Case& c : cases) {
        auto e = MakeEngine(4096, 4096);
        e->SetFirLength(c.order);
        e->SetInputFilter(c.type, 2000.0, 7000.0);
        int total = 0;
        for (const int b : c.blocks)
            total += b;
        const auto x = RandomInts(total, static_cast<unsigned>(c.order));
        const auto expected = Convolve(Taps(*e), x);

        std::vector<extended> got(total);
        int at = 0;
        for (const int b : c.blocks) {
            e->ApplyFir(got.data() + at, x.data() + at, b);
            at += b;
        }
        for (int i = 0; i < total; ++i)
            ASSERT_NEAR(static_cast<double>(got[i]), static_cast<double>(expected[i]), 1e-9)
                << "type " << c.type << ", order " << c.order << ", sample " << i;
    }
}

TEST(FirFilter, NewLengthStartsFromZeroHistory)
{
    auto e = MakeEngine(4096, 4096, 1, 1000.0f);
    const std::vector<std::int32_t> ones(4096, 1000);
    std::vector<extended> y(4096);
    e->ApplyFir(y.data(), ones.data());
    e->ApplyFir(y.data(), ones.data());
    EXPECT_NEAR(static_cast<double>(y[0]), 1000.0, 1e-12);  // full history of 1000s

    e->SetFirLength(10);
    e->SetInputFilter(1, 1000.0, 0);
    ASSERT_EQ(e->FirLength, 10);
    e->ApplyFir(y.data(), ones.data());
    // The first output sees one input and ten zeros; from the eleventh on the
    // whole (unity-gain) response is filled.
    EXPECT_EQ(y[0], e->FirCoefficients[0] * 1000);
    EXPECT_NEAR(static_cast<double>(y[10]), 1000.0, 1e-12);
    EXPECT_NEAR(static_cast<double>(y[4095]), 1000.0, 1e-12);
}

TEST(FirFilter, DefaultOrderRunsOverTheFrame)
{
    // The two-argument form filters FrameLength samples and leaves the rest.
    auto e = MakeEngine(8192, 6000, 2, 500.0f);
    const auto x = RandomInts(6000, 3);
    std::vector<extended> y(6001, -12345.0L);
    e->ApplyFir(y.data(), x.data());
    const auto expected = Convolve(Taps(*e), x);
    EXPECT_NEAR(static_cast<double>(y[5999]), static_cast<double>(expected[5999]), 1e-9);
    EXPECT_EQ(y[6000], -12345.0L);
}

TEST(FirFilter, TransformBuffersComeWithTheLengthNotTheBlock)
{
    // The capture thread filters without allocating: the transform filter's
    // buffers are held from the moment the order and the frame are known,
    // and a block still filters through them when the budget refuses all.
    constexpr int n = 16384;
    auto e = MakeEngine(n, n, 1, 3000.0f);  // order 1024
    ASSERT_GT(e->FirTransformSize(), 0);
    const std::size_t held = e->AllocatedBytes();
    const auto x = RandomInts(2 * n, 11);
    std::vector<extended> y(2 * n);
    {
        BudgetGuard refuseAll(1);
        e->ApplyFir(y.data(), x.data());
        e->ApplyFir(y.data() + n, x.data() + n);
    }
    EXPECT_EQ(e->AllocatedBytes(), held);
    ExpectNear(y, Convolve(Taps(*e), x), "through the transform");

    // A new order plans again: an order the direct form filters faster
    // holds no buffers.
    e->SetFirLength(10);
    EXPECT_EQ(e->FirTransformSize(), 0);
    EXPECT_LT(e->AllocatedBytes(), held - static_cast<std::size_t>(n) * sizeof(ComplexBin) / 8);
    e->SetFirLength(1024);
    EXPECT_EQ(e->AllocatedBytes(), held);
}

TEST(FirFilter, RefusedTransformBuffersLeaveTheDirectForm)
{
    // Taps of order 1024 take 16 KiB each, the transform segment 128 KiB: a
    // 32 KiB budget grants the one and refuses the other, silently.
    constexpr int n = 16384;
    auto e = MakeEngine(n, n);
    {
        BudgetGuard budget(32 * 1024);
        e->SetFirLength(1024);
    }
    ASSERT_EQ(e->FirLength, 1024);
    EXPECT_EQ(e->FirTransformSize(), 0);
    EXPECT_TRUE(ScriptedDialogs().Records().empty());
    e->SetInputFilter(3, 2000.0, 7000.0);
    const auto x = RandomInts(n + 100, 12);
    std::vector<extended> y(n + 100);
    e->ApplyFir(y.data(), x.data());
    e->ApplyFir(y.data() + n, x.data() + n, 100);
    ExpectNear(y, Convolve(Taps(*e), x), "direct form");
}

TEST(FirFilter, RefusedLengthKeepsTheFilterAndWarns)
{
    constexpr int n = 4096;
    auto e = MakeEngine(n, n, 1, 2000.0f);  // order 256, through the transform
    const auto taps = Taps(*e);
    const int transformSize = e->FirTransformSize();
    const auto x = RandomInts(3 * n, 5);
    std::vector<extended> y(3 * n);
    e->ApplyFir(y.data(), x.data());

    ScriptedDialogs().QueueButton(IDOK);
    {
        BudgetGuard budget(1024);  // 100001 taps of 16 bytes are refused
        e->SetFirLength(100000);
    }
    const std::vector<RecordedDialog> boxes = ScriptedDialogs().Records();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Problems allocating memory. Try to close other programs (close and start KL again).");
    EXPECT_EQ(boxes[0].caption, ApplicationTitle());
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, MB_ICONWARNING);
    EXPECT_EQ(boxes[0].type & MB_MODEMASK, MB_SYSTEMMODAL);

    // Order, taps, history and transform stay: the design that follows and
    // the next blocks continue the same filtering without a seam.
    EXPECT_EQ(e->FirLength, 256);
    EXPECT_EQ(Taps(*e), taps);
    EXPECT_EQ(e->FirTransformSize(), transformSize);
    e->SetInputFilter(1, 2000.0, 0);
    e->ApplyFir(y.data() + n, x.data() + n);
    e->ApplyFir(y.data() + 2 * n, x.data() + 2 * n);
    ExpectNear(y, Convolve(taps, x), "after the refusal");
}

namespace {

// Analytic inputs for the FIR table: exact integers, and the output each
// gives through taps h with a zero history before the first sample.
enum class Signal { Impulse, Step, QuarterRateSine };

std::int32_t SignalSample(Signal s, std::int64_t t, std::int32_t amplitude, std::int64_t at)
{
    switch (s) {
    case Signal::Impulse:
        return t == at ? amplitude : 0;
    case Signal::Step:
        return t >= at ? amplitude : 0;
    case Signal::QuarterRateSine: {
        // sin(pi t / 2): 0, 1, 0, -1, ...
        const std::int64_t phase = ((t % 4) + 4) % 4;
        return phase == 1 ? amplitude : (phase == 3 ? -amplitude : 0);
    }
    }
    return 0;
}

// The exact output at t, in extended, from the taps alone: the impulse
// gives the taps, the step their running sum; the sine, once the taps are
// all inside the stream, A Im(e^{i pi t / 2} H), H = sum h_j (-i)^j. (The
// sine's first order outputs see the zero start: there the sum is taken
// term by term.)
// runningSum[j] = h_0 + ... + h_j.
extended SignalOutput(Signal s, const std::vector<extended>& h, const std::vector<extended>& runningSum, std::int64_t t,
                      std::int32_t amplitude, std::int64_t at)
{
    const auto m = static_cast<std::int64_t>(h.size()) - 1;
    switch (s) {
    case Signal::Impulse:
        return t >= at && t - at <= m ? amplitude * h[static_cast<std::size_t>(t - at)] : 0.0L;
    case Signal::Step:
        return t >= at ? amplitude * runningSum[static_cast<std::size_t>(std::min(m, t - at))] : 0.0L;
    case Signal::QuarterRateSine: {
        if (t < m) {
            extended sum = 0;
            for (std::int64_t j = 0; j <= t; ++j)
                sum += h[static_cast<std::size_t>(j)] * SignalSample(s, t - j, amplitude, at);
            return sum;
        }
        // H = sum h_j (-i)^j: j = 0 mod 4 adds to the real part, 1 takes
        // from the imaginary part, 2 takes from the real part, 3 adds to the
        // imaginary part.
        extended hr = 0, hi = 0;
        for (std::int64_t j = 0; j <= m; ++j) {
            const extended v = h[static_cast<std::size_t>(j)];
            switch (j % 4) {
            case 0: hr += v; break;
            case 1: hi -= v; break;
            case 2: hr -= v; break;
            default: hi += v; break;
            }
        }
        // e^{i pi t / 2} = i^t.
        const std::int64_t phase = t % 4;
        const extended c = phase == 0 ? 1 : (phase == 2 ? -1 : 0);
        const extended sn = phase == 1 ? 1 : (phase == 3 ? -1 : 0);
        return amplitude * (sn * hr + c * hi);
    }
    }
    return 0;
}

const char* SignalName(Signal s)
{
    switch (s) {
    case Signal::Impulse:
        return "impulse";
    case Signal::Step:
        return "step";
    case Signal::QuarterRateSine:
        return "quarter-rate sine";
    }
    return "?";
}

}  // namespace

TEST(FirFilter, AnalyticSignalsThroughBothFormsAcrossBlocks)
{
    struct Case {
        int type;
        int order;
        int frame;
        bool transform;           // the planner's choice for the frame
        std::vector<int> blocks;  // block lengths, in order
    };
    // Short orders filter directly, long ones through the transform; odd
    // orders have unsymmetric taps. Blocks shorter than the order and a
    // single sample exercise the history on its own.
    const Case cases[] = {
        {1, 10, 4096, false, {4096, 4096, 7, 1, 4000}},
        {2, 64, 4096, true, {4096, 4096, 63, 1, 4032}},
        {3, 255, 8192, true, {8192, 100, 8092, 8192}},
        {1, 1024, 16384, true, {16384, 1000, 15384, 16384}},
        {4, 4096, 65536, true, {65536, 4095, 1, 61440, 65536}},
    };
    const Signal shapes[] = {Signal::Impulse, Signal::Step, Signal::QuarterRateSine};
    for (const Case& c : cases) {
        auto e = MakeEngine(c.frame, c.frame);
        e->SetFirLength(c.order);
        e->SetInputFilter(c.type, 2000.0, 7000.0);
        ASSERT_EQ(e->FirTransformSize() > 0, c.transform) << "order " << c.order;
        const std::vector<extended> h = Taps(*e);
        std::vector<extended> runningSum(h.size());
        extended sum = 0;
        for (std::size_t j = 0; j < h.size(); ++j)
            runningSum[j] = sum += h[j];
        std::int64_t total = 0;
        for (const int b : c.blocks)
            total += b;
        for (const Signal s : shapes) {
            for (const std::int32_t amplitude : {30000, 2147483647}) {
                // The impulse and the step start inside the second block,
                // so their response runs across a block boundary.
                const std::int64_t at = c.blocks[0] - c.order / 2;
                std::vector<std::int32_t> x(static_cast<std::size_t>(total));
                for (std::int64_t t = 0; t < total; ++t)
                    x[static_cast<std::size_t>(t)] = SignalSample(s, t, amplitude, at);
                // A fresh history: the new taps of a redesign keep it, so
                // the order is set again.
                e->SetFirLength(c.order);
                e->SetInputFilter(c.type, 2000.0, 7000.0);
                std::vector<extended> y(static_cast<std::size_t>(total));
                std::int64_t from = 0;
                for (const int b : c.blocks) {
                    e->ApplyFir(y.data() + from, x.data() + from, b);
                    from += b;
                }
                // Within double rounding of the largest value (measured
                // below 1e-15 of it), far below a float's resolution (6e-8).
                const double tolerance = 1e-13 * amplitude;
                for (std::int64_t t = 0; t < total; ++t) {
                    const extended expected = SignalOutput(s, h, runningSum, t, amplitude, at);
                    ASSERT_NEAR(static_cast<double>(y[static_cast<std::size_t>(t)]), static_cast<double>(expected),
                                tolerance)
                        << SignalName(s) << ", type " << c.type << ", order " << c.order << ", amplitude "
                        << amplitude << ", sample " << t;
                }
            }
        }
    }
}
