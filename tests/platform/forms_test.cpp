// Forms: closing, modality, ownership, window pointers, the application.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "support/EventWait.h"
#include "support/ScriptedDialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

namespace {

// Serves events until the condition holds (or a generous time-out passes).
void Later(const std::function<void()>& f)
{
    QTimer::singleShot(0, qApp, f);
}

struct CloseRow {
    const char* rule;
    TCloseAction action;
    bool visibleAfter;
    bool existsAfterEvents;
};

TEST(Forms, CloseActionsDecideWhatCloseDoes)
{
    const CloseRow rows[] = {
        {"hide (the default) hides", caHide, false, true},
        {"none refuses", caNone, true, true},
        {"free deletes after the handler, once events run", caFree, false, false},
    };
    for (const CloseRow& row : rows) {
        TForm* form = new TForm(nullptr);
        TForm* pointer = form;
        form->BindPointer(&pointer);
        form->Show();
        int closes = 0;
        form->OnClose = [&, row](TObject*, TCloseAction& action) {
            ++closes;
            EXPECT_EQ(action, caHide) << row.rule;
            action = row.action;
        };
        form->Close();
        EXPECT_EQ(closes, 1) << row.rule;
        ASSERT_NE(pointer, nullptr) << row.rule << ": nothing is deleted inside Close";
        if (row.action != caFree) {
            EXPECT_EQ(form->Visible(), row.visibleAfter) << row.rule;
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(pointer != nullptr, row.existsAfterEvents) << row.rule;
        delete pointer;
    }
}

TEST(Forms, CloseQueryCanRefuseAndTheWindowManagerTakesTheSamePath)
{
    TForm form(nullptr);
    form.Show();
    bool allow = false;
    int closes = 0;
    form.OnCloseQuery = [&](TObject*, bool& canClose) { canClose = allow; };
    form.OnClose = [&](TObject*, TCloseAction&) { ++closes; };
    form.Widget()->close();  // as the title bar's close button does
    EXPECT_TRUE(form.Widget()->isVisible());
    EXPECT_EQ(closes, 0);
    allow = true;
    form.Widget()->close();
    EXPECT_FALSE(form.Widget()->isVisible());
    EXPECT_EQ(closes, 1);
}

TEST(Forms, OwnedFormsDieWithTheirOwnerAndTheirPointersClear)
{
    struct Child : TForm {
        using TForm::TForm;
    };
    static Child* GenFun = nullptr;  // a global window pointer
    auto* owner = new TForm(nullptr);
    GenFun = NewForm<Child>(owner);
    GenFun->BindPointer(&GenFun);
    bool destroyed = false;
    GenFun->OnDestroy = [&](TObject*) {
        destroyed = true;
        EXPECT_EQ(GenFun, nullptr) << "the pointer is clear before OnDestroy runs";
    };
    delete owner;
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(GenFun, nullptr);
}

// A window made on demand that counts its live instances.
struct Meter : TForm {
    explicit Meter(TComponent* owner) : TForm(owner) { ++Alive; }
    ~Meter() override { --Alive; }
    static inline int Alive = 0;
};

TEST(Forms, AnOnDemandWindowIsFocusedWhileOpenAndMadeAgainAfterItsClose)
{
    static Meter* Pointer = nullptr;  // a global window pointer
    auto* owner = new TForm(nullptr);
    int prepared = 0, closed = 0;
    auto request = [&] {
        return ShowOnDemand<Meter>(
            Pointer, owner, [&](Meter& m) {
                ++prepared;
                m.SetCaption("placed");
            },
            [&](Meter& m) {
                ++closed;
                EXPECT_EQ(Pointer, nullptr) << "the pointer is clear when the close hook runs";
                EXPECT_EQ(m.Caption(), "placed") << "the window still exists";
            });
    };

    Meter* first = request();
    ASSERT_EQ(Pointer, first);
    EXPECT_EQ(first->Owner(), owner);
    EXPECT_TRUE(first->Visible());
    EXPECT_EQ(prepared, 1);
    // A second request only gives it the focus.
    EXPECT_EQ(request(), first);
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(Meter::Alive, 1);

    // Its close hides it, clears the pointer at once and frees it later.
    first->Close();
    EXPECT_EQ(Pointer, nullptr);
    EXPECT_FALSE(first->Visible());
    EXPECT_EQ(closed, 1);
    Meter* second = request();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(prepared, 2);
    EXPECT_TRUE(WaitFor([] { return Meter::Alive == 1; }));
    EXPECT_EQ(Pointer, second);

    // A close the window's own handler refuses keeps it.
    second->OnClose = [inner = second->OnClose](TObject* s, TCloseAction& a) {
        a = caNone;
        inner(s, a);
    };
    second->Close();
    EXPECT_EQ(Pointer, second);
    EXPECT_TRUE(second->Visible());

    // The owner's end takes the window and its pointer with it.
    delete owner;
    EXPECT_EQ(Pointer, nullptr);
    EXPECT_EQ(Meter::Alive, 0);
}

TEST(Forms, ShowModalReturnsTheModalResultOnceTheHandlersAgree)
{
    TForm dialog(nullptr);
    TButton ok(&dialog);
    ok.SetParent(&dialog);
    ok.SetModalResult(mrOk);
    int queries = 0;
    dialog.OnCloseQuery = [&](TObject*, bool& canClose) { canClose = ++queries > 1; };
    // First click refused by OnCloseQuery, second accepted.
    Later([&] {
        static_cast<QPushButton*>(ok.Widget())->click();
        Later([&] {
            EXPECT_TRUE(dialog.Widget()->isVisible());
            static_cast<QPushButton*>(ok.Widget())->click();
        });
    });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    EXPECT_EQ(queries, 2);
    EXPECT_FALSE(dialog.Widget()->isVisible());

    Later([&] { dialog.Close(); });  // closing a modal form cancels it
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    dialog.Show();
    EXPECT_THROW(dialog.ShowModal(), std::exception);
}

TEST(Forms, FormPropertiesReachTheWindow)
{
    // Limits are outer sizes: with no frame seen yet (the forms shown by
    // the tests before had one) they are the client's.
    ForgetKnownFrames();
    TForm form(nullptr);
    form.SetCaption("Scope");
    EXPECT_EQ(form.Widget()->windowTitle(), "Scope");
    EXPECT_EQ(form.Handle(), static_cast<HWND>(&form));

    form.Constraints()->SetMinWidth(300);
    form.Constraints()->SetMinHeight(200);
    form.SetClientWidth(100);
    form.SetClientHeight(100);
    EXPECT_EQ(form.ClientWidth(), 300);
    EXPECT_EQ(form.ClientHeight(), 200);
    form.Constraints()->SetMinWidth(0);  // no limit again
    form.SetClientWidth(120);
    EXPECT_EQ(form.ClientWidth(), 120);

    form.Show();
    form.SetFormStyle(fsStayOnTop);
    EXPECT_TRUE(form.Widget()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(form.Widget()->isVisible()) << "switching the style keeps the form shown";
    form.SetFormStyle(fsNormal);
    EXPECT_FALSE(form.Widget()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(form.Widget()->isVisible());

    // Caption buttons: none at all, then the close box alone.
    form.SetBorderStyle(bsToolWindow);
    form.SetBorderIcons(0);
    Qt::WindowFlags flags = form.Widget()->windowFlags();
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_FALSE(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    form.SetBorderIcons(biSystemMenu);
    flags = form.Widget()->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form.Widget()->isVisible());
    form.SetBorderIcons(DefaultBorderIcons);
    EXPECT_FALSE(form.Widget()->windowFlags() & Qt::CustomizeWindowHint);
    form.SetBorderStyle(bsSizeable);

    int shows = 0, hides = 0;
    form.OnShow = [&](TObject*) { ++shows; };
    form.OnHide = [&](TObject*) { ++hides; };
    form.Hide();
    form.Show();
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(shows, 1);
}

TEST(Forms, ScreenCentrePlacesTheFormOnFirstShow)
{
    TForm form(nullptr);
    form.SetPosition(poScreenCenter);
    form.SetBounds(0, 0, 200, 100);
    form.Show();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Placed before the window manager adds its frame: centred within it.
    EXPECT_NEAR(form.Left() + form.Width() / 2, area.center().x(), 4);
    EXPECT_NEAR(form.Top() + form.Height() / 2, area.center().y(), 4);
}

// The frame around a window's client area, from the two rectangles the
// toolkit gives. A window manager that has reparented a window but not yet
// sized its frame leaves a 1 x 1 frame window around it, and the toolkit's
// outer rectangle then is 1 x 1: sizing with that frame made a window asked
// for 560 x 330 outside take 922 x 598 and keep it as its least size.
TEST(Forms, AFrameIsReadOnlyOnceTheWindowManagerHasSizedIt)
{
    struct Row {
        const char* what;
        QRect outer, client;
        std::array<int, 4> frame;
    } rows[] = {
        {"framed: title bar and borders", {300, 300, 560, 330}, {301, 321, 558, 308}, {1, 21, 1, 1}},
        {"no window manager", {40, 50, 200, 100}, {40, 50, 200, 100}, {0, 0, 0, 0}},
        {"a frame window of 1 x 1 not yet sized", {226, 182, 1, 1}, {227, 203, 561, 317}, {0, 0, 0, 0}},
        {"a frame narrower than the client", {0, 0, 500, 400}, {2, 22, 558, 376}, {0, 0, 0, 0}},
        {"only the top known", {0, 0, 200, 120}, {0, 20, 200, 100}, {0, 20, 0, 0}},
    };
    for (const Row& r : rows) {
        const std::array<int, 4> frame = FrameAround(r.outer, r.client);
        EXPECT_EQ(frame, r.frame) << r.what;
    }
}

// A form whose constructor already finds itself in its global pointer, as a
// form created by the application does.
struct MainWindow : TForm {
    static MainWindow* Global;
    bool sawItself = false;
    explicit MainWindow(TComponent* owner) : TForm(owner) { sawItself = Global == this; }
};
MainWindow* MainWindow::Global = nullptr;

TEST(Forms, TheApplicationRunsUntilTheMainFormCloses)
{
    Application->Initialize();
    Application->SetTitle("Korvelle");
    EXPECT_EQ(ApplicationTitle(), "Korvelle");
    int creates = 0;
    Application->CreateForm(MainWindow::Global);
    TForm* second = nullptr;
    Application->CreateForm(second);
    ASSERT_NE(MainWindow::Global, nullptr);
    EXPECT_TRUE(MainWindow::Global->sawItself);
    EXPECT_EQ(Application->MainForm(), MainWindow::Global);
    MainWindow::Global->OnCreate = [&](TObject*) { ++creates; };
    MainWindow::Global->AfterConstruction();  // already created: runs nothing
    EXPECT_EQ(creates, 0);

    Later([] { MainWindow::Global->Close(); });
    Application->Run();  // returns because the main form closed
    EXPECT_TRUE(Application->Terminated());

    Application->Finalize();  // deletes the application's forms
    EXPECT_EQ(MainWindow::Global, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(Application->MainForm(), nullptr);
    Application->Initialize();
}

TEST(Forms, ATimerThatDisablesItselfFiresOnce)
{
    TTimer timer(nullptr);
    timer.SetEnabled(false);
    timer.SetInterval(1);
    int fired = 0;
    timer.OnTimer = [&](TObject*) {
        ++fired;
        timer.SetEnabled(false);
    };
    timer.SetEnabled(true);
    ASSERT_TRUE(WaitFor([&] { return fired > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer.Enabled());
}

// A dialog's foot as the function editor lays it out: a field, a memo, a
// check box, "OK" (the default button), "Cancel" (the cancel button) and
// another button; each button's click is noted by its name.
struct DialogFoot {
    TForm form{nullptr};
    TEdit* field = new TEdit(&form);
    TMemo* memo = new TMemo(&form);
    TCheckBox* box = new TCheckBox(&form);
    TButton* ok = new TButton(&form);
    TButton* cancel = new TButton(&form);
    TButton* other = new TButton(&form);
    std::string pressed;

    DialogFoot()
    {
        int top = 0;
        for (TControl* c : std::initializer_list<TControl*>{field, memo, box, ok, cancel, other}) {
            c->SetParent(&form);
            c->SetBounds(4, top, 80, 24);
            top += 28;
        }
        ok->SetDefault(true);
        cancel->SetCancel(true);
        for (const auto& [button, label] : {std::pair{ok, "ok"}, std::pair{cancel, "cancel"}, std::pair{other, "other"}}) {
            const std::string name = label;  // copied: clang 14 cannot capture a structured binding
            button->OnClick = [this, name](TObject*) { pressed += pressed.empty() ? name : " " + name; };
        }
        form.Show();
    }
};

// How the key comes: pressed anew; a held key's repeat flagged as one; a
// repeat whose press was read apart from its release (same time stamp, not
// flagged); a new press after the key was let go.
enum class KeyComes { New, FlaggedRepeat, RepeatReadApart, AfterRelease };

struct DialogKeyRow {
    const char* rule;
    std::function<TWinControl*(DialogFoot&)> focus;
    int key;
    Qt::KeyboardModifiers modifiers;
    KeyComes comes;
    const char* pressed;  // the buttons clicked, by name
    std::function<void(DialogFoot&)> prepare = {};
};

void PrintTo(const DialogKeyRow& row, std::ostream* out) { *out << row.rule; }

const DialogKeyRow kDialogKeyRows[] = {
    {"Return in a field presses the default button", [](DialogFoot& d) { return d.field; }, Qt::Key_Return,
     Qt::NoModifier, KeyComes::New, "ok"},
    {"the keypad's Enter is Return", [](DialogFoot& d) { return d.field; }, Qt::Key_Enter, Qt::KeypadModifier,
     KeyComes::New, "ok"},
    {"Escape in a field presses the cancel button", [](DialogFoot& d) { return d.field; }, Qt::Key_Escape,
     Qt::NoModifier, KeyComes::New, "cancel"},
    {"Return on a check box presses the default button", [](DialogFoot& d) { return d.box; }, Qt::Key_Return,
     Qt::NoModifier, KeyComes::New, "ok"},
    {"Return on the focused default button presses it once", [](DialogFoot& d) { return d.ok; }, Qt::Key_Return,
     Qt::NoModifier, KeyComes::New, "ok"},
    {"Return on another focused button presses that button", [](DialogFoot& d) { return d.other; },
     Qt::Key_Return, Qt::NoModifier, KeyComes::New, "other"},
    {"Escape on a focused button presses the cancel button", [](DialogFoot& d) { return d.other; },
     Qt::Key_Escape, Qt::NoModifier, KeyComes::New, "cancel"},
    {"Return in a memo is the memo's", [](DialogFoot& d) { return d.memo; }, Qt::Key_Return, Qt::NoModifier,
     KeyComes::New, ""},
    {"Escape in a memo presses the cancel button", [](DialogFoot& d) { return d.memo; }, Qt::Key_Escape,
     Qt::NoModifier, KeyComes::New, "cancel"},
    {"a field whose key handler uses Return up keeps it", [](DialogFoot& d) { return d.field; }, Qt::Key_Return,
     Qt::NoModifier, KeyComes::New, "",
     [](DialogFoot& d) {
         d.field->OnKeyPress = [](TObject*, char& key) {
             if (key == 13)
                 key = 0;
         };
     }},
    {"Ctrl+Return presses nothing", [](DialogFoot& d) { return d.field; }, Qt::Key_Return, Qt::ControlModifier,
     KeyComes::New, ""},
    {"Shift+Escape presses nothing", [](DialogFoot& d) { return d.field; }, Qt::Key_Escape, Qt::ShiftModifier,
     KeyComes::New, ""},
    {"a held Return's flagged repeat presses nothing", [](DialogFoot& d) { return d.field; }, Qt::Key_Return,
     Qt::NoModifier, KeyComes::FlaggedRepeat, ""},
    {"a held Return's repeat read apart from its release presses nothing", [](DialogFoot& d) { return d.field; },
     Qt::Key_Return, Qt::NoModifier, KeyComes::RepeatReadApart, ""},
    {"a held Return's repeat on a focused button presses nothing", [](DialogFoot& d) { return d.other; },
     Qt::Key_Return, Qt::NoModifier, KeyComes::RepeatReadApart, ""},
    {"a held Escape's repeat presses nothing", [](DialogFoot& d) { return d.field; }, Qt::Key_Escape,
     Qt::NoModifier, KeyComes::RepeatReadApart, ""},
    {"Return pressed again once let go presses the default button", [](DialogFoot& d) { return d.field; },
     Qt::Key_Return, Qt::NoModifier, KeyComes::AfterRelease, "ok"},
    {"a disabled default button is not pressed", [](DialogFoot& d) { return d.field; }, Qt::Key_Return,
     Qt::NoModifier, KeyComes::New, "", [](DialogFoot& d) { d.ok->SetEnabled(false); }},
    {"a hidden cancel button is not pressed", [](DialogFoot& d) { return d.field; }, Qt::Key_Escape,
     Qt::NoModifier, KeyComes::New, "", [](DialogFoot& d) { d.cancel->SetVisible(false); }},
    {"a button not marked is no default button", [](DialogFoot& d) { return d.field; }, Qt::Key_Return,
     Qt::NoModifier, KeyComes::New, "", [](DialogFoot& d) { d.ok->SetDefault(false); }},
};

class DialogKeys : public ::testing::TestWithParam<DialogKeyRow> {};

TEST_P(DialogKeys, ReturnAndEscapePressTheFormsMarkedButtons)
{
    const DialogKeyRow& row = GetParam();
    DialogFoot d;
    if (row.prepare)
        row.prepare(d);
    TWinControl* focus = row.focus(d);
    focus->SetFocus();
    ASSERT_EQ(d.form.Widget()->focusWidget(), focus->Widget());
    // Server times, in milliseconds.
    constexpr quint64 heldAt = 500000;
    auto send = [focus, &row](QEvent::Type type, quint64 time, bool repeat) {
        QKeyEvent e(type, row.key, row.modifiers, QString(), repeat);
        e.setTimestamp(time);
        QCoreApplication::sendEvent(focus->Widget(), &e);
    };
    switch (row.comes) {
    case KeyComes::New: send(QEvent::KeyPress, heldAt, false); break;
    case KeyComes::FlaggedRepeat: send(QEvent::KeyPress, heldAt, true); break;
    case KeyComes::RepeatReadApart:
        send(QEvent::KeyRelease, heldAt, false);
        send(QEvent::KeyPress, heldAt, false);
        break;
    case KeyComes::AfterRelease:
        send(QEvent::KeyRelease, heldAt, false);
        send(QEvent::KeyPress, heldAt + 40, false);
        break;
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(d.pressed, row.pressed);
}

INSTANTIATE_TEST_SUITE_P(Forms, DialogKeys, ::testing::ValuesIn(kDialogKeyRows));

}  // namespace
