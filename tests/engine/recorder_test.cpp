// The recorder's readers and layout, without a device: decoding of every
// width, the stereo delay lines, the combined slots and the format record.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Recorder.h"
#include "engine/RecorderMono.h"
#include "engine/RecorderStereo.h"

namespace {

// Any channel count but 1 takes the stereo readers, and any depth but 8, 16 or 24 falls to the
// 32-bit ones, so a mistyped case builds a reader instead of failing here. `points` counts frames
// per buffer, not bytes or single elements.
std::unique_ptr<Recorder> MakeReader(int channels, int bits, int points)
{
    // The rate comes back as the literal 48000 in the wave format test, so the two have to change
    // together.
    constexpr int rate = 48000, device = 1;
    if (channels == 1) {
        switch (bits) {
        case 8: return std::make_unique<RecorderM8>(points, rate, 1, 8, device);
        case 16: return std::make_unique<RecorderM16>(points, rate, 1, 16, device);
        case 24: return std::make_unique<RecorderM24>(points, rate, 1, 24, device);
        default: return std::make_unique<RecorderM32>(points, rate, 1, 32, device);
        }
    }
    switch (bits) {
    case 8: return std::make_unique<RecorderS8>(points, rate, 2, 8, device);
    case 16: return std::make_unique<RecorderS16>(points, rate, 2, 16, device);
    case 24: return std::make_unique<RecorderS24>(points, rate, 2, 24, device);
    default: return std::make_unique<RecorderS32>(points, rate, 2, 32, device);
    }
}

// Writes element `e` of a buffer as the device would: 8-bit unsigned bytes,
// 16-bit signed, 32-bit slots for 24 and 32 bits.
void PutElement(std::vector<std::uint8_t>& buffer, int bits, int e, std::int64_t raw)
{
    // `e` counts elements, not bytes: element 5 starts at byte 5, 10 or 20 for 8, 16 or wider
    // depths. The caller sizes the buffer, since nothing is bounds-checked here.
    if (bits == 8) {
        buffer[e] = static_cast<std::uint8_t>(raw);
    } else if (bits == 16) {
        // Narrowing first makes the two copied bytes the sample itself. Copying with memcpy avoids
        // writing through a cast pointer into a byte buffer.
        const auto v = static_cast<std::int16_t>(raw);
        std::memcpy(&buffer[2 * e], &v, 2);
    } else {
        // Going through unsigned keeps the low 32 bits, so a pattern given as the positive
        // 0x80000000 and a sample given as INT32_MIN store the same four bytes.
        const auto v = static_cast<std::uint32_t>(raw);
        std::memcpy(&buffer[4 * e], &v, 4);
    }
}

// 24 bits takes 4 bytes, not 24 / 8 = 3, because the sample travels in a 32-bit slot. Buffer sizes
// in these tests rest on this agreeing with PutElement.
int ElementBytes(int bits) { return bits > 16 ? 4 : bits / 8; }

struct DecodeCase {
    int bits;
    std::int64_t raw;  // element as stored (bit pattern for 32-bit slots)
    std::int32_t sample;
};

// 8-bit elements are offset by 128, so a stored 1 gives 1 - 128 = -127. A 24-bit sample sits in
// the upper three bytes of its slot: 0x000001FF loses its low byte 0xFF and gives 1, and
// 0x80000000 gives -8388608. The rows cover both ends of each range and the values next to zero.
const DecodeCase kDecodeCases[] = {
    {8, 0, -128},
    {8, 128, 0},
    {8, 255, 127},
    {8, 1, -127},
    {16, -32768, -32768},
    {16, 0, 0},
    {16, 32767, 32767},
    {16, -1, -1},
    {24, 0x80000000LL, -8388608},
    {24, 0x7FFFFF00LL, 8388607},
    {24, 0x7FFFFFFFLL, 8388607},  // the low byte is not part of the sample
    {24, 0xFFFFFF00LL, -1},
    {24, 0x000001FFLL, 1},
    {32, 0x80000000LL, INT32_MIN},
    {32, 0x7FFFFFFFLL, INT32_MAX},
    {32, 0xFFFFFFFFLL, -1},
};

TEST(RecorderReaders, MonoReadersDecodeEveryWidthIntoSlotsTwoToFour)
{
    for (const DecodeCase& c : kDecodeCases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, element " + std::to_string(c.raw));
        auto r = MakeReader(1, c.bits, 4);
        // The zero fill is silence except at 8 bits, where a stored 0 means -128. That does no
        // harm, as only element 2 is read.
        std::vector<std::uint8_t> buffer(4 * ElementBytes(c.bits), 0);
        PutElement(buffer, c.bits, 2, c.raw);
        const std::uint8_t* b = buffer.data();
        EXPECT_EQ(r->MonoSample(b, 2), c.sample);
        // With a single channel, left and right both come from the same element, which is why the
        // differences below are 0 and the product is a square.
        EXPECT_EQ(r->LeftSample(b, 2), c.sample);
        EXPECT_EQ(r->RightSample(b, 2), c.sample);
        EXPECT_EQ(r->DiffRightLeft(b, 2), 0);
        EXPECT_EQ(r->DiffLeftRight(b, 2), 0);
        // Squaring in 64 bits cannot overflow: even INT32_MIN squared is 2^62. At 16 bits the
        // largest square, 32768 * 32768 = 1073741824, still fits the result, so saturation shows
        // only in the 24 and 32-bit rows.
        const std::int64_t square = static_cast<std::int64_t>(c.sample) * c.sample;
        EXPECT_EQ(r->ProductSample(b, 2), square > INT32_MAX ? INT32_MAX : square);
    }
}

TEST(RecorderReaders, StereoReadersWithoutDelayGiveTheFrameUnchanged)
{
    for (const DecodeCase& c : kDecodeCases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, element " + std::to_string(c.raw));
        auto r = MakeReader(2, c.bits, 4);
        std::vector<std::uint8_t> buffer(8 * ElementBytes(c.bits), 0);
        // Silence has to be written explicitly for 8 bits, where a zeroed buffer would decode to
        // -128 in the frames expected to be 0.
        const std::int64_t zero = c.bits == 8 ? 128 : 0;
        for (int e = 0; e < 8; ++e) PutElement(buffer, c.bits, e, zero);
        // Frames are interleaved left then right, so frame 3 owns elements 6 and 7. Only element 6
        // gets the value, and a reader that swapped the channels would fail the right-hand check.
        PutElement(buffer, c.bits, 2 * 3, c.raw);  // left of frame 3
        const std::uint8_t* b = buffer.data();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(r->LeftSample(b, i), 0);
            EXPECT_EQ(r->RightSample(b, i), 0);
        }
        EXPECT_EQ(r->LeftSample(b, 3), c.sample);
        EXPECT_EQ(r->RightSample(b, 3), 0);
    }
}

