// A person's click on On while the program's PulseAudio server is stopped
// (SIGSTOP) says that the device's sound server is not answering, naming
// the device, once, where it used to show a flat trace and nothing else for
// as long as the server was stopped. So for a saved "pulse" and for the
// default device, which on such a machine is the server's too (its plug-in
// takes ALSA's "default" over); with the server stopped before the start,
// pressed while the list is pending (told by the listing's bound) and once
// the lists show the server's devices marked (told at once); and with the
// server stopped once the list is complete (told when the device's format
// query has found it silent, a query's bound and a question's). A capture
// that waits for the server starts by itself once the server runs again; a
// device opened and refused leaves the capture off.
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

// When On is pressed.
enum class Press {
    Pending,        // the server stopped before the start, the list pending and not yet marked
    Marked,         // the same, once the lists show the server's devices marked
    AfterListing,   // the server stopped once the list is complete
};

struct Case {
    const char* name;
    const char* configuration;  // the saved input
    const char* device;         // the device the box names
    Press press;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

// The boxes naming `device` as not answering.
std::vector<std::string> NotAnsweringBoxes(const std::string& device)
{
    std::vector<std::string> boxes;
    for (const RecordedDialog& r : ScriptedDialogs().Records())
        if (r.kind == DialogKind::MessageBox && r.text.find("\"" + device + "\"") != std::string::npos &&
            r.text.find("not answering") != std::string::npos)
            boxes.push_back(r.text);
    return boxes;
}

class OnWithTheServerStopped : public StoppedServerWindow, public ::testing::WithParamInterface<Case> {
protected:
    OnWithTheServerStopped() : StoppedServerWindow(GetParam().press != Press::AfterListing) {}
};

TEST_P(OnWithTheServerStopped, SaysOnceTheDevicesServerIsNotAnsweringAndTheCaptureStartsWhenItAnswers)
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
    long long bound = soundserver::kLoadRoomMs;
    switch (c.press) {
    case Press::Pending:
        ASSERT_TRUE(Form1->DevicesPending);
        bound += audio::PortAudioBackend::kListBound.count();
        break;
    case Press::Marked:
        // A guard only: the marks are due by the listing's bound.
        ASSERT_TRUE(ServeUntil([] { return Form1->DevicesMarked; }, 60)) << "the lists were never marked";
        ASSERT_TRUE(Form1->DevicesPending) << "the listing ended while the server was stopped";
        break;
    case Press::AfterListing:
        // The list, and the device test that follows it, end before the
        // server stops.
        ASSERT_TRUE(ServeUntil([] { return !Form1->DevicesPending && !Form1->RateScanRunning; }, 120))
            << "the devices were never listed";
        server_.Stop();
        // The format query's bound, and the question to the server then.
        bound += 2 * audio::PortAudioBackend::kCloseBound.count();
        break;
    }
    ScriptedDialogs().Clear();
    const std::string device = c.device;
    const auto clicked = person::ClickCentre(Form1->OnButton->Widget());
    // A guard only: the box is due by the bound checked below.
    ASSERT_TRUE(ServeUntil([&] { return !NotAnsweringBoxes(device).empty(); }, 60))
        << "nothing said that the server of \"" << device << "\" is not answering";
    const long long ms = MsSince(clicked);
    std::printf("%s: \"%s\" %lld ms after the click\n", c.name, NotAnsweringBoxes(device).front().c_str(), ms);
    EXPECT_LE(ms, bound);
    person::Shot((std::string("on-with-the-server-stopped-") + c.name).c_str());
    // Waiting for the server, the capture starts by itself once it answers;
    // a device opened (a marked one chosen by name, or any once the list is
    // complete) was refused instead, and the capture is off.
    if (Form1->CaptureWaitsForDevices) {
        EXPECT_NE(Form1->OverLoad->Hint().find("not answering"), std::string::npos) << Form1->OverLoad->Hint();
        server_.Resume();
        ASSERT_TRUE(ServeUntil([] { return Form1->CaptureThread && Form1->CaptureThread->BlocksHandled() > 0; }, 120))
            << "the capture did not start when the server answered";
        EXPECT_TRUE(Form1->Capturing);
    } else {
        EXPECT_TRUE(c.press == Press::AfterListing || (c.press == Press::Marked && device != "default"))
            << "the default device's capture stopped waiting";
        EXPECT_FALSE(Form1->Capturing);
        EXPECT_EQ(Form1->OnButton->Caption(), "On");
    }
    // One click, one box about the device: neither the listing's notice nor
    // its marks told it again.
    EXPECT_EQ(NotAnsweringBoxes(device).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, OnWithTheServerStopped,
    ::testing::Values(Case{"named", "Device=2\nDeviceName=pulse\n", "pulse", Press::Pending},
                      Case{"default", "Device=0\n", "default", Press::Pending},
                      Case{"named_after_marks", "Device=2\nDeviceName=pulse\n", "pulse", Press::Marked},
                      Case{"default_after_marks", "Device=0\n", "default", Press::Marked},
                      Case{"named_stopped_after_listing", "Device=2\nDeviceName=pulse\n", "pulse",
                           Press::AfterListing},
                      Case{"default_stopped_after_listing", "Device=0\n", "default", Press::AfterListing}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
