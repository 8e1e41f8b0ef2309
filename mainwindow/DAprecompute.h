#pragma once
// The two sin(x)/x table workers of the full D/A display, one per channel.
// They are created suspended with the main window; the table building comes
// with the D/A display.
#include "vcl/Thread.h"

class TDAprecompute : public TThread {
public:
    explicit TDAprecompute(bool createSuspended) : TThread(createSuspended) {}

protected:
    void Execute() override {}
};

extern TDAprecompute* PreTaskA;
extern TDAprecompute* PreTaskB;
