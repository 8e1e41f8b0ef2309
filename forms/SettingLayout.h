/*
 * Gives a window its controls and its event hooks, and leaves the reactions to a derived class.
 * Each page has a group of control pointers, a group of virtual handlers with empty bodies and a
 * private builder method; a separate method binds events to handlers. Control runs from a
 * control's event through the bound handler to the override the window class supplies, which reads
 * or changes other controls through the same pointers. Those pointers are the state shared by
 * layout and window, and they start out null, so the layout's constructor has to finish before
 * window code uses them.
 */
#pragma once
// The controls of the settings window: eleven pages of live settings, the
// command buttons below them and the window's non-visual components. The
// settings window class derives from this layout and overrides the handlers
// it implements; the layout binds every handler only after all defaults are
// set, so building the window runs none of them.
#include "forms/LayoutExtras.h"
#include "vcl/Buttons.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

// Handlers are protected, so a derived window can override them while outside callers cannot
// invoke them; the control fields are public, so code holding the form can read or set a control.
// An override has to repeat the parameter list exactly, including the references in WORD& and
// char&. If it is written without the override keyword, a mismatch compiles as a new function that
// hides this one, and the event still runs the empty body.
class TSettingLayout : public TForm {
public:
    // While this constructor runs, a virtual call resolves to the empty bodies of this class,
    // because the window class's part of the object does not exist yet. The window's own members
    // are initialised only after it returns, so their initialisers and the window's constructor
    // body can already use the controls.
    explicit TSettingLayout(TComponent* owner);
    // A form deleted directly (not by its owner or Release) runs OnDestroy in
    // its destructor chain; here the window class's part is already gone, so
    // only the layout's own FormDestroy can run. A window class that must see
    // FormDestroy on a direct delete calls BeforeDestruction() first in its
    // own destructor.
    ~TSettingLayout() override;

    // Client area of the window and of every page's design area.
    static constexpr int DesignClientWidth = 630;
    // Both sizes are compile-time constants shared by all instances. They do not follow a resize,
    // so code that needs the current client size has to ask the form.
    static constexpr int DesignClientHeight = 298;

    // The in-class initialisers set this and the other control pointers to null before the layout
    // constructor's body runs, so a builder that touched a control before its creation would meet
    // null, not a stray address. They are plain pointers: the fields free nothing when the form
    // goes, and a copy kept elsewhere does not keep a control alive.
    TPageControl* PageControl1 = nullptr;

    // --- "Main" ---
    TTabSheet* TabSheet1 = nullptr;
    // Fields are grouped by page under the headings, and the numbers in their names follow neither
    // the page nor the position. The sheets, for example, are declared as TabSheet1, 7, 8, 2, 3,
    // 5, 4, 6, 9, 10 and then ZRLC, so go by the heading when looking for a control.
    TComboBox* ComboBox3 = nullptr;
    TComboBox* ComboBox1 = nullptr;
    TButton* Button30 = nullptr;
    TLabel* Label42 = nullptr;
    TLabel* Label17 = nullptr;
    TRadioGroup* MonoStereo = nullptr;
    TComboBox* ComboBox5 = nullptr;
    TGroupBox* GroupBox15 = nullptr;
    // These are four separate radio buttons with a click handler each, unlike MonoStereo, a
    // TRadioGroup that gives its choice as one ItemIndex. Finding the selected one means testing
    // Checked on each. Radio buttons exclude one another only within the same parent, so moving
    // one to another container would let two be checked at once.
    TRadioButton* otto = nullptr;
    TRadioButton* sedici = nullptr;
    TRadioButton* ventiquattro = nullptr;
    TRadioButton* trentadue = nullptr;
    TCheckBox* Extensible = nullptr;
    TLabel* Label13 = nullptr;
    TComboBox* Channels = nullptr;
    TEdit* Edit26 = nullptr;
    TLabel* Label80 = nullptr;
    TEdit* Edit27 = nullptr;
    TLabel* Label81 = nullptr;
    TGroupBox* GroupBoxFunctions = nullptr;
    TCheckBox* CheckBox8 = nullptr;
    TCheckBox* CheckBox11 = nullptr;
    TCheckBox* CheckBox10 = nullptr;
    TCheckBox* CheckBox9 = nullptr;
    TCheckBox* CheckBox14 = nullptr;
    TCheckBox* CheckBox16 = nullptr;
    TCheckBox* Multimedia = nullptr;
    TButton* Button18 = nullptr;
    TButton* Button19 = nullptr;
    TButton* Button34 = nullptr;
    TButton* ButtonCheck = nullptr;

