// The main window's close as a person meets it under a window manager: the
// frame's close button or the window manager's close key, the questions in
// real boxes on the screen (their text and caption read from the boxes
// themselves), answered by clicks on their buttons or by their keys.
// - An unsaved custom function (the generator's "Add New >>") is asked
//   about instead of the plain question; "No" keeps the program and the
//   function, "Yes" closes. Once "Save Function" has written it (the real
//   save dialog, a file typed in), only "Close Korvelle?" comes.
// - With unsaved calibration settings too, the calibration comes first and
//   then the function; a "No" to either keeps the program.
// - A close while the time-series viewer's reconstructions still run is
//   refused after the configuration is written; once they have ended a
//   close goes through and nothing is left running.
// With KORVELLE_SHOT_DIR set, the screen is pictured with each box on it.
#include <QAbstractButton>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <filesystem>
#include <optional>

#include "generator/GenFun.h"
#include "gui/GuiFixture.h"
#include "gui/PersonInput.h"
#include "gui/WindowFrame.h"
#include "viewers/TimeCapture.h"
#include "win/Dialogs.h"

namespace {

namespace fs = std::filesystem;

const std::string CalibrationQuestion =
    "The current calibration parameters could NOT be saved; close anyway? \n\n [IF YOU CLOSE WITHOUT SAVING, THE "
    "NEXT START OF KL CALIBRATION WILL NOT BE LOADED]";
const std::string FunctionQuestion = "The current custom function could NOT be saved; close anyway?";
const std::string CloseQuestion = "Close Korvelle?";

using person::Until;

// A click on a point of the screen (the pointer is moved there first).
void ClickScreen(const QPoint& at)
{
    person::Xdo({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
    person::pointerWindow = 0;  // the next click on a widget moves again
    person::Xdo({"click", "1"});
}

// Activates (and raises) a top-level window as the window manager does.
void Activate(QWidget* window)
{
    person::Xdo({"windowactivate", "--sync", QString::number(window->winId())});
    Until([window] { return window->isActiveWindow(); }, 60);
}

enum class By { Click, Key };

struct Answer {
    QMessageBox::StandardButton button;
    By by;
};

// What a box on the screen showed.
struct SeenBox {
    std::string text;
    std::string caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool framed = false;     // the window manager had framed it
    bool textFits = false;   // every word inside the text's label
};

// Answers the real boxes and the save dialog as a person does, from inside
// whatever loop shows them: each box is read once it is framed on the
// screen, pictured, and answered with the next queued answer, by a click on
// its button or by the button's key. A box with no answer queued is read
// and answered "No" (which keeps the program), so a question that should
// not have come fails the test instead of closing the program.
class Person {
public:
    Person()
    {
        previous_ = SetDialogResponder(InteractiveDialogResponder());
        poll_.setInterval(20);
        QObject::connect(&poll_, &QTimer::timeout, [this] { Serve(); });
        poll_.start();
    }
    ~Person()
    {
        poll_.stop();
        SetDialogResponder(previous_);
    }

    void Queue(Answer a) { answers_.push_back(a); }
    void SaveAs(const fs::path& file) { saveAs_ = file; }
    std::vector<SeenBox> seen;
    int dialogsAnswered = 0;
    std::string shotStem = "close";

private:
    void Serve()
    {
        if (busy_)
            return;
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == last_ || !modal->windowHandle() || !modal->windowHandle()->isExposed())
            return;
        busy_ = true;
        last_ = modal;
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            AnswerBox(box);
        else if (auto* dialog = qobject_cast<QFileDialog*>(modal))
            AnswerSaveDialog(dialog);
        busy_ = false;
    }

    void AnswerBox(QMessageBox* box)
    {
        QPointer<QMessageBox> alive = box;
        SeenBox s;
        s.framed = Until([alive] { return !alive || window_frame::Outer(alive->winId()).has_value(); }, 60);
        if (!alive)
            return;
        s.text = box->text().toStdString();
        s.caption = box->windowTitle().toStdString();
        s.icon = box->icon();
        s.buttons = box->standardButtons();
        if (auto* label = box->findChild<QLabel*>("qt_msgbox_label")) {
            const QRect room = label->contentsRect();
            const int flags = label->wordWrap() ? Qt::TextWordWrap : 0;
            const QSize needs =
                label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 100000), flags, label->text()).size();
            s.textFits = needs.width() <= room.width() && needs.height() <= room.height() &&
                         label->mapTo(box, room.bottomRight()).x() < box->width() &&
                         label->mapTo(box, room.bottomRight()).y() < box->height();
        }
        seen.push_back(s);
        // The box painted before it is pictured.
        for (int i = 0; i < 5; ++i) {
            QApplication::sync();
            QApplication::processEvents(QEventLoop::AllEvents);
        }
        if (alive)
            person::Shot((shotStem + "-" + std::to_string(seen.size())).c_str());

        Answer a{QMessageBox::No, By::Click};
        if (!answers_.empty()) {
            a = answers_.front();
            answers_.pop_front();
        }
        if (!alive)
            return;
        QAbstractButton* button = box->button(a.button);
        if (!button) {
            ADD_FAILURE() << "the box has no such button: " << s.text;
            box->reject();
            return;
        }
        if (a.by == By::Click) {
            person::ClickCentre(button);
        } else {
            // A key reaches the box once it has the focus.
            if (!Until([alive] { return !alive || alive->isActiveWindow(); }, 30) && alive)
                Activate(alive);
            if (!alive)
                return;
            person::Key(a.button == QMessageBox::Yes ? "y" : "n");
        }
        if (!Until([alive] { return !alive || !alive->isVisible(); }, 60) && alive) {
            ADD_FAILURE() << "the answer did not reach the box: " << s.text;
            box->reject();
        }
    }

