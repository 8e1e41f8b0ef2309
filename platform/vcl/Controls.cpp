/*
 * Ties each control to one Qt widget and turns that widget's events into the control's handlers.
 * An event filter passes events to WidgetEvent, which sorts them into mouse, key, size, focus and
 * context menu; a true result keeps the event from the widget. Handlers may delete the control
 * that runs them, so the mouse and key paths watch the widget through a QPointer. Size changes go
 * through SizeChanged, which moves anchored children, places aligned ones and lets the parent lay
 * itself out again. On destruction the events are detached first and the widget is deleted last.
 */
#include "vcl/Controls.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>
#include <map>

#include "vcl/ControlSupport.h"
#include "vcl/Fonts.h"
#include "vcl/Graphics.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/VirtualKeys.h"

using vcl_support::Q;
using vcl_support::S;

namespace {

// Name of the widget property that holds the pointer back to its control, written by the TControl
// constructor and read by FromWidget.
const char* const kControlProperty = "korvelleControl";

// Routes the events of one widget to its control.
class ControlEventFilter : public QObject {
public:
    // The filter is a child of the widget and does not own the control. It is also the receiver of
    // the controls' signal connections, by way of Context().
    ControlEventFilter(QWidget* widget, TControl* control) : QObject(widget), FControl(control) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // During destruction events go on to the widget alone, since the derived parts of the
        // control may already be gone.
        if (watched != parent() || FControl->Destroying())
            return false;
        return FControl->WidgetEvent(event);
    }

private:
    TControl* FControl;
};

TShiftState ShiftFrom(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton)
{
    TShiftState s;
    if (modifiers & Qt::ShiftModifier)
        s |= ssShift;
    if (modifiers & Qt::AltModifier)
        s |= ssAlt;
    if (modifiers & Qt::ControlModifier)
        s |= ssCtrl;
    if (buttons & Qt::LeftButton)
        s |= ssLeft;
    if (buttons & Qt::RightButton)
        s |= ssRight;
    if (buttons & Qt::MiddleButton)
        s |= ssMiddle;
    return s;
}

// Returns false and leaves out untouched for further buttons, such as back and forward;
// HandleMouse then passes the event on without running a handler.
bool ButtonFrom(Qt::MouseButton b, TMouseButton& out)
{
    switch (b) {
    case Qt::LeftButton: out = mbLeft; return true;
    case Qt::RightButton: out = mbRight; return true;
    case Qt::MiddleButton: out = mbMiddle; return true;
    default: return false;
    }
}

// Letters and digits map to their upper-case character codes, and function keys by distance:
// Key_F5 is VK_F1 + 4. The result 0 means no code, and HandleKey then runs no key-down or key-up
// handler of the control.
WORD VirtualKeyFrom(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return WORD('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return WORD('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return WORD(VK_F1 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Plus: return VK_ADD;
    case Qt::Key_Minus: return VK_SUBTRACT;
    default: return 0;
    }
}

// The character a key press types, as the key-press handlers see it
// (Enter is 13, Escape 27, Backspace 8), or 0 for keys that type nothing.
char CharFrom(const QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Backspace: return 8;
    default: break;
    }
    const QString t = e->text();
    // Only a single printable ASCII character counts. Ctrl combinations that give control codes,
    // and letters such as é, return 0: they reach the widget without any key-press handler seeing
    // them.
    if (t.size() == 1 && t[0].unicode() >= 32 && t[0].unicode() < 127)
        return char(t[0].unicode());
    return 0;
}

int QtKeyForChar(char c)
{
    switch (c) {
    case 13: return Qt::Key_Return;
    case 27: return Qt::Key_Escape;
    case 8: return Qt::Key_Backspace;
    default: break;
    }
    // Qt numbers letter keys by their capitals, so 'a' and 'A' share one key; the text of the
    // event carries the case.
    if (c >= 'a' && c <= 'z')
        return Qt::Key_A + (c - 'a');
    // Qt's codes for digits and ASCII punctuation equal the character codes. The cast keeps a char
    // with the high bit set from turning into a negative key.
    return static_cast<unsigned char>(c);
}

