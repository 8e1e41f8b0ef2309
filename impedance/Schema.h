#pragma once
// The schematic window: a drawing of an example test circuit for the
// impedance meter. The sound card's line output, loaded by 10 kohm, drives
// the reference resistor Rm in series with the part Zx = Rx + jX to ground;
// one voltage follower buffers the line-output node into the right line
// input, a second one the junction of Rm and Zx into the left line input.
#include <functional>

#include "forms/CircuitoLayout.h"
#include "vcl/Graphics.h"

// Draws the circuit on a width x height surface (designed at 792 x 587 and
// stretched to the surface).
void DrawSchematic(TCanvas& canvas, int width, int height);

class TCircuito : public TCircuitoLayout {
public:
    explicit TCircuito(TComponent* owner);

protected:
    void Image1Paint(TObject* Sender) override;
    void Print1Click(TObject* Sender) override;
    void Close1Click(TObject* Sender) override;
};

extern TCircuito* Circuito;

// The settings window's "Sch." box: ticked, a fresh window owned by `owner`
// (or the open one, focused); cleared, the open window closes. Closing the
// window any way clears Circuito, then runs `uncheck` (so the box's handler
// finds no window to close), and releases the window once its close has
// completed.
void ShowSchematic(bool show, TComponent* owner, const std::function<void()>& uncheck);
