// A slow listing of the sound devices (a sound server that takes seconds to
// probe) does not hold up the main window: it shows at once with the devices
// known without the list (the default and the built-in ones), and when the
// listing ends the lists fill, the saved choice is applied by name, a choice
// the user made meanwhile stays and a capture asked for meanwhile starts on
// the right device. The listing is held back by a test hook and released by
// the test, so its end comes exactly where the test puts it.
//
// The listing happens once per process: each test needs a program run of its
// own, as the test runner gives it.
#include "settings/ConfigFixture.h"

#include <QPixmap>
#include <QWidget>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "ListItems.h"
#include "audio/PortAudioBackend.h"
#include "engine/Recorder.h"
#include "generator/GenFun.h"
#include "mainwindow/DeviceQueries.h"

namespace {

using namespace std::chrono;

// Devices of the test's making: the built-in loopback first, as the system
// lists it, then boards whose numbers differ from the ones saved.
class NamedDevices final : public SoundDeviceQueries {
public:
    Lines inputs{"Korvelle Loopback", "Board 1", "jack", "pulse"};
    Lines outputs{"Korvelle Loopback", "jack", "pulse"};

    MMRESULT Capabilities(bool, UINT, DWORD* f) override
    {
        *f = 0xFFFF;
        return MMSYSERR_NOERROR;
    }
    MMRESULT Query(bool, UINT, const WAVEFORMATEX*) override { return MMSYSERR_NOERROR; }
    UINT Devices(bool input) override { return UINT((input ? inputs : outputs).size()); }
    String DeviceName(bool input, UINT id) override
    {
        const Lines& names = input ? inputs : outputs;
        return id < names.size() ? names[id] : String();
    }
};

// List entries (0 is the default device): where "pulse" is now, and where a
// file saved before "jack" appeared has it.
constexpr int PulseIn = 4, PulseOut = 3, SavedNumber = 2;

class HeldListing : public ConfigFixture {
protected:
    void SetUp() override
    {
        ConfigFixture::SetUp();
        listBeforeStart_ = false;
        Backend().HoldListingForTest();
        held_ = true;
        if (waveListDevices(0, nullptr)) {
            Release();
            GTEST_SKIP() << "the devices were listed before in this process; run each test alone";
        }
        SetSoundDeviceQueries(&devices_);
        // Should the window wait for the listing, the test would hang: after
        // a minute the guard lets the listing go and the test fails.
        guard_ = std::thread([this] {
            std::unique_lock lock(guardMutex_);
            if (!guardCondition_.wait_for(lock, minutes(1), [this] { return !held_; })) {
                guardFired_ = true;
                Backend().ReleaseListingForTest();
            }
        });
    }

    void TearDown() override
    {
        Release();
        if (guard_.joinable())
            guard_.join();
        if (Form1 && Form1->Capturing)
            Form1->StopCapture(false);
        ConfigFixture::TearDown();
        SetSoundDeviceQueries(nullptr);
        EXPECT_FALSE(guardFired_) << "something waited for the device listing";
    }

    static audio::PortAudioBackend& Backend() { return audio::PortAudioBackend::Instance(); }

    void Release()
    {
        {
            std::lock_guard lock(guardMutex_);
            held_ = false;
        }
        guardCondition_.notify_all();
        Backend().ReleaseListingForTest();
    }

    // Lets the listing end and runs its end, posted to the GUI thread.
    void EndListing()
    {
        ASSERT_TRUE(Form1->DevicesPending);
        Release();
        ASSERT_TRUE(waveListDevices(120000, nullptr));
        Application->ProcessMessages();
        ASSERT_FALSE(Form1->DevicesPending);
    }

    void StartWith(const std::string& deviceKeys)
    {
        WriteIni("[Device]\nPoints=6\nSampling=48000\n" + deviceKeys);
        Start();
        ScriptedDialogs().Clear();
        ASSERT_TRUE(Form1->DevicesPending);
    }

    static void Choose(TComboBox* list, int entry, void (TSetting::*change)(TObject*))
    {
        list->SetItemIndex(entry);
        (Setting->*change)(list);
    }

    static void Press()
    {
        Form1->OnButton->SetDown(!Form1->OnButton->Down());
        Form1->OnButtonClick(Form1->OnButton);
    }

