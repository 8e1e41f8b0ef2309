#pragma once
// Dialog service: message boxes, file dialogs and the print dialog.
//
// Every box goes through one replaceable responder. The default responder
// shows real Qt dialogs; tests install a scripted responder that records each
// request and answers from a queue, so no test ever blocks on a modal box.
// A box requested from a worker thread is carried to the GUI thread and the
// caller waits for the answer.
#include <memory>
#include <string>
#include <vector>

#include "win/WinTypes.h"

class QPrinter;
class QWidget;

// Message box types (buttons, icon, modality), combined with |.
constexpr UINT MB_OK = 0, MB_OKCANCEL = 1, MB_ABORTRETRYIGNORE = 2, MB_YESNOCANCEL = 3, MB_YESNO = 4,
               MB_RETRYCANCEL = 5;
constexpr UINT MB_ICONHAND = 0x10, MB_ICONSTOP = 0x10, MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20,
               MB_ICONEXCLAMATION = 0x30, MB_ICONWARNING = 0x30, MB_ICONASTERISK = 0x40,
               MB_ICONINFORMATION = 0x40;
constexpr UINT MB_APPLMODAL = 0, MB_SYSTEMMODAL = 0x1000, MB_TASKMODAL = 0x2000, MB_DEFBUTTON1 = 0,
               MB_DEFBUTTON2 = 0x100, MB_SETFOREGROUND = 0x10000, MB_TOPMOST = 0x40000;
constexpr UINT MB_TYPEMASK = 0x0F, MB_ICONMASK = 0xF0, MB_DEFMASK = 0xF00, MB_MODEMASK = 0x3000;

// Button identifiers returned by MessageBoxW.
constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;

// Shows a message box and returns the button chosen (IDOK, IDYES, ...).
// owner may be null or a handle registered with RegisterOwnerWidget.
int MessageBoxW(HWND owner, const std::string& text, const std::string& caption, UINT type);

// While one of these lives, message boxes on the GUI thread that only
// inform (a single OK button) are not shown: their texts are kept here and
// the call returns IDOK. A start-up that applies many settings gathers its
// notices this way and shows them in one box.
class MessageBoxCollector {
public:
    MessageBoxCollector();
    ~MessageBoxCollector();
    MessageBoxCollector(const MessageBoxCollector&) = delete;
    MessageBoxCollector& operator=(const MessageBoxCollector&) = delete;
    const std::vector<std::string>& Texts() const { return texts_; }
    void Add(const std::string& text) { texts_.push_back(text); }

private:
    MessageBoxCollector* previous_;
    std::vector<std::string> texts_;
};

// A plain message with an OK button; the caption is the application title.
void ShowMessage(const std::string& text);

void SetApplicationTitle(const std::string& title);
std::string ApplicationTitle();

// --- file and print dialogs -------------------------------------------------

// File dialog option flags (combined with |).
constexpr UINT OFN_READONLY = 0x1, OFN_OVERWRITEPROMPT = 0x2, OFN_HIDEREADONLY = 0x4,
               OFN_NOCHANGEDIR = 0x8, OFN_PATHMUSTEXIST = 0x800, OFN_FILEMUSTEXIST = 0x1000,
               OFN_CREATEPROMPT = 0x2000;

// What a file dialog is asked to show. Filter uses "Description|*.EXT|..."
// pairs; FilterIndex is 1-based.
struct FileDialogRequest {
    HWND owner = nullptr;
    std::string title;
    std::string filter;
    int filterIndex = 1;
    std::string initialDir;
    std::string fileName;
    std::string defaultExt;  // without the dot
    UINT options = 0;
};

// The user's choice. On accept fileName is the full path and filterIndex the
// filter that was selected.
struct FileDialogResult {
    bool accepted = false;
    std::string fileName;
    int filterIndex = 1;
};

FileDialogResult GetOpenFileNameW(const FileDialogRequest& request);
FileDialogResult GetSaveFileNameW(const FileDialogRequest& request);

// Where a confirmed print dialog sends the jobs: a PDF file when outputFile
// is set (the dialog's "Print to File (PDF)", which needs no printer),
// otherwise the named printer (empty: the system's default printer).
struct PrintTarget {
    std::string printerName;
    std::string outputFile;
};

