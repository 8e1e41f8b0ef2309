#pragma once
// How the device readers turn one element of a wave buffer into a 32-bit
// sample. Buffers are little-endian as the device delivers them: 8-bit
// elements are unsigned with 128 as zero, 16-bit ones signed, and 24- and
// 32-bit samples both sit in signed 32-bit slots (a 24-bit sample in the
// upper three bytes).
#include <cstdint>
#include <cstring>

template <int Bits>
inline std::int32_t DecodeElement(const std::uint8_t* buffer, std::int32_t element) noexcept
{
    static_assert(Bits == 8 || Bits == 16 || Bits == 24 || Bits == 32, "no such sample width");
    if constexpr (Bits == 8) {
        return static_cast<std::int32_t>(buffer[element]) - 128;
    } else if constexpr (Bits == 16) {
        std::int16_t v;
        std::memcpy(&v, buffer + 2 * static_cast<std::ptrdiff_t>(element), sizeof v);
        return v;
    } else {
        std::int32_t v;
        std::memcpy(&v, buffer + 4 * static_cast<std::ptrdiff_t>(element), sizeof v);
        if constexpr (Bits == 24)
            return v >> 8;  // arithmetic: keeps the sign, drops the unused low byte
        else
            return v;
    }
}
