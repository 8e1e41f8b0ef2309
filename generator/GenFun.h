#pragma once
// The generator window "Waveform Generator": the two channels' controls,
// the output set-up, On/Off of the streaming thread and of loop mode, the
// loop tones other instruments ask for, and the watchdog. Every control is
// mirrored into DatiGeneratore the moment it changes.
#include "forms/GenFunLayout.h"
#include "generator/Custom.h"
#include "generator/LoopPlayback.h"
#include "vcl/Color.h"
#include "vcl/Dialogs.h"
#include "vcl/SysTypes.h"
#include "win/MMSystem.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class FuncGen;
struct CustomScaling;
class WaveSynth;

// What the generator window needs of the main and settings windows. The
// main window fills it in; an empty hook gives the value noted.
struct GeneratorHost {
    std::function<std::int32_t()> OutputDevice;          // 0: the default device
    std::function<std::vector<String>()> OutputRates;    // rates the output device takes (none: keep the list)
    std::function<bool()> WindowWanted;                  // the main window's "Wave Gen." box (false)
    std::function<void()> WindowClosed;                  // unticks that box
    std::function<void(const String& caption, const String& hint)> ShowState;  // the main "WaveOn" button
    std::function<bool()> CaptureRunning;                // (true)
    std::function<void()> StartCapture;
    std::function<String()> CaptureRateText;             // the settings window's capture rate
    std::function<int()> CaptureBits;                    // 8, 16 or 24 (16)
    std::function<bool()> ThdMeasuring;                  // THD "Measure" is down (false)
    // Stops the D/A reconstruction around a stop of the output and gives
    // back what has to be restored.
    std::function<std::function<void()>()> PauseReconstruction;
    // Parks the frequency counter's transform thread while the output
    // thread ends and gives back what resumes it.
    std::function<std::function<void()>()> PauseCounter;
    std::function<void(int percent)> ShowOutputVolume;   // the main window's output level
    std::function<void(const String& topic)> ShowHelp;
    std::function<TColor(bool right)> TraceColour;       // (lime, red)
    std::function<void(int item)> OutputDeviceChosen;    // an entry of the output device list chosen
};

extern GeneratorHost GenHost;

class TGenFun : public TGenFunLayout {
public:
    explicit TGenFun(TComponent* owner);
    ~TGenFun() override;

    // ---- operations other windows call
    // On/Off toggle (the "On" button and the main window's "WaveOn").
    void OnOffClick(TObject* Sender) override;
    // Stops whatever the window plays (streaming or its own loop); nothing
    // when it is off. Callers that mean "stop" use this, not the toggle.
    void SwitchOff();
    bool IsGenerating() const { return GeneratorOn || LoopRunning; }
    bool IsGeneratorSuspended() const;
    // Capture thread, after each captured block: the block (channel A
    // left, B right) goes to the streaming generator, whose pass-through
    // channels play it one buffer later. Never waits; nothing when the
    // generator is not streaming.
    static void PassThroughCapture(const std::int32_t* left, const std::int32_t* right, int frames);
    // A loop tone: type 0 a constant b on the left and a sine (d, a) on the
    // right; 1 a sine (c, b) on the left and (d, a) on the right; 2 and any
    // other a sine of d and amplitude a on both, the right shifted by the
    // generator's phase. Null on failure; the handle may then be open.
    LoopBuffer* StartLoopSignal(LoopBuffer* previous, HWAVEOUT* handle, std::int32_t type, std::uint32_t a,
                                std::uint32_t b, double c, double d);
    bool StopLoopPlayback(HWAVEOUT handle, LoopBuffer* buffer);
    bool CloseLoopDevice(HWAVEOUT handle, LoopBuffer* buffer);
    // The loaded text waveform in a loop (the File page's samples).
    LoopBuffer* StartLoopFile(LoopBuffer* previous, HWAVEOUT* handle, double rate, std::int32_t frames,
                              std::uint32_t rightAmplitude, std::uint32_t leftAmplitude);
    HWAVEOUT GetLoopDevice() const;
    MMRESULT ShowWaveOutError(HWND owner, MMRESULT code);
    void RedrawFrequencyScales();
    // The window's messages: the output device's open notice sets the "On"
    // button to "Off" while the generator runs; FrequencyMessage applies
    // the left frequency track bar's position.
    static constexpr UINT FrequencyMessage = 1024;
    void Dispatch(UINT message);
    void OnWaveOutOpen();
    void ApplyTrackBarFrequency();
    extended GetSamplingRate() const;
    extended GetFullScale() const { return FullScaleSteps; }

