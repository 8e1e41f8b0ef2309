#pragma once
// Track bars, up-downs, progress bars, page controls and tool bars.
#include <algorithm>
#include <functional>
#include <vector>

#include "vcl/Controls.h"

enum TTrackBarOrientation { trHorizontal, trVertical };
// tsAuto marks every Frequency positions; tsManual marks the ends and the
// positions given by SetTick, for scales that are not evenly divided.
enum TTickStyle { tsNone, tsAuto, tsManual };

// Position stays within [Min, Max]; setting it from code runs OnChange only
// when it changes (also when a new range moves it). A Max below Min, or a
// Min above Max, is refused: the range stays as it was.
class TTrackBar : public TWinControl {
public:
    explicit TTrackBar(TComponent* owner);
    int Min() const { return FMin; }
    void SetMin(int value);
    int Max() const { return FMax; }
    void SetMax(int value);
    int Position() const { return FPosition; }
    void SetPosition(int value);
    TTrackBarOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TTrackBarOrientation orientation);
    int Frequency() const { return FFrequency; }
    void SetFrequency(int ticks);
    int PageSize() const { return FPageSize; }
    void SetPageSize(int size);
    int LineSize() const { return FLineSize; }
    void SetLineSize(int size);
    TTickStyle TickStyle() const { return FTickStyle; }
    void SetTickStyle(TTickStyle style);
    // A mark at this position (with tsManual); positions outside the range
    // are not drawn.
    void SetTick(int value);
    void ClearTicks();
    const std::vector<int>& Ticks() const { return FTicks; }
    // The column, in the bar's own pixels, where the middle of the thumb
    // stands at this position (and where a mark for it is drawn); a scale
    // drawn beside the bar lines up with its marks through it.
    int PositionPixel(int value) const;
    TNotifyEvent OnChange;

private:
    void SetParams(int position, int min, int max);
    void ShowTickStyle();
    int FMin = 0, FMax = 10, FPosition = 0;
    int FFrequency = 1, FPageSize = 2, FLineSize = 1;
    TTrackBarOrientation FOrientation = trHorizontal;
    TTickStyle FTickStyle = tsAuto;
    std::vector<int> FTicks;
};

// Fixed underlying type: handlers are also called with other values (2 asks
// for a refresh without a step), which must stay representable.
enum TUDBtnType : int { btNext, btPrev };
enum TUDOrientation { udVertical, udHorizontal };
using TUDClickEvent = std::function<void(TObject* sender, TUDBtnType button)>;

// Two arrow buttons that step Position. Setting Position from code runs no
// handler; a click steps it (wrapping when Wrap is set) and runs OnClick.
// An associated control shows the position as its text.
class TUpDown : public TWinControl {
public:
    explicit TUpDown(TComponent* owner);
    int Min() const { return FMin; }
    void SetMin(int value);
    int Max() const { return FMax; }
    void SetMax(int value);
    int Position() const { return FPosition; }
    void SetPosition(int value);
    int Increment() const { return FIncrement; }
    void SetIncrement(int value) { FIncrement = value; }
    bool Wrap() const { return FWrap; }
    void SetWrap(bool wrap) { FWrap = wrap; }
    TControl* Associate() const { return FAssociate; }
    void SetAssociate(TControl* control);
    void SetOrientation(TUDOrientation orientation);
    // A step as the arrow buttons make it.
    void Step(TUDBtnType button);
    TUDClickEvent OnClick;
    bool WidgetEvent(QEvent* event) override;

private:
    void ShowPosition();
    void Arrange();
    int FMin = 0, FMax = 100, FPosition = 0, FIncrement = 1;
    bool FWrap = false;
    TControl* FAssociate = nullptr;
    TUDOrientation FOrientation = udVertical;
};

enum TProgressBarOrientation { pbHorizontal, pbVertical };

class TProgressBar : public TWinControl {
public:
    explicit TProgressBar(TComponent* owner);
    int Min() const { return FMin; }
    void SetMin(int value);
    int Max() const { return FMax; }
    void SetMax(int value);
    int Position() const { return FPosition; }
    void SetPosition(int value);
    // Takes the value as the position without painting it yet: the bar
    // shows it at the next SetPosition. For readings taken more often than
    // they are worth showing.
    void HoldPosition(int value) { FPosition = std::clamp(value, FMin, std::max(FMin, FMax)); }
    void SetOrientation(TProgressBarOrientation orientation);
    void SetStep(int step) { FStep = step; }
    void StepIt() { SetPosition(FPosition + FStep); }
    void StepBy(int delta) { SetPosition(FPosition + delta); }

private:
    void Apply();
    int FMin = 0, FMax = 100, FPosition = 0, FStep = 10;
};

class TPageControl;

// One page of a page control; SetPageControl puts it there. OnShow and OnHide
// run when it becomes or stops being the active page.
class TTabSheet : public TWinControl {
public:
    explicit TTabSheet(TComponent* owner);
    TPageControl* PageControl() const;
    void SetPageControl(TPageControl* control);
    int PageIndex() const;
    bool TabVisible() const { return FTabVisible; }
    void SetTabVisible(bool visible);
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;

protected:
    String GetText() const override { return FCaption; }
    void SetTextValue(const String& text) override;
    void ApplyVisible() override {}

private:
    String FCaption;
    bool FTabVisible = true;
};

// Setting the active page from code runs no OnChange; a tab chosen by the
// user runs OnChange.
class TPageControl : public TWinControl {
public:
    explicit TPageControl(TComponent* owner);
    ~TPageControl() override;
    int PageCount() const;
    TTabSheet* Pages(int index) const;
    TTabSheet* ActivePage() const;
    void SetActivePage(TTabSheet* page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int index);
    int TabIndex() const { return ActivePageIndex(); }
    void SetTabIndex(int index) { SetActivePageIndex(index); }
    TNotifyEvent OnChange;

protected:
    void ControlAdded(TControl* control) override;
    void ControlRemoved(TControl* control) override;

private:
    friend class TTabSheet;
    void PageSwitched(bool byUser);
    TTabSheet* FShown = nullptr;
};

enum TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };

// Lays its buttons out left to right in the order they were added.
class TToolBar : public TWinControl {
public:
    explicit TToolBar(TComponent* owner);
    int ButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int width) { FButtonWidth = width; Arrange(); }
    int ButtonHeight() const { return FButtonHeight; }
    void SetButtonHeight(int height) { FButtonHeight = height; Arrange(); }
    void Arrange();

protected:
    void ControlAdded(TControl*) override { Arrange(); }
    void ControlRemoved(TControl*) override { Arrange(); }

private:
    int FButtonWidth = 23, FButtonHeight = 22;
};

class TToolButton : public TGraphicControl {
public:
    explicit TToolButton(TComponent* owner);
    TToolButtonStyle Style() const { return FStyle; }
    void SetStyle(TToolButtonStyle style);
    // Setting Down from code runs no handler.
    bool Down() const { return FDown; }
    void SetDown(bool down);
    void SetImageIndex(int index) { FImageIndex = index; }
    int ImageIndex() const { return FImageIndex; }

protected:
    String GetText() const override;
    void SetTextValue(const String& text) override;

private:
    TToolButtonStyle FStyle = tbsButton;
    bool FDown = false;
    int FImageIndex = -1;
};
