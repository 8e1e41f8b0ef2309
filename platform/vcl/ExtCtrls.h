#pragma once
// Panels, radio groups, bevels, images, timers and the paint box.
#include <QRect>

#include <memory>

#include "vcl/StdCtrls.h"

class QTimer;
class QImage;
class TCanvas;

enum TPanelBevel { bvNone, bvLowered, bvRaised, bvSpace };

class TPanel : public TWinControl {
public:
    explicit TPanel(TComponent* owner);
    TPanelBevel BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TPanelBevel bevel);
    TPanelBevel BevelInner() const { return FBevelInner; }
    void SetBevelInner(TPanelBevel bevel);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment alignment);

protected:
    void SetTextValue(const String& text) override;

private:
    void ApplyBevel();
    TPanelBevel FBevelOuter = bvRaised;
    TPanelBevel FBevelInner = bvNone;
    TAlignment FAlignment = taCenter;
};

// A framed group of radio buttons, one per item. Setting ItemIndex from code
// runs OnClick when it changes; so does a click on another button.
class TRadioGroup : public TWinControl {
public:
    explicit TRadioGroup(TComponent* owner);
    ~TRadioGroup() override;
    TStrings* Items() { return &FItems; }
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int index);
    int Columns() const { return FColumns; }
    void SetColumns(int columns);
    // Enables or disables one item's button.
    void SetItemEnabled(int index, bool enabled);
    bool WidgetEvent(QEvent* event) override;

protected:
    String GetText() const override;
    void SetTextValue(const String& text) override;

private:
    void Rebuild();
    void Arrange();
    TControlStrings FItems;
    int FItemIndex = -1;
    int FColumns = 1;
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

class TBevel : public TGraphicControl {
public:
    explicit TBevel(TComponent* owner);
    void SetShape(TBevelShape shape);
    void SetStyle(TBevelStyle style);

private:
    void Apply();
    TBevelShape FShape = bsBox;
    TBevelStyle FStyle = bsLowered;
};

// Shows a picture loaded from a file.
class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* owner);
    ~TImage() override;
    // Loads any picture file the platform reads; false (the picture kept)
    // when it cannot.
    bool LoadFromFile(const String& path);
    // The picture; after drawing on it or resizing it, PictureChanged shows it.
    TBitmap* Picture() const { return FPicture.get(); }
    void PictureChanged();
    bool Stretch() const { return FStretch; }
    void SetStretch(bool stretch);
    void SetCenter(bool center);

private:
    std::unique_ptr<TBitmap> FPicture;
    bool FStretch = false;
};

// A drawing surface with a persistent backing image the size of the control.
// Drawing on Canvas outside a paint event goes to the image and schedules a
// repaint; a repaint runs OnPaint (drawing on the same image, with the brush
// in the box's Color) and then shows the image. A resize keeps the old
// picture in the top-left corner and fills the new area with Color.
class TPaintBox : public TGraphicControl {
public:
    explicit TPaintBox(TComponent* owner);
    ~TPaintBox() override;
    // Asking for the canvas or the image makes the backing image, the size
    // of the box, if it has none yet.
    TCanvas* Canvas() const;
    // The backing image (32-bit RGB); while the box shows a bitmap, its
    // pixels are the bitmap's.
    const QImage& Image() const;
    TNotifyEvent OnPaint;

    // Shows the bitmap without copying it: the box's image takes the
    // bitmap's pixels, so the box paints straight from them and what is
    // drawn on the box's canvas lands in the bitmap. For a picture drawn
    // whole again for every frame, where a copy per frame into the box was
    // the most expensive part of showing it; Show again after each frame.
    // A bitmap of another size than the box is copied (as Canvas()->Draw).
    // The box takes a copy of its own again, showing the same, when it is
    // resized or recoloured, when the bitmap's pixels go or another box
    // shows it, and at ShowOwnPicture.
    // Of a bitmap whose drawing is tracked (TBitmap::TrackDrawn) only the
    // rectangle that changed since it was last shown is repainted, and a
    // drawing on the box's canvas widens that same rectangle; the first
    // show, another bitmap, an untracked one or one whose pixels moved
    // repaint the whole box.
    void Show(TBitmap* bitmap);
    void ShowOwnPicture();
    const TBitmap* Shown() const { return FShown; }

    // Runs OnPaint and shows the image; called by the widget's paint event.
    void Paint();

protected:
    void SizeChanged() override;
    // A new colour is the box's background until its OnPaint draws: the
    // picture is filled with it (the same colour again keeps the picture).
    void ApplyColor() override;

private:
    void ResizeImage();
    void TakeCopyOfShown();
    // Asks for a repaint of `changed` (outside a paint event), widening the
    // rectangle asked for since the last paint, so a frame is one paint of
    // one rectangle.
    void Ask(const QRect& changed);
    void AskWhole();
    // What changed in the shown bitmap since it was last asked for; the
    // whole box when the box shows its own picture or the bitmap does not
    // know.
    QRect UnshownPart();
    TPaintBox* FSelf = nullptr;  // read by the widget; null once destruction starts
    // Made when first needed: until then the picture is the box's colour all
    // over, so a box laid out, resized and recoloured many times before it
    // is drawn on or shown (or one never drawn on at all) holds no pixels.
    std::unique_ptr<QImage> FImage;
    std::unique_ptr<TCanvas> FCanvas;
    bool FPainting = false;
    TColor FFillColor = clNone;  // the colour the picture was last filled with
    TBitmap* FShown = nullptr;   // the bitmap whose pixels FImage shows
    // The pixels FImage was given: while FImage still holds them, they are
    // the bitmap's, not the box's.
    const unsigned char* FShownBits = nullptr;
    QRect FAsked;  // asked to be repainted since the last paint
};

// Runs OnTimer every Interval milliseconds while Enabled; a handler that
// disables the timer makes it a one-shot.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool enabled);
    unsigned Interval() const { return FInterval; }
    void SetInterval(unsigned milliseconds);
    TNotifyEvent OnTimer;

private:
    void UpdateTimer();
    QTimer* FTimer;
    bool FEnabled = true;
    unsigned FInterval = 1000;
};
