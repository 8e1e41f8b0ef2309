// With a JACK server running (the test run's, on its dummy driver), the
// device lists gain its devices and every number after them shifts: the
// window still starts and fills its lists, and a device saved before the
// server appeared is found again by its saved name. Each test is a program
// run of its own, so each lists the devices afresh.
#include "settings/ConfigFixture.h"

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
