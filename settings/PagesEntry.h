#pragma once
// Numeric entry of the settings pages where a refused text must keep the
// value in force: the warning is shown once, and the caller gets its
// current value back.
#include <cmath>
#include <limits>

#include "engine/Editcheck.h"

inline extended EnteredOrKept(const String& text, extended current, double minimum, double maximum, HWND owner)
{
    // A NaN fallback passes the range test, so a bad text warns only once.
    const extended value =
        TextToFloatChecked(text, std::numeric_limits<double>::quiet_NaN(), minimum, maximum, true, owner);
    return std::isnan(value) ? current : value;
}
