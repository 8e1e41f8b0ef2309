/*
 * Puts Qt widgets behind the control classes: a constructor makes the widget, and the later
 * methods cast Widget() back to that same type, so the two must agree. What the user does arrives
 * through Qt signals and ends in Click() or DispatchEvent(). Setters called by code block the
 * widget's signals where these would report the change as well, then run the handler themselves if
 * the control is meant to report it. Memo, combo box and list box also hold a string list whose
 * hooks carry its changes to the widget; the memo copies typed text back into its list too.
 */
#include "vcl/StdCtrls.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QValidator>

#include "vcl/ControlSupport.h"
#include "vcl/DialogKeys.h"
#include "vcl/GroupFrame.h"
#include "vcl/Forms.h"
#include "vcl/VirtualKeys.h"

using vcl_support::Q;
using vcl_support::S;

namespace {

// Gives the horizontal half only; the edit and the label add their own vertical flag. Values other
// than right and centre count as left.
Qt::Alignment HorizontalOf(TAlignment a)
{
    switch (a) {
    case taRightJustify: return Qt::AlignRight;
    case taCenter: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
    }
}

// Refuses an edit that leaves more characters than the limit, as a limit on
// typing does. Unlike the line edit's own maximum length it leaves alone a
// text set by code (a list entry chosen), which the line edit would cut: a
// rate list holds "192000" under a limit of 5 typed characters.
class TypedLength : public QValidator {
public:
    // The parent owns the validator, so it goes with the edit part it was made for.
    TypedLength(int limit, QObject* parent) : QValidator(parent), FLimit(limit) {}
    State validate(QString& input, int&) const override
    {
        // Invalid makes the line edit take the typed change back. With a limit of 5, "19200" is
        // accepted and a sixth character is refused.
        return input.size() <= FLimit ? Acceptable : Invalid;
    }

private:
    int FLimit;
};

}  // namespace

// --- TButton -------------------------------------------------------------------

TButton::TButton(TComponent* owner) : TWinControl(owner, new QPushButton)
{
    // Clicks reach Click() through the widget's own signal connected below, as in the check box
    // and the radio button.
    FNativeClick = true;
    auto* b = static_cast<QPushButton*>(Widget());
    QObject::connect(b, &QPushButton::clicked, Context(), [this] { Click(); });
}

void TButton::Click()
{
    // The form's result is set before the handler runs, so OnClick finds it in place and can still
    // replace it. A button outside a form only runs its handler.
    if (FModalResult != mrNone)
        if (TForm* form = ParentForm())
            form->SetModalResult(FModalResult);
    TWinControl::Click();
}

void TButton::SetDefault(bool value)
{
    FDefault = value;
    static_cast<QPushButton*>(Widget())->setDefault(value);
}

bool TButton::WidgetEvent(QEvent* event)
{
    // The base class sees the event first, and what it handles goes no further.
    if (TWinControl::WidgetEvent(event))
        return true;
    // The toolkit's button answers Return only in its own dialogs, or when
    // marked default, and then to a held key's repeats as well.
    if (event->type() != QEvent::KeyPress || dialog_keys::DialogKeyOf(*static_cast<QKeyEvent*>(event)) != VK_RETURN)
        return false;
    // A repeat of a held key is not a new press: it clicks nothing, yet is still reported as
    // handled below, so the toolkit's button does not act on it either.
    if (dialog_keys::NewPress(*static_cast<QKeyEvent*>(event)))
        Click();
    return true;
}

String TButton::GetText() const
{
    return S(static_cast<QPushButton*>(Widget())->text());
}

void TButton::SetTextValue(const String& text)
{
    static_cast<QPushButton*>(Widget())->setText(Q(text));
}

// --- TCheckBox -----------------------------------------------------------------

TCheckBox::TCheckBox(TComponent* owner) : TWinControl(owner, new QCheckBox)
{
    FNativeClick = true;
    auto* b = static_cast<QCheckBox*>(Widget());
    // Qt has toggled the box already when it reports a click.
    QObject::connect(b, &QCheckBox::clicked, Context(), [this, b] {
        // FChecked is a copy of the widget's state and has to be brought up to date before
        // Click(), or the handler would read the old value from Checked().
        FChecked = b->isChecked();
        Click();
    });
}