// A key event that Qt hands from a child up to its parents must reach the
// handlers once: remember the last one handled and the widget that took it.
const QEvent* gLastKeyEvent = nullptr;
// Clears itself when the widget is deleted, and AlreadyHandled then answers false.
QPointer<QWidget> gLastKeyWidget;

// The address alone is not enough, as a later event can be built at the same place. So the widget
// must also be an ancestor of the one that took the key, which is the way Qt hands an unused key
// up.
bool AlreadyHandled(const QEvent* event, const QWidget* widget)
{
    if (event != gLastKeyEvent || !gLastKeyWidget)
        return false;
    return widget != gLastKeyWidget && widget->isAncestorOf(gLastKeyWidget);
}

// A field in which a typed key changes a value.
bool TakesTyping(const QWidget* w)
{
    if (const auto* e = qobject_cast<const QLineEdit*>(w))
        return !e->isReadOnly();
    if (const auto* s = qobject_cast<const QAbstractSpinBox*>(w))
        return !s->isReadOnly();
    if (const auto* c = qobject_cast<const QComboBox*>(w))
        return c->isEditable();
    if (const auto* p = qobject_cast<const QPlainTextEdit*>(w))
        return !p->isReadOnly();
    if (const auto* t = qobject_cast<const QTextEdit*>(w))
        return !t->isReadOnly();
    return false;
}

// The field of each window the person last pressed a key in.
std::map<const QWidget*, QPointer<QWidget>>& TypedFields()
{
    static std::map<const QWidget*, QPointer<QWidget>> fields;
    return fields;
}

void NoteTyping(QWidget* field)
{
    auto& fields = TypedFields();
    // Drops entries whose field has been deleted. A closed window takes its fields with it, so its
    // key does not stay in the map either.
    std::erase_if(fields, [](const auto& entry) { return entry.second.isNull(); });
    fields[field->window()] = field;
}

// Qt hands the focus of a widget being disabled (or holding the focus
// widget) to the next one of the window's tab chain. A person who clicked
// "Apply" and had the value refused then typed the corrected value into the
// next field, a value of another row, unseen. The focus goes instead to the
// field the person last typed in, in that window, when it can still take
// it; else the window itself keeps it, where keys change nothing (Tab then
// goes into the chain as usual). Called before the widget is disabled.
void KeepFocusOffOtherFields(QWidget* leaving)
{
    if (leaving->isWindow())
        return;
    QWidget* window = leaving->window();
    QWidget* focus = window->focusWidget();
    // Nothing to do unless the focus is on the widget being disabled or somewhere inside it.
    if (focus == nullptr || (focus != leaving && !leaving->isAncestorOf(focus)))
        return;
    // Example: a value is typed into an edit, then a button is clicked that disables itself. The
    // button holds the focus, the edit is the field remembered for this window, and the focus
    // returns to it.
    const auto typed = TypedFields().find(window);
    QWidget* back = typed != TypedFields().end() ? typed->second.data() : nullptr;
    // The field may have moved to another window, lie inside the part being disabled, or be
    // disabled or hidden itself; in those cases the window takes the focus.
    const bool canTake = back != nullptr && back->window() == window && back != leaving &&
                         !leaving->isAncestorOf(back) && back->isEnabled() && back->isVisible();
    (canTake ? back : window)->setFocus(Qt::OtherFocusReason);
}

Qt::CursorShape ShapeOf(TCursor c)
{
    switch (c) {
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crHourGlass: return Qt::WaitCursor;
    case crDrag: return Qt::DragMoveCursor;
    case crNo: return Qt::ForbiddenCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}

}  // namespace

// --- TControl ----------------------------------------------------------------

