#pragma once
// The small media player window; shown and hidden by the settings window's
// "Multimedia player" box.
#include "forms/MediaPlayerLayout.h"

class TMPLwin : public TMPLwinLayout {
public:
    explicit TMPLwin(TComponent* owner);

    // The mask the file list shows ("*.mp3" at start).
    const String& FileMask() const { return FMask; }

protected:
    void ComboBox1Change(TObject* Sender) override;
    void CheckBox1Click(TObject* Sender) override;

private:
    String FMask;
};

extern TMPLwin* MPLwin;
