#include "vcl/Menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>
#include <algorithm>

#include "vcl/ControlSupport.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"

using vcl_support::Q;

// --- TMenuItem -----------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner)
{
    FContext = new QObject;
    FAction = new QAction(FContext);
    QObject::connect(FAction, &QAction::triggered, FContext, [this] { Click(); });
}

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
    FAction->setText(Q(caption));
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
    FSubMenu->clear();
    for (TMenuItem* item : FItems)
        FSubMenu->addAction(item->FAction);
}

void TMenuItem::Click()
{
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

void TMainMenu::SetForm(TForm* form)
{
    delete FBar;
    FBar = nullptr;
    if (!form)
        return;
    FBar = new QMenuBar(form->Widget());
    for (int i = 0; i < FItems->Count(); ++i)
        FBar->addAction(FItems->Items(i)->Action());
    FBar->setGeometry(0, 0, form->ClientWidth(), FBar->sizeHint().height());
    FBar->show();
}
