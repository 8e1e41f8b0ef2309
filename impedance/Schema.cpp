#include "impedance/Schema.h"

#include <cmath>
#include <string>

#include "vcl/Color.h"
#include "vcl/Math.h"
#include "win/Dialogs.h"

TCircuito* Circuito = nullptr;

namespace {

constexpr int kDesignWidth = 792;
constexpr int kDesignHeight = 587;

// Design coordinates to the surface.
class Sheet {
public:
    Sheet(TCanvas& canvas, int width, int height)
        : c(canvas), sx(static_cast<double>(width) / kDesignWidth), sy(static_cast<double>(height) / kDesignHeight)
    {
    }
    int X(int x) const { return static_cast<int>(std::lround(x * sx)); }
    int Y(int y) const { return static_cast<int>(std::lround(y * sy)); }

    void Wire(std::initializer_list<TPoint> points)
    {
        const TPoint* p = points.begin();
        c.MoveTo(X(p->x), Y(p->y));
        for (++p; p != points.end(); ++p)
            c.LineTo(X(p->x), Y(p->y));
        // The end point of a line is not painted: add it.
        const TPoint last = *(points.end() - 1);
        c.LineTo(X(last.x) + 1, Y(last.y));
    }
    void Box(int x1, int y1, int x2, int y2)
    {
        c.Brush()->SetStyle(bsClear);
        c.Rectangle(X(x1), Y(y1), X(x2) + 1, Y(y2) + 1);
    }
    void Dot(int x, int y)
    {
        c.Brush()->SetStyle(bsSolid);
        c.Brush()->SetColor(clBlack);
        c.Ellipse(X(x) - 3, Y(y) - 3, X(x) + 4, Y(y) + 4);
    }
    void Text(int x, int y, const String& text, bool centred = false, bool bold = false)
    {
        c.Brush()->SetStyle(bsClear);
        TFontStyles style;
        if (bold)
            style << fsBold;
        c.Font()->SetStyle(style);
        const int w = centred ? c.TextWidth(text) / 2 : 0;
        c.TextOut(X(x) - w, Y(y), text);
    }
    // A resistor body between two terminals on one axis.
    void HorizontalResistor(int x1, int x2, int y)
    {
        Wire({{x1, y}, {x1 + 20, y}});
        Box(x1 + 20, y - 10, x2 - 20, y + 10);
        Wire({{x2 - 20, y}, {x2, y}});
    }
    void VerticalResistor(int x, int y1, int y2)
    {
        Wire({{x, y1}, {x, y1 + 15}});
        Box(x - 10, y1 + 15, x + 10, y2 - 15);
        Wire({{x, y2 - 15}, {x, y2}});
    }
    void Ground(int x, int y)
    {
        Wire({{x - 15, y}, {x + 15, y}});
        Wire({{x - 9, y + 5}, {x + 9, y + 5}});
        Wire({{x - 3, y + 10}, {x + 3, y + 10}});
    }
    // A voltage follower pointing right: inverting input at top + 25, the
    // non-inverting one at top + 55, output at the tip; returns the tip.
    TPoint Follower(int left, int top)
    {
        const TPoint corners[] = {{X(left), Y(top)}, {X(left + 80), Y(top + 40)}, {X(left), Y(top + 80)}};
        c.Brush()->SetStyle(bsClear);
        c.Polygon(corners, 3);
        Text(left + 6, top + 17, "-");
        Text(left + 5, top + 47, "+");
        Text(left + 22, top + 33, "LM358");
        return {left + 80, top + 40};
    }

    // The follower whose triangle starts at `top`, its feedback and the
    // input box it feeds.
    void BufferedInput(int top, const char* input)
    {
        const TPoint tip = Follower(560, top);
        Wire({{tip.x, tip.y}, {700, tip.y}});
        Dot(660, tip.y);
        Wire({{660, tip.y}, {660, top - 20}, {545, top - 20}, {545, top + 25}, {560, top + 25}});
        Box(700, tip.y - 25, 785, tip.y + 25);
        Text(742, tip.y - 20, input, true);
        Text(742, tip.y + 2, "input", true);
    }

