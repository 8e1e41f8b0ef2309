// The program started while its PulseAudio server is stopped (SIGSTOP), a
// saved "pulse" input: a person's click on On says within the listing's
// bound that the device's sound server is not answering, naming it, where
// it used to show a flat trace and nothing else for as long as the server
// was stopped; once the server runs again the capture starts by itself.
// The listing happens once per process: the test is a program run of its
// own.
#include "gui/StoppedServerWindow.h"
#include "gui/PersonInput.h"
#include "audio/PortAudioBackend.h"
#include "platform/SoundServer.h"

namespace {

using namespace std::chrono;
using soundserver::MsSince;

// The first box naming "pulse" as not answering, or "".
std::string NotAnsweringBox()
{
    for (const RecordedDialog& r : ScriptedDialogs().Records())
        if (r.kind == DialogKind::MessageBox && r.text.find("\"pulse\"") != std::string::npos &&
            r.text.find("not answering") != std::string::npos)
            return r.text;
    return "";
}

TEST_F(StoppedServerWindow, OnSaysTheServerIsNotAnsweringAtOnceAndTheCaptureStartsWhenItAnswers)
{
    WriteConfiguration("[Device]\nPoints=6\nSampling=48000\nDevice=2\nDeviceName=pulse\n");
    // Made and shown as the program does, without waiting for the listing.
    Application->CreateForm(Form1);
    ASSERT_NE(Form1, nullptr);
    Form1->Show();
    ASSERT_TRUE(WaitExposed());
    ASSERT_TRUE(Form1->DevicesPending);
    ScriptedDialogs().Clear();
    const auto clicked = person::ClickCentre(Form1->OnButton->Widget());
    // A guard only: the box is due by the listing's bound.
    ASSERT_TRUE(ServeUntil([] { return !NotAnsweringBox().empty(); }, 60))
        << "nothing said that the server is not answering";
    const long long ms = MsSince(clicked);
    std::printf("\"%s\" %lld ms after the click\n", NotAnsweringBox().c_str(), ms);
    EXPECT_LE(ms, audio::PortAudioBackend::kListBound.count() + soundserver::kLoadRoomMs);
    person::Shot("on-with-the-server-stopped");
    // Pressed while the list was still pending, the capture waits for the
    // server: it starts by itself once the server answers.
    if (Form1->CaptureWaitsForDevices) {
        server_.Resume();
        ASSERT_TRUE(ServeUntil([] { return Form1->CaptureThread && Form1->CaptureThread->BlocksHandled() > 0; }, 120))
            << "the capture did not start when the server answered";
        EXPECT_TRUE(Form1->Capturing);
    }
}

}  // namespace
