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
    bool unexpected = false;   // answered by default, not from the queue
    bool onGuiThread = false;  // where the responder ran
};

class ScriptedDialogResponder : public DialogResponder {
public:
    // Answers for the next boxes, in order, whatever their kind.
    void QueueButton(int id);
    void QueueFile(const std::string& fileName, int filterIndex = 1);
    void QueueCancel();  // file or print dialog cancelled
    void QueuePrint(bool accepted);

    DialogAnswer Respond(const DialogRequest& request) override;

    std::vector<RecordedDialog> Records() const;
    std::vector<RecordedDialog> Unexpected() const;
    std::size_t QueuedAnswers() const;
    // Forgets the records and the queued answers.
    void Clear();

private:
    mutable std::mutex mutex_;
    std::deque<DialogAnswer> queue_;
    std::vector<RecordedDialog> records_;
};

// The responder installed by the shared test main.
ScriptedDialogResponder& ScriptedDialogs();
std::shared_ptr<ScriptedDialogResponder> ScriptedDialogsPtr();
