/*
 * Checks message boxes, file dialogs and print dialogs by swapping the responder that answers
 * them. Most tests queue answers in the scripted responder, make the call, then compare the
 * returned value and the recorded request. Others use a local responder, or the interactive one
 * with a timer that works the real Qt dialog. Boxes asked for on worker threads are shown on the
 * GUI thread, so that thread has to serve events or wait in a call that does. The responder, the
 * application title and the ending state are shared by the tests, so a test that changes one puts
 * it back.
 */
#include "win/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "support/ScriptedDialogs.h"
#include "vcl/Dialogs.h"
#include "vcl/Thread.h"
#include "win/GuiThread.h"

namespace {

TEST(Dialogs, MessageBoxIsRecordedAndAnsweredFromTheQueueInOrder)
{
    // The address of a local serves as the owner handle. No widget is registered for it, as the
    // test only checks that the same pointer arrives in the record.
    int ownerTag = 0;
    HWND owner = &ownerTag;
    ScriptedDialogs().QueueButton(IDNO);
    ScriptedDialogs().QueueButton(IDCANCEL);
    EXPECT_EQ(MessageBoxW(owner, "Overwrite?", "Korvelle", MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL), IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, "Second", "Cap", MB_OKCANCEL), IDCANCEL);

    const auto boxes = ScriptedDialogs().Records();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].kind, DialogKind::MessageBox);
    EXPECT_EQ(boxes[0].text, "Overwrite?");
    EXPECT_EQ(boxes[0].caption, "Korvelle");
    EXPECT_EQ(boxes[0].type, MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL);
    EXPECT_EQ(boxes[0].owner, owner);
    EXPECT_TRUE(boxes[0].onGuiThread);
    EXPECT_EQ(boxes[1].owner, nullptr);
    EXPECT_TRUE(ScriptedDialogs().Unexpected().empty());
}

TEST(Dialogs, UnansweredBoxTakesItsDefaultButtonAndIsListedAsUnexpected)
{
    // With nothing queued the first button is the answer unless MB_DEFBUTTON2 picks the second:
    // MB_OKCANCEL gives IDOK, and with that flag IDCANCEL. Icon bits such as MB_ICONWARNING do not
    // change the choice.
    const struct {
        UINT type;
        int expected;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_ICONWARNING, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL, IDYES},
        {MB_ABORTRETRYIGNORE, IDABORT},
        {MB_RETRYCANCEL | MB_DEFBUTTON2, IDCANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(MessageBoxW(nullptr, "t", "c", c.type), c.expected);
    }
    EXPECT_EQ(ScriptedDialogs().Unexpected().size(), std::size(cases));
    ScriptedDialogs().Clear();  // they were expected here
}

TEST(Dialogs, ShowMessageUsesTheApplicationTitle)
{
    // The title is put back before the first ASSERT, which would leave the test early and keep the
    // changed title for the tests after it.
    const std::string saved = ApplicationTitle();
    SetApplicationTitle("Workbench");
    ScriptedDialogs().QueueButton(IDOK);
    ShowMessage("Hello");
    SetApplicationTitle(saved);
    const auto boxes = ScriptedDialogs().Records();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Workbench");
    EXPECT_EQ(boxes[0].text, "Hello");
    EXPECT_EQ(boxes[0].type & MB_TYPEMASK, MB_OK);
}

class BoxThread : public TThread {
public:
    BoxThread() : TThread(true) {}
    // The thread is ended here, while answer still exists. The base class's destructor runs only
    // after the members of this class are gone, too late for an Execute still writing to answer.
    ~BoxThread() override { TerminateAndWait(); }
    std::atomic<int> answer{0};

protected:
    void Execute() override { answer = MessageBoxW(nullptr, "From a worker", "Korvelle", MB_YESNO); }
};

TEST(Dialogs, BoxFromAWorkerIsShownOnTheGuiThreadWhileItsOwnerWaits)
{
    ScriptedDialogs().QueueButton(IDNO);
    BoxThread t;
    // The constructor passes true to TThread, so the thread stays suspended and shows no box until
    // this call.
    t.Resume();
    t.WaitFor();  // must serve the box, or the worker would never end
    EXPECT_EQ(t.answer.load(), IDNO);
    const auto boxes = ScriptedDialogs().Records();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].onGuiThread);
    EXPECT_EQ(boxes[0].text, "From a worker");
}