TControl::TControl(TComponent* owner, QWidget* widget) : TComponent(owner), FWidget(widget)
{
    // The widget passed in belongs to the control from here on. It starts hidden, because a widget
    // without a parent would open as a window of its own; SetParent shows it later.
    vcl_fonts::UseDefaultApplicationFont();
    // Stored as a TControl pointer turned into void*, so it must be read back as exactly that
    // type, as FromWidget does.
    FWidget->setProperty(kControlProperty, QVariant::fromValue(static_cast<void*>(this)));
    // Without tracking, Qt reports mouse moves only while a button is held, and OnMouseMove would
    // miss the rest.
    FWidget->setMouseTracking(true);
    FFilter = new ControlEventFilter(FWidget, this);
    FWidget->installEventFilter(FFilter);
    FWidget->hide();
    // The starting point for telling a real size change from a repeated one.
    FLastWidth = FWidget->width();
    FLastHeight = FWidget->height();
}

TControl::~TControl()
{
    // The order matters. Events stop first, then the owned components go, then the parent lets go
    // of the control. The widget is deleted last, because the parent's ControlRemoved may still
    // look it up.
    DetachEvents();
    DestroyComponents();
    if (FParent)
        FParent->RemoveControl(this);
    FParent = nullptr;
    delete FWidget;
}

// Derived destructors call this while their own part still exists, and the base destructors call
// it again; the second delete meets a null pointer and does nothing. Deleting the filter also cuts
// the connections made with Context().
void TControl::DetachEvents()
{
    BeginDestroy();
    delete FFilter;
    FFilter = nullptr;
}

QObject* TControl::Context() const
{
    return FFilter;
}

TControl* TControl::FromWidget(const QWidget* widget)
{
    // Gives null for a null widget and for one that no control has marked.
    if (!widget)
        return nullptr;
    return static_cast<TControl*>(widget->property(kControlProperty).value<void*>());
}

// Leaves the old parent completely before joining the new one, so the old one can close the gap
// the control leaves. ControlAdded runs after the widget has moved and before it is shown. A null
// parent only detaches and hides the control.
void TControl::SetParent(TWinControl* parent)
{
    if (parent == FParent)
        return;
    if (FParent) {
        TWinControl* old = FParent;
        old->RemoveControl(this);
        if (FAlign != alNone)
            old->Realign();
    }
    FParent = parent;
    // QWidget::setParent moves the widget to the corner of its new parent and hides it. So the
    // geometry is saved and put back, and ApplyVisible is called again below.
    const QRect g = FWidget->geometry();
    FWidget->setParent(parent ? parent->ClientWidget() : nullptr);
    FWidget->setGeometry(g);
    if (parent)
        parent->AddControl(this);
    ApplyVisible();
    if (parent && FAlign != alNone)
        parent->Realign();
}

TForm* TControl::ParentForm() const
{
    // The search starts at the control itself, so a form finds itself; HandleKey relies on this
    // when it checks for form != this.
    const TControl* c = this;
    while (c) {
        if (auto* f = dynamic_cast<TForm*>(const_cast<TControl*>(c)))
            return f;
        c = c->FParent;
    }
    return nullptr;
}

int TControl::Left() const
{
    if (const auto* form = dynamic_cast<const TForm*>(this))
        return form->OuterLeft();
    return FWidget->x();
}

int TControl::Top() const
{
    if (const auto* form = dynamic_cast<const TForm*>(this))
        return form->OuterTop();
    return FWidget->y();
}
// A form's size is its outer size, frame included, even while it is hidden
// or not yet framed: saved and restored sizes then agree.
int TControl::Width() const
{
    if (const auto* form = dynamic_cast<const TForm*>(this))
        return form->OuterWidth();
    return FWidget->isWindow() ? FWidget->frameGeometry().width() : FWidget->width();
}

