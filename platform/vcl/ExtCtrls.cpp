/*
 * Builds panels, radio groups, bevels, images, timers and a paint box on Qt widgets and QTimer,
 * passing the controls' properties on to them. The radio group remakes its buttons when its list
 * changes and finds them again by the index kept as their object name. In the paint box, drawings
 * go through a canvas into a backing image, Ask gathers what changed into one rectangle, and Paint
 * copies the image to the screen. That image holds either its own pixels or those lent by a shown
 * bitmap, so resizing and recolouring first call ShowOwnPicture.
 */
#include "vcl/ExtCtrls.h"

#include "vcl/FileRules.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>

#include "vcl/ControlSupport.h"
#include "vcl/GroupFrame.h"
#include "vcl/Graphics.h"

using vcl_support::Q;
using vcl_support::S;

namespace {

// A frame that draws its caption, as a panel shows it.
class PanelWidget : public QFrame {
public:
    QString caption;
    Qt::Alignment alignment = Qt::AlignCenter;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QFrame::paintEvent(event);
        if (caption.isEmpty())
            return;
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(contentsRect().adjusted(2, 0, -2, 0), int(alignment), caption);
    }
};

// Forwards paint events to the control through a pointer to its FSelf, because the widget exists
// before the control is fully constructed and may still get events while it is destroyed. A null
// there paints nothing.
class PaintBoxWidget : public QWidget {
public:
    explicit PaintBoxWidget(TPaintBox** owner) : FOwner(owner) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (*FOwner)
            (*FOwner)->Paint();
    }

private:
    TPaintBox** FOwner;
};

using RadioWidget = vcl_support::ManualCheck<QRadioButton>;

}  // namespace

// --- TPanel --------------------------------------------------------------------

TPanel::TPanel(TComponent* owner) : TWinControl(owner, new PanelWidget)
{
    ApplyBevel();
}

void TPanel::SetTextValue(const String& text)
{
    static_cast<PanelWidget*>(Widget())->caption = Q(text);
    TWinControl::SetTextValue(text);
}

void TPanel::SetBevelOuter(TPanelBevel bevel)
{
    FBevelOuter = bevel;
    ApplyBevel();
}

void TPanel::SetBevelInner(TPanelBevel bevel)
{
    FBevelInner = bevel;
    ApplyBevel();
}

void TPanel::ApplyBevel()
{
    auto* f = static_cast<QFrame*>(Widget());
    // The inner bevel counts only when the outer one is bvNone: bvNone outside and bvLowered
    // inside gives a sunken frame, while bvSpace outside hides the inner bevel and draws no frame.
    const TPanelBevel b = FBevelOuter != bvNone ? FBevelOuter : FBevelInner;
    switch (b) {
    case bvLowered: f->setFrameStyle(QFrame::Panel | QFrame::Sunken); break;
    case bvRaised: f->setFrameStyle(QFrame::Panel | QFrame::Raised); break;
    default: f->setFrameStyle(QFrame::NoFrame); break;
    }
}

void TPanel::SetAlignment(TAlignment alignment)
{
    FAlignment = alignment;
    auto* w = static_cast<PanelWidget*>(Widget());
    w->alignment = Qt::AlignVCenter | (alignment == taLeftJustify    ? Qt::AlignLeft
                                       : alignment == taRightJustify ? Qt::AlignRight
                                                                     : Qt::AlignHCenter);
    w->update();
}

// --- TRadioGroup ---------------------------------------------------------------

TRadioGroup::TRadioGroup(TComponent* owner) : TWinControl(owner, new vcl_support::GroupFrame)
{
    FNativeClick = true;
    FItems.OnInserted = [this](int) { Rebuild(); };
    FItems.OnDeleted = [this](int) { Rebuild(); };
    FItems.OnReplaced = [this](int) { Rebuild(); };
    FItems.OnReset = [this] { Rebuild(); };
}

TRadioGroup::~TRadioGroup()
{
    DetachEvents();
    // These callbacks capture this, so they are cleared before the members go and a late change to
    // the list cannot reach Rebuild.
    FItems.OnInserted = nullptr;
    FItems.OnDeleted = nullptr;
    FItems.OnReplaced = nullptr;
    FItems.OnReset = nullptr;
}

String TRadioGroup::GetText() const
{
    return S(static_cast<QGroupBox*>(Widget())->title());
}

void TRadioGroup::SetTextValue(const String& text)
{
    static_cast<QGroupBox*>(Widget())->setTitle(Q(text));
}

