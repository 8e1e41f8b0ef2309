// The buffer loader fed by real readers on hand-made buffers: fetch types,
// the conditioning order (negation, DC removal, half-wave), the bit-reversed
// store with zero padding, the channel delay, and the filter step, which must
// equal the refilter loader on the same data.
#include "engine/Fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "engine/RecorderMono.h"
#include "engine/RecorderStereo.h"
#include "engine/WorkPair.h"

namespace {

constexpr int kRate = 44100;

std::unique_ptr<Fft> MakeEngine(int n, int frame, int window = 0, int filterType = 0, float f1 = 0)
{
    return std::make_unique<Fft>(n, kRate, frame, window, 1, filterType, f1, 0.0f, nullptr);
}

// Writes 16-bit elements into buffer 0 of a recorder (interleaved L, R for
// stereo) and returns a cursor at its start.
SampleCursor Fill16(Recorder& r, const std::vector<std::int16_t>& elements)
{
    std::memcpy(r.BufferData(0), elements.data(), elements.size() * sizeof(std::int16_t));
    return SampleCursor{r.BufferData(0), &r, 0, r.PointsPerBuffer};
}

SampleCursor FillMono(RecorderM16& r, const std::vector<std::int16_t>& samples) { return Fill16(r, samples); }

SampleCursor FillStereo(RecorderS16& r, const std::vector<std::int16_t>& left, const std::vector<std::int16_t>& right)
{
    std::vector<std::int16_t> frames;
    for (std::size_t i = 0; i < left.size(); ++i) {
        frames.push_back(left[i]);
        frames.push_back(right[i]);
    }
    return Fill16(r, frames);
}

// Bin of sample index i in the bit-reversed spectrum.
const ComplexBin& BinOf(const Fft& e, int i) { return e.Spectrum[e.BitReverse[i]]; }

}  // namespace

TEST(BufferLoader, FetchTypesPickTheirSlot)
{
    constexpr int points = 8;
    RecorderS16 rec(points, kRate, 2, 16, 1);
    const std::vector<std::int16_t> left = {1, -2, 300, -400, 5, 6, -7000, 32767};
    const std::vector<std::int16_t> right = {10, 20, -30, 40, -50, 600, 7, -32768};
    struct Case {
        std::int16_t type;
        std::int64_t (*value)(std::int64_t l, std::int64_t r);
    };
    const Case cases[] = {
        {1, [](std::int64_t l, std::int64_t) { return l; }},
        {2, [](std::int64_t, std::int64_t r) { return r; }},
        {3, [](std::int64_t l, std::int64_t r) { return l + r; }},
        {4, [](std::int64_t l, std::int64_t r) { return l - r; }},
        {5, [](std::int64_t l, std::int64_t r) { return r - l; }},
        {6, [](std::int64_t l, std::int64_t r) { return l * r; }},
    };
    for (const Case& c : cases) {
        auto e = MakeEngine(8, points);
        SampleCursor cursor = FillStereo(rec, left, right);
        ProcessBuffer(e.get(), &cursor, c.type, true, false, false, false);
        for (int i = 0; i < points; ++i) {
            const extended expected = static_cast<extended>(c.value(left[i], right[i]));
            EXPECT_EQ(e->TimeBlock[i], expected) << "type " << c.type << " sample " << i;
            EXPECT_EQ(e->IntBlock[i], expected) << "type " << c.type << " sample " << i;
        }
        // The loader's own cursor walked the buffer; the caller's did not move.
        EXPECT_EQ(LoaderCursor.Index, points);
        EXPECT_EQ(cursor.Index, 0);
    }
}

