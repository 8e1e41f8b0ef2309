// Which handlers run when controls change by code and by the user.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSlider>
#include <QTableView>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "support/ScriptedDialogs.h"
#include "vcl/Buttons.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/ValEdit.h"
#include "vcl/VirtualKeys.h"

namespace {

// The cast is unchecked: T must be the widget class the control really wraps, because a wrong T
// gives undefined behaviour instead of a null pointer.
template <class T>
T* Child(TControl* c)
{
    return static_cast<T*>(c->Widget());
}

// Sends the press and then the release straight to the widget, so no focus is needed. sendEvent
// returns only after delivery, so the caller can check results at once, and the events can live on
// the stack because Qt does not take ownership of them.
void SendKey(QWidget* w, int key, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &release);
}

// The point is in the widget's own coordinates; mapToGlobal supplies the screen position that the
// event also carries.
void SendClick(QWidget* w, QPoint at)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    // The left button is what caused the release, but it is no longer held, hence NoButton as the
    // set of pressed buttons. The press above names it in both places.
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
}

// One rule: build a control on the form, count its handler, act, compare.
struct EventRow {
    // Printed when the row fails, so it has to identify the case without the source at hand.
    const char* rule;
    // Receives an empty form and a counter at zero. Controls made here take the form as owner, so
    // the row deletes nothing itself.
    std::function<void(TForm& form, int& runs)> act;
    // The exact total, not always a plain count of runs. Rows add 100 or 1000 for a wrong handler
    // or a wrong end state, so a total of 1001 means one correct run but bad state afterwards.
    int expected;
};

// The handler is attached last, so setting the range and the starting position of 50 does not
// count. Rows that use this rely on 50 within 0 to 100.
TTrackBar* Bar(TForm& f, int& runs)
{
    auto* b = new TTrackBar(&f);
    b->SetParent(&f);
    b->SetMax(100);
    b->SetPosition(50);
    b->OnChange = [&runs](TObject*) { ++runs; };
    return b;
}

// Starts with the first of three items selected, and attaches the handler only after that, so runs
// counts nothing from the set-up.
TComboBox* Combo(TForm& f, int& runs, TComboBoxStyle style = csDropDownList)
{
    auto* c = new TComboBox(&f);
    c->SetParent(&f);
    c->SetStyle(style);
    for (const char* s : {"None", "Hanning", "Blackman"})
        c->Items()->Add(s);
    c->SetItemIndex(0);
    c->OnChange = [&runs](TObject*) { ++runs; };
    return c;
}

