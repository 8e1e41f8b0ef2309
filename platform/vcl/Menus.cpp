/*
 * Builds menu bars, pop-up menus and nested submenus on Qt from a tree of items that can change at
 * run time. Each item holds one QAction that stands for it wherever it is shown, and gets a QMenu
 * once it first has children. Insert and Remove keep the parent links and refill that QMenu, which
 * also hands out the access keys afresh. A pop-up menu shows the submenu of its root item, while a
 * main menu puts the actions of its root's children on a bar in the form. A pick returns through
 * the action's triggered signal to Click, which settles the check mark before OnClick runs.
 */
#include "vcl/Menus.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <cctype>

#include "vcl/ControlSupport.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"

using vcl_support::Q;

// --- TMenuItem -----------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner)
{
    // The context owns the action and receives its signal, so deleting it ends both.
    FContext = new QObject;
    FAction = new QAction(FContext);
    QObject::connect(FAction, &QAction::triggered, FContext, [this] { Click(); });
}

// Children are unlinked, not deleted: their own destructors must find no parent to call back. This
// item leaves its parent's list before its action goes, or the parent would keep a dangling
// pointer.
TMenuItem::~TMenuItem()
{
    BeginDestroy();
    for (TMenuItem* item : FItems)
        item->FParent = nullptr;
    FItems.clear();
    if (FParent)
        FParent->Remove(this);
    delete FSubMenu;
    delete FContext;  // the action with it
}

void TMenuItem::SetCaption(const String& caption)
{
    FCaption = caption;
    FAction->setSeparator(caption == "-");
    if (FParent)
        FParent->AssignAccessKeys();
    else
        FAction->setText(Q(caption));
}

// Every item of a menu gets an access key, as the user would have marked it
// with '&': captions that mark none get the first letter or digit no sibling
// uses yet, so "File" opens with Alt+F and its items answer to a letter too.
void TMenuItem::AssignAccessKeys()
{
    std::vector<bool> taken(128, false);
    auto keyOf = [](const String& caption) -> int {
        // Written as i + 1 < size() so that an empty caption does not underflow; a trailing '&'
        // marks nothing.
        for (size_t i = 0; i + 1 < caption.size(); ++i) {
            if (caption[i] != '&')
                continue;
            if (caption[i + 1] != '&')
                return std::tolower(static_cast<unsigned char>(caption[i + 1]));
            ++i;  // "&&" is a plain '&'
        }
        return -1;
    };
    // Marked keys are collected from all siblings first, so an automatic key never takes one that
    // a later sibling marks.
    for (TMenuItem* item : FItems)
        if (const int key = keyOf(item->FCaption); key >= 0 && key < 128)
            taken[size_t(key)] = true;
    // With "File", "&Format" and "Find", f is taken by the mark: the actions read "F&ile" and
    // "Fi&nd". FCaption stays as it was set, and a caption with no free letter or digit gets no
    // key.
    for (TMenuItem* item : FItems) {
        String text = item->FCaption;
        if (text != "-" && keyOf(text) < 0) {
            for (size_t i = 0; i < text.size(); ++i) {
                const unsigned char c = static_cast<unsigned char>(text[i]);
                if (c >= 128 || !std::isalnum(c) || taken[size_t(std::tolower(c))])
                    continue;
                taken[size_t(std::tolower(c))] = true;
                text.insert(i, 1, '&');
                break;
            }
        }
        item->FAction->setText(Q(text));
    }
}

void TMenuItem::SetChecked(bool checked)
{
    if (checked == FChecked)
        return;
    FChecked = checked;
    CheckChanged();
    if (checked && FRadioItem && FParent)
        for (TMenuItem* sibling : FParent->FItems)
            if (sibling != this && sibling->FRadioItem && sibling->FGroupIndex == FGroupIndex &&
                sibling->FChecked) {
                // The field is cleared directly, as the group's new choice is already made;
                // unchecking a radio item selects no other.
                sibling->FChecked = false;
                sibling->CheckChanged();
            }
}

void TMenuItem::CheckChanged()
{
    FAction->setCheckable(FChecked || FAutoCheck || FRadioItem);
    FAction->setChecked(FChecked);
}

void TMenuItem::SetEnabled(bool enabled)
{
    FEnabled = enabled;
    FAction->setEnabled(enabled);
}

void TMenuItem::SetVisible(bool visible)
{
    FVisible = visible;
    FAction->setVisible(visible);
}