int TControl::Height() const
{
    if (const auto* form = dynamic_cast<const TForm*>(this))
        return form->OuterHeight();
    return FWidget->isWindow() ? FWidget->frameGeometry().height() : FWidget->height();
}
int TControl::ClientWidth() const { return FWidget->width(); }
int TControl::ClientHeight() const { return FWidget->height(); }
void TControl::SetClientWidth(int width) { SetWidth(width); }
void TControl::SetClientHeight(int height) { SetHeight(height); }

// Negative sizes become 0. A visible widget gets its Resize event inside setGeometry, and that has
// already called SizeChanged and stored the sizes, so the test below fails and OnResize runs once.
// A hidden widget gets the event only when shown, so SizeChanged is called here and the late event
// finds nothing new.
void TControl::SetBounds(int left, int top, int width, int height)
{
    FWidget->setGeometry(left, top, std::max(0, width), std::max(0, height));
    if (FWidget->width() != FLastWidth || FWidget->height() != FLastHeight)
        SizeChanged();
}

void TControl::SizeChanged()
{
    // Stored before anything else, so a resize event that comes in during the steps below is not
    // taken for a new change.
    FLastWidth = FWidget->width();
    FLastHeight = FWidget->height();
    if (FParent && FAlign != alNone)
        FParent->Realign();
    DispatchEvent(OnResize, this);
}

void TControl::SetVisible(bool visible)
{
    // FVisible is what was asked for, while the widget is really visible only if its parents are.
    // An equal request is skipped only when the widget agrees or there is no parent; otherwise it
    // is applied again.
    if (visible == FVisible && (FWidget->isVisible() == visible || !FParent))
        return;
    FVisible = visible;
    ApplyVisible();
    // A hidden control takes no room in the layout, so its aligned siblings move up or make way.
    if (FParent && FAlign != alNone)
        FParent->Realign();
}

void TControl::ApplyVisible()
{
    // A control without a parent has nowhere to show; only forms are windows.
    if (!FParent) {
        FWidget->hide();
        return;
    }
    FWidget->setVisible(FVisible);
}

bool TControl::Showing() const
{
    return FWidget->isVisible();
}

void TControl::SetEnabled(bool enabled)
{
    FEnabled = enabled;
    // Must come before setEnabled, in which Qt would already pass the focus on.
    if (!enabled)
        KeepFocusOffOtherFields(FWidget);
    FWidget->setEnabled(enabled);
}

void TControl::SetTextValue(const String& text)
{
    FText = text;
    FWidget->update();
}

void TControl::SetHint(const String& hint)
{
    // Kept even while hints are off, so SetShowHint can bring it back by calling this method
    // again.
    FHint = hint;
    // Set only when it changes: a readout sets its hint at every block, and
    // each set sends the widget a change event.
    const QString tip = FShowHint ? Q(hint) : QString();
    if (FWidget->toolTip() != tip)
        FWidget->setToolTip(tip);
}

void TControl::SetShowHint(bool show)
{
    FShowHint = show;
    SetHint(FHint);
}

void TControl::SetColor(TColor color)
{
    FColor = color;
    ApplyColor();
}

void TControl::ApplyColor()
{
    QPalette p = FWidget->palette();
    p.setColor(QPalette::Window, vcl_support::ToQtColor(FColor));
    FWidget->setPalette(p);
    // A child widget does not paint its Window colour by itself; without this the new colour would
    // stay unseen on plain widgets.
    FWidget->setAutoFillBackground(true);
}

void TControl::SetFontColor(TColor color)
{
    FFontColor = color;
    ApplyFontColor();
}

void TControl::ApplyFontColor()
{
    QPalette p = FWidget->palette();
    const QColor c = vcl_support::ToQtColor(FFontColor);
    // Widgets take their text colour from different roles: labels from WindowText, edit fields
    // from Text and buttons from ButtonText. All three are set so that one method serves each
    // kind.
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    p.setColor(QPalette::ButtonText, c);
    FWidget->setPalette(p);
}

