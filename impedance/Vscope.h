#pragma once
// The vector window: the impedance of the part as a vector in the complex
// plane (R to the right, X upwards) inside a circle of full scale, with the
// phase as a small arc and the values as labels.
//
// The meter feeds it through Draw once per evaluated block while its "Vect"
// box is ticked. The picture is drawn from the last call's values, at the
// call and again whenever the system repaints the panel.
#include "forms/VectLayout.h"
#include "vcl/Graphics.h"

// One call's values: |Z|, R and X in display units, the phase in degrees.
struct VectorReading {
    extended Z = 0.0L;
    extended R = 0.0L;
    extended X = 0.0L;
    extended Phase = 0.0L;
    extended FullScale = 0.0L;
    extended UnitFactor = 1.0L;  // does not enter the drawing
    String UnitText;
    int Decimals = 0;
    bool Valid = false;
};

// What the picture depends on besides the reading.
struct VectorOptions {
    bool Values = true;     // labels, phase readout and angle arc
    bool XY = true;         // dotted R and X projections
    bool AutoScale = true;  // full scale = |Z|
    TColor ZrlcColor = clLime;
    int PenWidth = 0;
};

// Paints the whole picture on a W x H surface and returns the phase
// readout's text. A full scale of 0 or less, non-finite values or a tip
// outside the circle's margin give "- Not available -".
String DrawVectorPicture(TCanvas& canvas, int width, int height, const VectorReading& reading,
                         const VectorOptions& options);

class TVect : public TVectLayout {
public:
    explicit TVect(TComponent* owner);

    void Draw(extended z, extended r, extended x, extended phase, extended fullScale, extended unitFactor,
              const String& unitText, int decimals, bool valid);
    // Pen width of every line (0 draws one pixel wide).
    void SetPenWidth(int width);
    // The impedance meter's display colour: the vector and the arc.
    void SetZrlcColor(TColor color);

    const VectorReading& LastReading() const { return FReading; }
    TColor BackgroundColor = clBlack;

protected:
    void FormShow(TObject* Sender) override;
    void PBPaint(TObject* Sender) override;
    void ValuesClick(TObject* Sender) override;

private:
    void Render();
    VectorReading FReading;
    bool FHasReading = false;
    int FPenWidth = 0;
    TColor FZrlcColor = clLime;
};

extern TVect* Vect;
