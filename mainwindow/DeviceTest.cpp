// The sound-device capability test: the report of a device's standard
// formats, the sampling-rate list built from them, the optional scan for the
// highest rate the device takes, and the bit depths it takes.
#include <string>

#include "generator/GenData.h"
#include "mainwindow/Continue.h"
#include "mainwindow/DeviceQueries.h"
#include "mainwindow/Scope.h"
#include "mainwindow/WinPresentation.h"
#include "settings/Settings.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "win/Dialogs.h"
#include "win/GuiThread.h"

namespace {

class WaveQueries final : public SoundDeviceQueries {
public:
    MMRESULT Capabilities(bool input, UINT deviceId, DWORD* formats) override
    {
        if (input) {
            WAVEINCAPSW caps{};
            const MMRESULT r = waveInGetDevCapsW(deviceId, &caps, sizeof caps);
            *formats = caps.dwFormats;
            return r;
        }
        WAVEOUTCAPSW caps{};
        const MMRESULT r = waveOutGetDevCapsW(deviceId, &caps, sizeof caps);
        *formats = caps.dwFormats;
        return r;
    }
    MMRESULT Query(bool input, UINT deviceId, const WAVEFORMATEX* format) override
    {
        if (input) {
            HWAVEIN none = nullptr;
            return waveInOpen(&none, deviceId, format, 0, 0, WAVE_FORMAT_QUERY);
        }
        HWAVEOUT none = nullptr;
        return waveOutOpen(&none, deviceId, format, 0, 0, WAVE_FORMAT_QUERY);
    }
};

WaveQueries DefaultQueries;
SoundDeviceQueries* Queries = &DefaultQueries;

WAVEFORMATEX Pcm(DWORD rate, WORD bits)
{
    const WORD block = WORD(2 * bits / 8);
    return WAVEFORMATEX{WAVE_FORMAT_PCM, 2, rate, rate * block, block, bits, 0};
}

// 24 bits: first as PCM in 32-bit containers, then in the extensible form.
bool Takes24Bits(bool input, UINT id)
{
    const WAVEFORMATEX pcm = Pcm(44100, 32);
    if (Queries->Query(input, id, &pcm) == MMSYSERR_NOERROR)
        return true;
    WAVEFORMATEXTENSIBLE ext{};
    ext.Format = pcm;
    ext.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    ext.Format.cbSize = 22;
    ext.Samples.wValidBitsPerSample = 24;
    ext.dwChannelMask = SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT;
    ext.SubFormat = KSDATAFORMAT_SUBTYPE_PCM;
    return Queries->Query(input, id, &ext.Format) == MMSYSERR_NOERROR;
}

struct RateRow {
    const char* label;
    DWORD rate;
};
// Four format bits a row, the lowest first: 8-bit mono, 8-bit stereo,
// 16-bit mono, 16-bit stereo.
constexpr RateRow Rows[] = {{"11k     ", 11025}, {"22k     ", 22050}, {"44k     ", 44100},
                            {"48k     ", 48000}, {"96k     ", 96000}, {"192k   ", 192000}};

constexpr DWORD ScanStep = 5000;
constexpr DWORD ScanLimit = 2000000;

// A rate list emptied for a refill, its change handler held back; on every
// way out the handler comes back and the rate in force is shown again.
class QuietRefill {
public:
    explicit QuietRefill(TComboBox* list) : list_(list)
    {
        if (!list_)
            return;
        shown_ = list_->Text();
        change_ = list_->OnChange;
        list_->OnChange = nullptr;
        list_->Items()->Clear();
    }
    ~QuietRefill()
    {
        if (!list_)
            return;
        list_->SetText(shown_);
        list_->OnChange = change_;
    }
    QuietRefill(const QuietRefill&) = delete;
    QuietRefill& operator=(const QuietRefill&) = delete;

private:
    TComboBox* list_;
    String shown_;
    TNotifyEvent change_;
};

// While a test pumps messages (its rate scan, its last look at the queue)
// only the prompt, its timer and painting act: the windows' commands and the
// end of a device listing see RateScanRunning and wait. Every way out of the
// test, an exception from a pumped handler or a device query included, ends
// that state, stops the prompt's timer, removes a prompt still shown and
// carries out a listing held back and a close of the program that was asked
// for meanwhile.
class TestInProgress {
public:
    explicit TestInProgress(TForm1& form) : form_(form) { form_.RateScanRunning = true; }
    ~TestInProgress()
    {
        form_.RateScanRunning = false;
        form_.TimerBoard->SetEnabled(false);
        if (ContinueForm) {
            ContinueForm->SetVisible(false);
            delete ContinueForm;
            ContinueForm = nullptr;
        }
        // A device listing that ended meanwhile was held back; it runs once
        // the test has returned (a listing still going runs when it ends).
        if (form_.DevicesPending)
            gui::Post([] {
                if (!Form1 || !Form1->DevicesPending)
                    return;
                if (waveListDevices(0, nullptr))
                    Form1->DevicesListed();
                else
                    Form1->ListDevicesNotAnswering();
            });
        if (form_.CloseAfterRateScan) {
            form_.CloseAfterRateScan = false;
            gui::Post([] {
                if (Form1)
                    Form1->Close();
            });
        }
    }
    TestInProgress(const TestInProgress&) = delete;
    TestInProgress& operator=(const TestInProgress&) = delete;

private:
    TForm1& form_;
};

}  // namespace