// Sizes are points at 96 pixels per inch, as on canvases: the widget's font
// holds the pixel size.
int TControl::FontSize() const
{
    const QFont f = FWidget->font();
    // Qt returns -1 as pixel size for a font that was set in points; the point size is then used
    // directly.
    return f.pixelSize() > 0 ? vcl_fonts::PixelsToPoints(f.pixelSize()) : f.pointSize();
}

void TControl::SetFontSize(int points)
{
    QFont f = FWidget->font();
    // Qt accepts only pixel sizes above 0, so sizes below 1 point count as 1.
    f.setPixelSize(vcl_fonts::PointsToPixels(std::max(1, points)));
    FWidget->setFont(f);
}

bool TControl::FontBold() const
{
    return FWidget->font().bold();
}

void TControl::SetFontBold(bool bold)
{
    QFont f = FWidget->font();
    f.setBold(bold);
    FWidget->setFont(f);
}

String TControl::FontName() const
{
    return S(FWidget->font().family());
}

void TControl::SetFontName(const String& name)
{
    QFont f = FWidget->font();
    // The family stored is the one ScreenFamily returns, and FontName reports that one, which need
    // not be the name passed in.
    f.setFamily(vcl_fonts::ScreenFamily(name));
    FWidget->setFont(f);
}

void TControl::SetAlign(TAlign align)
{
    if (align == FAlign)
        return;
    FAlign = align;
    // Also needed when going to alNone: the control stays where it is, but the others take over
    // the room it held.
    if (FParent)
        FParent->Realign();
}

void TControl::SetCursor(TCursor cursor)
{
    FCursor = cursor;
    // Unsetting differs from setting an arrow: the widget then shows the cursor of its parent.
    if (cursor == crDefault)
        FWidget->unsetCursor();
    else
        FWidget->setCursor(QCursor(ShapeOf(cursor)));
}

void TControl::Invalidate() { FWidget->update(); }
// Paints before it returns, while Invalidate and Update only ask for a paint that Qt may merge
// with others.
void TControl::Repaint() { FWidget->repaint(); }
void TControl::Update() { FWidget->update(); }
void TControl::BringToFront() { vcl_support::RaiseWidget(FWidget); }
void TControl::SendToBack() { FWidget->lower(); }

