// The program started while its PulseAudio server is stopped (SIGSTOP): by
// the listing's bound the device lists hold the server's devices, marked as
// not answering, one notice names the server, a saved choice of "pulse"
// shows on its marked entry and is saved as "pulse", and one chosen and
// opened says its server is not answering at once. Once the server runs
// again the real devices replace the marked ones and the choice stays on
// "pulse" by name. Each test is a program run of its own, with a listing of
// its own.
#include "settings/ConfigFixture.h"

#include <functional>
#include <thread>

#include "ListItems.h"
#include "audio/PortAudioBackend.h"
#include "audio/SoundServers.h"
#include "engine/Get.h"
#include "generator/GenFun.h"
#include "mainwindow/DeviceQueries.h"
#include "platform/SoundServer.h"

namespace {

using namespace std::chrono;
using soundserver::MsSince;

// Runs the GUI thread's posted events (the wave layer's notices come there)
// until done() or `ms` pass, looking every few milliseconds.
bool PumpUntil(const std::function<bool()>& done, int ms)
{
    const auto deadline = steady_clock::now() + milliseconds(ms);
    while (!done() && steady_clock::now() < deadline) {
        Application->ProcessMessages();
        if (!done())
            std::this_thread::sleep_for(milliseconds(5));
    }
    return done();
}

class StoppedServer : public ConfigFixture {
protected:
    void SetUp() override
    {
        ConfigFixture::SetUp();
        marked_ = audio::ServerDevices(audio::SoundServer::Pulse);
        pulse_ = std::find(marked_.begin(), marked_.end(), "pulse") - marked_.begin();
        if (pulse_ >= static_cast<std::ptrdiff_t>(marked_.size()))
            GTEST_SKIP() << "ALSA defines no \"pulse\" device (libasound2-plugins missing?)";
        if (const std::string why = server_.StartStopped(); !why.empty())
            GTEST_SKIP() << why;
        listBeforeStart_ = false;
    }

    void TearDown() override
    {
        server_.Resume();
        if (Form1 && Form1->Capturing)
            Form1->StopCapture(false);
        ConfigFixture::TearDown();
    }

    // Starts the program and waits for the marked devices, timing it.
    void StartAndWaitForTheMarks(const std::string& deviceKeys)
    {
        WriteIni("[Device]\nPoints=6\nSampling=48000\n" + deviceKeys);
        Start();
        ASSERT_TRUE(Form1->DevicesPending);
        ASSERT_TRUE(PumpUntil([] { return Form1->DevicesMarked; }, 60000)) << "the lists were never marked";
        // The bound counts from the listing's start, not from the building
        // of the main window before it, which a loaded machine slows alike.
        const long long ms = MsSince(audio::PortAudioBackend::Instance().ListingStartForTest());
        std::printf("marked after %lld ms\n", ms);
        EXPECT_LE(ms, audio::PortAudioBackend::kListBound.count() + soundserver::kLoadRoomMs);
        ASSERT_TRUE(Form1->DevicesPending);
    }

    // The lists as they should read: the default, the built-in device, then
    // the server's devices, marked or not.
    Lines Expected(const char* defaultEntry) const
    {
        Lines lines{defaultEntry, "Korvelle Loopback"};
        for (const std::string& name : marked_)
            lines.push_back(name + NotAnsweringMark);
        return lines;
    }
    int MarkedPulseEntry() const { return static_cast<int>(2 + pulse_); }

    void ResumeAndWaitForTheList()
    {
        server_.Resume();
        ASSERT_TRUE(PumpUntil([] { return !Form1->DevicesPending; }, 120000)) << "the listing never ended";
    }

    static int EntryOf(TComboBox* list, const std::string& text) { return ::EntryOf(list->Items(), text); }

    static bool AnyMarked(TComboBox* list) { return AnyEntryWith(list->Items(), NotAnsweringMark); }

    static std::size_t NoticesNaming(const char* words)
    {
        std::size_t n = 0;
        for (const std::string& text : MessageBoxTexts())
            n += text.find(words) != std::string::npos;
        return n;
    }

