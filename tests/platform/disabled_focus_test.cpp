// Where the keyboard focus goes when the control that has it is disabled,
// and the most characters typing leaves in an editable list.
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

namespace {

void Type(QWidget* w, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &release);
}

// A shown window laid out as a row of a settings page: a field, its
// "Apply", the next row's field, and a panel with a field and a button of
// its own. Made in that order, which is the window's tab chain.
struct Row {
    TForm form{nullptr};
    TEdit* field = new TEdit(&form);
    TButton* apply = new TButton(&form);
    TEdit* next = new TEdit(&form);
    TPanel* panel = new TPanel(&form);
    TEdit* inPanel = new TEdit(&form);
    TButton* panelApply = new TButton(&form);

    Row()
    {
        for (TControl* c : {static_cast<TControl*>(field), static_cast<TControl*>(apply),
                            static_cast<TControl*>(next), static_cast<TControl*>(panel)})
            c->SetParent(&form);
        inPanel->SetParent(panel);
        panelApply->SetParent(panel);
        form.Show();
    }

    // Keys pressed in the field as a person types: it has the focus first.
    static void TypeIn(TEdit* edit, const char* text)
    {
        edit->SetFocus();
        for (const char* c = text; *c; ++c)
            Type(edit->Widget(), Qt::Key_0 + (*c - '0'), QString(QChar(*c)));
    }

    QWidget* Focus() const { return form.Widget()->focusWidget(); }
};

struct FocusRow {
    const char* rule;
    std::function<TWinControl*(Row&)> act;  // gives the control then disabled
    std::function<QWidget*(Row&)> focus;   // where the focus is after
};

void PrintTo(const FocusRow& row, std::ostream* out) { *out << row.rule; }

const FocusRow kFocusRows[] = {
    {"a clicked Apply disabled gives the focus back to the field typed in",
     [](Row& r) {
         Row::TypeIn(r.field, "999");
         r.apply->SetFocus();
         return r.apply;
     },
     [](Row& r) { return r.field->Widget(); }},
    {"a field typed in and then disabled itself leaves the focus on the window",
     [](Row& r) {
         Row::TypeIn(r.field, "999");
         r.apply->SetFocus();
         r.field->SetEnabled(false);
         return r.apply;
     },
     [](Row& r) { return r.form.Widget(); }},
    {"a field typed in and hidden since leaves the focus on the window",
     [](Row& r) {
         Row::TypeIn(r.field, "999");
         r.apply->SetFocus();
         r.field->Hide();
         return r.apply;
     },
     [](Row& r) { return r.form.Widget(); }},
    {"nothing typed in the window leaves the focus on the window",
     [](Row& r) {
         r.apply->SetFocus();
         return r.apply;
     },
     [](Row& r) { return r.form.Widget(); }},
    {"a field typed in inside a panel disabled with the focus leaves it on the window",
     [](Row& r) {
         Row::TypeIn(r.inPanel, "5");
         r.panelApply->SetFocus();
         return r.panel;
     },
     [](Row& r) { return r.form.Widget(); }},
    {"a panel disabled with the focus in it gives it to the field typed in outside",
     [](Row& r) {
         Row::TypeIn(r.field, "5");
         r.panelApply->SetFocus();
         return r.panel;
     },
     [](Row& r) { return r.field->Widget(); }},
    {"the last field typed in takes the focus, not an earlier one",
     [](Row& r) {
         Row::TypeIn(r.next, "1");
         Row::TypeIn(r.field, "2");
         r.apply->SetFocus();
         return r.apply;
     },
     [](Row& r) { return r.field->Widget(); }},
    {"a control disabled without the focus leaves the focus where it is",
     [](Row& r) {
         Row::TypeIn(r.field, "999");
         r.next->SetFocus();
         return r.apply;
     },
     [](Row& r) { return r.next->Widget(); }},
};

class DisabledFocus : public ::testing::TestWithParam<FocusRow> {};

}  // namespace

TEST_P(DisabledFocus, GoesWhereTheRuleSays)
{
    const FocusRow& row = GetParam();
    Row r;
    TWinControl* disabled = row.act(r);
    disabled->SetEnabled(false);
    QWidget* expected = row.focus(r);
    EXPECT_EQ(r.Focus(), expected) << "focus on " << (r.Focus() ? r.Focus()->metaObject()->className() : "nothing")
                                   << (r.Focus() == r.next->Widget() ? " (the next row's field)" : "");
}

INSTANTIATE_TEST_SUITE_P(Rows, DisabledFocus, ::testing::ValuesIn(kFocusRows),
                         [](const ::testing::TestParamInfo<FocusRow>& info) {
                             std::string name = info.param.rule;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// A typed field is remembered per window: typing in another window leaves
// this one's field the one the focus goes back to.
TEST(DisabledFocusWindows, TypingInAnotherWindowKeepsThisWindowsField)
{
    Row first, second;
    Row::TypeIn(first.field, "1");
    Row::TypeIn(second.next, "2");
    first.apply->SetFocus();
    first.apply->SetEnabled(false);
    EXPECT_EQ(first.Focus(), first.field->Widget());
}

// Typing stops at the limit; a text set by code or chosen from the list is
// shown whole, and the limit holds across a change of style.
TEST(ComboBoxMaxLength, TypingStopsAtTheLimitTextsFromCodeAndTheListStayWhole)
{
    TForm form(nullptr);
    auto* rate = new TComboBox(&form);
    rate->SetParent(&form);
    rate->SetStyle(csDropDown);
    for (const char* r : {"44100", "192000"})
        rate->Items()->Add(r);
    rate->SetMaxLength(5);
    form.Show();
    auto* combo = static_cast<QComboBox*>(rate->Widget());
    auto typeSix = [&] {
        rate->SetText("");
        rate->SetFocus();
        for (char c : std::string("123456"))
            Type(combo, Qt::Key_0 + (c - '0'), QString(QChar(c)));
    };
    typeSix();
    EXPECT_EQ(rate->Text(), "12345");
    rate->SetText("192000");
    EXPECT_EQ(rate->Text(), "192000");
    combo->setCurrentIndex(0);
    combo->setCurrentIndex(1);  // as a choice in the open list sets it
    EXPECT_EQ(rate->Text(), "192000");
    rate->SetStyle(csDropDownList);
    rate->SetStyle(csDropDown);
    typeSix();
    EXPECT_EQ(rate->Text(), "12345");
    rate->SetMaxLength(0);
    typeSix();
    EXPECT_EQ(rate->Text(), "123456");
}