    // ---- the window's own operations
    void LoadSettings();
    void ReadSamplingRate();
    static extended TrackBarToFrequency(int position, const TTrackBar* bar);
    static int FrequencyToTrackBar(const TTrackBar* bar, double frequency);
    void SetFrequencyA(float value);
    void SetFrequencyB(float value);
    void RedrawLevelsAndShapes();
    void FillRangeLists();
    void SetFrequencyTicks(TTrackBar* bar);
    void DrawFrequencyScale(TPaintBox* box, TTrackBar* bar, TComboBox* list);
    // Tick positions of a frequency track bar's range, in order.
    static std::vector<int> FrequencyTickPositions(int min, int max);
    // The bar position that stands for a frequency on a bar from min to max.
    static int FrequencyTickPosition(double min, double max, double frequency);
    void SetPulseTiming(WaveSynth& synth, extended repetition, extended width);
    extended DbToAmplitude(double db) const;
    extended PercentToAmplitude(double percent) const;
    extended AmplitudeToDb(double amplitude) const;
    extended AmplitudeToPercent(double amplitude) const;

    // Window state.
    FuncGen* GenThread = nullptr;
    bool GeneratorOn = false;
    bool LoopRunning = false;
    bool Loading = false;
    bool FreqBarLocked = false;
    bool VolumeGuard = false;
    std::int32_t WaveCodeL = 0, WaveCodeR = 0;
    std::int16_t BitDepth = 16;
    std::int32_t FullScaleSteps = 65535;
    std::int32_t LevelValueL = 0, LevelValueR = 0;
    float ShownFreqA = 0, ShownOldFreqA = 0, ShownFreqB = 0, ShownOldFreqB = 0;
    double CustomOffsetA = 0, CustomOffsetB = 0;
    std::int32_t OutputDevice = 0;
    bool BlinkOn = false;
    std::int32_t LastLoopCount = 0;
    // Output the streaming device lost in gaps since the last On, as shown.
    std::uint64_t ShownLostFrames = 0;
    std::uint32_t ShownUnderflows = 0;
    // Shows the streaming output's loss on the lamp and the count.
    void ShowOutputLoss(std::uint64_t lostFrames, std::uint32_t underflows, bool running);
    LoopBuffer* OwnLoop = nullptr;  // On/Off's loop in loop mode
    HWAVEOUT WaveOutHandle = nullptr;
    WAVEFORMATEX LoopFormat{};
    // The File page's loaded text waveform.
    std::vector<std::int32_t> TextLeft, TextRight;
    std::int16_t FileBitDepth = 16;
    std::int32_t FileSampleRate = 44100;
    std::int32_t FileFrames = 0;
    LoopBuffer* FileBuffer = nullptr;  // the running file loop's buffer
    HWAVEOUT FileWaveOut = nullptr;
    TOpenDialog* OpenDialog2 = nullptr;
    TSaveDialog* SaveDialog1 = nullptr;
    // The custom function's file; where "Save Function" writes.
    String CustomFileName;
    std::int32_t PreviewTimeDiv = 1;
    std::int32_t PreviewZoom = 256;
    bool EditGuard = false;
    // Replaces the table and the list by a .fun file; a refused file
    // changes nothing and says why. True when loaded.
    bool LoadFunctionFile(const String& path);
    // Writes the table; false (reported, "Save Function" kept enabled) on
    // failure.
    bool SaveFunctionTo(const String& path);
    // Rebuilds ListBox1 from the table.
    void RefreshHarmonicList();
    // The Custom Function tab's edited harmonic: its amplitude in sample
    // steps, peak to peak.
    double CustomAmplitude = 0;
    // The name of the harmonic in the boxes, shown in NameHarm.
    void ComposeHarmonicName();
    void Button21Click(TObject* Sender) override;
    void Button26Click(TObject* Sender) override;
    void Button24Click(TObject* Sender) override;
    void Button1Click(TObject* Sender) override;
    void ListBox1Click(TObject* Sender) override;
    void TypeOfAmp_Change(TObject* Sender) override;
    void HarmonicBoxChange(TObject* Sender) override;
    void HarmonicBoxExit(TObject* Sender) override;
    void HarmonicBoxKeyPress(TObject* Sender, char& Key) override;
    void HarmonicUpDownClick(TObject* Sender, TUDBtnType Button) override;
    // Reads a text waveform into new arrays; the loaded one stays when the
    // file is refused.
    void ReadWaveformFile(const String& fileName);