UINT SoundDeviceQueries::Devices(bool input) { return input ? waveInGetNumDevs() : waveOutGetNumDevs(); }

String SoundDeviceQueries::DeviceName(bool input, UINT deviceId)
{
    if (input) {
        WAVEINCAPSW caps{};
        return waveInGetDevCapsW(deviceId, &caps, sizeof caps) == MMSYSERR_NOERROR ? String(caps.szPname) : String();
    }
    WAVEOUTCAPSW caps{};
    return waveOutGetDevCapsW(deviceId, &caps, sizeof caps) == MMSYSERR_NOERROR ? String(caps.szPname) : String();
}

bool SoundDeviceQueries::NotAnswering(bool input, UINT deviceId)
{
    return waveDeviceNotAnswering(input ? TRUE : FALSE, deviceId) != FALSE;
}

String DeviceNameOfEntry(const String& entry)
{
    const String mark = NotAnsweringMark;
    if (entry.size() > mark.size() && entry.compare(entry.size() - mark.size(), mark.size(), mark) == 0)
        return entry.substr(0, entry.size() - mark.size());
    return entry;
}

void SetSoundDeviceQueries(SoundDeviceQueries* queries) { Queries = queries ? queries : &DefaultQueries; }
SoundDeviceQueries& CurrentSoundDeviceQueries() { return *Queries; }