    // --- "Spectrum" ---
    TTabSheet* TabSheet7 = nullptr;
    TCheckBox* CheckBox7 = nullptr;
    TCheckBox* CheckBox12 = nullptr;
    TCheckBox* CheckBox3 = nullptr;
    TCheckBox* W3D = nullptr;
    TCheckBox* CheckBox4 = nullptr;
    TCheckBox* InfoSpectrum = nullptr;
    TCheckBox* CheckBox2 = nullptr;
    TCheckBox* FULLvalue = nullptr;
    TComboBox* StepYscale = nullptr;
    TComboBox* Xaxis = nullptr;
    // A speed button never takes the keyboard focus, so clicking it leaves the focus, and an edit
    // being typed in, where it was. An override of its click handler cannot count on an edit
    // having lost focus first.
    TSpeedButton* SpeedButton1 = nullptr;
    TLabel* Label25 = nullptr;
    TTrackBar* TrackBar14 = nullptr;
    TLabel* LabelPhaseTh = nullptr;
    TTrackBar* TrackBar15 = nullptr;
    TLabel* Label61 = nullptr;
    TButton* Button15 = nullptr;
    TButton* Button16 = nullptr;
    TGroupBox* GroupBoxZeroDb = nullptr;
    TButton* Button12 = nullptr;
    TButton* Button13 = nullptr;
    TCheckBox* CheckBox13 = nullptr;
    TEdit* Edit2 = nullptr;
    TComboBox* ComboBox8 = nullptr;
    TGroupBox* GroupBoxDistortion = nullptr;
    // This is a check box on the spectrum page. The page headed "THD" is TabSheet9, and its type
    // selector is THDtype.
    TCheckBox* THD = nullptr;
    TCheckBox* THDn = nullptr;
    TCheckBox* CheckBox17 = nullptr;
    TCheckBox* CheckBox18 = nullptr;
    TRadioGroup* RadioGroup1 = nullptr;
    TGroupBox* GroupBoxRange = nullptr;
    TCheckBox* CheckBox15 = nullptr;
    TEdit* Edit13 = nullptr;
    TEdit* Edit14 = nullptr;

    // --- "Scope" ---
    TTabSheet* TabSheet8 = nullptr;
    TGroupBox* GroupBox2 = nullptr;
    TLabel* Label31 = nullptr;
    TLabel* Label28 = nullptr;
    TLabel* Label33 = nullptr;
    TLabel* Label44 = nullptr;
    TTrackBar* TrackBar7 = nullptr;
    TTrackBar* TrackBar6 = nullptr;
    TTrackBar* TrackBar8 = nullptr;
    TTrackBar* TrackBar10 = nullptr;
    TButton* Button10 = nullptr;
    TEdit* Edit10 = nullptr;
    TLabel* CUL = nullptr;
    TCheckBox* CheckBox5 = nullptr;
    TCheckBox* DAchA = nullptr;
    TGroupBox* GroupBox14 = nullptr;
    TRadioButton* Positive = nullptr;
    TRadioButton* Negative = nullptr;
    TLabel* LabelDeltaA = nullptr;
    TEdit* DeltaThreshold = nullptr;
    TUpDown* UpDown1 = nullptr;
    // Starts a second set of controls with the same kinds in the same order as the set that starts
    // at GroupBox2, with TrigLwR added at its end. A change to one set usually needs its twin in
    // the other. No fixed offset links the numbers: TrackBar7 corresponds to TrackBar9, but
    // TrackBar6 corresponds to TrackBar11.
    TGroupBox* GroupBox3 = nullptr;
    TLabel* Label32 = nullptr;
    TLabel* Label30 = nullptr;
    TLabel* Label34 = nullptr;
    TLabel* Label46 = nullptr;
    TTrackBar* TrackBar9 = nullptr;
    TTrackBar* TrackBar11 = nullptr;
    TTrackBar* TrackBar12 = nullptr;
    TTrackBar* TrackBar13 = nullptr;
    TButton* Button11 = nullptr;
    TEdit* Edit11 = nullptr;
    TLabel* CUR = nullptr;
    TCheckBox* CheckBox6 = nullptr;
    TCheckBox* DAchB = nullptr;
    TGroupBox* GroupBoxR = nullptr;
    TRadioButton* PositiveR = nullptr;
    TRadioButton* NegativeR = nullptr;
    TLabel* LabelDeltaB = nullptr;
    TEdit* DeltaThresholdR = nullptr;
    TUpDown* UpDown3 = nullptr;
    TCheckBox* TrigLwR = nullptr;
    TRadioGroup* YaxisScope = nullptr;
    TGroupBox* GroupBoxGrid = nullptr;
    TEdit* Edit8 = nullptr;
    TUpDown* UpDown2 = nullptr;
    TEdit* Edit9 = nullptr;
    TUpDown* UpDown4 = nullptr;

    // --- "Calibrate" ---
    TTabSheet* TabSheet2 = nullptr;
    TGroupBox* GroupBox1 = nullptr;
    TLabel* Label66 = nullptr;
    TLabel* Label10 = nullptr;
    TLabel* Label11 = nullptr;
    TLabel* Label12 = nullptr;
    TComboBox* ComboBox2 = nullptr;
    TComboBox* ComboBox9 = nullptr;
    TEdit* Edit1 = nullptr;
    // Edit52 belongs to this page although its neighbours in number, Edit51 and Edit53, are on the
    // "Uncertainty" page.
    TEdit* Edit52 = nullptr;
    TButton* Button5 = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* Label3 = nullptr;
    TButton* Button31 = nullptr;
    TButton* Button32 = nullptr;
    TButton* Button33 = nullptr;
    TButton* ChangeName = nullptr;
    TCheckBox* NoCheck = nullptr;
    TLabel* Label64 = nullptr;
    TLabel* Label65 = nullptr;
    TCheckBox* Cal = nullptr;
    TLabel* Label62 = nullptr;
    TComboBox* Input = nullptr;
    TTrackBar* TrackBar16 = nullptr;
    TLabel* Label63 = nullptr;
    TEdit* Edit15 = nullptr;
    TButton* Button35 = nullptr;
    TCheckBox* CheckBox1 = nullptr;
    TButton* Button7 = nullptr;

