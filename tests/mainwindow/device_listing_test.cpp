// A slow listing of the sound devices (a sound server that takes seconds to
// probe) does not hold up the main window: it shows with the built-in
// devices, and the lists fill, with the saved choice, once the listing ends.
// One test in its own program: the listing happens once per process.
#include "settings/ConfigFixture.h"

#include <chrono>
#include <thread>

#include "audio/PortAudioBackend.h"
#include "win/MMSystem.h"

namespace {

using namespace std::chrono;

using DeviceListing = ConfigFixture;

TEST_F(DeviceListing, ASlowListingDoesNotHoldUpTheWindowAndFillsTheListsWhenDone)
{
    audio::PortAudioBackend::Instance().DelayListingForTest(milliseconds(12000));
    // The second input device: a real one when the machine has one.
    WriteIni("[Device]\nPoints=6\nSampling=48000\nDevice=2\nDeviceOUT=1\n");
    Start();
    // The window is there while the 12 s listing still runs (no bound in time:
    // a sanitizer build on a loaded machine takes seconds to start).
    ASSERT_TRUE(Form1->DevicesPending);
    // Only the default and the built-in device so far; the saved device
    // beyond them waits, the default standing in.
    EXPECT_EQ(Setting->ComboBox4->Items()->Count(), 1 + static_cast<int>(WAVE_BUILTIN_DEVICES));
    EXPECT_EQ(Form1->InputDevice, 0);
    EXPECT_EQ(Form1->OutputDevice, 1);
    EXPECT_TRUE(Boxes().empty());

    ScriptedDialogs().QueueButton(IDOK);
    // The end of the listing is posted to the GUI thread's event loop.
    const auto waiting = steady_clock::now();
    while (Form1->DevicesPending && steady_clock::now() - waiting < seconds(30)) {
        Application->ProcessMessages();
        std::this_thread::sleep_for(milliseconds(10));
    }
    ASSERT_FALSE(Form1->DevicesPending);
    const int inputs = static_cast<int>(waveInGetNumDevs());
    EXPECT_EQ(Setting->ComboBox4->Items()->Count(), inputs + 1);
    EXPECT_EQ(Setting->ComboBox10->Items()->Count(), static_cast<int>(waveOutGetNumDevs()) + 1);
    if (inputs >= 2) {
        EXPECT_EQ(Form1->InputDevice, 2);
        EXPECT_EQ(Setting->ComboBox4->ItemIndex(), 2);
        EXPECT_TRUE(Boxes().empty());
    } else {
        // No second device here: the saved one is invalid, as at any start.
        EXPECT_EQ(Form1->InputDevice, 0);
        EXPECT_EQ(Boxes().size(), 1u);
    }
    EXPECT_EQ(Form1->OutputDevice, 1);
}

}  // namespace