// The print dialog: the destination and the number of copies. A confirmed
// dialog makes its destination the one ChosenPrintTarget gives.
bool PrintDlgW(HWND owner, int* copies = nullptr);

// The destination of the last confirmed print dialog.
PrintTarget ChosenPrintTarget();

// A destination set on a printer, and read back from one (the print
// dialog's answer).
void ApplyPrintTarget(QPrinter& printer, const PrintTarget& target);
PrintTarget PrintTargetOf(const QPrinter& printer);
// The same from what a printer reports: whether it writes PDF, its output
// file and its printer name. (A printer object takes only names of printers
// the system has, so this is the form to check a printer's choice with.)
PrintTarget PrintTargetOf(bool pdfFormat, const std::string& outputFile, const std::string& printerName);

// --- colour and font choosers ----------------------------------------------

// A font as the font chooser shows and returns it. color is 0x00BBGGRR.
struct FontChoice {
    std::string name;
    int size = 8;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    DWORD color = 0;
};

struct ColorDialogRequest {
    HWND owner = nullptr;
    DWORD color = 0;  // 0x00BBGGRR the chooser opens with
};

struct ColorDialogResult {
    bool accepted = false;
    DWORD color = 0;  // the chosen colour; the initial one when cancelled
};

struct FontDialogRequest {
    HWND owner = nullptr;
    FontChoice font;  // the font the chooser opens with
};

struct FontDialogResult {
    bool accepted = false;
    FontChoice font;  // the chosen font; the initial one when cancelled
};

ColorDialogResult ChooseColorW(const ColorDialogRequest& request);
FontDialogResult ChooseFontW(const FontDialogRequest& request);

// --- the responder ----------------------------------------------------------

enum class DialogKind { MessageBox, OpenFile, SaveFile, Print };

// One request in a single shape, as the responder receives it.
struct DialogRequest {
    DialogKind kind = DialogKind::MessageBox;
    HWND owner = nullptr;
    std::string text;     // message boxes
    std::string caption;  // message boxes
    UINT type = 0;        // message boxes: MB_* flags
    FileDialogRequest file;  // file dialogs
    PrintTarget print;       // print dialog: the destination it opens with
};

struct DialogAnswer {
    int button = IDOK;        // message boxes
    FileDialogResult file;    // file dialogs
    bool accepted = false;    // print dialog
    int copies = 1;           // print dialog: copies asked for
    PrintTarget print;        // print dialog: the destination chosen
};

// Receives every dialog request on the GUI thread and answers it.
class DialogResponder {
public:
    virtual ~DialogResponder() = default;
    virtual DialogAnswer Respond(const DialogRequest& request) = 0;
    // The colour and font choosers; by default the interactive (Qt) ones.
    virtual ColorDialogResult RespondColor(const ColorDialogRequest& request);
    virtual FontDialogResult RespondFont(const FontDialogRequest& request);
};

// Replaces the responder used from now on and returns the previous one.
// Passing null restores the interactive (Qt) responder.
std::shared_ptr<DialogResponder> SetDialogResponder(std::shared_ptr<DialogResponder> responder);
std::shared_ptr<DialogResponder> CurrentDialogResponder();

// The responder that shows real Qt dialogs.
std::shared_ptr<DialogResponder> InteractiveDialogResponder();

// Window handles are opaque; a form that wants to own its boxes registers
// the widget behind its handle. Unknown or null owners mean "no owner".
void RegisterOwnerWidget(HWND owner, QWidget* widget);
void UnregisterOwnerWidget(HWND owner);
QWidget* OwnerWidget(HWND owner);

// Whether a shown top-level window other than `except` stays on top: a
// dialog or modal window then stays on top too, or it would open behind it.
bool AnyOtherWindowOnTop(const QWidget* except);

// Helpers for responders: the buttons a type shows, and the button Enter picks.
int MessageBoxButtonCount(UINT type);
int MessageBoxDefaultButton(UINT type);
// What a box answers when it is closed without a button (its frame's [x],
// Escape, the program's end): the cancelling button if it has one.
int MessageBoxClosedButton(UINT type);