    // --- "Device" ---
    TTabSheet* TabSheet3 = nullptr;
    TComboBox* ComboBox4 = nullptr;
    TLabel* Label22 = nullptr;
    TMemo* Memo1 = nullptr;
    TLabel* Label21 = nullptr;
    TLabel* Label45 = nullptr;
    TComboBox* ComboBox10 = nullptr;
    TMemo* Memo2 = nullptr;
    TLabel* Label56 = nullptr;
    TLabel* Label50 = nullptr;
    TButton* Button21 = nullptr;
    TButton* Button38 = nullptr;
    TCheckBox* MonteCarlo = nullptr;
    TButton* NE = nullptr;
    TButton* Button39 = nullptr;
    TButton* Button40 = nullptr;

    // --- "Filters" ---
    TTabSheet* TabSheet5 = nullptr;
    TRadioGroup* FiltA = nullptr;
    TRadioGroup* FiltB = nullptr;
    TEdit* Edit3 = nullptr;
    TEdit* Edit4 = nullptr;
    TButton* Button8 = nullptr;
    TEdit* Edit5 = nullptr;
    TEdit* Edit6 = nullptr;
    TButton* Button9 = nullptr;
    TCheckBox* DCremovalL = nullptr;
    TCheckBox* DiodeL = nullptr;
    TCheckBox* DCremovalR = nullptr;
    TCheckBox* DiodeR = nullptr;
    TEdit* Edit59 = nullptr;
    TTrackBar* TrackBar1 = nullptr;
    TTrackBar* TrackBar4 = nullptr;
    TChart* Chart1 = nullptr;
    // A series is not a control and has no window of its own: it shows its points only through the
    // chart it is attached to. The two fields let code refill one line without touching the other.
    TFastLineSeries* Series1 = nullptr;
    TFastLineSeries* Series2 = nullptr;
    TComboBox* SmoothLoc = nullptr;
    TCheckBox* ViewA = nullptr;
    TCheckBox* ViewB = nullptr;
    TCheckBox* ViewLog = nullptr;
    TLabel* LabelFilterOrder = nullptr;

    // --- "Colors" ---
    TTabSheet* TabSheet4 = nullptr;
    TButton* Button23 = nullptr;
    TButton* Button24 = nullptr;
    TButton* Button25 = nullptr;
    TButton* Button26 = nullptr;
    TButton* Button27 = nullptr;
    TButton* Button29 = nullptr;
    TButton* Button37 = nullptr;
    TButton* Button41 = nullptr;
    TButton* Button59 = nullptr;
    // The nine panels are numbered without gaps, but the nine buttons declared before them are
    // not, so a panel cannot be worked out from a button's number. Button23 less 22 gives 1, its
    // place in the row, while Button29 less 22 gives 7 although it is the sixth button.
    TPanel* Panel1 = nullptr;
    TPanel* Panel2 = nullptr;
    TPanel* Panel3 = nullptr;
    TPanel* Panel4 = nullptr;
    TPanel* Panel5 = nullptr;
    TPanel* Panel6 = nullptr;
    TPanel* Panel7 = nullptr;
    TPanel* Panel8 = nullptr;
    TPanel* Panel9 = nullptr;
    TButton* Button28 = nullptr;
    TButton* Button22 = nullptr;
    TCheckBox* CheckBox19 = nullptr;
    TRadioGroup* DotComma = nullptr;
    TRadioGroup* RadioGroup2 = nullptr;

    // --- "Capture" ---
    TTabSheet* TabSheet6 = nullptr;
    TGroupBox* GroupBoxScopeCapture = nullptr;
    TComboBox* ComboBox7 = nullptr;
    TButton* Button14 = nullptr;
    TProgressBar* ProgressBar4 = nullptr;
    TRadioGroup* Capture = nullptr;
    TLabel* Label36 = nullptr;
    TEdit* Edit7 = nullptr;
    TButton* Button36 = nullptr;
    TLabel* Label37 = nullptr;
    TEdit* Edit12 = nullptr;
    TUpDown* UpDown5 = nullptr;
    TLabel* Label14 = nullptr;
    TGroupBox* GroupBoxSpectrumCapture = nullptr;
    // This group repeats the combo box, button and progress bar of the scope group under other
    // numbers: ComboBox7, Button14 and ProgressBar4 there, ComboBox6, Button17 and ProgressBar3
    // here. Mixing them up compiles without complaint, since the types are the same.
    TComboBox* ComboBox6 = nullptr;
    TButton* Button17 = nullptr;
    TProgressBar* ProgressBar3 = nullptr;

    // --- "THD" ---
    TTabSheet* TabSheet9 = nullptr;
    TEdit* Edit16 = nullptr;
    // Edits and buttons alternate on this page, and each button's number is that of the edit
    // before it plus 26: Edit16 and Button42, up to Edit19 and Button45.
    TButton* Button42 = nullptr;
    TLabel* Label53 = nullptr;
    TEdit* Edit17 = nullptr;
    TButton* Button43 = nullptr;
    TLabel* Label54 = nullptr;
    TEdit* Edit18 = nullptr;
    TButton* Button44 = nullptr;
    TLabel* Label69 = nullptr;
    TEdit* Edit19 = nullptr;
    TButton* Button45 = nullptr;
    TComboBox* SpectrumAverage = nullptr;
    TComboBox* THDtype = nullptr;
    TImage* Image1 = nullptr;
    TImage* Image2 = nullptr;