void TCheckBox::SetChecked(bool checked)
{
    // Besides skipping needless work, this ends the recursion when an OnClick handler sets the
    // same state again.
    if (checked == FChecked)
        return;
    FChecked = checked;
    {
        // Only the widget catches up here; the one report of the change is the Click() below,
        // after the block has ended.
        QSignalBlocker block(Widget());
        static_cast<QCheckBox*>(Widget())->setChecked(checked);
    }
    Click();
}

void TCheckBox::SetAlignment(TAlignment alignment)
{
    // The side of the box follows the widget's layout direction, so that is what gets switched.
    // Values other than taLeftJustify put the box on the left.
    Widget()->setLayoutDirection(alignment == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}

String TCheckBox::GetText() const
{
    return S(static_cast<QCheckBox*>(Widget())->text());
}

void TCheckBox::SetTextValue(const String& text)
{
    static_cast<QCheckBox*>(Widget())->setText(Q(text));
}

// --- TRadioButton --------------------------------------------------------------

TRadioButton::TRadioButton(TComponent* owner)
    : TWinControl(owner, new vcl_support::ManualCheck<QRadioButton>)
{
    FNativeClick = true;
    auto* b = static_cast<QRadioButton*>(Widget());
    // Qt's own grouping is switched off because SetChecked() clears the other buttons itself and
    // has to keep their FChecked in step.
    b->setAutoExclusive(false);
    // A click on a checked button changes nothing and runs nothing.
    QObject::connect(b, &QRadioButton::clicked, Context(), [this] { SetChecked(true); });
}

// Changes the picture only. The caller sets FChecked, and no signal or handler runs.
void TRadioButton::ShowChecked(bool checked)
{
    QSignalBlocker block(Widget());
    static_cast<QRadioButton*>(Widget())->setChecked(checked);
}

void TRadioButton::SetChecked(bool checked)
{
    if (checked == FChecked)
        return;
    // The new state is stored and shown first, then the siblings are cleared, and Click() comes
    // last. With A checked, B.SetChecked(true) sets B, clears A and runs B's OnClick, which
    // already finds A unchecked.
    FChecked = checked;
    ShowChecked(checked);
    if (!checked)
        return;
    // The group is made of the parent's direct children of this type. Without a parent nothing is
    // cleared, but the handler still runs.
    if (TWinControl* parent = Parent())
        for (int i = 0; i < parent->ControlCount(); ++i)
            if (auto* other = dynamic_cast<TRadioButton*>(parent->Controls(i)); other && other != this) {
                other->FChecked = false;
                other->ShowChecked(false);
            }
    Click();
}

String TRadioButton::GetText() const
{
    return S(static_cast<QRadioButton*>(Widget())->text());
}

void TRadioButton::SetTextValue(const String& text)
{
    static_cast<QRadioButton*>(Widget())->setText(Q(text));
}

// --- TEdit ---------------------------------------------------------------------

TEdit::TEdit(TComponent* owner) : TWinControl(owner, new QLineEdit)
{
    FColor = clWindow;
    auto* e = static_cast<QLineEdit*>(Widget());
    // textEdited reports typing only; changes from code are handled in SetText.
    QObject::connect(e, &QLineEdit::textEdited, Context(), [this] { DispatchEvent(OnChange, this); });
}

String TEdit::GetText() const
{
    return S(static_cast<QLineEdit*>(Widget())->text());
}

// Setting the text already shown does nothing, so a handler that writes the same text back does
// not start itself again. The event is sent after the blocked part, once the new text is in place.
void TEdit::SetTextValue(const String& text)
{
    auto* e = static_cast<QLineEdit*>(Widget());
    const QString t = Q(text);
    if (t == e->text())
        return;
    {
        QSignalBlocker block(e);
        e->setText(t);
        // A text set from code is read from its start, as a person reads a
        // long number; one being typed keeps its caret.
        if (!e->hasFocus())
            e->setCursorPosition(0);
    }
    DispatchEvent(OnChange, this);
}

void TEdit::ApplyColor()
{
    QPalette p = Widget()->palette();
    // Base is the palette role a line edit paints its field with; the window role would leave the
    // field as it was.
    p.setColor(QPalette::Base, vcl_support::ToQtColor(Color()));
    Widget()->setPalette(p);
}

void TEdit::SetReadOnly(bool readOnly)
{
    FReadOnly = readOnly;
    static_cast<QLineEdit*>(Widget())->setReadOnly(readOnly);
}

void TEdit::SetMaxLength(int length)
{
    FMaxLength = length;
    // Zero or less stands for no limit, and the line edit then gets its own default maximum, as a
    // real maximum of 0 would let nothing in. Unlike TypedLength, this maximum also cuts a text
    // set by code.
    static_cast<QLineEdit*>(Widget())->setMaxLength(length > 0 ? length : 32767);
}

void TEdit::SetAlignment(TAlignment alignment)
{
    static_cast<QLineEdit*>(Widget())->setAlignment(HorizontalOf(alignment) | Qt::AlignVCenter);
}

void TEdit::SelectAll()
{
    static_cast<QLineEdit*>(Widget())->selectAll();
}

// --- TMemo ---------------------------------------------------------------------

TMemo::TMemo(TComponent* owner) : TWinControl(owner, new QPlainTextEdit)
{
    FColor = clWindow;
    auto* e = static_cast<QPlainTextEdit*>(Widget());
    // Whichever way the list changes, the whole text is built again, so the index is not needed.
    FLines.OnInserted = [this](int) { LinesChanged(); };
    FLines.OnDeleted = [this](int) { LinesChanged(); };
    FLines.OnReplaced = [this](int) { LinesChanged(); };
    FLines.OnReset = [this] { LinesChanged(); };
    // Reached by typing, since the changes made from code block this signal. Lines are brought up
    // to date before the handler can read them.
    QObject::connect(e, &QPlainTextEdit::textChanged, Context(), [this] {
        ReadBack();
        DispatchEvent(OnChange, this);
    });
}

TMemo::~TMemo()
{
    // The hooks hold this object and are emptied before its members and base class are taken down,
    // so a late change to the list cannot reach a widget that is going away.
    DetachEvents();
    FLines.OnInserted = nullptr;
    FLines.OnDeleted = nullptr;
    FLines.OnReplaced = nullptr;
    FLines.OnReset = nullptr;
}

void TMemo::LinesChanged()
{
    // ReadBack() is filling the list from the widget. Writing the text back now would reset the
    // caret and the undo history at each typed character, and run OnChange a second time.
    if (FSyncing)
        return;
    auto* e = static_cast<QPlainTextEdit*>(Widget());
    String text;
    // Line breaks go between lines only: "a" and "b" give "a\nb". One after the last line would
    // show as an extra empty line.
    for (int i = 0; i < FLines.Count(); ++i) {
        if (i)
            text += '\n';
        text += FLines[i];
    }
    {
        QSignalBlocker block(e);
        e->setPlainText(Q(text));
    }
    DispatchEvent(OnChange, this);
}

void TMemo::ReadBack()
{
    // SetText() runs the list's hooks, and the flag turns the resulting LinesChanged() calls into
    // no-ops. It must be cleared again, or later changes to Lines would not reach the widget.
    FSyncing = true;
    FLines.SetText(S(static_cast<QPlainTextEdit*>(Widget())->toPlainText()));
    FSyncing = false;
}

String TMemo::GetText() const
{
    return S(static_cast<QPlainTextEdit*>(Widget())->toPlainText());
}

void TMemo::SetTextValue(const String& text)
{
    auto* e = static_cast<QPlainTextEdit*>(Widget());
    if (Q(text) == e->toPlainText())
        return;
    {
        QSignalBlocker block(e);
        e->setPlainText(Q(text));
    }
    // The blocked signal would have done this, so the lines are read back by hand, and before
    // OnChange, so that Lines and Text agree in the handler.
    ReadBack();
    DispatchEvent(OnChange, this);
}

void TMemo::ApplyColor()
{
    QPalette p = Widget()->palette();
    p.setColor(QPalette::Base, vcl_support::ToQtColor(Color()));
    Widget()->setPalette(p);
}

void TMemo::SetReadOnly(bool readOnly)
{
    FReadOnly = readOnly;
    static_cast<QPlainTextEdit*>(Widget())->setReadOnly(readOnly);
}

void TMemo::SetWordWrap(bool wrap)
{
    static_cast<QPlainTextEdit*>(Widget())->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth
                                                                 : QPlainTextEdit::NoWrap);
}

