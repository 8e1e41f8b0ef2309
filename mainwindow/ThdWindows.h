#pragma once
// The windows the THD page drives: the generator's loop tone and the curve
// viewer. The page reaches them through these hooks, which default to the
// real windows (RealThdWindows); tests put recorders in their place.
#include <cstdint>
#include <functional>

#include "viewers/CurveRecord.h"
#include "vcl/Color.h"
#include "vcl/SysTypes.h"
#include "win/MMSystem.h"

struct LoopBuffer;
class TComponent;

// What View hands the curve viewer, in the order the viewer takes it.
struct ThdCurveView {
    double BottomMin = 0, BottomMax = 0;
    String Group, XLabel, YLabel;
    String LeftTitle, ChartTitle, BottomTitle, Foot;
    bool Named = false;  // the channel mode gives the curve a name and colour
    TColor Colour = 0;
    String Name;
    CurveRecord Curve;
};

struct ThdWindowHooks {
    // Starts the generator's loop tone: type, right amplitude a, left
    // amplitude b (sample steps), left frequency c, right frequency d (Hz);
    // writes the playback handle. Null when no tone plays.
    std::function<LoopBuffer*(HWAVEOUT* handle, std::int32_t type, std::uint32_t a, std::uint32_t b, double c,
                              double d)>
        StartTone;
    // Stops and closes the tone and releases its buffer (when one is given).
    std::function<void(HWAVEOUT handle, LoopBuffer* buffer)> StopTone;
    // Shows the curve modally in a viewer of its own, freed afterwards.
    std::function<void(TComponent* owner, const ThdCurveView& view)> ShowCurve;
};

// The hooks bound to the generator window (none while it does not exist)
// and to a new curve viewer.
ThdWindowHooks RealThdWindows();
