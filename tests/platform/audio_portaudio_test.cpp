// The real-device back-end starts quietly and lists what it finds (on a
// machine without a sound card: nothing but the loopback), with or without
// a JACK server running: the test run has it once with the run's JACK server
// and once without (tests/platform/CMakeLists.txt).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "SoundServer.h"
#include "StderrCapture.h"
#include "audio/PcmFormat.h"
#include "win/MMSystem.h"

namespace {

TEST(AudioPortAudio, EnumeratesWithoutNoiseOnStderr) {
    const std::string noJack = soundserver::JoinTestJackServer();
    StderrCapture capture;
    // The whole list: the wave functions wait only a few seconds for it, and
    // a JACK server on a loaded machine can take longer to be listed.
    ASSERT_TRUE(waveListDevices(120000, nullptr));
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
    if (noJack.empty()) {
        // The server was met: the ALSA JACK plug-in or PortAudio's own JACK
        // host lists it.
        EXPECT_TRUE(names.find("jack\n") != std::string::npos || names.find("system\n") != std::string::npos) << names;
    }
    std::printf("%s\ninput devices:\n%s", noJack.empty() ? "with the test JACK server" : noJack.c_str(),
                names.c_str());
}

}  // namespace