const EventRow kEventRows[] = {
    {"check box set to a new state runs OnClick",
     [](TForm& f, int& runs) {
         auto* c = new TCheckBox(&f);
         c->OnClick = [&](TObject*) { ++runs; };
         c->SetChecked(true);
         c->SetChecked(false);
     },
     2},
    {"check box set to its own state runs nothing",
     [](TForm& f, int& runs) {
         auto* c = new TCheckBox(&f);
         c->SetChecked(true);
         c->OnClick = [&](TObject*) { ++runs; };
         // The box was already checked before the handler was attached, so this repeated call is
         // the only one that could count.
         c->SetChecked(true);
     },
     0},
    {"check box clicked by the user toggles and runs OnClick once",
     [](TForm& f, int& runs) {
         auto* c = new TCheckBox(&f);
         c->SetParent(&f);
         // Adds 1 only if Checked() already reads true. A handler that ran before the state was
         // stored would add 100, so the expected 1 proves both the single run and the order.
         c->OnClick = [&runs, c](TObject*) { runs += c->Checked() ? 1 : 100; };
         Child<QAbstractButton>(c)->click();
     },
     1},
    {"radio button checked runs OnClick; cleared runs nothing",
     [](TForm& f, int& runs) {
         auto* r = new TRadioButton(&f);
         r->SetParent(&f);
         r->OnClick = [&](TObject*) { ++runs; };
         // This call counts. The repeat below changes nothing, and clearing the button is silent,
         // which leaves 1.
         r->SetChecked(true);
         r->SetChecked(true);
         r->SetChecked(false);
     },
     1},
    {"radio button checked clears its siblings silently",
     [](TForm& f, int& runs) {
         auto* a = new TRadioButton(&f);
         auto* b = new TRadioButton(&f);
         a->SetParent(&f);
         b->SetParent(&f);
         a->SetChecked(true);
         // Attached after a was checked, so 100 can only come from a being cleared when b is
         // checked.
         a->OnClick = [&](TObject*) { runs += 100; };
         b->OnClick = [&](TObject*) { ++runs; };
         b->SetChecked(true);
         if (a->Checked())
             runs += 1000;
     },
     1},
    {"radio button clicked by the user: once when unchecked, never when checked",
     [](TForm& f, int& runs) {
         auto* a = new TRadioButton(&f);
         auto* b = new TRadioButton(&f);
         a->SetParent(&f);
         b->SetParent(&f);
         a->SetChecked(true);
         b->OnClick = [&](TObject*) { ++runs; };
         Child<QAbstractButton>(b)->click();
         // A second click on a checked radio button leaves it checked and must not count again.
         Child<QAbstractButton>(b)->click();
         // Compares the control's state with the Qt button's as well, so the two cannot drift
         // apart unnoticed.
         if (a->Checked() || !b->Checked() || !Child<QAbstractButton>(b)->isChecked())
             runs += 1000;
     },
     1},
    {"radio group ItemIndex runs OnClick when it changes",
     [](TForm& f, int& runs) {
         auto* g = new TRadioGroup(&f);
         g->SetParent(&f);
         g->Items()->Add("1/1");
         g->Items()->Add("1/3");
         g->OnClick = [&](TObject*) { ++runs; };
         // Moving to 1 counts, setting 1 again does not, and moving to 0 counts: 2 in total.
         g->SetItemIndex(1);
         g->SetItemIndex(1);
         g->SetItemIndex(0);
     },
     2},
    {"radio group button clicked by the user runs OnClick",
     [](TForm& f, int& runs) {
         auto* g = new TRadioGroup(&f);
         g->SetParent(&f);
         g->Items()->Add("Dot");
         g->Items()->Add("Comma");
         g->SetItemIndex(0);
         g->OnClick = [&runs, g](TObject*) { runs += g->ItemIndex() == 1 ? 1 : 100; };
         // The group creates its own buttons, so the row finds the one to click by its caption.
         // The handler must already see ItemIndex 1, or it adds 100.
         for (QRadioButton* b : g->Widget()->findChildren<QRadioButton*>())
             if (b->text() == "Comma")
                 b->click();
     },
     1},
    {"track bar position runs OnChange only when it changes",
     [](TForm& f, int& runs) {
         auto* b = Bar(f, runs);
         b->SetPosition(50);
         b->SetPosition(60);
     },
     1},
    {"track bar position clamps into its range",
     [](TForm& f, int& runs) {
         auto* b = Bar(f, runs);
         // 500 is clamped to 100, a change from 50. The next call finds 100 already set and is
         // silent, and -7 is clamped to 0, the second change.
         b->SetPosition(500);
         b->SetPosition(100);
         b->SetPosition(-7);
         if (b->Position() != 0)
             runs += 1000;
     },
     2},
    {"track bar refuses a Max below Min and a Min above Max",
     [](TForm& f, int& runs) {
         auto* b = Bar(f, runs);
         // Accepted, and silent because 50 still lies in the range. The next two calls are refused
         // whole, since 5 is below the Min of 10 and 200 is above the Max of 100; neither limit is
         // adjusted to fit.
         b->SetMin(10);
         b->SetMax(5);
         b->SetMin(200);
         if (b->Min() != 10 || b->Max() != 100 || b->Position() != 50)
             runs += 1000;
     },
     0},
    {"track bar range that moves the position runs OnChange",
     [](TForm& f, int& runs) {
         auto* b = Bar(f, runs);
         // The position of 50 no longer fits, so it is pulled down to 20, and that move counts as
         // a change.
         b->SetMax(20);
         if (b->Position() != 20)
             runs += 1000;
     },
     1},
    {"track bar moved by the user runs OnChange",
     [](TForm& f, int& runs) {
         auto* b = Bar(f, runs);
         // Acts on the Qt slider instead of calling SetPosition, as a user's step would; one
         // single step takes 50 to 51.
         Child<QSlider>(b)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
         if (b->Position() != 51)
             runs += 1000;
     },
     1},
    {"edit text runs OnChange when it changes",
     [](TForm& f, int& runs) {
         auto* e = new TEdit(&f);
         e->OnChange = [&](TObject*) { ++runs; };
         e->SetText("5000");
         e->SetText("5000");
         e->SetText("6000");
     },
     2},
    {"edit typed into by the user runs OnChange",
     [](TForm& f, int& runs) {
         auto* e = new TEdit(&f);
         e->SetParent(&f);
         e->OnChange = [&](TObject*) { ++runs; };
         SendKey(e->Widget(), Qt::Key_7, "7");
         if (e->Text() != "7")
             runs += 1000;
     },
     1},
    {"combo box ItemIndex and Text from code run nothing",
     [](TForm& f, int& runs) {
         // This style has an editable field, so it can take "other", a text that is not among the
         // items.
         auto* c = Combo(f, runs, csDropDown);
         c->SetItemIndex(2);
         c->SetText("Hanning");
         c->SetText("other");
         c->SetItemIndex(-1);
     },
     0},
    {"combo box choice by the user runs OnChange",
     [](TForm& f, int& runs) {
         auto* c = Combo(f, runs);
         // The key moves the selection from item 0 to item 1 through the widget, the path that
         // must run OnChange.
         SendKey(c->Widget(), Qt::Key_Down);
         if (c->ItemIndex() != 1)
             runs += 1000;
     },
     1},
    {"list box ItemIndex from code runs nothing; a user selection runs OnClick",
     [](TForm& f, int& runs) {
         auto* l = new TListBox(&f);
         l->SetParent(&f);
         l->Items()->Add("a");
         l->Items()->Add("b");
         l->OnClick = [&](TObject*) { runs += 10; };
         l->SetItemIndex(0);
         l->SetItemIndex(1);
         // Added in every case. With 10 for the one user selection the total is 11; a handler run
         // by the code above would add another 10.
         runs += 1;
         Child<QListWidget>(l)->setCurrentRow(0);  // what a click on the row does
     },
     11},
    {"value list editor rows from code run nothing; a click on a row selects it and runs OnClick",
     [](TForm& f, int& runs) {
         auto* e = new TValueListEditor(&f);
         e->SetParent(&f);
         e->SetBounds(0, 0, 200, 120);
         e->OnClick = [&runs, e](TObject*) { runs += e->Row() == 2 ? 10 : 1000; };
         // Two rows from here and one inserted make three, so row 3 exists to be deleted. Two
         // remain, enough for the click on the second.
         e->Assign({"10", "100"}, {"0", "1"});
         e->InsertRow(2, "50", "2");
         e->SetRow(1);
         e->DeleteRow(3);
         e->SetValue(1, "5");
         runs += 1;
         // The view must be laid out before visualRect can give a usable place to click.
         f.Show();
         auto* view = static_cast<QTableView*>(e->Widget());
         // Item views take mouse events on their viewport, and visualRect is in viewport
         // coordinates. Model rows count from 0 and the editor's from 1, so model row 1 is the
         // Row() of 2 that the handler expects.
         SendClick(view->viewport(), view->visualRect(view->model()->index(1, 0)).center());
     },
     11},
    {"up-down Position from code runs nothing; an arrow click steps and runs OnClick",
     [](TForm& f, int& runs) {
         auto* u = new TUpDown(&f);
         u->SetParent(&f);
         u->SetMax(10);
         // Adds 1 only if the step is upward and Position() already reads 6, that is 5 plus one
         // step. The SetPosition(5) below would add 100 if it ran the handler.
         u->OnClick = [&runs, u](TObject*, TUDBtnType b) { runs += (b == btNext && u->Position() == 6) ? 1 : 100; };
         u->SetPosition(5);
         // The arrow is looked up by its object name, so renaming it in the control would make
         // this lookup return null.
         u->Widget()->findChild<QToolButton*>("next")->click();
     },
     1},
    {"speed button Down from code runs nothing; a user click does",
     [](TForm& f, int& runs) {
         auto* a = new TSpeedButton(&f);
         auto* b = new TSpeedButton(&f);
         a->SetParent(&f);
         b->SetParent(&f);
         // Sharing a group makes the two buttons exclusive: pressing one releases the other.
         a->SetGroupIndex(1);
         b->SetGroupIndex(1);
         a->OnClick = [&](TObject*) { runs += 100; };
         b->OnClick = [&](TObject*) { ++runs; };
         a->SetDown(true);
         b->SetDown(true);
         // Leaves a down, so the click on b has to press b and release a. Releasing a must not run
         // its handler, which would add 100.
         a->SetDown(true);
         Child<QToolButton>(b)->click();
         if (a->Down() || !b->Down())
             runs += 1000;
     },
     1},
    {"page control ActivePage from code runs nothing; a tab chosen by the user runs OnChange",
     [](TForm& f, int& runs) {
         auto* pc = new TPageControl(&f);
         pc->SetParent(&f);
         auto* p1 = new TTabSheet(&f);
         auto* p2 = new TTabSheet(&f);
         p1->SetPageControl(pc);
         p2->SetPageControl(pc);
         // Attached once both pages are in place, so adding them does not count.
         pc->OnChange = [&](TObject*) { ++runs; };
         pc->SetActivePage(p2);
         // Returns to the first page, so that choosing tab 1 next is a real change.
         pc->SetActivePage(p1);
         Child<QTabWidget>(pc)->setCurrentIndex(1);
         if (pc->ActivePage() != p2)
             runs += 1000;
     },
     1},
};

