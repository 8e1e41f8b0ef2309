#pragma once
// Layout of the main window: the tool bar, the scope with its channel
// rulers and value panels, the spectrum with its level scale, frequency
// axis and scroll bar, the two channel groups, and the option pages
// (spectrum display, tools, THD measurement).
#include "vcl/Buttons.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

class TForm1Layout : public TForm {
public:
    explicit TForm1Layout(TComponent* owner);

    // Tool bar, left to right.
    TToolBar* ToolBar1 = nullptr;
    TSpeedButton* OnButton = nullptr;
    TButton* Button21 = nullptr;
    TButton* Button23 = nullptr;
    TButton* Button24 = nullptr;
    TButton* Button22 = nullptr;
    TButton* Name = nullptr;
    TButton* Button25 = nullptr;
    TButton* Filter = nullptr;
    TButton* Button27 = nullptr;
    TButton* Button26 = nullptr;
    TComboBox* Input = nullptr;
    TPanel* OverLoad = nullptr;
    TTrackBar* Volume = nullptr;
    TTrackBar* VolumeOut = nullptr;
    TButton* InputGain = nullptr;
    TButton* OutputGain = nullptr;

    // Scope: channel B's value panel and ruler, channel A's, the time strip
    // and the picture.
    TPanel* PanelScope = nullptr;
    TPanel* Panel9 = nullptr;
    TLabel* Label25 = nullptr;
    TPanel* FrR = nullptr;
    TLabel* Label26 = nullptr;
    TPanel* MvR = nullptr;
    TLabel* Label29 = nullptr;
    TPanel* RmR = nullptr;
    TLabel* Label30 = nullptr;
    TPanel* CfR = nullptr;
    TLabel* Label34 = nullptr;
    TPanel* PvR = nullptr;
    TLabel* Label36 = nullptr;
    TPanel* PpR = nullptr;
    TLabel* Label37 = nullptr;
    TPanel* FfR = nullptr;
    TCheckBox* InfiniteR = nullptr;
    TPaintBox* PaintBox4 = nullptr;
    TPanel* Panel8 = nullptr;
    TPaintBox* PaintBox3 = nullptr;
    TLabel* Label5 = nullptr;
    TPanel* Fr = nullptr;
    TLabel* Label6 = nullptr;
    TPanel* Mv = nullptr;
    TLabel* Label19 = nullptr;
    TPanel* Rm = nullptr;
    TLabel* Label21 = nullptr;
    TPanel* Cf = nullptr;
    TLabel* Label22 = nullptr;
    TPanel* Pv = nullptr;
    TLabel* Label23 = nullptr;
    TPanel* Pp = nullptr;
    TLabel* Label24 = nullptr;
    TPanel* Ff = nullptr;
    TCheckBox* InfiniteL = nullptr;
    TPanel* PanelBottomScope = nullptr;
    TLabel* Label40 = nullptr;
    TTrackBar* TrackBar4 = nullptr;
    TLabel* Label56 = nullptr;
    TPanel* PanelBottomMainScope = nullptr;
    TPaintBox* PaintBox5 = nullptr;
    TPanel* Panel6 = nullptr;
    TPaintBox* Panel1 = nullptr;

    // Spectrum: zoom strip, frequency axis with scroll strip, level scale and
    // the picture.
    TPanel* PanelSpectrum = nullptr;
    TPanel* Panel10 = nullptr;
    TTrackBar* TrackBar2 = nullptr;
    TPanel* Panel5 = nullptr;
    TPanel* PanelSpectrumBIS = nullptr;
    TPaintBox* PaintBox2 = nullptr;
    TPanel* PanelSpectrumBottom = nullptr;
    TTrackBar* TrackBar15 = nullptr;
    TPaintBox* PaintBox1 = nullptr;
    TPanel* Panel4 = nullptr;
    TPaintBox* Panel3 = nullptr;
    TLabel* Label54 = nullptr;

