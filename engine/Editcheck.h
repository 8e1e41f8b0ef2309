#pragma once
// Guards of every numeric edit field: key filters that decide which typed
// characters reach the field, and checked conversions that turn the field's
// text into a number with a fallback, an inclusive range and an optional
// warning box.
//
// A field's change event paints it clSilver (edited, not yet in force); its
// key-press handler passes the key through a filter and on Enter converts the
// text, usually with fallback -1 and minimum 0, and applies the result only
// when it is not below the minimum, painting the field back to clWindow. A
// rejected entry therefore never changes the value in force.
#include "vcl/SysTypes.h"
#include "win/WinTypes.h"

// Key filters for a key-press event: a rejected key becomes the null
// character, which the edit control ignores. Backspace (8) and Enter (13)
// always pass; no other control character does, so the clipboard shortcuts
// have no effect in a filtered field.
void KeyFilterDigits(char& key);  // '0'..'9'
void KeyFilterSigned(char& key);  // and '-'
void KeyFilterFloat(char& key);   // and the current decimal separator

// The field's text as a number. An empty text or "-" gives 0 when the range
// holds 0 and the minimum otherwise, silently. A text that does not convert
// gives the fallback; a value outside [minimum, maximum] is replaced by the
// fallback (never by the nearer limit), and the fallback is tested against
// the range too. With warn set each failure shows a warning box owned by
// owner, and the call returns after it is closed. No exception leaves.
// GUI thread only.
extended TextToFloatChecked(const String& text, double fallback, double minimum, double maximum,
                            bool warn, HWND owner);

// As TextToFloatChecked for a signed 32-bit integer, except that an empty
// text or "-" gives the minimum whatever the range.
int TextToIntChecked(const String& text, int fallback, int minimum, int maximum,
                     bool warn, HWND owner);
