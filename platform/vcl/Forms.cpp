#include "vcl/Forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>

#include "vcl/ControlSupport.h"
#include "vcl/DialogKeys.h"
#include "vcl/ProcessSetup.h"
#include "vcl/WindowPlace.h"
#include "win/Dialogs.h"
#include "win/GuiThread.h"

using vcl_support::Q;
using vcl_support::S;

namespace {

TApplication gApplication;

// Whether windows get a frame from a window manager: the headless platforms
// have none, though one of them tells a pretend frame of its own.
bool FramesWindows()
{
    static const bool headless = QGuiApplication::platformName() == QStringLiteral("offscreen") ||
                                 QGuiApplication::platformName() == QStringLiteral("minimal");
    return !headless;
}

// A window's frame (left, top, right, bottom): zero until the window
// manager has framed it, and zero without a window manager.
std::array<int, 4> FrameOf(const QWidget* w)
{
    if (!FramesWindows())
        return {0, 0, 0, 0};
    return FrameAround(w->frameGeometry(), w->geometry());
}

bool HasFrame(const std::array<int, 4>& frame)
{
    return frame != std::array<int, 4>{0, 0, 0, 0};
}

// The frame the window manager last gave a window of each border style: a
// window sized before it is mapped is sized with it, so the outer size it
// is asked for is the outer size it gets, not that size plus a frame.
std::map<int, std::array<int, 4>>& KnownFrames()
{
    static std::map<int, std::array<int, 4>> frames;
    return frames;
}

std::array<int, 4>& KnownFrame(TFormBorderStyle style) { return KnownFrames()[int(style)]; }

// Every form that exists, to find the windows one lent its staying on top.
std::vector<TForm*>& LiveForms()
{
    static std::vector<TForm*> forms;
    return forms;
}

// The focus on its way between two windows of one command: a window that
// hides with the focus, to give way to one it opens (the generator to its
// function editor) or to show again the one it was opened from. The toolkit
// then knows no active window, and a window that opens or shows again
// before the command ends is what the person works in next: it takes the
// focus, and the hidden window's own way back (to the window it was opened
// from) is dropped. Without a window shown, the focus goes that way once
// the command is over.
struct FocusOnItsWay {
    QPointer<QWidget> backTo;   // where it goes when no window shows
    unsigned generation = 0;    // which hide set it out; 0: none on its way
};
FocusOnItsWay gFocusOnItsWay;
unsigned gFocusHides = 0;

}  // namespace

void ForgetKnownFrames() { KnownFrames().clear(); }

QPoint CentredWithin(const QRect& around, const QRect& screen, int width, int height)
{
    // Along each axis: centred, then no further than the screen's far edge,
    // then no nearer than its near edge, which so wins for a window larger
    // than the screen.
    auto place = [](int start, int across, int screenStart, int screenAcross, int size) {
        const int centred = start + (across - size) / 2;
        return std::max(std::min(centred, screenStart + screenAcross - size), screenStart);
    };
    return QPoint(place(around.x(), around.width(), screen.x(), screen.width(), width),
                  place(around.y(), around.height(), screen.y(), screen.height(), height));
}

std::array<int, 4> FrameAround(const QRect& outer, const QRect& client)
{
    const std::array<int, 4> frame{client.left() - outer.left(), client.top() - outer.top(),
                                   outer.right() - client.right(), outer.bottom() - client.bottom()};
    // A window manager that has reparented the window but not yet sized its
    // frame, nor published the frame's extents, leaves a frame window of 1 x 1
    // around it, and the toolkit reads margins from that: sides below zero, an
    // outer size of 1. That is no frame yet.
    for (int side : frame)
        if (side < 0)
            return {0, 0, 0, 0};
    return frame;
}

TApplication* Application = &gApplication;

void ReportHandlerException(const std::exception* e)
{
    Application->HandleException(e);
}

// --- TSizeConstraints ----------------------------------------------------------

void TSizeConstraints::Changed()
{
    if (FForm)
        FForm->ApplyConstraints();
}

TWorkArea ScreenWorkArea()
{
    TWorkArea area;
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        area = {r.left(), r.top(), r.width(), r.height()};
    }
    return area;
}