    // Handlers reached by tests and by the twins.
    void FormCreate(TObject* Sender) override;
    void FormShow(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void CheckBox1Click(TObject* Sender) override;
    void Button12Click(TObject* Sender) override;
    void TrackBar8Change(TObject* Sender) override;
    void PageControl1Change(TObject* Sender) override;
    void leftClick(TObject* Sender) override;
    void rightClick(TObject* Sender) override;
    void WaveLEFTChange(TObject* Sender) override;
    void WaveRIGHTChange(TObject* Sender) override;
    void ComboBox1Change(TObject* Sender) override;
    void ComboBox2Change(TObject* Sender) override;
    void TrackBar1Change(TObject* Sender) override;
    void TrackBar3Change(TObject* Sender) override;
    void PaintBox1Paint(TObject* Sender) override;
    void PaintBox2Paint(TObject* Sender) override;
    void Edit1Change(TObject* Sender) override;
    void Edit2Change(TObject* Sender) override;
    void Edit1KeyDown(TObject* Sender, WORD& Key, TShiftState Shift) override;
    void Edit2KeyDown(TObject* Sender, WORD& Key, TShiftState Shift) override;
    void UpDown8Click(TObject* Sender, TUDBtnType Button) override;
    void UpDown9Click(TObject* Sender, TUDBtnType Button) override;
    void Button7Click(TObject* Sender) override;
    void Button8Click(TObject* Sender) override;
    void TrackBar2Change(TObject* Sender) override;
    void TrackBar4Change(TObject* Sender) override;
    void Edit5Change(TObject* Sender) override;
    void Edit6Change(TObject* Sender) override;
    void Edit5KeyPress(TObject* Sender, char& Key) override;
    void Edit6KeyPress(TObject* Sender, char& Key) override;
    void phaseChange(TObject* Sender) override;
    void phaseKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) override;
    void Button11Click(TObject* Sender) override;
    void LoopClick(TObject* Sender) override;
    void FreqCampChange(TObject* Sender) override;
    // The output device chosen in the "Output device" list: it becomes the output
    // device of the program (the settings window's choice too).
    void OutputDeviceListChange(TObject* Sender) override;
    void FreqCampKeyPress(TObject* Sender, char& Key) override;
    void BuffChange(TObject* Sender) override;
    void NumOfBuffChange(TObject* Sender) override;
    void BitPerSChange(TObject* Sender) override;
    void Button2Click(TObject* Sender) override;
    void TrackBar7Change(TObject* Sender) override;
    void ApplyPulseClick(TObject* Sender) override;
    void RadioGroup3Click(TObject* Sender) override;
    void PulseFieldChange(TObject* Sender) override;
    void PulseFieldKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) override;
    void SweepFieldChange(TObject* Sender) override;
    void TimeToSweepKeyPress(TObject* Sender, char& Key) override;
    void FromFreqKeyPress(TObject* Sender, char& Key) override;
    void ToFreqKeyPress(TObject* Sender, char& Key) override;
    void Button29Click(TObject* Sender) override;
    void BiDirClick(TObject* Sender) override;
    void TrackBar5Change(TObject* Sender) override;
    void TrackBar6Change(TObject* Sender) override;
    void Button9Click(TObject* Sender) override;
    void Button10Click(TObject* Sender) override;
    void LeftPaintPaint(TObject* Sender) override;
    void ComboBox3Change(TObject* Sender) override;
    void Edit3KeyPress(TObject* Sender, char& Key) override;
    void Edit4KeyPress(TObject* Sender, char& Key) override;
    void Edit3KeyDown(TObject* Sender, WORD& Key, TShiftState Shift) override;
    void Edit4KeyDown(TObject* Sender, WORD& Key, TShiftState Shift) override;
    void Edit3Change(TObject* Sender) override;
    void Edit4Change(TObject* Sender) override;
    void Button14Click(TObject* Sender) override;
    void Button15Click(TObject* Sender) override;
    void Timer1Timer(TObject* Sender) override;
    void Button16Click(TObject* Sender) override;
    void Button22Click(TObject* Sender) override;
    void Button23Click(TObject* Sender) override;
    void Button25Click(TObject* Sender) override;
    void Button13Click(TObject* Sender) override;
    void scaleClick(TObject* Sender) override;
    void Button17Click(TObject* Sender) override;
    void Button63Click(TObject* Sender) override;
    void Edit45Change(TObject* Sender) override;
    void Edit45KeyDown(TObject* Sender, WORD& Key, TShiftState Shift) override;
    void Edit45KeyPress(TObject* Sender, char& Key) override;
    void RadioButton1Click(TObject* Sender) override;
    void RadioButton2Click(TObject* Sender) override;
    void RadioButton3Click(TObject* Sender) override;