    // Channel A's group.
    TGroupBox* GroupBox2 = nullptr;
    TLabel* Label31 = nullptr;
    TTrackBar* TrackBar5 = nullptr;
    TButton* Button5 = nullptr;
    TLabel* Label44 = nullptr;
    TTrackBar* TrackBar10 = nullptr;
    TLabel* Label33 = nullptr;
    TEdit* Edit2 = nullptr;
    TUpDown* ZOOML = nullptr;
    TLabel* Label28 = nullptr;
    TEdit* Edit1 = nullptr;
    TUpDown* TIMEDL = nullptr;
    TButton* ColorButton1 = nullptr;
    TCheckBox* CheckBox5 = nullptr;
    TCheckBox* LeftInverted = nullptr;
    TCheckBox* DCremovalL = nullptr;
    TCheckBox* DAchA = nullptr;
    TCheckBox* ValuesL = nullptr;
    TGroupBox* GroupBox14 = nullptr;
    TLabel* Label9 = nullptr;
    TRadioButton* Positive = nullptr;
    TRadioButton* Negative = nullptr;
    TLabel* Label67 = nullptr;
    TEdit* DeltaThreshold = nullptr;
    TUpDown* UpDown1 = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* Label8 = nullptr;
    TLabel* CUL = nullptr;
    TProgressBar* ProgressBar1 = nullptr;

    // Channel B's group.
    TGroupBox* GroupBox1 = nullptr;
    TLabel* Label32 = nullptr;
    TTrackBar* TrackBar7 = nullptr;
    TButton* Button6 = nullptr;
    TLabel* Label46 = nullptr;
    TTrackBar* TrackBar12 = nullptr;
    TLabel* Label11 = nullptr;
    TEdit* Edit4 = nullptr;
    TUpDown* ZOOMR = nullptr;
    TLabel* Label10 = nullptr;
    TEdit* Edit3 = nullptr;
    TUpDown* TIMEDR = nullptr;
    TButton* ColorButton2 = nullptr;
    TCheckBox* CheckBox6 = nullptr;
    TCheckBox* RightInverted = nullptr;
    TCheckBox* DCremovalR = nullptr;
    TCheckBox* DAchB = nullptr;
    TCheckBox* ValuesR = nullptr;
    TCheckBox* TrigLwR = nullptr;
    TGroupBox* GroupBox3 = nullptr;
    TLabel* Label14 = nullptr;
    TRadioButton* PositiveR = nullptr;
    TRadioButton* NegativeR = nullptr;
    TLabel* Label13 = nullptr;
    TEdit* DeltaThresholdR = nullptr;
    TUpDown* UpDown2 = nullptr;
    TLabel* Label12 = nullptr;
    TLabel* CUR = nullptr;
    TProgressBar* ProgressBar2 = nullptr;

    // Option pages.
    TPageControl* PageControl1 = nullptr;
    TTabSheet* TabSheet1 = nullptr;  // "Main": spectrum display
    TLabel* Label20 = nullptr;
    TComboBox* Channels = nullptr;
    TLabel* Label1 = nullptr;
    TComboBox* Xaxis = nullptr;
    TCheckBox* CheckBox12 = nullptr;
    TCheckBox* FULLvalue = nullptr;
    TCheckBox* CheckBox3 = nullptr;
    TCheckBox* Peak = nullptr;
    TCheckBox* InfoSpectrum = nullptr;
    TCheckBox* W3D = nullptr;
    TCheckBox* THD = nullptr;
    TCheckBox* THDn = nullptr;
    TLabel* Label2 = nullptr;
    TComboBox* SpectrumAverage = nullptr;
    TLabel* Label3 = nullptr;
    TComboBox* OctavesList = nullptr;
    TRadioGroup* PixY = nullptr;
    TRadioGroup* RadioGroup1 = nullptr;
    TGroupBox* GroupBox4 = nullptr;  // "Y axis"
    TCheckBox* CheckBox7 = nullptr;
    TButton* Button15 = nullptr;
    TComboBox* StepYscale = nullptr;
    TComboBox* VOLTstep = nullptr;
    TGroupBox* GroupBox5 = nullptr;  // "X Freq. Range"
    TCheckBox* CheckBox2 = nullptr;
    TLabel* Label7 = nullptr;
    TEdit* Edit13 = nullptr;
    TLabel* Label15 = nullptr;
    TEdit* Edit14 = nullptr;
    TButton* Preset1 = nullptr;
    TButton* Preset2 = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;