    // --- "Uncertainty" ---
    TTabSheet* TabSheet10 = nullptr;
    TGroupBox* GroupBoxMonteCarlo = nullptr;
    TComboBox* TypeMCL = nullptr;
    TComboBox* TypeMCR = nullptr;
    TLabel* Label96 = nullptr;
    TLabel* Label97 = nullptr;
    TEdit* Edit47 = nullptr;
    TEdit* Edit48 = nullptr;
    TLabel* Label105 = nullptr;
    TLabel* Label106 = nullptr;
    TEdit* Edit50 = nullptr;
    TEdit* Edit51 = nullptr;
    TEdit* MeanMCL = nullptr;
    TEdit* MeanMCR = nullptr;
    TEdit* DevMCL = nullptr;
    TEdit* DevMCR = nullptr;
    TEdit* Edit49 = nullptr;
    TGroupBox* GroupBoxTypeB = nullptr;
    TEdit* Edit40 = nullptr;
    TEdit* Edit41 = nullptr;
    TEdit* Edit42 = nullptr;
    TEdit* Edit43 = nullptr;
    TEdit* Edit44 = nullptr;
    TEdit* Edit45 = nullptr;
    TEdit* Edit46 = nullptr;
    TEdit* Edit54 = nullptr;
    TCheckBox* OnMean = nullptr;
    TButton* Button58 = nullptr;
    TGroupBox* GroupBoxTypeA = nullptr;
    TCheckBox* RefEach = nullptr;
    TEdit* Edit53 = nullptr;
    TEdit* Edit55 = nullptr;
    TEdit* Edit56 = nullptr;
    TEdit* Edit57 = nullptr;
    TEdit* Edit58 = nullptr;
    TButton* Button60 = nullptr;

    // --- "ZRLC" ---
    TTabSheet* ZRLC = nullptr;
    TGroupBox* GroupBoxScale = nullptr;
    // The only array among the controls. The empty braces set all six pointers to null, and valid
    // indexes run from 0 to 5. Its size matches the six handlers from Edit20Change to
    // Edit25Change, so adding a row means changing both.
    TLabel* LabelPosition[6] = {};
    TEdit* Edit20 = nullptr;
    TEdit* Edit21 = nullptr;
    TEdit* Edit22 = nullptr;
    TEdit* Edit23 = nullptr;
    TEdit* Edit24 = nullptr;
    TEdit* Edit25 = nullptr;
    TEdit* Edit31 = nullptr;
    TEdit* Edit32 = nullptr;
    TEdit* Edit33 = nullptr;
    TEdit* Edit34 = nullptr;
    TEdit* Edit35 = nullptr;
    TEdit* Edit36 = nullptr;
    TButton* Button46 = nullptr;
    TButton* Button47 = nullptr;
    TButton* Button48 = nullptr;
    TButton* Button49 = nullptr;
    TButton* Button50 = nullptr;
    TButton* Button51 = nullptr;
    TGroupBox* GroupBoxTare = nullptr;
    TLabel* Label82 = nullptr;
    // The first three edits and buttons of this group keep a distance of 24 (28 and 52, 29 and 53,
    // 30 and 54), but the fourth pair is Edit39 and Button57. A loop or formula over the numbers
    // would miss it.
    TEdit* Edit28 = nullptr;
    TButton* Button52 = nullptr;
    TEdit* Edit29 = nullptr;
    TButton* Button53 = nullptr;
    TEdit* Edit30 = nullptr;
    TButton* Button54 = nullptr;
    TEdit* Edit39 = nullptr;
    TButton* Button57 = nullptr;
    TGroupBox* GroupBoxBias = nullptr;
    TEdit* Edit37 = nullptr;
    TButton* Button55 = nullptr;
    TEdit* Edit38 = nullptr;
    TButton* Button56 = nullptr;
    TCheckBox* AutoBias = nullptr;
    TCheckBox* CheckBox20 = nullptr;
    TCheckBox* Swap = nullptr;
    TCheckBox* LOOPsingen = nullptr;
    TRadioGroup* AutoRange = nullptr;
    TRadioGroup* Method = nullptr;
    TGroupBox* GroupBoxSweep = nullptr;
    TComboBox* ComboBox11 = nullptr;
    TButton* Button65 = nullptr;
    TLabel* Label102 = nullptr;
    TButton* Button66 = nullptr;
    TLabel* Label103 = nullptr;
    TUpDown* StepSweep = nullptr;
    TLabel* Label101 = nullptr;
    // A TSpinEdit holds its text and its arrows in one control, while StepSweep above is a bare
    // TUpDown whose value is its Position.
    TSpinEdit* MeanSweep = nullptr;

    // --- below the pages ---
    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;
    TButton* Button3 = nullptr;
    TButton* Button6 = nullptr;
    TButton* Button4 = nullptr;
    TButton* Button20 = nullptr;

