/*
 * Plays the person at the dialogs. Tests queue answers beforehand, and each box the program raises
 * takes the next one from the front and leaves a record behind. Message, file and print boxes
 * share one queue, while the colour and font choosers draw on a second, so order matters within a
 * queue but not between the two. An empty queue never blocks: the box gets a default answer and
 * its record is marked unexpected. One mutex guards both queues and both record lists.
 */
#include "support/ScriptedDialogs.h"

#include "win/GuiThread.h"

void ScriptedDialogResponder::QueueButton(int id)
{
    DialogAnswer a;
    a.button = id;
    std::lock_guard lock(mutex_);
    queue_.push_back(a);
}

// Both accepted flags are set because Respond reads the one inside `file`: without it the queued
// name would be replaced by the request's own.
void ScriptedDialogResponder::QueueFile(const std::string& fileName, int filterIndex)
{
    DialogAnswer a;
    a.file.accepted = true;
    a.file.fileName = fileName;
    a.file.filterIndex = filterIndex;
    a.accepted = true;
    std::lock_guard lock(mutex_);
    queue_.push_back(a);
}

void ScriptedDialogResponder::QueueCancel()
{
    DialogAnswer a;
    // The button is set as well, so a message box that takes this entry reads it as Cancel.
    a.button = IDCANCEL;
    std::lock_guard lock(mutex_);
    queue_.push_back(a);
}

void ScriptedDialogResponder::QueuePrint(bool accepted, int copies, const std::string& pdfFile)
{
    DialogAnswer a;
    a.accepted = accepted;
    a.copies = copies;
    a.print.outputFile = pdfFile;
    std::lock_guard lock(mutex_);
    queue_.push_back(a);
}

DialogAnswer ScriptedDialogResponder::Respond(const DialogRequest& request)
{
    RecordedDialog record;
    record.kind = request.kind;
    record.owner = request.owner;
    record.text = request.text;
    record.caption = request.caption;
    record.type = request.type;
    record.file = request.file;
    record.print = request.print;
    // Asked here, on the thread that raised the box, since the record may be read from another one
    // later.
    record.onGuiThread = gui::IsGuiThread();

    std::lock_guard lock(mutex_);
    DialogAnswer answer;
    // The request's kind is not compared with the answer's: whichever box comes first uses up the
    // front entry.
    if (!queue_.empty()) {
        answer = queue_.front();
        queue_.pop_front();
    } else {
        record.unexpected = true;
        answer.button = MessageBoxDefaultButton(request.type);
    }
    // A cancelled file dialog leaves the caller's name and filter as they were.
    if (!answer.file.accepted) {
        answer.file.fileName = request.file.fileName;
        answer.file.filterIndex = request.file.filterIndex;
    }
    // Stored only now, because the record is copied and the unexpected mark has to be in it.
    records_.push_back(record);
    return answer;
}

std::vector<RecordedDialog> ScriptedDialogResponder::Records() const
{
    std::lock_guard lock(mutex_);
    return records_;
}

std::vector<RecordedDialog> ScriptedDialogResponder::Unexpected() const
{
    std::lock_guard lock(mutex_);
    std::vector<RecordedDialog> result;
    for (const auto& r : records_)
        if (r.unexpected)
            result.push_back(r);
    return result;
}

std::size_t ScriptedDialogResponder::QueuedAnswers() const
{
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void ScriptedDialogResponder::Clear()
{
    // All four containers empty under a single lock, so no box can be answered from a half-cleared
    // script.
    std::lock_guard lock(mutex_);
    queue_.clear();
    records_.clear();
    chooserQueue_.clear();
    chooserRecords_.clear();
}

void ScriptedDialogResponder::QueueColor(DWORD color)
{
    ChooserAnswer a;
    a.accepted = true;
    a.color = color;
    std::lock_guard lock(mutex_);
    chooserQueue_.push_back(a);
}

void ScriptedDialogResponder::QueueFont(const FontChoice& font)
{
    ChooserAnswer a;
    a.accepted = true;
    a.font = font;
    std::lock_guard lock(mutex_);
    chooserQueue_.push_back(a);
}

void ScriptedDialogResponder::QueueChooserCancel()
{
    std::lock_guard lock(mutex_);
    chooserQueue_.push_back(ChooserAnswer{});
}

// Called with the mutex held.
ScriptedDialogResponder::ChooserAnswer ScriptedDialogResponder::NextChooserAnswer(RecordedChooser& record)
{
    // Starts as not accepted, so an empty queue amounts to a cancelled chooser.
    ChooserAnswer answer;
    if (!chooserQueue_.empty()) {
        answer = chooserQueue_.front();
        chooserQueue_.pop_front();
    } else {
        record.unexpected = true;
    }
    chooserRecords_.push_back(record);
    return answer;
}

ColorDialogResult ScriptedDialogResponder::RespondColor(const ColorDialogRequest& request)
{
    RecordedChooser record;
    record.owner = request.owner;
    record.color = request.color;
    std::lock_guard lock(mutex_);
    const ChooserAnswer answer = NextChooserAnswer(record);
    ColorDialogResult result;
    result.accepted = answer.accepted;
    // A cancelled chooser hands back the colour it opened with, not the answer's zero.
    result.color = answer.accepted ? answer.color : request.color;
    return result;
}

FontDialogResult ScriptedDialogResponder::RespondFont(const FontDialogRequest& request)
{
    RecordedChooser record;
    record.font = true;
    record.owner = request.owner;
    record.fontChoice = request.font;
    std::lock_guard lock(mutex_);
    const ChooserAnswer answer = NextChooserAnswer(record);
    FontDialogResult result;
    result.accepted = answer.accepted;
    result.font = answer.accepted ? answer.font : request.font;
    return result;
}

std::vector<RecordedChooser> ScriptedDialogResponder::ChooserRecords() const
{
    std::lock_guard lock(mutex_);
    return chooserRecords_;
}

std::shared_ptr<ScriptedDialogResponder> ScriptedDialogsPtr()
{
    // Built at the first call and kept until exit, so the responder that is installed and the one
    // that tests script are the same object.
    static const auto responder = std::make_shared<ScriptedDialogResponder>();
    return responder;
}

ScriptedDialogResponder& ScriptedDialogs()
{
    return *ScriptedDialogsPtr();
}