std::vector<TWorkArea> ScreenWorkAreas()
{
    std::vector<TWorkArea> areas;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return areas;
    auto add = [&areas](const QScreen* s) {
        const QRect r = s->availableGeometry();
        areas.push_back({r.left(), r.top(), r.width(), r.height()});
    };
    add(primary);
    for (const QScreen* s : QGuiApplication::screens())
        if (s != primary)
            add(s);
    return areas;
}

// --- TForm ---------------------------------------------------------------------

TForm::TForm(TComponent* owner) : TWinControl(owner, new QWidget(nullptr, Qt::Window))
{
    FVisible = false;
    FConstraints.FForm = this;
    RegisterOwnerWidget(Handle(), Widget());
    LiveForms().push_back(this);
    // A new window's frame lies at 0, 0 until it is put elsewhere.
    PlaceBounds(0, 0, {Widget()->width(), Widget()->height()}, {true, true});
}

TForm::~TForm()
{
    BeforeDestruction();
    std::erase(LiveForms(), this);
    EndLentOnTop(Widget());
    DetachEvents();
    if (FModalLoop)
        FModalLoop->exit();
    UnregisterOwnerWidget(Handle());
    if (Application->FMainForm == this)
        Application->FMainForm = nullptr;
}

void TForm::AfterConstruction()
{
    if (FCreated)
        return;
    FCreated = true;
    DispatchEvent(OnCreate, this);
}

void TForm::BeforeDestruction()
{
    if (FDestroyRun)
        return;
    FDestroyRun = true;
    // Pointers first: code run by OnDestroy must already see the form gone.
    for (auto& clear : FPointerSlots)
        clear();
    DispatchEvent(OnDestroy, this);
}

String TForm::GetText() const
{
    return S(Widget()->windowTitle());
}

void TForm::SetTextValue(const String& text)
{
    Widget()->setWindowTitle(Q(text));
}

void TForm::SetVisible(bool visible)
{
    const bool wasShown = Widget()->isVisible();
    FVisible = visible;
    ApplyVisible();
    // Showing a form that is already shown brings it to the front.
    if (visible && wasShown)
        SetFocus();
}

namespace {

bool StaysOnTop(const QWidget* w) { return w->windowFlags() & Qt::WindowStaysOnTopHint; }

// Whether a window lends its staying on top to a window opened from it: it
// stays on top and lies on the screen. A hidden one (closed) lends nothing
// any more, nor does a minimised one.
bool Lends(const QWidget* w) { return w && w->isVisible() && !w->isMinimized() && StaysOnTop(w); }

// Asked for before the window manager has mapped the window, the focus is
// given whenever the map comes: on a loaded machine after the person had
// gone on to another window, which it then took the focus from. So it is
// asked for once the window is on the screen, and only if the person has
// not gone elsewhere meanwhile.
class FocusOnceOnScreen : public QObject {
public:
    FocusOnceOnScreen(QWidget* window, QWidget* from)
        : QObject(window->windowHandle()), window_(window), from_(from)
    {
        setObjectName(QStringLiteral("FocusOnceOnScreen"));
        window->windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Expose || !static_cast<QWindow*>(watched)->isExposed())
            return false;
        if (window_ && from_ && QApplication::activeWindow() == from_)
            window_->activateWindow();
        deleteLater();
        watched->removeEventFilter(this);
        return false;
    }

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> from_;
};

void AskFocusOnceOnScreen(QWidget* w, QWidget* from)
{
    QWindow* handle = w->windowHandle();
    delete handle->findChild<QObject*>(QStringLiteral("FocusOnceOnScreen"), Qt::FindDirectChildrenOnly);
    if (handle->isExposed())
        w->activateWindow();
    else
        new FocusOnceOnScreen(w, from);
}

}  // namespace

