/*
 * Turns Qt's slider, progress bar, tab widget and tool buttons into controls that keep their own
 * copy of position, range, style or page. A setter corrects or refuses the value, stores it, then
 * pushes it to the widget. Once the widget is connected, code moves a slider, switches a tab or
 * sets a checked mark with the signals blocked, so a signal that gets through comes from the user
 * and may run OnChange or OnClick. The connections use Context() as receiver, so they end when
 * DetachEvents deletes that object. Page controls and tool bars learn of their children through
 * ControlAdded and ControlRemoved, which SetParent leads to.
 */
#include "vcl/ComCtrls.h"

#include <QEvent>
#include <QPainter>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>
#include <string>

#include "vcl/ControlSupport.h"

using vcl_support::Q;
using vcl_support::S;

// --- TTrackBar -----------------------------------------------------------------

namespace {

// A slider that can mark chosen positions instead of every n-th one: the
// style draws the groove and the handle with the tick room it keeps for
// its own marks, and the marks are drawn where the style would draw one
// for that value.
class MarkedSlider : public QSlider {
public:
    explicit MarkedSlider(Qt::Orientation orientation) : QSlider(orientation) {}
    // Borrowed from the track bar: it points at FTicks itself, so a changed list needs only a
    // repaint.
    const std::vector<int>* marks = nullptr;  // null: the style's own marks

    // The handle's middle travels over the length less one handle, starting half a handle in. A
    // horizontal slider 110 pixels wide with a 10 pixel handle and range 0 to 10 has a span of
    // 100, so value 5 gives 50 + 5 = 55. upsideDown comes from the style option and keeps this
    // right for inverted and vertical bars.
    int PixelOf(int value) const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const int handle = style()->pixelMetric(QStyle::PM_SliderLength, &option, this);
        const int span = (orientation() == Qt::Horizontal ? width() : height()) - handle;
        return QStyle::sliderPositionFromValue(minimum(), maximum(), value, span, option.upsideDown) + handle / 2;
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // Without a list, or with ticks turned off, the style paints everything itself.
        if (!marks || tickPosition() == NoTicks) {
            QSlider::paintEvent(event);
            return;
        }
        QPainter painter(this);
        QStyleOptionSlider option;
        initStyleOption(&option);
        // The tick marks are left out of the parts to draw, or the style would add its evenly
        // spaced ones to the chosen ones.
        option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
        const bool horizontal = orientation() == Qt::Horizontal;
        const int length = style()->pixelMetric(QStyle::PM_SliderTickmarkOffset, &option, this);
        painter.setPen(palette().color(QPalette::Dark));
        auto mark = [&](int value) {
            // SetTick accepts any value, so the range is checked at drawing time; a mark outside
            // it appears once the range grows to include it.
            if (value < minimum() || value > maximum())
                return;
            const int at = PixelOf(value);
            // The ends are a pixel longer, as the style draws them.
            const int inset = value == minimum() || value == maximum() ? 1 : 2;
            if (horizontal)
                painter.drawLine(at, height() - 1 - inset, at, height() - length);
            else
                painter.drawLine(width() - 1 - inset, at, width() - length, at);
        };
        // The ends are marked even when the list is empty. A list that also holds an end value
        // just draws the same line twice.
        mark(minimum());
        for (int value : *marks)
            mark(value);
        mark(maximum());
        // Drawn last so that the handle covers the marks and not the other way round.
        style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
    }
};

}  // namespace

TTrackBar::TTrackBar(TComponent* owner) : TWinControl(owner, new MarkedSlider(Qt::Horizontal))
{
    // The slider gets its range before its value, since Qt clamps a value to the current range.
    // The signal is connected afterwards, so setting up runs no OnChange.
    auto* s = static_cast<QSlider*>(Widget());
    s->setRange(FMin, FMax);
    s->setValue(FPosition);
    s->setTickPosition(QSlider::TicksBelow);
    s->setTickInterval(FFrequency);
    s->setPageStep(FPageSize);
    s->setSingleStep(FLineSize);
    // Signals are blocked while code sets the slider, so this is the user.
    QObject::connect(s, &QSlider::valueChanged, Context(), [this](int value) {
        if (value == FPosition)
            return;
        // Stored before the handler runs, so OnChange reads the new Position.
        FPosition = value;
        DispatchEvent(OnChange, this);
    });
}