    // The save dialog: the file's full path typed into its name box, and
    // Return.
    void AnswerSaveDialog(QFileDialog* dialog)
    {
        QPointer<QFileDialog> alive = dialog;
        Until([alive] { return !alive || window_frame::Outer(alive->winId()).has_value(); }, 60);
        auto* name = alive ? alive->findChild<QLineEdit*>("fileNameEdit") : nullptr;
        if (!name || saveAs_.empty()) {
            ADD_FAILURE() << "a file dialog nobody expected, or without its name box";
            if (alive)
                alive->reject();
            return;
        }
        person::ClickCentre(name);
        if (alive)
            Until([name] { return name->hasFocus(); }, 30);
        person::Key("ctrl+a");
        person::Xdo({"type", "--delay", "20", QString::fromStdString(saveAs_.string())});
        person::Key("Return");
        if (!Until([alive] { return !alive || !alive->isVisible(); }, 60) && alive) {
            ADD_FAILURE() << "the save dialog stayed open";
            alive->reject();
        }
        ++dialogsAnswered;
    }

    std::shared_ptr<DialogResponder> previous_;
    QTimer poll_;
    std::deque<Answer> answers_;
    fs::path saveAs_;
    QPointer<QWidget> last_;
    bool busy_ = false;
};

class CloseQuestionsOnX11 : public GuiFixture {
protected:
    void TearDown() override
    {
        GuiFixture::TearDown();
        // A close that went through asked the application to end, which
        // leaves every event loop of this thread at once from then on (a
        // box's included) until the application's own loop has run: the
        // program ends there, the test process goes on to its next case.
        if (Application->Terminated()) {
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
            QApplication::exec();
        }
        Application->Initialize();
    }

    // Shows the main window and counts the closes its handler decided.
    void Start()
    {
        ShowMainWindow();
        ASSERT_FALSE(HasFatalFailure());
        auto own = Form1->OnClose;
        Form1->OnClose = [this, own](TObject* sender, TCloseAction& action) {
            own(sender, action);
            lastAction_ = action;
            ++closes_;
        };
    }

    fs::path ConfigPath() const { return folder_ / "korvelle.INI"; }

