// What a person raises from a window other than the main window comes up in
// front of the window they work in, under a window manager: a box refusing
// a value typed in the counter, the generator, a page of the settings
// window, the impedance meter or an uncertainty window, a box a viewer's
// command shows, the colour chooser, and the windows opened from the
// settings window, the phase window or the impedance meter. Each is the
// topmost of the program's windows in the window manager's stacking order
// and has the focus; a box answered with Return gives the focus back to the
// window the value was typed in. Boxes whose caller named the main window
// as their owner once opened under the window in front, out of sight, and
// the program looked frozen; the focus then went to the main window; the
// media player opened wholly under the settings window.
// Everything is reached as a person reaches it: clicks on the windows'
// buttons, boxes, tabs and menus, text typed and keys pressed through the X
// server. What is in front and what has the focus is read from the window
// manager (_NET_CLIENT_LIST_STACKING, _NET_ACTIVE_WINDOW).
// With KORVELLE_SHOT_DIR set, the screen is pictured with each box or
// window on it.
#include <QColorDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "generator/GenFun.h"
#include "gui/WmFixture.h"
#include "gui/PersonInput.h"
#include "gui/WindowFrame.h"
#include "impedance/RLCmeter1.h"
#include "impedance/Schema.h"
#include "impedance/Vscope.h"
#include "instruments/AUC.h"
#include "instruments/Freq.h"
#include "instruments/TaskAUC.h"
#include "instruments/WinPhase.h"
#include "mainwindow/MediaPlayer.h"
#include "settings/ConfigRecords.h"
#include "settings/Settings.h"
#include "viewers/TimeCapture.h"
#include "vcl/Menus.h"
#include "win/Dialogs.h"

namespace {

using person::Until;

// The program's windows in the window manager's stacking order, bottom
// first, and which window has the focus.
struct Stack {
    std::vector<WId> order;
    WId focus = 0;

    bool InFront(WId id) const { return !order.empty() && order.back() == id && focus == id; }
};

std::ostream& operator<<(std::ostream& out, const Stack& s)
{
    out << "stacking, bottom first:";
    for (WId id : s.order)
        out << " " << TitleOf(id);
    return out << "; focus on " << TitleOf(s.focus);
}

Stack Look()
{
    std::vector<WId> ours;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->internalWinId() != 0)
            ours.push_back(w->internalWinId());
    Stack s;
    for (WId id : window_frame::Stacking())
        if (std::find(ours.begin(), ours.end(), id) != ours.end())
            s.order.push_back(id);
    s.focus = window_frame::Active();
    return s;
}

// Once the window is framed on the screen: in front of every other window
// of the program, with the focus. The window manager restacks and focuses
// a window as it maps it; the wait is a guard against a window that never
// comes in front, long enough for a loaded machine never to reach it.
Stack WaitInFront(QWidget* w)
{
    const QPointer<QWidget> alive = w;
    Until([alive] { return !alive || window_frame::Framed(alive); }, 60);
    if (!alive)
        return {};
    const WId id = alive->winId();
    Until([alive, id] { return !alive || Look().InFront(id); }, 60);
    return Look();
}

// One box or dialog as it came.
struct SeenBox {
    std::string text;  // a message box's text, else the dialog's title
    bool inFront = false;
    std::string stack;
};

// Watches for the boxes and dialogs the program raises, from inside
// whatever loop shows them: each is looked at once it is framed, pictured,
// and answered as a person answers it, with a key pressed on it: Return
// for a message box (its default button), Escape for another dialog. One
// that the key does not close is closed after a guard, so that a fault
// cannot hold the test.
class BoxWatch {
public:
    enum Answer {
        Key,         // Return on a message box, Escape on another dialog
        HoldReturn,  // a message box: Return pressed and held on, until the test lets it go
    };