TEST(ControlsEvents, HandlersRunAsTheClassLibraryRunsThem)
{
    for (const EventRow& row : kEventRows) {
        // A new form and counter for each row keep the rows independent; the form deletes the
        // row's controls when it goes out of scope.
        TForm form(nullptr);
        int runs = 0;
        row.act(form, runs);
        EXPECT_EQ(runs, row.expected) << row.rule;
    }
}

// Twin controls that copy their state into each other settle: one change
// runs each handler once.
TEST(ControlsEvents, MirroredTwinsTerminate)
{
    // Declared before the controls it owns, so it is destroyed after them. Each control has by
    // then left the form's list and is not deleted twice.
    TForm form(nullptr);
    TTrackBar a(&form), b(&form);
    TCheckBox ca(&form), cb(&form);
    for (TTrackBar* t : {&a, &b})
        t->SetMax(100);
    int runsA = 0, runsB = 0;
    // Setting a to 42 runs this handler, which sets b, whose handler sets a to 42 again. That last
    // call finds no change and ends the loop. It works only because the new position is stored
    // before the handler runs.
    a.OnChange = [&](TObject*) { ++runsA; b.SetPosition(a.Position()); };
    b.OnChange = [&](TObject*) { ++runsB; a.SetPosition(b.Position()); };
    ca.OnClick = [&](TObject*) { ++runsA; cb.SetChecked(ca.Checked()); };
    cb.OnClick = [&](TObject*) { ++runsB; ca.SetChecked(cb.Checked()); };
    a.SetPosition(42);
    ca.SetChecked(true);
    EXPECT_EQ(b.Position(), 42);
    EXPECT_TRUE(cb.Checked());
    // One run from the track bar and one from the check box, which share the counter for their
    // side.
    EXPECT_EQ(runsA, 2);
    EXPECT_EQ(runsB, 2);
}