    // --- non-visual ---
    TOpenDialog* OpenDialog1 = nullptr;
    // Each dialog object keeps its own file name, filter and folder, so the two open and save
    // pairs do not disturb one another. Execute returns false when the user cancels, and the file
    // name is to be used only after it returns true.
    TSaveDialog* SaveDialog1 = nullptr;
    TOpenDialog* OpenDialog3 = nullptr;
    TSaveDialog* SaveDialog3 = nullptr;
    // One dialog object keeps the colour of its last use. For it to open on the colour being
    // edited, that colour has to be put into it before Execute, or the previous choice shows
    // instead.
    TColorDialog* ColorDialog1 = nullptr;
    TFontDialog* FontDialog1 = nullptr;
    TTimer* Timer1 = nullptr;
    TTimer* Timer2 = nullptr;

protected:
    // The form's events. FormPaint has no form event to bind to yet (the
    // form class offers no paint event); the window class calls it itself.
    virtual void FormCreate(TObject*) {}
    // A window class that calls BeforeDestruction() has to do so in its destructor's body, while
    // its own members are still alive. Once that body and the member destructors are done, a
    // virtual call can no longer reach its override.
    virtual void FormDestroy(TObject*) {}
    virtual void FormPaint(TObject*) {}
    // Runs after the switch, so the page control's active page is already the new one; an override
    // that needs the page just left has to have remembered it.
    virtual void PageControl1Change(TObject*) {}

    // "Main"
    virtual void ComboBox3Change(TObject*) {}
    // Enter comes when the box takes the focus, before the user picks anything in it, which makes
    // it the point at which the list can still be brought up to date. ComboBox3Change comes only
    // with a new choice.
    virtual void ComboBox3Enter(TObject*) {}
    virtual void ComboBox1Change(TObject*) {}
    virtual void ComboBox1Enter(TObject*) {}
    // The key code is passed by reference: setting it to 0 keeps the key from the control. The
    // character of the same keystroke travels separately and reaches a KeyPress handler, not this
    // one.
    virtual void ComboBox1KeyDown(TObject*, WORD&, TShiftState) {}
    virtual void Button30Click(TObject*) {}
    virtual void MonoStereoClick(TObject*) {}
    virtual void ComboBox5Change(TObject*) {}
    virtual void GroupBox15Click(TObject*) {}
    virtual void ottoClick(TObject*) {}
    virtual void sediciClick(TObject*) {}
    virtual void ventiquattroClick(TObject*) {}
    virtual void trentadueClick(TObject*) {}
    virtual void ChannelsChange(TObject*) {}
    // Change runs after every alteration of the text, not once at the end. Typing 12.5 into an
    // empty edit runs it four times, with "1", "12", "12." and "12.5", so an override has to
    // accept empty and half-typed numbers without failing.
    virtual void Edit26Change(TObject*) {}
    // Runs before the character enters the text; setting the reference to 0 drops it, and then no
    // Change follows. It sees one character at a time and does not see the characters of pasted
    // text, so the Change handler still has to check the whole value. The other KeyPress handlers
    // work the same way.
    virtual void Edit26KeyPress(TObject*, char&) {}
    virtual void Edit27Change(TObject*) {}
    virtual void Edit27KeyPress(TObject*, char&) {}
    virtual void CheckBox8Click(TObject*) {}
    virtual void CheckBox11Click(TObject*) {}
    virtual void CheckBox10Click(TObject*) {}
    virtual void CheckBox9Click(TObject*) {}
    virtual void CheckBox14Click(TObject*) {}
    virtual void CheckBox16Click(TObject*) {}
    virtual void MultimediaClick(TObject*) {}
    virtual void Button18Click(TObject*) {}
    virtual void Button19Click(TObject*) {}
    virtual void ButtonCheckClick(TObject*) {}
    virtual void Button34Click(TObject*) {}

    // "Spectrum"
    virtual void CheckBox7Click(TObject*) {}
    virtual void CheckBox12Click(TObject*) {}
    virtual void CheckBox3Click(TObject*) {}
    virtual void W3DClick(TObject*) {}
    virtual void CheckBox4Click(TObject*) {}
    virtual void InfoSpectrumClick(TObject*) {}
    virtual void CheckBox2Click(TObject*) {}
    virtual void FULLvalueClick(TObject*) {}
    virtual void StepYscaleChange(TObject*) {}
    virtual void XaxisChange(TObject*) {}
    virtual void SpeedButton1Click(TObject*) {}
    // A track bar reports each step while it is being dragged, so an override runs many times in
    // one movement and should stay quick. The new value is already in Position.
    virtual void TrackBar14Change(TObject*) {}
    virtual void TrackBar15Change(TObject*) {}
    virtual void Button15Click(TObject*) {}
    virtual void Button16Click(TObject*) {}
    virtual void Button12Click(TObject*) {}
    virtual void Button13Click(TObject*) {}
    virtual void CheckBox13Click(TObject*) {}
    virtual void ComboBox8Change(TObject*) {}
    virtual void THDClick(TObject*) {}
    virtual void THDnClick(TObject*) {}
    // The group reports as a whole, and the choice is its ItemIndex, which counts from 0 and is -1
    // when nothing is chosen: picking the third item gives 2.
    virtual void RadioGroup1Click(TObject*) {}
    virtual void CheckBox15Click(TObject*) {}
    virtual void Edit13Change(TObject*) {}
    virtual void Edit13KeyPress(TObject*, char&) {}
    virtual void Edit14Change(TObject*) {}
    virtual void Edit14KeyPress(TObject*, char&) {}