    explicit BoxWatch(std::string shot, Answer answer = Key) : shot_(std::move(shot)), answer_(answer)
    {
        Start();
    }
    // Answers each box with the keys the person gives: the watch sends
    // them from inside the box's loop.
    BoxWatch(std::string shot, std::function<void()> answer)
        : shot_(std::move(shot)), answer_(Key), personAnswers_(std::move(answer))
    {
        Start();
    }
    ~BoxWatch()
    {
        poll_.stop();
        SetDialogResponder(previous_);
        WaitForKey();
    }
    BoxWatch(const BoxWatch&) = delete;
    BoxWatch& operator=(const BoxWatch&) = delete;

    std::vector<SeenBox> seen;

private:
    void Start()
    {
        previous_ = SetDialogResponder(InteractiveDialogResponder());
        poll_.setInterval(20);
        QObject::connect(&poll_, &QTimer::timeout, [this] { Serve(); });
        poll_.start();
    }

    void Serve()
    {
        if (busy_ || !Answered())
            return;
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog == last_ || !dialog->windowHandle() || !dialog->windowHandle()->isExposed())
            return;
        busy_ = true;
        last_ = dialog;
        const QPointer<QDialog> alive = dialog;
        auto* box = qobject_cast<QMessageBox*>(dialog);
        SeenBox s;
        s.text = (box ? box->text() : dialog->windowTitle()).toStdString();
        const Stack stack = WaitInFront(dialog);
        s.inFront = alive && stack.InFront(alive->winId());
        std::ostringstream out;
        out << stack;
        s.stack = out.str();
        seen.push_back(s);
        person::Shot((shot_ + "-" + std::to_string(seen.size())).c_str());
        if (alive) {
            if (personAnswers_) {
                personAnswers_();
            } else {
                // The key goes out while this watch returns to the box's
                // loop, so that the loop ends at the key as it does for a
                // person, with no wait of the test's between the answer and
                // what the program does next: the keys that reach the
                // windows meanwhile are the person's, not the test's.
                WaitForKey();
                key_ = std::make_unique<QProcess>();
                key_->start("xdotool", box && answer_ == HoldReturn ? QStringList{"keydown", "Return"}
                                                                   : QStringList{"key", box ? "Return" : "Escape"});
            }
            answering_ = alive;
            answeringText_ = s.text;
            answerBy_ = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        }
        busy_ = false;
    }

    // Whether the box last answered is gone; one that the key does not
    // close is closed after a guard, so that a fault cannot hold the test.
    bool Answered()
    {
        if (!answering_ || !answering_->isVisible())
            return true;
        if (std::chrono::steady_clock::now() < answerBy_)
            return false;
        ADD_FAILURE() << "the key pressed did not answer \"" << answeringText_ << "\"";
        answering_->reject();
        return true;
    }

    void WaitForKey()
    {
        if (!key_)
            return;
        if (key_->state() != QProcess::NotRunning)
            key_->waitForFinished(60000);
        EXPECT_EQ(key_->exitStatus() == QProcess::NormalExit ? key_->exitCode() : -1, 0) << "xdotool's key";
        key_.reset();
    }

    std::string shot_;
    Answer answer_;
    std::function<void()> personAnswers_;
    std::shared_ptr<DialogResponder> previous_;
    QTimer poll_;
    QPointer<QDialog> last_;
    QPointer<QDialog> answering_;
    std::string answeringText_;
    std::chrono::steady_clock::time_point answerBy_;
    std::unique_ptr<QProcess> key_;
    bool busy_ = false;
};

// One row: the window the person works in, opened as they open it; what
// they do in it: a value typed into a field and entered with Return, which
// the program refuses, or a command; and the box's text that comes, or the
// window that opens. After a refused value the person types one the
// program takes, without clicking anywhere first.
struct Row {
    const char* name = nullptr;
    std::function<TForm*()> open = nullptr;
    std::function<void(TForm*)> act = nullptr;           // before the field's value, if any
    std::function<TControl*(TForm*)> field = nullptr;     // null: the act is a command
    const char* refused = nullptr;
    const char* accepted = nullptr;
    const char* box = nullptr;                 // null: a window opens
    std::function<QWidget*()> opens = nullptr;  // the window that opens, once shown
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

}  // namespace