TEST(BufferLoader, NegationComesFirstThenHalfWave)
{
    // x = the mono sample; each row: the flags and what one sample becomes.
    struct Case {
        std::int16_t sample;
        bool inverted, halfWave;
        extended stored;
    };
    const Case cases[] = {
        {-5, false, true, 0},  {5, false, true, 5},   {-5, true, true, 5},        {5, true, true, 0},
        {-5, false, false, -5}, {5, true, false, -5}, {-32768, true, false, 32768}, {0, true, true, 0},
    };
    RecorderM16 rec(4, kRate, 1, 16, 1);
    for (const Case& c : cases) {
        auto e = MakeEngine(4, 4);
        SampleCursor cursor = FillMono(rec, {c.sample, c.sample, c.sample, c.sample});
        ProcessBuffer(e.get(), &cursor, 1, true, c.halfWave, false, c.inverted);
        EXPECT_EQ(e->TimeBlock[3], c.stored) << c.sample << " inverted " << c.inverted << " half " << c.halfWave;
        EXPECT_EQ(BinOf(*e, 3).re, c.stored);
    }
}

TEST(BufferLoader, MostNegative32BitSampleInvertsToPlusTwoToThe31)
{
    RecorderM32 rec(2, kRate, 1, 32, 1);
    const std::int32_t samples[2] = {INT32_MIN, INT32_MAX};
    std::memcpy(rec.BufferData(0), samples, sizeof samples);
    SampleCursor cursor{rec.BufferData(0), &rec, 0, 2};
    auto e = MakeEngine(2, 2);
    ProcessBuffer(e.get(), &cursor, 1, true, false, false, true);
    EXPECT_EQ(e->TimeBlock[0], 2147483648.0L);
    EXPECT_EQ(e->TimeBlock[1], -2147483647.0L);
    EXPECT_EQ(e->IntBlock[0], INT32_MAX);  // the integer copy saturates
}

TEST(BufferLoader, DcRemovalDecaysToOneOverEIn15916Samples)
{
    constexpr int points = 16384;
    RecorderM16 rec(points, kRate, 1, 16, 1);
    const std::vector<std::int16_t> constant(points, 1000);
    {
        auto e = MakeEngine(points, points);
        SampleCursor cursor = FillMono(rec, constant);
        ProcessBuffer(e.get(), &cursor, 1, true, false, true, false);
        const extended first = e->TimeBlock[0];
        EXPECT_NEAR(static_cast<double>(first), static_cast<double>(e->DcA * 1000), 1e-12);
        // After the first sample the output falls by e = exp(-2 pi 1e-5) per
        // sample: 1/e of the first value 15916 samples later.
        EXPECT_NEAR(static_cast<double>(e->TimeBlock[1] / first), std::exp(-2 * M_PI * 1e-5), 1e-15);
        EXPECT_NEAR(static_cast<double>(e->TimeBlock[15916] / first), std::exp(-1.0), 1e-4);
        // The state goes on in the next buffer: no new step at its start.
        const extended last = e->TimeBlock[points - 1];
        cursor = FillMono(rec, constant);
        ProcessBuffer(e.get(), &cursor, 1, true, false, true, false);
        EXPECT_NEAR(static_cast<double>(e->TimeBlock[0] / last), std::exp(-2 * M_PI * 1e-5), 1e-15);
    }
    {
        auto e = MakeEngine(points, points);
        SampleCursor cursor = FillMono(rec, constant);
        ProcessBuffer(e.get(), &cursor, 1, true, false, false, false);
        EXPECT_EQ(e->TimeBlock[0], 1000);
        EXPECT_EQ(e->TimeBlock[points - 1], 1000);
    }
}

TEST(BufferLoader, HalfWaveClampsTheDcRemovedValue)
{
    // A step down from 1000 to 0: the DC-removed value swings negative at the
    // step, which the half-wave then clamps to 0.
    RecorderM16 rec(8, kRate, 1, 16, 1);
    const std::vector<std::int16_t> step = {1000, 1000, 1000, 1000, 0, 0, 0, 0};
    auto plain = MakeEngine(8, 8);
    auto diode = MakeEngine(8, 8);
    SampleCursor cursor = FillMono(rec, step);
    ProcessBuffer(plain.get(), &cursor, 1, true, false, true, false);
    cursor = FillMono(rec, step);
    ProcessBuffer(diode.get(), &cursor, 1, true, true, true, false);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(diode->TimeBlock[i], plain->TimeBlock[i] < 0 ? 0 : plain->TimeBlock[i]) << i;
        EXPECT_EQ(plain->TimeBlock[i] < 0, i >= 4) << i;
    }
}

