#pragma once
// The generator's output sample layout: interleaved stereo frames, left
// first, little-endian. 8 bits unsigned with 128 as zero, 16 bits signed,
// 24 bits as the value shifted left by 8 in a signed 32-bit word, 32 bits
// signed. Values beyond the depth saturate at its limits.
#include "win/WinTypes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace generator_samples {

// TruncSat<std::int32_t> for a double: the SSE conversion, without the
// extended conversion's switch of the x87 rounding mode, for loops over
// whole buffers.
inline std::int32_t TruncateDouble(double value)
{
    if (value != value)
        return 0;
    if (value >= 2147483648.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

// Bytes of one stereo frame at a bit depth (24 bits travel in 32).
constexpr int FrameBytes(int bits) { return bits == 8 ? 2 : (bits == 16 ? 4 : 8); }

// Writes one sample of a channel (0 left, 1 right) into a frame.
inline void Write(BYTE* buffer, int bits, std::int64_t frame, int channel, std::int32_t value)
{
    switch (bits) {
    case 8: {
        const std::int32_t v = std::clamp<std::int32_t>(value, -128, 127) + 128;
        buffer[2 * frame + channel] = static_cast<BYTE>(v);
        break;
    }
    case 16: {
        const auto v = static_cast<std::int16_t>(std::clamp<std::int32_t>(value, -32768, 32767));
        std::memcpy(buffer + 4 * frame + 2 * channel, &v, 2);
        break;
    }
    case 24: {
        const auto v = static_cast<std::int32_t>(
            static_cast<std::uint32_t>(std::clamp<std::int32_t>(value, -(1 << 23), (1 << 23) - 1)) << 8);
        std::memcpy(buffer + 8 * frame + 4 * channel, &v, 4);
        break;
    }
    default:
        std::memcpy(buffer + 8 * frame + 4 * channel, &value, 4);
        break;
    }
}

// Reads back one sample written by Write.
inline std::int32_t Read(const BYTE* buffer, int bits, std::int64_t frame, int channel)
{
    switch (bits) {
    case 8:
        return static_cast<std::int32_t>(buffer[2 * frame + channel]) - 128;
    case 16: {
        std::int16_t v;
        std::memcpy(&v, buffer + 4 * frame + 2 * channel, 2);
        return v;
    }
    case 24: {
        std::int32_t v;
        std::memcpy(&v, buffer + 8 * frame + 4 * channel, 4);
        return v >> 8;
    }
    default: {
        std::int32_t v;
        std::memcpy(&v, buffer + 8 * frame + 4 * channel, 4);
        return v;
    }
    }
}

}  // namespace generator_samples
