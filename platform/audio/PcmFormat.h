#pragma once
// PCM sample formats as the sound devices understand them, and the one
// conversion rule every device uses between formats.
//
// Inside the devices a sample travels as a left-justified 32-bit signed value
// (full scale is full scale at every depth): an 8-bit sample (unsigned, 128 =
// zero) becomes (v - 128) << 24, a 16-bit sample v << 16, and a 24-bit sample
// sits in the upper three bytes of its 32-bit container, as it does in the
// buffers. Going to a smaller depth drops the low bits (truncation).
#include <cstddef>
#include <cstdint>

#include "win/MMSystem.h"

namespace audio {

struct PcmFormat {
    unsigned channels = 2;        // 1 or 2
    unsigned sampleRate = 48000;  // frames per second
    unsigned containerBits = 16;  // 8, 16 or 32 bits per sample slot
    unsigned validBits = 16;      // 8, 16, 24 (in a 32-bit slot) or 32

    unsigned BlockAlign() const { return channels * containerBits / 8; }
    bool operator==(const PcmFormat&) const = default;
};

// Reads a wave format record. Accepted: WAVE_FORMAT_PCM with 8, 16 or 32 bits,
// and WAVE_FORMAT_EXTENSIBLE with the PCM sub-format, 8 / 16 bits or a 32-bit
// container holding 24 or 32 valid bits; one or two channels; nBlockAlign and
// nAvgBytesPerSec consistent with the rest. Packed 3-byte samples are not
// accepted: the program always sends 24 bits in 32-bit containers. Returns
// MMSYSERR_NOERROR, MMSYSERR_INVALPARAM for a null record, or
// WAVERR_BADFORMAT. The sampling rate is not judged here: that is the device's
// business.
MMRESULT ParseWaveFormat(const WAVEFORMATEX* format, PcmFormat* out);

// Fills a record (plain PCM form) that ParseWaveFormat turns back into f;
// 24 valid bits need the extensible form, see MakeExtensibleFormat.
WAVEFORMATEX MakeWaveFormat(const PcmFormat& f);
WAVEFORMATEXTENSIBLE MakeExtensibleFormat(const PcmFormat& f);

// Sample i (frame * channels + channel) of a buffer in format f as a
// left-justified 32-bit value, and the reverse.
std::int32_t ReadSample(const BYTE* data, std::size_t i, const PcmFormat& f);
void WriteSample(BYTE* data, std::size_t i, const PcmFormat& f, std::int32_t value);

// Writes `frames` frames of silence (8-bit silence is 128).
void FillSilence(BYTE* data, std::size_t frames, const PcmFormat& f);

}  // namespace audio