void TControl::PaintTo(TBitmap& bitmap) const
{
    // grab renders the widget with its children, even when it is hidden. The result replaces the
    // bitmap's image, size included, and has no transparency.
    bitmap.Image() = FWidget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void TControl::Click()
{
    DispatchEvent(OnClick, this);
}

// Derived controls override this and pass on what they do not use. False lets the widget handle
// the event as usual, so handlers normally run in addition to Qt's own behaviour and before it.
bool TControl::WidgetEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return HandleMouse(event);
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return HandleKey(event);
    case QEvent::Resize:
        // SetBounds may have reported this size already; the comparison keeps OnResize from
        // running twice.
        if (FWidget->width() != FLastWidth || FWidget->height() != FLastHeight)
            SizeChanged();
        return false;
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching to another window or opening a menu takes the focus for a while without the
        // user leaving the field, so OnEnter and OnExit do not run then.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return false;
        DispatchEvent(event->type() == QEvent::FocusIn ? OnEnter : OnExit, this);
        return false;
    }
    case QEvent::ContextMenu:
        if (FPopupMenu) {
            const QPoint at = static_cast<QContextMenuEvent*>(event)->globalPos();
            // Set before the menu opens, so its handlers can tell which control it was opened for.
            // Returning true keeps the event from also reaching the parent, which may have a menu
            // of its own.
            FPopupMenu->SetPopupComponent(this);
            FPopupMenu->Popup(at.x(), at.y());
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool TControl::HandleMouse(QEvent* event)
{
    auto* e = static_cast<QMouseEvent*>(event);
    const QPoint p = e->position().toPoint();
    // A handler may delete this control. After each dispatch no member may be touched until alive
    // has been checked.
    QPointer<QWidget> alive = FWidget;
    TMouseButton button = mbLeft;
    switch (event->type()) {
    case QEvent::MouseMove:
        DispatchEvent(OnMouseMove, this, ShiftFrom(e->modifiers(), e->buttons()), p.x(), p.y());
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        if (!ButtonFrom(e->button(), button))
            return false;
        TShiftState shift = ShiftFrom(e->modifiers(), e->buttons());
        if (event->type() == QEvent::MouseButtonDblClick) {
            // A double click runs OnDblClick first and then OnMouseDown with ssDouble set, so a
            // handler of presses sees it as well.
            shift |= ssDouble;
            DispatchEvent(OnDblClick, this);
            if (!alive)
                return true;
        }
        if (button == mbLeft)
            FPressed = true;
        DispatchEvent(OnMouseDown, this, button, shift, p.x(), p.y());
        break;
    }
    case QEvent::MouseButtonRelease: {
        if (!ButtonFrom(e->button(), button))
            return false;
        // Read and cleared before OnMouseUp runs, so a nested event inside that handler finds the
        // press finished.
        const bool wasPressed = FPressed && button == mbLeft;
        if (button == mbLeft)
            FPressed = false;
        // Qt leaves the released button out of buttons(), so the shift state here lacks ssLeft
        // when the left button goes up; the button argument names it.
        DispatchEvent(OnMouseUp, this, button, ShiftFrom(e->modifiers(), e->buttons()), p.x(), p.y());
        // A click needs a press that began on this control and a release inside it: dragging off
        // before letting go cancels it. Controls with FNativeClick are left out, since their
        // widget reports the click. alive comes first, as the other tests read members.
        if (alive && wasPressed && !FNativeClick && FWidget->rect().contains(p))
            Click();
        break;
    }
    default:
        break;
    }
    // A deleted widget must not be given the event, so it is reported as used.
    return !alive;
}

// One key press runs up to four handlers: key down for the form (with KeyPreview), key down for
// the control, then key press for the form and for the control. Each may change the key or set it
// to 0, which stops the later ones and keeps the key from the widget.
bool TControl::HandleKey(QEvent* event)
{
    // Only the widget that really holds the focus is noted, not a parent to which Qt hands the
    // key. This comes before the early return, so every key typed in a field counts.
    if (event->type() == QEvent::KeyPress && FWidget->window()->focusWidget() == FWidget && TakesTyping(FWidget))
        NoteTyping(FWidget);
    // FKeyReentry marks the replacement key sent further down, which must reach the widget without
    // running the handlers again.
    if (FKeyReentry || AlreadyHandled(event, FWidget))
        return false;
    gLastKeyEvent = event;
    gLastKeyWidget = FWidget;
    auto* e = static_cast<QKeyEvent*>(event);
    QPointer<QWidget> alive = FWidget;
    const TShiftState shift = ShiftFrom(e->modifiers());
    TForm* form = ParentForm();
    // A form that gets the key itself does not preview it, or its handlers would run twice.
    const bool preview = form && form != this && form->KeyPreview();
    QPointer<QWidget> formAlive = form ? form->Widget() : nullptr;

    WORD key = VirtualKeyFrom(e->key());
    if (event->type() == QEvent::KeyRelease) {
        if (preview)
            DispatchEvent(form->OnKeyUp, form, key, shift);
        if (alive && key != 0)
            DispatchEvent(OnKeyUp, this, key, shift);
        return !alive || key == 0;
    }
    if (key != 0) {
        if (preview)
            form->RunKeyDown(key, shift);
        if (!alive)
            return true;
        if (key != 0)
            RunKeyDown(key, shift);
        if (!alive)
            return true;
        // A handler swallowed the key, so no key-press handler runs and the widget never sees it.
        if (key == 0)
            return true;
    }
    const char original = CharFrom(e);
    char c = original;
    // Arrows, function keys and the like type nothing and go to the widget after the key-down
    // handlers.
    if (c == 0)
        return false;
    // The key-down handlers have run in between, so the form is checked again before it is used.
    if (preview && formAlive)
        form->RunKeyPress(c);
    if (!alive)
        return true;
    if (c != 0)
        RunKeyPress(c);
    if (!alive)
        return true;
    if (c == 0)
        return true;
    // Example: a handler turns ',' into '.'. A new key press with the text "." goes to the widget,
    // and the return of true drops the comma.
    if (c != original) {
        // A handler replaced the key: the widget gets the new one instead.
        QKeyEvent replaced(QEvent::KeyPress, QtKeyForChar(c), e->modifiers(), QString(QChar(c)));
        FKeyReentry = true;
        QCoreApplication::sendEvent(FWidget, &replaced);
        // The widget may be deleted while it handles the new key, and the flag with it.
        if (alive)
            FKeyReentry = false;
        return true;
    }
    return false;
}