TEST(RecorderReaders, ReadersRefuseAFormatThatIsNotTheirs)
{
    // Each construction breaks one condition: two channels for a mono reader, 16 bits for the
    // 24-bit reader, three channels for a stereo one, and a negative number of points.
    EXPECT_THROW(RecorderM16(64, 48000, 2, 16, 1), std::invalid_argument);
    EXPECT_THROW(RecorderS24(64, 48000, 2, 16, 1), std::invalid_argument);
    EXPECT_THROW(RecorderS16(64, 48000, 3, 16, 1), std::invalid_argument);
    EXPECT_THROW(RecorderS16(-1, 48000, 2, 16, 1), std::invalid_argument);
}

// Stereo buffer of `points` frames in `bits` whose samples are given.
std::vector<std::uint8_t> StereoBuffer(int bits, const std::vector<std::int32_t>& left,
                                       const std::vector<std::int32_t>& right)
{
    // The size is taken from `left` alone and `right` is indexed with the same i, so both vectors
    // must have the same length.
    std::vector<std::uint8_t> buffer(2 * left.size() * ElementBytes(bits));
    for (std::size_t i = 0; i < left.size(); ++i) {
        // Inverse of the readers' decoding: 8 bits adds the 128 offset and 24 bits moves the
        // sample up one byte, so -1 is stored as 0xFFFFFF00. The shift is done on an unsigned
        // value, which drops the top byte instead of shifting a negative number.
        const auto put = [&](int e, std::int32_t s) {
            if (bits == 8)
                PutElement(buffer, bits, e, s + 128);
            else if (bits == 24)
                PutElement(buffer, bits, e, static_cast<std::int64_t>(static_cast<std::uint32_t>(s) << 8));
            else
                PutElement(buffer, bits, e, s);
        };
        put(static_cast<int>(2 * i), left[i]);
        put(static_cast<int>(2 * i + 1), right[i]);
    }
    return buffer;
}