void TMemo::SetScrollBars(TScrollStyle style)
{
    auto* e = static_cast<QPlainTextEdit*>(Widget());
    // A direction that is allowed shows its bar only when the text needs it; one that is not
    // allowed has no bar even when the text is cut off.
    const bool h = style == ssHorizontal || style == ssBoth, v = style == ssVertical || style == ssBoth;
    e->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    e->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

// --- TLabel --------------------------------------------------------------------

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner, new QLabel)
{
    Widget()->setFocusPolicy(Qt::NoFocus);
    // QLabel centres its text vertically by default, so the tlTop default has to be passed on at
    // once.
    ApplyAlignment();
}

String TLabel::GetText() const
{
    return S(static_cast<QLabel*>(Widget())->text());
}

void TLabel::SetTextValue(const String& text)
{
    static_cast<QLabel*>(Widget())->setText(Q(text));
    FitSize();
}

// Called after changes of text, word wrap and the AutoSize setting itself. With AutoSize off, the
// bounds stay as they were set.
void TLabel::FitSize()
{
    if (!FAutoSize)
        return;
    const QSize hint = Widget()->sizeHint();
    // A right-aligned label grows to the left, as its text is anchored there.
    int left = Left();
    // Keeps the right edge still: at left 100 and width 50, a hint of 70 gives 100 + 50 - 70 = 80,
    // and the edge stays at 150.
    if (FAlignment == taRightJustify)
        left += Width() - hint.width();
    // With word wrap on, the height is left to whoever set it.
    SetBounds(left, Top(), hint.width(), FWordWrap ? Height() : hint.height());
}

