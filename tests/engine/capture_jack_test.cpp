// The capture thread on a JACK server of the test's own that dies while it
// captures: the device message comes within three seconds, "Off" comes back
// within the close bound, nothing of the sound libraries reaches stderr, and
// the program still ends cleanly (ctest sees an abort at exit as a failure:
// PortAudio's JACK host asserted when ended after its server had died).
// Once through PortAudio's own JACK host ("system") and once through the ALSA
// JACK plug-in ("jack"); each test is a program run of its own.
#include "platform/SoundServer.h"
#include "platform/StderrCapture.h"

#include <atomic>

#include "engine/Get.h"
#include "engine/Recorder.h"
#include "engine/RecorderStereo.h"
#include "support/ScriptedDialogs.h"
#include "win/GuiThread.h"

namespace {

using namespace std::chrono;
using soundserver::MsSince;
using soundserver::Serve;

class CaptureJack : public ::testing::TestWithParam<const char*> {};

TEST_P(CaptureJack, AServerKilledDuringCaptureGivesTheDeviceMessageAndOffStaysBounded) {
    if (const std::string why = soundserver::JackMissing(); !why.empty()) GTEST_SKIP() << why;
    soundserver::PrivateServer server(soundserver::PrivateServer::Kind::Jack, std::string("killed-") + GetParam());
    if (const std::string why = server.Start(); !why.empty()) GTEST_SKIP() << why;
    const int device = soundserver::FindInput(GetParam());
    ASSERT_GE(device, 0) << "the JACK server runs but \"" << GetParam() << "\" is not listed";

    CaptureSettingsSnapshot settings;
    settings.BufferTimeMs.store(4096 * 1000 / 48000);
    std::atomic<std::int32_t> watchdog{0};
    std::atomic<int> faults{0};
    steady_clock::time_point faultAt{};
    CaptureLinks links;
    links.Settings = &settings;
    links.Watchdog = &watchdog;
    links.HardwareFault = [&] {
        faults.fetch_add(1);
        faultAt = steady_clock::now();
    };
    auto recorder = std::make_unique<RecorderS16>(4096, 48000, 2, 16, device + 1);
    auto thread = std::make_unique<GetData>(true, links);
    const auto attaching = steady_clock::now();
    ASSERT_TRUE(thread->Attach(recorder.get()))
        << "the open failed after " << MsSince(attaching) << " ms; " << server.State();
    thread->Resume();
    ASSERT_TRUE(Serve([&] { return thread->BlocksHandled() >= 3; }, 15000)) << "no blocks from the JACK server";

    StderrCapture capture;
    const auto killed = steady_clock::now();
    server.Signal(SIGKILL);
    const bool told = Serve([&] { return faults.load() > 0; }, 30000);
    const long long ms = told ? duration_cast<milliseconds>(faultAt - killed).count() : -1;
    const auto off = steady_clock::now();
    thread.reset();
    recorder->Stop();
    const long long offMs = MsSince(off);
    const std::string printed = capture.Finish();

    EXPECT_TRUE(told) << "no device message";
    EXPECT_LE(ms, 3000 + soundserver::kLoadRoomMs) << "the message came after " << ms << " ms";
    EXPECT_LE(offMs, 1500 + soundserver::kLoadRoomMs) << "\"Off\" took " << offMs << " ms";
    // The user hears of the device once, from the thread or from the close.
    EXPECT_EQ(faults.load() + static_cast<int>(ScriptedDialogs().Records().size()), 1);
    EXPECT_EQ(printed, "");
    std::printf("%s: device message %lld ms after the kill, \"Off\" in %lld ms\n", GetParam(), ms, offMs);
    ScriptedDialogs().Clear();
}

INSTANTIATE_TEST_SUITE_P(Devices, CaptureJack, ::testing::Values("system", "jack"));

}  // namespace