TEST(BufferLoader, BitReversedStoreWithWindowAndZeroPadding)
{
    // A frame of 20 samples in a 32-point transform: 20 windowed samples in
    // their bit-reversed bins, the other 12 bins zero, whatever they held.
    constexpr int points = 20;
    RecorderM16 rec(points, kRate, 1, 16, 1);
    std::vector<std::int16_t> samples(points);
    for (int i = 0; i < points; ++i)
        samples[i] = static_cast<std::int16_t>(100 * i - 777);
    for (const int window : {0, 1}) {
        auto e = MakeEngine(32, points, window);
        for (int k = 0; k < 32; ++k)
            e->Spectrum[k] = {123.0L, 456.0L};
        SampleCursor cursor = FillMono(rec, samples);
        ProcessBuffer(e.get(), &cursor, 1, true, false, false, false);
        for (int i = 0; i < points; ++i) {
            const extended w = window ? (1 - std::cos(ConstantsTable::TwoPi * i / (points - 1))) * 0.5L : 1.0L;
            EXPECT_NEAR(static_cast<double>(BinOf(*e, i).re), static_cast<double>(samples[i] * w), 1e-12) << i;
            EXPECT_EQ(BinOf(*e, i).im, 0);
            EXPECT_EQ(e->TimeBlock[i], samples[i]);  // before the window
        }
        for (int i = points; i < 32; ++i) {
            EXPECT_EQ(BinOf(*e, i).re, 0) << i;
            EXPECT_EQ(BinOf(*e, i).im, 0) << i;
        }
    }
}

TEST(BufferLoader, ChannelDelayIsExactWithAndWithoutDcRemoval)
{
    // The same signal on both channels, the left delayed by 5 samples, over
    // two buffers: the left engine's block is the right one's, 5 samples late.
    constexpr int points = 64, delay = 5;
    for (const bool dc : {false, true}) {
        RecorderS16 rec(points, kRate, 2, 16, 1);
        rec.DelayLeft = delay;
        auto left = MakeEngine(points, points);
        auto right = MakeEngine(points, points);
        std::vector<extended> l, r;
        for (int buffer = 0; buffer < 2; ++buffer) {
            std::vector<std::int16_t> s(points);
            for (int i = 0; i < points; ++i)
                s[i] = static_cast<std::int16_t>(((buffer * points + i) * 7919) % 20000 - 10000);
            SampleCursor cursor = FillStereo(rec, s, s);
            ProcessBuffer(left.get(), &cursor, 1, true, false, dc, false);
            ProcessBuffer(right.get(), &cursor, 2, true, false, dc, false);
            l.insert(l.end(), left->TimeBlock, left->TimeBlock + points);
            r.insert(r.end(), right->TimeBlock, right->TimeBlock + points);
        }
        for (int i = 0; i < delay; ++i)
            EXPECT_EQ(l[i], 0) << i;
        for (int i = delay; i < 2 * points; ++i)
            ASSERT_EQ(l[i], r[i - delay]) << "dc " << dc << " sample " << i;
    }
}

