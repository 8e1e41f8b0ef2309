#pragma once
// The mono device readers: sample i is element i of the buffer, and the left,
// right and mono slots all give it. The difference slots therefore give 0 and
// the product slot the square (saturated at the 32-bit limits).
#include <stdexcept>

#include "engine/Recorder.h"
#include "engine/SampleDecoding.h"

template <int BitsT>
class MonoRecorder : public Recorder {
public:
    // Built with the capture chain's five values; the channel count and bit
    // depth must be this reader's (std::invalid_argument otherwise).
    MonoRecorder(std::int32_t pointsPerBuffer, std::int32_t sampleRate, std::int32_t channels, std::int32_t bits,
                 std::int32_t deviceNumber)
        : Recorder(pointsPerBuffer, sampleRate, channels, bits, deviceNumber)
    {
        if (channels != 1 || bits != BitsT)
            throw std::invalid_argument("mono reader built for another format");
    }

    std::int32_t MonoSample(const std::uint8_t* buffer, std::int32_t i) override
    {
        return DecodeElement<BitsT>(buffer, i);
    }
    std::int32_t LeftSample(const std::uint8_t* buffer, std::int32_t i) override
    {
        return DecodeElement<BitsT>(buffer, i);
    }
    std::int32_t RightSample(const std::uint8_t* buffer, std::int32_t i) override
    {
        return DecodeElement<BitsT>(buffer, i);
    }
    bool ChannelsReadApart() const override { return true; }
};

class RecorderM8 : public MonoRecorder<8> {
public:
    using MonoRecorder<8>::MonoRecorder;
};
class RecorderM16 : public MonoRecorder<16> {
public:
    using MonoRecorder<16>::MonoRecorder;
};
class RecorderM24 : public MonoRecorder<24> {
public:
    using MonoRecorder<24>::MonoRecorder;
};
class RecorderM32 : public MonoRecorder<32> {
public:
    using MonoRecorder<32>::MonoRecorder;
};