// The delay line as a plain shift register: move entries 0..d-1 up one
// place, store x in entry 0, return entry d.
struct ShiftingDelayLine {
    // Entry d is read directly, so the delay must stay below `length`. The zero fill is what comes
    // out until d samples have passed.
    explicit ShiftingDelayLine(int length) : entries(length, 0) {}
    std::int32_t Pass(std::int32_t x, int d)
    {
        // Runs from the top down so that each entry is read before it is overwritten; upwards,
        // entry 0 would be copied into all of them. Entries above d are left alone, so this
        // matches a real history only while d stays the same between calls. With d = 0 nothing
        // moves and x comes straight back.
        for (int k = d; k > 0; --k) entries[k] = entries[k - 1];
        entries[0] = x;
        return entries[d];
    }
    std::vector<std::int32_t> entries;
};

TEST(RecorderReaders, LeftDelayOfThreeStartsWithZerosAndCarriesIntoTheNextBuffer)
{
    // Buffers of 4 with a delay of 3: frames 0 to 2 give the initial zeros, frame 3 gives 11, and
    // 12, 13 and 14 come out during the second buffer. Losing the line's state between buffers
    // would bring the zeros back there.
    RecorderS16 r(4, 48000, 2, 16, 1);
    r.DelayLeft = 3;
    const auto first = StereoBuffer(16, {11, 12, 13, 14}, {-1, -2, -3, -4});
    const auto second = StereoBuffer(16, {21, 22, 23, 24}, {-5, -6, -7, -8});
    std::vector<std::int32_t> left, right;
    for (const auto* b : {&first, &second})
        for (int i = 0; i < 4; ++i) {
            left.push_back(r.LeftSample(b->data(), i));
            right.push_back(r.RightSample(b->data(), i));
        }
    EXPECT_EQ(left, (std::vector<std::int32_t>{0, 0, 0, 11, 12, 13, 14, 21}));
    EXPECT_EQ(right, (std::vector<std::int32_t>{-1, -2, -3, -4, -5, -6, -7, -8}));
}

TEST(RecorderReaders, DelaysMatchTheShiftRegisterOverManyBuffers)
{
    struct Case {
        int bits, points, delayLeft, delayRight;
    };
    // The delays include 0 and the largest possible value, points - 1 (63 of 64, 16 of 17, 99 of
    // 100), and one case has buffers of a single frame, where 0 is the only delay there is.
    const Case cases[] = {{16, 64, 0, 0}, {16, 64, 1, 63}, {8, 64, 63, 5}, {24, 17, 16, 0}, {32, 1, 0, 0},
                          {32, 100, 37, 99}};
    std::mt19937 random(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, " + std::to_string(c.points) + " points, delays " +
                     std::to_string(c.delayLeft) + "/" + std::to_string(c.delayRight));
        auto r = MakeReader(2, c.bits, c.points);
        r->DelayLeft = c.delayLeft;
        r->DelayRight = c.delayRight;
        // Built once per case, like the reader, so the history runs on through the five blocks.
        ShiftingDelayLine refLeft(c.points), refRight(c.points);
        // Gives the full range of the depth, for example -8388608 to 8388607 at 24 bits. At 32
        // bits, two such samples can add up to more than 32 bits hold, so the mono check also
        // meets saturation.
        const std::int64_t lo = c.bits == 32 ? INT32_MIN : -(1LL << (c.bits - 1));
        const std::int64_t hi = c.bits == 32 ? INT32_MAX : (1LL << (c.bits - 1)) - 1;
        std::uniform_int_distribution<std::int64_t> sample(lo, hi);
        for (int block = 0; block < 5; ++block) {
            std::vector<std::int32_t> left(c.points), right(c.points);
            for (int i = 0; i < c.points; ++i) {
                left[i] = static_cast<std::int32_t>(sample(random));
                right[i] = static_cast<std::int32_t>(sample(random));
            }
            const auto buffer = StereoBuffer(c.bits, left, right);
            for (int i = 0; i < c.points; ++i) {
                // Every third frame goes through the mono slot, which must
                // advance both lines once, as a left and a right call do.
                const std::int32_t l = refLeft.Pass(left[i], c.delayLeft);
                const std::int32_t rr = refRight.Pass(right[i], c.delayRight);
                if (i % 3 == 2) {
                    // Added in 64 bits, so that the expected value is clamped from the true sum
                    // and not from a wrapped one.
                    const std::int64_t sum = static_cast<std::int64_t>(l) + rr;
                    ASSERT_EQ(r->MonoSample(buffer.data(), i),
                              sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : sum)
                        << "block " << block << " frame " << i;
                } else {
                    ASSERT_EQ(r->LeftSample(buffer.data(), i), l) << "block " << block << " frame " << i;
                    ASSERT_EQ(r->RightSample(buffer.data(), i), rr) << "block " << block << " frame " << i;
                }
            }
        }
    }
}