    // "Scope"
    virtual void TrackBar7Change(TObject*) {}
    virtual void TrackBar6Change(TObject*) {}
    virtual void TrackBar8Change(TObject*) {}
    virtual void TrackBar10Change(TObject*) {}
    virtual void Button10Click(TObject*) {}
    virtual void CheckBox5Click(TObject*) {}
    virtual void DAchAClick(TObject*) {}
    virtual void PositiveClick(TObject*) {}
    virtual void NegativeClick(TObject*) {}
    virtual void DeltaThresholdKeyDown(TObject*, WORD&, TShiftState) {}
    virtual void DeltaThresholdKeyPress(TObject*, char&) {}
    // The second argument tells which arrow was clicked, so an override can tell up from down
    // without keeping the previous position.
    virtual void UpDown1Click(TObject*, TUDBtnType) {}
    virtual void TrackBar9Change(TObject*) {}
    virtual void TrackBar11Change(TObject*) {}
    virtual void TrackBar12Change(TObject*) {}
    virtual void TrackBar13Change(TObject*) {}
    virtual void Button11Click(TObject*) {}
    virtual void CheckBox6Click(TObject*) {}
    virtual void DAchBClick(TObject*) {}
    virtual void PositiveRClick(TObject*) {}
    virtual void NegativeRClick(TObject*) {}
    virtual void DeltaThresholdRKeyDown(TObject*, WORD&, TShiftState) {}
    virtual void DeltaThresholdRKeyPress(TObject*, char&) {}
    virtual void UpDown3Click(TObject*, TUDBtnType) {}
    virtual void TrigLwRClick(TObject*) {}
    virtual void YaxisScopeClick(TObject*) {}
    // Edit8 and Edit9 have no handlers named after them. This handler and UpDown4Click answer the
    // arrows, so a number typed into either edit is not reported by them.
    virtual void UpDown2Click(TObject*, TUDBtnType) {}
    virtual void UpDown4Click(TObject*, TUDBtnType) {}
    // Published without a control bound to them.
    virtual void DeltaThresholdChange(TObject*) {}
    virtual void PercModChange(TObject*) {}
    virtual void NoiseChange(TObject*) {}

    // "Calibrate"
    virtual void ComboBox2Change(TObject*) {}
    virtual void ComboBox9Change(TObject*) {}
    virtual void Edit1Change(TObject*) {}
    virtual void Edit52Change(TObject*) {}
    virtual void Edit52KeyPress(TObject*, char&) {}
    virtual void Button5Click(TObject*) {}
    virtual void Button31Click(TObject*) {}
    virtual void Button32Click(TObject*) {}
    virtual void Button33Click(TObject*) {}
    virtual void ChangeNameClick(TObject*) {}
    virtual void NoCheckClick(TObject*) {}
    virtual void CalClick(TObject*) {}
    virtual void InputChange(TObject*) {}
    virtual void TrackBar16Change(TObject*) {}
    virtual void Edit15Change(TObject*) {}
    virtual void Edit15KeyPress(TObject*, char&) {}
    virtual void Button35Click(TObject*) {}
    virtual void CheckBox1Click(TObject*) {}
    virtual void Button7Click(TObject*) {}

    // "Device"
    virtual void ComboBox4Change(TObject*) {}
    virtual void ComboBox10Change(TObject*) {}
    virtual void Button21Click(TObject*) {}
    virtual void Button38Click(TObject*) {}
    virtual void Button40Click(TObject*) {}
    virtual void MonteCarloClick(TObject*) {}
    virtual void NEClick(TObject*) {}

    // "Filters"
    virtual void FiltAClick(TObject*) {}
    virtual void FiltBClick(TObject*) {}
    virtual void Edit3Change(TObject*) {}
    virtual void Edit4Change(TObject*) {}
    virtual void Edit5Change(TObject*) {}
    virtual void Edit6Change(TObject*) {}
    virtual void Edit3KeyPress(TObject*, char&) {}
    virtual void Edit5KeyPress(TObject*, char&) {}
    virtual void Button8Click(TObject*) {}
    virtual void Button9Click(TObject*) {}
    virtual void Edit59Change(TObject*) {}
    virtual void Edit59KeyPress(TObject*, char&) {}
    virtual void DCremovalLClick(TObject*) {}
    virtual void DCremovalRClick(TObject*) {}
    virtual void SmoothLocChange(TObject*) {}
    virtual void ViewAClick(TObject*) {}
    virtual void ViewBClick(TObject*) {}
    virtual void ViewLogClick(TObject*) {}

    // "Colors"
    virtual void Button23Click(TObject*) {}
    virtual void Button24Click(TObject*) {}
    virtual void Button25Click(TObject*) {}
    virtual void Button26Click(TObject*) {}
    virtual void Button27Click(TObject*) {}
    virtual void Button29Click(TObject*) {}
    virtual void Button37Click(TObject*) {}
    virtual void Button41Click(TObject*) {}
    virtual void Button59Click(TObject*) {}
    virtual void Button28Click(TObject*) {}
    virtual void Button22Click(TObject*) {}
    virtual void CheckBox19Click(TObject*) {}
    virtual void DotCommaClick(TObject*) {}
    virtual void RadioGroup2Click(TObject*) {}

