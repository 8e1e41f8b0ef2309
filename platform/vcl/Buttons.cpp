/*
 * Implements latching speed buttons on a QToolButton and bit buttons whose kind sets caption and
 * modal result. For a speed button FDown is the state that counts, and ShowDown copies it to the
 * widget. User clicks enter through UserClick, which updates the latch before running Click; code
 * enters through SetDown, which does not call Click. Groups have no object of their own: members
 * are found by scanning the parent's controls for the same FGroupIndex.
 */
#include "vcl/Buttons.h"

#include <QSignalBlocker>
#include <QToolButton>

#include "vcl/ControlSupport.h"
#include "vcl/Forms.h"

using vcl_support::Q;
using vcl_support::S;

// --- TSpeedButton --------------------------------------------------------------

TSpeedButton::TSpeedButton(TComponent* owner)
    : TGraphicControl(owner, new vcl_support::ManualCheck<QToolButton>)
{
    FNativeClick = true;
    auto* b = static_cast<QToolButton*>(Widget());
    // Clicking the button leaves the keyboard focus where it was.
    b->setFocusPolicy(Qt::NoFocus);
    b->setCheckable(true);
    QObject::connect(b, &QToolButton::clicked, Context(), [this] { UserClick(); });
}

void TSpeedButton::ShowDown()
{
    auto* b = static_cast<QToolButton*>(Widget());
    // setChecked emits toggled when the state changes; blocking signals keeps this update silent.
    QSignalBlocker block(b);
    b->setChecked(FDown);
}

void TSpeedButton::SetDown(bool down)
{
    if (FGroupIndex == 0)
        down = false;  // only grouped buttons latch
    if (down == FDown)
        return;
    if (!down && !FAllowAllUp) {
        // The last button down in a group without AllowAllUp stays down.
        bool otherDown = false;
        if (TWinControl* p = Parent())
            for (int i = 0; i < p->ControlCount(); ++i)
                if (auto* o = dynamic_cast<TSpeedButton*>(p->Controls(i)))
                    otherDown |= o != this && o->FGroupIndex == FGroupIndex && o->FDown;
        if (!otherDown)
            return;
    }
    FDown = down;
    ShowDown();
    if (down)
        if (TWinControl* p = Parent())
            for (int i = 0; i < p->ControlCount(); ++i)
                if (auto* o = dynamic_cast<TSpeedButton*>(p->Controls(i));
                    o && o != this && o->FGroupIndex == FGroupIndex && o->FDown) {
                    // Set directly instead of through SetDown, since this button is already down
                    // and there is nothing left to refuse.
                    o->FDown = false;
                    o->ShowDown();
                }
}

void TSpeedButton::UserClick()
{
    if (FGroupIndex != 0) {
        // A click on a button that is down without AllowAllUp changes no state but still reaches
        // Click.
        if (!FDown)
            SetDown(true);
        else if (FAllowAllUp) {
            FDown = false;
            ShowDown();
        }
    }
    Click();
}

void TSpeedButton::SetFlat(bool flat)
{
    FFlat = flat;
    static_cast<QToolButton*>(Widget())->setAutoRaise(flat);
}

String TSpeedButton::GetText() const
{
    return S(static_cast<QToolButton*>(Widget())->text());
}

void TSpeedButton::SetTextValue(const String& text)
{
    static_cast<QToolButton*>(Widget())->setText(Q(text));
}

// --- TBitBtn -------------------------------------------------------------------

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner) {}

void TBitBtn::SetKind(TBitBtnKind kind)
{
    struct KindInfo {
        const char* caption;
        TModalResult result;
    };
    // Indexed by TBitBtnKind, so the rows must keep the order of the enum.
    static const KindInfo info[] = {
        {"", mrNone},        {"OK", mrOk},         {"Cancel", mrCancel}, {"&Help", mrNone},
        {"&Yes", mrYes},     {"&No", mrNo},        {"&Close", mrNone},   {"Abort", mrAbort},
        {"&Retry", mrRetry}, {"&Ignore", mrIgnore}, {"&All", mrAll},
    };
    FKind = kind;
    // A custom button keeps the caption and modal result it has.
    if (kind == bkCustom)
        return;
    SetCaption(info[kind].caption);
    SetModalResult(info[kind].result);
}

void TBitBtn::Click()
{
    // Closing replaces the normal click; without a parent form the button acts as a plain one.
    if (FKind == bkClose)
        if (TForm* form = ParentForm()) {
            form->Close();
            return;
        }
    TButton::Click();
}