TEST(Dialogs, BoxFromAPlainThreadIsServedByTheEventLoop)
{
    ScriptedDialogs().QueueButton(IDRETRY);
    // Zero is no button's id, so the loop below can read it as "not answered yet".
    std::atomic<int> answer{0};
    std::thread worker([&] { answer = MessageBoxW(nullptr, "x", "y", MB_RETRYCANCEL); });
    // This thread has to keep serving events, since the worker's box is shown here and the worker
    // waits for its answer. The deadline bounds the polling.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (answer.load() == 0 && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_EQ(answer.load(), IDRETRY);
}

// The program's end (a quit signal, a lost display) is served inside
// whatever loop runs, a box's own included, and joins the workers there. A
// worker waiting for a box that stands on the GUI thread is let go with the
// answer of a box closed without a button, so the join ends instead of
// waiting for good; a box asked for after the end began is not shown.
class EndingResponder : public DialogResponder {
public:
    // Runs inside Respond, so whatever it does happens while the box still counts as standing.
    std::function<void()> whileShown;
    int shown = 0;
    DialogAnswer Respond(const DialogRequest& request) override
    {
        ++shown;
        if (whileShown)
            whileShown();
        DialogAnswer answer;
        // This is the box's default button, not the answer for a closed box. For MB_YESNO the
        // default is IDYES while the test wants IDNO, so a worker that got this answer instead of
        // the one given by the end would fail the check.
        answer.button = MessageBoxDefaultButton(request.type);
        return answer;
    }
};

TEST(Dialogs, TheEndLetsAWorkerWaitingForAStandingBoxGoAndShowsNoNewBox)
{
    struct Case {
        UINT type;
        int closedAnswer;
    };
    // A box closed without a button gives Cancel where it has one, No for Yes/No, Ignore for
    // Abort/Retry/Ignore, and OK where that is the only button.
    const Case cases[] = {{MB_OK | MB_ICONERROR, IDOK}, {MB_YESNO, IDNO}, {MB_RETRYCANCEL, IDCANCEL},
                          {MB_ABORTRETRYIGNORE, IDIGNORE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto responder = std::make_shared<EndingResponder>();
        auto previous = SetDialogResponder(responder);
        std::atomic<int> answer{0};
        // Declared ahead of whileShown, which captures it by reference and joins it. The box is
        // served by the event loop below on this same thread, so worker already holds the running
        // thread when the join comes, and joined needs no atomic.
        std::thread worker;
        bool joined = false;
        // While the worker's box stands, the end begins and joins the worker
        // from inside the box, as the end served in a box's loop does.
        responder->whileShown = [&] {
            gui::BeginEnd();
            worker.join();
            joined = true;
        };
        worker = std::thread([&] { answer = MessageBoxW(nullptr, "Error write", "Korvelle", c.type); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!joined && std::chrono::steady_clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(joined) << "the worker's box was never served";
        EXPECT_EQ(answer.load(), c.closedAnswer);

        // Once the end has begun, no box is shown, from any thread.
        responder->whileShown = nullptr;
        // Asked for on the GUI thread first, then from a new thread. The second is joined without
        // serving events, so its call has to return by itself, with no help from the event loop.
        EXPECT_EQ(MessageBoxW(nullptr, "late", "Korvelle", c.type), c.closedAnswer);
        std::thread late([&] { answer = MessageBoxW(nullptr, "late", "Korvelle", c.type); });
        late.join();
        EXPECT_EQ(answer.load(), c.closedAnswer);
        // Only the first box reached the responder. Both late ones were answered without it.
        EXPECT_EQ(responder->shown, 1);
        // The ending state outlasts the loop body, so without this reset the next case's box would
        // not be shown and joined would stay false.
        gui::ResetEnding();
        SetDialogResponder(previous);
    }
}

TEST(Dialogs, OpenAndSaveDialogsPassTheirSettingsAndTakeTheChoice)
{
    TSaveDialog save(nullptr);
    save.SetInitialDir("/data/charts");
    save.SetFilter("Tee files (*.tee)|*.TEE");
    save.SetDefaultExt("tee");
    save.SetFileName("*.tee");
    save.SetOptions(ofOverwritePrompt);

    ScriptedDialogs().QueueFile("/data/charts/first");        // no extension: default added
    ScriptedDialogs().QueueFile("/data/charts/second.txt", 2);  // has one: kept
    ScriptedDialogs().QueueCancel();

    // The three Execute calls take the three queued answers in order: a name that gains ".tee", a
    // name with its own extension and filter 2, then a cancel.
    ASSERT_TRUE(save.Execute());
    EXPECT_EQ(save.FileName(), "/data/charts/first.tee");
    ASSERT_TRUE(save.Execute());
    EXPECT_EQ(save.FileName(), "/data/charts/second.txt");
    EXPECT_EQ(save.FilterIndex(), 2);
    EXPECT_FALSE(save.Execute());
    EXPECT_EQ(save.FileName(), "/data/charts/second.txt");  // a cancel changes nothing

    const auto boxes = ScriptedDialogs().Records();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].kind, DialogKind::SaveFile);
    EXPECT_EQ(boxes[0].file.filter, "Tee files (*.tee)|*.TEE");
    EXPECT_EQ(boxes[0].file.initialDir, "/data/charts");
    EXPECT_EQ(boxes[0].file.fileName, "*.tee");
    EXPECT_EQ(boxes[0].file.defaultExt, "tee");
    EXPECT_EQ(boxes[0].file.options, ofOverwritePrompt);

    TOpenDialog open(nullptr);
    open.SetFileName("*.tee");
    EXPECT_FALSE(open.Execute());  // nothing queued: cancelled
    EXPECT_EQ(open.FileName(), "*.tee");
    ASSERT_EQ(ScriptedDialogs().Unexpected().size(), 1u);
    EXPECT_EQ(ScriptedDialogs().Unexpected()[0].kind, DialogKind::OpenFile);
    ScriptedDialogs().Clear();
}

TEST(Dialogs, PrintDialogCancelsUnlessScriptedAndGivesTheCopiesAskedFor)
{
    // Seven matches none of the counts scripted below, so a cancel that wrote to the variable
    // would show.
    int copies = 7;
    EXPECT_FALSE(PrintDlgW(nullptr, &copies));
    EXPECT_EQ(copies, 7) << "a cancelled dialog leaves the count alone";
    struct Case {
        int asked, got;
    };
    // A count of 0 asked for comes back as 1, so the caller gets at least one copy. Counts from 1
    // up pass through unchanged.
    for (const Case c : {Case{1, 1}, Case{4, 4}, Case{0, 1}}) {
        ScriptedDialogs().QueuePrint(true, c.asked);
        EXPECT_TRUE(PrintDlgW(nullptr, &copies));
        EXPECT_EQ(copies, c.got) << c.asked;
    }
    TPrintDialog dialog(nullptr);
    ScriptedDialogs().QueuePrint(true, 2);
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.Copies(), 2);
    // The cancelled answer carries 5 copies, yet the dialog has to keep the 2 from the accepted
    // one before.
    ScriptedDialogs().QueuePrint(false, 5);
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.Copies(), 2);
    ScriptedDialogs().Clear();
}