void TForm::ApplyVisible()
{
    QWidget* w = Widget();
    if (!FVisible) {
        const bool hadFocus = w->isActiveWindow();
        w->hide();
        FOnTopHeld = false;
        if (FOnTopLent) {
            FOnTopLent = false;
            ApplyFlags();
        }
        // What it lent ends with it: a window opened from it stays on top
        // no longer over every other program's windows.
        std::vector<QPointer<QWidget>> lentTo = EndLentOnTop(w);
        if (!hadFocus) {
            // The command may show it again at once (the main window, laid
            // out anew for a configuration opened in the settings window):
            // that is no opening, which would take the focus from the
            // window the person works in.
            FHiddenByCommand = true;
            const QPointer<QObject> alive = Context();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [alive, this] {
                    if (alive)
                        FHiddenByCommand = false;
                },
                Qt::QueuedConnection);
            return;
        }
        // The focus goes back to the window this one was opened from, which
        // the person worked in: a window manager may give it to another
        // (Openbox passes tool windows over). Not before the command is
        // over: a window it shows meanwhile takes the focus instead.
        const unsigned generation = ++gFocusHides;
        gFocusOnItsWay = {FOpenedFrom, generation};
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [generation, lentTo = std::move(lentTo)] {
                if (gFocusOnItsWay.generation != generation)
                    return;  // a window shown since took it, or a later hide
                QWidget* back = gFocusOnItsWay.backTo;
                gFocusOnItsWay = {};
                if (!back || !back->isVisible() || back->isMinimized())
                    return;
                back->activateWindow();
                // The windows this one opened stood in front of it, and so
                // in front of the window the focus goes back to: they stay
                // there, only no longer over other programs' windows. The
                // window manager raises the window it focuses.
                for (const QPointer<QWidget>& lent : lentTo)
                    if (lent && lent->isVisible())
                        vcl_support::RaiseWidget(lent);
            },
            Qt::QueuedConnection);
        return;
    }
    if (w->isVisible())
        return;
    // Shown again by the command that hid it without the focus, the window
    // comes back as it was: opened from the same window, and the focus and
    // the stacking left as they are.
    const bool again = std::exchange(FHiddenByCommand, false);
    // The person works in the program when one of its windows is active,
    // or when the command that shows this one hid the window that was.
    const bool focusOnItsWay = !again && gFocusOnItsWay.generation != 0;
    if (!again) {
        QWidget* from = QApplication::activeWindow();
        if (!from && focusOnItsWay)
            from = gFocusOnItsWay.backTo;
        gFocusOnItsWay = {};
        FOpenedFrom = from != w ? from : nullptr;
    }
    // A window opens in front of the one it is opened from. When that one
    // stays on top, a plain window would open wholly under it, out of
    // sight: it stays on top too while it is shown. A modal window opens in
    // front of every window that stays on top, since nothing else can be
    // used while it stands.
    const bool lend = FFormStyle != fsStayOnTop && (FModalLoop ? AnyOtherWindowOnTop(w) : Lends(FOpenedFrom));
    if (lend != FOnTopLent) {
        FOnTopLent = lend;
        ApplyFlags();
    }
    ApplyPlacement();
    // A window manager focuses a window it maps unless told it comes without
    // the person's doing.
    w->setAttribute(Qt::WA_ShowWithoutActivating, again);
    switch (FWindowState) {
    case wsMinimized: w->showMinimized(); break;
    case wsMaximized: w->showMaximized(); break;
    default:
        w->show();
        if (again)
            break;
        // A window that opens comes up in front, as a shown form does, with
        // the focus when the person works in the program: a window manager
        // focuses a plain window it maps, but leaves the focus where it was
        // for a tool window (Openbox does), and gives it back to the window
        // it focused last when the focused one hid in the same command.
        vcl_support::RaiseWidget(w);
        if (focusOnItsWay)
            w->activateWindow();
        else if (FOpenedFrom && (FBorderStyle == bsToolWindow || FBorderStyle == bsSizeToolWin))
            AskFocusOnceOnScreen(w, FOpenedFrom);
        break;
    }
}

