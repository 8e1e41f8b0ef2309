#pragma once
// Helpers for the C++ window layouts: create a control owned by the form,
// name it, put it in its container and give it its bounds, the way a form
// resource would. Labels are created without auto-size so that a layout's
// geometry does not depend on the fonts of the machine.
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

namespace layout_builder {

template <class T>
T* Place(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width, int height)
{
    auto* control = new T(owner);
    control->SetName(name);
    control->SetBounds(left, top, width, height);
    control->SetParent(parent);
    return control;
}

// An aligned container or surface: its other dimension comes from the parent.
template <class T>
T* Aligned(TComponent* owner, TWinControl* parent, const char* name, TAlign align, int size)
{
    auto* control = new T(owner);
    control->SetName(name);
    control->SetBounds(0, 0, size, size);
    control->SetAlign(align);
    control->SetParent(parent);
    return control;
}

inline TLabel* Label(TComponent* owner, TWinControl* parent, const char* name, const String& caption, int left,
                     int top, int width, int height = 14)
{
    auto* label = new TLabel(owner);
    label->SetName(name);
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

// A drop-down list with its items and selected index (-1: none).
inline TComboBox* List(TComponent* owner, TWinControl* parent, const char* name,
                       std::initializer_list<const char*> items, int index, int left, int top, int width,
                       int height = 21)
{
    auto* list = Place<TComboBox>(owner, parent, name, left, top, width, height);
    list->SetStyle(csDropDownList);
    for (const char* item : items)
        list->Items()->Add(item);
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

inline TTrackBar* Track(TComponent* owner, TWinControl* parent, const char* name, TTrackBarOrientation orientation,
                        int min, int max, int position, int left, int top, int width, int height)
{
    auto* bar = Place<TTrackBar>(owner, parent, name, left, top, width, height);
    bar->SetOrientation(orientation);
    bar->SetMin(min);
    bar->SetMax(max);
    bar->SetPosition(position);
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

inline TTimer* Timer(TComponent* owner, const char* name, unsigned interval)
{
    auto* timer = new TTimer(owner);
    timer->SetName(name);
    timer->SetEnabled(false);
    timer->SetInterval(interval);
    return timer;
}

}  // namespace layout_builder