// The print dialog's answer as read off the printer it set up: a printer
// chosen keeps its name, a file keeps its name and is written as a PDF.
TEST(Dialogs, PrintTargetKeepsAChosenPrinterOrAChosenFile)
{
    // A row gives what the printer object reports and the target wanted from it. A file name wins
    // over a printer name: with both "/tmp/out.pdf" and "Office-Laser" the printer comes back
    // empty, whether or not the format is PDF.
    struct Row {
        const char* choice;
        bool pdf;
        const char* file;
        const char* printer;
        const char* wantPrinter;
        const char* wantFile;
    };
    const Row rows[] = {
        {"a printer", false, "", "Office-Laser", "Office-Laser", ""},
        {"the default printer", false, "", "", "", ""},
        {"Print to File (PDF)", true, "/tmp/out.pdf", "", "", "/tmp/out.pdf"},
        {"a file, a printer listed last", true, "/tmp/out.pdf", "Office-Laser", "", "/tmp/out.pdf"},
        {"a file on a native printer", false, "/tmp/out.pdf", "Office-Laser", "", "/tmp/out.pdf"},
    };
    for (const Row& r : rows) {
        const PrintTarget t = PrintTargetOf(r.pdf, r.file, r.printer);
        EXPECT_EQ(t.printerName, r.wantPrinter) << r.choice;
        EXPECT_EQ(t.outputFile, r.wantFile) << r.choice;
    }

    // A printer object given a file reads back that file, in PDF.
    const std::string pdf = "/tmp/korvelle-print-target.pdf";
    QPrinter printer;
    ApplyPrintTarget(printer, {"", pdf});
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    const PrintTarget back = PrintTargetOf(printer);
    EXPECT_EQ(back.outputFile, pdf);
    EXPECT_TRUE(back.printerName.empty());
    // Given an installed printer (where the system has one), it reads back
    // that printer and no file.
    for (const QString& name : QPrinterInfo::availablePrinterNames().mid(0, 1)) {
        // The list is cut to its first name, so this body runs once, or not at all on a system
        // without printers.
        QPrinter native;
        ApplyPrintTarget(native, {name.toStdString(), ""});
        EXPECT_EQ(native.outputFormat(), QPrinter::NativeFormat);
        EXPECT_EQ(PrintTargetOf(native).printerName, name.toStdString());
        EXPECT_TRUE(PrintTargetOf(native).outputFile.empty());
    }
}