// --- TWinControl -------------------------------------------------------------

TWinControl::TWinControl(TComponent* owner, QWidget* widget) : TControl(owner, widget)
{
    // The size from which the next SizeChanged measures how far anchored children must move.
    FAnchorWidth = ClientWidth();
    FAnchorHeight = ClientHeight();
}

TWinControl::~TWinControl()
{
    // Makes Destroying true, so RemoveControl below no longer calls ControlRemoved. Each deleted
    // child takes itself out of FControls in its own destructor, which is what ends the loop.
    DetachEvents();
    // Children still held go with their parent, newest first.
    while (!FControls.empty())
        delete FControls.back();
}

void TWinControl::AddControl(TControl* control)
{
    // Called from SetParent once the child already points here; the child is in the list before
    // ControlAdded runs, so an override can lay out all children.
    FControls.push_back(control);
    ControlAdded(control);
}

void TWinControl::RemoveControl(TControl* control)
{
    auto it = std::find(FControls.begin(), FControls.end(), control);
    if (it == FControls.end())
        return;
    FControls.erase(it);
    // Cleared before ControlRemoved, so an override sees the child as already gone. The widget is
    // not moved here; SetParent or the destructor deals with it.
    control->FParent = nullptr;
    if (!Destroying())
        ControlRemoved(control);
}

void TWinControl::SetFocus()
{
    QWidget* w = Widget();
    if (w->window())
        w->window()->activateWindow();
    w->setFocus(Qt::OtherFocusReason);
}

bool TWinControl::Focused() const
{
    return Widget()->hasFocus();
}

bool TWinControl::CanFocus() const
{
    return Widget()->isVisible() && Widget()->isEnabled();
}

void TWinControl::SetTabStop(bool stop)
{
    FTabStop = stop;
    // Without a tab stop the control is skipped by Tab but still takes the focus on a click.
    Widget()->setFocusPolicy(stop ? Qt::StrongFocus : Qt::ClickFocus);
}

// Anchored children move first, by the change since the last call, then aligned ones get the
// remaining space. The base part comes last, so OnResize finds the children in their new places.
void TWinControl::SizeChanged()
{
    MoveAnchored(ClientWidth() - FAnchorWidth, ClientHeight() - FAnchorHeight);
    FAnchorWidth = ClientWidth();
    FAnchorHeight = ClientHeight();
    Realign();
    TControl::SizeChanged();
}

void TWinControl::MoveAnchored(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return;
    // Works on a copy, because SetBounds can run OnResize handlers that add or remove children.
    for (TControl* c : std::vector<TControl*>(FControls)) {
        if (c->Align() != alNone)
            continue;
        const TAnchors a = c->Anchors();
        int l = c->Left(), t = c->Top(), w = c->Width(), h = c->Height();
        // Suppose the parent grows from 200 to 240, so dx is 40. Anchored right only, a child
        // moves by 40; anchored left and right, it gets 40 wider; left only, it stays; with
        // neither, it moves by 20. Heights follow the same rule.
        if (a & akRight) {
            if (a & akLeft)
                w += dx;
            else
                l += dx;
        } else if (!(a & akLeft)) {
            l += dx / 2;
        }
        if (a & akBottom) {
            if (a & akTop)
                h += dy;
            else
                t += dy;
        } else if (!(a & akTop)) {
            t += dy / 2;
        }
        if (l != c->Left() || t != c->Top() || w != c->Width() || h != c->Height())
            c->SetBounds(l, t, w, h);
    }
}

