// The buffer loader: one captured buffer into a spectrum engine, in the fixed
// order fetch, negation, DC removal, half-wave, input filter, window,
// bit-reversed store and zero padding. Runs on the capture thread once per
// buffer and channel.
#include <algorithm>
#include <cstring>

#include "engine/Fft.h"
#include "engine/Recorder.h"
#include "engine/Truncation.h"
#include "engine/WorkPair.h"
#include "vcl/Math.h"

namespace {

using Accessor = std::int32_t (Recorder::*)(const std::uint8_t*, std::int32_t);

// The recorder slot of each fetch type (index 0 unused).
constexpr Accessor FetchAccessors[7] = {
    nullptr,
    &Recorder::LeftSample,     // 1
    &Recorder::RightSample,    // 2
    &Recorder::MonoSample,     // 3
    &Recorder::DiffLeftRight,  // 4
    &Recorder::DiffRightLeft,  // 5
    &Recorder::ProductSample,  // 6
};

// Where the conditioned sample goes in the per-sample loop: straight into the
// spectrum (with or without the window), or only into IntBlock as the input of
// the filter that runs over the whole block afterwards.
enum class Store { Plain, Windowed, ForFilter };

// One of the specialised per-sample loops: every flag is a template argument,
// so nothing is tested per sample. The DC-removal state lives in locals and
// goes back to the engine at the end (the same values, the same operations).
template <bool Inverted, bool DcRemoval, bool HalfWave, Store Mode>
std::int32_t LoadSamples(Fft& e, Recorder& source, Accessor fetch, const std::uint8_t* data, std::int32_t index,
                         std::int32_t count)
{
    const extended a = e.DcA, b = e.DcB, c = e.DcC;
    extended lastInput = e.DcLastInput, lastOutput = e.DcLastOutput;
    extended* const time = e.TimeBlock;
    std::int32_t* const ints = e.IntBlock;
    const extended* const window = e.WindowTable;
    const std::int32_t* const reverse = e.BitReverse;
    ComplexBin* const spectrum = e.Spectrum;

    for (std::int32_t i = 0; i < count; ++i, ++index) {
        const std::int32_t raw = (source.*fetch)(data, index);
        // Negated wide: the most negative 32-bit sample becomes +2^31 instead
        // of wrapping back to itself.
        const extended x = Inverted ? -static_cast<extended>(raw) : static_cast<extended>(raw);
        extended y = x;
        if constexpr (DcRemoval) {
            y = a * x + b * lastInput + c * lastOutput;
            lastOutput = y;
            lastInput = x;
        }
        if constexpr (HalfWave) {
            if (y < 0)
                y = 0;
        }
        ints[i] = TruncSatInt32(y);
        if constexpr (Mode != Store::ForFilter) {
            time[i] = y;
            // The zero as bytes: see StoreTimeBlock.
            ComplexBin& bin = spectrum[reverse[i]];
            bin.re = Mode == Store::Windowed ? y * window[i] : y;
            std::memset(&bin.im, 0, sizeof bin.im);
        }
    }
    if constexpr (DcRemoval) {
        e.DcLastInput = lastInput;
        e.DcLastOutput = lastOutput;
    }
    return index;
}

using LoopFn = std::int32_t (*)(Fft&, Recorder&, Accessor, const std::uint8_t*, std::int32_t, std::int32_t);

template <bool Inverted, bool DcRemoval, bool HalfWave>
LoopFn PickStore(Store mode)
{
    switch (mode) {
    case Store::Plain:
        return &LoadSamples<Inverted, DcRemoval, HalfWave, Store::Plain>;
    case Store::Windowed:
        return &LoadSamples<Inverted, DcRemoval, HalfWave, Store::Windowed>;
    case Store::ForFilter:
        break;
    }
    return &LoadSamples<Inverted, DcRemoval, HalfWave, Store::ForFilter>;
}

template <bool Inverted>
LoopFn PickLoop(bool dcRemoval, bool halfWave, Store mode)
{
    if (dcRemoval)
        return halfWave ? PickStore<Inverted, true, true>(mode) : PickStore<Inverted, true, false>(mode);
    return halfWave ? PickStore<Inverted, false, true>(mode) : PickStore<Inverted, false, false>(mode);
}

// Filter types the engine has a design for: 1..4 FIR, 5..6 IIR.
bool IsFilterType(std::int32_t type) { return type >= 1 && type <= 6; }

// The filter over IntBlock into TimeBlock, then the window and the
// bit-reversed store of the filtered block, and IntBlock as its integer copy.
// The caller holds LockBor.
void FilterAndStore(Fft& e, std::int32_t type, std::int32_t count)
{
    if (type < 5)
        e.ApplyFirHeld(e.TimeBlock, e.IntBlock, count);
    else
        e.ApplyIirHeld(e.TimeBlock, e.IntBlock, count);
}

// The filtered block into the spectrum in bit-reversed order (windowed)
// and into IntBlock truncated.
//
// The bit-reversed stores land on a new cache line nearly every time, and an
// 80-bit value stored and loaded again waits for its store to reach the
// cache. The compiler keeps the zero imaginary part on the x87 stack by
// storing and reloading it, so the zero is written as bytes instead (all
// bits zero is 0.0 in extended), and the arrays are declared distinct so
// that nothing else is read back. (Writing the bins in their own order and
// gathering the samples, or in stretches of the reversal's halves, measured
// slower: the gathered 80-bit loads wait on their misses, and the halves'
// strides are multiples of 4 KiB, which share a set of the first-level
// cache.)
void StoreTimeBlock(Fft& e, std::int32_t count)
{
    const bool windowed = e.WindowType != 0;
    const extended* __restrict const time = e.TimeBlock;
    const extended* __restrict const window = e.WindowTable;
    const std::int32_t* __restrict const reverse = e.BitReverse;
    ComplexBin* __restrict const spectrum = e.Spectrum;
    std::int32_t* __restrict const ints = e.IntBlock;
    for (std::int32_t i = 0; i < count; ++i) {
        const extended v = time[i];
        ints[i] = TruncSatInt32(v);
        ComplexBin& bin = spectrum[reverse[i]];
        bin.re = windowed ? v * window[i] : v;
        std::memset(&bin.im, 0, sizeof bin.im);
    }
}

bool Loadable(const Fft* engine, const SampleCursor* cursor, std::int16_t type)
{
    return engine && cursor && cursor->Source && type >= 1 && type <= 6;
}

// One channel's buffer into its engine, from the cursor's position; returns
// the position after it. The filter holds LockBor unless the caller does.
std::int32_t LoadChannel(Fft& e, const SampleCursor& cursor, std::int16_t type, const BufferChoices& c, bool lockHeld)
{
    Recorder& source = *cursor.Source;
    // A buffer longer than the transform could not be stored; the block
    // arrays hold FftSize samples.
    const std::int32_t count = std::clamp(source.PointsPerBuffer, 0, e.FftSize);

    // The engine's filter type is read once: the GUI thread may change it
    // between blocks, and the whole block must see one choice.
    const std::int32_t filterType = e.FilterType;
    const bool filtering = !c.noFilter && IsFilterType(filterType);
    const Store mode = filtering ? Store::ForFilter : (e.WindowType != 0 ? Store::Windowed : Store::Plain);
    const LoopFn loop =
        c.inverted ? PickLoop<true>(c.dcRemoval, c.halfWave, mode) : PickLoop<false>(c.dcRemoval, c.halfWave, mode);

    const std::int32_t end = loop(e, source, FetchAccessors[type], cursor.Data, cursor.Index, count);

    if (filtering) {
        if (lockHeld) {
            FilterAndStore(e, filterType, count);
        } else {
            LockBorGuard guard;
            FilterAndStore(e, filterType, count);
        }
        StoreTimeBlock(e, count);
    }
    e.ZeroPad(count);
    return end;
}

}  // namespace