    TTabSheet* TabSheet2 = nullptr;  // "Tools": instruments, captures, screen shots
    TCheckBox* CheckBox4 = nullptr;
    TCheckBox* CheckBox9 = nullptr;
    TCheckBox* CheckBox14 = nullptr;
    TCheckBox* CheckBox15 = nullptr;
    TCheckBox* IMD = nullptr;
    TCheckBox* CheckBox8 = nullptr;
    TButton* ButtonGenOn = nullptr;
    TButton* Button14 = nullptr;
    TLabel* Label16 = nullptr;
    TEdit* req = nullptr;
    // The capture thread's timing of its last cycle: time used after the
    // wait, and time spent waiting, in ms (read-only).
    TLabel* UsedLabel = nullptr;
    TEdit* used = nullptr;
    TLabel* WaitLabel = nullptr;
    TEdit* wait = nullptr;
    TComboBox* GenFunTEMP = nullptr;  // hidden scratch list
    TGroupBox* GroupBox6 = nullptr;   // "Capture"
    TButton* Button9 = nullptr;
    TProgressBar* ProgressBar3 = nullptr;
    TButton* Button12 = nullptr;
    TProgressBar* ProgressBar4 = nullptr;
    TGroupBox* GroupBox7 = nullptr;  // "Screenshot"
    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;
    TButton* SSview = nullptr;
    TGroupBox* GroupBox8 = nullptr;  // "Log viewers"
    TButton* Button3 = nullptr;
    TButton* Button4 = nullptr;
    TButton* Gviewer = nullptr;
    TCheckBox* CheckBox1 = nullptr;
    TButton* ViewGraph = nullptr;
    TGroupBox* GroupBox9 = nullptr;  // "Uncertainty"
    TCheckBox* ShowA = nullptr;
    TCheckBox* ScopeAUC = nullptr;
    TComboBox* FreqUC = nullptr;

    TTabSheet* THD_ = nullptr;  // "THD"
    TRadioGroup* Source = nullptr;
    TLabel* Label17 = nullptr;
    TComboBox* FreqList = nullptr;
    TSpeedButton* MeasureS = nullptr;
    TButton* THDcal = nullptr;
    TCheckBox* AutoTHD = nullptr;
    TButton* CalReset = nullptr;
    TCheckBox* THDnoise = nullptr;
    TCheckBox* THDmean = nullptr;
    TProgressBar* THDLevelSignal = nullptr;
    TPanel* Panel7 = nullptr;
    TLabel* Labthd = nullptr;
    TLabel* Indicator = nullptr;
    TLabel* Label18 = nullptr;
    TTrackBar* OutVolume = nullptr;
    TEdit* OutLev = nullptr;
    TListBox* ListTHD = nullptr;
    TButton* Add = nullptr;
    TButton* Remove = nullptr;
    TButton* View = nullptr;

    // Non-visual components.
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* About1 = nullptr;
    TMenuItem* Help1 = nullptr;
    TMenuItem* Info1 = nullptr;
    TMenuItem* Standarddim1 = nullptr;
    TMenuItem* akeSpectrumscreenshot1 = nullptr;
    TMenuItem* akeScopescreenshot1 = nullptr;
    TMenuItem* AutoscaleSpectrum1 = nullptr;
    TMenuItem* AdjustINPUTgainWindowsutility1 = nullptr;
    TMenuItem* AdjustOUTPUTgainWindowsutility1 = nullptr;
    TMenuItem* AUncertaintyEstimator1 = nullptr;
    TMenuItem* SpectrumStatisticUncertaintyEstimatorA1 = nullptr;
    TTimer* Timer1 = nullptr;
    TTimer* Timer2 = nullptr;
    TTimer* TimerBoard = nullptr;
    TTimer* TimerMemoTime = nullptr;
    TTimer* TimerTHD = nullptr;
    TTimer* ThdAuto = nullptr;
    TTimer* ThdAutoRead = nullptr;
    TTimer* Killer = nullptr;
    TTimer* KillerScope = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;

protected:
    // The window's own events.
    virtual void FormClose(TObject* /*Sender*/, TCloseAction& /*Action*/) {}
    virtual void FormDestroy(TObject* /*Sender*/) {}
    virtual void FormKeyDown(TObject* /*Sender*/, WORD& /*Key*/, TShiftState /*Shift*/) {}
    virtual void FormKeyPress(TObject* /*Sender*/, char& /*Key*/) {}
    virtual void FormResize(TObject* /*Sender*/) {}