class InFront : public WmFixture {
public:
    using GuiFixture::Capture;
    using GuiFixture::ServeUntil;
    using GuiFixture::Settle;

    // The text typed into the field over what it held (nothing typed for an
    // empty text: the field is emptied).
    static void TypeInto(TControl* field, const char* text)
    {
        Click(field);
        QWidget* w = field->Widget();
        EXPECT_TRUE(Until([w] { return w->hasFocus(); }, 60)) << field->Name() << " took no focus";
        person::Key("ctrl+a");
        if (*text)
            person::Xdo({"type", "--delay", "20", text});
        else
            person::Key("BackSpace");
        Settle();
    }

    // The value typed and entered with Return.
    static void Enter(TControl* field, const char* text)
    {
        TypeInto(field, text);
        person::Key("Return");
    }

protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        // The program makes its media player beside the main window at the
        // start.
        Application->CreateForm(MPLwin);
    }

    void TearDown() override
    {
        delete MPLwin;
        MPLwin = nullptr;
        GuiFixture::TearDown();
    }
};

class InFrontUnderAWindowManager : public InFront, public ::testing::WithParamInterface<Row> {};

namespace {

using T = InFront;

TForm* Counter() { return T::OpenBy(Form1->CheckBox4, &PeakFreq); }
TForm* Generator() { return T::OpenBy(Form1->CheckBox9, &GenFun); }
TForm* Settings() { return T::OpenBy(Form1->Button21, &Setting); }
TForm* Phase() { return T::OpenBy(Form1->CheckBox14, &WPhase); }
TForm* Impedance() { return T::OpenBy(Form1->IMD, &Impedance1); }

// The counter's uncertainty window, opened by its box on the counter.
TForm* CounterEstimator()
{
    Counter();
    T::Click(PeakFreq->ShowA);
    TForm* w = nullptr;
    EXPECT_TRUE(T::ServeUntil(
        [&w] {
            w = PeakFreq->AucTask ? PeakFreq->AucTask->Window : nullptr;
            return Shown(w) && window_frame::Placed(Shown(w));
        },
        120))
        << "the counter's \"Statistic UC (A)\" opened no window";
    T::Settle();
    return w;
}

// The time-series viewer with a capture in it: "On", then "Capture scope"
// for one input buffer's time, and the blocks it takes. The viewer shows a
// moment after the capture ends (a timer of the main window's): a second
// click on "Capture scope" meanwhile would start a new capture into a new,
// hidden viewer.
TForm* TimeViewer()
{
    T::Click(Form1->OnButton);
    EXPECT_TRUE(T::ServeUntil([] { return Form1->Capturing; }, 120)) << "the click on On started no capture";
    const auto requests = Form1->ScopeCaptureRequests;
    T::Click(Form1->Button12);
    EXPECT_TRUE(T::ServeUntil([requests] { return Form1->ScopeCaptureRequests != requests; }, 120))
        << "the click on Capture scope did not reach it";
    for (int i = 0; i < Form1->SamplingRate / Form1->BufferPoints + 4 && Form1->ScopeCaptureRunning; ++i)
        T::Capture(1);
    EXPECT_FALSE(Form1->ScopeCaptureRunning) << "the capture did not end";
    EXPECT_TRUE(T::ServeUntil([] { return Shown(BodeD1) && window_frame::Placed(Shown(BodeD1)); }, 120))
        << "the time-series viewer did not come up";
    T::Settle();
    return BodeD1;
}

// The radio button of a group that shows the caption.
QWidget* RadioItem(TRadioGroup* group, const char* caption)
{
    for (QRadioButton* b : group->Widget()->findChildren<QRadioButton*>())
        if (b->text().remove('&') == caption)
            return b;
    ADD_FAILURE() << "no \"" << caption << "\" in " << group->Name();
    return group->Widget();
}

const Row kRows[] = {
    // Refused values: the box comes from the value check, which names the
    // main window as its owner in most of these windows.
    {.name = "counter_percent_of_peak", .open = Counter, .field = [](TForm*) -> TControl* { return PeakFreq->Edit1; },
     .refused = "200", .accepted = "5", .box = "Value out range; maximum value allowed= 100.0000."},
    {.name = "generator_frequency", .open = Generator, .field = [](TForm*) -> TControl* { return GenFun->Edit1; },
     .refused = "30000", .accepted = "2000", .box = "Value out range; maximum value allowed= 20480.0000."},
    {.name = "settings_main_delay", .open = Settings, .field = [](TForm*) -> TControl* { return Setting->Edit26; },
     .refused = "99999", .accepted = "10", .box = "Value out of range; maximum value allowed= 4096."},
    {.name = "settings_scope_threshold", .open = Settings,
     .act = [](TForm*) { T::Click(Setting->CheckBox5); },  // "Trig.", which lets the threshold be typed
     .field = [](TForm*) -> TControl* { return Setting->DeltaThreshold; }, .refused = "", .accepted = "30",
     .box = "Only integer values!"},
    {.name = "settings_calibrate_uncertainty", .open = Settings,
     .field = [](TForm*) -> TControl* { return Setting->Edit52; }, .refused = "150", .accepted = "1",
     .box = "Value out range; maximum value allowed= 100.0000."},
    {.name = "settings_filters_taps", .open = Settings, .field = [](TForm*) -> TControl* { return Setting->Edit59; },
     .refused = "5", .accepted = "100", .box = "Value out of range; minimum value allowed = 10."},
    {.name = "settings_thd_stop", .open = Settings, .field = [](TForm*) -> TControl* { return Setting->Edit17; },
     .refused = "30000", .accepted = "8000", .box = "Value out range; maximum value allowed= 20480.0000."},
    {.name = "settings_uncertainty_level", .open = Settings,
     .field = [](TForm*) -> TControl* { return Setting->Edit47; }, .refused = "150", .accepted = "50",
     .box = "Value out range; maximum value allowed= 100.0000."},
    {.name = "settings_zrlc_balance", .open = Settings, .field = [](TForm*) -> TControl* { return Setting->Edit37; },
     .refused = "2.5", .accepted = "1", .box = "Value out range; maximum value allowed= 2.0000."},
    {.name = "impedance_reference", .open = Impedance,
     .field = [](TForm*) -> TControl* { return Impedance1->Edit1; }, .refused = "200000000", .accepted = "1000",
     .box = "Value out range; maximum value allowed= 100000000.0000."},
    {.name = "uncertainty_coverage", .open = CounterEstimator,
     .field = [](TForm* w) -> TControl* { return dynamic_cast<TAuncertainty*>(w)->Edit4; }, .refused = "11",
     .accepted = "2", .box = "Value out of range; maximum value allowed= 10."},
    // Commands' boxes: a refusal on "Apply", and a viewer's notice, with no
    // owner named.
    {.name = "settings_capture_threshold", .open = Settings,
     .act =
         [](TForm*) {
             person::ShowPagesOf(Setting->Capture->Widget());
             T::Settle();
             person::ClickControl(RadioItem(Setting->Capture, "only samples > trigger threshold"));
             T::Settle();
             T::TypeInto(Setting->Edit7, "0");
             T::Click(Setting->Button36);  // "Apply"
         },
     .box = "Value out of range; minimum value allowed = 1."},
    {.name = "time_viewer_clipboard", .open = TimeViewer,
     .act = [](TForm*) { person::ChooseFromMenu(BodeD1->File1->SubMenu(), BodeD1->Savetoclip1->Action()); },
     .box = "Data saved in Windows Clipboard."},
    // A dialog: the colour chooser of the settings window's "Colors" page.
    {.name = "settings_colour_chooser", .open = Settings, .act = [](TForm*) { T::Click(Setting->Button23); },
     .box = "Select Color"},
    // Windows opened from another window than the main one.
    {.name = "media_player_from_settings", .open = Settings, .act = [](TForm*) { T::Click(Setting->Multimedia); },
     .opens = [] { return Shown(MPLwin); }},
    {.name = "schematic_from_settings", .open = Settings, .act = [](TForm*) { T::Click(Setting->CheckBox20); },
     .opens = [] { return Shown(Circuito); }},
    {.name = "settings_from_phase", .open = Phase, .act = [](TForm*) { T::Click(WPhase->Button1); },
     .opens = [] { return Shown(Setting); }},
    {.name = "vector_scope_from_impedance", .open = Impedance, .act = [](TForm*) { T::Click(Impedance1->HC); },
     .opens = [] { return Shown(Vect); }},
    {.name = "uncertainty_from_counter", .open = Counter, .act = [](TForm*) { T::Click(PeakFreq->ShowA); },
     .opens = [] { return PeakFreq->AucTask ? Shown(PeakFreq->AucTask->Window) : nullptr; }},
};

}  // namespace