    NamedDevices devices_;

private:
    std::thread guard_;
    std::mutex guardMutex_;
    std::condition_variable guardCondition_;
    bool held_ = false;
    bool guardFired_ = false;
};

const std::string SavedPulse = "Device=" + std::to_string(SavedNumber) + "\nDeviceOUT=" +
                               std::to_string(SavedNumber) + "\nDeviceName=pulse\nDeviceOUTName=pulse\n";

TEST_F(HeldListing, TheWindowShowsBeforeTheListingEndsAndItsListsFillWhenItEnds)
{
    StartWith(SavedPulse);
    Form1->Show();
    Application->ProcessMessages();
    EXPECT_TRUE(Form1->Visible());
    // The whole window paints (a paint that needed the list would wait).
    const QPixmap picture = Form1->Widget()->grab();
    EXPECT_EQ(picture.width(), Form1->Widget()->width());
    EXPECT_GT(picture.height(), 0);
    // What is known at once: the default and the built-in device.
    const Lines known{"Default Windows input device", "Korvelle Loopback"};
    EXPECT_EQ(ItemsOf(Setting->ComboBox4->Items()), known);
    EXPECT_EQ(ItemsOf(Setting->ComboBox10->Items()),
              (Lines{"Default Windows output device", "Korvelle Loopback"}));
    ASSERT_NE(GenFun, nullptr);
    EXPECT_EQ(ItemsOf(GenFun->OutputDeviceList->Items()), ItemsOf(Setting->ComboBox10->Items()));
    // The saved device is not known yet: the default stands in, nothing is
    // said about it yet.
    EXPECT_EQ(Form1->InputDevice, 0);
    EXPECT_EQ(Form1->OutputDevice, 0);
    EXPECT_TRUE(Boxes().empty());

    EndListing();
    Lines inputs{"Default Windows input device"}, outputs{"Default Windows output device"};
    inputs.insert(inputs.end(), devices_.inputs.begin(), devices_.inputs.end());
    outputs.insert(outputs.end(), devices_.outputs.begin(), devices_.outputs.end());
    EXPECT_EQ(ItemsOf(Setting->ComboBox4->Items()), inputs);
    EXPECT_EQ(ItemsOf(Setting->ComboBox10->Items()), outputs);
    EXPECT_EQ(ItemsOf(GenFun->OutputDeviceList->Items()), outputs);
    EXPECT_EQ(GenFun->OutputDeviceList->ItemIndex(), PulseOut);
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
}

TEST_F(HeldListing, TheSavedDevicesAreFoundByNameWhenTheListingEnds)
{
    StartWith(SavedPulse);
    EndListing();
    // Saved at entry 2 (now "jack" in both lists), found at its new entry.
    EXPECT_EQ(Form1->InputDevice, PulseIn);
    EXPECT_EQ(Setting->ComboBox4->ItemIndex(), PulseIn);
    EXPECT_EQ(Form1->OutputDevice, PulseOut);
    EXPECT_EQ(Setting->ComboBox10->ItemIndex(), PulseOut);
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
}

TEST_F(HeldListing, ASavedDeviceGoneByTheListingsEndGivesTheDefaultAndOneNotice)
{
    StartWith("Device=2\nDeviceOUT=1\nDeviceName=Gone Card\nDeviceOUTName=Korvelle Loopback\n");
    // The output is a built-in device: chosen at once.
    EXPECT_EQ(Form1->OutputDevice, 1);
    EndListing();
    EXPECT_EQ(Form1->InputDevice, 0);
    EXPECT_EQ(Form1->OutputDevice, 1);
    const std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("input: Gone Card"), std::string::npos) << boxes[0];
}

TEST_F(HeldListing, SavingBeforeTheListingEndsKeepsTheSavedChoice)
{
    StartWith(SavedPulse);
    // The program saves (as a close does) while the default stands in.
    SaveTo();
    TIniFile ini(iniPath_);
    EXPECT_EQ(ini.ReadInteger("Device", "Device", -1), SavedNumber);
    EXPECT_EQ(ini.ReadInteger("Device", "DeviceOUT", -1), SavedNumber);
    EXPECT_EQ(ini.ReadString("Device", "DeviceName", ""), "pulse");
    EXPECT_EQ(ini.ReadString("Device", "DeviceOUTName", ""), "pulse");
    EndListing();
}