TEST(RecorderReaders, AChangedDelayReachesBackIntoTheTrueHistory)
{
    // After a change the line gives the sample passed d calls earlier, even
    // where a shorter delay was in force meanwhile.
    RecorderS16 r(8, 48000, 2, 16, 1);
    const auto buffer = StereoBuffer(16, {1, 2, 3, 4, 5, 6, 7, 8}, {0, 0, 0, 0, 0, 0, 0, 0});
    // With the delay still 0, frame i gives its own value i + 1, and each call also enters that
    // value into the history used below.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(r.LeftSample(buffer.data(), i), i + 1);
    r.DelayLeft = 4;
    // Frame 5 carries 6 and the sample four calls earlier was 2. A line that kept no more than its
    // current delay needs would have nothing to return here.
    EXPECT_EQ(r.LeftSample(buffer.data(), 5), 2);
    EXPECT_EQ(r.LeftSample(buffer.data(), 6), 3);
    // Out of range delays are held at the ends of 0 .. points - 1.
    r.DelayLeft = 1000;
    // 1000 is held at 8 - 1 = 7, and seven calls before the value 8 came the very first sample, 1.
    EXPECT_EQ(r.LeftSample(buffer.data(), 7), 1);
    r.DelayLeft = -5;
    EXPECT_EQ(r.LeftSample(buffer.data(), 0), 1);
}

TEST(RecorderReaders, CombinedSlotsSaturateInsteadOfWrapping)
{
    struct Case {
        std::int32_t left, right;
        std::int32_t mono, rightMinusLeft, leftMinusRight, product;
    };
    // The results are clamped from the exact ones. In the fourth row right minus left is
    // -2147483649, one below INT32_MIN, and in the fifth 65536 * 65536 is 2^32, which a wrapping
    // product would turn into 0.
    const Case cases[] = {
        {INT32_MAX, INT32_MAX, INT32_MAX, 0, 0, INT32_MAX},
        {INT32_MIN, INT32_MIN, INT32_MIN, 0, 0, INT32_MAX},
        {INT32_MIN, INT32_MAX, -1, INT32_MAX, INT32_MIN, INT32_MIN},
        {INT32_MAX, -2, INT32_MAX - 2, INT32_MIN, INT32_MAX, INT32_MIN},
        {65536, 65536, 131072, 0, 0, INT32_MAX},
        {-3, 7, 4, 10, -10, -21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + ", " + std::to_string(c.right));
        const auto buffer = StereoBuffer(32, {c.left}, {c.right});
        // One frame per buffer leaves 0 as the only delay, so the four calls can read frame 0
        // repeatedly without disturbing one another.
        RecorderS32 r(1, 48000, 2, 32, 1);
        EXPECT_EQ(r.MonoSample(buffer.data(), 0), c.mono);
        EXPECT_EQ(r.DiffRightLeft(buffer.data(), 0), c.rightMinusLeft);
        EXPECT_EQ(r.DiffLeftRight(buffer.data(), 0), c.leftMinusRight);
        EXPECT_EQ(r.ProductSample(buffer.data(), 0), c.product);
    }
}