TEST(ControlsEvents, AnExceptionInAHandlerEndsInTheExceptionBox)
{
    Application->SetTitle("Korvelle");
    // One queued answer for each of the two boxes expected below.
    ScriptedDialogs().QueueButton(IDOK);
    ScriptedDialogs().QueueButton(IDOK);
    TForm form(nullptr);
    TButton button(&form);
    button.SetParent(&form);
    button.OnClick = [](TObject*) { throw std::runtime_error("Division by zero"); };
    // The exception has to be caught inside the control, before it can pass through Qt's event
    // code.
    EXPECT_NO_THROW(Child<QAbstractButton>(&button)->click());
    TCheckBox box(&form);
    // An int is no std::exception and has no message, so the box falls back to a fixed text. Here
    // the handler is run from code, showing that the catch also covers setters.
    box.OnClick = [](TObject*) { throw 42; };
    EXPECT_NO_THROW(box.SetChecked(true));

    const auto boxes = ScriptedDialogs().Records();
    // Stops the test here if a box is missing, since the lines below index into the list.
    ASSERT_EQ(boxes.size(), 2u);
    // The box adds the final full stop; the exception's own text has none.
    EXPECT_EQ(boxes[0].text, "Division by zero.");
    EXPECT_EQ(boxes[0].caption, "Korvelle");
    EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONERROR);
    EXPECT_EQ(boxes[1].text, "Unknown exception.");
}

