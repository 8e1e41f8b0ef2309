#pragma once
// The first-run device dialog: the caller fills the two lists, shows it
// modally and reads the two selections.
#include "forms/BoardSelectLayout.h"

class TSelBoard : public TSelBoardLayout {
public:
    explicit TSelBoard(TComponent* owner) : TSelBoardLayout(owner) {}

protected:
    void Button1Click(TObject* /*Sender*/) override { SetModalResult(mrOk); }
};

extern TSelBoard* SelBoard;
