#pragma once
// Speed buttons (flat, optionally grouped and latching) and bit buttons.
#include "vcl/StdCtrls.h"

// Setting Down from code runs no handler. With a GroupIndex the button
// latches: a click puts it down (and the others of its group with the same
// parent up) or, with AllowAllUp, back up; every click runs OnClick.
class TSpeedButton : public TGraphicControl {
public:
    explicit TSpeedButton(TComponent* owner);
    bool Down() const { return FDown; }
    void SetDown(bool down);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int index) { FGroupIndex = index; }
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool allow) { FAllowAllUp = allow; }
    bool Flat() const { return FFlat; }
    void SetFlat(bool flat);

protected:
    String GetText() const override;
    void SetTextValue(const String& text) override;

private:
    void ShowDown();
    void UserClick();
    bool FDown = false;
    bool FAllowAllUp = false;
    bool FFlat = false;
    int FGroupIndex = 0;
};

enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };

// A button with a kind that gives its caption and modal result; bkClose
// closes its form.
class TBitBtn : public TButton {
public:
    explicit TBitBtn(TComponent* owner);
    TBitBtnKind Kind() const { return FKind; }
    void SetKind(TBitBtnKind kind);
    void Click() override;

private:
    TBitBtnKind FKind = bkCustom;
};