void ProcessBuffer(Fft* engine, SampleCursor* cursor, std::int16_t type, bool noFilter, bool halfWave,
                   bool dcRemoval, bool inverted)
{
    if (!Loadable(engine, cursor, type))
        return;  // a caller error; nothing sensible to load
    LoaderCursor = *cursor;
    LoaderCursor.Index = LoadChannel(*engine, LoaderCursor, type, {noFilter, halfWave, dcRemoval, inverted}, false);
}

void ProcessChannelPair(Fft* left, SampleCursor* leftCursor, const BufferChoices& leftChoices, Fft* right,
                        SampleCursor* rightCursor, const BufferChoices& rightChoices)
{
    const bool apart = Loadable(left, leftCursor, 1) && Loadable(right, rightCursor, 2) && left != right &&
                       leftCursor->Source == rightCursor->Source && leftCursor->Source->ChannelsReadApart();
    if (!apart) {
        const BufferChoices& l = leftChoices;
        const BufferChoices& r = rightChoices;
        ProcessBuffer(left, leftCursor, 1, l.noFilter, l.halfWave, l.dcRemoval, l.inverted);
        ProcessBuffer(right, rightCursor, 2, r.noFilter, r.halfWave, r.dcRemoval, r.inverted);
        return;
    }
    const SampleCursor rightStart = *rightCursor;
    std::int32_t rightEnd = 0;
    {
        // Both filters under one hold: the side thread's filter runs while
        // this thread holds the lock on its behalf.
        LockBorGuard guard;
        work_pair::Run([&] { LoadChannel(*left, *leftCursor, 1, leftChoices, true); },
                       [&] { rightEnd = LoadChannel(*right, rightStart, 2, rightChoices, true); });
    }
    LoaderCursor = rightStart;
    LoaderCursor.Index = rightEnd;
}

void Fft::RefilterTimeBlock(const extended* samples, std::int32_t filterType, std::int32_t n)
{
    const std::int32_t count = std::clamp(n, 0, FftSize);
    for (std::int32_t i = 0; i < count; ++i) {
        IntBlock[i] = TruncSatInt32(samples[i]);
        TimeBlock[i] = samples[i];
    }
    if (IsFilterType(filterType))
        FilterAndStore(*this, filterType, count);
    StoreTimeBlock(*this, count);
    ZeroPad(count);
}