    // The generator window on its "Custom Function" page, framed on the
    // screen, and one harmonic added by a click on "Add New >>".
    void AddHarmonic()
    {
        ASSERT_NE(GenFun, nullptr);
        TGenFun& g = *GenFun;
        g.Show();
        g.PageControl1->SetActivePage(g.TabCustom);
        QWidget* w = g.Widget()->window();
        ASSERT_TRUE(Until([w] { return window_frame::Framed(w); }));
        Settle();
        const int before = g.ListBox1->Items()->Count();
        person::ClickCentre(g.Button21->Widget());
        ASSERT_TRUE(Until([&g, before] { return g.ListBox1->Items()->Count() == before + 1; }))
            << "the click on \"Add New >>\"";
        EXPECT_EQ(g.ListBox1->Items()->Strings(before).rfind("Const,[", 0), 0u)
            << g.ListBox1->Items()->Strings(before);
        EXPECT_TRUE(g.Button22->Enabled()) << "\"Save Function\"";
    }

    // The settings window's "Calibrate" page, and its "NO name check" box
    // ticked, which makes the calibration settings unsaved.
    void ChangeCalibration()
    {
        ASSERT_NE(Setting, nullptr);
        ASSERT_FALSE(Setting->Button32->Enabled());
        Setting->Show();
        Setting->PageControl1->SetActivePage(Setting->TabSheet2);
        QWidget* w = Setting->Widget()->window();
        ASSERT_TRUE(Until([w] { return window_frame::Framed(w); }));
        Settle();
        person::ClickAt(Setting->NoCheck->Widget(), QPoint(8, Setting->NoCheck->Widget()->height() / 2));
        ASSERT_TRUE(Until([] { return Setting->Button32->Enabled(); })) << "the click on \"NO name check\"";
    }

    enum class CloseBy { FrameButton, Key };

    // Closes the main window as a person does and waits until its close
    // handler has decided; gives whether the close went through.
    bool CloseMainWindow(CloseBy by)
    {
        QWidget* w = Window();
        const int before = closes_;
        Activate(w);
        if (by == CloseBy::FrameButton) {
            EXPECT_TRUE(Until([w] { return window_frame::Placed(w); }, 60));
            const std::optional<QRect> frame = window_frame::Outer(w->winId());
            const std::optional<QMargins> extents = window_frame::Extents(w->winId());
            EXPECT_TRUE(frame && extents) << "the main window is not framed";
            if (!frame || !extents)
                return false;
            // Openbox's title bar ends in its close button.
            const int titleBar = extents->top();
            const QPoint at(frame->right() - titleBar / 2 - 2, frame->top() + titleBar / 2);
            QWidget* over = QApplication::widgetAt(at);
            EXPECT_TRUE(over == nullptr || over->window() == w) << "another window covers the close button";
            ClickScreen(at);
        } else {
            person::Key("alt+F4");
        }
        EXPECT_TRUE(Until([this, before] { return closes_ > before && !QApplication::activeModalWidget(); }))
            << "the close request did not reach the main window";
        Settle();
        return closes_ > before && lastAction_ != caNone;
    }

    static void ExpectAsked(const std::vector<SeenBox>& seen, const std::vector<std::string>& asked)
    {
        ASSERT_EQ(seen.size(), asked.size());
        for (std::size_t i = 0; i < seen.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(seen[i].text, asked[i]);
            const bool plain = asked[i] == CloseQuestion;
            EXPECT_EQ(seen[i].caption, plain ? "Korvelle" : "Warning!");
            EXPECT_EQ(seen[i].icon, plain ? QMessageBox::Question : QMessageBox::Warning);
            EXPECT_EQ(seen[i].buttons, QMessageBox::Yes | QMessageBox::No);
            EXPECT_TRUE(seen[i].framed);
            EXPECT_TRUE(seen[i].textFits) << "a word of the question lies outside the box";
        }
    }

    // The program stays: its window is shown, nothing asked it to end, and
    // the windows a close frees are there.
    static void ExpectStays()
    {
        EXPECT_FALSE(Application->Terminated());
        EXPECT_TRUE(Window()->isVisible());
        EXPECT_NE(Setting, nullptr);
    }

    // The close went through: the application was asked to end, and the
    // configuration was written on the way.
    void ExpectClosed()
    {
        EXPECT_NE(lastAction_, caNone);
        EXPECT_TRUE(Application->Terminated());
        EXPECT_TRUE(fs::exists(ConfigPath()));
        EXPECT_EQ(Setting, nullptr);
    }

