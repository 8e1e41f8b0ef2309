#pragma once
// Open, save, colour and font dialog components. Execute runs the dialog
// through the dialog service (win/Dialogs.h), so tests answer it with a
// script.
#include "vcl/Classes.h"
#include "vcl/Color.h"
#include "vcl/Graphics.h"
#include "vcl/SysTypes.h"
#include "win/Dialogs.h"

// Option flags of the file dialogs, combined with |.
using TOpenOptions = unsigned;
constexpr TOpenOptions ofReadOnly = OFN_READONLY, ofOverwritePrompt = OFN_OVERWRITEPROMPT,
                       ofHideReadOnly = OFN_HIDEREADONLY, ofNoChangeDir = OFN_NOCHANGEDIR,
                       ofPathMustExist = OFN_PATHMUSTEXIST, ofFileMustExist = OFN_FILEMUSTEXIST,
                       ofCreatePrompt = OFN_CREATEPROMPT;

class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* owner) : TComponent(owner) {}

    // "Description|*.EXT|Description|*.EXT"; FilterIndex counts from 1.
    const String& Filter() const { return FFilter; }
    void SetFilter(const String& filter) { FFilter = filter; }
    int FilterIndex() const { return FFilterIndex; }
    void SetFilterIndex(int index) { FFilterIndex = index; }
    const String& InitialDir() const { return FInitialDir; }
    void SetInitialDir(const String& dir) { FInitialDir = dir; }
    // Before Execute: the proposed name (may be a pattern such as "*.tee").
    // After an accepted Execute: the chosen file's full name.
    const String& FileName() const { return FFileName; }
    void SetFileName(const String& name) { FFileName = name; }
    // Without the dot; added to a chosen name that has no extension.
    const String& DefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const String& ext) { FDefaultExt = ext; }
    const String& Title() const { return FTitle; }
    void SetTitle(const String& title) { FTitle = title; }
    TOpenOptions Options() const { return FOptions; }
    void SetOptions(TOpenOptions options) { FOptions = options; }

    // Shows the dialog; true when the user chose a file (FileName and
    // FilterIndex then hold the choice), false when cancelled (nothing
    // changes). owner may be a handle registered with RegisterOwnerWidget.
    bool Execute(HWND owner = nullptr);

protected:
    virtual bool IsSave() const { return false; }

private:
    String FFilter;
    int FFilterIndex = 1;
    String FInitialDir;
    String FFileName;
    String FDefaultExt;
    String FTitle;
    TOpenOptions FOptions = ofHideReadOnly;
};

class TSaveDialog : public TOpenDialog {
public:
    explicit TSaveDialog(TComponent* owner) : TOpenDialog(owner) {}

protected:
    bool IsSave() const override { return true; }
};

// The colour chooser: Color is the colour it opens with and, after an
// accepted Execute, the colour chosen. A system colour opens as the colour it
// stands for.
class TColorDialog : public TComponent {
public:
    explicit TColorDialog(TComponent* owner) : TComponent(owner) {}
    TColor Color() const { return FColor; }
    void SetColor(TColor color) { FColor = color; }
    // True when the user chose a colour; false (Color unchanged) on cancel.
    bool Execute(HWND owner = nullptr);

private:
    TColor FColor = clBlack;
};

// The font chooser: Font is the font it opens with and, after an accepted
// Execute, the font chosen (its colour is kept).
class TFontDialog : public TComponent {
public:
    explicit TFontDialog(TComponent* owner) : TComponent(owner) {}
    TFont* Font() { return &FFont; }
    // True when the user chose a font; false (Font unchanged) on cancel.
    bool Execute(HWND owner = nullptr);

private:
    TFont FFont;
};

// The print dialog. Execute runs the dialog service's print dialog; Copies
// is the number of copies to print, one print job each (1 unless set).
class TPrintDialog : public TComponent {
public:
    explicit TPrintDialog(TComponent* owner) : TComponent(owner) {}
    int Copies() const { return FCopies; }
    void SetCopies(int copies) { FCopies = copies < 1 ? 1 : copies; }
    // True when the user confirmed the dialog.
    bool Execute(HWND owner = nullptr);

private:
    int FCopies = 1;
};
