#pragma once
// One trace of the scope, spectrum or phase pictures: a fixed-capacity list
// of integer screen points and the drawings of it.
//
// A trace usually holds far more points than the picture has pixel columns
// (a 65536-point block on a 1024-pixel scope), so besides drawing every point
// it can first reduce the points to one or two per column. The owner
// computes the points in canvas pixels; nothing here scales or clips, and
// the canvas copes with points far outside its surface.
//
// Every operation takes the last index L of the points to use (0 .. L), not
// a count, so L = -1 means an empty trace; a drawing returns the last index
// of the points it passed to the canvas.
#include "vcl/Graphics.h"

#include <cstdint>
#include <memory>

class TPolyLine {
public:
    // Drawing modes, the items of the "Points/pix" choices.
    static constexpr int ModeFull = 0;    // every point, joined in order
    static constexpr int ModeSingle = 1;  // one point per column: the uppermost
    static constexpr int ModeMinMax = 2;  // a stroke per column, uppermost to lowest

    // Where a point or value outside the trace reads (cursor readouts ask
    // for points by index and may ask past the end).
    static constexpr double OutsideValue = -999.0;

    // Room for n points (a negative n gives an empty trace). Points 0 .. n
    // start at (99, 99999), far below any picture, and the values at 0.
    explicit TPolyLine(std::int32_t n);
    ~TPolyLine();
    TPolyLine(const TPolyLine&) = delete;
    TPolyLine& operator=(const TPolyLine&) = delete;

    // Capacity in points, fixed at construction.
    const std::int32_t count;
    // The input trace, written by the owner: count + 3 entries, of which the
    // first count are trace points.
    const std::unique_ptr<TPoint[]> points;
    // Output of the reductions, count + 3 entries: the filled drawing appends
    // its closing points after the reduced ones.
    const std::unique_ptr<TPoint[]> reduced;
    // The quantity shown at each point (count entries), stored by the owner
    // for the cursor readouts; the drawings never read it.
    const std::unique_ptr<double[]> values;
    // The y at which the filled drawing closes its region: the owner sets it
    // to the picture's height.
    std::int32_t baseline = 0;

    // Checked access for readers that index by cursor position: outside
    // 0 .. count - 1 a point reads (0, 0) and a value OutsideValue, and
    // writes are ignored.
    TPoint Point(std::int32_t i) const;
    double Value(std::int32_t i) const;
    void SetPoint(std::int32_t i, int x, int y);
    void SetValue(std::int32_t i, double v);

    // Sets the canvas's pen to the colour with a solid style (the width stays),
    // then draws points 0 .. last in the mode. An unknown mode draws nothing
    // and returns -1, but the pen has been set all the same.
    int Draw(TCanvas* canvas, int last, int mode, TColor colour);
    // The single-point reduction, then one polyline through its result.
    int DrawPeak(TCanvas* canvas, int last);
    // The min/max reduction, then one polyline through its result.
    int DrawMinMax(TCanvas* canvas, int last);
    // Blacks out the region between the line and the baseline (even-odd
    // polygon, stock black brush), then draws the line in the canvas's
    // current pen. Always uses the single-point reduction: the mode is
    // accepted so that callers can hand every drawing their trace mode.
    int DrawFilled(TCanvas* canvas, int last, int mode = ModeFull);

    // The reductions into `reduced`, without drawing; they return the last
    // reduced index (-1 for an empty trace).
    //
    // Consecutive points with the same x form one column. Single: one point
    // per column, at the column's x and its smallest y. MinMax: a column of
    // one point stays one point; a longer column becomes two, its smallest y
    // first and its largest second, so that the polyline strokes the column
    // downwards and then joins the next column's upper end.
    int ReducePeak(int last);
    int ReduceMinMax(int last);

private:
    // The last index actually usable: a trace never reaches past its capacity.
    int Clamp(int last) const;
};
