#pragma once
// The detached scope window: holds the scope while it is shown in its own
// window (floating mode). Its controls forward to the main window's
// controls of the same role; it keeps no state of its own. Its close box
// only unticks the settings window's "Oscilloscope" box, whose handler
// hides it.
#include "forms/WScopeLayout.h"

class TForm1;

class TWScope : public TWScopeLayout {
public:
    explicit TWScope(TComponent* owner);
    // Runs the window's resize handler: the main window lays the view out
    // again after a change of channel mode.
    void Relayout() { FormResize(this); }

    // Handlers, public so that the main window and tests reach them.
    void FormShow(TObject* Sender) override;
    void FormResize(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void Panel1Resize(TObject* Sender) override;
    void Panel1Paint(TObject* Sender) override;
    void Panel1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Panel1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y) override;
    void TrackBar4Change(TObject* Sender) override;
    void CheckBox2Click(TObject* Sender) override;
    void CheckBox1Click(TObject* Sender) override;
    void UpDown3Click(TObject* Sender, TUDBtnType Button) override;
    void UpDown4Click(TObject* Sender, TUDBtnType Button) override;
    void UpDown2Click(TObject* Sender, TUDBtnType Button) override;
    void UpDown1Click(TObject* Sender, TUDBtnType Button) override;
    void PaintBox1Paint(TObject* Sender) override;
    void PaintBox2Paint(TObject* Sender) override;
    void PaintBox3Paint(TObject* Sender) override;
    void InputChange(TObject* Sender) override;
    void Button1Click(TObject* Sender) override;
    void Button2Click(TObject* Sender) override;
    void StayOnTop1Click(TObject* Sender) override;
    void OptimalRatio11Click(TObject* Sender) override;
    void Close1Click(TObject* Sender) override;
    void On1Click(TObject* Sender) override;
    void akeScopescreenshot1Click(TObject* Sender) override;
    void Help1Click(TObject* Sender) override;

private:
    // The main window while it exists (during its construction: the owner).
    TForm1* Main() const;
    void PlaceChannelLabels();
};

extern TWScope* WScope;

// What the two detached windows share: the input list forwarded to the
// settings window's, the "On" item, "Stay On Top", and the settings page a
// "Settings" button opens.
namespace detached {
void ForwardInput(TComboBox* input);
void ToggleCapture(TMenuItem* on);
void ToggleStayOnTop(TForm* window, TMenuItem* item);
void OpenSettingsPage(TTabSheet* page, TObject* sender);
// Closing a detached window unticks its box and hides it; it is never freed.
void CloseIntoHiding(TForm* window, TCheckBox* box, TCloseAction& action);
}  // namespace detached
