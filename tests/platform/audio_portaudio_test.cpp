// The real-device back-end starts quietly and lists what it finds (on a
// machine without a sound card: nothing but the loopback).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "StderrCapture.h"
#include "audio/PcmFormat.h"
#include "win/MMSystem.h"

namespace {

TEST(AudioPortAudio, EnumeratesWithoutNoiseOnStderr) {
    StderrCapture capture;
    const UINT inputs = waveInGetNumDevs();
    const UINT outputs = waveOutGetNumDevs();
    const UINT mixers = mixerGetNumDevs();
    const WAVEFORMATEX w = audio::MakeWaveFormat(audio::PcmFormat{2, 48000, 16, 16});
    std::string names;
    for (UINT id = 0; id < inputs; ++id) {
        WAVEINCAPSW caps{};
        EXPECT_EQ(waveInGetDevCapsW(id, &caps, sizeof caps), MMSYSERR_NOERROR);
        names += std::string(caps.szPname) + "\n";
        EXPECT_LE(std::strlen(caps.szPname), 31u);
        waveInOpen(nullptr, id, &w, 0, 0, WAVE_FORMAT_QUERY);  // any answer, but no crash
    }
    for (UINT id = 0; id < outputs; ++id) {
        WAVEOUTCAPSW caps{};
        EXPECT_EQ(waveOutGetDevCapsW(id, &caps, sizeof caps), MMSYSERR_NOERROR);
        EXPECT_LE(std::strlen(caps.szPname), 31u);
        waveOutOpen(nullptr, id, &w, 0, 0, WAVE_FORMAT_QUERY);
    }
    const std::string printed = capture.Finish();

    EXPECT_EQ(printed, "");
    EXPECT_GE(inputs, 1u);  // the loopback at least
    EXPECT_GE(outputs, 1u);
    EXPECT_GE(mixers, 1u);
    std::printf("input devices:\n%s", names.c_str());
}

}  // namespace