// The one way in for range and position, so that both change together. With range 0 to 10 and
// position 8, SetMax(5) clamps the position to 5 and runs OnChange once; SetMax(9) leaves it at 8
// and runs nothing.
void TTrackBar::SetParams(int position, int min, int max)
{
    // This also protects std::clamp below, which is undefined when the lower bound is above the
    // upper one.
    if (max < min)
        return;  // refused
    position = std::clamp(position, min, max);
    auto* s = static_cast<QSlider*>(Widget());
    {
        // The block ends with this scope, before OnChange runs, so a handler finds the slider's
        // signals working again.
        QSignalBlocker block(s);
        FMin = min;
        FMax = max;
        s->setRange(min, max);
        s->setValue(position);
    }
    if (position != FPosition) {
        FPosition = position;
        DispatchEvent(OnChange, this);
    }
}

// Because a crossed range is refused, order matters when both ends move: going from 0..10 to
// 20..30 takes SetMax(30) first and then SetMin(20).
void TTrackBar::SetMin(int value) { SetParams(FPosition, value, FMax); }
void TTrackBar::SetMax(int value) { SetParams(FPosition, FMin, value); }
void TTrackBar::SetPosition(int value) { SetParams(value, FMin, FMax); }

void TTrackBar::SetOrientation(TTrackBarOrientation orientation)
{
    // Stored first, because ShowTickStyle reads it to choose the side of the ticks.
    FOrientation = orientation;
    auto* s = static_cast<QSlider*>(Widget());
    s->setOrientation(orientation == trVertical ? Qt::Vertical : Qt::Horizontal);
    // The minimum sits at the top of a vertical bar.
    s->setInvertedAppearance(orientation == trVertical);
    // Keys and wheel are turned round together with the picture, so that they still move the
    // handle the way they point.
    s->setInvertedControls(orientation == trVertical);
    ShowTickStyle();
}

// Brings the widget in line with FTickStyle and FOrientation. With tsManual the tick position
// stays on, because the style then reserves the room in which MarkedSlider draws, and because its
// paintEvent falls back to the style when there are no ticks.
void TTrackBar::ShowTickStyle()
{
    auto* s = static_cast<MarkedSlider*>(Widget());
    const QSlider::TickPosition side = FOrientation == trVertical ? QSlider::TicksRight : QSlider::TicksBelow;
    s->setTickPosition(FTickStyle == tsNone ? QSlider::NoTicks : side);
    s->marks = FTickStyle == tsManual ? &FTicks : nullptr;
    s->update();
}

void TTrackBar::SetTickStyle(TTickStyle style)
{
    FTickStyle = style;
    ShowTickStyle();
}

void TTrackBar::SetTick(int value)
{
    // Repeated values are kept once, so drawing does not slow down when the same scale is set
    // again.
    if (std::find(FTicks.begin(), FTicks.end(), value) == FTicks.end())
        FTicks.push_back(value);
    Widget()->update();
}

int TTrackBar::PositionPixel(int value) const
{
    // Clamped first, so a value beyond the range gives the pixel of the nearer end.
    return static_cast<const MarkedSlider*>(Widget())->PixelOf(std::clamp(value, FMin, FMax));
}

void TTrackBar::ClearTicks()
{
    FTicks.clear();
    Widget()->update();
}

void TTrackBar::SetFrequency(int ticks)
{
    FFrequency = ticks;
    // Frequency() returns the value as given, while the slider gets at least 0, with which Qt
    // picks an interval from the line and page steps.
    static_cast<QSlider*>(Widget())->setTickInterval(std::max(0, ticks));
}

void TTrackBar::SetPageSize(int size)
{
    FPageSize = size;
    static_cast<QSlider*>(Widget())->setPageStep(size);
}

void TTrackBar::SetLineSize(int size)
{
    FLineSize = size;
    static_cast<QSlider*>(Widget())->setSingleStep(size);
}

// --- TUpDown -------------------------------------------------------------------

TUpDown::TUpDown(TComponent* owner) : TWinControl(owner, new QWidget)
{
    // Clicks come from the two inner buttons, so the base class must not make its own click from a
    // mouse release.
    FNativeClick = true;
    auto* up = new QToolButton(Widget());
    auto* down = new QToolButton(Widget());
    // Arrange and SetOrientation find the buttons by these names; a renamed button would no longer
    // be found.
    up->setObjectName("next");
    down->setObjectName("prev");
    up->setArrowType(Qt::UpArrow);
    down->setArrowType(Qt::DownArrow);
    // While a button is held, Qt repeats its clicked signal, and each repeat is a full Step with
    // its own OnClick.
    up->setAutoRepeat(true);
    down->setAutoRepeat(true);
    QObject::connect(up, &QToolButton::clicked, Context(), [this] { Step(btNext); });
    QObject::connect(down, &QToolButton::clicked, Context(), [this] { Step(btPrev); });
    Arrange();
}