TEST(ControlsEvents, OnExceptionReplacesTheBox)
{
    std::string seen;
    Application->OnException = [&](TObject*, const std::exception& e) { seen = e.what(); };
    TEdit edit(nullptr);
    edit.OnChange = [](TObject*) { throw std::invalid_argument("'x' is not a valid number"); };
    edit.SetText("x");
    // Application outlives this test and the handler refers to the local string, so it must be
    // removed before the test ends.
    Application->OnException = nullptr;
    EXPECT_EQ(seen, "'x' is not a valid number");
    EXPECT_TRUE(ScriptedDialogs().Records().empty());
}

TEST(ControlsEvents, KeyPressHandlersCanSwallowOrReplaceTheKey)
{
    TForm form(nullptr);
    TEdit edit(&form);
    edit.SetParent(&form);
    // The key is passed by reference: a changed value is what gets typed, and 0 drops it. Typing
    // 1, comma, x and 5 therefore leaves "1.5".
    edit.OnKeyPress = [](TObject*, char& key) {
        if (key == ',')
            key = '.';  // a decimal comma typed becomes a point
        else if (key < '0' || key > '9')
            if (key != '.' && key != 8)
                key = 0;
    };
    WORD lastDown = 0;
    // Receives a key code, not a character; for a digit the code equals the character, so the last
    // key compares equal to '5'.
    edit.OnKeyDown = [&](TObject*, WORD& key, TShiftState) { lastDown = key; };
    SendKey(edit.Widget(), Qt::Key_1, "1");
    SendKey(edit.Widget(), Qt::Key_Comma, ",");
    SendKey(edit.Widget(), Qt::Key_X, "x");
    SendKey(edit.Widget(), Qt::Key_5, "5");
    EXPECT_EQ(edit.Text(), "1.5");
    EXPECT_EQ(lastDown, WORD('5'));
}