void TLabel::SetAutoSize(bool autoSize)
{
    FAutoSize = autoSize;
    FitSize();
}

void TLabel::SetAlignment(TAlignment alignment)
{
    FAlignment = alignment;
    ApplyAlignment();
}

void TLabel::SetLayout(TTextLayout layout)
{
    FLayout = layout;
    ApplyAlignment();
}

void TLabel::ApplyAlignment()
{
    // QLabel takes both directions as one value, so each change of alignment or layout sets the
    // two together.
    const Qt::Alignment v = FLayout == tlCenter ? Qt::AlignVCenter
                            : FLayout == tlBottom ? Qt::AlignBottom
                                                  : Qt::AlignTop;
    static_cast<QLabel*>(Widget())->setAlignment(HorizontalOf(FAlignment) | v);
}

void TLabel::SetTransparent(bool transparent)
{
    FTransparent = transparent;
    ApplyColor();
}

void TLabel::ApplyColor()
{
    // Without a fill of its own the label lets its parent's background show through, so the base
    // class's colouring is skipped.
    if (FTransparent) {
        Widget()->setAutoFillBackground(false);
        return;
    }
    TGraphicControl::ApplyColor();
}

void TLabel::SetWordWrap(bool wrap)
{
    FWordWrap = wrap;
    static_cast<QLabel*>(Widget())->setWordWrap(wrap);
    FitSize();
}

// --- TComboBox -----------------------------------------------------------------

TComboBox::TComboBox(TComponent* owner) : TWinControl(owner, new QComboBox)
{
    FColor = clWindow;
    auto* c = static_cast<QComboBox*>(Widget());
    // Matches the initial FStyle, csDropDown, whose text can be edited.
    c->setEditable(true);
    // Otherwise Return in the edit part would add the typed text to the widget's list behind the
    // back of FItems, and row i would no longer be FItems[i]. The hooks below pass their indexes
    // straight through and rely on that match.
    c->setInsertPolicy(QComboBox::NoInsert);
    FItems.OnInserted = [this, c](int i) {
        QSignalBlocker block(c);
        const QString keep = c->currentText();
        c->insertItem(i, Q(FItems[i]));
        if (FStyle != csDropDownList && c->currentIndex() < 0)
            c->setEditText(keep);
    };
    FItems.OnDeleted = [c](int i) {
        QSignalBlocker block(c);
        c->removeItem(i);
    };
    FItems.OnReplaced = [this, c](int i) {
        QSignalBlocker block(c);
        c->setItemText(i, Q(FItems[i]));
    };
    FItems.OnReset = [this, c] {
        QSignalBlocker block(c);
        // Read before the rows go, as clearing them empties the edit part too.
        const QString keep = c->currentText();
        QStringList all;
        for (const String& s : FItems.Items())
            all << Q(s);
        // A list refilled with what it holds (the bin lists, refilled at
        // every new rate or transform size, thousands of entries each) keeps
        // its rows: making them again is most of what a refill costs.
        bool same = c->count() == all.size();
        // The counts are compared first, then the rows up to the first difference.
        for (int i = 0; same && i < c->count(); ++i)
            same = c->itemText(i) == all[i];
        if (!same) {
            c->clear();
            c->addItems(all);
        }
        // A refill drops the selection even when the rows were kept. That empties the edit part,
        // so its text is put back: a chosen "48000" stays visible, but no row is current. A
        // csDropDownList box shows nothing selected.
        c->setCurrentIndex(-1);
        if (FStyle != csDropDownList)
            c->setEditText(keep);
    };
    // Qt sends this for the user's choices only, also when the current entry is picked again.
    // OnSelect runs before OnChange.
    QObject::connect(c, &QComboBox::activated, Context(), [this] {
        DispatchEvent(OnSelect, this);
        DispatchEvent(OnChange, this);
    });
    HookEdit();
}