void TUpDown::Arrange()
{
    QWidget* w = Widget();
    auto* next = w->findChild<QToolButton*>("next");
    auto* prev = w->findChild<QToolButton*>("prev");
    if (!next || !prev)
        return;
    // The second button takes the odd pixel: a height of 25 gives 12 to the upper and 13 to the
    // lower one. Vertically "next" is on top, horizontally it is on the right, so the growing
    // direction is up or right.
    if (FOrientation == udVertical) {
        const int h = w->height() / 2;
        next->setGeometry(0, 0, w->width(), h);
        prev->setGeometry(0, h, w->width(), w->height() - h);
    } else {
        const int half = w->width() / 2;
        prev->setGeometry(0, 0, half, w->height());
        next->setGeometry(half, 0, w->width() - half, w->height());
    }
}

bool TUpDown::WidgetEvent(QEvent* event)
{
    // The buttons are placed before the base class handles the event, as that may run OnResize.
    if (event->type() == QEvent::Resize)
        Arrange();
    return TWinControl::WidgetEvent(event);
}

void TUpDown::SetOrientation(TUDOrientation orientation)
{
    FOrientation = orientation;
    QWidget* w = Widget();
    w->findChild<QToolButton*>("next")->setArrowType(orientation == udVertical ? Qt::UpArrow : Qt::RightArrow);
    w->findChild<QToolButton*>("prev")->setArrowType(orientation == udVertical ? Qt::DownArrow : Qt::LeftArrow);
    Arrange();
}

void TUpDown::SetMin(int value)
{
    FMin = value;
    // Setting the position again clamps it to the new range and refreshes the associated text.
    SetPosition(FPosition);
}

void TUpDown::SetMax(int value)
{
    FMax = value;
    SetPosition(FPosition);
}

void TUpDown::SetPosition(int value)
{
    // Min may be above Max here, unlike in a track bar: the two are sorted, so Min 10 and Max 0
    // allow 0 to 10.
    const int lo = std::min(FMin, FMax), hi = std::max(FMin, FMax);
    FPosition = std::clamp(value, lo, hi);
    ShowPosition();
}

void TUpDown::SetAssociate(TControl* control)
{
    FAssociate = control;
    ShowPosition();
}

void TUpDown::ShowPosition()
{
    // An equal text is left alone, so an unchanged position does not set it again.
    if (FAssociate && FAssociate->Text() != std::to_string(FPosition))
        FAssociate->SetText(std::to_string(FPosition));
}

// Passing an end lands exactly on an end and carries no remainder. With range 0 to 100, position
// 95 and increment 10, a step up gives 105, which becomes 0 with Wrap and 100 without. OnClick
// runs even when the position stays where it was.
void TUpDown::Step(TUDBtnType button)
{
    const int lo = std::min(FMin, FMax), hi = std::max(FMin, FMax);
    // Summed as long long, so a position near the limit of int cannot overflow before it is
    // compared.
    long long next = FPosition + (button == btNext ? 1LL : -1LL) * FIncrement;
    if (next > hi)
        next = FWrap ? lo : hi;
    else if (next < lo)
        next = FWrap ? hi : lo;
    FPosition = int(next);
    ShowPosition();
    DispatchEvent(OnClick, this, button);
}

// --- TProgressBar --------------------------------------------------------------

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner, new QProgressBar)
{
    static_cast<QProgressBar*>(Widget())->setTextVisible(false);
    Apply();
}

// The range goes first, because QProgressBar ignores a value outside its range. A Max below Min
// collapses the range to Min alone: Min 200 with Max 100 gives 200..200. FMax keeps its value, so
// a later SetMin can open the range again.
void TProgressBar::Apply()
{
    auto* p = static_cast<QProgressBar*>(Widget());
    p->setRange(FMin, std::max(FMin, FMax));
    p->setValue(FPosition);
}

void TProgressBar::SetMin(int value)
{
    FMin = value;
    FPosition = std::clamp(FPosition, FMin, std::max(FMin, FMax));
    Apply();
}

void TProgressBar::SetMax(int value)
{
    FMax = value;
    FPosition = std::clamp(FPosition, FMin, std::max(FMin, FMax));
    Apply();
}