std::int32_t TForm1::TestSoundDevices(std::int32_t deviceIndex, TMemo* report, TComboBox* rates, bool isInput,
                                      TLabel* detected, TPresentation* splash, TLabel* oversampling, bool skipScan)
{
    if (splash && !splash->Visible())
        splash->ShowSplash();
    const UINT id = deviceIndex <= 0 ? WAVE_MAPPER : UINT(deviceIndex - 1);
    DWORD formats = 0;
    const MMRESULT caps = Queries->Capabilities(isInput, id, &formats);
    if (!isInput) {
        DatiGeneratore.OutDepth8 = false;
        DatiGeneratore.OutDepth16 = false;
        DatiGeneratore.OutDepth24 = false;
    }
    if (caps != MMSYSERR_NOERROR) {
        struct Failure {
            MMRESULT code;
            const char* text;
            std::int32_t result;
        };
        static constexpr Failure InputFailures[] = {
            {MMSYSERR_BADDEVICEID, "Bad INPUT soundcard ID. Choose another soundcard. ", -1},
            {MMSYSERR_NODRIVER, "No device driver is present for selected INPUT soundcard. Choose another soundcard. ",
             -2},
            {MMSYSERR_NOMEM, "Unable to allocate or lock memory for INPUT soundcard.", -3}};
        static constexpr Failure OutputFailures[] = {
            {MMSYSERR_BADDEVICEID, "Bad OUTPUT soundcard ID. Choose another soundcard. ", -4},
            {MMSYSERR_NODRIVER,
             "No device driver is present for selected OUTPUT soundcard. Choose another soundcard. ", -5},
            {MMSYSERR_NOMEM, "Unable to allocate or lock memory for OUTPUT soundcard.", -6}};
        String text;
        std::int32_t result = isInput ? -7 : -8;
        for (const Failure& f : isInput ? InputFailures : OutputFailures)
            if (f.code == caps) {
                text = f.text;
                result = f.result;
            }
        if (text.empty()) {
            // Any other refusal: the system's own words for it.
            char reason[MAXERRORLENGTH] = {};
            if (isInput)
                waveInGetErrorTextW(caps, reason, MAXERRORLENGTH);
            else
                waveOutGetErrorTextW(caps, reason, MAXERRORLENGTH);
            text = reason;
        }
        if (report)
            report->Clear();
        MessageBoxW(Handle(), text, "Korvelle", MB_SYSTEMMODAL | MB_ICONERROR);
        return result;
    }

    // The list is refilled quietly: the rate in force stays shown and no
    // change handler takes a refilled entry for a choice.
    QuietRefill quiet(rates);
    if (report) {
        report->Clear();
        report->Lines()->Add("             8bit             16bit  ");
        report->Lines()->Add("        Mono Stereo Mono Stereo");
    }
    DWORD highest = 0;
    for (int row = 0; row < 6; ++row) {
        const DWORD bits = (formats >> (4 * row)) & 0xF;
        String line = Rows[row].label;
        for (int cell = 0; cell < 4; ++cell) {
            if (cell > 0)
                line += "    ";
            line += (bits >> cell) & 1 ? "Yes" : " No";
        }
        if (bits != 0) {
            highest = Rows[row].rate;
            if (rates) {
                if (Rows[row].rate == 44100) {
                    const WAVEFORMATEX probe = Pcm(40960, 16);
                    if (Queries->Query(isInput, id, &probe) == MMSYSERR_NOERROR)
                        rates->Items()->Add("40960");
                }
                if (Rows[row].rate == 96000)
                    rates->Items()->Add("81920");
                rates->Items()->Add(std::to_string(Rows[row].rate));
            }
        }
        if (report)
            report->Lines()->Add(line);
    }

    if (splash) {
        splash->SetCaptionText(isInput ? "Check of INPUT device parameters..." : "Check of OUTPUT device parameters...");
        splash->SetQuickInfo(isInput ? "Test INPUT sampling frequencies..." : "Test OUTPUT sampling frequencies...");
        splash->ShowQuickInfo();
    }
    DWORD found = highest;
    {
        TestInProgress pumping(*this);
        StopRateScan = false;
        TimerBoard->SetEnabled(true);
        if (skipScan) {
            if (splash)
                splash->HideProgressBar();
        } else {
            if (splash)
                splash->ShowProgressBar();
            DWORD last = 0;
            for (DWORD r = highest; r <= ScanLimit; r += ScanStep) {
                const WAVEFORMATEX step = Pcm(r, 16);
                if (Queries->Query(isInput, id, &step) != MMSYSERR_NOERROR)
                    break;
                last = r;
                Application->ProcessMessages();
                if (StopRateScan) {
                    TimerBoard->SetEnabled(false);
                    break;
                }
            }
            found = last;
        }
        Application->ProcessMessages();
    }

    String overText = "Oversampling not tested.";
    if (found > highest) {
        if (rates) {
            if (found > 96000)
                rates->Items()->Add("96000");
            if (found > 192000)
                rates->Items()->Add("192000");
            rates->Items()->Add(std::to_string(found));
            rates->Items()->Insert(0, "8000");
        }
        overText = "Oversampling allowed.";
    }
    if (detected)
        detected->SetCaption("");
    if (oversampling)
        oversampling->SetCaption(overText);

    const WAVEFORMATEX eight = Pcm(11025, 8);
    const bool takes8 = Queries->Query(isInput, id, &eight) == MMSYSERR_NOERROR;
    const WAVEFORMATEX sixteen = Pcm(11025, 16);
    const bool takes16 = Queries->Query(isInput, id, &sixteen) == MMSYSERR_NOERROR;
    const bool takes24 = Takes24Bits(isInput, id);
    if (isInput) {
        Setting->otto->SetEnabled(takes8);
        Setting->sedici->SetEnabled(takes16);
        Setting->ventiquattro->SetEnabled(takes24);
    } else {
        DatiGeneratore.OutDepth8 = takes8;
        DatiGeneratore.OutDepth16 = takes16;
        DatiGeneratore.OutDepth24 = takes24;
    }
    if (report)
        report->Lines()->Add(takes24 ? "24 bit : Yes" : "24 bit : No");

    // The format queries open no device, so there is nothing to let settle
    // before the info line goes.
    if (splash)
        splash->HideQuickInfo();
    if (std::max(highest, found) < 1000)
        MessageBoxW(Handle(),
                    "Cannot detect features of selected audio board; try manually from setting window or change "
                    "device.",
                    "Korvelle", MB_SYSTEMMODAL | MB_ICONWARNING);
    return 0;
}

void TForm1::TimerBoardTimer(TObject* /*Sender*/)
{
    TimerBoard->SetEnabled(false);
    if (!ContinueForm)
        ContinueForm = new TContinueForm(this);
    ContinueForm->Show();
}

void TContinueForm::Button1Click(TObject* /*Sender*/)
{
    if (Form1) {
        Form1->StopRateScan = false;
        Form1->TimerBoard->SetEnabled(true);
    }
    // A prompt answered with "Yes" is done with: it goes, and the next
    // timer event makes a new one.
    ContinueForm = nullptr;
    Close();
    Release();
}

void TContinueForm::Button2Click(TObject* /*Sender*/)
{
    if (Form1)
        Form1->StopRateScan = true;
}
