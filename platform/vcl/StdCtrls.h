#pragma once
// Standard controls: buttons, check and radio boxes, edit fields, labels,
// lists and group boxes.
#include <functional>

#include "vcl/Controls.h"

// A string list that shows itself in a control: every change reaches the
// control through the hooks.
class TControlStrings : public TStrings {
public:
    std::function<void(int)> OnInserted;
    std::function<void(int)> OnDeleted;
    std::function<void(int)> OnReplaced;
    std::function<void()> OnReset;

protected:
    void Inserted(int index) override { if (OnInserted) OnInserted(index); }
    void Deleted(int index) override { if (OnDeleted) OnDeleted(index); }
    void Replaced(int index) override { if (OnReplaced) OnReplaced(index); }
    void Cleared() override { if (OnReset) OnReset(); }
    void Reloaded() override { if (OnReset) OnReset(); }
};

class TButton : public TWinControl {
public:
    explicit TButton(TComponent* owner);
    // Sets the form's ModalResult (when not mrNone), then runs OnClick.
    void Click() override;
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult result) { FModalResult = result; }
    bool Default() const { return FDefault; }
    void SetDefault(bool value);
    bool Cancel() const { return FCancel; }
    void SetCancel(bool value) { FCancel = value; }
    // With the focus, the button takes Return itself: a new press clicks it.
    bool WidgetEvent(QEvent* event) override;

protected:
    String GetText() const override;
    void SetTextValue(const String& text) override;

private:
    TModalResult FModalResult = mrNone;
    bool FDefault = false;
    bool FCancel = false;
};

// Setting Checked from code runs OnClick when the state changes; a click by
// the user toggles and runs OnClick once.
class TCheckBox : public TWinControl {
public:
    explicit TCheckBox(TComponent* owner);
    bool Checked() const { return FChecked; }
    void SetChecked(bool checked);
    // taRightJustify (default): box left of the caption; taLeftJustify: right of it.
    void SetAlignment(TAlignment alignment);

protected:
    String GetText() const override;
    void SetTextValue(const String& text) override;

private:
    bool FChecked = false;
};

// Radio buttons with the same parent form one group. Checking one from code
// or by a click clears the others silently and runs its OnClick; clearing
// one runs nothing.
class TRadioButton : public TWinControl {
public:
    explicit TRadioButton(TComponent* owner);
    bool Checked() const { return FChecked; }
    void SetChecked(bool checked);

protected:
    String GetText() const override;
    void SetTextValue(const String& text) override;

private:
    void ShowChecked(bool checked);
    bool FChecked = false;
};

// Setting Text from code runs OnChange when the text changes; so does typing.
class TEdit : public TWinControl {
public:
    explicit TEdit(TComponent* owner);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly);
    int MaxLength() const { return FMaxLength; }
    // 0: no limit.
    void SetMaxLength(int length);
    void SetAlignment(TAlignment alignment);
    void SelectAll();
    void Clear() { SetText(""); }
    TNotifyEvent OnChange;

protected:
    String GetText() const override;
    void SetTextValue(const String& text) override;
    void ApplyColor() override;

private:
    bool FReadOnly = false;
    int FMaxLength = 0;
};

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// Multi-line text. Lines and Text are two views of the same content; every
// change, by code or by the user, runs OnChange.
class TMemo : public TWinControl {
public:
    explicit TMemo(TComponent* owner);
    ~TMemo() override;
    TStrings* Lines() { return &FLines; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly);
    void SetWordWrap(bool wrap);
    void SetScrollBars(TScrollStyle style);
    void Clear() { SetText(""); }
    TNotifyEvent OnChange;

protected:
    String GetText() const override;
    void SetTextValue(const String& text) override;
    void ApplyColor() override;

private:
    void LinesChanged();
    void ReadBack();
    TControlStrings FLines;
    bool FReadOnly = false;
    bool FSyncing = false;
};

enum TTextLayout { tlTop, tlCenter, tlBottom };

class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* owner);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool autoSize);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment alignment);
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout layout);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool transparent);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool wrap);

protected:
    String GetText() const override;
    void SetTextValue(const String& text) override;
    void ApplyColor() override;

private:
    void ApplyAlignment();
    void FitSize();
    bool FAutoSize = true;
    bool FTransparent = false;
    bool FWordWrap = false;
    TAlignment FAlignment = taLeftJustify;
    TTextLayout FLayout = tlTop;
};

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList };

// Setting ItemIndex or Text from code runs no handler; a choice by the user
// runs OnChange (and typing in the edit part does too).
class TComboBox : public TWinControl {
public:
    explicit TComboBox(TComponent* owner);
    ~TComboBox() override;
    TStrings* Items() { return &FItems; }
    int ItemIndex() const;
    void SetItemIndex(int index);
    TComboBoxStyle Style() const { return FStyle; }
    void SetStyle(TComboBoxStyle style);
    void SetDropDownCount(int count);
    int MaxLength() const { return FMaxLength; }
    // The most characters typing leaves in the edit part; 0: no limit. A
    // text set by code or chosen from the list is shown whole.
    void SetMaxLength(int length);
    void Clear();
    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;
    TNotifyEvent OnDropDown;

protected:
    String GetText() const override;
    void SetTextValue(const String& text) override;

private:
    void HookEdit();
    void ApplyMaxLength();
    TControlStrings FItems;
    TComboBoxStyle FStyle = csDropDown;
    int FMaxLength = 0;
};

// Setting ItemIndex from code runs no handler; a selection by the user runs
// OnClick.
class TListBox : public TWinControl {
public:
    explicit TListBox(TComponent* owner);
    ~TListBox() override;
    TStrings* Items() { return &FItems; }
    int ItemIndex() const;
    void SetItemIndex(int index);
    bool Selected(int index) const;
    void Clear();

private:
    TControlStrings FItems;
};

// A list whose entries carry a tick box. Ticking from code runs no handler.
class TCheckListBox : public TListBox {
public:
    explicit TCheckListBox(TComponent* owner);
    bool Checked(int index) const;
    void SetChecked(int index, bool checked);
};

class TGroupBox : public TWinControl {
public:
    explicit TGroupBox(TComponent* owner);

protected:
    String GetText() const override;
    void SetTextValue(const String& text) override;
};
