#pragma once
// Menus: items in a tree, shown as a popup or as a form's menu bar.
#include <vector>

#include "vcl/Classes.h"

class QAction;
class QMenu;
class QMenuBar;
class QObject;
class TControl;
class TForm;

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;

    String Caption() const { return FCaption; }
    // "-" makes a separator; '&' marks the accelerator as usual.
    void SetCaption(const String& caption);
    bool Checked() const { return FChecked; }
    void SetChecked(bool checked);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool enabled);
    bool Visible() const { return FVisible; }
    void SetVisible(bool visible);
    bool RadioItem() const { return FRadioItem; }
    void SetRadioItem(bool radio) { FRadioItem = radio; }
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int index) { FGroupIndex = index; }
    // Checked flips before OnClick when the user picks the item.
    bool AutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool autoCheck) { FAutoCheck = autoCheck; }
    String Hint() const { return FHint; }
    void SetHint(const String& hint) { FHint = hint; }

    int Count() const { return int(FItems.size()); }
    TMenuItem* Items(int index) const { return FItems.at(size_t(index)); }
    TMenuItem* Parent() const { return FParent; }
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    void Remove(TMenuItem* item);
    // Deletes every sub-item.
    void Clear();
    int IndexOf(const TMenuItem* item) const;
    int MenuIndex() const { return FParent ? FParent->IndexOf(this) : -1; }

    // Runs OnClick as a pick by the user would (AutoCheck included).
    void Click();
    TNotifyEvent OnClick;

    // The Qt action and sub-menu (platform code only).
    QAction* Action() const { return FAction; }
    QMenu* SubMenu() const;

private:
    void Rebuild();
    void CheckChanged();
    void AssignAccessKeys();
    QAction* FAction = nullptr;
    QMenu* FSubMenu = nullptr;
    QObject* FContext = nullptr;
    TMenuItem* FParent = nullptr;
    std::vector<TMenuItem*> FItems;
    String FCaption;
    String FHint;
    bool FChecked = false;
    bool FEnabled = true;
    bool FVisible = true;
    bool FRadioItem = false;
    bool FAutoCheck = false;
    int FGroupIndex = 0;
};

class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(TComponent* owner);
    ~TPopupMenu() override;

    TMenuItem* Items() const { return FItems; }
    // Shows the menu at a screen position and returns at once.
    void Popup(int x, int y);
    // The control whose right click opened the menu.
    TControl* PopupComponent() const { return FPopupComponent; }
    void SetPopupComponent(TControl* control) { FPopupComponent = control; }
    TNotifyEvent OnPopup;

private:
    TMenuItem* FItems;
    TControl* FPopupComponent = nullptr;
};

// A form's menu bar; SetForm puts it at the top of the form.
class TMainMenu : public TComponent {
public:
    explicit TMainMenu(TComponent* owner);
    ~TMainMenu() override;

    TMenuItem* Items() const { return FItems; }
    void SetForm(TForm* form);

private:
    TMenuItem* FItems;
    QMenuBar* FBar = nullptr;
};
