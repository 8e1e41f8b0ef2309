#pragma once
// Helpers for the C++ window layouts: create a control owned by the form,
// name it, put it in its container and give it its bounds, the way a form
// resource would. Labels are created without auto-size so that a layout's
// geometry does not depend on the fonts of the machine.
#include <initializer_list>

#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

namespace layout_builder {

// A component owned by the form under its name; the form frees it.
template <class T>
T* Named(TComponent* owner, const char* name)
{
    auto* component = new T(owner);
    component->SetName(name);
    return component;
}

template <class T>
T* Place(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width, int height)
{
    auto* control = Named<T>(owner, name);
    control->SetBounds(left, top, width, height);
    control->SetParent(parent);
    return control;
}

// An aligned container or surface: its other dimension comes from the parent.
// A hidden one is hidden before it joins, so the parent leaves it no room
// until it is shown.
template <class T>
T* Aligned(TComponent* owner, TWinControl* parent, const char* name, TAlign align, int size, bool visible = true)
{
    auto* control = Named<T>(owner, name);
    if (!visible)
        control->SetVisible(false);
    control->SetBounds(0, 0, size, size);
    control->SetAlign(align);
    control->SetParent(parent);
    return control;
}

// An aligned panel without a bevel, the frame most window areas are made of.
inline TPanel* PlainPanel(TComponent* owner, TWinControl* parent, const char* name, TAlign align, int size,
                          bool visible = true)
{
    auto* panel = Named<TPanel>(owner, name);
    panel->SetBevelOuter(bvNone);
    if (!visible)
        panel->SetVisible(false);
    panel->SetBounds(0, 0, size, size);
    panel->SetAlign(align);
    panel->SetParent(parent);
    return panel;
}

inline TGroupBox* Group(TComponent* owner, TWinControl* parent, const char* name, const String& caption, int left,
                        int top, int width, int height)
{
    auto* group = Place<TGroupBox>(owner, parent, name, left, top, width, height);
    group->SetCaption(caption);
    return group;
}

// A page of a page control, added after the pages made before it.
inline TTabSheet* Page(TComponent* owner, TPageControl* pages, const char* name, const String& caption)
{
    auto* page = Named<TTabSheet>(owner, name);
    page->SetCaption(caption);
    page->SetPageControl(pages);
    return page;
}

inline TLabel* Label(TComponent* owner, TWinControl* parent, const char* name, const String& caption, int left,
                     int top, int width, int height = 14)
{
    auto* label = Named<TLabel>(owner, name);
    label->SetAutoSize(false);
    label->SetCaption(caption);
    label->SetBounds(left, top, width, height);
    label->SetParent(parent);
    return label;
}

template <class T = TButton>
T* Button(TComponent* owner, TWinControl* parent, const char* name, const String& caption, int left, int top,
          int width, int height = 22)
{
    auto* button = Place<T>(owner, parent, name, left, top, width, height);
    button->SetCaption(caption);
    return button;
}

inline TCheckBox* Check(TComponent* owner, TWinControl* parent, const char* name, const String& caption,
                        bool checked, int left, int top, int width, int height = 17)
{
    auto* box = Place<TCheckBox>(owner, parent, name, left, top, width, height);
    box->SetCaption(caption);
    box->SetChecked(checked);
    return box;
}

inline TRadioButton* Radio(TComponent* owner, TWinControl* parent, const char* name, const String& caption,
                           bool checked, int left, int top, int width, int height = 17)
{
    auto* button = Place<TRadioButton>(owner, parent, name, left, top, width, height);
    button->SetCaption(caption);
    if (checked)
        button->SetChecked(true);
    return button;
}

inline TEdit* Edit(TComponent* owner, TWinControl* parent, const char* name, const String& text, int left, int top,
                   int width, int height = 21)
{
    auto* edit = Place<TEdit>(owner, parent, name, left, top, width, height);
    edit->SetText(text);
    return edit;
}

// A list with its items and selected index (-1: none); a drop-down list
// unless the style makes it editable.
inline TComboBox* List(TComponent* owner, TWinControl* parent, const char* name,
                       std::initializer_list<const char*> items, int index, int left, int top, int width,
                       int height = 21, TComboBoxStyle style = csDropDownList)
{
    auto* list = Place<TComboBox>(owner, parent, name, left, top, width, height);
    list->SetStyle(style);
    list->Items()->BeginUpdate();
    for (const char* item : items)
        list->Items()->Add(item);
    list->Items()->EndUpdate();
    list->SetItemIndex(index);
    return list;
}

inline TRadioGroup* RadioGroup(TComponent* owner, TWinControl* parent, const char* name, const String& caption,
                               std::initializer_list<const char*> items, int index, int columns, int left,
                               int top, int width, int height)
{
    auto* group = Place<TRadioGroup>(owner, parent, name, left, top, width, height);
    group->SetCaption(caption);
    group->SetColumns(columns);
    for (const char* item : items)
        group->Items()->Add(item);
    group->SetItemIndex(index);
    return group;
}

// frequency: the distance between tick marks, in positions.
inline TTrackBar* Track(TComponent* owner, TWinControl* parent, const char* name, TTrackBarOrientation orientation,
                        int min, int max, int position, int left, int top, int width, int height, int frequency = 1)
{
    auto* bar = Place<TTrackBar>(owner, parent, name, left, top, width, height);
    bar->SetOrientation(orientation);
    bar->SetMin(min);
    bar->SetMax(max);
    bar->SetPosition(position);
    bar->SetFrequency(frequency);
    return bar;
}

inline TUpDown* UpDown(TComponent* owner, TWinControl* parent, const char* name, int min, int max, int position,
                       int left, int top, int width = 17, int height = 21)
{
    auto* updown = Place<TUpDown>(owner, parent, name, left, top, width, height);
    updown->SetMin(min);
    updown->SetMax(max);
    updown->SetPosition(position);
    return updown;
}

// An up-down that shows its position in the associated control (none: nullptr).
inline TUpDown* UpDownFor(TComponent* owner, TWinControl* parent, const char* name, TControl* associate, int min,
                          int max, int position, int left, int top, int width = 17, int height = 21)
{
    auto* updown = UpDown(owner, parent, name, min, max, position, left, top, width, height);
    updown->SetAssociate(associate);
    return updown;
}

inline TTimer* Timer(TComponent* owner, const char* name, unsigned interval)
{
    auto* timer = Named<TTimer>(owner, name);
    timer->SetEnabled(false);
    timer->SetInterval(interval);
    return timer;
}

// An item appended to a pop-up menu.
inline TMenuItem* MenuItem(TComponent* owner, TPopupMenu* menu, const char* name, const String& caption)
{
    auto* item = Named<TMenuItem>(owner, name);
    item->SetCaption(caption);
    menu->Items()->Add(item);
    return item;
}

// An item appended to a menu item (a main menu's Items() or a sub-menu).
inline TMenuItem* SubItem(TComponent* owner, TMenuItem* parent, const char* name, const String& caption)
{
    auto* item = Named<TMenuItem>(owner, name);
    item->SetCaption(caption);
    parent->Add(item);
    return item;
}

}  // namespace layout_builder
