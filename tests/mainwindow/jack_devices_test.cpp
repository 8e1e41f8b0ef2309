// With a JACK server running (the test run's, on its dummy driver), the
// device lists gain its devices and every number after them shifts: the
// window still starts and fills its lists, and a device saved before the
// server appeared is found again by its saved name. Each test is a program
// run of its own, so each lists the devices afresh. A capture from a JACK
// server's device keeps the connections the user gave its ports through the
// window's restarts of it.
#include "settings/ConfigFixture.h"

#include "platform/JackProbe.h"
#include "platform/SoundServer.h"
#include "win/MMSystem.h"

namespace {

class JackDevices : public ConfigFixture {
protected:
    void SetUp() override
    {
        ConfigFixture::SetUp();
        if (const std::string why = soundserver::SharedServerMissing(); !why.empty())
            GTEST_SKIP() << why;
        if (const std::string why = soundserver::JoinTestJackServer(); !why.empty())
            GTEST_SKIP() << why;
    }

    static bool Listed(TComboBox* list, const std::string& name)
    {
        const auto& items = *list->Items();
        for (int i = 0; i < items.Count(); ++i)
            if (items[i] == name)
                return true;
        return false;
    }
};

TEST_F(JackDevices, TheWindowStartsAndFillsItsListsWithTheJackDevices)
{
    WriteIni("[Device]\nPoints=6\nSampling=48000\n");
    // The fixture lets the listing (with the server) end before the start.
    Start();
    ASSERT_FALSE(Form1->DevicesPending);
    // The ALSA JACK plug-in and PortAudio's own JACK host, beside the server
    // that was there before.
    for (const char* name : {"jack", "system", "pulse"}) {
        EXPECT_TRUE(Listed(Setting->ComboBox4, name)) << name;
        EXPECT_TRUE(Listed(Setting->ComboBox10, name)) << name;
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(JackDevices, ADeviceSavedBeforeTheServerAppearedIsFoundByItsName)
{
    // This process's one listing, with the JACK server.
    const int pulseIn = soundserver::FindInput("pulse"), jackIn = soundserver::FindInput("jack");
    const int pulseOut = soundserver::FindOutput("pulse"), jackOut = soundserver::FindOutput("jack");
    ASSERT_GE(pulseIn, 0);
    ASSERT_GE(pulseOut, 0);
    ASSERT_GE(jackIn, 0) << "the JACK server runs but its plug-in device is not listed";
    ASSERT_GE(jackOut, 0);
    // Saved when "pulse" had the number the JACK device has now (list entry
    // 0 is the default device, so entries are device numbers plus one).
    WriteIni("[Device]\nPoints=6\nSampling=48000\nDevice=" + std::to_string(jackIn + 1) +
             "\nDeviceOUT=" + std::to_string(jackOut + 1) + "\nDeviceName=pulse\nDeviceOUTName=pulse\n");
    Start();
    EXPECT_EQ(Form1->InputDevice, pulseIn + 1);
    EXPECT_EQ(Form1->OutputDevice, pulseOut + 1);
    EXPECT_EQ(Setting->ComboBox4->ItemIndex(), pulseIn + 1);
    EXPECT_EQ(Setting->ComboBox10->ItemIndex(), pulseOut + 1);
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
}

}  // namespace

namespace {

// The capture's ports on a JACK server of the test's own, rewired by the
// user, keep the user's connections through every restart of the capture
// the window makes: a change of averaging and THD's Measure.
TEST_F(JackDevices, RestartsOfTheCaptureKeepTheConnectionsTheUserMade)
{
    soundserver::PrivateServer server(soundserver::PrivateServer::Kind::Jack, "restarts");
    if (const std::string why = server.Start(); !why.empty())
        GTEST_SKIP() << why;
    jackprobe::Probe probe;
    ASSERT_TRUE(probe.Running());
    const int input = soundserver::FindInput("system");
    ASSERT_GE(input, 0);
    // Capture from "system", output to the loopback (wave-output device 0).
    WriteIni("[Device]\nPoints=6\nSampling=48000\nDevice=" + std::to_string(input + 1) +
             "\nDeviceName=system\nDeviceOUT=1\n");
    Start();
    ASSERT_EQ(Form1->InputDevice, input + 1);
    Form1->OnButton->SetDown(true);
    Form1->OnButtonClick(Form1->OnButton);
    ASSERT_TRUE(Form1->Capturing);

    const std::string p = probe.Name() + ":";
    std::string ours;
    const auto joinsAre = [&](const std::set<std::string>& one, const std::set<std::string>& two) {
        return soundserver::Serve([&] {
            ours = probe.OwnerOf("in_1");
            return !ours.empty() && probe.Joins(ours + ":in_1") == one && probe.Joins(ours + ":in_2") == two;
        }, 10000);
    };
    ASSERT_TRUE(joinsAre({"system:capture_1"}, {"system:capture_2"}));
    // The probe in place of the device on channel 1, beside it on channel 2.
    EXPECT_EQ(probe.Disconnect("system:capture_1", ours + ":in_1"), 0);
    EXPECT_EQ(probe.Connect(p + "out_1", ours + ":in_1"), 0);
    EXPECT_EQ(probe.Connect(p + "out_2", ours + ":in_2"), 0);
    const std::set<std::string> user1{p + "out_1"}, user2{p + "out_2", "system:capture_2"};
    ASSERT_TRUE(joinsAre(user1, user2));
    const std::string before = ours;

    {
        SCOPED_TRACE("averaging changed");
        const int came = probe.Came();
        Form1->SpectrumAverage->SetItemIndex(3);
        Form1->SpectrumAverageChange(Form1->SpectrumAverage);
        ASSERT_TRUE(Form1->Capturing);
        EXPECT_GT(probe.Came(), came) << "the capture was not opened again";
        EXPECT_TRUE(joinsAre(user1, user2));
    }
    {
        SCOPED_TRACE("THD Measure");
        const int came = probe.Came();
        Form1->MeasureS->SetDown(true);
        Form1->MeasureSClick(Form1->MeasureS);
        ASSERT_TRUE(Form1->Capturing);
        EXPECT_GT(probe.Came(), came) << "the capture was not opened again";
        EXPECT_TRUE(joinsAre(user1, user2));
        Form1->MeasureS->SetDown(false);
        Form1->MeasureSClick(Form1->MeasureS);
    }
    Form1->OnButton->SetDown(false);
    Form1->OnButtonClick(Form1->OnButton);
    EXPECT_FALSE(Form1->Capturing);
    std::printf("the capture's client: %s, then %s\n", before.c_str(), ours.c_str());
}

}  // namespace
