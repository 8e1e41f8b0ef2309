#pragma once
// A dialog responder for tests: records every box and answers from a queue.
//
// The shared test main installs one (ScriptedDialogs()) before any test runs
// and clears it at the start of every test, so no test can block on a real
// modal dialog. A box that finds the queue empty gets the default answer and
// is listed by Unexpected():
//   message box -> its default button (the one Enter would pick: the first
//                  button, or the second with MB_DEFBUTTON2), so an OK box
//                  gives IDOK and a Yes/No question gives IDYES;
//   file dialog -> cancelled;
//   print dialog -> cancelled.
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "win/Dialogs.h"

struct RecordedDialog {
    DialogKind kind = DialogKind::MessageBox;
    HWND owner = nullptr;
    std::string text;
    std::string caption;
    UINT type = 0;
    FileDialogRequest file;
    PrintTarget print;         // print dialog: the destination it opened with
    bool unexpected = false;   // answered by default, not from the queue
    bool onGuiThread = false;  // where the responder ran
};

// One opening of the colour or font chooser.
struct RecordedChooser {
    bool font = false;         // font chooser (else colour chooser)
    HWND owner = nullptr;
    DWORD color = 0;           // colour chooser: the colour it opened with
    FontChoice fontChoice;     // font chooser: the font it opened with
    bool unexpected = false;   // answered by default (cancelled)
};

class ScriptedDialogResponder : public DialogResponder {
public:
    // Answers for the next boxes, in order, whatever their kind.
    void QueueButton(int id);
    void QueueFile(const std::string& fileName, int filterIndex = 1);
    void QueueCancel();  // file or print dialog cancelled
    // A print dialog confirmed (or not) with this many copies; pdfFile set
    // answers as the dialog's "Print to File (PDF)" with that file does.
    void QueuePrint(bool accepted, int copies = 1, const std::string& pdfFile = {});

    DialogAnswer Respond(const DialogRequest& request) override;

    // Answers for the next colour and font choosers, in order. A chooser
    // that finds this queue empty is cancelled and listed as unexpected.
    void QueueColor(DWORD color);
    void QueueFont(const FontChoice& font);
    void QueueChooserCancel();
    ColorDialogResult RespondColor(const ColorDialogRequest& request) override;
    FontDialogResult RespondFont(const FontDialogRequest& request) override;
    std::vector<RecordedChooser> ChooserRecords() const;

    std::vector<RecordedDialog> Records() const;
    std::vector<RecordedDialog> Unexpected() const;
    std::size_t QueuedAnswers() const;
    // Forgets the records and the queued answers.
    void Clear();

private:
    mutable std::mutex mutex_;
    std::deque<DialogAnswer> queue_;
    std::vector<RecordedDialog> records_;
    struct ChooserAnswer {
        bool accepted = false;
        DWORD color = 0;
        FontChoice font;
    };
    std::deque<ChooserAnswer> chooserQueue_;
    std::vector<RecordedChooser> chooserRecords_;
    ChooserAnswer NextChooserAnswer(RecordedChooser& record);
};

// The responder installed by the shared test main.
ScriptedDialogResponder& ScriptedDialogs();
std::shared_ptr<ScriptedDialogResponder> ScriptedDialogsPtr();
