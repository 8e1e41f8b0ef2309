#include "forms/LayoutExtras.h"

#include <algorithm>

#include "vcl/SysUtils.h"

int TSpinEdit::Value() const
{
    int value = 0;
    if (!TryStrToInt(Text(), value))
        return FMinValue;
    return std::clamp(value, std::min(FMinValue, FMaxValue), std::max(FMinValue, FMaxValue));
}

void TSpinEdit::SetValue(int value)
{
    value = std::clamp(value, std::min(FMinValue, FMaxValue), std::max(FMinValue, FMaxValue));
    SetText(std::to_string(value));
}
