// The saved input and output devices are found by their saved names when the
// device numbers have shifted; a device that is gone falls back to the
// default with one notice naming it; a file without names behaves as before.
#include "settings/ConfigFixture.h"

namespace {

class DeviceChoice : public ConfigFixture {
protected:
    // The name of input list entry i ("Korvelle Loopback" is entry 1).
    static std::string InputEntry(int i) { return (*Setting->ComboBox4->Items())[i]; }
};

struct Case {
    const char* what;
    const char* deviceKeys;  // the [Device] lines after Points and Sampling
    int input, output;       // the entries chosen at start
    const char* notice;      // part of the one notice, or "" for none
};

TEST_F(DeviceChoice, SavedNamesChooseTheDevicesWhateverTheirNumbersSay)
{
    const Case cases[] = {
        {"no names (an older file)", "Device=1\nDeviceOUT=1\n", 1, 1, ""},
        {"names matching their numbers",
         "Device=1\nDeviceOUT=1\nDeviceName=Korvelle Loopback\nDeviceOUTName=Korvelle Loopback\n", 1, 1, ""},
        {"numbers that moved past the end",
         "Device=40\nDeviceOUT=41\nDeviceName=Korvelle Loopback\nDeviceOUTName=Korvelle Loopback\n", 1, 1, ""},
        {"an input that is gone", "Device=1\nDeviceOUT=1\nDeviceName=Gone Card\nDeviceOUTName=Korvelle Loopback\n",
         0, 1, "input: Gone Card"},
        {"both gone", "Device=1\nDeviceOUT=1\nDeviceName=Gone In\nDeviceOUTName=Gone Out\n", 0, 0,
         "input: Gone In\n output: Gone Out"},
    };
    for (const Case& c : cases) {
        ScriptedDialogs().Clear();
        WriteIni(std::string("[Device]\nPoints=6\nSampling=48000\n") + c.deviceKeys);
        Start();
        EXPECT_EQ(Setting->ComboBox4->ItemIndex(), c.input) << c.what;
        EXPECT_EQ(Setting->ComboBox10->ItemIndex(), c.output) << c.what;
        EXPECT_EQ(Form1->InputDevice, c.input) << c.what;
        EXPECT_EQ(Form1->OutputDevice, c.output) << c.what;
        const std::vector<std::string> boxes = Boxes();
        if (*c.notice == '\0') {
            EXPECT_TRUE(boxes.empty()) << c.what << ": " << (boxes.empty() ? "" : boxes[0]);
        } else {
            ASSERT_EQ(boxes.size(), 1u) << c.what;
            EXPECT_NE(boxes[0].find(c.notice), std::string::npos) << c.what << ": " << boxes[0];
        }
        delete Form1;
    }
}

TEST_F(DeviceChoice, SavingWritesTheChosenDevicesNamesAndNoneForTheDefault)
{
    WriteIni("[Device]\nPoints=6\nSampling=48000\nDevice=1\nDeviceOUT=0\nDeviceOUTName=Old Card\n");
    Start();
    ScriptedDialogs().Clear();
    ASSERT_EQ(InputEntry(1), "Korvelle Loopback");
    SaveTo();
    TIniFile ini(iniPath_);
    EXPECT_EQ(ini.ReadString("Device", "DeviceName", "(none)"), "Korvelle Loopback");
    EXPECT_EQ(ini.ReadString("Device", "DeviceOUTName", "(none)"), "(none)");
    EXPECT_EQ(ini.ReadInteger("Device", "Device", -1), 1);
}

}  // namespace