void TComboBox::HookEdit()
{
    // Typing in the edit part is a change by the user. A new edit part comes
    // with every switch to an editable style.
    QLineEdit* edit = static_cast<QComboBox*>(Widget())->lineEdit();
    // The mark sits on the edit part itself, so calling this again for the same one does not
    // connect it twice, which would run OnChange twice for each typed character. A csDropDownList
    // box has no edit part.
    if (!edit || edit->property("korvelleHooked").toBool())
        return;
    edit->setProperty("korvelleHooked", true);
    QObject::connect(edit, &QLineEdit::textEdited, Context(), [this] { DispatchEvent(OnChange, this); });
}

TComboBox::~TComboBox()
{
    // As in the memo, the hooks hold the widget and are emptied before anything is taken down.
    DetachEvents();
    FItems.OnInserted = nullptr;
    FItems.OnDeleted = nullptr;
    FItems.OnReplaced = nullptr;
    FItems.OnReset = nullptr;
}

void TComboBox::SetStyle(TComboBoxStyle style)
{
    FStyle = style;
    auto* c = static_cast<QComboBox*>(Widget());
    QSignalBlocker block(c);
    c->setEditable(style != csDropDownList);
    c->setInsertPolicy(QComboBox::NoInsert);
    // Both calls must follow setEditable(), which may just have made an edit part that has neither
    // the connection nor the length limit. csDropDown and csSimple are treated alike.
    HookEdit();
    ApplyMaxLength();
}

void TComboBox::SetMaxLength(int length)
{
    FMaxLength = std::max(0, length);
    ApplyMaxLength();
}

void TComboBox::ApplyMaxLength()
{
    // A new edit part comes with every switch to an editable style.
    QLineEdit* edit = static_cast<QComboBox*>(Widget())->lineEdit();
    if (!edit)
        return;
    // The line edit does not delete a validator that is replaced, so without this the old ones
    // would pile up until the edit part goes.
    delete edit->validator();
    edit->setValidator(FMaxLength > 0 ? new TypedLength(FMaxLength, edit) : nullptr);
}

int TComboBox::ItemIndex() const
{
    auto* c = static_cast<QComboBox*>(Widget());
    // The widget keeps its current row while the user types: with "44100" chosen and changed to
    // "44101", the row is still current but the answer is -1.
    const int i = c->currentIndex();
    // Text typed over a selection that no longer matches it selects nothing.
    if (i >= 0 && FStyle != csDropDownList && c->currentText() != c->itemText(i))
        return -1;
    return i;
}

void TComboBox::SetItemIndex(int index)
{
    auto* c = static_cast<QComboBox*>(Widget());
    // An index outside the list means no selection rather than an error: with 3 entries, 3 becomes
    // -1.
    if (index < -1 || index >= c->count())
        index = -1;
    QSignalBlocker block(c);
    c->setCurrentIndex(index);
    // No selection also means no text, so what was typed goes as well.
    if (index < 0 && c->lineEdit())
        c->setEditText(QString());
}

String TComboBox::GetText() const
{
    return S(static_cast<QComboBox*>(Widget())->currentText());
}

void TComboBox::SetTextValue(const String& text)
{
    auto* c = static_cast<QComboBox*>(Widget());
    QSignalBlocker block(c);
    // The match covers the whole entry and ignores case.
    const int match = c->findText(Q(text), Qt::MatchFixedString);
    // Without an edit part only a list entry can be shown, so a text that is not in the list
    // leaves the selection alone.
    if (FStyle == csDropDownList) {
        if (match >= 0)
            c->setCurrentIndex(match);
        return;
    }
    // The order matters: choosing a row writes that row's text into the edit part, and the given
    // text must win. With a row "Auto", setting "AUTO" makes that row current and shows "AUTO".
    // Without a match, no row is current.
    c->setCurrentIndex(match);
    c->setEditText(Q(text));
}

