#pragma once
// The settings window: the program's one store of live settings. Its
// controls are the settings; other windows and the capture thread read them
// through the global Setting and call its handlers as if the control had
// been operated, so every handler is public here.
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "forms/SettingLayout.h"
#include "settings/DisplayColors.h"
#include "vcl/SysTypes.h"

class TSetting : public TSettingLayout {
public:
    // Builds the window and its shared state and allocates the custom
    // function table WAVE. The window starts hidden.
    explicit TSetting(TComponent* owner);
    ~TSetting() override;

    // Sizes of the shared tables.
    static constexpr int MixerTableSize = 20;
    static constexpr int BandTableSize = 500;
    // Most pre-trigger buffers the scope capture keeps.
    static constexpr int MaxPreTriggerBuffers = 5;

    // --- shared state (read and written by the other subsystems) ---------
    extended UnitDivisor = 1.0L;  // 1 for Volt, 1000 for Millivolt
    std::array<std::uint8_t, MixerTableSize> InputSourceSelected{};
    std::array<std::uint8_t, MixerTableSize> OutputLineSelected{};
    std::array<String, MixerTableSize> InputSourceNames;
    std::array<String, MixerTableSize> OutputLineNames;
    std::array<std::int32_t, MixerTableSize> SourceLineMap{};
    std::int32_t InputSourceCount = 0;
    std::int32_t OutputLineCount = 0;
    std::uint8_t WarnLowRateOnce = 1;
    double DecibelValue = 0.0;
    double DecibelFullScale = 0.0;
    std::uint8_t TimeDivisionBusy = 0;
    std::uint8_t ChangeSourceMode = 0;
    std::array<std::int32_t, MixerTableSize> OutputLineMap{};
    std::uint8_t LevelEcho = 0;
    std::uint8_t ReferenceEditQuiet = 1;
    String CalibrationFileName;
    String PrevPoints;
    String PrevSampling;
    std::int32_t SmoothWindow = 1;
    std::uint8_t WasCapturing = 0;
    std::uint8_t PhaseClosing = 0;
    std::int32_t SavedChannelMode = 0;
    std::array<extended, BandTableSize> BandLower{};
    std::array<extended, BandTableSize> BandUpper{};
    std::array<double, BandTableSize> BandCentre{};
    std::int32_t BandCount = 10;
    std::int32_t FirstBand = 0;
    extended RightPercent = 0, LeftPercent = 0;
    extended RightMeasured = 0, LeftMeasured = 0;
    extended CalibrationUncertainty = 0;
    std::int32_t SourceIndex = 0;
    std::int32_t SourceLevel = 0;
    std::uint8_t CalibrationReady = 0;
    extended ReferenceVolts = 0;
    extended ReferenceValue = 0;
    String SourceName;
    std::int32_t NumSamples = 1;
    double ThdStart = 0, ThdStop = 0, ThdStep = 0;
    double ThdStopBin = 0, ThdStartBin = 0, ThdStepBin = 0;

    // --- operations ------------------------------------------------------
    // Shows an input level (0 .. 65535) as percent in Label63 and Edit15.
    void ShowInputLevel(int level);
    // True when the calibration units are dB.
    bool UnitsAreDecibel() const;
    // The help file of a page ("Help\Main.rtf" ...), "Help\UNKNOWNFILE.rtf"
    // for a page it does not know.
    String HelpFileOf(const TTabSheet* page) const;
    // The tick marks a track bar shows besides its frequency ticks.
    std::vector<int> TickMarks(const TTrackBar* bar) const;
    // The panel showing a display colour entry on the Colors page.
    TPanel* ColorSwatch(int entry) const;

    // --- handlers of this window ------------------------------------------
    void FormCreate(TObject* Sender) override;
    void FormDestroy(TObject* Sender) override;
    void FormPaint(TObject* Sender) override;
    void PageControl1Change(TObject* Sender) override;
    void Button1Click(TObject* Sender) override;
    void Button20Click(TObject* Sender) override;
    void ButtonCheckClick(TObject* Sender) override;
    void CheckBox8Click(TObject* Sender) override;
    void CheckBox9Click(TObject* Sender) override;
    void CheckBox14Click(TObject* Sender) override;
    void CheckBox16Click(TObject* Sender) override;