    soundserver::StoppedServer server_;
    std::vector<std::string> marked_;
    std::ptrdiff_t pulse_ = 0;
};

TEST_F(StoppedServer, ASavedPulseShowsMarkedIsSavedByNameAndIsChosenWhenTheServerAnswers)
{
    StartAndWaitForTheMarks("Device=2\nDeviceOUT=2\nDeviceName=pulse\nDeviceOUTName=pulse\n");
    EXPECT_EQ(ItemsOf(Setting->ComboBox4->Items()), Expected("Default Windows input device"));
    EXPECT_EQ(ItemsOf(Setting->ComboBox10->Items()), Expected("Default Windows output device"));
    ASSERT_NE(GenFun, nullptr);
    EXPECT_EQ(ItemsOf(GenFun->OutputDeviceList->Items()), ItemsOf(Setting->ComboBox10->Items()));
    // The saved choice shows on its marked entry and still waits for the list.
    EXPECT_EQ(Setting->ComboBox4->ItemIndex(), MarkedPulseEntry());
    EXPECT_EQ(Setting->ComboBox10->ItemIndex(), MarkedPulseEntry());
    EXPECT_EQ(Form1->DeviceChoiceToSave(true).Name, "pulse");
    EXPECT_EQ(Form1->DeviceChoiceToSave(false).Name, "pulse");
    EXPECT_EQ(NoticesNaming("not answering"), 1u);
    SaveTo();
    {
        TIniFile ini(iniPath_);
        EXPECT_EQ(ini.ReadString("Device", "DeviceName", ""), "pulse");
        EXPECT_EQ(ini.ReadString("Device", "DeviceOUTName", ""), "pulse");
    }

    ResumeAndWaitForTheList();
    EXPECT_FALSE(AnyMarked(Setting->ComboBox4));
    EXPECT_FALSE(AnyMarked(Setting->ComboBox10));
    const int pulseIn = EntryOf(Setting->ComboBox4, "pulse"), pulseOut = EntryOf(Setting->ComboBox10, "pulse");
    ASSERT_GT(pulseIn, 1);
    ASSERT_GT(pulseOut, 1);
    EXPECT_EQ(Form1->InputDevice, pulseIn);
    EXPECT_EQ(Setting->ComboBox4->ItemIndex(), pulseIn);
    EXPECT_EQ(Form1->OutputDevice, pulseOut);
    EXPECT_EQ(Setting->ComboBox10->ItemIndex(), pulseOut);
    EXPECT_EQ(Form1->DeviceChoiceToSave(true).Name, "pulse");
    // No second notice, and no device said to be gone.
    EXPECT_EQ(MessageBoxTexts().size(), 1u) << MessageBoxTexts().back();
}

TEST_F(StoppedServer, AMarkedDeviceChosenAndOpenedSaysItsServerIsNotAnsweringAtOnce)
{
    StartAndWaitForTheMarks("Device=1\nDeviceOUT=1\nDeviceName=Korvelle Loopback\nDeviceOUTName=Korvelle Loopback\n");
    ASSERT_EQ(Form1->InputDevice, 1);
    ScriptedDialogs().Clear();
    Setting->ComboBox4->SetItemIndex(MarkedPulseEntry());
    Setting->ComboBox4Change(Setting->ComboBox4);
    ASSERT_EQ(Form1->InputDevice, MarkedPulseEntry());
    const auto pressed = steady_clock::now();
    Form1->OnButton->SetDown(true);
    Form1->OnButtonClick(Form1->OnButton);
    const long long ms = MsSince(pressed);
    std::printf("On on the marked device answered after %lld ms\n", ms);
    EXPECT_LE(ms, audio::PortAudioBackend::kCloseBound.count() + soundserver::kLoadRoomMs);
    EXPECT_FALSE(Form1->Capturing);
    EXPECT_FALSE(Form1->CaptureWaitsForDevices);
    // The device's own message comes first (the start's failure follows it).
    const std::vector<std::string> boxes = MessageBoxTexts();
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes[0].find("\"pulse\""), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("not answering"), std::string::npos) << boxes[0];
    EXPECT_EQ(NoticesNaming("format"), 0u);
    EXPECT_EQ(Form1->DeviceChoiceToSave(true).Name, "pulse");

    // The choice made on the marked entry stays on "pulse" by its name.
    ResumeAndWaitForTheList();
    const int pulseIn = EntryOf(Setting->ComboBox4, "pulse");
    ASSERT_GT(pulseIn, 1);
    EXPECT_EQ(Form1->InputDevice, pulseIn);
    EXPECT_EQ(Setting->ComboBox4->ItemIndex(), pulseIn);
    EXPECT_EQ(Form1->OutputDevice, 1);
}

// On pressed while the saved "pulse" waits for the list: the user hears at
// once (by the listing's bound) that its server is not answering, naming
// the device, in place of the listing's notice; the capture goes on waiting
// and starts when the server answers. A machine slow enough to mark the
// lists before the press opens the marked device, which says the same.
TEST_F(StoppedServer, OnWhileTheServerIsStoppedSaysAtOnceItIsNotAnsweringAndStartsWhenItAnswers)
{
    WriteIni("[Device]\nPoints=6\nSampling=48000\nDevice=2\nDeviceName=pulse\n");
    Start();
    ASSERT_TRUE(Form1->DevicesPending);
    ScriptedDialogs().Clear();
    const auto pressed = steady_clock::now();
    Form1->OnButton->SetDown(true);
    Form1->OnButtonClick(Form1->OnButton);
    const bool waited = Form1->CaptureWaitsForDevices;
    const auto told = [] {
        const std::vector<std::string> boxes = MessageBoxTexts();
        return !boxes.empty() && boxes[0].find("\"pulse\"") != std::string::npos &&
               boxes[0].find("not answering") != std::string::npos;
    };
    ASSERT_TRUE(PumpUntil([&] { return !MessageBoxTexts().empty(); }, 60000)) << "nothing said";
    const long long ms = MsSince(pressed);
    std::printf("told %lld ms after On (%s)\n", ms, waited ? "waiting for the list" : "the marked device opened");
    EXPECT_TRUE(told()) << MessageBoxTexts()[0];
    EXPECT_LE(ms, audio::PortAudioBackend::kListBound.count() + soundserver::kLoadRoomMs);
    if (!waited)
        return;
    EXPECT_EQ(MessageBoxTexts().size(), 1u) << "the listing's notice came as well";
    EXPECT_TRUE(Form1->CaptureWaitsForDevices);
    EXPECT_FALSE(Form1->Capturing);
    EXPECT_NE(Form1->OverLoad->Hint().find("not answering"), std::string::npos) << Form1->OverLoad->Hint();

    ResumeAndWaitForTheList();
    EXPECT_TRUE(Form1->Capturing);
    EXPECT_FALSE(Form1->CaptureWaitsForDevices);
    ASSERT_TRUE(PumpUntil([] { return Form1->CaptureThread && Form1->CaptureThread->BlocksHandled() > 0; }, 60000))
        << "no block from the server once it answered";
    EXPECT_EQ(MessageBoxTexts().size(), 1u) << MessageBoxTexts().back();
}

}  // namespace
