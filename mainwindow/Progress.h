#pragma once
// The progress window TForm2 and the operations it shares with the splash
// window, which is a progress window with more on it.
#include "forms/ProgressLayout.h"
#include "vcl/SysTypes.h"

// Progress-window operations over any layout derived from TForm2Layout.
template <class Layout>
class TProgressWindow : public Layout {
public:
    explicit TProgressWindow(TComponent* owner) : Layout(owner) {}

    void SetProgress(int position) { this->ProgressBar1->SetPosition(position); }
    void SetCaptionText(const String& text) { this->SetCaption(text); }

protected:
    void FormCreate(TObject* /*Sender*/) override {}
};

class TForm2 : public TProgressWindow<TForm2Layout> {
public:
    explicit TForm2(TComponent* owner) : TProgressWindow<TForm2Layout>(owner) {}
};
