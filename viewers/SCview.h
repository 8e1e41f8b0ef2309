#pragma once
// The screen-shot viewer, and the screen shot of a live panel: its picture
// shown in a new viewer and written as a bitmap file into the folder
// "ScreenShot", named after the kind and the time of day.
#include <cstdint>

#include "forms/SCviewerLayout.h"

class TSCviewer : public TSCviewerLayout {
public:
    explicit TSCviewer(TComponent* owner);

    // The picture becomes a copy of the bitmap.
    void SetBitmap(const TBitmap& bitmap);
    // Caption "Screen shot viewer 1.0 - " followed by the text.
    void SetCaptionSuffix(const String& text);
    // Unstretched at the picture's own size ("Stretch image" cleared).
    void FitWindowToImage();
    // Asks for a .bmp file and loads it; true when a picture was loaded
    // ("Unknown file format." and the name when it could not be, the file
    // rule's refusal when it was not read; the picture kept).
    bool OpenBitmap();
    // Asks for a name and saves the picture; true when saved ("Problems
    // saving file." when it could not be).
    bool SaveBitmap();

    // The picture's area inside the window.
    int PictureWidth() const { return Image1->Picture()->Width(); }
    int PictureHeight() const { return Image1->Picture()->Height(); }

protected:
    void Open1Click(TObject*) override { OpenBitmap(); }
    void Save1Click(TObject*) override { SaveBitmap(); }
    void Fittowindow1Click(TObject*) override;
    void SavetoClipboard1Click(TObject*) override;

private:
    void PrepareDialog(TOpenDialog* dialog);
    void FitClientToPicture();
};

extern TSCviewer* SCviewer;

// The local time of day a screen shot is named after.
struct ScreenShotTime {
    int hour = 0, minute = 0, second = 0;
};
// The clock of the names (tests set one of their own).
extern ScreenShotTime (*ScreenShotClock)();

// kind + "__" + H + "." + M + "." + S, without leading zeros.
String ScreenShotBaseName(const String& kind, const ScreenShotTime& time);
// folder/base.bmp, or when that exists folder/base_2.bmp, _3, ...: a shot
// never replaces another.
String FreeScreenShotPath(const String& folder, const String& base);

// The panel's picture in a new viewer owned by owner (shown), then saved
// into the "ScreenShot" folder of the writable data place (made when
// missing, one level). A folder that cannot be made is reported ("Could not
// create folder <path>.") and nothing is written. The viewer, captioned with
// the file's name when it was written.
TSCviewer* TakeScreenShot(TComponent* owner, const String& kind, TControl* panel);

// The last screen shot: its kind, panel, file (empty when none was
// written) and viewer, and how many were taken.
struct ScreenShotRecord {
    String kind;
    const TControl* panel = nullptr;
    String file;
    TSCviewer* viewer = nullptr;
    std::int32_t count = 0;
};
const ScreenShotRecord& LastScreenShot();