void TRadioGroup::Rebuild()
{
    QWidget* box = Widget();
    // findChildren returns a list of its own, so deleting the buttons does not disturb the loop.
    for (QRadioButton* b : box->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly))
        delete b;
    for (int i = 0; i < FItems.Count(); ++i) {
        auto* b = new RadioWidget(box);
        // Qt's own exclusion would refuse to uncheck the checked button, and index -1 needs all of
        // them unchecked. SetItemIndex keeps at most one checked instead.
        b->setAutoExclusive(false);
        b->setText(Q(FItems[i]));
        b->setChecked(i == FItemIndex);
        // Arrange, SetItemIndex and SetItemEnabled read the item's index back from this name.
        b->setObjectName(QString::number(i));
        QObject::connect(b, &QRadioButton::clicked, Context(), [this, i] { SetItemIndex(i); });
        b->show();
    }
    // An index past the new list selects nothing; the list changed, no click.
    if (FItemIndex >= FItems.Count())
        FItemIndex = -1;
    Arrange();
}

// Places the buttons column by column, top to bottom, below one text line left for the title. With
// 5 items in 2 columns there are (5 + 1) / 2 = 3 rows, so item 3 lands in column 1, row 0; in a
// box 200 wide a column is 92 and that button starts at x = 100.
void TRadioGroup::Arrange()
{
    QWidget* box = Widget();
    const auto buttons = box->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly);
    const int n = int(buttons.size());
    if (n == 0)
        return;
    const int columns = std::max(1, FColumns);
    const int rows = (n + columns - 1) / columns;
    const int top = box->fontMetrics().height();
    const int colWidth = std::max(1, (box->width() - 16) / columns);
    const int rowHeight = std::max(1, (box->height() - top - 4) / rows);
    for (QRadioButton* b : buttons) {
        const int i = b->objectName().toInt();
        const int col = i / rows, row = i % rows;
        b->setGeometry(8 + col * colWidth, top + row * rowHeight, colWidth, rowHeight);
    }
}

bool TRadioGroup::WidgetEvent(QEvent* event)
{
    if (event->type() == QEvent::Resize)
        Arrange();
    return TWinControl::WidgetEvent(event);
}

// Selects one item, or none for an index out of range. Choosing the current index again returns
// early and runs no click.
void TRadioGroup::SetItemIndex(int index)
{
    if (index < -1 || index >= FItems.Count())
        index = -1;
    if (index == FItemIndex)
        return;
    // Stored before the buttons change and Click runs, so a handler already reads the new index.
    FItemIndex = index;
    for (QRadioButton* b : Widget()->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Without the block, setChecked would send the button's toggled signal for a change made
        // here.
        QSignalBlocker block(b);
        b->setChecked(b->objectName().toInt() == index);
    }
    Click();
}

void TRadioGroup::SetColumns(int columns)
{
    FColumns = std::max(1, columns);
    Arrange();
}

void TRadioGroup::SetItemEnabled(int index, bool enabled)
{
    for (QRadioButton* b : Widget()->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly))
        if (b->objectName().toInt() == index)
            b->setEnabled(enabled);
}

// --- TBevel --------------------------------------------------------------------

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner, new QFrame)
{
    Widget()->setFocusPolicy(Qt::NoFocus);
    Apply();
}

void TBevel::SetShape(TBevelShape shape)
{
    FShape = shape;
    Apply();
}

void TBevel::SetStyle(TBevelStyle style)
{
    FStyle = style;
    Apply();
}

void TBevel::Apply()
{
    auto* f = static_cast<QFrame*>(Widget());
    const int shadow = FStyle == bsRaised ? QFrame::Raised : QFrame::Sunken;
    // The two horizontal lines share one frame style, as do the two vertical ones; bsBox and
    // bsFrame both fall to the default.
    switch (FShape) {
    case bsTopLine:
    case bsBottomLine: f->setFrameStyle(QFrame::HLine | shadow); break;
    case bsLeftLine:
    case bsRightLine: f->setFrameStyle(QFrame::VLine | shadow); break;
    case bsSpacer: f->setFrameStyle(QFrame::NoFrame); break;
    default: f->setFrameStyle(QFrame::Box | shadow); break;
    }
}

// --- TImage --------------------------------------------------------------------

TImage::TImage(TComponent* owner) : TGraphicControl(owner, new QLabel), FPicture(std::make_unique<TBitmap>())
{
    Widget()->setFocusPolicy(Qt::NoFocus);
}

TImage::~TImage() = default;

bool TImage::LoadFromFile(const String& path)
{
    std::string bytes;
    String reason;
    QImage image;
    // The old picture is replaced only after both reading and decoding have succeeded.
    if (!file_rules::ReadWholeFile(path, file_rules::BitmapCap, bytes, reason) ||
        !image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size())))
        return false;
    FPicture->Image() = image.convertToFormat(QImage::Format_RGB32);
    PictureChanged();
    return true;
}

void TImage::PictureChanged()
{
    static_cast<QLabel*>(Widget())->setPixmap(QPixmap::fromImage(FPicture->Image()));
}