namespace {

// Where a form of the given outer size goes by its centring position; none
// for a form placed where it was put.
std::optional<QPoint> CentredPlace(const TForm& form, int width, int height)
{
    QRect area;
    TForm* around = nullptr;
    switch (form.Position()) {
    case poScreenCenter:
    case poDesktopCenter:
        if (QScreen* s = QGuiApplication::primaryScreen())
            area = s->availableGeometry();
        break;
    case poMainFormCenter:
        around = Application->MainForm();
        break;
    case poOwnerFormCenter:
        around = dynamic_cast<TForm*>(form.Owner());
        break;
    default:
        return std::nullopt;
    }
    if (around && around != &form)
        area = QRect(around->Left(), around->Top(), around->Width(), around->Height());
    else if (area.isNull())
        if (QScreen* s = QGuiApplication::primaryScreen())
            area = s->availableGeometry();
    if (area.isNull())
        return std::nullopt;
    // The window stays on the screen that holds the middle of what it is
    // centred on (the primary one when none does).
    QScreen* screen = QGuiApplication::screenAt(area.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return area.topLeft() + QPoint((area.width() - width) / 2, (area.height() - height) / 2);
    return CentredWithin(area, screen->availableGeometry(), width, height);
}

}  // namespace

void TForm::ApplyPlacement()
{
    if (FPlaced)
        return;
    FPlaced = true;
    const std::optional<QPoint> at = CentredPlace(*this, Width(), Height());
    if (!at)
        return;
    // Bounds still waiting for the frame take the centred place: the place
    // set before the placement (the record's 0, 0) must not come back once
    // the window manager has framed the window. The real frame's outer size
    // is centred again.
    if (FBoundsPending) {
        PlaceBounds(at->x(), at->y(), {FPendingBounds[2], FPendingBounds[3]}, FPendingClient);
        FCentrePending = FBoundsPending;
    } else {
        PlaceBounds(at->x(), at->y(), {Width(), Height()}, {false, false});
    }
}

void TForm::SetBounds(int left, int top, int width, int height)
{
    // A size passed on as it reads (a move keeps the size it has) keeps what
    // it was asked for as: a client size set before the frame was known must
    // not become an outer one when the window is only moved.
    const QWidget* w = Widget();
    const std::array<int, 2> asked{width, height};
    const std::array<int, 2> inner{w->width(), w->height()};
    std::array<int, 2> size{};
    std::array<bool, 2> client{};
    for (int axis : {0, 1}) {
        client[axis] = PendingClient(axis) && asked[axis] == inner[axis] + FrameAcross(axis);
        size[axis] = client[axis] ? inner[axis] : asked[axis];
    }
    PlaceBounds(left, top, size, client);
}

void TForm::PlaceBounds(int left, int top, std::array<int, 2> size, std::array<bool, 2> client)
{
    QWidget* w = Widget();
    // Bounds are outer bounds. Before the window is mapped its frame reads
    // zero: the frame known from this style's other windows stands in, and
    // the bounds are applied again once the real frame arrives.
    FBoundsPending = !w->testAttribute(Qt::WA_Mapped) || !HasFrame(FrameOf(w));
    const std::array<int, 4> frame = FrameExtents();
    FCentrePending = false;
    if (FBoundsPending) {
        const int bounds[4] = {left, top, size[0], size[1]};
        std::copy(std::begin(bounds), std::end(bounds), FPendingBounds);
        FPendingClient = client;
        FPendingFrame = frame;
    }
    const int extraW = client[0] ? 0 : frame[0] + frame[2];
    const int extraH = client[1] ? 0 : frame[1] + frame[3];
    const int width = std::max(0, size[0] - extraW), height = std::max(0, size[1] - extraH);
    if (FixedBorder()) {
        // A fixed size is let go of only to change it: the window manager
        // takes a window whose limits it saw open for a sizeable one, and
        // frames it so.
        if (w->size() != QSize(width, height)) {
            w->setMinimumSize(0, 0);
            w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
    } else {
        // The limits in the frame the size is reckoned with, before the size:
        // limits left from a frame not known yet would hold it a frame too big.
        ApplyLimits();
    }
    if (const std::array<int, 4> real = FrameOf(w); HasFrame(real)) {
        // The client goes inside the frame the window has: the toolkit's own
        // way of placing a frame reads a frame it learns late, and a window
        // shown again after it was hidden came back a title bar higher.
        w->setGeometry(left + real[0], top + real[1], width, height);
    } else if (!w->testAttribute(Qt::WA_WState_Created)) {
        // A window not made yet is made where its frame is to go: the window
        // manager takes that place for its frame's.
        w->resize(width, height);
        w->move(left, top);
    } else if (w->isVisible()) {
        // Shown but not framed yet: a move now would place the client there
        // and the frame above and left of it, off the screen at 0, 0. The
        // window asks for its frame's place instead.
        w->resize(width, height);
        w->windowHandle()->setFramePosition(QPoint(left, top));
    } else {
        // Made but hidden, never framed: the client goes inside the frame
        // this style's windows had; the true frame mends it once framed.
        w->setGeometry(left + frame[0], top + frame[1], width, height);
    }
    ApplyConstraints();
    if (w->width() != FLastWidth || w->height() != FLastHeight)
        SizeChanged();
}

std::array<int, 4> TForm::FrameExtents() const
{
    const std::array<int, 4> frame = FrameOf(Widget());
    return HasFrame(frame) ? frame : KnownFrame(FBorderStyle);
}

int TForm::FrameAcross(int axis) const
{
    // Until the real frame is known, an outer size asked for reads back as
    // asked: it keeps the frame it was turned into a client size with, even
    // when another window has shown a different one since. A client size
    // takes the frame known now.
    const bool asOuter = FBoundsPending && !FPendingClient[axis] && !HasFrame(FrameOf(Widget()));
    const std::array<int, 4> frame = asOuter ? FPendingFrame : FrameExtents();
    return frame[axis] + frame[axis + 2];
}

// The frame's place: where it was asked to go until the window manager has
// framed the window (the toolkit learns it only later), then where it is.
int TForm::OuterLeft() const { return FBoundsPending ? FPendingBounds[0] : Widget()->pos().x(); }
int TForm::OuterTop() const { return FBoundsPending ? FPendingBounds[1] : Widget()->pos().y(); }

int TForm::OuterWidth() const { return Widget()->width() + FrameAcross(0); }
int TForm::OuterHeight() const { return Widget()->height() + FrameAcross(1); }

void TForm::SettlePendingBounds()
{
    QWidget* w = Widget();
    if (!FBoundsPending || !w->testAttribute(Qt::WA_Mapped))
        return;
    const std::array<int, 4> frame = FrameOf(w);
    if (!HasFrame(frame))
        return;  // not framed yet, or no window manager: nothing to mend
    KnownFrame(FBorderStyle) = frame;
    FBoundsPending = false;
    if (FCentrePending) {
        FCentrePending = false;
        const int width = FPendingBounds[2] + (FPendingClient[0] ? frame[0] + frame[2] : 0);
        const int height = FPendingBounds[3] + (FPendingClient[1] ? frame[1] + frame[3] : 0);
        if (const std::optional<QPoint> at = CentredPlace(*this, width, height)) {
            FPendingBounds[0] = at->x();
            FPendingBounds[1] = at->y();
        }
    }
    // The window manager's first answer may carry the size the window was
    // mapped with, from before a size set while it framed the window.
    const QSize client(FPendingBounds[2] - (FPendingClient[0] ? 0 : frame[0] + frame[2]),
                       FPendingBounds[3] - (FPendingClient[1] ? 0 : frame[1] + frame[3]));
    if (frame != FPendingFrame || w->frameGeometry().topLeft() != QPoint(FPendingBounds[0], FPendingBounds[1]) ||
        w->size() != client)
        PlaceBounds(FPendingBounds[0], FPendingBounds[1], {FPendingBounds[2], FPendingBounds[3]}, FPendingClient);
}

void TForm::SetClientWidth(int width)
{
    const bool clientHeight = PendingClient(1);
    PlaceBounds(Left(), Top(), {width, clientHeight ? ClientHeight() : Height()}, {true, clientHeight});
}

void TForm::SetClientHeight(int height)
{
    const bool clientWidth = PendingClient(0);
    PlaceBounds(Left(), Top(), {clientWidth ? ClientWidth() : Width(), height}, {clientWidth, true});
}

bool TForm::FixedBorder() const
{
    return FBorderStyle == bsSingle || FBorderStyle == bsDialog || FBorderStyle == bsToolWindow;
}

void TForm::ApplyLimits()
{
    QWidget* w = Widget();
    // The frame the bounds are sized with: one read while the window manager
    // was still framing the window made the least size the outer size and more.
    const std::array<int, 4> frame = FrameExtents();
    const int extraW = frame[0] + frame[2];
    const int extraH = frame[1] + frame[3];
    auto inner = [](int limit, int extra, int none) { return limit > 0 ? std::max(0, limit - extra) : none; };
    w->setMinimumSize(inner(FConstraints.FMinWidth, extraW, 0), inner(FConstraints.FMinHeight, extraH, 0));
    w->setMaximumSize(inner(FConstraints.FMaxWidth, extraW, QWIDGETSIZE_MAX),
                      inner(FConstraints.FMaxHeight, extraH, QWIDGETSIZE_MAX));
}

void TForm::ApplyConstraints()
{
    QWidget* w = Widget();
    if (FixedBorder()) {
        w->setFixedSize(w->size());
        return;
    }
    ApplyLimits();
    // A client size the limits changed is a client size no more: the limit
    // is an outer size, and the frame that comes must not be added to it.
    if (FBoundsPending) {
        const std::array<int, 4> frame = FrameExtents();
        const std::array<int, 2> now{w->width(), w->height()};
        for (int axis : {0, 1})
            if (FPendingClient[axis] && now[axis] != FPendingBounds[axis + 2]) {
                FPendingClient[axis] = false;
                FPendingBounds[axis + 2] = now[axis] + frame[axis] + frame[axis + 2];
            }
    }
    if (w->width() != FLastWidth || w->height() != FLastHeight)
        SizeChanged();
}

void TForm::ApplyFlags()
{
    QWidget* w = Widget();
    Qt::WindowFlags flags;
    switch (FBorderStyle) {
    case bsNone: flags = Qt::Window | Qt::FramelessWindowHint; break;
    case bsDialog: flags = Qt::Dialog; break;
    case bsToolWindow:
    case bsSizeToolWin: flags = Qt::Tool; break;
    default: flags = Qt::Window; break;
    }
    if (FBorderIcons != DefaultBorderIcons && FBorderStyle != bsNone) {
        // Only the buttons asked for; the caption stays.
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (FBorderIcons & biSystemMenu)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (FBorderIcons & biMinimize)
            flags |= Qt::WindowMinimizeButtonHint;
        if (FBorderIcons & biMaximize)
            flags |= Qt::WindowMaximizeButtonHint;
        if (FBorderIcons & biHelp)
            flags |= Qt::WindowContextHelpButtonHint;
    }
    if (FFormStyle == fsStayOnTop || FOnTopLent)
        flags |= Qt::WindowStaysOnTopHint;
    if (flags == FAskedFlags)
        return;
    const bool wasShown = w->isVisible();
    const bool layerOnly = (FAskedFlags ^ flags) == Qt::WindowStaysOnTopHint;
    FAskedFlags = flags;
    if (wasShown && layerOnly && w->windowHandle()) {
        // Only the layer changes: the window system is told so on the
        // window as it stands, which keeps its place, its size and the
        // focus where they are. The widget's own setting would make the
        // window again, and the window manager would place and focus it
        // as a new one.
        const Qt::WindowFlags now = w->windowFlags() ^ Qt::WindowStaysOnTopHint;
        w->overrideWindowFlags(now);
        w->windowHandle()->setFlags(now);
    } else {
        const QRect g = w->geometry();
        w->setWindowFlags(flags);  // hides the window
        w->setGeometry(g);
        if (wasShown)
            w->show();
    }
    // Held back, what it passed on is held with it.
    if (!(flags & Qt::WindowStaysOnTopHint) && !FOnTopHeld)
        EndLentOnTop(w);
}

std::vector<QPointer<QWidget>> TForm::EndLentOnTop(const QWidget* lender)
{
    std::vector<QPointer<QWidget>> ended;
    // A copy: ending one lent state may end those it passed on in turn.
    const std::vector<TForm*> forms = LiveForms();
    for (TForm* f : forms) {
        // A modal window's is lent by every window on top, while it is modal.
        if (f->FModalLoop || f->FOpenedFrom != lender)
            continue;
        if (f->FOnTopHeld) {
            // Held back: it does not come back, nor what it passed on.
            f->FOnTopHeld = false;
            EndLentOnTop(f->Widget());
            continue;
        }
        if (!f->FOnTopLent)
            continue;
        f->FOnTopLent = false;
        f->ApplyFlags();
        ended.emplace_back(f->Widget());
    }
    return ended;
}

void TForm::HoldLentOnTop(const QWidget* lender)
{
    const std::vector<TForm*> forms = LiveForms();
    for (TForm* f : forms) {
        if (!f->FOnTopLent || f->FModalLoop || f->FOpenedFrom != lender)
            continue;
        f->FOnTopLent = false;
        f->FOnTopHeld = true;
        // What it passed on is held with it, before its own layer changes
        // (which would end it).
        HoldLentOnTop(f->Widget());
        f->ApplyFlags();
    }
}

void TForm::ResumeLentOnTop(const QWidget* lender)
{
    if (lender->isMinimized())
        return;
    // Restored no longer on top, it lends nothing: what it held ends.
    const bool lends = Lends(lender);
    const std::vector<TForm*> forms = LiveForms();
    for (TForm* f : forms) {
        if (!f->FOnTopHeld || f->FOpenedFrom != lender)
            continue;
        f->FOnTopHeld = false;
        if (!lends) {
            EndLentOnTop(f->Widget());
            continue;
        }
        f->FOnTopLent = true;
        f->ApplyFlags();
        // It opened in front of the lender, which the window manager raised
        // as it restored it: it comes back there, the focus left with the
        // lender.
        vcl_support::RaiseWidget(f->Widget());
        ResumeLentOnTop(f->Widget());
    }
}

void TForm::SetFormStyle(TFormStyle style)
{
    FFormStyle = style;
    // The person's own choice replaces what the window was lent.
    FOnTopLent = false;
    FOnTopHeld = false;
    ApplyFlags();
}

void TForm::SetBorderIcons(TBorderIcons icons)
{
    FBorderIcons = icons;
    ApplyFlags();
}

void TForm::SetBorderStyle(TFormBorderStyle style)
{
    FBorderStyle = style;
    Widget()->setMinimumSize(0, 0);
    Widget()->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    ApplyFlags();
    ApplyConstraints();
}

TWindowState TForm::WindowState() const
{
    const QWidget* w = Widget();
    if (!w->isVisible())
        return FWindowState;
    if (w->isMinimized())
        return wsMinimized;
    if (w->isMaximized())
        return wsMaximized;
    return wsNormal;
}

void TForm::SetWindowState(TWindowState state)
{
    FWindowState = state;
    QWidget* w = Widget();
    if (!w->isVisible())
        return;
    switch (state) {
    case wsMinimized: w->showMinimized(); break;
    case wsMaximized: w->showMaximized(); break;
    default: w->showNormal(); break;
    }
}

void TForm::SetFocus()
{
    vcl_support::RaiseWidget(Widget());
    Widget()->activateWindow();
}

bool TForm::CloseQuery()
{
    bool canClose = true;
    DispatchEvent(OnCloseQuery, this, canClose);
    return canClose;
}

void TForm::Close()
{
    if (FModalLoop) {
        SetModalResult(mrCancel);
        return;
    }
    QPointer<QObject> alive = Context();
    if (!CloseQuery() || !alive)
        return;
    TCloseAction action = caHide;
    DispatchEvent(OnClose, this, action);
    if (!alive || action == caNone)
        return;
    if (Application->MainForm() == this) {
        Application->Terminate();
        return;
    }
    FinishClose(action);
}

void TForm::FinishClose(TCloseAction action)
{
    switch (action) {
    case caHide: Hide(); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    case caFree: Release(); break;
    case caNone: break;
    }
}

void TForm::SetModalResult(TModalResult result)
{
    FModalResult = result;
    if (FModalLoop && result != mrNone)
        FModalLoop->exit();
}

TModalResult TForm::ShowModal()
{
    if (FModalLoop || Widget()->isVisible())
        throw std::logic_error("Cannot make a visible window modal");
    QPointer<QObject> alive = Context();
    QWidget* w = Widget();
    w->setWindowModality(Qt::ApplicationModal);
    FModalResult = mrNone;
    QEventLoop loop;
    FModalLoop = &loop;
    Show();
    TCloseAction action = caHide;
    for (;;) {
        if (alive && FModalResult == mrNone && !Application->Terminated())
            loop.exec();
        if (!alive)
            return mrCancel;  // deleted while it was modal
        if (Application->Terminated()) {
            if (FModalResult == mrNone)
                FModalResult = mrCancel;
            break;
        }
        // The modal result asks to close; the handlers may still refuse.
        action = caHide;
        if (CloseQuery() && alive) {
            DispatchEvent(OnClose, this, action);
            if (!alive)
                return mrCancel;
            if (action != caNone)
                break;
        }
        if (!alive)
            return mrCancel;
        FModalResult = mrNone;
    }
    FModalLoop = nullptr;
    const TModalResult result = FModalResult;
    Hide();
    w->setWindowModality(Qt::NonModal);
    if (action == caFree)
        Release();
    return result;
}

void TForm::Release()
{
    if (FReleasePending)
        return;
    FReleasePending = true;
    // Deleted from the application's queue, never from inside a handler of
    // the form; a form destroyed earlier (by its owner) drops the request.
    QPointer<QObject> alive = Context();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [alive, this] {
            if (alive)
                delete this;
        },
        Qt::QueuedConnection);
}

bool TForm::WidgetEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Close:
        // Closing by the window manager takes the same path as Close(), also
        // for a form without a close box: some window managers frame every
        // window with a close button and offer Alt+F4 however it asks, and
        // a dialog closed that way must still close; a form the program
        // alone may close refuses in its own close handler.
        event->ignore();
        Close();
        return true;
    case QEvent::Show:
        if (!event->spontaneous())
            DispatchEvent(OnShow, this);
        SettlePendingBounds();
        return false;
    case QEvent::Paint:
    case QEvent::Move:
    case QEvent::Resize:
        // The frame arrives with the window manager's first placement, which
        // need not move the window: its first paint comes after it.
        SettlePendingBounds();
        return TWinControl::WidgetEvent(event);
    case QEvent::Hide:
        if (!event->spontaneous())
            DispatchEvent(OnHide, this);
        return false;
    case QEvent::WindowActivate:
        SettlePendingBounds();
        DispatchEvent(OnActivate, this);
        return false;
    case QEvent::WindowDeactivate:
        DispatchEvent(OnDeactivate, this);
        return false;
    case QEvent::KeyPress:
        // A key no control took: Return and Escape press the default and
        // the cancel button.
        return TWinControl::WidgetEvent(event) || dialog_keys::PressFormButton(*this, *static_cast<QKeyEvent*>(event));
    case QEvent::WindowStateChange:
        // A minimised window lends nothing; restored, it lends again.
        if (Widget()->isMinimized())
            HoldLentOnTop(Widget());
        else
            ResumeLentOnTop(Widget());
        return TWinControl::WidgetEvent(event);
    default:
        return TWinControl::WidgetEvent(event);
    }
}