    // Tool bar.
    virtual void OnButtonClick(TObject* /*Sender*/) {}
    virtual void Button21Click(TObject* /*Sender*/) {}
    virtual void Button7Click(TObject* /*Sender*/) {}
    virtual void Button24Click(TObject* /*Sender*/) {}
    virtual void Button22Click(TObject* /*Sender*/) {}
    virtual void NameClick(TObject* /*Sender*/) {}
    virtual void Button25Click(TObject* /*Sender*/) {}
    virtual void FilterClick(TObject* /*Sender*/) {}
    virtual void Button27Click(TObject* /*Sender*/) {}
    virtual void Button26Click(TObject* /*Sender*/) {}
    virtual void InputChange(TObject* /*Sender*/) {}
    virtual void VolumeChange(TObject* /*Sender*/) {}
    virtual void VolumeOutChange(TObject* /*Sender*/) {}
    virtual void InputGainClick(TObject* /*Sender*/) {}
    virtual void OutputGainClick(TObject* /*Sender*/) {}

    // Scope view and rulers.
    virtual void Panel1Paint(TObject* /*Sender*/) {}
    virtual void Panel1Resize(TObject* /*Sender*/) {}
    virtual void Panel1MouseDown(TObject* /*Sender*/, TMouseButton /*Button*/, TShiftState /*Shift*/, int /*X*/,
                                 int /*Y*/) {}
    virtual void Panel1MouseMove(TObject* /*Sender*/, TShiftState /*Shift*/, int /*X*/, int /*Y*/) {}
    virtual void PaintBox3Paint(TObject* /*Sender*/) {}
    virtual void PaintBox4Paint(TObject* /*Sender*/) {}
    virtual void PaintBox5Paint(TObject* /*Sender*/) {}
    virtual void TrackBar4Change(TObject* /*Sender*/) {}

    // Spectrum view, scale and axis.
    virtual void Panel3Paint(TObject* /*Sender*/) {}
    virtual void Panel2Resize(TObject* /*Sender*/) {}
    virtual void Panel2MouseDown(TObject* /*Sender*/, TMouseButton /*Button*/, TShiftState /*Shift*/, int /*X*/,
                                 int /*Y*/) {}
    virtual void Panel2MouseMove(TObject* /*Sender*/, TShiftState /*Shift*/, int /*X*/, int /*Y*/) {}
    virtual void Panel2MouseUp(TObject* /*Sender*/, TMouseButton /*Button*/, TShiftState /*Shift*/, int /*X*/,
                               int /*Y*/)
    {
    }
    virtual void Panel5MouseMove(TObject* /*Sender*/, TShiftState /*Shift*/, int /*X*/, int /*Y*/) {}
    virtual void PaintBox1Paint(TObject* /*Sender*/) {}
    virtual void PaintBox2Paint(TObject* /*Sender*/) {}
    virtual void TrackBar2Change(TObject* /*Sender*/) {}
    virtual void TrackBar15Change(TObject* /*Sender*/) {}