    // The Colors page.
    void Button23Click(TObject* Sender) override;
    void Button24Click(TObject* Sender) override;
    void Button25Click(TObject* Sender) override;
    void Button26Click(TObject* Sender) override;
    void Button27Click(TObject* Sender) override;
    void Button29Click(TObject* Sender) override;
    void Button37Click(TObject* Sender) override;
    void Button41Click(TObject* Sender) override;
    void Button59Click(TObject* Sender) override;
    void Button28Click(TObject* Sender) override;
    void Button22Click(TObject* Sender) override;
    void CheckBox19Click(TObject* Sender) override;

    // --- capture format and device handlers ---------------------------------

    // --- spectrum, scope, capture, THD, impedance and simulated-source pages --

    // Handlers that other parts of the program implement (overriding them in
    // this class) or call; published here as they are.
    using TSettingLayout::ComboBox3Change;
    using TSettingLayout::ComboBox3Enter;
    using TSettingLayout::ComboBox1Change;
    using TSettingLayout::ComboBox1Enter;
    using TSettingLayout::ComboBox1KeyDown;
    using TSettingLayout::Button30Click;
    using TSettingLayout::MonoStereoClick;
    using TSettingLayout::ComboBox5Change;
    using TSettingLayout::GroupBox15Click;
    using TSettingLayout::ottoClick;
    using TSettingLayout::sediciClick;
    using TSettingLayout::ventiquattroClick;
    using TSettingLayout::trentadueClick;
    using TSettingLayout::ChannelsChange;
    using TSettingLayout::Edit26Change;
    using TSettingLayout::Edit26KeyPress;
    using TSettingLayout::Edit27Change;
    using TSettingLayout::Edit27KeyPress;
    using TSettingLayout::MultimediaClick;
    using TSettingLayout::Button34Click;
    using TSettingLayout::CheckBox7Click;
    using TSettingLayout::CheckBox12Click;
    using TSettingLayout::CheckBox3Click;
    using TSettingLayout::W3DClick;
    using TSettingLayout::CheckBox4Click;
    using TSettingLayout::InfoSpectrumClick;
    using TSettingLayout::CheckBox2Click;
    using TSettingLayout::FULLvalueClick;
    using TSettingLayout::StepYscaleChange;
    using TSettingLayout::XaxisChange;
    using TSettingLayout::SpeedButton1Click;
    using TSettingLayout::TrackBar14Change;
    using TSettingLayout::TrackBar15Change;
    using TSettingLayout::Button15Click;
    using TSettingLayout::Button16Click;
    using TSettingLayout::Button12Click;
    using TSettingLayout::Button13Click;
    using TSettingLayout::CheckBox13Click;
    using TSettingLayout::ComboBox8Change;
    using TSettingLayout::THDClick;
    using TSettingLayout::THDnClick;
    using TSettingLayout::RadioGroup1Click;
    using TSettingLayout::CheckBox15Click;
    using TSettingLayout::Edit13Change;
    using TSettingLayout::Edit13KeyPress;
    using TSettingLayout::Edit14Change;
    using TSettingLayout::Edit14KeyPress;
    using TSettingLayout::TrackBar7Change;
    using TSettingLayout::TrackBar6Change;
    using TSettingLayout::TrackBar8Change;
    using TSettingLayout::TrackBar10Change;
    using TSettingLayout::Button10Click;
    using TSettingLayout::CheckBox5Click;
    using TSettingLayout::DAchAClick;
    using TSettingLayout::PositiveClick;
    using TSettingLayout::NegativeClick;
    using TSettingLayout::DeltaThresholdKeyDown;
    using TSettingLayout::DeltaThresholdKeyPress;
    using TSettingLayout::UpDown1Click;
    using TSettingLayout::TrackBar9Change;
    using TSettingLayout::TrackBar11Change;
    using TSettingLayout::TrackBar12Change;
    using TSettingLayout::TrackBar13Change;
    using TSettingLayout::Button11Click;
    using TSettingLayout::CheckBox6Click;
    using TSettingLayout::DAchBClick;
    using TSettingLayout::PositiveRClick;
    using TSettingLayout::NegativeRClick;
    using TSettingLayout::DeltaThresholdRKeyDown;
    using TSettingLayout::DeltaThresholdRKeyPress;
    using TSettingLayout::UpDown3Click;
    using TSettingLayout::TrigLwRClick;
    using TSettingLayout::YaxisScopeClick;
    using TSettingLayout::UpDown2Click;
    using TSettingLayout::UpDown4Click;
    using TSettingLayout::DeltaThresholdChange;
    using TSettingLayout::PercModChange;
    using TSettingLayout::NoiseChange;
    using TSettingLayout::ComboBox2Change;
    using TSettingLayout::ComboBox9Change;
    using TSettingLayout::Edit1Change;
    using TSettingLayout::Edit52Change;
    using TSettingLayout::Edit52KeyPress;
    using TSettingLayout::Button5Click;
    using TSettingLayout::Button31Click;
    using TSettingLayout::Button32Click;
    using TSettingLayout::Button33Click;
    using TSettingLayout::ChangeNameClick;
    using TSettingLayout::NoCheckClick;
    using TSettingLayout::CalClick;
    using TSettingLayout::InputChange;
    using TSettingLayout::TrackBar16Change;
    using TSettingLayout::Edit15Change;
    using TSettingLayout::Edit15KeyPress;
    using TSettingLayout::Button35Click;
    using TSettingLayout::CheckBox1Click;
    using TSettingLayout::Button7Click;
    using TSettingLayout::ComboBox4Change;
    using TSettingLayout::ComboBox10Change;
    using TSettingLayout::Button21Click;
    using TSettingLayout::Button38Click;
    using TSettingLayout::Button40Click;
    using TSettingLayout::MonteCarloClick;
    using TSettingLayout::NEClick;
    using TSettingLayout::FiltAClick;
    using TSettingLayout::FiltBClick;
    using TSettingLayout::Edit3Change;
    using TSettingLayout::Edit4Change;
    using TSettingLayout::Edit5Change;
    using TSettingLayout::Edit6Change;
    using TSettingLayout::Edit3KeyPress;
    using TSettingLayout::Edit5KeyPress;
    using TSettingLayout::Button8Click;
    using TSettingLayout::Button9Click;
    using TSettingLayout::Edit59Change;
    using TSettingLayout::Edit59KeyPress;
    using TSettingLayout::DCremovalLClick;
    using TSettingLayout::DCremovalRClick;
    using TSettingLayout::SmoothLocChange;
    using TSettingLayout::ViewAClick;
    using TSettingLayout::ViewBClick;
    using TSettingLayout::ViewLogClick;
    using TSettingLayout::DotCommaClick;
    using TSettingLayout::RadioGroup2Click;
    using TSettingLayout::Button14Click;
    using TSettingLayout::CaptureClick;
    using TSettingLayout::Edit7KeyPress;
    using TSettingLayout::Edit7KeyDown;
    using TSettingLayout::Button36Click;
    using TSettingLayout::UpDown5Click;
    using TSettingLayout::Button17Click;
    using TSettingLayout::Edit16Change;
    using TSettingLayout::Edit16KeyPress;
    using TSettingLayout::Edit16KeyDown;
    using TSettingLayout::Button42Click;
    using TSettingLayout::Edit17Change;
    using TSettingLayout::Edit17KeyPress;
    using TSettingLayout::Edit17KeyDown;
    using TSettingLayout::Button43Click;
    using TSettingLayout::Edit18Change;
    using TSettingLayout::Edit18KeyPress;
    using TSettingLayout::Edit18KeyDown;
    using TSettingLayout::Button44Click;
    using TSettingLayout::Edit19Change;
    using TSettingLayout::Edit19KeyPress;
    using TSettingLayout::Edit19KeyDown;
    using TSettingLayout::Button45Click;
    using TSettingLayout::SpectrumAverageChange;
    using TSettingLayout::THDtypeChange;
    using TSettingLayout::TypeMCLChange;
    using TSettingLayout::TypeMCRChange;
    using TSettingLayout::Edit47Change;
    using TSettingLayout::Edit47KeyPress;
    using TSettingLayout::Edit48Change;
    using TSettingLayout::Edit48KeyPress;
    using TSettingLayout::Edit49Change;
    using TSettingLayout::Edit49KeyPress;
    using TSettingLayout::Edit50Change;
    using TSettingLayout::Edit50KeyPress;
    using TSettingLayout::Edit51Change;
    using TSettingLayout::Edit51KeyPress;
    using TSettingLayout::MeanMCLChange;
    using TSettingLayout::MeanMCLKeyPress;
    using TSettingLayout::MeanMCRChange;
    using TSettingLayout::MeanMCRKeyPress;
    using TSettingLayout::DevMCLChange;
    using TSettingLayout::DevMCLKeyPress;
    using TSettingLayout::DevMCRChange;
    using TSettingLayout::DevMCRKeyPress;
    using TSettingLayout::Edit40Change;
    using TSettingLayout::Edit40KeyPress;
    using TSettingLayout::Edit41Change;
    using TSettingLayout::Edit41KeyPress;
    using TSettingLayout::Edit42Change;
    using TSettingLayout::Edit42KeyPress;
    using TSettingLayout::Edit43Change;
    using TSettingLayout::Edit43KeyPress;
    using TSettingLayout::Edit44Change;
    using TSettingLayout::Edit44KeyPress;
    using TSettingLayout::Edit45Change;
    using TSettingLayout::Edit45KeyPress;
    using TSettingLayout::Edit46Change;
    using TSettingLayout::Edit46KeyPress;
    using TSettingLayout::Edit54Change;
    using TSettingLayout::Edit54KeyPress;
    using TSettingLayout::OnMeanClick;
    using TSettingLayout::Button58Click;
    using TSettingLayout::RefEachClick;
    using TSettingLayout::Edit53Change;
    using TSettingLayout::Edit53KeyPress;
    using TSettingLayout::Edit55Change;
    using TSettingLayout::Edit55KeyPress;
    using TSettingLayout::Edit56Change;
    using TSettingLayout::Edit56KeyPress;
    using TSettingLayout::Edit57Change;
    using TSettingLayout::Edit57KeyPress;
    using TSettingLayout::Edit58Change;
    using TSettingLayout::Edit58KeyPress;
    using TSettingLayout::Button60Click;
    using TSettingLayout::Edit20Change;
    using TSettingLayout::Edit21Change;
    using TSettingLayout::Edit22Change;
    using TSettingLayout::Edit23Change;
    using TSettingLayout::Edit24Change;
    using TSettingLayout::Edit25Change;
    using TSettingLayout::Edit20KeyDown;
    using TSettingLayout::Edit21KeyDown;
    using TSettingLayout::Edit22KeyDown;
    using TSettingLayout::Edit23KeyDown;
    using TSettingLayout::Edit24KeyDown;
    using TSettingLayout::Edit25KeyDown;
    using TSettingLayout::Edit31KeyDown;
    using TSettingLayout::Edit32KeyDown;
    using TSettingLayout::Edit33KeyDown;
    using TSettingLayout::Edit34KeyDown;
    using TSettingLayout::Edit35KeyDown;
    using TSettingLayout::Edit36KeyDown;
    using TSettingLayout::Button46Click;
    using TSettingLayout::Button47Click;
    using TSettingLayout::Button48Click;
    using TSettingLayout::Button49Click;
    using TSettingLayout::Button50Click;
    using TSettingLayout::Button51Click;
    using TSettingLayout::Edit28Change;
    using TSettingLayout::Edit28KeyDown;
    using TSettingLayout::Button52Click;
    using TSettingLayout::Edit29Change;
    using TSettingLayout::Edit29KeyDown;
    using TSettingLayout::Button53Click;
    using TSettingLayout::Edit30Change;
    using TSettingLayout::Edit30KeyDown;
    using TSettingLayout::Button54Click;
    using TSettingLayout::Edit39Change;
    using TSettingLayout::Button57Click;
    using TSettingLayout::Edit37Change;
    using TSettingLayout::Edit37KeyDown;
    using TSettingLayout::Button55Click;
    using TSettingLayout::Edit38Change;
    using TSettingLayout::Edit38KeyDown;
    using TSettingLayout::Button56Click;
    using TSettingLayout::AutoRangeClick;
    using TSettingLayout::MethodClick;
    using TSettingLayout::ComboBox11Change;
    using TSettingLayout::Button65Click;
    using TSettingLayout::Button66Click;
    using TSettingLayout::StepSweepChanging;
    using TSettingLayout::MeanSweepChange;
    using TSettingLayout::AutoBiasClick;
    using TSettingLayout::SwapClick;
    using TSettingLayout::LOOPsingenClick;
    using TSettingLayout::CheckBox20Click;
    using TSettingLayout::Button2Click;
    using TSettingLayout::Button3Click;
    using TSettingLayout::Button6Click;
    using TSettingLayout::Button4Click;
    using TSettingLayout::Timer1Timer;
    using TSettingLayout::Timer2Timer;

    using TSettingLayout::CheckBox10Click;
    using TSettingLayout::CheckBox11Click;
    using TSettingLayout::Button18Click;
    using TSettingLayout::Button19Click;

private:
    // The colour buttons' shared behaviour for one entry.
    void ChooseDisplayColor(int entry);
    // Repaints the main window with the main-panel colour; allBars also
    // covers the trace position and trigger bars.
    void RefreshMainPanel(bool allBars);
    void SetTick(const TTrackBar* bar, int position);
    void MarkTimeDivisionZero();
    void MarkInputLevelTenths();

    std::map<const TTrackBar*, std::vector<int>> FTicks;
};

extern TSetting* Setting;