// Records the order in which the base's combined slots fetch, as the
// simulated readers (whose accessors advance generator state) depend on it.
class FetchLog : public Recorder {
public:
    // The format only has to satisfy the base constructor. The accessors below ignore the buffer,
    // which is why the test can pass nullptr.
    FetchLog() : Recorder(4, 48000, 2, 16, 1) {}
    std::int32_t MonoSample(const std::uint8_t*, std::int32_t) override { return 0; }
    std::int32_t LeftSample(const std::uint8_t*, std::int32_t) override
    {
        log += 'L';
        return 3;
    }
    std::int32_t RightSample(const std::uint8_t*, std::int32_t) override
    {
        log += 'R';
        return 5;
    }
    std::string log;
};

TEST(RecorderSlots, CombinedSlotsFetchInTheirOrder)
{
    FetchLog r;
    // 3 for left and 5 for right make the sign show which operand is subtracted. The product is 15
    // in either order, so only the log tells how it fetched.
    EXPECT_EQ(r.DiffRightLeft(nullptr, 0), 2);
    EXPECT_EQ(r.DiffLeftRight(nullptr, 0), -2);
    EXPECT_EQ(r.ProductSample(nullptr, 0), 15);
    // Read in pairs: right then left for DiffRightLeft, left then right for DiffLeftRight, right
    // then left for ProductSample. Swapping a pair leaves these results alone but would change the
    // draws of a reader that uses random numbers.
    EXPECT_EQ(r.log, "RLLRRL");
}

TEST(RecorderLayout, FieldsFollowTheFormat)
{
    struct Case {
        int channels, bits, blockAlign;
    };
    // 24 bits has the same block size as 32 because of its 32-bit slots.
    for (const Case c : {Case{1, 8, 1}, Case{2, 8, 2}, Case{1, 16, 2}, Case{2, 16, 4}, Case{1, 24, 4}, Case{2, 24, 8},
                         Case{1, 32, 4}, Case{2, 32, 8}}) {
        SCOPED_TRACE(std::to_string(c.channels) + " x " + std::to_string(c.bits));
        auto r = MakeReader(c.channels, c.bits, 1000);
        EXPECT_EQ(r->BlockAlign, c.blockAlign);
        EXPECT_EQ(r->BufferBytes, 1000 * c.blockAlign);
        // The channel count enters twice, once through blockAlign. Stereo at 16 bits therefore
        // gets 80000 bytes while ten buffers use 40000, and that spare half is what lets Reset
        // widen the format in place. Mono has no spare.
        EXPECT_EQ(r->DataAreaBytes(), static_cast<std::size_t>(1000 * c.blockAlign * c.channels * 10));
        EXPECT_EQ(r->CurrentHeader, 0);
        EXPECT_FALSE(r->Running);
        EXPECT_FALSE(r->Simulated);
        EXPECT_EQ(r->Device.Result, 2u);
        EXPECT_EQ(r->DelayLeft, 0);
        EXPECT_EQ(r->DelayRight, 0);
        // The ten buffers lie back to back, with no gap or padding between them.
        for (int i = 0; i < 10; ++i) EXPECT_EQ(r->BufferData(i), r->DataArea.get() + i * r->BufferBytes);
    }
}

TEST(RecorderLayout, ResetTakesAWiderStereoFormatInTheSameArea)
{
    // The area is sized here, by the 16-bit stereo format: 256 * 4 * 2 * 10 = 20480 bytes.
    RecorderS16 r(256, 48000, 2, 16, 1);
    std::uint8_t* const area = r.DataArea.get();
    r.CurrentHeader = 4;
    r.Running = true;
    r.Reset(256, 96000, 2, 32, 3);
    // The buffers must not move, so the wider format has to fit in what was allocated at
    // construction.
    EXPECT_EQ(r.DataArea.get(), area);
    EXPECT_EQ(r.Bits, 32);
    EXPECT_EQ(r.SampleRate, 96000);
    EXPECT_EQ(r.DeviceNumber, 3);
    EXPECT_EQ(r.BlockAlign, 8);
    EXPECT_EQ(r.BufferBytes, 2048);
    EXPECT_EQ(r.CurrentHeader, 0);
    EXPECT_FALSE(r.Running);
    // An exact fit: ten buffers of 2048 bytes fill the 20480 completely. At 512 points they would
    // need 40960, which is refused below.
    EXPECT_LE(static_cast<std::size_t>(10 * r.BufferBytes), r.DataAreaBytes());
    // More than the area holds is refused and changes nothing.
    EXPECT_THROW(r.Reset(512, 48000, 2, 32, 1), std::length_error);
    EXPECT_EQ(r.PointsPerBuffer, 256);
    // Mono has no spare room: 256 * 2 * 10 = 5120 bytes are there and 32 bits would need 10240.
    RecorderM16 mono(256, 48000, 1, 16, 1);
    EXPECT_THROW(mono.Reset(256, 48000, 1, 32, 1), std::length_error);
}

