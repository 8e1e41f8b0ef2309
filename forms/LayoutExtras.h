#pragma once
// Small components that window layouts need and the control library does
// not offer yet: a spin edit and a tool strip that wraps. (Charts are vcl/Chart.h; the colour and font
// choosers are in vcl/Dialogs.h.)
#include "vcl/Chart.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Graphics.h"
#include "vcl/StdCtrls.h"

#include <initializer_list>
#include <vector>

// An edit that holds an integer within [MinValue, MaxValue]. Its text is the
// value; OnChange runs as for any edit.
class TSpinEdit : public TEdit {
public:
    explicit TSpinEdit(TComponent* owner) : TEdit(owner) {}
    int MinValue() const { return FMinValue; }
    void SetMinValue(int value) { FMinValue = value; }
    int MaxValue() const { return FMaxValue; }
    void SetMaxValue(int value) { FMaxValue = value; }
    // The text read as an integer and clamped to the range; MinValue when the
    // text is no integer.
    int Value() const;
    void SetValue(int value);

private:
    int FMinValue = 0;
    int FMaxValue = 100;
};

// A tool strip's controls in groups, in order. While the strip is wide
// enough every control keeps its designed place; in a narrower strip the
// groups that would reach past its right edge move, group by group, to
// further rows of RowHeight pixels, and the strip grows to hold the rows.
// Nothing of the strip is then cut off by a narrow window. A strip designed
// in several rows names where each further row starts (NewRow): a row's
// groups wrap within it, and the rows below move down by what it grew.
class TToolStripFlow {
public:
    TToolStripFlow(TPanel* strip, int rowHeight);
    // Controls that move together; their designed places are taken now.
    void AddGroup(std::initializer_list<TControl*> controls);
    // The groups added from now on form the next designed row.
    void NewRow();
    // Places the groups for the strip's present width.
    void Arrange();

private:
    struct Place {
        TControl* control;
        int left, top;
    };
    struct Group {
        std::vector<Place> places;
        int left = 0, right = 0;
        bool startsRow = false;
    };
    TPanel* FStrip;
    int FRowHeight;
    int FDesignedHeight;
    bool FRowStarts = false;
    std::vector<Group> FGroups;
    bool FArranging = false;
};