TEST_P(InFrontUnderAWindowManager, ComesInFrontOfTheWindowItIsRaisedFrom)
{
    const Row& row = GetParam();
    ShowMainWindow();
    ASSERT_TRUE(ServeUntil([] { return window_frame::Placed(Window()); }, 120));
    Settle();
    TForm* from = row.open();
    ASSERT_TRUE(from && Shown(from)) << "the window to work in did not open";
    QWidget* source = Shown(from);

    BoxWatch watch(std::string("in-front-") + row.name);
    if (row.act)
        row.act(from);
    TControl* field = row.field ? row.field(from) : nullptr;
    if (field)
        Enter(field, row.refused);
    if (row.box) {
        ASSERT_TRUE(Until([&watch] { return !watch.seen.empty() && !QApplication::activeModalWidget(); }, 120))
            << "no box came";
        ASSERT_EQ(watch.seen.size(), 1u) << "first: " << watch.seen.front().text;
        EXPECT_EQ(watch.seen.front().text, row.box);
        EXPECT_TRUE(watch.seen.front().inFront) << "the box is not in front with the focus: " << watch.seen.front().stack;
        // The focus is back where the value was typed.
        const bool back =
            Until([source] { return window_frame::Active() == source->winId() && source->isActiveWindow(); }, 60);
        EXPECT_TRUE(back) << "after the answer, " << Look() << ", not on " << TitleOf(source->winId());
        if (!field)
            return;
        // The person corrects the value at once: the keys reach the field.
        QWidget* typed = field->Widget();
        EXPECT_TRUE(Until([typed] { return typed->hasFocus(); }, 60)) << field->Name() << " lost the keyboard focus";
        person::Key("ctrl+a");
        person::Xdo({"type", "--delay", "20", row.accepted});
        EXPECT_TRUE(Until([field, &row] { return field->Text() == row.accepted; }, 60))
            << field->Name() << " shows \"" << field->Text() << "\"";
        // The Return that answered the box went up while the box was
        // being taken away; this one is the person's next and reaches the
        // field.
        EXPECT_TRUE(person::ReturnReaches(source)) << "the Return that enters the value taken";
        Settle();
        EXPECT_EQ(watch.seen.size(), 1u) << "the value taken raised \"" << watch.seen.back().text << "\"";
    } else {
        QWidget* opened = nullptr;
        ASSERT_TRUE(ServeUntil([&] { return (opened = row.opens()) != nullptr; }, 120)) << "no window opened";
        const Stack stack = WaitInFront(opened);
        person::Shot((std::string("in-front-") + row.name).c_str());
        EXPECT_TRUE(stack.InFront(opened->winId()))
            << TitleOf(opened->winId()) << " is not in front with the focus: " << stack;
        EXPECT_TRUE(watch.seen.empty()) << "a box came: " << watch.seen.front().text;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, InFrontUnderAWindowManager, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// Whatever a test ends with, Return is up at its end.
struct LetGoOfReturn {
    ~LetGoOfReturn() { person::Xdo({"keyup", "Return"}); }
};

// The counter opened from the shown main window, once a refused value typed
// in it was answered with Return pressed and held on: the focus back on the
// counter, Return still down (the watch that answered is the caller's).
// Null, with the failure said, when it does not come to that.
QWidget* CounterAfterARefusalAnsweredWithReturnHeld(BoxWatch& watch)
{
    QWidget* counter = Shown(Counter());
    if (counter == nullptr) {
        ADD_FAILURE() << "the counter did not open";
        return nullptr;
    }
    T::Enter(PeakFreq->Edit1, "200");
    if (!Until([&watch] { return !watch.seen.empty() && !QApplication::activeModalWidget(); }, 120)) {
        ADD_FAILURE() << "no box came";
        return nullptr;
    }
    if (!Until([counter] { return counter->isActiveWindow(); }, 60)) {
        ADD_FAILURE() << "the focus did not come back to the counter: " << Look();
        return nullptr;
    }
    return counter;
}

// Return answers a refused value's box and stays held: its repeats reach the
// window the focus went back to, the counter, whose field would take each
// of them as the refused value entered again, raising the box anew. A key
// held since the box was answered counts there once it is let go.
TEST_F(InFront, AReturnHeldOnAfterItAnsweredARefusalEntersNothing)
{
    ShowMainWindow();
    ASSERT_TRUE(ServeUntil([] { return window_frame::Placed(Window()); }, 120));
    Settle();
    const LetGoOfReturn letGo;
    person::PressCounter presses(Qt::Key_Return);
    QWidget* counter = nullptr;
    {
        BoxWatch watch("in-front-held-return", BoxWatch::HoldReturn);
        counter = CounterAfterARefusalAnsweredWithReturnHeld(watch);
        ASSERT_NE(counter, nullptr);
        counter->windowHandle()->installEventFilter(&presses);
        // Twenty of the held key's repeats reach the counter (a guard
        // against a key that never repeats: three minutes).
        EXPECT_TRUE(Until([&presses] { return presses.presses >= 20; }, 180))
            << presses.presses << " presses of Return reached the counter";
        person::Xdo({"keyup", "Return"});
        Settle();
        EXPECT_EQ(watch.seen.size(), 1u) << "the held Return raised \"" << watch.seen.back().text << "\" again";
    }
    counter->windowHandle()->removeEventFilter(&presses);
    // Pressed anew, Return enters the field again: the refusal comes back.
    BoxWatch again("in-front-held-return-again");
    person::Key("Return");
    EXPECT_TRUE(Until([&again] { return !again.seen.empty() && !QApplication::activeModalWidget(); }, 120))
        << "Return pressed anew entered nothing";
}

// The Return that answered a refusal, still held, is let go while a box the
// program raised of itself stands (a device that stopped answering, say):
// it went up in that box, not in the counter. Once that box is answered,
// the person's next Return in the counter enters the value again.
TEST_F(InFront, AReturnLetGoInAnotherBoxCountsAgainWhereTheFocusComesBack)
{
    ShowMainWindow();
    ASSERT_TRUE(ServeUntil([] { return window_frame::Placed(Window()); }, 120));
    Settle();
    const LetGoOfReturn letGo;
    QWidget* counter = nullptr;
    {
        BoxWatch watch("in-front-let-go-refusal", BoxWatch::HoldReturn);
        counter = CounterAfterARefusalAnsweredWithReturnHeld(watch);
        ASSERT_NE(counter, nullptr);
    }
    {
        // Return goes up while the program's own box stands; Escape
        // answers that box.
        BoxWatch other("in-front-let-go-other", [] {
            person::Xdo({"keyup", "Return"});
            person::Key("Escape");
        });
        QTimer::singleShot(0, [] { MessageBoxW(nullptr, "The device stopped answering.", "Korvelle", MB_OK); });
        ASSERT_TRUE(Until([&other] { return !other.seen.empty() && !QApplication::activeModalWidget(); }, 120))
            << "the program's own box did not come";
        EXPECT_TRUE(other.seen.front().inFront) << other.seen.front().stack;
        ASSERT_TRUE(Until([counter] { return counter->isActiveWindow(); }, 60)) << Look();
    }
    BoxWatch again("in-front-let-go-again");
    person::Key("Return");
    EXPECT_TRUE(Until([&again] { return !again.seen.empty() && !QApplication::activeModalWidget(); }, 60))
        << "Return pressed in the counter entered nothing";
}

// Whether the counter took the value typed in its field: the field shows it
// and the peak's power percentage is now that value (a guard against a
// value that is never taken: a minute).
void ExpectTheCounterTook(const char* value)
{
    EXPECT_TRUE(Until([value] { return PeakFreq->Edit1->Text() == value && DATIFREQ.PercPow == std::atof(value); }, 60))
        << "the counter shows \"" << PeakFreq->Edit1->Text() << "\" and holds " << double(DATIFREQ.PercPow);
}

// Return, held, goes up in another program: the X focus goes to a window of
// a second client of the X server, the key goes up there, and the focus
// comes back to `back`, all before the program reads a thing of it (as when
// it lags behind): it neither sees the key go up nor the focus go.
void LetGoOfReturnInAnotherProgram(QWidget* back)
{
    const window_frame::detail::Server& server = window_frame::detail::Connect();
    xcb_connection_t* other = server.connection;
    const auto focusOn = [other](xcb_window_t window) {
        xcb_set_input_focus(other, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
        window_frame::detail::Owned<xcb_get_input_focus_reply_t> focus(
            xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr), &std::free);
        return focus != nullptr && focus->focus == window;
    };
    const xcb_window_t window = xcb_generate_id(other);
    const uint32_t overrideRedirect = 1;  // the window manager leaves it be
    xcb_create_window(other, XCB_COPY_FROM_PARENT, window, server.root, 0, 0, 40, 40, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT,
                      &overrideRedirect);
    xcb_map_window(other, window);
    EXPECT_TRUE(focusOn(window)) << "the other program's window took no focus";
    person::XdoStalled({"keyup", "Return"});
    EXPECT_TRUE(focusOn(static_cast<xcb_window_t>(back->winId()))) << "the focus did not come back";
    xcb_destroy_window(other, window);
    xcb_flush(other);
}

// The Return that answered a refusal, still held, goes up in another
// program, which the counter never hears of. The person's next Return in
// the counter, after a corrected value, is a press of its own: it enters
// the value. It was taken for the held key's repeat.
TEST_F(InFront, AReturnLetGoInAnotherProgramCountsAgainWhenPressedInTheCounter)
{
    ShowMainWindow();
    ASSERT_TRUE(ServeUntil([] { return window_frame::Placed(Window()); }, 120));
    Settle();
    const LetGoOfReturn letGo;
    QWidget* counter = nullptr;
    {
        BoxWatch watch("in-front-let-go-elsewhere", BoxWatch::HoldReturn);
        counter = CounterAfterARefusalAnsweredWithReturnHeld(watch);
        ASSERT_NE(counter, nullptr);
    }
    LetGoOfReturnInAnotherProgram(counter);
    ASSERT_TRUE(Until([counter] { return counter->isActiveWindow() && PeakFreq->Edit1->Widget()->hasFocus(); }, 60))
        << Look();
    person::Key("ctrl+a");
    person::Xdo({"type", "--delay", "20", "3"});
    ASSERT_TRUE(Until([] { return PeakFreq->Edit1->Text() == "3"; }, 60)) << PeakFreq->Edit1->Text();
    BoxWatch again("in-front-let-go-elsewhere-again");
    person::Key("Return");
    ExpectTheCounterTook("3");
    EXPECT_TRUE(again.seen.empty()) << "the value raised \"" << again.seen.front().text << "\"";
}

// The program lags behind as the person answers a refusal with Return and
// corrects the value at once: Ctrl+A, the value and Return all reach the
// X server while the box still has the focus there. They belong to the
// counter, where the focus goes back: it takes the corrected value, with no
// second refusal. They were lost with the box, and the digits typed after
// were appended to the refused value.
TEST_F(InFront, KeysTypedWhileTheProgramLagsBehindTheAnswerReachTheWindowBehind)
{
    ShowMainWindow();
    ASSERT_TRUE(ServeUntil([] { return window_frame::Placed(Window()); }, 120));
    Settle();
    ASSERT_NE(Shown(Counter()), nullptr) << "the counter did not open";
    BoxWatch watch("in-front-lagging", [] {
        person::XdoStalled({"key", "--delay", "20", "Return", "ctrl+a", "7", "Return"});
    });
    Enter(PeakFreq->Edit1, "200");
    ASSERT_TRUE(Until([&watch] { return !watch.seen.empty() && !QApplication::activeModalWidget(); }, 120))
        << "no box came";
    ExpectTheCounterTook("7");
    Settle();
    EXPECT_EQ(watch.seen.size(), 1u) << "the value raised \"" << watch.seen.back().text << "\"";
}

// The control a Tab moves the focus to from `w`: the next one of its
// window's focus chain that takes the focus by Tab, enabled and shown.
QWidget* NextByTab(QWidget* w)
{
    for (QWidget* n = w->nextInFocusChain(); n != nullptr && n != w; n = n->nextInFocusChain())
        if ((n->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && n->isEnabled() && n->isVisible() &&
            n->window() == w->window())
            return n;
    return nullptr;
}

// The person answers a value the settings refuse with Return and, while the
// program lags behind, corrects it, goes on to the next field with Tab and
// types its value. The Tab handed on after the box acts as a typed Tab: it
// selects the next field's text, which the value replaces. It moved into
// the field without selecting it, and the value was added to the old one
// ("0" became "560").
TEST_F(InFront, ATabTypedWhileTheProgramLagsBehindTheAnswerSelectsTheNextField)
{
    ShowMainWindow();
    ASSERT_TRUE(ServeUntil([] { return window_frame::Placed(Window()); }, 120));
    Settle();
    ASSERT_NE(Shown(Settings()), nullptr) << "the settings did not open";
    TControl* field = Setting->Edit26;
    person::ShowPagesOf(field->Widget());
    auto* next = qobject_cast<QLineEdit*>(NextByTab(field->Widget()));
    ASSERT_NE(next, nullptr) << "no field follows " << field->Name();
    const std::string old = next->text().toStdString();
    BoxWatch watch("in-front-lagging-tab", [] {
        person::XdoStalled({"key", "--delay", "20", "Return", "ctrl+a", "1", "0", "Tab", "5", "6"});
    });
    Enter(field, "99999");
    ASSERT_TRUE(Until([&watch] { return !watch.seen.empty() && !QApplication::activeModalWidget(); }, 120))
        << "no box came";
    // Until the last key has reached the next field, whatever it made of it.
    EXPECT_TRUE(Until([next] { return next->text().contains("56"); }, 60)) << next->text().toStdString();
    Settle();
    EXPECT_EQ(next->text().toStdString(), "56") << "the next field held \"" << old << "\"";
    EXPECT_EQ(field->Text(), "10");
    EXPECT_EQ(watch.seen.size(), 1u) << "the value raised \"" << watch.seen.back().text << "\"";
}
