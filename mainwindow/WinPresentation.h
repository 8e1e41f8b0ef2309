#pragma once
// The splash window, shown while the sound devices are tested at start and
// on request from the about box.
#include "forms/PresentationLayout.h"
#include "mainwindow/Progress.h"

class TPresentation : public TProgressWindow<TPresentationLayout> {
public:
    explicit TPresentation(TComponent* owner);

    void ShowSplash() { SetVisible(true); }
    void ShowProgressBar() { ProgressBar1->SetVisible(true); }
    void HideProgressBar() { ProgressBar1->SetVisible(false); }
    void SetQuickInfo(const String& text) { QuickInfo->SetCaption(text); }
    // Centres the info line under the panel and shows it.
    void ShowQuickInfo();
    void HideQuickInfo() { QuickInfo->SetVisible(false); }

protected:
    void FormShow(TObject* Sender) override;
    void FormMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) override;
};
