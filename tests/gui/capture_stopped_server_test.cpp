// The program started while its PulseAudio server is stopped (SIGSTOP): a
// person's click on On says that the device's sound server is not
// answering, naming the device, where it used to show a flat trace and
// nothing else for as long as the server was stopped. So for a saved
// "pulse" and for the default device, which on such a machine is the
// server's too (its plug-in takes ALSA's "default" over); pressed while the
// list is pending (told by the listing's bound) and once the lists show the
// server's devices marked (told at once). A capture that waits for the
// server starts by itself once the server runs again.
// The listing happens once per process: each case is a program run of its
// own.
#include "gui/StoppedServerWindow.h"
#include "gui/PersonInput.h"
#include "audio/PortAudioBackend.h"
#include "audio/SoundServers.h"
#include "platform/SoundServer.h"

#include <algorithm>

namespace {

using namespace std::chrono;
using soundserver::MsSince;

struct Case {
    const char* name;
    const char* configuration;  // the saved input
    const char* device;         // the device the box names
    bool afterMarks;            // pressed once the lists are marked
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

// The first box naming `device` as not answering, or "".
std::string NotAnsweringBox(const std::string& device)
{
    for (const RecordedDialog& r : ScriptedDialogs().Records())
        if (r.kind == DialogKind::MessageBox && r.text.find("\"" + device + "\"") != std::string::npos &&
            r.text.find("not answering") != std::string::npos)
            return r.text;
    return "";
}

class OnWithTheServerStopped : public StoppedServerWindow, public ::testing::WithParamInterface<Case> {};

TEST_P(OnWithTheServerStopped, SaysTheDevicesServerIsNotAnsweringAndTheCaptureStartsWhenItAnswers)
{
    const Case& c = GetParam();
    const std::vector<std::string> marked = audio::ServerDevices(audio::SoundServer::Pulse);
    if (std::find(marked.begin(), marked.end(), c.device) == marked.end())
        GTEST_SKIP() << "ALSA's configuration gives PulseAudio no \"" << c.device << "\" device";
    WriteConfiguration(std::string("[Device]\nPoints=6\nSampling=48000\n") + c.configuration);
    // Made and shown as the program does, without waiting for the listing.
    Application->CreateForm(Form1);
    ASSERT_NE(Form1, nullptr);
    Form1->Show();
    ASSERT_TRUE(WaitExposed());
    ASSERT_TRUE(Form1->DevicesPending);
    long long bound = audio::PortAudioBackend::kListBound.count() + soundserver::kLoadRoomMs;
    if (c.afterMarks) {
        // A guard only: the marks are due by the listing's bound.
        ASSERT_TRUE(ServeUntil([] { return Form1->DevicesMarked; }, 60)) << "the lists were never marked";
        ASSERT_TRUE(Form1->DevicesPending) << "the listing ended while the server was stopped";
        bound = soundserver::kLoadRoomMs;
    }
    ScriptedDialogs().Clear();
    const std::string device = c.device;
    const auto clicked = person::ClickCentre(Form1->OnButton->Widget());
    // A guard only: the box is due by the bound checked below.
    ASSERT_TRUE(ServeUntil([&] { return !NotAnsweringBox(device).empty(); }, 60))
        << "nothing said that the server of \"" << device << "\" is not answering";
    const long long ms = MsSince(clicked);
    std::printf("%s: \"%s\" %lld ms after the click\n", c.name, NotAnsweringBox(device).c_str(), ms);
    EXPECT_LE(ms, bound);
    person::Shot((std::string("on-with-the-server-stopped-") + c.name).c_str());
    // Waiting for the server, the capture starts by itself once it answers;
    // a marked device chosen by name was opened and refused instead.
    if (Form1->CaptureWaitsForDevices) {
        EXPECT_NE(Form1->OverLoad->Hint().find("not answering"), std::string::npos) << Form1->OverLoad->Hint();
        server_.Resume();
        ASSERT_TRUE(ServeUntil([] { return Form1->CaptureThread && Form1->CaptureThread->BlocksHandled() > 0; }, 120))
            << "the capture did not start when the server answered";
        EXPECT_TRUE(Form1->Capturing);
    } else {
        EXPECT_TRUE(c.afterMarks && device != "default") << "the default device's capture stopped waiting";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Devices, OnWithTheServerStopped,
    ::testing::Values(Case{"named", "Device=2\nDeviceName=pulse\n", "pulse", false},
                      Case{"default", "Device=0\n", "default", false},
                      Case{"named_after_marks", "Device=2\nDeviceName=pulse\n", "pulse", true},
                      Case{"default_after_marks", "Device=0\n", "default", true}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
