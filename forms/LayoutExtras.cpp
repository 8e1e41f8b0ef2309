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

TToolStripFlow::TToolStripFlow(TPanel* strip, int rowHeight)
    : FStrip(strip), FRowHeight(rowHeight), FDesignedHeight(strip->Height())
{
}

void TToolStripFlow::NewRow()
{
    FRowStarts = true;
}

void TToolStripFlow::AddGroup(std::initializer_list<TControl*> controls)
{
    Group g;
    g.startsRow = FRowStarts;
    FRowStarts = false;
    for (TControl* c : controls) {
        const bool first = g.places.empty();
        g.places.push_back({c, c->Left(), c->Top()});
        g.left = first ? c->Left() : std::min(g.left, c->Left());
        g.right = first ? c->Left() + c->Width() : std::max(g.right, c->Left() + c->Width());
    }
    if (!g.places.empty())
        FGroups.push_back(g);
}

void TToolStripFlow::Arrange()
{
    // The strip's new height resizes it again.
    if (FArranging || FGroups.empty())
        return;
    FArranging = true;
    const int margin = FGroups.front().left;
    const int width = FStrip->ClientWidth();
    // row: the rows added by wrapping so far, which every later group of
    // this and the designed rows below moves down by.
    int shift = 0, row = 0;
    bool rowStarted = false;
    for (const Group& g : FGroups) {
        if (g.startsRow) {
            shift = 0;
            rowStarted = false;
        }
        // A hidden group takes no room: it starts no row of its own (its
        // controls keep their place in the flow for when it shows, which
        // arranges the strip again).
        const bool shown = std::any_of(g.places.begin(), g.places.end(),
                                       [](const Place& p) { return p.control->Visible(); });
        if (shown && rowStarted && g.right + shift > width - margin) {
            shift = margin - g.left;
            ++row;
        }
        rowStarted = rowStarted || shown;
        for (const Place& p : g.places) {
            p.control->SetLeft(p.left + shift);
            p.control->SetTop(p.top + row * FRowHeight);
        }
    }
    const int height = FDesignedHeight + row * FRowHeight;
    if (FStrip->Height() != height)
        FStrip->SetHeight(height);
    FArranging = false;
}