    // Channel groups.
    virtual void TrackBar5Change(TObject* /*Sender*/) {}
    virtual void TrackBar7Change(TObject* /*Sender*/) {}
    virtual void Button5Click(TObject* /*Sender*/) {}
    virtual void Button6Click(TObject* /*Sender*/) {}
    virtual void TrackBar10Change(TObject* /*Sender*/) {}
    virtual void TrackBar12Change(TObject* /*Sender*/) {}
    virtual void ZOOMLClick(TObject* /*Sender*/, TUDBtnType /*Button*/) {}
    virtual void ZOOMRClick(TObject* /*Sender*/, TUDBtnType /*Button*/) {}
    virtual void Edit2KeyPress(TObject* /*Sender*/, char& /*Key*/) {}
    virtual void Edit2Exit(TObject* /*Sender*/) {}
    virtual void Edit4KeyPress(TObject* /*Sender*/, char& /*Key*/) {}
    virtual void Edit4Exit(TObject* /*Sender*/) {}
    virtual void TIMEDLClick(TObject* /*Sender*/, TUDBtnType /*Button*/) {}
    virtual void TIMEDRClick(TObject* /*Sender*/, TUDBtnType /*Button*/) {}
    virtual void ColorButton1Click(TObject* /*Sender*/) {}
    virtual void ColorButton2Click(TObject* /*Sender*/) {}
    virtual void CheckBox5Click(TObject* /*Sender*/) {}
    virtual void CheckBox6Click(TObject* /*Sender*/) {}
    virtual void DCremovalLClick(TObject* /*Sender*/) {}
    virtual void DCremovalRClick(TObject* /*Sender*/) {}
    virtual void DAchAClick(TObject* /*Sender*/) {}
    virtual void DAchBClick(TObject* /*Sender*/) {}
    virtual void ValuesLClick(TObject* /*Sender*/) {}
    virtual void ValuesRClick(TObject* /*Sender*/) {}
    virtual void TrigLwRClick(TObject* /*Sender*/) {}
    virtual void PositiveClick(TObject* /*Sender*/) {}
    virtual void NegativeClick(TObject* /*Sender*/) {}
    virtual void PositiveRClick(TObject* /*Sender*/) {}
    virtual void NegativeRClick(TObject* /*Sender*/) {}
    virtual void UpDown1Click(TObject* /*Sender*/, TUDBtnType /*Button*/) {}
    virtual void UpDown2Click(TObject* /*Sender*/, TUDBtnType /*Button*/) {}
    virtual void DeltaThresholdKeyPress(TObject* /*Sender*/, char& /*Key*/) {}
    virtual void DeltaThresholdRKeyPress(TObject* /*Sender*/, char& /*Key*/) {}
    virtual void DeltaThresholdExit(TObject* /*Sender*/) {}
    virtual void DeltaThresholdRExit(TObject* /*Sender*/) {}

    // "Main" page.
    virtual void ChannelsChange(TObject* /*Sender*/) {}
    virtual void XaxisClick(TObject* /*Sender*/) {}
    virtual void CheckBox12Click(TObject* /*Sender*/) {}
    virtual void FULLvalueClick(TObject* /*Sender*/) {}
    virtual void CheckBox3Click(TObject* /*Sender*/) {}
    virtual void PeakClick(TObject* /*Sender*/) {}
    virtual void InfoSpectrumClick(TObject* /*Sender*/) {}
    virtual void W3DClick(TObject* /*Sender*/) {}
    virtual void THDClick(TObject* /*Sender*/) {}
    virtual void SpectrumAverageChange(TObject* /*Sender*/) {}
    virtual void OctavesListChange(TObject* /*Sender*/) {}
    virtual void PixYClick(TObject* /*Sender*/) {}
    virtual void RadioGroup1Click(TObject* /*Sender*/) {}
    virtual void CheckBox7Click(TObject* /*Sender*/) {}
    virtual void Button15Click(TObject* /*Sender*/) {}
    virtual void StepYscaleChange(TObject* /*Sender*/) {}
    virtual void VOLTstepChange(TObject* /*Sender*/) {}
    virtual void CheckBox2Click(TObject* /*Sender*/) {}
    virtual void Edit13Change(TObject* /*Sender*/) {}
    virtual void Edit14Change(TObject* /*Sender*/) {}
    virtual void Edit13KeyPress(TObject* /*Sender*/, char& /*Key*/) {}
    virtual void Edit14KeyPress(TObject* /*Sender*/, char& /*Key*/) {}
    virtual void Preset1Click(TObject* /*Sender*/) {}
    virtual void Preset2Click(TObject* /*Sender*/) {}
    virtual void SpeedButton1Click(TObject* /*Sender*/) {}