TEST(ControlsEvents, KeyPreviewGivesTheFormTheKeyFirstAndOnlyOnce)
{
    TForm form(nullptr);
    TButton button(&form);
    button.SetParent(&form);
    int formKeys = 0, buttonKeys = 0;
    form.SetKeyPreview(true);
    // Space is zeroed here and never reaches the button's handler, while A goes on to it. That
    // gives 2 keys for the form and 1 for the button.
    form.OnKeyDown = [&](TObject*, WORD& key, TShiftState) {
        ++formKeys;
        if (key == VK_SPACE)
            key = 0;  // used up by the form
    };
    button.OnKeyDown = [&](TObject*, WORD&, TShiftState) { ++buttonKeys; };
    SendKey(button.Widget(), Qt::Key_Space, " ");
    // Qt offers a key the button ignores to its parent widget. The form has already seen A through
    // the preview and must not count it again, or formKeys would be 3.
    SendKey(button.Widget(), Qt::Key_A, "a");  // ignored by the button, passed on to its parents
    EXPECT_EQ(formKeys, 2);
    EXPECT_EQ(buttonKeys, 1);
}

TEST(ControlsEvents, MouseHandlersGetButtonPositionAndClick)
{
    TForm form(nullptr);
    TPanel panel(&form);
    panel.SetParent(&form);
    panel.SetBounds(0, 0, 100, 50);
    std::string log;
    // Builds "down0L10,20;" from the left button's enumerator 0, an L when the shift state holds
    // the left button, and the position of the click.
    panel.OnMouseDown = [&](TObject*, TMouseButton b, TShiftState s, int x, int y) {
        log += "down" + std::to_string(b) + (s.Contains(ssLeft) ? "L" : "") + std::to_string(x) + "," +
               std::to_string(y) + ";";
    };
    panel.OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { log += "up;"; };
    panel.OnClick = [&](TObject*) { log += "click;"; };
    SendClick(panel.Widget(), QPoint(10, 20));
    // One string checks the order too: the click comes after the mouse-up.
    EXPECT_EQ(log, "down0L10,20;up;click;");
}

TEST(ControlsEvents, OwnerAndParentDeleteWhatTheyHold)
{
    auto* form = new TForm(nullptr);
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    auto* label = new TLabel(form);
    label->SetParent(panel);
    auto* stray = new TEdit(nullptr);  // owned by nobody, held by the panel
    stray->SetParent(panel);
    // Counts by owner: the panel and the label. The edit has no owner, so it is not included.
    EXPECT_EQ(form->ComponentCount(), 2);
    // Counts by parent: the label and the edit, whoever owns them.
    EXPECT_EQ(panel->ControlCount(), 2);

    delete label;  // leaves both lists
    EXPECT_EQ(form->ComponentCount(), 1);
    EXPECT_EQ(panel->ControlCount(), 1);
    delete form;  // the panel goes, and the edit with it; the sanitizer checks the rest
}

TEST(ControlsEvents, AlignAndAnchorsPlaceChildren)
{
    TForm form(nullptr);
    form.SetClientWidth(400);
    form.SetClientHeight(300);
    TPanel top(&form), client(&form), right(&form);
    for (TPanel* p : {&top, &client, &right})
        p->SetParent(&form);
    top.SetHeight(40);
    top.SetAlign(alTop);
    right.SetWidth(50);
    right.SetAlign(alRight);
    // Takes what the others leave. At 500 by 400, the top strip uses 40 of the height and the
    // right one 50 of the width, so 450 by 360 remains, starting at 0,40.
    client.SetAlign(alClient);
    TButton anchored(&form);
    anchored.SetParent(&form);
    anchored.SetBounds(300, 250, 80, 25);
    // Without left and top anchors the button keeps its size and its distance to the right and
    // bottom edges. The form grows by 100 each way, so 300,250 becomes 400,350.
    anchored.SetAnchors(akRight | akBottom);
    int resized = 0;
    // Attached after the first layout, so only the two form resizes below count. The check asks
    // for at least 2, which leaves room for extra layout passes.
    client.OnResize = [&](TObject*) { ++resized; };

    form.SetClientWidth(500);
    form.SetClientHeight(400);
    EXPECT_EQ(top.Width(), 500);
    EXPECT_EQ(right.Left(), 450);
    EXPECT_EQ(right.Top(), 40);
    EXPECT_EQ(right.Height(), 360);
    EXPECT_EQ(client.Left(), 0);
    EXPECT_EQ(client.Top(), 40);
    EXPECT_EQ(client.Width(), 450);
    EXPECT_EQ(client.Height(), 360);
    EXPECT_EQ(anchored.Left(), 400);
    EXPECT_EQ(anchored.Top(), 350);
    EXPECT_EQ(anchored.Width(), 80);
    EXPECT_GE(resized, 2);
}