// --- TApplication --------------------------------------------------------------

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication()
{
    Finalize();
}

void TApplication::Initialize(int& argc, char** argv)
{
    if (!QApplication::instance()) {
        process_setup::PrepareEnvironment();
        FOwnApp = std::make_unique<QApplication>(argc, argv);
        // The end may be served inside any loop, a modal box's included,
        // and joins threads there: none may be left waiting for that box.
        process_setup::InstallQuitSignals([] {
            gui::BeginEnd();
            if (Application->OnQuitSignal)
                Application->OnQuitSignal();
            else
                Application->Terminate();
        });
        process_setup::InstallDisplayLoss([] {
            gui::BeginEnd();
            if (Application->OnDisplayLost)
                Application->OnDisplayLost();
        });
    }
    Initialize();
}

void TApplication::Initialize()
{
    FTerminated = false;
    gui::ResetEnding();
}

void TApplication::Finalize()
{
    DestroyComponents();
    FMainForm = nullptr;
    FOwnApp.reset();
}

String TApplication::Title() const
{
    if (!FTitle.empty())
        return FTitle;
    return QCoreApplication::instance() ? S(QCoreApplication::applicationName()) : String();
}

void TApplication::SetTitle(const String& title)
{
    FTitle = title;
    SetApplicationTitle(title);
}

void TApplication::Run()
{
    if (FTerminated)
        return;
    qApp->setQuitOnLastWindowClosed(false);
    if (FMainForm && FShowMainForm)
        FMainForm->Show();
    if (!FTerminated)
        QApplication::exec();
}

void TApplication::Terminate()
{
    FTerminated = true;
    // Leaves every running loop, modal ones included.
    QCoreApplication::exit(0);
}

void TApplication::ProcessMessages()
{
    gui::ServePendingSynchronize();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::ShowException(const std::exception& e)
{
    String text = e.what();
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    // No owner: the box belongs to the window whose command failed, the one
    // the user is working in, which need not be the main form.
    MessageBoxW(nullptr, text, Title(), MB_OK | MB_ICONERROR);
}

void TApplication::HandleException(const std::exception* e)
{
    const std::runtime_error unknown("Unknown exception");
    const std::exception& shown = e ? *e : unknown;
    try {
        if (OnException)
            OnException(this, shown);
        else
            ShowException(shown);
    } catch (...) {
        // The exception box itself failed; there is nowhere left to report.
    }
}