TEST(Dialogs, ResponderCanBeReplacedAndOwnersResolveToLiveWidgets)
{
    auto local = std::make_shared<ScriptedDialogResponder>();
    auto previous = SetDialogResponder(local);
    local->QueueButton(IDIGNORE);
    EXPECT_EQ(MessageBoxW(nullptr, "a", "b", MB_ABORTRETRYIGNORE), IDIGNORE);
    // SetDialogResponder returns the responder it replaces, which both restores the shared one and
    // proves that the local one was in use.
    EXPECT_EQ(SetDialogResponder(previous), local);
    EXPECT_EQ(local->Records().size(), 1u);
    EXPECT_TRUE(ScriptedDialogs().Records().empty());

    int tag = 0;
    auto* widget = new QWidget;
    RegisterOwnerWidget(&tag, widget);
    EXPECT_EQ(OwnerWidget(&tag), widget);
    // The widget is deleted while still registered, so the lookup itself has to notice that it is
    // gone.
    delete widget;
    EXPECT_EQ(OwnerWidget(&tag), nullptr);  // a dead owner is no owner
    UnregisterOwnerWidget(&tag);
    EXPECT_EQ(OwnerWidget(nullptr), nullptr);
}

// Drives the real Qt dialogs: a timer finds the modal dialog, lets the test
// inspect it and closes it, so exec() returns without a user.
template <class Dialog>
void WhenModal(const std::function<void(Dialog*)>& act)
{
    // On the heap because this function returns before the dialog opens. The timer is freed with
    // deleteLater, since the code that frees it runs inside the timer's own signal.
    auto* timer = new QTimer;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    QObject::connect(timer, &QTimer::timeout, [timer, act, deadline] {
        // The cast gives null both when nothing is modal and when the modal widget is of another
        // class. In either case the timer tries again until the deadline.
        if (auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            // Stopped before act runs, so that events served while the dialog closes cannot call
            // act a second time.
            timer->stop();
            timer->deleteLater();
            act(d);
        } else if (std::chrono::steady_clock::now() > deadline) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal dialog appeared";
            // Closing whatever dialog stands lets its exec() return, so the test ends with a
            // failure instead of hanging.
            if (auto* w = QApplication::activeModalWidget())
                w->close();
        }
    });
    // Call this before the blocking dialog call: the timer fires only in an event loop, and the
    // dialog's own loop is the one that drives it.
    timer->start(5);
}

TEST(Dialogs, InteractiveMessageBoxShowsTheAskedButtonsAndIconAndMapsTheClick)
{
    auto previous = SetDialogResponder(InteractiveDialogResponder());
    int buttons = 0;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool onTop = false;
    // Capturing locals by reference works because MessageBoxW below returns only after the click
    // made here.
    WhenModal<QMessageBox>([&](QMessageBox* box) {
        buttons = static_cast<int>(box->buttons().size());
        icon = box->icon();
        onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        box->button(QMessageBox::No)->click();
    });
    // Each part of the type is checked on the real box: MB_YESNOCANCEL as three buttons,
    // MB_ICONWARNING as the icon, and MB_SYSTEMMODAL as the flag that keeps the window on top.
    const int answer = MessageBoxW(nullptr, "Continue?", "Korvelle", MB_YESNOCANCEL | MB_ICONWARNING | MB_SYSTEMMODAL);
    SetDialogResponder(previous);
    EXPECT_EQ(answer, IDNO);
    EXPECT_EQ(buttons, 3);
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_TRUE(onTop);
}

TEST(Dialogs, InteractiveFileDialogOffersTheFilterInBothCasesAndCancelKeepsTheName)
{
    auto previous = SetDialogResponder(InteractiveDialogResponder());
    QStringList filters;
    WhenModal<QFileDialog>([&](QFileDialog* d) {
        filters = d->nameFilters();
        d->reject();
    });
    TOpenDialog open(nullptr);
    open.SetFilter("Tee files (*.tee)|*.TEE|All files|*.*");
    open.SetFileName("*.tee");
    const bool accepted = open.Execute();
    // Put back before the checks, so that an ASSERT leaving early does not leave real dialogs
    // switched on for later tests.
    SetDialogResponder(previous);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(open.FileName(), "*.tee");
    ASSERT_EQ(filters.size(), 2);
    // The label stays as given and the pattern *.TEE is offered in lower case too, as file names
    // on this platform can differ by case alone.
    EXPECT_EQ(filters[0].toStdString(), "Tee files (*.tee) (*.TEE *.tee)");
}

}  // namespace
