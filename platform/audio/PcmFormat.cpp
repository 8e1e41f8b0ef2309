/*
 * Checks and builds wave format records, and moves single samples between a device buffer and the
 * common 32-bit form. ParseWaveFormat turns a record into a PcmFormat, and the two Make functions
 * go the other way. ReadSample and WriteSample choose by containerBits alone and treat anything
 * but 8 or 16 as a 32-bit slot, so they rely on a format that ParseWaveFormat would accept.
 */
#include "audio/PcmFormat.h"

#include <cstring>

namespace audio {

MMRESULT ParseWaveFormat(const WAVEFORMATEX* format, PcmFormat* out) {
    if (format == nullptr) return MMSYSERR_INVALPARAM;
    PcmFormat f;
    f.channels = format->nChannels;
    f.sampleRate = format->nSamplesPerSec;
    f.containerBits = format->wBitsPerSample;
    f.validBits = format->wBitsPerSample;

    if (format->wFormatTag == WAVE_FORMAT_EXTENSIBLE) {
        // The extensible fields add 22 bytes after the basic record. This must be checked before
        // the copy below, which reads all of them.
        if (format->cbSize < 22) return WAVERR_BADFORMAT;
        WAVEFORMATEXTENSIBLE ext;
        std::memcpy(&ext, format, sizeof ext);
        if (!(ext.SubFormat == KSDATAFORMAT_SUBTYPE_PCM)) return WAVERR_BADFORMAT;
        f.validBits = ext.Samples.wValidBitsPerSample;
        // Zero valid bits are taken to mean that the whole container is used.
        if (f.validBits == 0) f.validBits = f.containerBits;
        const bool ok = (f.containerBits == 8 && f.validBits == 8) || (f.containerBits == 16 && f.validBits == 16) ||
                        (f.containerBits == 32 && (f.validBits == 24 || f.validBits == 32));
        if (!ok) return WAVERR_BADFORMAT;
    } else if (format->wFormatTag == WAVE_FORMAT_PCM) {
        if (f.containerBits != 8 && f.containerBits != 16 && f.containerBits != 32) return WAVERR_BADFORMAT;
    } else {
        return WAVERR_BADFORMAT;
    }
    if (f.channels != 1 && f.channels != 2) return WAVERR_BADFORMAT;
    if (f.sampleRate == 0) return WAVERR_BADFORMAT;
    if (format->nBlockAlign != f.BlockAlign()) return WAVERR_BADFORMAT;
    // Multiplied in 64 bits so that a huge rate cannot wrap to a matching number. Stereo 16-bit at
    // 48000 needs 48000 * 4 = 192000.
    if (format->nAvgBytesPerSec != static_cast<std::uint64_t>(f.sampleRate) * f.BlockAlign()) return WAVERR_BADFORMAT;
    // Written only on success; a null out just checks the record.
    if (out != nullptr) *out = f;
    return MMSYSERR_NOERROR;
}

WAVEFORMATEX MakeWaveFormat(const PcmFormat& f) {
    WAVEFORMATEX w{};
    w.wFormatTag = WAVE_FORMAT_PCM;
    w.nChannels = static_cast<WORD>(f.channels);
    w.nSamplesPerSec = f.sampleRate;
    w.wBitsPerSample = static_cast<WORD>(f.containerBits);
    w.nBlockAlign = static_cast<WORD>(f.BlockAlign());
    w.nAvgBytesPerSec = f.sampleRate * f.BlockAlign();
    w.cbSize = 0;
    return w;
}

WAVEFORMATEXTENSIBLE MakeExtensibleFormat(const PcmFormat& f) {
    WAVEFORMATEXTENSIBLE e{};
    e.Format = MakeWaveFormat(f);
    e.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    e.Format.cbSize = 22;
    e.Samples.wValidBitsPerSample = static_cast<WORD>(f.validBits);
    e.dwChannelMask = SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT;
    e.SubFormat = KSDATAFORMAT_SUBTYPE_PCM;
    return e;
}

std::int32_t ReadSample(const BYTE* data, std::size_t i, const PcmFormat& f) {
    switch (f.containerBits) {
    case 8:
        // The shift is done on an unsigned value because the difference may be negative. Byte 0
        // gives -128 and so the lowest 32-bit value.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(data[i] - 128) << 24);
    case 16: {
        std::int16_t v;
        // Copied bytewise, so the buffer needs no alignment.
        std::memcpy(&v, data + 2 * i, 2);
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) << 16);
    }
    default: {
        std::int32_t v;
        std::memcpy(&v, data + 4 * i, 4);
        return v;
    }
    }
}

void WriteSample(BYTE* data, std::size_t i, const PcmFormat& f, std::int32_t value) {
    switch (f.containerBits) {
    case 8:
        // The shift keeps the sign and gives -128 to 127, which the offset moves to 0 to 255.
        data[i] = static_cast<BYTE>((value >> 24) + 128);
        break;
    case 16: {
        const auto v = static_cast<std::int16_t>(value >> 16);
        std::memcpy(data + 2 * i, &v, 2);
        break;
    }
    default: {
        // A 24-bit container's low byte carries nothing.
        const std::int32_t v = f.validBits == 24 ? static_cast<std::int32_t>(static_cast<std::uint32_t>(value) & 0xFFFFFF00u)
                                                 : value;
        std::memcpy(data + 4 * i, &v, 4);
        break;
    }
    }
}

void FillSilence(BYTE* data, std::size_t frames, const PcmFormat& f) {
    // One byte value can fill the whole buffer, since zero in the wider formats is all zero bytes.
    std::memset(data, f.containerBits == 8 ? 128 : 0, frames * f.BlockAlign());
}

}  // namespace audio