TEST(BufferLoader, FilterStepFiltersTheConditionedIntegers)
{
    // With a filter the block is conditioned, truncated to integers,
    // filtered, then windowed; IntBlock ends as the filtered block's copy.
    constexpr int points = 1024;
    RecorderM16 rec(points, kRate, 1, 16, 1);
    std::vector<std::int16_t> samples(points);
    for (int i = 0; i < points; ++i)
        samples[i] = static_cast<std::int16_t>(((i * 7919) % 20000) - 10000);
    auto loaded = MakeEngine(points, points, 1, 1, 3000.0f);
    auto reference = MakeEngine(points, points, 1, 1, 3000.0f);

    SampleCursor cursor = FillMono(rec, samples);
    ProcessBuffer(loaded.get(), &cursor, 1, false, false, true, false);

    // The same conditioning by hand: DC removal, then truncation.
    auto conditioned = MakeEngine(points, points);
    cursor = FillMono(rec, samples);
    ProcessBuffer(conditioned.get(), &cursor, 1, true, false, true, false);
    std::vector<extended> filtered(points);
    reference->ApplyFir(filtered.data(), conditioned->IntBlock);
    for (int i = 0; i < points; ++i) {
        ASSERT_EQ(loaded->TimeBlock[i], filtered[i]) << i;
        ASSERT_EQ(BinOf(*loaded, i).re, filtered[i] * loaded->WindowTable[i]) << i;
        ASSERT_EQ(loaded->IntBlock[i], static_cast<std::int32_t>(filtered[i])) << i;
    }

    // The no-filter flag wins over the engine's filter type.
    auto bypass = MakeEngine(points, points, 0, 1, 3000.0f);
    cursor = FillMono(rec, samples);
    ProcessBuffer(bypass.get(), &cursor, 1, true, false, false, false);
    for (int i = 0; i < points; ++i)
        ASSERT_EQ(bypass->TimeBlock[i], samples[i]) << i;
}

