#pragma once
// What the detached scope and spectrum windows have in common: a window that
// stays on top, a pop-up menu on its picture that starts with "Stay On Top"
// (checked) and holds "Close", "On" and "Help", the input-source list of the
// tool strip, its wrapping, and the events of the window, those items and
// that list.
#include <initializer_list>
#include <memory>

#include "forms/LayoutExtras.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

class TDetachedWindowLayout : public TForm {
public:
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* StayOnTop1 = nullptr;
    // Added by each window in its own menu order.
    TMenuItem* Close1 = nullptr;
    TMenuItem* On1 = nullptr;
    TMenuItem* Help1 = nullptr;

    // The input-source list, and the bold "Monte Carlo" label under it that
    // shows when the list is hidden (the simulated source has no inputs).
    TLabel* Label1 = nullptr;
    TComboBox* Input = nullptr;

protected:
    TDetachedWindowLayout(TComponent* owner, const char* name, const String& caption, int clientWidth,
                          int clientHeight);

    // Makes Label1 and Input; the label stands 3 pixels lower than the list.
    void MakeInputSelector(TWinControl* strip, int left, int top, int labelWidth, int listWidth);

    // The tool strip is wider than the window's first size: while the window
    // is narrower than the strip's design, its groups wrap into further rows
    // of rowHeight pixels and the strip grows to hold them.
    void FlowToolStrip(TPanel* strip, int rowHeight, std::initializer_list<std::initializer_list<TControl*>> groups);

    // The picture: black, with the cross cursor and the window's menu.
    void MakePicture(TPaintBox* picture);

    // Binds the handlers below; each window calls it with its own bindings.
    void BindWindowEvents();

    virtual void FormCreate(TObject* /*Sender*/) {}
    virtual void FormShow(TObject* /*Sender*/) {}
    virtual void FormResize(TObject* /*Sender*/) {}
    virtual void FormClose(TObject* /*Sender*/, TCloseAction& /*Action*/) {}
    virtual void StayOnTop1Click(TObject* /*Sender*/) {}
    virtual void Close1Click(TObject* /*Sender*/) {}
    virtual void On1Click(TObject* /*Sender*/) {}
    virtual void Help1Click(TObject* /*Sender*/) {}
    virtual void InputChange(TObject* /*Sender*/) {}

private:
    std::unique_ptr<TToolStripFlow> StripFlow;
};