void TProgressBar::SetPosition(int value)
{
    FPosition = std::clamp(value, FMin, std::max(FMin, FMax));
    Apply();
}

void TProgressBar::SetOrientation(TProgressBarOrientation orientation)
{
    static_cast<QProgressBar*>(Widget())->setOrientation(orientation == pbVertical ? Qt::Vertical
                                                                                   : Qt::Horizontal);
}

// --- TTabSheet -----------------------------------------------------------------

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner, new QWidget) {}

TPageControl* TTabSheet::PageControl() const
{
    // Worked out from the parent each time, so it cannot disagree with it; null when there is no
    // parent or it is another kind of control.
    return dynamic_cast<TPageControl*>(Parent());
}

void TTabSheet::SetPageControl(TPageControl* control)
{
    // SetParent does the work: the old page control drops its tab in ControlRemoved and the new
    // one makes a tab in ControlAdded.
    SetParent(control);
}

int TTabSheet::PageIndex() const
{
    TPageControl* pc = PageControl();
    if (!pc)
        return -1;
    for (int i = 0; i < pc->ControlCount(); ++i)
        if (pc->Controls(i) == this)
            return i;
    return -1;
}

void TTabSheet::SetTextValue(const String& text)
{
    // The sheet keeps the caption itself, as it has no tab outside a page control; ControlAdded
    // hands it to the tab later.
    FCaption = text;
    if (TPageControl* pc = PageControl()) {
        auto* tabs = static_cast<QTabWidget*>(pc->Widget());
        tabs->setTabText(tabs->indexOf(Widget()), Q(text));
    }
}

void TTabSheet::SetTabVisible(bool visible)
{
    FTabVisible = visible;
    if (TPageControl* pc = PageControl()) {
        auto* tabs = static_cast<QTabWidget*>(pc->Widget());
        // Hiding the current tab makes Qt choose another. Its signal is blocked and
        // PageSwitched(false) called instead, so OnHide and OnShow run but OnChange does not.
        QSignalBlocker block(tabs);
        tabs->setTabVisible(tabs->indexOf(Widget()), visible);
        pc->PageSwitched(false);
    }
}

// --- TPageControl --------------------------------------------------------------

TPageControl::TPageControl(TComponent* owner) : TWinControl(owner, new QTabWidget)
{
    FNativeClick = true;
    auto* tabs = static_cast<QTabWidget*>(Widget());
    QObject::connect(tabs, &QTabWidget::currentChanged, Context(), [this] { PageSwitched(true); });
}

TPageControl::~TPageControl()
{
    // Done here, while this object is still whole: from now on Qt's signal no longer arrives and
    // PageSwitched returns at once, so deleting the pages runs no page handlers.
    DetachEvents();
}

void TPageControl::ControlAdded(TControl* control)
{
    if (auto* sheet = dynamic_cast<TTabSheet*>(control)) {
        auto* tabs = static_cast<QTabWidget*>(Widget());
        // Qt makes the first tab current by itself. That is no choice of the user, so the signal
        // is blocked and the page gets its OnShow from PageSwitched(false).
        QSignalBlocker block(tabs);
        tabs->addTab(sheet->Widget(), Q(sheet->Caption()));
        tabs->setTabVisible(tabs->indexOf(sheet->Widget()), sheet->TabVisible());
        PageSwitched(false);
    }
}

// This also runs from the destructor of a sheet, when the object is no more than a TControl and a
// cast to TTabSheet would fail. The tab is therefore found by its widget, which still exists.
void TPageControl::ControlRemoved(TControl* control)
{
    auto* tabs = static_cast<QTabWidget*>(Widget());
    const int i = tabs->indexOf(control->Widget());
    if (i >= 0) {
        QSignalBlocker block(tabs);
        tabs->removeTab(i);
    }
    // Forgotten before PageSwitched, which would otherwise run OnHide on a sheet that may be half
    // destroyed. The page that takes its place still gets OnShow.
    if (FShown == control)
        FShown = nullptr;
    PageSwitched(false);
}

int TPageControl::PageCount() const
{
    int n = 0;
    for (int i = 0; i < ControlCount(); ++i)
        if (dynamic_cast<TTabSheet*>(Controls(i)))
            ++n;
    return n;
}