private:
    // The boxes' values as Add and Update store them; false (and the
    // conversion error shown) when a box does not hold a number.
    bool ReadHarmonicBoxes(TWave& into);
    void ResetHarmonicBoxes();
    void EnableEnvelopeBoxes(bool modulated);
    int AmplitudeScale() const;
    double CaptureHalfRate() const;
    TUpDown* PartnerOf(TObject* box) const;
    void RepairWarning(const char* what);
    LoopBuffer* OpenLoopPlayback(const LoopRequest& request, HWAVEOUT* handle);
    void StartStreaming();
    // The custom function's level fractions and offsets as the window holds them.
    CustomScaling CurrentCustomScaling() const;
    void StopStreaming();
    void StartOwnLoop();
    void StopOwnLoop();
    void LockForRun(bool running, bool loop);
    void ChannelControlsForCode(bool rightChannel, int code);
    void EnableChannel(bool rightChannel);
    void FrequencyBarChanged(bool rightChannel);
    void ApplyTypedFrequency(bool rightChannel);
    void LevelBarChanged(bool rightChannel);
    void LevelPercentKey(bool rightChannel, char& key);
    void RangeChanged(bool rightChannel);
    void SweepKey(TEdit* box, char& key);
    void CorrectIn(TEdit* field);
    void ShowRunState(bool running);
    void FrequencyStep(bool rightChannel, TUDBtnType button);
    void DrawShape(TPaintBox* box, TTrackBar* bar, float frequency, TLabel* b1, TLabel* b2, TLabel* perc,
                   TColor colour);
    void SetBarRange(TTrackBar* bar, int min, int max);
    void RefreshRateDependents();
    std::unique_ptr<WaveSynth> OwnSynthesis;
};

// The generator window: null until the configuration has been applied.
extern TGenFun* GenFun;
