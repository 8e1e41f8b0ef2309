#pragma once
// Frequency helpers and the THD calibration store that the main window keeps
// for its THD tab and every list of bin frequencies in the program.
#include <cstdint>
#include <vector>

#include "vcl/Classes.h"
#include "vcl/SysTypes.h"

// Frequency in Hz of bin i: sampleRate * i / fftSize (0 while fftSize is 0).
// Serves the main window's BinFrequency.
extended BinFrequency(std::int32_t i, std::int32_t sampleRate, std::int32_t fftSize);

// Width of one bin in Hz: sampleRate / fftSize, or 1.0 while fftSize is 0.
// Serves the main window's BinWidth.
extended BinWidth(std::int32_t sampleRate, std::int32_t fftSize);

// 2 ^ ceil(log2 n): 4096 -> 4096, 22050 -> 32768, 1000 -> 1024; 1 for n < 1.
extended NextPowerOfTwo(std::int32_t n);

// The transform size for a frame of `points` samples: the next power of two,
// as the main window's FftSize and the filter plot take it.
std::int32_t TransformSizeFor(std::int32_t points);

// The frequency texts of bins 1 .. fftSize / 2, fixed-point with 2 decimals
// ("10.77" at 44100 Hz and 4096 points), in the display's decimal separator.
std::vector<String> BinFrequencyTexts(std::int32_t sampleRate, std::int32_t fftSize);

// Replaces the list's entries with the optional leading entry ("None" for
// the phase meter, "DC" for the uncertainty window; empty for none) followed
// by the bin frequency texts. Serves the main window's FillFrequencyLists,
// which fills every frequency list from the same texts.
void FillFrequencyList(TStrings& list, const std::vector<String>& frequencyTexts,
                       const String& leadingEntry = String());

// The THD tab's first selection of its frequency list: the bin nearest to
// 1000 Hz from below, trunc(bufferPoints * 1000 / sampleRate - 1), kept
// inside 0 .. itemCount - 1 (0 for an empty list).
std::int32_t InitialThdItem(std::int32_t bufferPoints, std::int32_t sampleRate, std::int32_t itemCount);

// The THD calibration store of the main window: per calibration slot and
// channel a row of residual magnitudes indexed by bin (0 .. fftSize / 2),
// the slot that holds each bin's calibration (0: none) and a calibrated flag
// per bin. A single calibration uses slot 1; a sweep uses slot s for its
// s-th frequency.
class ThdCalibrationStore {
public:
    ThdCalibrationStore() = default;
    ~ThdCalibrationStore() { Free(); }
    ThdCalibrationStore(const ThdCalibrationStore&) = delete;
    ThdCalibrationStore& operator=(const ThdCalibrationStore&) = delete;

    // Releases what is held, then builds CalibrationSlots rows per channel of
    // fftSize / 2 + 1 zeroed values and the zeroed per-bin tables. When the
    // memory runs out at a row, the slot count becomes the number of rows
    // obtained and no further row is asked for; the tables of the second
    // channel follow the count as it then stands. The slot of the current bin
    // is not chosen here (see SelectItem).
    void Allocate(std::int32_t fftSize);
    // Releases everything; harmless when nothing is held.
    void Free();
    // The THD tab's frequency choice: CurrentBin = item + 1, its slot 1.
    void SelectItem(std::int32_t item);

    // Residual row of a slot for channel 0 (A) or 1 (B); null outside the
    // rows held.
    extended* Row(int channel, std::int32_t slot) const;
    // The row ThdSlotOfBin gives the current bin (null when none).
    extended* CurrentRow(int channel) const;

    extended** ResidualsA = nullptr;
    extended** ResidualsB = nullptr;
    std::int32_t* SlotOfBin = nullptr;       // BinCount + 1 entries
    std::uint8_t* BinFlags = nullptr;        // BinCount + 1 entries: bin calibrated
    std::int32_t CalibrationSlots = 50;      // rows per channel
    std::int32_t BinCount = 0;               // highest bin: fftSize / 2
    std::int32_t CurrentBin = 0;             // bin of the THD test frequency

private:
    std::int32_t rowsA_ = 0;
    std::int32_t rowsB_ = 0;
};