QMenu* TMenuItem::SubMenu() const
{
    return FSubMenu;
}

void TMenuItem::Add(TMenuItem* item)
{
    Insert(Count(), item);
}

void TMenuItem::Insert(int index, TMenuItem* item)
{
    if (!item || item == this)
        return;
    if (item->FParent)
        item->FParent->Remove(item);
    // Clamped only after the removal, which may have shortened this very list: moving the first of
    // three items to index 3 leaves two, so it goes in at 2, the end.
    index = std::clamp(index, 0, Count());
    FItems.insert(FItems.begin() + index, item);
    item->FParent = this;
    Rebuild();
}

void TMenuItem::Remove(TMenuItem* item)
{
    auto it = std::find(FItems.begin(), FItems.end(), item);
    if (it == FItems.end())
        return;
    FItems.erase(it);
    item->FParent = nullptr;
    if (!Destroying())
        Rebuild();
}

void TMenuItem::Clear()
{
    // Each deleted item takes itself out of FItems through Remove, which is what ends the loop.
    while (!FItems.empty())
        delete FItems.back();
}

int TMenuItem::IndexOf(const TMenuItem* item) const
{
    auto it = std::find(FItems.begin(), FItems.end(), item);
    return it == FItems.end() ? -1 : int(it - FItems.begin());
}

void TMenuItem::Rebuild()
{
    if (FItems.empty()) {
        FAction->setMenu(nullptr);
        return;
    }
    if (!FSubMenu) {
        FSubMenu = new QMenu;
        FAction->setMenu(FSubMenu);
    }
    // The actions belong to their items' contexts, so clear() only takes them out of the menu and
    // does not delete them.
    FSubMenu->clear();
    for (TMenuItem* item : FItems)
        FSubMenu->addAction(item->FAction);
    AssignAccessKeys();
}

void TMenuItem::Click()
{
    // Qt has already flipped a checkable action when triggered arrives; FChecked decides what the
    // mark becomes.
    if (FAutoCheck)
        SetChecked(!FChecked);
    else
        FAction->setChecked(FChecked);  // a pick must not flip the mark by itself
    DispatchEvent(OnClick, this);
}

// --- TPopupMenu ----------------------------------------------------------------

TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner), FItems(new TMenuItem(nullptr)) {}

TPopupMenu::~TPopupMenu()
{
    delete FItems;
}

void TPopupMenu::Popup(int x, int y)
{
    // The handler runs first, so it can still change the items about to be shown.
    DispatchEvent(OnPopup, this);
    if (QMenu* menu = FItems->SubMenu())
        menu->popup(QPoint(x, y));
}

// --- TMainMenu -----------------------------------------------------------------

TMainMenu::TMainMenu(TComponent* owner) : TComponent(owner), FItems(new TMenuItem(nullptr)) {}

TMainMenu::~TMainMenu()
{
    delete FBar;
    delete FItems;
}

namespace {

// A form's menu bar is never covered: it lies at the top of the form, as wide
// as the form, above every control placed in the form, whenever it was
// added (the layouts' top panels and charts come after the bar).
class MenuBarKeeper : public QObject {
public:
    MenuBarKeeper(QMenuBar* bar, QWidget* form) : QObject(bar), FBar(bar), FForm(form)
    {
        form->installEventFilter(this);
        Place();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != FForm)
            return false;
        switch (event->type()) {
        case QEvent::ChildAdded:
        case QEvent::ChildPolished:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::LayoutRequest:
            Place();
            break;
        default:
            break;
        }
        return false;
    }

    void Place()
    {
        const int height = FBar->sizeHint().height();
        if (FBar->geometry() != QRect(0, 0, FForm->width(), height))
            FBar->setGeometry(0, 0, FForm->width(), height);
        // Raised even when the geometry is unchanged, since a newly added control is stacked above
        // the bar without moving it.
        FBar->raise();
    }

private:
    QMenuBar* FBar;
    QWidget* FForm;
};

}  // namespace

void TMainMenu::SetForm(TForm* form)
{
    delete FBar;
    FBar = nullptr;
    if (!form)
        return;
    FBar = new QMenuBar(form->Widget());
    FBar->setObjectName("MainMenuBar");
    for (int i = 0; i < FItems->Count(); ++i)
        FBar->addAction(FItems->Items(i)->Action());
    // Owned by the bar, so it stops watching the form when the bar is deleted.
    new MenuBarKeeper(FBar, form->Widget());
    FBar->show();
}
