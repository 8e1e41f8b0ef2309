// A device whose sound server was killed before it is opened: the open says
// that the device is not answering, naming it, and never that it refuses the
// sample format. For PulseAudio (ALSA's plug-in) and for JACK (PortAudio's
// JACK host, "system", and ALSA's plug-in, "jack"); each case is a program
// run of its own, the server one of its own.
#include "platform/SoundServer.h"

#include <fstream>

#include "audio/PcmFormat.h"
#include "engine/Recorder.h"
#include "engine/RecorderStereo.h"
#include "support/ScriptedDialogs.h"

namespace {

using Kind = soundserver::PrivateServer::Kind;

struct GoneCase {
    Kind kind;
    const char* device;
};

// True once the process is gone or a zombie: its connections are closed.
bool Ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

class ServerGone : public ::testing::TestWithParam<GoneCase> {};

TEST_P(ServerGone, OpeningSaysTheDeviceIsNotAnsweringNotThatItRefusesTheFormat) {
    const GoneCase c = GetParam();
    if (c.kind == Kind::Pulse) {
        if (const std::string why = soundserver::SharedServerMissing(); !why.empty()) GTEST_SKIP() << why;
    } else if (const std::string why = soundserver::JackMissing(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    soundserver::PrivateServer server(c.kind, std::string("gone-") + c.device);
    if (const std::string why = server.Start(); !why.empty()) GTEST_SKIP() << why;
    const int input = soundserver::FindInput(c.device);
    const int output = soundserver::FindOutput(c.device);
    ASSERT_GE(input, 0) << "the server runs but \"" << c.device << "\" is not listed";

    server.Signal(SIGKILL);
    ASSERT_TRUE(soundserver::Serve([&] { return Ended(server.Pid()); }, 30000));

    // The wave layer: the open's result and its text.
    const WAVEFORMATEX w = audio::MakeWaveFormat(audio::PcmFormat{2, 48000, 16, 16});
    const MMRESULT query = waveInOpen(nullptr, static_cast<UINT>(input), &w, 0, 0, WAVE_FORMAT_QUERY);
    EXPECT_NE(query, WAVERR_BADFORMAT);
    HWAVEIN in = nullptr;
    EXPECT_EQ(waveInOpen(&in, static_cast<UINT>(input), &w, 0, 0, CALLBACK_NULL), WAVERR_NOTANSWERING);
    char text[MAXERRORLENGTH] = {};
    ASSERT_EQ(waveInGetErrorTextW(WAVERR_NOTANSWERING, text, MAXERRORLENGTH), MMSYSERR_NOERROR);
    EXPECT_NE(std::string(text).find("not answering"), std::string::npos) << text;
    if (output >= 0) {
        HWAVEOUT out = nullptr;
        EXPECT_EQ(waveOutOpen(&out, static_cast<UINT>(output), &w, 0, 0, CALLBACK_NULL), WAVERR_NOTANSWERING);
    }

    // What the user is told when the capture starts on it.
    ScriptedDialogs().Clear();
    RecorderS16 recorder(4096, 48000, 2, 16, input + 1);
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    EXPECT_FALSE(recorder.Open(&event));
    const auto boxes = ScriptedDialogs().Records();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind(std::string("\"") + c.device + "\": ", 0), 0u) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("not answering"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(boxes[0].text.find("format"), std::string::npos) << boxes[0].text;
    std::printf("%s: %s\n", c.device, boxes[0].text.c_str());
    ScriptedDialogs().Clear();
    CloseHandle(event);
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerGone,
                         ::testing::Values(GoneCase{Kind::Pulse, "pulse"}, GoneCase{Kind::Jack, "system"},
                                           GoneCase{Kind::Jack, "jack"}),
                         [](const auto& info) { return std::string(info.param.device); });

}  // namespace
