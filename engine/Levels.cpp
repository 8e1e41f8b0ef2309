/*
 * Converts FFT bin numbers to frequencies, texts and list entries, and holds the calibration rows
 * of the THD test. BinFrequencyTexts starts at bin 1, so in a list without a leading entry item i
 * stands for bin i + 1, and InitialThdItem and SelectItem both count that way. In the store,
 * Allocate has to run before SelectItem or CurrentRow has any effect. Pointers from Row and
 * CurrentRow end with the next Allocate or Free.
 */
#include "engine/Levels.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "vcl/Math.h"
#include "vcl/SysUtils.h"
#include "win/MemoryBudget.h"

extended BinFrequency(std::int32_t i, std::int32_t sampleRate, std::int32_t fftSize)
{
    if (fftSize == 0)
        return 0.0L;
    // The cast makes the product extended; 192000 * 16384 would overflow 32 bits.
    return static_cast<extended>(sampleRate) * i / fftSize;
}

extended BinWidth(std::int32_t sampleRate, std::int32_t fftSize)
{
    return fftSize == 0 ? 1.0L : static_cast<extended>(sampleRate) / fftSize;
}

extended NextPowerOfTwo(std::int32_t n)
{
    if (n < 1)
        return 1.0L;
    return std::ldexp(1.0L, Ceil(Log2(static_cast<extended>(n))));
}

std::int32_t TransformSizeFor(std::int32_t points) { return TruncSat<std::int32_t>(NextPowerOfTwo(points)); }

std::vector<String> BinFrequencyTexts(std::int32_t sampleRate, std::int32_t fftSize)
{
    std::vector<String> texts;
    // A negative fftSize gives no texts instead of a huge reserve.
    const std::int32_t count = std::max(fftSize / 2, 0);
    texts.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 1; i <= count; ++i)
        texts.push_back(FloatToStrF(BinFrequency(i, sampleRate, fftSize), ffFixed, 15, 2));
    return texts;
}

void FillFrequencyList(TStrings& list, const std::vector<String>& frequencyTexts, const String& leadingEntry)
{
    // One update, so that a control's widget is refilled once.
    list.BeginUpdate();
    list.Clear();
    if (!leadingEntry.empty())
        list.Add(leadingEntry);
    for (const String& text : frequencyTexts)
        list.Add(text);
    list.EndUpdate();
}

std::int32_t InitialThdItem(std::int32_t bufferPoints, std::int32_t sampleRate, std::int32_t itemCount)
{
    if (itemCount < 1 || sampleRate <= 0)
        return 0;
    // With 4096 points at 44100 Hz this is 92.88 - 1, cut to item 91, which is bin 92 at 990.5 Hz.
    const std::int32_t item =
        TruncSat<std::int32_t>(static_cast<extended>(bufferPoints) * 1000.0L / sampleRate - 1.0L);
    return std::clamp(item, 0, itemCount - 1);
}

// --- calibration store ------------------------------------------------------------

namespace {

// Rows of one channel: stops at the first row the memory refuses and returns
// how many it got (the table itself failing gives none).
std::int32_t AllocateRows(extended**& table, std::int32_t wanted, std::size_t rowLength)
{
    // Null from the start, so ReleaseRows returns at once if the table itself cannot be had.
    table = nullptr;
    if (wanted < 1)
        return 0;
    try {
        table = memory_budget::NewArray<extended*>(static_cast<std::size_t>(wanted));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    std::fill(table, table + wanted, nullptr);
    std::int32_t got = 0;
    try {
        for (; got < wanted; ++got) {
            table[got] = memory_budget::NewArray<extended>(rowLength);
            std::fill(table[got], table[got] + rowLength, 0.0L);
        }
    } catch (const std::bad_alloc&) {
    }
    // Rows obtained before a failure are kept; the caller has to remember this count for
    // ReleaseRows.
    return got;
}

void ReleaseRows(extended**& table, std::int32_t rows)
{
    if (!table)
        return;
    for (std::int32_t r = 0; r < rows; ++r)
        delete[] table[r];
    delete[] table;
    table = nullptr;
}

}  // namespace

void ThdCalibrationStore::Allocate(std::int32_t fftSize)
{
    Free();
    BinCount = std::max(fftSize / 2, 0);
    // Rows are indexed by bin up to N/2, the highest harmonic a THD reads.
    const std::size_t length = static_cast<std::size_t>(BinCount) + 1;
    // rowsA_ keeps the true row count for Free, because CalibrationSlots can still shrink. If A
    // gets 50 rows and B only 30, CalibrationSlots ends at 30 while 50 rows of A must be deleted.
    rowsA_ = AllocateRows(ResidualsA, CalibrationSlots, length);
    CalibrationSlots = std::min(CalibrationSlots, rowsA_);
    rowsB_ = AllocateRows(ResidualsB, CalibrationSlots, length);
    CalibrationSlots = std::min(CalibrationSlots, rowsB_);
    SlotOfBin = new std::int32_t[length]();
    BinFlags = new std::uint8_t[length]();
    CurrentBin = 0;
}

void ThdCalibrationStore::Free()
{
    ReleaseRows(ResidualsA, rowsA_);
    ReleaseRows(ResidualsB, rowsB_);
    rowsA_ = 0;
    rowsB_ = 0;
    delete[] SlotOfBin;
    SlotOfBin = nullptr;
    delete[] BinFlags;
    BinFlags = nullptr;
}

void ThdCalibrationStore::SelectItem(std::int32_t item)
{
    if (!SlotOfBin)
        return;
    // Item i of the frequency list is bin i + 1; bin 0 has no harmonics.
    CurrentBin = std::clamp(item + 1, 1, std::max(BinCount, 1));
    // With BinCount 0 the clamp above still yields bin 1, which lies past the one-entry table, so
    // nothing is written then.
    if (CurrentBin <= BinCount)
        SlotOfBin[CurrentBin] = 1;
}

extended* ThdCalibrationStore::Row(int channel, std::int32_t slot) const
{
    extended** table = channel == 0 ? ResidualsA : ResidualsB;
    if (!table || slot < 0 || slot >= CalibrationSlots)
        return nullptr;
    return table[slot];
}

extended* ThdCalibrationStore::CurrentRow(int channel) const
{
    // CurrentBin is a public field, so it is checked against the table before it is used as an
    // index.
    if (!SlotOfBin || CurrentBin < 0 || CurrentBin > BinCount)
        return nullptr;
    return Row(channel, SlotOfBin[CurrentBin]);
}