TEST(BufferLoader, FilteredBlockFillsEveryBitReversedBinOnce)
{
    // The filtered block's store, at odd and even stage counts, whole and
    // zero-padded frames: bin rev(i) holds sample i windowed for i below
    // the frame and zero above it, every imaginary part is zero (whatever
    // the bins held before), and IntBlock is the filtered block truncated.
    struct Case {
        int points;
        int frame;
    };
    const Case cases[] = {{32, 20}, {64, 64}, {128, 100}, {1024, 1024}, {2048, 1500}};
    for (const Case& c : cases) {
        RecorderM16 rec(c.frame, kRate, 1, 16, 1);
        std::vector<std::int16_t> samples(static_cast<std::size_t>(c.frame));
        for (int i = 0; i < c.frame; ++i)
            samples[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(((i * 7919) % 20000) - 10000);
        auto e = MakeEngine(c.points, c.frame, 1, 1, 3000.0f);
        for (int k = 0; k < c.points; ++k)
            e->Spectrum[k] = {123.0L, 456.0L};
        SampleCursor cursor = FillMono(rec, samples);
        ProcessBuffer(e.get(), &cursor, 1, false, false, false, false);
        int stages = 0;
        while ((1 << stages) < c.points)
            ++stages;
        for (int i = 0; i < c.points; ++i) {
            int reversed = 0;
            for (int bit = 0; bit < stages; ++bit)
                reversed |= ((i >> bit) & 1) << (stages - 1 - bit);
            const ComplexBin& bin = e->Spectrum[reversed];
            if (i < c.frame) {
                ASSERT_EQ(bin.re, e->TimeBlock[i] * e->WindowTable[i]) << c.points << " points, sample " << i;
                ASSERT_EQ(e->IntBlock[i], static_cast<std::int32_t>(std::trunc(e->TimeBlock[i]))) << i;
            } else {
                ASSERT_EQ(bin.re, 0) << c.points << " points, sample " << i;
            }
            ASSERT_EQ(bin.im, 0) << c.points << " points, sample " << i;
        }
    }
}

TEST(RefilterTimeBlock, EqualsTheLoadersFilterAndWindow)
{
    // Two buffers through the loader and the same samples through the
    // refilter loader: the filter state carries the same way in both.
    constexpr int points = 2048;
    struct Case {
        int type;
        float cutoff;
    };
    const Case cases[] = {{0, 0.0f}, {1, 2500.0f}, {2, 300.0f}, {5, 1000.0f}, {6, 1000.0f}};
    RecorderM16 rec(points, kRate, 1, 16, 1);
    for (const Case& c : cases) {
        auto loaded = MakeEngine(4096, points, 3, c.type, c.cutoff);
        auto refiltered = MakeEngine(4096, points, 3, c.type, c.cutoff);
        for (int buffer = 0; buffer < 2; ++buffer) {
            std::vector<std::int16_t> samples(points);
            std::vector<extended> values(points);
            for (int i = 0; i < points; ++i) {
                samples[i] = static_cast<std::int16_t>(((buffer * points + i) * 104729) % 30000 - 15000);
                values[i] = samples[i];
            }
            SampleCursor cursor = FillMono(rec, samples);
            ProcessBuffer(loaded.get(), &cursor, 1, c.type == 0, false, false, false);
            refiltered->RefilterTimeBlock(values.data(), c.type, points);
            for (int k = 0; k < 4096; ++k) {
                ASSERT_EQ(refiltered->Spectrum[k].re, loaded->Spectrum[k].re) << "type " << c.type << " bin " << k;
                ASSERT_EQ(refiltered->Spectrum[k].im, loaded->Spectrum[k].im) << "type " << c.type << " bin " << k;
            }
            for (int i = 0; i < points; ++i) {
                ASSERT_EQ(refiltered->TimeBlock[i], loaded->TimeBlock[i]) << "type " << c.type << " sample " << i;
                ASSERT_EQ(refiltered->IntBlock[i], loaded->IntBlock[i]) << "type " << c.type << " sample " << i;
            }
        }
    }
}

// Both channels of a stereo buffer loaded side by side (through the FIR by
// transform, DC removal, negation and the channel delays, block after
// block): the engines and LoaderCursor hold the bits of the two loads one
// after the other.
TEST(BufferLoader, AChannelPairLoadsSideBySideWithTheBitsOfOneAfterTheOther)
{
    constexpr int points = 16384;
    const bool parallel = work_pair::Parallel();
    RecorderS16 side(points, kRate, 2, 16, 1), inTurn(points, kRate, 2, 16, 1);
    for (Recorder* r : {static_cast<Recorder*>(&side), static_cast<Recorder*>(&inTurn)}) {
        r->DelayLeft = 3;
        r->DelayRight = 17;
    }
    auto a1 = MakeEngine(points, points, 1, 1, 4000), b1 = MakeEngine(points, points, 1, 1, 4000);
    auto a2 = MakeEngine(points, points, 1, 1, 4000), b2 = MakeEngine(points, points, 1, 1, 4000);
    const BufferChoices left{false, false, true, false}, right{false, false, true, true};
    auto bits = [](const extended* v, int count) {
        std::vector<unsigned char> out(std::size_t(count) * 10);
        for (int i = 0; i < count; ++i)
            std::memcpy(out.data() + std::size_t(i) * 10, v + i, 10);
        return out;
    };
    for (int block = 0; block < 3; ++block) {
        std::vector<std::int16_t> l(points), r(points);
        for (int i = 0; i < points; ++i) {
            const double t = double(i + block * points) / kRate;
            l[std::size_t(i)] = std::int16_t(12000 * std::sin(6.283185307179586 * 1000 * t) + 700);
            r[std::size_t(i)] = std::int16_t(8000 * std::sin(6.283185307179586 * 2500 * t) - 300);
        }
        work_pair::SetParallel(true);
        SampleCursor c1 = FillStereo(side, l, r), c1right = c1;
        ProcessChannelPair(a1.get(), &c1, left, b1.get(), &c1right, right);
        const SampleCursor after1 = LoaderCursor;
        work_pair::SetParallel(false);
        SampleCursor c2 = FillStereo(inTurn, l, r);
        ProcessBuffer(a2.get(), &c2, 1, left.noFilter, left.halfWave, left.dcRemoval, left.inverted);
        ProcessBuffer(b2.get(), &c2, 2, right.noFilter, right.halfWave, right.dcRemoval, right.inverted);
        const SampleCursor after2 = LoaderCursor;
        EXPECT_EQ(after1.Index, after2.Index);
        for (auto [x, y] : {std::pair{a1.get(), a2.get()}, std::pair{b1.get(), b2.get()}}) {
            ASSERT_EQ(bits(x->TimeBlock, points), bits(y->TimeBlock, points)) << block;
            ASSERT_EQ(std::memcmp(x->IntBlock, y->IntBlock, points * sizeof(std::int32_t)), 0) << block;
            ASSERT_EQ(bits(&x->Spectrum[0].re, 2 * points), bits(&y->Spectrum[0].re, 2 * points)) << block;
        }
    }
    work_pair::SetParallel(parallel);
}