    TCanvas& c;

private:
    double sx;
    double sy;
};

}  // namespace

void DrawSchematic(TCanvas& canvas, int width, int height)
{
    canvas.Brush()->SetStyle(bsSolid);
    canvas.Brush()->SetColor(clWhite);
    canvas.FillRect(TRect{0, 0, width, height});
    canvas.Pen()->SetColor(clBlack);
    canvas.Pen()->SetStyle(psSolid);
    canvas.Pen()->SetWidth(1);
    canvas.Font()->SetName("Arial");
    canvas.Font()->SetSize(9);
    canvas.Font()->SetColor(clBlack);
    canvas.Font()->SetOrientation(0);

    Sheet s(canvas, width, height);
    s.Text(396, 12, "Example of a test circuit for the impedance meter", true, true);

    // The sound card's line output.
    s.Box(20, 90, 140, 150);
    s.Text(80, 100, "Sound card", true, true);
    s.Text(80, 122, "line output", true);
    s.Wire({{140, 120}, {240, 120}});
    s.Dot(240, 120);

    // Its 10 kohm load to ground.
    s.VerticalResistor(240, 120, 250);
    s.Text(196, 178, "10 kΩ");
    s.Ground(240, 250);

    // Rm, with Vm across it, to the junction with the part.
    s.HorizontalResistor(240, 460, 120);
    s.Text(350, 92, "Rm", true, true);
    s.Wire({{270, 145}, {430, 145}});
    s.Wire({{270, 145}, {278, 141}});
    s.Wire({{270, 145}, {278, 149}});
    s.Wire({{430, 145}, {422, 141}});
    s.Wire({{430, 145}, {422, 149}});
    s.Text(350, 150, "Vm", true);
    s.Dot(460, 120);

    // Zx = Rx + jX to ground.
    s.VerticalResistor(460, 120, 220);
    s.Text(420, 162, "Rx");
    s.Box(450, 235, 470, 295);
    for (int y = 240; y < 295; y += 10)
        s.Wire({{451, y + 8}, {469, y}});
    s.Wire({{460, 220}, {460, 235}});
    s.Wire({{460, 295}, {460, 330}});
    s.Text(422, 258, "jX");
    canvas.Pen()->SetStyle(psDash);
    s.Box(410, 150, 485, 310);
    canvas.Pen()->SetStyle(psSolid);
    s.Text(300, 222, "Zx = Rx + jX", false, true);
    s.Ground(460, 330);

    // One follower per input: the line-output node into the right line
    // input, the junction of Rm and Zx into the left one.
    s.Wire({{240, 120}, {240, 50}, {520, 50}, {520, 425}, {560, 425}});
    s.BufferedInput(370, "Right line");
    s.Wire({{460, 120}, {500, 120}, {500, 525}, {560, 525}});
    s.BufferedInput(470, "Left line");

    s.Text(20, 400, "Right input: the source voltage", false);
    s.Text(20, 420, "Left input: the voltage across Zx", false);
    s.Text(20, 440, "Followers supplied from a single", false);
    s.Text(20, 460, "supply with a mid-rail reference", false);
}

TCircuito::TCircuito(TComponent* owner) : TCircuitoLayout(owner)
{
}

void TCircuito::Image1Paint(TObject* /*Sender*/)
{
    DrawSchematic(*Image1->Canvas(), Image1->Width(), Image1->Height());
}

void TCircuito::Print1Click(TObject* /*Sender*/)
{
    ShowMessage("Not yet implemented");
}

void TCircuito::Close1Click(TObject* /*Sender*/)
{
    Close();
}

void ShowSchematic(bool show, TComponent* owner, const std::function<void()>& uncheck)
{
    if (!show) {
        if (Circuito)
            Circuito->Close();
        return;
    }
    // The close clears Circuito at once, clears the box and frees the window
    // from the event queue, after the close has returned.
    ShowOnDemand<TCircuito>(Circuito, owner, {}, [uncheck](TCircuito&) {
        if (uncheck)
            uncheck();
    });
}
