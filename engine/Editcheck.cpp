/*
 * Screens typed characters and turns edit text into numbers within a range. Both checked
 * conversions take the same path: an unfinished entry is answered at once, then the text is
 * converted by a helper that turns exceptions into false, and the result or its fallback goes
 * through the range test. Nothing is kept between calls, so the caller learns of a rejection only
 * from the returned value or the warning box.
 */
#include "engine/Editcheck.h"

#include "vcl/SysUtils.h"
#include "win/Dialogs.h"

#include <cmath>
#include <limits>

namespace {

void Warn(HWND owner, const String& text)
{
    MessageBoxW(owner, text, "Korvelle", MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
}

bool IsDigitOrEditKey(char key)
{
    return (key >= '0' && key <= '9') || key == 8 || key == 13;
}

// The text as a finite double under the display number format; false for a
// malformed text or one beyond the double range.
bool ConvertFloat(const String& text, double& value)
{
    try {
        extended wide = 0;
        if (!TryStrToFloat(text, wide))
            return false;
        // An extended wider than double can hold 1e400, which the cast below could not represent.
        // A NaN must stop here too, because it would pass both range comparisons in
        // TextToFloatChecked.
        if (!std::isfinite(wide) || std::fabs(wide) > std::numeric_limits<double>::max())
            return false;
        value = static_cast<double>(wide);
        return true;
    } catch (...) {
        return false;  // a conversion fault counts as a malformed text
    }
}

bool ConvertInt(const String& text, int& value)
{
    try {
        return TryStrToInt(text, value);
    } catch (...) {
        return false;
    }
}

}  // namespace

void KeyFilterDigits(char& key)
{
    if (!IsDigitOrEditKey(key))
        key = 0;
}

void KeyFilterSigned(char& key)
{
    if (!IsDigitOrEditKey(key) && key != '-')
        key = 0;
}

// Judges one character without its position, so "1-2" can still be typed; the conversion rejects
// it later.
void KeyFilterFloat(char& key)
{
    if (!IsDigitOrEditKey(key) && key != '-' && key != DecimalSeparator())
        key = 0;
}

extended TextToFloatChecked(const String& text, double fallback, double minimum, double maximum,
                            bool warn, HWND owner)
{
    // A range of -5 to 5 gives 0, and one of 20 to 100 gives 20.
    if (text.empty() || text == "-")
        return (minimum <= 0 && 0 <= maximum) ? 0.0L : static_cast<extended>(minimum);

    double value = 0;
    if (!ConvertFloat(text, value)) {
        value = fallback;
        if (warn)
            Warn(owner, "Wrong floating point.");
    }
    // With fallback -1 and minimum 0, "abc" becomes -1 above, fails here and stays -1; with warn
    // set, two boxes appear.
    if (value < minimum) {
        value = fallback;
        if (warn)
            Warn(owner, "Value out of range; minimum value allowed = " + FloatToStrF(minimum, ffFixed, 15, 4) + ".");
    } else if (value > maximum) {
        // This fallback is not tested again: 500 against a maximum of 100 returns -1 even when the
        // minimum is 0.
        value = fallback;
        if (warn)
            Warn(owner, "Value out range; maximum value allowed= " + FloatToStrF(maximum, ffFixed, 15, 4) + ".");
    }
    return value;
}

int TextToIntChecked(const String& text, int fallback, int minimum, int maximum, bool warn, HWND owner)
{
    if (text.empty() || text == "-")
        return minimum;

    int value = 0;
    if (!ConvertInt(text, value)) {
        value = fallback;
        if (warn)
            Warn(owner, "Wrong integer");
    }
    if (value < minimum) {
        value = fallback;
        if (warn)
            Warn(owner, "Value out of range; minimum value allowed = " + IntToStr(minimum) + ".");
    } else if (value > maximum) {
        value = fallback;
        if (warn)
            Warn(owner, "Value out of range; maximum value allowed= " + IntToStr(maximum) + ".");
    }
    return value;
}
