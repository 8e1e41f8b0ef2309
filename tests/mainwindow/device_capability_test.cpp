// The sound-device capability test: its report, rate list and bit depths,
// the rate scan with its prompt, and the capability failures; on the
// loopback and on devices made by the test.
#include <functional>
#include <string>
#include <vector>

#include "CaptureFixture.h"
#include "ListItems.h"
#include "generator/GenData.h"
#include "mainwindow/Continue.h"
#include "mainwindow/DeviceQueries.h"
#include "mainwindow/WinPresentation.h"

namespace {

// A device whose capability record and accepted formats the test chooses.
class TestDevice final : public SoundDeviceQueries {
public:
    MMRESULT capsResult = MMSYSERR_NOERROR;
    DWORD formats = 0;
    std::function<bool(const WAVEFORMATEX&)> takes = [](const WAVEFORMATEX&) { return true; };
    // Called at every query of the rate scan (the 16-bit queries other than
    // the 40960 Hz probe and the 11025 Hz depth test), numbered from 1.
    std::function<void(int, DWORD)> onScan;
    int scanQueries = 0;
    DWORD startRate = 0;

    MMRESULT Capabilities(bool, UINT, DWORD* f) override
    {
        *f = formats;
        return capsResult;
    }
    MMRESULT Query(bool, UINT, const WAVEFORMATEX* f) override
    {
        if (f->wBitsPerSample == 16 && f->nSamplesPerSec != 11025 && f->nSamplesPerSec != 40960) {
            if (++scanQueries == 1)
                startRate = f->nSamplesPerSec;
            if (onScan)
                onScan(scanQueries, f->nSamplesPerSec);
        }
        return takes(*f) ? MMSYSERR_NOERROR : WAVERR_BADFORMAT;
    }
};

class CapabilityTest : public CaptureFixture {
protected:
    void SetUp() override
    {
        // The device listing runs once a process, in the background; ended
        // before the window is made, it cannot end in the middle of a test
        // however slow the machine (the test below brings it in on purpose).
        ASSERT_TRUE(waveListDevices(120000, nullptr));
        CaptureFixture::SetUp();
        ASSERT_FALSE(Form1->DevicesPending);
        // The prompt's 10 s pass when the test says so, never by the clock.
        Form1->TimerBoard->SetInterval(0x7FFFFFFF);
        splash_ = new TPresentation(Form1);
    }
    void TearDown() override
    {
        SetSoundDeviceQueries(nullptr);
        delete splash_;
        CaptureFixture::TearDown();
    }

    std::int32_t TestInput(bool skipScan)
    {
        return Form1->TestSoundDevices(1, Setting->Memo1, Setting->ComboBox1, true, Setting->Label21, splash_,
                                       Setting->Label45, skipScan);
    }
    std::int32_t ScanInput(TestDevice& device)
    {
        SetSoundDeviceQueries(&device);
        return TestInput(false);
    }

