#pragma once
// Plays interleaved stereo 16-bit frames as an endless loop on the virtual
// loopback's output (wave-output device 0), whose input then captures them
// at the same rate; the loop ends with Silence() or with the player.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "win/MMSystem.h"

class LoopbackPlayer {
public:
    LoopbackPlayer() = default;
    LoopbackPlayer(const LoopbackPlayer&) = delete;
    LoopbackPlayer& operator=(const LoopbackPlayer&) = delete;
    ~LoopbackPlayer() { Silence(); }

    void Play(std::vector<std::int16_t> frames, unsigned rate)
    {
        Silence();
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = 2;
        format.nSamplesPerSec = rate;
        format.wBitsPerSample = 16;
        format.nBlockAlign = 4;
        format.nAvgBytesPerSec = rate * 4;
        ASSERT_EQ(waveOutOpen(&output_, 0, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
        frames_ = std::move(frames);
        header_ = WAVEHDR{};
        header_.lpData = reinterpret_cast<char*>(frames_.data());
        header_.dwBufferLength = static_cast<DWORD>(frames_.size() * sizeof(std::int16_t));
        header_.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
        header_.dwLoops = 0xFFFFFFFFu;
        ASSERT_EQ(waveOutPrepareHeader(output_, &header_, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        ASSERT_EQ(waveOutWrite(output_, &header_, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }

    void Silence()
    {
        if (!output_)
            return;
        waveOutReset(output_);
        waveOutUnprepareHeader(output_, &header_, sizeof(WAVEHDR));
        waveOutClose(output_);
        output_ = nullptr;
    }

private:
    HWAVEOUT output_ = nullptr;
    WAVEHDR header_{};
    std::vector<std::int16_t> frames_;
};