TEST(RecorderLayout, AttachCursorPointsAtTheCurrentHeader)
{
    RecorderS16 r(64, 48000, 2, 16, 1);
    // No device is opened here, so the headers are pointed at their buffers by hand.
    for (int i = 0; i < 10; ++i) r.Headers[i].lpData = reinterpret_cast<LPSTR>(r.BufferData(i));
    r.CurrentHeader = 7;
    // The 99 stands for a stale value from an earlier block, which attaching must replace.
    SampleCursor cursor{nullptr, nullptr, 99, 0};
    r.AttachCursor(cursor);
    EXPECT_EQ(cursor.Data, r.BufferData(7));
    EXPECT_EQ(cursor.Source, &r);
    EXPECT_EQ(cursor.Index, 0);
    EXPECT_EQ(cursor.Count, 64);
}

class ExtensibleSetting : public ::testing::Test {
protected:
    // The choice is global to the process. Resetting it here also covers a test that ends early,
    // so later tests start with it off.
    void TearDown() override { SetExtensibleCapture(false); }
};

TEST_F(ExtensibleSetting, WaveFormatRecordFollowsDepthChannelsAndTheExtensibleChoice)
{
    struct Case {
        int channels, bits;
        bool extensible;
        // `validBits` is compared only in the extensible rows; the 0 in the PCM rows is a filler.
        WORD tag, container, validBits, blockAlign, cbSize;
    };
    // The choice matters only above 16 bits: 8 and 16 stay plain PCM with it on. With it off, 24
    // bits is announced as plain 32-bit PCM. The 22 is the number of bytes WAVEFORMATEXTENSIBLE
    // adds after WAVEFORMATEX.
    const Case cases[] = {
        {1, 8, true, WAVE_FORMAT_PCM, 8, 0, 1, 0},
        {2, 16, true, WAVE_FORMAT_PCM, 16, 0, 4, 0},
        {2, 16, false, WAVE_FORMAT_PCM, 16, 0, 4, 0},
        {2, 24, false, WAVE_FORMAT_PCM, 32, 0, 8, 0},
        {2, 24, true, WAVE_FORMAT_EXTENSIBLE, 32, 24, 8, 22},
        {1, 24, true, WAVE_FORMAT_EXTENSIBLE, 32, 24, 4, 22},
        {2, 32, false, WAVE_FORMAT_PCM, 32, 0, 8, 0},
        {1, 32, true, WAVE_FORMAT_EXTENSIBLE, 32, 32, 4, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " x " + std::to_string(c.bits) + (c.extensible ? " Extns" : ""));
        // Set before the reader is built and asked for its format, as the previous row may have
        // left the other choice in force.
        SetExtensibleCapture(c.extensible);
        auto r = MakeReader(c.channels, c.bits, 64);
        const WAVEFORMATEXTENSIBLE f = r->WaveFormat();
        EXPECT_EQ(f.Format.wFormatTag, c.tag);
        EXPECT_EQ(f.Format.nChannels, c.channels);
        EXPECT_EQ(f.Format.nSamplesPerSec, 48000u);
        EXPECT_EQ(f.Format.wBitsPerSample, c.container);
        EXPECT_EQ(f.Format.nBlockAlign, c.blockAlign);
        // For 24-bit stereo this is 48000 * 8 = 384000, counted by the 4-byte slots and not by the
        // 3 bytes that carry sound.
        EXPECT_EQ(f.Format.nAvgBytesPerSec, 48000u * c.blockAlign);
        EXPECT_EQ(f.Format.cbSize, c.cbSize);
        if (c.tag == WAVE_FORMAT_EXTENSIBLE) {
            EXPECT_EQ(f.Samples.wValidBitsPerSample, c.validBits);
            EXPECT_EQ(f.dwChannelMask, 3u);
            EXPECT_TRUE(f.SubFormat == KSDATAFORMAT_SUBTYPE_PCM);
        }
    }
}

}  // namespace