    TPresentation* splash_ = nullptr;
};

const Lines Header = {"             8bit             16bit  ", "        Mono Stereo Mono Stereo"};
const std::string AllYes = "Yes    Yes    Yes    Yes";
const std::string AllNo = " No     No     No     No";

// The report of a device that takes every cell of its first rows and none
// of the rest, and 24 bits.
Lines FullRowsReport(int rowsTaken)
{
    Lines report = Header;
    int row = 0;
    for (const char* label : {"11k     ", "22k     ", "44k     ", "48k     ", "96k     ", "192k   "})
        report.push_back(label + (row++ < rowsTaken ? AllYes : AllNo));
    report.push_back("24 bit : Yes");
    return report;
}

TEST_F(CapabilityTest, LoopbackReportWithoutScan)
{
    ASSERT_EQ(TestInput(true), 0);
    EXPECT_EQ(ItemsOf(Setting->Memo1->Lines()), FullRowsReport(6));
    EXPECT_EQ(ItemsOf(Setting->ComboBox1->Items()),
              (Lines{"11025", "22050", "40960", "44100", "48000", "81920", "96000", "192000"}));
    EXPECT_EQ(Setting->Label45->Caption(), "Oversampling not tested.");
    EXPECT_EQ(Setting->Label21->Caption(), "");
    EXPECT_FALSE(splash_->ProgressBar1->Visible());
    EXPECT_TRUE(Setting->otto->Enabled());
    EXPECT_TRUE(Setting->sedici->Enabled());
    EXPECT_TRUE(Setting->ventiquattro->Enabled());
    EXPECT_FALSE(Form1->TimerBoard->Enabled());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(CapabilityTest, LoopbackScanEndsAtItsHighestRate)
{
    ASSERT_EQ(TestInput(false), 0);
    // The loopback takes up to 384000 Hz: the scan from 192000 in steps of
    // 5000 last succeeds at 382000.
    EXPECT_EQ(ItemsOf(Setting->ComboBox1->Items()),
              (Lines{"8000", "11025", "22050", "40960", "44100", "48000", "81920", "96000", "192000", "96000",
                     "192000", "382000"}));
    EXPECT_EQ(Setting->Label45->Caption(), "Oversampling allowed.");
    EXPECT_TRUE(splash_->ProgressBar1->Visible());
}

TEST_F(CapabilityTest, RowsTo48kAcceptingEveryRateScanTo1998000)
{
    TestDevice device;
    device.formats = 0xFFFF;  // 11k .. 48k, every cell
    ASSERT_EQ(ScanInput(device), 0);
    EXPECT_EQ(device.startRate, 48000u);
    EXPECT_EQ(device.scanQueries, 391);
    EXPECT_EQ(ItemsOf(Setting->ComboBox1->Items()),
              (Lines{"8000", "11025", "22050", "40960", "44100", "48000", "96000", "192000", "1998000"}));
    EXPECT_EQ(ItemsOf(Setting->Memo1->Lines()), FullRowsReport(4));
}

TEST_F(CapabilityTest, RowsTo96kListNinetySixThousandTwice)
{
    TestDevice device;
    device.formats = 0xFFFFF;
    device.takes = [](const WAVEFORMATEX& f) { return f.nSamplesPerSec <= 110000; };
    ASSERT_EQ(ScanInput(device), 0);
    // 96000, 101000 and 106000 taken, 111000 refused.
    EXPECT_EQ(device.scanQueries, 4);
    EXPECT_EQ(ItemsOf(Setting->ComboBox1->Items()),
              (Lines{"8000", "11025", "22050", "40960", "44100", "48000", "81920", "96000", "96000", "106000"}));
}

TEST_F(CapabilityTest, OnlyElevenKilohertzAndNoProbe)
{
    TestDevice device;
    device.formats = WAVE_FORMAT_1M08 | WAVE_FORMAT_1S16;
    device.takes = [](const WAVEFORMATEX& f) { return f.wBitsPerSample == 16 && f.nSamplesPerSec == 11025; };
    SetSoundDeviceQueries(&device);
    ASSERT_EQ(TestInput(true), 0);
    EXPECT_EQ(ItemsOf(Setting->ComboBox1->Items()), (Lines{"11025"}));
    EXPECT_EQ((*Setting->Memo1->Lines())[2], "11k     Yes     No     No    Yes");
    EXPECT_EQ((*Setting->Memo1->Lines())[8], "24 bit : No");
    EXPECT_FALSE(Setting->otto->Enabled());
    EXPECT_TRUE(Setting->sedici->Enabled());
    EXPECT_FALSE(Setting->ventiquattro->Enabled());
}

TEST_F(CapabilityTest, TwentyFourBitsInTheExtensibleFormOnlyAndOutputFlags)
{
    TestDevice device;
    device.formats = 0xFFFF;
    device.takes = [](const WAVEFORMATEX& f) {
        return f.wBitsPerSample != 8 && (f.wBitsPerSample != 32 || f.wFormatTag == WAVE_FORMAT_EXTENSIBLE);
    };
    SetSoundDeviceQueries(&device);
    DatiGeneratore.OutDepth8 = true;
    ASSERT_EQ(Form1->TestSoundDevices(1, Setting->Memo2, Form1->GenFunTEMP, false, Setting->Label56, splash_,
                                      Setting->Label50, true),
              0);
    EXPECT_FALSE(DatiGeneratore.OutDepth8);
    EXPECT_TRUE(DatiGeneratore.OutDepth16);
    EXPECT_TRUE(DatiGeneratore.OutDepth24);
    EXPECT_EQ((*Setting->Memo2->Lines())[8], "24 bit : Yes");
}

TEST_F(CapabilityTest, StopTheProcessEndsTheScanAtTheNextAcceptedRate)
{
    TestDevice device;
    device.formats = 0xFFFF;
    device.onScan = [](int n, DWORD) {
        if (n == 5) {
            ASSERT_TRUE(Form1->TimerBoard->Enabled());
            Form1->TimerBoard->OnTimer(Form1->TimerBoard);  // 10 s of scanning have passed
            ASSERT_NE(ContinueForm, nullptr);
            EXPECT_TRUE(ContinueForm->Visible());
            ContinueForm->Button2->Click();
        }
    };
    ASSERT_EQ(ScanInput(device), 0);
    EXPECT_EQ(device.scanQueries, 5);
    // The fifth query (48000 + 4 * 5000) was accepted before the stop was seen.
    EXPECT_EQ(ItemsOf(Setting->ComboBox1->Items()).back(), "68000");
    EXPECT_EQ(ContinueForm, nullptr);
    EXPECT_FALSE(Form1->TimerBoard->Enabled());
}

TEST_F(CapabilityTest, YesBringsThePromptBackOnTheNextTimerEvent)
{
    TestDevice device;
    device.formats = 0xFFFF;
    int prompts = 0;
    device.onScan = [&](int n, DWORD) {
        if (n == 10 || n == 20) {
            ASSERT_TRUE(Form1->TimerBoard->Enabled()) << n;
            Form1->TimerBoard->OnTimer(Form1->TimerBoard);
            ASSERT_NE(ContinueForm, nullptr);
            ++prompts;
            EXPECT_FALSE(Form1->TimerBoard->Enabled());
        }
        if (n == 11) {
            ContinueForm->Button1->Click();
            EXPECT_EQ(ContinueForm, nullptr);
            EXPECT_TRUE(Form1->TimerBoard->Enabled());
            EXPECT_FALSE(Form1->StopRateScan);
        }
        if (n == 21)
            ContinueForm->Button2->Click();
    };
    ASSERT_EQ(ScanInput(device), 0);
    EXPECT_EQ(prompts, 2);
    EXPECT_EQ(device.scanQueries, 21);
    EXPECT_EQ(ItemsOf(Setting->ComboBox1->Items()).back(), std::to_string(48000 + 20 * 5000));
    EXPECT_EQ(ContinueForm, nullptr);
}

TEST_F(CapabilityTest, ADeviceListingEndingDuringTheScanWaitsForTheTestToEnd)
{
    TestDevice device;
    device.formats = 0xFFFF;
    bool held = false;
    device.onScan = [&](int n, DWORD) {
        if (n == 2) {
            Form1->TimerBoard->OnTimer(Form1->TimerBoard);
            ASSERT_NE(ContinueForm, nullptr);
            // The background listing ends now: its notice is posted to the
            // GUI thread, which the scan serves after this query.
            Form1->DevicesPending = true;
            gui::Post([] {
                if (Form1 && Form1->DevicesPending)
                    Form1->DevicesListed();
            });
        }
        if (n == 4) {
            // Served and held back: the prompt, the report so far and the
            // scan's state are the test's own.
            EXPECT_TRUE(Form1->DevicesPending);
            EXPECT_TRUE(Form1->RateScanRunning);
            EXPECT_EQ(Setting->Memo1->Lines()->Count(), 8);
            ASSERT_NE(ContinueForm, nullptr);
            EXPECT_TRUE(ContinueForm->Visible());
            ContinueForm->Button2->Click();
            held = true;
        }
    };
    ASSERT_EQ(ScanInput(device), 0);
    EXPECT_TRUE(held);
    EXPECT_EQ(device.scanQueries, 4);
    EXPECT_EQ(ItemsOf(Setting->ComboBox1->Items()).back(), "63000");
    const Lines expected = FullRowsReport(4);
    EXPECT_EQ(ItemsOf(Setting->Memo1->Lines()), expected);
    EXPECT_TRUE(Form1->DevicesPending);

    // Once the test has returned the listing fills the lists and tests the
    // chosen device again, without a scan: one report, the same rows.
    Application->ProcessMessages();
    EXPECT_FALSE(Form1->DevicesPending);
    EXPECT_EQ(ItemsOf(Setting->Memo1->Lines()), expected);
    EXPECT_EQ(ItemsOf(Setting->ComboBox1->Items()),
              (Lines{"11025", "22050", "40960", "44100", "48000"}));
    EXPECT_EQ(Setting->ComboBox4->Items()->Count(), static_cast<int>(waveInGetNumDevs()) + 1);
    EXPECT_FALSE(Form1->RateScanRunning);
    EXPECT_EQ(ContinueForm, nullptr);
}

TEST_F(CapabilityTest, EachCapabilityFailureHasItsTextAndResult)
{
    struct Case {
        MMRESULT code;
        bool input;
        const char* text;
        std::int32_t result;
    };
    const Case cases[] = {
        {MMSYSERR_BADDEVICEID, true, "Bad INPUT soundcard ID. Choose another soundcard. ", -1},
        {MMSYSERR_NODRIVER, true, "No device driver is present for selected INPUT soundcard. Choose another soundcard. ", -2},
        {MMSYSERR_NOMEM, true, "Unable to allocate or lock memory for INPUT soundcard.", -3},
        {MMSYSERR_BADDEVICEID, false, "Bad OUTPUT soundcard ID. Choose another soundcard. ", -4},
        {MMSYSERR_NODRIVER, false, "No device driver is present for selected OUTPUT soundcard. Choose another soundcard. ", -5},
        {MMSYSERR_NOMEM, false, "Unable to allocate or lock memory for OUTPUT soundcard.", -6},
        {MMSYSERR_ALLOCATED, true, "", -7},
        {MMSYSERR_ALLOCATED, false, "", -8},
    };
    for (const Case& c : cases) {
        ScriptedDialogs().Clear();
        TestDevice device;
        device.capsResult = c.code;
        SetSoundDeviceQueries(&device);
        TMemo* memo = c.input ? Setting->Memo1 : Setting->Memo2;
        TComboBox* list = c.input ? Setting->ComboBox1 : Form1->GenFunTEMP;
        memo->Lines()->Add("old report");
        list->Items()->Clear();
        list->Items()->Add("12345");
        EXPECT_EQ(Form1->TestSoundDevices(1, memo, list, c.input, nullptr, splash_, nullptr, true), c.result);
        EXPECT_EQ(memo->Lines()->Count(), 0);
        EXPECT_EQ(ItemsOf(list->Items()), (Lines{"12345"}));
        const auto boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u) << c.result;
        if (*c.text)
            EXPECT_EQ(boxes[0], c.text);
        else {
            char reason[MAXERRORLENGTH] = {};
            waveInGetErrorTextW(MMSYSERR_ALLOCATED, reason, MAXERRORLENGTH);
            EXPECT_EQ(boxes[0], reason);
        }
    }
}

}  // namespace