    int closes_ = 0;
    TCloseAction lastAction_ = caHide;
};

TEST_F(CloseQuestionsOnX11, AnUnsavedFunctionIsAskedAboutAndANoKeepsIt)
{
    Start();
    ASSERT_FALSE(Setting->Button32->Enabled());
    AddHarmonic();
    ASSERT_FALSE(HasFatalFailure());
    TGenFun& g = *GenFun;
    const std::string harmonic = g.ListBox1->Items()->Strings(0);

    fs::remove(ConfigPath());
    {
        Person person;
        person.shotStem = "close-unsaved-function";
        person.Queue({QMessageBox::No, By::Click});
        EXPECT_FALSE(CloseMainWindow(CloseBy::FrameButton));
        ExpectAsked(person.seen, {FunctionQuestion});
    }
    ExpectStays();
    EXPECT_FALSE(fs::exists(ConfigPath())) << "nothing is written when the close is refused";
    ASSERT_NE(GenFun, nullptr);
    ASSERT_EQ(g.ListBox1->Items()->Count(), 1);
    EXPECT_EQ(g.ListBox1->Items()->Strings(0), harmonic);
    EXPECT_TRUE(g.Button22->Enabled());

    {
        Person person;
        person.shotStem = "close-unsaved-function-yes";
        person.Queue({QMessageBox::Yes, By::Key});
        EXPECT_TRUE(CloseMainWindow(CloseBy::Key));
        ExpectAsked(person.seen, {FunctionQuestion});
    }
    ExpectClosed();
}

TEST_F(CloseQuestionsOnX11, ASavedFunctionLeavesOnlyThePlainQuestion)
{
    Start();
    AddHarmonic();
    ASSERT_FALSE(HasFatalFailure());
    TGenFun& g = *GenFun;
    const fs::path file = folder_ / "one-tone.fun";
    {
        Person person;
        person.SaveAs(file);
        person::ClickCentre(g.Button22->Widget());
        ASSERT_TRUE(Until([&] { return person.dialogsAnswered == 1 && !QApplication::activeModalWidget(); }))
            << "the save dialog after \"Save Function\"";
        EXPECT_TRUE(person.seen.empty()) << person.seen.front().text;
    }
    EXPECT_TRUE(fs::exists(file));
    ASSERT_TRUE(Until([&g] { return !g.Button22->Enabled(); })) << "saved, \"Save Function\" is disabled";

    fs::remove(ConfigPath());
    {
        Person person;
        person.shotStem = "close-plain";
        person.Queue({QMessageBox::No, By::Key});
        EXPECT_FALSE(CloseMainWindow(CloseBy::Key));
        ExpectAsked(person.seen, {CloseQuestion});
    }
    ExpectStays();
    EXPECT_FALSE(fs::exists(ConfigPath()));
    {
        Person person;
        person.shotStem = "close-plain-yes";
        person.Queue({QMessageBox::Yes, By::Click});
        EXPECT_TRUE(CloseMainWindow(CloseBy::FrameButton));
        ExpectAsked(person.seen, {CloseQuestion});
    }
    ExpectClosed();
}