TEST_F(HeldListing, AChoiceTheUserMadeBeforeTheListingEndsStays)
{
    StartWith(SavedPulse);
    Choose(Setting->ComboBox4, 1, &TSetting::ComboBox4Change);
    Choose(Setting->ComboBox10, 1, &TSetting::ComboBox10Change);
    ASSERT_EQ(Form1->InputDevice, 1);
    ASSERT_EQ(Form1->OutputDevice, 1);
    EndListing();
    EXPECT_EQ(Form1->InputDevice, 1);
    EXPECT_EQ(Setting->ComboBox4->ItemIndex(), 1);
    EXPECT_EQ(Form1->OutputDevice, 1);
    EXPECT_EQ(Setting->ComboBox10->ItemIndex(), 1);
    EXPECT_EQ(GenFun->OutputDeviceList->ItemIndex(), 1);
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    // And it is what a save writes.
    SaveTo();
    TIniFile ini(iniPath_);
    EXPECT_EQ(ini.ReadInteger("Device", "Device", -1), 1);
    EXPECT_EQ(ini.ReadString("Device", "DeviceName", ""), "Korvelle Loopback");
}

TEST_F(HeldListing, OnWithABuiltInDeviceCapturesAtOnceAndTheListingsEndLeavesItRunning)
{
    StartWith("Device=3\nDeviceOUT=0\nDeviceName=Korvelle Loopback\n");
    // Saved at a number that moved; found by its name among the devices
    // known already.
    ASSERT_EQ(Form1->InputDevice, 1);
    Press();
    ASSERT_TRUE(Form1->Capturing);
    ASSERT_NE(Form1->InputRecorder, nullptr);
    EXPECT_EQ(Form1->InputRecorder->DeviceNumber, 1);
    const void* thread = Form1->CaptureThread;
    EndListing();
    // The same capture goes on: not stopped and started again.
    EXPECT_TRUE(Form1->Capturing);
    EXPECT_EQ(static_cast<const void*>(Form1->CaptureThread), thread);
    EXPECT_EQ(Form1->InputDevice, 1);
}

TEST_F(HeldListing, OnBeforeTheSavedDeviceIsKnownWaitsAndStartsOnItWhenTheListingEnds)
{
    StartWith(SavedPulse);
    Press();
    // Nothing opened in its place: the capture waits, and says so.
    EXPECT_FALSE(Form1->Capturing);
    EXPECT_EQ(Form1->CaptureThread, nullptr);
    EXPECT_TRUE(Form1->CaptureWaitsForDevices);
    EXPECT_TRUE(Form1->OnButton->Down());
    EXPECT_NE(Form1->OverLoad->Hint().find("Waiting for the list of sound devices"), std::string::npos);
    EXPECT_TRUE(Boxes().empty());
    EndListing();
    // The start is made on the device the saved name names. (Whether that
    // entry opens a real device here depends on the machine: the start is
    // either running or refused with the device's message.)
    EXPECT_FALSE(Form1->CaptureWaitsForDevices);
    EXPECT_EQ(Form1->InputDevice, PulseIn);
    ASSERT_NE(Form1->InputRecorder, nullptr);
    EXPECT_EQ(Form1->InputRecorder->DeviceNumber, PulseIn);
    EXPECT_TRUE(Form1->Capturing || !Boxes().empty());
}

TEST_F(HeldListing, ASecondPressWhileWaitingTakesTheStartBack)
{
    StartWith(SavedPulse);
    Press();
    ASSERT_TRUE(Form1->CaptureWaitsForDevices);
    Press();
    EXPECT_FALSE(Form1->CaptureWaitsForDevices);
    EXPECT_FALSE(Form1->OnButton->Down());
    EXPECT_EQ(Form1->OnButton->Caption(), "On");
    EndListing();
    EXPECT_FALSE(Form1->Capturing);
    EXPECT_EQ(Form1->CaptureThread, nullptr);
    EXPECT_EQ(Form1->InputDevice, PulseIn);
}

TEST_F(HeldListing, ABuiltInDeviceChosenWhileWaitingStartsTheCaptureOnIt)
{
    StartWith(SavedPulse);
    Press();
    ASSERT_TRUE(Form1->CaptureWaitsForDevices);
    Choose(Setting->ComboBox4, 1, &TSetting::ComboBox4Change);
    EXPECT_TRUE(Form1->Capturing);
    EXPECT_FALSE(Form1->CaptureWaitsForDevices);
    ASSERT_NE(Form1->InputRecorder, nullptr);
    EXPECT_EQ(Form1->InputRecorder->DeviceNumber, 1);
    const void* thread = Form1->CaptureThread;
    EndListing();
    EXPECT_EQ(Form1->InputDevice, 1);
    EXPECT_EQ(static_cast<const void*>(Form1->CaptureThread), thread);
}

}  // namespace
