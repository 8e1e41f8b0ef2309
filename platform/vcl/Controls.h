#pragma once
// Controls: every control owns one Qt widget, created by its constructor.
// The owner (TComponent) deletes the control; the parent (TWinControl)
// places its widget. Qt's input events reach the On* handlers through one
// event filter per widget, and every handler runs through DispatchEvent so
// that an exception ends in the exception box instead of inside Qt.
#include <exception>
#include <functional>
#include <utility>
#include <vector>

#include "vcl/Classes.h"
#include "vcl/Color.h"

class QWidget;
class QEvent;
class QObject;
class TWinControl;
class TBitmap;
class TPopupMenu;
class TForm;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

using TAnchors = unsigned;
constexpr TAnchors akLeft = 1, akTop = 2, akRight = 4, akBottom = 8;

// Results of a modal form (and the ModalResult of its buttons).
using TModalResult = int;
constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6,
                       mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10, mrClose = 11;

using TCursor = int;
constexpr TCursor crDefault = 0, crArrow = -2, crCross = -3, crIBeam = -4, crSizeNS = -7, crSizeWE = -9,
                  crHourGlass = -11, crDrag = -12, crNo = -18, crHandPoint = -21, crSizeAll = -22;

// Shows an exception that escaped an event handler (the application's
// exception box). e is null for exceptions that are not std::exception.
void ReportHandlerException(const std::exception* e);

// Runs an event handler when one is assigned. The handler is copied first:
// it may delete the control that holds it.
template <class Handler, class... Args>
void DispatchEvent(const Handler& handler, Args&&... args)
{
    if (!handler)
        return;
    try {
        Handler call = handler;
        call(std::forward<Args>(args)...);
    } catch (const std::exception& e) {
        ReportHandlerException(&e);
    } catch (...) {
        ReportHandlerException(nullptr);
    }
}

class TControl : public TComponent {
public:
    ~TControl() override;

    // The widget behind the control (platform code only).
    QWidget* Widget() const { return FWidget; }
    // The control that owns a widget, or null.
    static TControl* FromWidget(const QWidget* widget);

    TWinControl* Parent() const { return FParent; }
    virtual void SetParent(TWinControl* parent);
    // The form the control sits on (the control itself for a form), or null.
    TForm* ParentForm() const;

    // For a form these are the outer window bounds, frame included.
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
    void SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
    void SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
    void SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }
    virtual void SetBounds(int left, int top, int width, int height);
    virtual int ClientWidth() const;
    virtual int ClientHeight() const;
    virtual void SetClientWidth(int width);
    virtual void SetClientHeight(int height);

    // Visible is the control's own flag; Showing says whether it is on screen.
    bool Visible() const { return FVisible; }
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Showing() const;

    bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool enabled);

    // Caption and Text are one property of the control, as in the class
    // library; edit fields give Text its own meaning.
    String Caption() const { return GetText(); }
    void SetCaption(const String& caption) { SetTextValue(caption); }
    String Text() const { return GetText(); }
    void SetText(const String& text) { SetTextValue(text); }

    const String& Hint() const { return FHint; }
    void SetHint(const String& hint);
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool show);

    TColor Color() const { return FColor; }
    virtual void SetColor(TColor color);
    TColor FontColor() const { return FFontColor; }
    virtual void SetFontColor(TColor color);
    int FontSize() const;
    void SetFontSize(int points);
    bool FontBold() const;
    void SetFontBold(bool bold);
    String FontName() const;
    void SetFontName(const String& name);

    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign align);
    TAnchors Anchors() const { return FAnchors; }
    void SetAnchors(TAnchors anchors) { FAnchors = anchors; }
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor cursor);
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* menu) { FPopupMenu = menu; }

    void Invalidate();
    void Repaint();
    void Refresh() { Repaint(); }
    void Update();
    void BringToFront();
    void SendToBack();

    // Runs OnClick as a click by the user would.
    virtual void Click();
    // Renders the control and its children from their own drawing into the
    // bitmap, sized to the control: what the control shows, whatever covers
    // it on the screen.
    void PaintTo(TBitmap& bitmap) const;

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnResize;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

    // Routes one Qt event of the widget; true when the event is used up.
    // Called by the control's event filter.
    virtual bool WidgetEvent(QEvent* event);

protected:
    // widget: the control's own widget, taken over by the control.
    TControl(TComponent* owner, QWidget* widget);

    virtual String GetText() const { return FText; }
    virtual void SetTextValue(const String& text);
    // Shows or hides the widget according to Visible and the parent.
    virtual void ApplyVisible();
    // The size changed (by code or by the user): realign, run OnResize.
    virtual void SizeChanged();
    // True when the widget reports clicks itself (buttons); the others get
    // OnClick from a left press and release inside the control.
    bool FNativeClick = false;
    TColor FColor = clBtnFace;
    // The colour role the control's Color paints (background by default).
    virtual void ApplyColor();
    virtual void ApplyFontColor();
    // Stops routing Qt events and signals into this control; the first step
    // of every destructor that has widgets to tear down.
    void DetachEvents();
    // The receiver for this control's signal connections: deleted by
    // DetachEvents, so no signal reaches a control being destroyed.
    QObject* Context() const;
    void RunKeyDown(WORD& key, TShiftState shift) { DispatchEvent(OnKeyDown, this, key, shift); }
    void RunKeyPress(char& key) { DispatchEvent(OnKeyPress, this, key); }
    friend class TWinControl;
    friend class TForm;

private:
    bool HandleKey(QEvent* event);
    bool HandleMouse(QEvent* event);

    QWidget* FWidget = nullptr;
    QObject* FFilter = nullptr;
    bool FKeyReentry = false;
    TWinControl* FParent = nullptr;
    String FText;
    String FHint;
    bool FShowHint = true;
    bool FVisible = true;
    bool FEnabled = true;
    bool FPressed = false;
    TColor FFontColor = clWindowText;
    TAlign FAlign = alNone;
    TAnchors FAnchors = akLeft | akTop;
    TCursor FCursor = crDefault;
    TPopupMenu* FPopupMenu = nullptr;
    int FLastWidth = 0;
    int FLastHeight = 0;
};

// A control that holds other controls. Deleting it deletes the controls it
// still holds.
class TWinControl : public TControl {
public:
    ~TWinControl() override;

    int ControlCount() const { return int(FControls.size()); }
    TControl* Controls(int index) const { return FControls.at(size_t(index)); }
    // The widget that child widgets are placed in.
    virtual QWidget* ClientWidget() const { return Widget(); }

    void SetFocus();
    bool Focused() const;
    bool CanFocus() const;
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool stop);

    // Places the aligned children (top, bottom, left, right, then client).
    void Realign();

protected:
    TWinControl(TComponent* owner, QWidget* widget);
    void SizeChanged() override;
    virtual void ControlAdded(TControl*) {}
    virtual void ControlRemoved(TControl*) {}

private:
    friend class TControl;
    void AddControl(TControl* control);
    void RemoveControl(TControl* control);
    void MoveAnchored(int dx, int dy);
    std::vector<TControl*> FControls;
    bool FAligning = false;
    bool FTabStop = true;
    int FAnchorWidth = 0;
    int FAnchorHeight = 0;
};

// A control without children or keyboard focus (labels, paint boxes...).
class TGraphicControl : public TControl {
protected:
    TGraphicControl(TComponent* owner, QWidget* widget) : TControl(owner, widget) {}
};
