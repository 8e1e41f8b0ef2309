#pragma once
// The stereo device readers: frame i is elements 2i (left) and 2i + 1
// (right), each passed through its channel's delay line.
//
// Every call advances its line, so the loader calls each channel's accessor
// exactly once per sample, in increasing index order, for the delay to be a
// delay in samples. MonoSample and the base's difference and product slots
// advance both lines once. The delay lines live as long as the recorder, so a
// delay carries over from one buffer to the next.
#include <stdexcept>

#include "engine/Recorder.h"
#include "engine/SampleDecoding.h"

template <int BitsT>
class StereoRecorder : public Recorder {
public:
    // Built with the capture chain's five values; the channel count and bit
    // depth must be this reader's (std::invalid_argument otherwise).
    StereoRecorder(std::int32_t pointsPerBuffer, std::int32_t sampleRate, std::int32_t channels, std::int32_t bits,
                   std::int32_t deviceNumber)
        : Recorder(pointsPerBuffer, sampleRate, channels, bits, deviceNumber)
    {
        if (channels != 2 || bits != BitsT)
            throw std::invalid_argument("stereo reader built for another format");
    }

    // Left plus right (the left fetched first), saturated.
    std::int32_t MonoSample(const std::uint8_t* buffer, std::int32_t i) override
    {
        const std::int64_t left = LeftSample(buffer, i);
        const std::int64_t right = RightSample(buffer, i);
        return SaturateToInt32(left + right);
    }
    std::int32_t LeftSample(const std::uint8_t* buffer, std::int32_t i) override
    {
        return DelayLineLeft.Pass(DecodeElement<BitsT>(buffer, 2 * i), DelayLeft.load(std::memory_order_relaxed));
    }
    std::int32_t RightSample(const std::uint8_t* buffer, std::int32_t i) override
    {
        return DelayLineRight.Pass(DecodeElement<BitsT>(buffer, 2 * i + 1),
                                   DelayRight.load(std::memory_order_relaxed));
    }
    bool ChannelsReadApart() const override { return true; }
};

class RecorderS8 : public StereoRecorder<8> {
public:
    using StereoRecorder<8>::StereoRecorder;
};
class RecorderS16 : public StereoRecorder<16> {
public:
    using StereoRecorder<16>::StereoRecorder;
};
class RecorderS24 : public StereoRecorder<24> {
public:
    using StereoRecorder<24>::StereoRecorder;
};
class RecorderS32 : public StereoRecorder<32> {
public:
    using StereoRecorder<32>::StereoRecorder;
};