// Counts sheets only, skipping other children; an index out of range, negative included, gives
// null.
TTabSheet* TPageControl::Pages(int index) const
{
    int n = 0;
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* sheet = dynamic_cast<TTabSheet*>(Controls(i)))
            if (n++ == index)
                return sheet;
    return nullptr;
}

TTabSheet* TPageControl::ActivePage() const
{
    auto* tabs = static_cast<QTabWidget*>(Widget());
    return dynamic_cast<TTabSheet*>(TControl::FromWidget(tabs->currentWidget()));
}

void TPageControl::SetActivePage(TTabSheet* page)
{
    // A page of another page control is ignored.
    if (page && page->PageControl() != this)
        return;
    auto* tabs = static_cast<QTabWidget*>(Widget());
    {
        QSignalBlocker block(tabs);
        tabs->setCurrentIndex(page ? tabs->indexOf(page->Widget()) : -1);
    }
    PageSwitched(false);
}

int TPageControl::ActivePageIndex() const
{
    TTabSheet* page = ActivePage();
    return page ? page->PageIndex() : -1;
}

void TPageControl::SetActivePageIndex(int index)
{
    SetActivePage(Pages(index));
}

// Compares the page now in front with FShown, the last one announced, so a call without a real
// switch runs neither OnHide nor OnShow. The order is OnHide of the old page, OnShow of the new
// one, then OnChange.
void TPageControl::PageSwitched(bool byUser)
{
    if (Destroying())
        return;
    TTabSheet* now = ActivePage();
    if (now != FShown) {
        TTabSheet* old = FShown;
        // Updated before the handlers, so a switch made inside one is compared with the new page.
        FShown = now;
        if (old)
            DispatchEvent(old->OnHide, old);
        if (now)
            DispatchEvent(now->OnShow, now);
    }
    if (byUser)
        DispatchEvent(OnChange, this);
}

// --- TToolBar ------------------------------------------------------------------

TToolBar::TToolBar(TComponent* owner) : TWinControl(owner, new QWidget)
{
    SetAlign(alTop);
    SetHeight(29);
}

// Hidden controls take no room and separators take 8 pixels. With the button width at 23, a
// button, a separator and a button start at 0, 23 and 31. Other controls keep their width but get
// the button height.
void TToolBar::Arrange()
{
    int x = 0;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (!c->Visible())
            continue;
        int w = c->Width();
        if (auto* b = dynamic_cast<TToolButton*>(c))
            w = (b->Style() == tbsSeparator || b->Style() == tbsDivider) ? 8 : FButtonWidth;
        c->SetBounds(x, 2, w, FButtonHeight);
        x += w;
    }
}

// --- TToolButton ---------------------------------------------------------------

TToolButton::TToolButton(TComponent* owner) : TGraphicControl(owner, new vcl_support::ManualCheck<QToolButton>)
{
    // The click comes from Qt's clicked signal; without this flag the mouse release would run
    // OnClick a second time.
    FNativeClick = true;
    auto* b = static_cast<QToolButton*>(Widget());
    b->setAutoRaise(true);
    // Pressing a tool button leaves the focus in the field being edited.
    b->setFocusPolicy(Qt::NoFocus);
    QObject::connect(b, &QToolButton::clicked, Context(), [this] {
        // ManualCheck stops Qt from toggling the mark, so it is toggled here, before Click, and
        // OnClick reads the new Down.
        if (FStyle == tbsCheck)
            SetDown(!FDown);
        Click();
    });
}

void TToolButton::SetStyle(TToolButtonStyle style)
{
    FStyle = style;
    auto* b = static_cast<QToolButton*>(Widget());
    b->setCheckable(style == tbsCheck);
    // Separators and dividers are disabled whatever Enabled says; going back to a button style
    // restores the control's own setting.
    b->setEnabled(style != tbsSeparator && style != tbsDivider && Enabled());
    // The width depends on the style, so the buttons after this one may have to move.
    if (auto* bar = dynamic_cast<TToolBar*>(Parent()))
        bar->Arrange();
}

void TToolButton::SetDown(bool down)
{
    FDown = down;
    auto* b = static_cast<QToolButton*>(Widget());
    QSignalBlocker block(b);
    // Qt ignores setChecked on a button that is not checkable, so this comes first and lets a
    // button of any style be shown pressed.
    b->setCheckable(true);
    b->setChecked(down);
}

String TToolButton::GetText() const
{
    return S(static_cast<QToolButton*>(Widget())->text());
}

void TToolButton::SetTextValue(const String& text)
{
    static_cast<QToolButton*>(Widget())->setText(Q(text));
}