void TComboBox::SetDropDownCount(int count)
{
    static_cast<QComboBox*>(Widget())->setMaxVisibleItems(std::max(1, count));
}

void TComboBox::Clear()
{
    FItems.Clear();
    // Clearing the items keeps the text in the edit part, as any refill does, so it is removed
    // here.
    SetItemIndex(-1);
}

// --- TListBox ------------------------------------------------------------------

TListBox::TListBox(TComponent* owner) : TWinControl(owner, new QListWidget)
{
    FNativeClick = true;
    FColor = clWindow;
    auto* l = static_cast<QListWidget*>(Widget());
    // Signals are blocked in these hooks because adding or removing rows can move the current row,
    // which would otherwise count as a click by the user.
    FItems.OnInserted = [this, l](int i) {
        QSignalBlocker block(l);
        l->insertItem(i, Q(FItems[i]));
    };
    FItems.OnDeleted = [l](int i) {
        QSignalBlocker block(l);
        // takeItem() hands the item over to the caller, who has to delete it.
        delete l->takeItem(i);
    };
    FItems.OnReplaced = [this, l](int i) {
        QSignalBlocker block(l);
        l->item(i)->setText(Q(FItems[i]));
    };
    FItems.OnReset = [this, l] {
        QSignalBlocker block(l);
        l->clear();
        QStringList all;
        for (const String& s : FItems.Items())
            all << Q(s);
        l->addItems(all);
    };
    // Follows the current row, so moving through the list with the arrow keys runs OnClick too.
    QObject::connect(l, &QListWidget::currentRowChanged, Context(), [this] { Click(); });
    // The list's mouse events go to its viewport, which the control's event
    // filter does not see: a double click on an entry is taken from the list.
    QObject::connect(l, &QListWidget::itemDoubleClicked, Context(), [this] { DispatchEvent(OnDblClick, this); });
}

TListBox::~TListBox()
{
    // The same precaution as in the combo box: the hooks use the widget and must not outlive it.
    DetachEvents();
    FItems.OnInserted = nullptr;
    FItems.OnDeleted = nullptr;
    FItems.OnReplaced = nullptr;
    FItems.OnReset = nullptr;
}

int TListBox::ItemIndex() const
{
    return static_cast<QListWidget*>(Widget())->currentRow();
}

void TListBox::SetItemIndex(int index)
{
    auto* l = static_cast<QListWidget*>(Widget());
    // As in the combo box, an index outside the list selects nothing.
    if (index < -1 || index >= l->count())
        index = -1;
    QSignalBlocker block(l);
    l->setCurrentRow(index);
    // The current row and the selected rows are separate states in the widget, and Selected()
    // reads the second, so both are cleared.
    if (index < 0)
        l->clearSelection();
}

bool TListBox::Selected(int index) const
{
    auto* l = static_cast<QListWidget*>(Widget());
    // The range is tested first, as item() gives null outside it; such an index counts as not
    // selected.
    return index >= 0 && index < l->count() && l->item(index)->isSelected();
}

void TListBox::Clear()
{
    FItems.Clear();
}

// --- TCheckListBox -------------------------------------------------------------

TCheckListBox::TCheckListBox(TComponent* owner) : TListBox(owner) {}

// The ticks live in the widget's items only. Replacing an entry's text keeps its tick, while a
// refill of the list makes new items and loses them.
bool TCheckListBox::Checked(int index) const
{
    auto* l = static_cast<QListWidget*>(Widget());
    return index >= 0 && index < l->count() && l->item(index)->checkState() == Qt::Checked;
}

void TCheckListBox::SetChecked(int index, bool checked)
{
    auto* l = static_cast<QListWidget*>(Widget());
    if (index < 0 || index >= l->count())
        return;
    QSignalBlocker block(l);
    QListWidgetItem* item = l->item(index);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // An entry shows a box only once it has a check state, so setting false here also gives a new
    // entry its empty box.
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// --- TGroupBox -----------------------------------------------------------------

TGroupBox::TGroupBox(TComponent* owner) : TWinControl(owner, new vcl_support::GroupFrame) {}

String TGroupBox::GetText() const
{
    // The caption is the frame's title. The cast is unchecked, so GroupFrame has to stay a
    // QGroupBox.
    return S(static_cast<QGroupBox*>(Widget())->title());
}

void TGroupBox::SetTextValue(const String& text)
{
    static_cast<QGroupBox*>(Widget())->setTitle(Q(text));
}
