#pragma once
// Layout of the phase meter window: a tool strip (averaging, "LogX",
// "Settings", zoom and start of the degree scale, "Reset", the input source
// and the A-B readout), the level-threshold bar on the left, the plot with
// its degree strip on the right and its frequency strip below, and the
// X-position bar of the zoomed X-axis modes at the bottom.
#include <memory>
#include <vector>

#include "forms/LayoutExtras.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

class TWPhaseLayout : public TForm {
public:
    explicit TWPhaseLayout(TComponent* owner);
    ~TWPhaseLayout() override;

    // Tool strip.
    TPanel* ToolBar1 = nullptr;
    TLabel* Label1 = nullptr;  // "Average"
    TComboBox* ComboBox1 = nullptr;
    TCheckBox* CheckBox1 = nullptr;  // "LogX"
    TButton* Button1 = nullptr;      // "Settings"
    TGroupBox* GroupBox1 = nullptr;  // "Zoom"
    TUpDown* UpDown1 = nullptr;
    TLabel* Label2 = nullptr;
    TGroupBox* GroupBox2 = nullptr;  // "Start"
    TUpDown* UpDown2 = nullptr;
    TLabel* Label3 = nullptr;
    TButton* Button2 = nullptr;  // "Reset"
    // The input-source list, and the bold "Monte Carlo" label under it that
    // shows when the list is hidden (the simulated source has no inputs).
    TLabel* Label4 = nullptr;
    TComboBox* Input = nullptr;
    TComboBox* FreqList = nullptr;
    TPanel* PhaseDiff = nullptr;  // the A-B readout, hidden until a bin is chosen

    // Widens the input list to its widest entry (never below its designed
    // width), moves the controls after it along, and wraps the strip again.
    void FitInputToEntries();

    // Level threshold.
    TPanel* Panel2 = nullptr;
    TTrackBar* PhaseThreshold = nullptr;

    // X position of the zoomed X-axis modes.
    TPanel* Panel10 = nullptr;
    TTrackBar* TrackBar15 = nullptr;

    // The plot area: the frequency strip under the plot and the degree strip.
    TPanel* Panel5 = nullptr;
    TPanel* Panel6 = nullptr;
    TPaintBox* PaintBox2 = nullptr;  // frequency scale
    TPanel* Panel7 = nullptr;
    TPanel* Panel4 = nullptr;
    TPaintBox* PaintBox3 = nullptr;  // degree scale
    TPanel* Panel3 = nullptr;
    TPaintBox* Panel1 = nullptr;  // the plot
    TLabel* ALL = nullptr;        // floating cursor readout, hidden

    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* StayOnTop1 = nullptr;
    TMenuItem* Close1 = nullptr;
    TMenuItem* On1 = nullptr;
    TMenuItem* akeaPhasescreenshot1 = nullptr;
    TMenuItem* Help1 = nullptr;

protected:
    // Rows of the tool strip in a window too narrow for one.
    std::unique_ptr<TToolStripFlow> StripFlow;
    struct DesignedPlace {
        TControl* control;
        int left, top;
    };
    std::vector<DesignedPlace> DesignedPlaces;
    void FlowToolStrip();
    // Shows or hides the phase difference and wraps the strip again.
    void ShowPhaseDiff(bool shown);

    virtual void FormCreate(TObject* /*Sender*/) {}
    virtual void FormShow(TObject* /*Sender*/) {}
    virtual void FormHide(TObject* /*Sender*/) {}
    virtual void FormResize(TObject* /*Sender*/) {}
    virtual void FormClose(TObject* /*Sender*/, TCloseAction& /*Action*/) {}
    virtual void FormMouseUp(TObject* /*Sender*/, TMouseButton /*Button*/, TShiftState /*Shift*/, int /*X*/,
                             int /*Y*/) {}
    virtual void ComboBox1Change(TObject* /*Sender*/) {}
    virtual void CheckBox1Click(TObject* /*Sender*/) {}
    virtual void Button1Click(TObject* /*Sender*/) {}
    virtual void UpDown1Click(TObject* /*Sender*/, TUDBtnType /*Button*/) {}
    virtual void UpDown2Click(TObject* /*Sender*/, TUDBtnType /*Button*/) {}
    virtual void Button2Click(TObject* /*Sender*/) {}
    virtual void InputChange(TObject* /*Sender*/) {}
    virtual void FreqListChange(TObject* /*Sender*/) {}
    virtual void PhaseThresholdChange(TObject* /*Sender*/) {}
    virtual void TrackBar15Change(TObject* /*Sender*/) {}
    virtual void PaintBox2Paint(TObject* /*Sender*/) {}
    virtual void PaintBox3Paint(TObject* /*Sender*/) {}
    virtual void Panel1Paint(TObject* /*Sender*/) {}
    virtual void Panel1MouseDown(TObject* /*Sender*/, TMouseButton /*Button*/, TShiftState /*Shift*/, int /*X*/,
                                 int /*Y*/) {}
    virtual void Panel1MouseMove(TObject* /*Sender*/, TShiftState /*Shift*/, int /*X*/, int /*Y*/) {}
    virtual void StayOnTop1Click(TObject* /*Sender*/) {}
    virtual void Close1Click(TObject* /*Sender*/) {}
    virtual void On1Click(TObject* /*Sender*/) {}
    virtual void akeaPhasescreenshot1Click(TObject* /*Sender*/) {}
    virtual void Help1Click(TObject* /*Sender*/) {}

private:
    void BindEvents();
};