    // "Capture"
    virtual void Button14Click(TObject*) {}
    virtual void CaptureClick(TObject*) {}
    virtual void Edit7KeyPress(TObject*, char&) {}
    // KeyDown comes before the key has changed the text: with "12" in the edit, pressing 3 still
    // shows "12" here. That suits keys such as Enter, where the text is already complete, but not
    // reading a value while it is typed.
    virtual void Edit7KeyDown(TObject*, WORD&, TShiftState) {}
    virtual void Button36Click(TObject*) {}
    virtual void UpDown5Click(TObject*, TUDBtnType) {}
    virtual void Button17Click(TObject*) {}

    // "THD"
    virtual void Edit16Change(TObject*) {}
    virtual void Edit16KeyPress(TObject*, char&) {}
    // One keystroke that types a character reaches the three handlers of an edit in the order
    // KeyDown, KeyPress, Change, and only in the last does the text hold the new character. The
    // same trio repeats for Edit17, Edit18 and Edit19.
    virtual void Edit16KeyDown(TObject*, WORD&, TShiftState) {}
    virtual void Button42Click(TObject*) {}
    virtual void Edit17Change(TObject*) {}
    virtual void Edit17KeyPress(TObject*, char&) {}
    virtual void Edit17KeyDown(TObject*, WORD&, TShiftState) {}
    virtual void Button43Click(TObject*) {}
    virtual void Edit18Change(TObject*) {}
    virtual void Edit18KeyPress(TObject*, char&) {}
    virtual void Edit18KeyDown(TObject*, WORD&, TShiftState) {}
    virtual void Button44Click(TObject*) {}
    virtual void Edit19Change(TObject*) {}
    virtual void Edit19KeyPress(TObject*, char&) {}
    virtual void Edit19KeyDown(TObject*, WORD&, TShiftState) {}
    virtual void Button45Click(TObject*) {}
    virtual void SpectrumAverageChange(TObject*) {}
    virtual void THDtypeChange(TObject*) {}

    // "Uncertainty"
    virtual void TypeMCLChange(TObject*) {}
    virtual void TypeMCRChange(TObject*) {}
    // The 22 edits of this page have a Change and a KeyPress handler each and no KeyDown, so
    // overrides here see characters and finished text but no key codes. A field added to the page
    // needs the same pair to behave like the rest.
    virtual void Edit47Change(TObject*) {}
    virtual void Edit47KeyPress(TObject*, char&) {}
    virtual void Edit48Change(TObject*) {}
    virtual void Edit48KeyPress(TObject*, char&) {}
    virtual void Edit49Change(TObject*) {}
    virtual void Edit49KeyPress(TObject*, char&) {}
    virtual void Edit50Change(TObject*) {}
    virtual void Edit50KeyPress(TObject*, char&) {}
    virtual void Edit51Change(TObject*) {}
    virtual void Edit51KeyPress(TObject*, char&) {}
    virtual void MeanMCLChange(TObject*) {}
    virtual void MeanMCLKeyPress(TObject*, char&) {}
    virtual void MeanMCRChange(TObject*) {}
    virtual void MeanMCRKeyPress(TObject*, char&) {}
    virtual void DevMCLChange(TObject*) {}
    virtual void DevMCLKeyPress(TObject*, char&) {}
    virtual void DevMCRChange(TObject*) {}
    virtual void DevMCRKeyPress(TObject*, char&) {}
    virtual void Edit40Change(TObject*) {}
    virtual void Edit40KeyPress(TObject*, char&) {}
    virtual void Edit41Change(TObject*) {}
    virtual void Edit41KeyPress(TObject*, char&) {}
    virtual void Edit42Change(TObject*) {}
    virtual void Edit42KeyPress(TObject*, char&) {}
    virtual void Edit43Change(TObject*) {}
    virtual void Edit43KeyPress(TObject*, char&) {}
    virtual void Edit44Change(TObject*) {}
    virtual void Edit44KeyPress(TObject*, char&) {}
    virtual void Edit45Change(TObject*) {}
    virtual void Edit45KeyPress(TObject*, char&) {}
    virtual void Edit46Change(TObject*) {}
    virtual void Edit46KeyPress(TObject*, char&) {}
    virtual void Edit54Change(TObject*) {}
    virtual void Edit54KeyPress(TObject*, char&) {}
    virtual void OnMeanClick(TObject*) {}
    virtual void Button58Click(TObject*) {}
    virtual void RefEachClick(TObject*) {}
    virtual void Edit53Change(TObject*) {}
    virtual void Edit53KeyPress(TObject*, char&) {}
    virtual void Edit55Change(TObject*) {}
    virtual void Edit55KeyPress(TObject*, char&) {}
    virtual void Edit56Change(TObject*) {}
    virtual void Edit56KeyPress(TObject*, char&) {}
    virtual void Edit57Change(TObject*) {}
    virtual void Edit57KeyPress(TObject*, char&) {}
    virtual void Edit58Change(TObject*) {}
    virtual void Edit58KeyPress(TObject*, char&) {}
    virtual void Button60Click(TObject*) {}