TEST(ControlsEvents, ListsMirrorIntoTheirWidgets)
{
    TComboBox combo(nullptr);
    combo.SetStyle(csDropDownList);
    auto* items = combo.Items();
    items->Add("44100");
    items->Add("48000");
    // The list becomes 40960, 44100, 48000. Deleting index 2 drops 48000, and Put then overwrites
    // 44100, leaving 40960 and 96000.
    items->Insert(0, "40960");
    items->Delete(2);
    items->Put(1, "96000");
    auto* q = Child<QComboBox>(&combo);
    ASSERT_EQ(q->count(), 2);
    EXPECT_EQ(q->itemText(0), "40960");
    EXPECT_EQ(q->itemText(1), "96000");
    EXPECT_EQ(items->IndexOf("96000"), 1);
    // Setting a text that matches an item also selects that item.
    combo.SetText("96000");
    EXPECT_EQ(combo.ItemIndex(), 1);

    TMemo memo(nullptr);
    memo.Lines()->Add("first");
    memo.Lines()->Add("second");
    // Lines are joined by a newline, with none after the last. Setting the text splits it the same
    // way, so "a\nb\nc" gives three lines.
    EXPECT_EQ(memo.Text(), "first\nsecond");
    memo.SetText("a\nb\nc");
    EXPECT_EQ(memo.Lines()->Count(), 3);
    EXPECT_EQ((*memo.Lines())[2], "c");
}

}  // namespace

namespace {

// Counts the tool-tip changes a widget is told of.
class ToolTipChanges : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::ToolTipChange)
            ++count;
        // Returning false lets the event go on to the widget; the filter only watches.
        return false;
    }
};

}  // namespace

// A hint is the widget's tool tip while hints are shown, none otherwise;
// setting the hint the widget already shows tells the widget nothing.
TEST(ControlsEvents, TheToolTipFollowsHintAndShowHintAndChangesOnlyWhenItsTextDoes)
{
    TForm form(nullptr);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    // Sets a known starting state before the filter is installed, so it adds nothing to the count.
    panel->SetShowHint(false);
    ToolTipChanges changes;
    panel->Widget()->installEventFilter(&changes);
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* tip;
        int changes;  // change events so far
    };
    // The steps run in order on one panel and each starts from the state the last one left. A hint
    // set while hints are off is stored without an event, which is why "Waiting" appears only at
    // the next switch on, as change 4.
    const Step steps[] = {
        {"hint while hints are off", [&] { panel->SetHint("Frames lost: 3"); }, "", 0},
        {"hints on", [&] { panel->SetShowHint(true); }, "Frames lost: 3", 1},
        {"the same hint again", [&] { panel->SetHint("Frames lost: 3"); }, "Frames lost: 3", 1},
        {"another hint", [&] { panel->SetHint("Frames lost: 4"); }, "Frames lost: 4", 2},
        {"hints on again", [&] { panel->SetShowHint(true); }, "Frames lost: 4", 2},
        {"hints off", [&] { panel->SetShowHint(false); }, "", 3},
        {"a hint while off", [&] { panel->SetHint("Waiting"); }, "", 3},
        {"hints on shows the latest", [&] { panel->SetShowHint(true); }, "Waiting", 4},
        {"an empty hint", [&] { panel->SetHint(""); }, "", 5},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(panel->Widget()->toolTip().toStdString(), s.tip) << s.what;
        EXPECT_EQ(changes.count, s.changes) << s.what;
    }
    EXPECT_EQ(panel->Hint(), "");
}