TEST_F(CloseQuestionsOnX11, UnsavedCalibrationIsAskedFirstAndEitherNoKeepsTheProgram)
{
    Start();
    ChangeCalibration();
    ASSERT_FALSE(HasFatalFailure());
    AddHarmonic();
    ASSERT_FALSE(HasFatalFailure());

    struct Attempt {
        const char* name;
        CloseBy by;
        std::vector<Answer> answers;
        std::vector<std::string> asked;
        bool closes;
    };
    // A "Yes" to a warning stands for the confirmation: "Close Korvelle?"
    // never comes.
    const Attempt attempts[] = {
        {"no to the calibration", CloseBy::FrameButton, {{QMessageBox::No, By::Click}}, {CalibrationQuestion}, false},
        {"yes, then no to the function",
         CloseBy::Key,
         {{QMessageBox::Yes, By::Click}, {QMessageBox::No, By::Key}},
         {CalibrationQuestion, FunctionQuestion},
         false},
        {"yes to both",
         CloseBy::FrameButton,
         {{QMessageBox::Yes, By::Key}, {QMessageBox::Yes, By::Click}},
         {CalibrationQuestion, FunctionQuestion},
         true},
    };
    int n = 0;
    for (const Attempt& a : attempts) {
        SCOPED_TRACE(a.name);
        fs::remove(ConfigPath());
        Person person;
        person.shotStem = "close-both-" + std::to_string(++n);
        for (const Answer& answer : a.answers)
            person.Queue(answer);
        EXPECT_EQ(CloseMainWindow(a.by), a.closes);
        ExpectAsked(person.seen, a.asked);
        if (a.closes) {
            ExpectClosed();
        } else {
            ExpectStays();
            EXPECT_FALSE(fs::exists(ConfigPath()));
            ASSERT_NE(Setting, nullptr);
            EXPECT_TRUE(Setting->Button32->Enabled());
            ASSERT_NE(GenFun, nullptr);
            EXPECT_TRUE(GenFun->Button22->Enabled());
        }
    }
}

TEST_F(CloseQuestionsOnX11, ARunningReconstructionRefusesTheCloseUntilItEnds)
{
    Start();
    TForm1& f = *Form1;
    // A tone captured in "A and B" into the time-series viewer.
    ASSERT_NO_FATAL_FAILURE(CaptureToneIntoTimeViewer());
    TCaptureTime& v = *BodeD1;
    QWidget* viewer = v.Widget()->window();
    ASSERT_TRUE(Until([viewer] { return window_frame::Framed(viewer); }));
    Settle();
    ASSERT_GT(v.SeriesA()->Count(), 0);
    ASSERT_GT(v.SeriesB()->Count(), 0);

    // Both channels' reconstructions of a few visible milliseconds, which
    // do not report their end until the test lets them, as long ones still
    // running when the close asks them to stop.
    v.Chart1->BottomAxis()->SetMinMax(0, 5);
    v.Chart1->Draw();
    v.HoldConversionEnds(true);
    v.DaChannelACommand();
    v.DaChannelBCommand();
    ASSERT_FALSE(v.IdleA);
    ASSERT_FALSE(v.IdleB);
    EXPECT_TRUE(ScriptedDialogs().Records().empty());

    fs::remove(ConfigPath());
    {
        Person person;
        person.shotStem = "close-reconstructing";
        person.Queue({QMessageBox::Yes, By::Click});
        EXPECT_FALSE(CloseMainWindow(CloseBy::Key));
        ExpectAsked(person.seen, {CloseQuestion});
    }
    // Refused after the configuration was written; the viewer stays and its
    // reconstructions were asked to stop.
    EXPECT_FALSE(Application->Terminated());
    EXPECT_TRUE(Window()->isVisible());
    EXPECT_TRUE(fs::exists(ConfigPath())) << "the configuration is written before the refusal";
    ASSERT_EQ(BodeD1, &v);
    EXPECT_TRUE(v.StopA);
    EXPECT_TRUE(v.StopB);
    EXPECT_FALSE(v.IdleA);
    EXPECT_FALSE(v.IdleB);

    // Once they have ended (the viewer's poll sees it), a close goes
    // through.
    v.HoldConversionEnds(false);
    ASSERT_TRUE(Until([&v] { return v.IdleA && v.IdleB; }));
    fs::remove(ConfigPath());
    {
        Person person;
        person.shotStem = "close-after-reconstruction";
        person.Queue({QMessageBox::Yes, By::Key});
        EXPECT_TRUE(CloseMainWindow(CloseBy::FrameButton));
        ExpectAsked(person.seen, {CloseQuestion});
    }
    ExpectClosed();
    // Nothing left running: the viewer (whose workers were joined), the
    // capture thread and the wave input are gone or stopped.
    EXPECT_EQ(BodeD1, nullptr);
    EXPECT_EQ(f.CaptureThread, nullptr);
    if (f.InputRecorder) {
        EXPECT_FALSE(f.InputRecorder->Running);
    }
}

}  // namespace
