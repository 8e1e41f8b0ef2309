#pragma once
// Layout of the generator window "Waveform Generator": the pages of the two
// channels, the output set-up, the pulse, sweep, triangle and noise
// settings, and the side panel with On/Off and the output volume.
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TGenFunLayout : public TForm {
public:
    explicit TGenFunLayout(TComponent* owner);

    // Side panel.
    TPanel* SidePanel = nullptr;
    TCheckBox* CheckBox1 = nullptr;  // "Stay on top"
    TButton* OnOff = nullptr;
    TPanel* Panel1 = nullptr;        // running lamp
    TPanel* LossLamp = nullptr;      // red after output was lost in gaps
    TLabel* LossCount = nullptr;     // "Lost: " and the frames lost
    TButton* Button12 = nullptr;     // "Help"
    TLabel* Label13 = nullptr;       // "Output Vol. "
    TTrackBar* TrackBar8 = nullptr;
    TLabel* Label14 = nullptr;

    TPageControl* PageControl1 = nullptr;
    TTabSheet* TabMain = nullptr;
    TTabSheet* TabCustom = nullptr;
    TTabSheet* TabSetup = nullptr;
    TTabSheet* TabPulse = nullptr;
    TTabSheet* TabSweep = nullptr;
    TTabSheet* TabTriangle = nullptr;
    TTabSheet* TabNoise = nullptr;
    TTabSheet* TabFile = nullptr;

    // "Main": left channel.
    TGroupBox* GroupBox5 = nullptr;
    TCheckBox* left = nullptr;
    TComboBox* WaveLEFT = nullptr;
    TComboBox* ComboBox1 = nullptr;
    TTrackBar* TrackBar1 = nullptr;
    TPaintBox* PaintBox1 = nullptr;
    TEdit* Edit1 = nullptr;
    TUpDown* UpDown8 = nullptr;
    TButton* Button7 = nullptr;
    TButton* Button3 = nullptr;  // "#", hidden
    TButton* Button4 = nullptr;  // "b", hidden
    // Right channel.
    TGroupBox* GroupBox7 = nullptr;
    TCheckBox* right = nullptr;
    TComboBox* WaveRIGHT = nullptr;
    TComboBox* ComboBox2 = nullptr;
    TTrackBar* TrackBar3 = nullptr;
    TPaintBox* PaintBox2 = nullptr;
    TEdit* Edit2 = nullptr;
    TUpDown* UpDown9 = nullptr;
    TButton* Button8 = nullptr;
    TButton* Button5 = nullptr;
    TButton* Button6 = nullptr;
    TCheckBox* Lock = nullptr;
    // Levels.
    TGroupBox* GroupBox6 = nullptr;
    TTrackBar* TrackBar2 = nullptr;
    TTrackBar* TrackBar4 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label8 = nullptr;
    TEdit* Edit5 = nullptr;
    TEdit* Edit6 = nullptr;
    TCheckBox* CheckBox2 = nullptr;
    // Phase and loop mode.
    TGroupBox* GroupBox8 = nullptr;
    TEdit* phase = nullptr;
    TButton* Button11 = nullptr;
    TCheckBox* Loop = nullptr;

    // "Custom Function".
    TGroupBox* GroupBox11 = nullptr;
    TLabel* Label5 = nullptr;
    TButton* Button1 = nullptr;  // "Visual tool"
    TLabel* Label4 = nullptr;    // "Edit not available if in loop mode"
    TListBox* ListBox1 = nullptr;    // one row per harmonic
    TButton* Button23 = nullptr;     // "Open Function"
    TButton* Button22 = nullptr;     // "Save Function"
    TButton* Button25 = nullptr;     // "Save Function As"
    TButton* Button13 = nullptr;     // "Delete ALL"
    TRadioGroup* scale = nullptr;    // "dB", "%fullscale"
    TLabel* Label38 = nullptr;       // "Amplitude (dB)" / "Amplitude (%)"
    // The harmonic being edited and its up-down partners.
    TEdit* Amplitude_ = nullptr;
    TUpDown* UpDown1 = nullptr;      // amplitude in percent, 0 .. 100
    TEdit* Phase_ = nullptr;
    TUpDown* UpDown2 = nullptr;      // 0 .. 360
    TEdit* Frequency_ = nullptr;
    TUpDown* UpDown3 = nullptr;      // 0 .. 20000
    TComboBox* TypeOfAmp_ = nullptr; // "Constant", "Sinus", "Square", "Triangle"
    TEdit* Phase_Amp = nullptr;
    TUpDown* UpDown5 = nullptr;      // 0 .. 360
    TEdit* Frequency_Amp = nullptr;
    TUpDown* UpDown6 = nullptr;      // 1 .. 20000
    TEdit* PercMod = nullptr;
    TUpDown* UpDown7 = nullptr;      // 1 .. 100
    TLabel* NameHarm = nullptr;      // the composed name
    TLabel* Label39 = nullptr;
    TLabel* Label40 = nullptr;
    TLabel* Label41 = nullptr;
    TLabel* Label51 = nullptr;
    TLabel* Label52 = nullptr;
    TLabel* Label69 = nullptr;
    TButton* Button21 = nullptr;     // "Add New >>"
    TButton* Button26 = nullptr;     // "Update selected >>"
    TButton* Button24 = nullptr;     // "Delete selected >>"

    // "General setup".
    TGroupBox* GroupBox10 = nullptr;
    TLabel* Label29 = nullptr;
    TComboBox* FreqCamp = nullptr;
    TLabel* Label36 = nullptr;
    TComboBox* Buff = nullptr;
    TLabel* Label37 = nullptr;
    TComboBox* NumOfBuff = nullptr;
    TGroupBox* BitPerS = nullptr;
    TRadioButton* otto = nullptr;
    TRadioButton* sedici = nullptr;
    TRadioButton* ventiquattro = nullptr;
    TButton* Button2 = nullptr;  // "As input"
    TMemo* Memo2 = nullptr;
    TGroupBox* GroupBox12 = nullptr;
    TTrackBar* TrackBar7 = nullptr;
    TLabel* Label7 = nullptr;
    TGroupBox* GroupBox20 = nullptr;  // "Output device"
    TComboBox* OutputDeviceList = nullptr;  // the output devices; the choice plays at the next start
    TGroupBox* GroupBox21 = nullptr;  // "Output lines", shown where the mixer lists them
    TCheckListBox* Output = nullptr;   // the output device's mixer lines, ticked as the mixer selects them

    // "Pulse".
    TLabel* Label15 = nullptr;
    TEdit* PulseWidth = nullptr;
    TLabel* Label16 = nullptr;
    TEdit* PulseRepetition = nullptr;
    TRadioGroup* RadioGroup3 = nullptr;
    TLabel* Label10 = nullptr;
    TEdit* PulseNumber = nullptr;
    TLabel* Label11 = nullptr;
    TButton* ApplyPulse = nullptr;
    TLabel* Label12 = nullptr;

    // "Sweep".
    TLabel* Label17 = nullptr;
    TEdit* FromFreq = nullptr;
    TLabel* Label18 = nullptr;
    TEdit* ToFreq = nullptr;
    TLabel* Label19 = nullptr;
    TEdit* TimeToSweep = nullptr;
    TButton* Button29 = nullptr;
    TCheckBox* BiDir = nullptr;

    // "Triangle/Sawtooth".
    TGroupBox* GroupBox13 = nullptr;
    TTrackBar* TrackBar5 = nullptr;
    TButton* Button9 = nullptr;
    TPaintBox* LeftPaint = nullptr;
    TLabel* B1L = nullptr;
    TLabel* B2L = nullptr;
    TLabel* PercL = nullptr;
    TGroupBox* GroupBox14 = nullptr;
    TTrackBar* TrackBar6 = nullptr;
    TButton* Button10 = nullptr;
    TPaintBox* RightPaint = nullptr;
    TLabel* B1R = nullptr;
    TLabel* B2R = nullptr;
    TLabel* PercR = nullptr;

    // "Noise".
    TLabel* Label20 = nullptr;
    TComboBox* ComboBox3 = nullptr;
    TGroupBox* GroupBox15 = nullptr;
    TLabel* Label21 = nullptr;
    TEdit* Edit3 = nullptr;
    TButton* Button14 = nullptr;
    TLabel* Label22 = nullptr;
    TEdit* Edit4 = nullptr;
    TButton* Button15 = nullptr;

    // "File".
    TLabel* Label23 = nullptr;
    TButton* Button16 = nullptr;      // "Open waveform"
    TButton* Button17 = nullptr;      // "Run" / "Stop"
    TLabel* FileLoading = nullptr;    // "Loading.....", hidden
    TLabel* FileInfo = nullptr;       // pairs loaded
    TGroupBox* GroupBox16 = nullptr;  // "Bit depth"
    TRadioButton* RadioButton1 = nullptr;
    TRadioButton* RadioButton2 = nullptr;
    TRadioButton* RadioButton3 = nullptr;
    TGroupBox* GroupBox17 = nullptr;  // "Frequency sampling"
    TEdit* Edit45 = nullptr;
    TButton* Button63 = nullptr;      // "Apply"

    TTimer* Timer1 = nullptr;  // watchdog, 500 ms

protected:
    virtual void FormCreate(TObject* /*Sender*/) {}
    virtual void FormShow(TObject* /*Sender*/) {}
    virtual void FormClose(TObject* /*Sender*/, TCloseAction& /*Action*/) {}
    virtual void CheckBox1Click(TObject* /*Sender*/) {}
    virtual void OnOffClick(TObject* /*Sender*/) {}
    virtual void Button12Click(TObject* /*Sender*/) {}
    virtual void TrackBar8Change(TObject* /*Sender*/) {}
    virtual void PageControl1Change(TObject* /*Sender*/) {}
    virtual void leftClick(TObject* /*Sender*/) {}
    virtual void rightClick(TObject* /*Sender*/) {}
    virtual void WaveLEFTChange(TObject* /*Sender*/) {}
    virtual void WaveRIGHTChange(TObject* /*Sender*/) {}
    virtual void ComboBox1Change(TObject* /*Sender*/) {}
    virtual void ComboBox2Change(TObject* /*Sender*/) {}
    virtual void TrackBar1Change(TObject* /*Sender*/) {}
    virtual void TrackBar3Change(TObject* /*Sender*/) {}
    virtual void PaintBox1Paint(TObject* /*Sender*/) {}
    virtual void PaintBox2Paint(TObject* /*Sender*/) {}
    virtual void Edit1Change(TObject* /*Sender*/) {}
    virtual void Edit2Change(TObject* /*Sender*/) {}
    virtual void Edit1KeyDown(TObject* /*Sender*/, WORD& /*Key*/, TShiftState /*Shift*/) {}
    virtual void Edit2KeyDown(TObject* /*Sender*/, WORD& /*Key*/, TShiftState /*Shift*/) {}
    virtual void UpDown8Click(TObject* /*Sender*/, TUDBtnType /*Button*/) {}
    virtual void UpDown9Click(TObject* /*Sender*/, TUDBtnType /*Button*/) {}
    virtual void Button7Click(TObject* /*Sender*/) {}
    virtual void Button8Click(TObject* /*Sender*/) {}
    virtual void TrackBar2Change(TObject* /*Sender*/) {}
    virtual void TrackBar4Change(TObject* /*Sender*/) {}
    virtual void Edit5Change(TObject* /*Sender*/) {}
    virtual void Edit6Change(TObject* /*Sender*/) {}
    virtual void Edit5KeyPress(TObject* /*Sender*/, char& /*Key*/) {}
    virtual void Edit6KeyPress(TObject* /*Sender*/, char& /*Key*/) {}
    virtual void phaseChange(TObject* /*Sender*/) {}
    virtual void phaseKeyDown(TObject* /*Sender*/, WORD& /*Key*/, TShiftState /*Shift*/) {}
    virtual void Button11Click(TObject* /*Sender*/) {}
    virtual void LoopClick(TObject* /*Sender*/) {}
    virtual void FreqCampChange(TObject* /*Sender*/) {}
    virtual void FreqCampKeyPress(TObject* /*Sender*/, char& /*Key*/) {}
    virtual void BuffChange(TObject* /*Sender*/) {}
    virtual void NumOfBuffChange(TObject* /*Sender*/) {}
    virtual void BitPerSChange(TObject* /*Sender*/) {}
    virtual void Button2Click(TObject* /*Sender*/) {}
    virtual void OutputDeviceListChange(TObject* /*Sender*/) {}
    virtual void TrackBar7Change(TObject* /*Sender*/) {}
    virtual void ApplyPulseClick(TObject* /*Sender*/) {}
    virtual void RadioGroup3Click(TObject* /*Sender*/) {}
    virtual void PulseFieldChange(TObject* /*Sender*/) {}
    virtual void PulseFieldKeyDown(TObject* /*Sender*/, WORD& /*Key*/, TShiftState /*Shift*/) {}
    virtual void SweepFieldChange(TObject* /*Sender*/) {}
    virtual void TimeToSweepKeyPress(TObject* /*Sender*/, char& /*Key*/) {}
    virtual void FromFreqKeyPress(TObject* /*Sender*/, char& /*Key*/) {}
    virtual void ToFreqKeyPress(TObject* /*Sender*/, char& /*Key*/) {}
    virtual void Button29Click(TObject* /*Sender*/) {}
    virtual void BiDirClick(TObject* /*Sender*/) {}
    virtual void TrackBar5Change(TObject* /*Sender*/) {}
    virtual void TrackBar6Change(TObject* /*Sender*/) {}
    virtual void Button9Click(TObject* /*Sender*/) {}
    virtual void Button10Click(TObject* /*Sender*/) {}
    virtual void LeftPaintPaint(TObject* /*Sender*/) {}
    virtual void ComboBox3Change(TObject* /*Sender*/) {}
    virtual void Edit3KeyPress(TObject* /*Sender*/, char& /*Key*/) {}
    virtual void Edit4KeyPress(TObject* /*Sender*/, char& /*Key*/) {}
    virtual void Edit3KeyDown(TObject* /*Sender*/, WORD& /*Key*/, TShiftState /*Shift*/) {}
    virtual void Edit4KeyDown(TObject* /*Sender*/, WORD& /*Key*/, TShiftState /*Shift*/) {}
    virtual void Edit3Change(TObject* /*Sender*/) {}
    virtual void Edit4Change(TObject* /*Sender*/) {}
    virtual void Button14Click(TObject* /*Sender*/) {}
    virtual void Button15Click(TObject* /*Sender*/) {}
    virtual void Timer1Timer(TObject* /*Sender*/) {}
    virtual void Button16Click(TObject* /*Sender*/) {}
    virtual void Button22Click(TObject* /*Sender*/) {}
    virtual void Button23Click(TObject* /*Sender*/) {}
    virtual void Button25Click(TObject* /*Sender*/) {}
    virtual void Button13Click(TObject* /*Sender*/) {}
    virtual void Button21Click(TObject* /*Sender*/) {}
    virtual void Button26Click(TObject* /*Sender*/) {}
    virtual void Button24Click(TObject* /*Sender*/) {}
    virtual void Button1Click(TObject* /*Sender*/) {}
    virtual void ListBox1Click(TObject* /*Sender*/) {}
    virtual void TypeOfAmp_Change(TObject* /*Sender*/) {}
    // The six boxes of the edited harmonic share their handlers.
    virtual void HarmonicBoxChange(TObject* /*Sender*/) {}
    virtual void HarmonicBoxExit(TObject* /*Sender*/) {}
    virtual void HarmonicBoxKeyPress(TObject* /*Sender*/, char& /*Key*/) {}
    virtual void HarmonicUpDownClick(TObject* /*Sender*/, TUDBtnType /*Button*/) {}
    virtual void scaleClick(TObject* /*Sender*/) {}
    virtual void Button17Click(TObject* /*Sender*/) {}
    virtual void Button63Click(TObject* /*Sender*/) {}
    virtual void Edit45Change(TObject* /*Sender*/) {}
    virtual void Edit45KeyDown(TObject* /*Sender*/, WORD& /*Key*/, TShiftState /*Shift*/) {}
    virtual void Edit45KeyPress(TObject* /*Sender*/, char& /*Key*/) {}
    virtual void RadioButton1Click(TObject* /*Sender*/) {}
    virtual void RadioButton2Click(TObject* /*Sender*/) {}
    virtual void RadioButton3Click(TObject* /*Sender*/) {}

private:
    void BuildMain(TTabSheet* page);
    void BuildSetup(TTabSheet* page);
    void BuildPulseSweepTriangle();
    void BuildNoiseCustomFile();
    void BindEvents();
};