    // "Tools" page.
    virtual void CheckBox4Click(TObject* /*Sender*/) {}
    virtual void CheckBox9Click(TObject* /*Sender*/) {}
    virtual void CheckBox14Click(TObject* /*Sender*/) {}
    virtual void CheckBox15Click(TObject* /*Sender*/) {}
    virtual void IMDClick(TObject* /*Sender*/) {}
    virtual void CheckBox8Click(TObject* /*Sender*/) {}
    virtual void ButtonGenOnClick(TObject* /*Sender*/) {}
    virtual void ButtonGenOnKeyDown(TObject* /*Sender*/, WORD& /*Key*/, TShiftState /*Shift*/) {}
    virtual void Button14Click(TObject* /*Sender*/) {}
    virtual void Button9Click(TObject* /*Sender*/) {}
    virtual void ProgressBar3MouseDown(TObject* /*Sender*/, TMouseButton /*Button*/, TShiftState /*Shift*/,
                                       int /*X*/, int /*Y*/) {}
    virtual void Button12Click(TObject* /*Sender*/) {}
    virtual void ProgressBar4MouseDown(TObject* /*Sender*/, TMouseButton /*Button*/, TShiftState /*Shift*/,
                                       int /*X*/, int /*Y*/) {}
    virtual void Button1Click(TObject* /*Sender*/) {}
    virtual void Button2Click(TObject* /*Sender*/) {}
    virtual void SSviewClick(TObject* /*Sender*/) {}
    virtual void Button3Click(TObject* /*Sender*/) {}
    virtual void Button4Click(TObject* /*Sender*/) {}
    virtual void GviewerClick(TObject* /*Sender*/) {}
    virtual void CheckBox1Click(TObject* /*Sender*/) {}
    virtual void ViewGraphClick(TObject* /*Sender*/) {}
    virtual void ShowAClick(TObject* /*Sender*/) {}
    virtual void ScopeAUCClick(TObject* /*Sender*/) {}

    // "THD" page.
    virtual void SourceClick(TObject* /*Sender*/) {}
    virtual void FreqListChange(TObject* /*Sender*/) {}
    virtual void MeasureSClick(TObject* /*Sender*/) {}
    virtual void THDcalClick(TObject* /*Sender*/) {}
    virtual void AutoTHDClick(TObject* /*Sender*/) {}
    virtual void CalResetClick(TObject* /*Sender*/) {}
    virtual void THDnoiseClick(TObject* /*Sender*/) {}
    virtual void THDmeanClick(TObject* /*Sender*/) {}
    virtual void OutVolumeChange(TObject* /*Sender*/) {}
    virtual void OutLevKeyPress(TObject* /*Sender*/, char& /*Key*/) {}
    virtual void ListTHDSelectCell(TObject* /*Sender*/) {}
    virtual void AddClick(TObject* /*Sender*/) {}
    virtual void RemoveClick(TObject* /*Sender*/) {}
    virtual void ViewClick(TObject* /*Sender*/) {}

    // Pop-up menu.
    virtual void about1Click(TObject* /*Sender*/) {}
    virtual void Help1Click(TObject* /*Sender*/) {}
    virtual void Info1Click(TObject* /*Sender*/) {}
    virtual void Standarddim1Click(TObject* /*Sender*/) {}
    virtual void akeSpectrumscreenshot1Click(TObject* /*Sender*/) {}
    virtual void akeScopescreenshot1Click(TObject* /*Sender*/) {}
    virtual void AutoscaleSpectrum1Click(TObject* /*Sender*/) {}
    virtual void AdjustINPUTgainWindowsutility1Click(TObject* /*Sender*/) {}
    virtual void AdjustOUTPUTgainWindowsutility1Click(TObject* /*Sender*/) {}
    virtual void AUncertaintyEstimator1Click(TObject* /*Sender*/) {}
    virtual void SpectrumStatisticUncertaintyEstimatorA1Click(TObject* /*Sender*/) {}

    // Timers.
    virtual void Timer1Timer(TObject* /*Sender*/) {}
    virtual void Timer2Timer(TObject* /*Sender*/) {}
    virtual void TimerBoardTimer(TObject* /*Sender*/) {}
    virtual void TimerMemoTimeTimer(TObject* /*Sender*/) {}
    virtual void TimerTHDTimer(TObject* /*Sender*/) {}
    virtual void ThdAutoTimer(TObject* /*Sender*/) {}
    virtual void ThdAutoReadTimer(TObject* /*Sender*/) {}
    virtual void KillerTimer(TObject* /*Sender*/) {}
    virtual void KillerScopeTimer(TObject* /*Sender*/) {}
    virtual void FreqUCChange(TObject* /*Sender*/) {}

private:
    void BuildToolBar();
    void BuildScope();
    void BuildSpectrum();
    void BuildChannelGroups();
    void BuildMainPage();
    void BuildToolsPage();
    void BuildThdPage();
    void BuildNonVisual();
    void BindEvents();
};