void TWinControl::Realign()
{
    // Placing a child runs its SizeChanged, which calls this method again on its parent; the flag
    // stops that recursion, and the passes below pick up the change.
    if (FAligning || Destroying())
        return;
    FAligning = true;
    int left = 0, top = 0, right = 0, bottom = 0;
    auto pick = [this](TAlign align) {
        std::vector<TControl*> v;
        for (TControl* c : FControls)
            if (c->Align() == align && c->Visible())
                v.push_back(c);
        return v;
    };
    auto byTop = [](TControl* a, TControl* b) { return a->Top() < b->Top(); };
    auto byLeft = [](TControl* a, TControl* b) { return a->Left() < b->Left(); };
    int moved = 0;
    auto place = [&moved](TControl* c, int l, int t, int w, int h) {
        // Only real changes are applied and counted, so a pass over a settled layout moves nothing
        // and ends the loop.
        if (l != c->Left() || t != c->Top() || w != c->Width() || h != c->Height()) {
            ++moved;
            c->SetBounds(l, t, w, h);
        }
    };
    // An aligned control may change its own size in answer to the pass (a
    // strip that wraps its rows grows in its OnResize): the pass runs again
    // with the new sizes until it moves nothing (a few times at most).
    for (int pass = 0; pass < 4; ++pass) {
        moved = 0;
        left = 0;
        top = 0;
        right = ClientWidth();
        bottom = ClientHeight();
        // Bands are taken off in a fixed order: top, bottom, left, right, then the rest. With a
        // client area of 300 by 200, a top bar 29 high and a left panel 50 wide, the panel gets 0,
        // 29, 50, 171 and an alClient child 50, 29, 250, 171.
        auto tops = pick(alTop);
        // The current Top decides the order of stacked bars, and bars with equal Top keep the
        // order in which they were added.
        std::stable_sort(tops.begin(), tops.end(), byTop);
        for (TControl* c : tops) {
            const int h = c->Height();
            place(c, left, top, right - left, h);
            // Read again after placing, because the bar may have grown in its OnResize; the next
            // one then starts below its new edge in this same pass.
            top += c->Height();
        }
        auto bottoms = pick(alBottom);
        // Compared the other way round: the lowest bar is placed first and stays at the edge, the
        // others stack above it.
        std::stable_sort(bottoms.begin(), bottoms.end(), [&](TControl* a, TControl* b) { return byTop(b, a); });
        for (TControl* c : bottoms) {
            const int h = c->Height();
            place(c, left, bottom - h, right - left, h);
            bottom -= h;
        }
        auto lefts = pick(alLeft);
        std::stable_sort(lefts.begin(), lefts.end(), byLeft);
        for (TControl* c : lefts) {
            const int w = c->Width();
            place(c, left, top, w, std::max(0, bottom - top));
            left += w;
        }
        auto rights = pick(alRight);
        std::stable_sort(rights.begin(), rights.end(), [&](TControl* a, TControl* b) { return byLeft(b, a); });
        for (TControl* c : rights) {
            const int w = c->Width();
            place(c, right - w, top, w, std::max(0, bottom - top));
            right -= w;
        }
        // Each alClient child gets the whole remaining rectangle, so several of them lie on top of
        // one another.
        for (TControl* c : pick(alClient))
            place(c, left, top, std::max(0, right - left), std::max(0, bottom - top));
        if (moved == 0)
            break;
    }
    FAligning = false;
}
