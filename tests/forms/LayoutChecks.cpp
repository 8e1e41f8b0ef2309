/*
 * Measures a live form and returns one text line for each layout fault: a control that leaves its
 * parent's client area, siblings that intersect, or a caption that needs more room than its widget
 * has. The two geometric checks walk the visible containers and compare rectangles among direct
 * children. The caption check takes the flat list of descendants, picks a test by widget type, and
 * measures with the widget's own font and, for buttons and titles, its style. An empty result
 * means that no fault was found. The last function shows the form and repeats the caption check on
 * each page of its page controls.
 */
#include "forms/LayoutChecks.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>
#include <QWidget>

#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"

namespace layout_checks {

namespace {

// Tab sheets are skipped as children in both geometric checks, yet a visible one is still walked
// as a container, so the controls on it are checked against the sheet.
bool IsPage(const TControl* c) { return dynamic_cast<const TTabSheet*>(c) != nullptr; }

QRect RectOf(const TControl* c) { return QRect(c->Left(), c->Top(), c->Width(), c->Height()); }

std::string Describe(const TControl* c)
{
    const QRect r = RectOf(c);
    return PathOf(c) + " [" + std::to_string(r.left()) + "," + std::to_string(r.top()) + " " +
           std::to_string(r.width()) + "x" + std::to_string(r.height()) + "]";
}

// Calls f for every shown container below root (root included).
template <class F>
void ForShownContainers(const TWinControl* root, F&& f)
{
    // The root is visited without a visibility test, but a hidden child is skipped together with
    // everything below it.
    f(root);
    for (int i = 0; i < root->ControlCount(); ++i) {
        const TControl* c = root->Controls(i);
        if (!c->Visible())
            continue;
        if (auto* w = dynamic_cast<const TWinControl*>(c))
            ForShownContainers(w, f);
    }
}

}  // namespace

// Gives only the parent's name and the control's own, as in "Panel1.Edit1", not the whole chain,
// so controls in different branches can share a path.
std::string PathOf(const TControl* control)
{
    std::string path = control->Name().empty() ? std::string("?") : control->Name();
    if (control->Parent())
        path = (control->Parent()->Name().empty() ? std::string("?") : control->Parent()->Name()) + "." + path;
    return path;
}

std::vector<std::string> OutsideParent(const TWinControl* root)
{
    std::vector<std::string> faults;
    ForShownContainers(root, [&](const TWinControl* parent) {
        // Children are measured against the client widget, not the parent's outer size. With a
        // client 100 wide, a child at 90 with width 10 still fits, and one at 91 is reported.
        const QRect client(0, 0, parent->ClientWidget()->width(), parent->ClientWidget()->height());
        for (int i = 0; i < parent->ControlCount(); ++i) {
            const TControl* c = parent->Controls(i);
            if (!c->Visible() || IsPage(c))
                continue;
            if (!client.contains(RectOf(c)))
                faults.push_back(Describe(c) + " outside " + std::to_string(client.width()) + "x" +
                                 std::to_string(client.height()));
        }
    });
    return faults;
}

// Compares siblings only. The allowed pairs hold bare control names, not paths, so one entry
// covers that pair in every container below the root.
std::vector<std::string> Overlaps(const TWinControl* root, const std::set<std::pair<std::string, std::string>>& allowed)
{
    std::vector<std::string> faults;
    ForShownContainers(root, [&](const TWinControl* parent) {
        std::vector<const TControl*> shown;
        for (int i = 0; i < parent->ControlCount(); ++i) {
            const TControl* c = parent->Controls(i);
            // A control without width or height covers nothing, so it is dropped before the
            // comparison.
            if (c->Visible() && !IsPage(c) && c->Width() > 0 && c->Height() > 0)
                shown.push_back(c);
        }
        for (size_t a = 0; a < shown.size(); ++a)
            for (size_t b = a + 1; b < shown.size(); ++b) {
                // Touching edges do not count: a control at 0 with width 10 ends at pixel 9 and
                // does not intersect a neighbour that starts at 10.
                if (!RectOf(shown[a]).intersects(RectOf(shown[b])))
                    continue;
                const std::string& na = shown[a]->Name();
                const std::string& nb = shown[b]->Name();
                if (allowed.count({na, nb}) || allowed.count({nb, na}))
                    continue;
                faults.push_back(Describe(shown[a]) + " overlaps " + Describe(shown[b]));
            }
    });
    return faults;
}

// Lists descendants depth first, each container before its children. The root itself is not in the
// list, and hidden controls are.
std::vector<TControl*> AllControls(const TWinControl* root)
{
    std::vector<TControl*> all;
    for (int i = 0; i < root->ControlCount(); ++i) {
        TControl* c = root->Controls(i);
        all.push_back(c);
        if (auto* w = dynamic_cast<const TWinControl*>(c)) {
            const auto below = AllControls(w);
            all.insert(all.end(), below.begin(), below.end());
        }
    }
    return all;
}

namespace {

// Also reports heights; the text in what then tells the reader which measure failed, as in "Total"
// (height) needs 15 px, has 13.
std::string TooNarrow(const std::string& path, const QString& text, int need, int have, const char* what = "")
{
    return path + " \"" + text.toStdString() + "\"" + what + " needs " + std::to_string(need) + " px, has " +
           std::to_string(have);
}

// A check box or radio button: the text starts where the style puts the
// contents after the indicator and must end inside the widget.
void CheckIndicatorButton(const std::string& path, const QAbstractButton* b, std::vector<std::string>& faults)
{
    if (b->text().isEmpty())
        return;
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    const bool radio = qobject_cast<const QRadioButton*>(b) != nullptr;
    const QRect contents =
        b->style()->subElementRect(radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &opt, b);
    const QFontMetrics fm(b->font());
    // With contents starting at 20 and a text 60 wide, 80 px are needed, so a button 75 wide is
    // reported.
    const int need = contents.left() + fm.horizontalAdvance(b->text());
    if (need > b->width())
        faults.push_back(TooNarrow(path, b->text(), need, b->width()));
    if (fm.height() > b->height())
        faults.push_back(TooNarrow(path, b->text(), fm.height(), b->height(), " (height)"));
}

void CheckGroupTitle(const std::string& path, const QGroupBox* g, std::vector<std::string>& faults)
{
    if (g->title().isEmpty())
        return;
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.text = g->title();
    opt.lineWidth = 1;
    opt.midLineWidth = 0;
    opt.textAlignment = g->alignment();
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
    // The label rectangle is as wide as the style needs for the text; its
    // text must still end inside the box's frame.
    const int need = std::max(label.left(), 0) + QFontMetrics(g->font()).horizontalAdvance(g->title());
    // The last pixel column is kept for the frame: in a box 120 wide, a title starting at 8 may be
    // at most 111 wide.
    const int have = g->width() - 1;
    if (need > have)
        faults.push_back(TooNarrow(path, g->title(), need, have, " (title)"));
}

void CheckLabel(const std::string& path, const QLabel* l, std::vector<std::string>& faults)
{
    const QString text = l->text();
    if (text.isEmpty())
        return;
    const QFontMetrics fm(l->font());
    if (l->wordWrap()) {
        // Wrapping breaks between words, so a single word wider than the label cannot be helped by
        // more lines and is reported by itself.
        for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (fm.horizontalAdvance(word) > l->width())
                faults.push_back(TooNarrow(path, word, fm.horizontalAdvance(word), l->width(), " (word)"));
        // The rectangle has the label's width but a huge height, so the result is the full height
        // of the wrapped text rather than one cut to the label.
        const int lines = fm.boundingRect(QRect(0, 0, l->width(), 100000), int(Qt::TextWordWrap), text).height();
        if (lines > l->height())
            faults.push_back(TooNarrow(path, text, lines, l->height(), " (wrapped height)"));
        return;
    }
    if (fm.horizontalAdvance(text) > l->width())
        faults.push_back(TooNarrow(path, text, fm.horizontalAdvance(text), l->width()));
    if (fm.height() > l->height())
        faults.push_back(TooNarrow(path, text, fm.height(), l->height(), " (height)"));
}

void CheckPushButton(const std::string& path, const QPushButton* b, std::vector<std::string>& faults)
{
    if (b->text().isEmpty())
        return;
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    const QRect contents = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
    const int text = QFontMetrics(b->font()).horizontalAdvance(b->text());
    // The shortfall is turned into a width for the whole button: text 70, contents 60 and button
    // 75 give a need of 85 against 75.
    if (text > contents.width())
        faults.push_back(TooNarrow(path, b->text(), text + b->width() - contents.width(), b->width()));
}

void CheckToolButton(const std::string& path, const QToolButton* b, std::vector<std::string>& faults)
{
    if (b->text().isEmpty() || b->toolButtonStyle() == Qt::ToolButtonIconOnly)
        return;
    // The label is drawn inside the button's frame.
    const int frame = b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
    const int need = QFontMetrics(b->font()).horizontalAdvance(b->text()) + 2 * frame;
    if (need > b->width())
        faults.push_back(TooNarrow(path, b->text(), need, b->width()));
}

}  // namespace

std::vector<std::string> CaptionsThatDoNotFit(const TWinControl* root)
{
    std::vector<std::string> faults;
    for (const TControl* c : AllControls(root)) {
        const std::string path = PathOf(c);
        const QWidget* w = c->Widget();
        // Must come before the plain group box branch, which would check the title alone; here the
        // radio buttons inside the box are checked too.
        if (dynamic_cast<const TRadioGroup*>(c)) {
            CheckGroupTitle(path, static_cast<const QGroupBox*>(w), faults);
            for (const QRadioButton* item : w->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly))
                CheckIndicatorButton(path + "[" + item->objectName().toStdString() + "]", item, faults);
        } else if (auto* box = qobject_cast<const QCheckBox*>(w)) {
            CheckIndicatorButton(path, box, faults);
        } else if (auto* radio = qobject_cast<const QRadioButton*>(w)) {
            CheckIndicatorButton(path, radio, faults);
        } else if (auto* group = qobject_cast<const QGroupBox*>(w)) {
            CheckGroupTitle(path, group, faults);
        } else if (auto* label = qobject_cast<const QLabel*>(w)) {
            CheckLabel(path, label, faults);
        } else if (auto* push = qobject_cast<const QPushButton*>(w)) {
            CheckPushButton(path, push, faults);
        } else if (auto* tool = qobject_cast<const QToolButton*>(w)) {
            CheckToolButton(path, tool, faults);
        } else if (dynamic_cast<const TPanel*>(c) && !c->Caption().empty()) {
            // Panel captions are drawn 2 px inside the frame's contents.
            auto* frame = static_cast<const QFrame*>(w);
            const QString text = QString::fromStdString(c->Caption());
            const QFontMetrics fm(w->font());
            const int need = fm.horizontalAdvance(text);
            // Two pixels go on each side, so contents 100 wide leave 96 for the caption.
            const int have = frame->contentsRect().width() - 4;
            if (need > have)
                faults.push_back(TooNarrow(path, text, need, have));
            if (fm.height() > frame->contentsRect().height())
                faults.push_back(TooNarrow(path, text, fm.height(), frame->contentsRect().height(), " (height)"));
        }
    }
    return faults;
}

std::vector<std::string> CaptionsThatDoNotFitOnAnyPage(TForm* form)
{
    form->Show();
    Application->ProcessMessages();
    // Each pass covers the whole form, so the same fault turns up repeatedly; the set keeps it
    // once and returns the faults sorted.
    std::set<std::string> faults;
    auto collect = [&] {
        for (const std::string& f : CaptionsThatDoNotFit(form))
            faults.insert(f);
    };
    collect();
    for (TControl* c : AllControls(form)) {
        auto* pages = dynamic_cast<TPageControl*>(c);
        if (!pages)
            continue;
        TTabSheet* active = pages->ActivePage();
        for (int i = 0; i < pages->PageCount(); ++i) {
            pages->SetActivePage(pages->Pages(i));
            // Lets pending events from the page change run before the captions are measured.
            Application->ProcessMessages();
            collect();
        }
        pages->SetActivePage(active);
    }
    // The form ends up hidden, even if it was showing before the call.
    form->Hide();
    return {faults.begin(), faults.end()};
}

}  // namespace layout_checks
