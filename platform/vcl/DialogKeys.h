#pragma once
// Return and Escape in a form: the keys that press its default button (a
// TButton with Default set) and its cancel button (Cancel set), the way a
// person answers a dialog from the keyboard.
//
// - Return presses the focused button when a button has the focus, else the
//   form's default button, unless the focused control takes Return itself:
//   a memo, a grid cell being edited, a field whose key handler used it up.
// - Escape presses the form's cancel button, unless the focused control
//   takes it (a cell being edited, an open list).
// - Only a key pressed anew does so: the repeats of a key held down since
//   before (the Return that answered a box or opened the window) press
//   nothing.
#include "win/WinTypes.h"

class QKeyEvent;
class QWidget;
class TButton;
class TForm;
class TWinControl;

namespace dialog_keys {

// VK_RETURN for Return (or the keypad's Enter) and VK_ESCAPE for Escape,
// pressed without Shift, Ctrl or Alt; 0 for every other key or release.
WORD DialogKeyOf(const QKeyEvent& event);

// Whether the press is the person's new press of its key, not a repeat of
// a key held down: a repeat comes as a release and a press with one time
// stamp, though the toolkit may not flag the press as a repeat when it
// reads the two apart.
bool NewPress(const QKeyEvent& event);

// The button the dialog key presses among the controls inside `form`:
// Return the default button, Escape the cancel button; the first one that
// is shown and enabled. None when there is no such button.
TButton* ButtonFor(const TWinControl& form, WORD key);

// Whether the focused widget takes Return itself rather than leave it to
// the default button (a memo does: Return is a new line there).
bool TakesReturn(const QWidget* focus);

// A key no control of the form took: presses the form's default or cancel
// button when the key is Return or Escape and the form has one. True when
// the key is used up (also when it was a held key's repeat).
bool PressFormButton(TForm& form, const QKeyEvent& event);

}  // namespace dialog_keys