    // "ZRLC": each row's two edits share the row's change handler.
    virtual void Edit20Change(TObject*) {}
    // With six change handlers for twelve edits, an override cannot tell from its own name which
    // edit of the row changed. It has to compare the sender with the two edits or read both again.
    virtual void Edit21Change(TObject*) {}
    virtual void Edit22Change(TObject*) {}
    virtual void Edit23Change(TObject*) {}
    virtual void Edit24Change(TObject*) {}
    virtual void Edit25Change(TObject*) {}
    virtual void Edit20KeyDown(TObject*, WORD&, TShiftState) {}
    virtual void Edit21KeyDown(TObject*, WORD&, TShiftState) {}
    virtual void Edit22KeyDown(TObject*, WORD&, TShiftState) {}
    virtual void Edit23KeyDown(TObject*, WORD&, TShiftState) {}
    virtual void Edit24KeyDown(TObject*, WORD&, TShiftState) {}
    virtual void Edit25KeyDown(TObject*, WORD&, TShiftState) {}
    // Key handling is not shared as the change handlers are: Edit31 to Edit36 have their own
    // KeyDown handlers, so an action on a key meant for a whole row has to be written in both of
    // its handlers.
    virtual void Edit31KeyDown(TObject*, WORD&, TShiftState) {}
    virtual void Edit32KeyDown(TObject*, WORD&, TShiftState) {}
    virtual void Edit33KeyDown(TObject*, WORD&, TShiftState) {}
    virtual void Edit34KeyDown(TObject*, WORD&, TShiftState) {}
    virtual void Edit35KeyDown(TObject*, WORD&, TShiftState) {}
    virtual void Edit36KeyDown(TObject*, WORD&, TShiftState) {}
    virtual void Button46Click(TObject*) {}
    virtual void Button47Click(TObject*) {}
    virtual void Button48Click(TObject*) {}
    virtual void Button49Click(TObject*) {}
    virtual void Button50Click(TObject*) {}
    virtual void Button51Click(TObject*) {}
    virtual void Edit28Change(TObject*) {}
    virtual void Edit28KeyDown(TObject*, WORD&, TShiftState) {}
    virtual void Button52Click(TObject*) {}
    virtual void Edit29Change(TObject*) {}
    virtual void Edit29KeyDown(TObject*, WORD&, TShiftState) {}
    virtual void Button53Click(TObject*) {}
    virtual void Edit30Change(TObject*) {}
    virtual void Edit30KeyDown(TObject*, WORD&, TShiftState) {}
    virtual void Button54Click(TObject*) {}
    virtual void Edit39Change(TObject*) {}
    virtual void Button57Click(TObject*) {}
    virtual void Edit37Change(TObject*) {}
    virtual void Edit37KeyDown(TObject*, WORD&, TShiftState) {}
    virtual void Button55Click(TObject*) {}
    virtual void Edit38Change(TObject*) {}
    virtual void Edit38KeyDown(TObject*, WORD&, TShiftState) {}
    virtual void Button56Click(TObject*) {}
    virtual void AutoRangeClick(TObject*) {}
    virtual void MethodClick(TObject*) {}
    virtual void ComboBox11Change(TObject*) {}
    virtual void Button65Click(TObject*) {}
    virtual void Button66Click(TObject*) {}
    // Runs after an arrow click has moved the position; allowChange is
    // offered for handlers that want to veto, and is not read back.
    virtual void StepSweepChanging(TObject*, bool& /*allowChange*/) {}
    // Runs while digits are being typed as well as on the arrows. Entering 10 into an empty box
    // passes through 1 first, so an override acts on 1 before it gets 10.
    virtual void MeanSweepChange(TObject*) {}
    virtual void AutoBiasClick(TObject*) {}
    virtual void SwapClick(TObject*) {}
    virtual void LOOPsingenClick(TObject*) {}
    virtual void CheckBox20Click(TObject*) {}

    // Below the pages
    virtual void Button1Click(TObject*) {}
    // These buttons lie outside the pages and can be clicked whichever page is showing, so an
    // override must not assume that a particular page is active.
    virtual void Button2Click(TObject*) {}
    virtual void Button3Click(TObject*) {}
    virtual void Button6Click(TObject*) {}
    virtual void Button4Click(TObject*) {}
    virtual void Button20Click(TObject*) {}

    // Timers
    virtual void Timer1Timer(TObject*) {}
    // Timer events arrive through the window's message loop on its own thread, so an override
    // needs no lock to touch the controls, but a slow one holds up painting, input and the other
    // timer.
    virtual void Timer2Timer(TObject*) {}

private:
    // The builders are private and not virtual, so a window class can neither rerun nor replace
    // the construction of a page; it adjusts the finished controls from its own constructor
    // instead.
    void BuildMainPage();
    void BuildSpectrumPage();
    void BuildScopePage();
    void BuildCalibratePage();
    void BuildDevicePage();
    void BuildFiltersPage();
    void BuildColorsPage();
    void BuildCapturePage();
    void BuildThdPage();
    void BuildUncertaintyPage();
    void BuildZrlcPage();
    void BuildButtonsAndComponents();
    // Edits, check boxes and track bars raise their events when code sets Text, Checked or
    // Position, which is why binding is kept apart from building: a handler run midway could meet
    // controls that are still null. After binding, events are live, so a window constructor that
    // sets such a property can run its own override. A new handler needs a line here as well as
    // its virtual method, or no event will reach it.
    void BindEvents();
};