void TImage::SetStretch(bool stretch)
{
    FStretch = stretch;
    static_cast<QLabel*>(Widget())->setScaledContents(stretch);
}

void TImage::SetCenter(bool center)
{
    static_cast<QLabel*>(Widget())->setAlignment(center ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
}

// --- TPaintBox ----------------------------------------------------------------

namespace {

// The widget is made before its control; it learns the control through this
// slot, filled by the constructor.
QWidget* MakePaintBoxWidget(TPaintBox** slot)
{
    *slot = nullptr;
    return new PaintBoxWidget(slot);
}

}  // namespace

// The base constructor runs before FSelf is initialised, so it gets only the address; the body
// fills in the pointer once the members exist.
TPaintBox::TPaintBox(TComponent* owner) : TGraphicControl(owner, MakePaintBoxWidget(&FSelf))
{
    FSelf = this;
    Widget()->setFocusPolicy(Qt::NoFocus);
    // Qt then does not clear the background before a paint, so Paint has to cover the whole area
    // itself, which it does with an image the size of the box.
    Widget()->setAttribute(Qt::WA_OpaquePaintEvent);
    FFillColor = Color();
    FCanvas = std::make_unique<TCanvas>();
    FCanvas->OnChange = [this] {
        // While OnPaint runs the image is shown right after it; outside a
        // paint event a drawing asks for one, of what it changed.
        if (!FPainting)
            Ask(UnshownPart());
    };
}

TPaintBox::~TPaintBox()
{
    DetachEvents();
    // From here a paint event finds no control. The bitmap must also let go of the callback given
    // to it in Show, which captures this box.
    FSelf = nullptr;
    if (FShown)
        FShown->ForgetShownBy();
}

void TPaintBox::Show(TBitmap* bitmap)
{
    if (!bitmap || bitmap->Empty())
        return;
    // Makes sure FImage exists at the current size before it is compared with the bitmap.
    ResizeImage();
    QImage& pixels = bitmap->Image();
    if (pixels.size() != FImage->size() || pixels.format() != FImage->format()) {
        ShowOwnPicture();
        FCanvas->Draw(0, 0, bitmap);
        return;
    }
    bool whole = false;  // the screen may hold anything else
    if (FShown != bitmap) {
        // Must run before FShown is changed: it releases the earlier bitmap, and TakeCopyOfShown
        // sets FShown to null on the way.
        ShowOwnPicture();
        bitmap->SetShownBy([this] { TakeCopyOfShown(); });
        FShown = bitmap;
        whole = true;
    }
    // What the box draws lands in the bitmap, so it counts as drawn there.
    FCanvas->SetDrawnArea(bitmap->Drawn());
    // The bitmap's own pixels (writing through bits() makes them its own
    // if anything shared them), lent to the box's image without a copy.
    uchar* bits = pixels.bits();
    if (FImage->constBits() != bits) {
        *FImage = QImage(bits, pixels.width(), pixels.height(), pixels.bytesPerLine(), pixels.format());
        FShownBits = bits;
        whole = true;
    }
    if (FPainting)
        return;  // the paint under way shows it; what changed stays to be shown
    // Taken even for a whole repaint, so that the next frame starts afresh.
    const QRect changed = UnshownPart();
    if (whole)
        AskWhole();
    else
        Ask(changed);
}

QRect TPaintBox::UnshownPart()
{
    const QRect all(QPoint(0, 0), Widget()->size());  // as AskWhole
    TDrawnArea* drawn = FCanvas->DrawnArea();
    // Without tracking, without a shown bitmap, or once the image has left the lent pixels, no
    // rectangle can be relied on.
    if (!drawn || !FShown || FImage->constBits() != FShownBits)
        return all;
    const TRect r = drawn->TakeUnshown();
    // A tracked area of another size does not describe this image, so its rectangle is not used.
    if (drawn->Width() != FImage->width() || drawn->Height() != FImage->height())
        return all;
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}

void TPaintBox::AskWhole()
{
    Ask(QRect(QPoint(0, 0), Widget()->size()));
}

void TPaintBox::Ask(const QRect& changed)
{
    // During a paint nothing is asked for, as Paint copies the image after OnPaint. A rectangle
    // already covered needs no second update.
    if (FPainting || changed.isEmpty() || FAsked.contains(changed))
        return;
    // Grows to the bounding rectangle: 10 by 10 at (0,0) joined with 10 by 10 at (20,0) gives 30
    // by 10 at (0,0).
    FAsked |= changed;
    Widget()->update(FAsked);
}

void TPaintBox::ShowOwnPicture()
{
    if (FShown)
        FShown->StopShowing();  // runs TakeCopyOfShown
}

void TPaintBox::TakeCopyOfShown()
{
    if (!FShown)
        return;
    // Cleared first, so a second call returns at once.
    FShown = nullptr;
    FCanvas->SetDrawnArea(nullptr);
    // Still on the bitmap's pixels (a drawing on a shared image has given
    // it pixels of its own otherwise): copy them before they go.
    if (FImage->constBits() == FShownBits)
        *FImage = FImage->copy();
    FShownBits = nullptr;
    AskWhole();
}

TCanvas* TPaintBox::Canvas() const
{
    // Made or resized on demand even from a const method, so the canvas returned draws on an image
    // that fits the box.
    const_cast<TPaintBox*>(this)->ResizeImage();
    return FCanvas.get();
}

const QImage& TPaintBox::Image() const
{
    const_cast<TPaintBox*>(this)->ResizeImage();
    return *FImage;
}

void TPaintBox::ApplyColor()
{
    // The canvas is null until the constructor has made it.
    if (!FCanvas || Color() == FFillColor)
        return;
    if (!FImage) {
        // Made in this colour when first needed.
        FFillColor = Color();
        Widget()->update();
        return;
    }
    // Comes before the fill, which would otherwise overwrite the pixels of the shown bitmap.
    ShowOwnPicture();
    FFillColor = Color();
    FImage->fill(vcl_support::ToQtColor(FFillColor));
    AskWhole();
}

void TPaintBox::SizeChanged()
{
    // A box with no image yet needs nothing here, since the image is made at the size it has when
    // first needed.
    if (FImage)
        ResizeImage();
    TGraphicControl::SizeChanged();
}

void TPaintBox::ResizeImage()
{
    // At least 1 by 1, because a QImage with a zero side is a null image that cannot be painted
    // on.
    const int w = std::max(1, Widget()->width()), h = std::max(1, Widget()->height());
    if (!FImage) {
        FFillColor = Color();
        FImage = std::make_unique<QImage>(w, h, QImage::Format_RGB32);
        FImage->fill(vcl_support::ToQtColor(FFillColor));
        FCanvas->SetTarget(FImage.get());
        return;
    }
    if (w == FImage->width() && h == FImage->height())
        return;
    ShowOwnPicture();
    auto image = std::make_unique<QImage>(w, h, QImage::Format_RGB32);
    image->fill(vcl_support::ToQtColor(Color()));
    {
        QPainter p(image.get());
        // Copies the old pixels as they are. Going from 100 by 50 to 120 by 40 keeps the left 100
        // columns of the first 40 rows and leaves the right 20 in the fill colour.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, *FImage);
    }
    // The canvas moves to the new image before the assignment below deletes the old one.
    FCanvas->SetTarget(image.get());
    FImage = std::move(image);
    AskWhole();
}

void TPaintBox::Paint()
{
    // Whatever was asked for is painted now; anything changed from here on
    // asks again.
    FAsked = QRect();
    // Set before ResizeImage and OnPaint, so that neither asks for another repaint of what this
    // paint is about to show.
    FPainting = true;
    ResizeImage();
    // Set anew for each paint, so a brush colour left by the last OnPaint does not carry over.
    FCanvas->Brush()->SetColor(Color());
    DispatchEvent(OnPaint, this);
    // The handler may have begun the box's destruction, and then the image and widget are left
    // alone.
    if (Destroying())
        return;
    FPainting = false;
    // Clipped to the region to repaint: only that part is copied.
    QPainter p(Widget());
    p.drawImage(0, 0, *FImage);
}

// --- TTimer --------------------------------------------------------------------

TTimer::TTimer(TComponent* owner) : TComponent(owner), FTimer(new QTimer)
{
    // FTimer is also the context object, so deleting it ends the connection and the captured this
    // is not used afterwards.
    QObject::connect(FTimer, &QTimer::timeout, FTimer, [this] {
        if (FEnabled)
            DispatchEvent(OnTimer, this);
    });
    UpdateTimer();
}

TTimer::~TTimer()
{
    delete FTimer;
}

void TTimer::SetEnabled(bool enabled)
{
    // Setting the same value again must not restart the wait already running; SetInterval follows
    // the same rule.
    if (enabled == FEnabled)
        return;
    FEnabled = enabled;
    UpdateTimer();
}

void TTimer::SetInterval(unsigned milliseconds)
{
    if (milliseconds == FInterval)
        return;
    FInterval = milliseconds;
    UpdateTimer();
}

// Stops and starts afresh, so a changed interval counts in full from now. An interval of 0 keeps
// the timer stopped even while enabled.
void TTimer::UpdateTimer()
{
    FTimer->stop();
    if (FEnabled && FInterval > 0)
        FTimer->start(int(std::min(FInterval, 0x7FFFFFFFu)));
}
