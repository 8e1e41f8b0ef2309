// A value refused on a click of "Apply" is corrected where it was typed:
// the person types a value, clicks the row's "Apply", answers the refusal
// with Return, then selects all, types a good value and presses Return,
// without a click between. The program disables the clicked "Apply", and the
// toolkit handed the focus to the next field of the window: the corrected
// value went into the next row, unseen. The value lands in its own row and
// no other value changed. Also: the generator's sampling-rate box keeps five
// of six characters typed into it.
// Everything is done as a person does it, under a window manager: clicks on
// tabs, fields and buttons, keys through the X server.
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <xcb/xcb.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "generator/GenData.h"
#include "generator/GenFun.h"
#include "gui/WmFixture.h"
#include "gui/PersonInput.h"
#include "gui/WindowFrame.h"
#include "settings/ConfigRecords.h"
#include "settings/Settings.h"
#include "win/Dialogs.h"

namespace {

using person::Until;

// Answers every message box with Return, pressed once the box has the focus
// as the window manager says, so that the key reaches it and not the window
// behind. The key goes out while the box's own loop goes on, as a person's
// key does.
class ReturnOnBoxes {
public:
    ReturnOnBoxes() : previous_(SetDialogResponder(InteractiveDialogResponder()))
    {
        poll_.setInterval(20);
        QObject::connect(&poll_, &QTimer::timeout, [this] { Serve(); });
        poll_.start();
    }
    ~ReturnOnBoxes()
    {
        poll_.stop();
        SetDialogResponder(previous_);
        if (key_ && key_->state() != QProcess::NotRunning)
            key_->waitForFinished(60000);
    }
    ReturnOnBoxes(const ReturnOnBoxes&) = delete;
    ReturnOnBoxes& operator=(const ReturnOnBoxes&) = delete;

    std::vector<std::string> texts;  // the boxes answered, in order
    // What the person does as the first box leaves the screen, from inside
    // the program's handling of the answer (which waits meanwhile).
    std::function<void(WId box)> asTheBoxGoes;

private:
    // Runs a step once, as the box it watches is hidden.
    class OnHide : public QObject {
    public:
        std::function<void()> step;

    protected:
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Hide && step) {
                const std::function<void()> once = std::move(step);
                step = nullptr;
                once();
            }
            return false;
        }
    };

    void Serve()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box == answered_ || !box->isVisible() || window_frame::Active() != box->winId())
            return;
        if (answered_ == nullptr && asTheBoxGoes) {
            onHide_.step = [this, id = box->winId()] { asTheBoxGoes(id); };
            box->installEventFilter(&onHide_);
        }
        answered_ = box;
        texts.push_back(box->text().toStdString());
        key_ = std::make_unique<QProcess>();
        key_->start("xdotool", {"key", "Return"});
    }

    OnHide onHide_;
    std::shared_ptr<DialogResponder> previous_;
    QTimer poll_;
    QPointer<QMessageBox> answered_;
    std::unique_ptr<QProcess> key_;
};

// One window's row: a field typed in, its "Apply", a value the program
// refuses and the one the person types next; the values of the program's
// state the row's fields stand for, with the one the field sets.
struct Row {
    const char* name;
    std::function<TForm*()> open;
    std::function<TEdit*()> field;
    std::function<TButton*()> apply;
    const char* refused;
    const char* accepted;
    std::function<std::vector<double>()> values;  // every value of the page
    int own;                                      // the index of the field's
    double expected;
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

}  // namespace

class RefusedApply : public WmFixture {
public:
    using GuiFixture::ServeUntil;
    using GuiFixture::Settle;

    // Keys typed over what the field holds, once it has the focus.
    static void TypeOver(TControl* field, const char* text)
    {
        QWidget* w = field->Widget();
        EXPECT_TRUE(Until([w] { return w->hasFocus(); }, 60)) << field->Name() << " took no focus";
        person::Key("ctrl+a");
        person::Xdo({"type", "--delay", "20", text});
        Settle();
    }

protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        ShowMainWindow();
        ASSERT_TRUE(ServeUntil([] { return window_frame::Placed(Window()); }, 120));
        Settle();
    }
};

class RefusedApplyRows : public RefusedApply, public ::testing::WithParamInterface<Row> {};

namespace {

using T = RefusedApply;

const Row kRows[] = {
    {.name = "settings_zrlc_uncertainty",
     .open = [] { return T::OpenBy(Form1->Button21, &Setting); },
     .field = [] { return Setting->Edit31; },  // Position 1, "Uncert. %"
     .apply = [] { return Setting->Button46; },
     .refused = "999",
     .accepted = "7",
     .values =
         [] {
             std::vector<double> v;
             for (int i = 0; i < 6; ++i)
                 v.insert(v.end(), {double(ZrlcData.p[i]), double(ZrlcData.pu[i])});
             return v;
         },
     .own = 1,
     .expected = 7},
    {.name = "generator_sweep_from",
     .open = [] { return T::OpenBy(Form1->CheckBox9, &GenFun); },
     .field = [] { return GenFun->FromFreq; },
     .apply = [] { return GenFun->Button29; },
     .refused = "30000",
     .accepted = "500",
     .values =
         [] {
             const TGENDATA& d = DatiGeneratore;
             return std::vector<double>{double(d.FromFreq), double(d.ToFreq), double(d.TimeToSweep)};
         },
     .own = 0,
     .expected = 500},
    // Pages whose "Apply" stays enabled after a refusal (the value is still
    // to apply), so it kept the focus the click gave it.
    {.name = "generator_pulse_width",
     .open = [] { return T::OpenBy(Form1->CheckBox9, &GenFun); },
     .field = [] { return GenFun->PulseWidth; },
     .apply = [] { return GenFun->ApplyPulse; },
     .refused = "0",
     .accepted = "250",
     .values =
         [] {
             const TGENDATA& d = DatiGeneratore;
             return std::vector<double>{double(d.PulseWidth), double(d.PulseRepetition), double(d.PulseNumber)};
         },
     .own = 0,
     .expected = 250},
    {.name = "generator_noise_mean",
     .open = [] { return T::OpenBy(Form1->CheckBox9, &GenFun); },
     .field = [] { return GenFun->Edit3; },  // "Mean", percent of the full scale
     .apply = [] { return GenFun->Button14; },
     .refused = "80",
     .accepted = "5",
     .values =
         [] {
             // In percent of the full scale, as typed (to a millionth).
             const double scale = (GenFun->GetFullScale() + 1.0) / 100;
             const TGENDATA& d = DatiGeneratore;
             return std::vector<double>{std::round(double(d.Mean) / scale * 1e6) / 1e6,
                                        std::round(double(d.StdDev) / scale * 1e6) / 1e6};
         },
     .own = 0,
     .expected = 5},
};

}  // namespace

// The row's field shows the value typed last, which its page took, and no
// other value of the page changed from `before`; only the refusal raised a box.
void ExpectTakenInItsRowAlone(const Row& row, std::vector<double> before, const ReturnOnBoxes& boxes)
{
    EXPECT_EQ(row.field()->Text(), row.accepted);
    before[size_t(row.own)] = row.expected;
    EXPECT_EQ(row.values(), before) << "every value of the page but the field's as it was, the field's "
                                    << row.expected;
    EXPECT_EQ(boxes.texts.size(), 1u) << "the value taken raised \"" << boxes.texts.back() << "\"";
}

TEST_P(RefusedApplyRows, TheCorrectedValueLandsInItsOwnRow)
{
    const Row& row = GetParam();
    TForm* window = row.open();
    ASSERT_NE(Shown(window), nullptr) << "the window did not open";
    QWidget* source = Shown(window);
    TEdit* field = row.field();
    const std::vector<double> before = row.values();

    ReturnOnBoxes boxes;
    Click(field);
    TypeOver(field, row.refused);
    Click(row.apply());
    ASSERT_TRUE(Until([&boxes] { return !boxes.texts.empty() && !QApplication::activeModalWidget(); }, 120))
        << "no box came";
    ASSERT_TRUE(Until([source] { return source->isActiveWindow(); }, 60)) << "the focus did not come back";
    Settle();

    // The person corrects the value at once, with no click.
    QWidget* focus = QApplication::focusWidget();
    TControl* focused = TControl::FromWidget(focus);
    EXPECT_EQ(focus, field->Widget()) << "the keys go to " << (focused ? focused->Name() : std::string("no control"));
    person::Key("ctrl+a");
    person::Xdo({"type", "--delay", "20", row.accepted});
    EXPECT_TRUE(person::ReturnReaches(source)) << "the Return that enters the value taken";
    Settle();
    person::Shot((std::string("refused-apply-") + row.name).c_str());

    ExpectTakenInItsRowAlone(row, before, boxes);
}

INSTANTIATE_TEST_SUITE_P(Rows, RefusedApplyRows, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// The person types on at once after the Return that answers the refusal:
// the box has left the screen, and the program lags behind (it reads
// nothing), before it has asked for the focus back. A window manager gives
// the focus of a window taken away to the window focused before it
// (Openbox passes tool windows over): there the keys were lost (the main
// window), or went into another window's field (the counter's, had it been
// worked in just before). They land in the row's field.
TEST_P(RefusedApplyRows, KeysTypedAsTheBoxLeavesTheScreenLandInItsOwnRow)
{
    const Row& row = GetParam();
    TForm* window = row.open();
    ASSERT_NE(Shown(window), nullptr) << "the window did not open";
    TEdit* field = row.field();
    const std::vector<double> before = row.values();

    ReturnOnBoxes boxes;
    WId focusWhenTyped = 0;
    boxes.asTheBoxGoes = [&row, &focusWhenTyped](WId box) {
        // Once the X server has the box's going, and someone (the window
        // manager or the program) has put the focus on a window.
        if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>())
            xcb_flush(x11->connection());
        Until([box, &focusWhenTyped] {
            focusWhenTyped = window_frame::InputFocus();
            return focusWhenTyped != box && focusWhenTyped > XCB_INPUT_FOCUS_POINTER_ROOT;
        }, 60);
        person::XdoStalled({"key", "--delay", "20", "ctrl+a"});
        person::XdoStalled({"type", "--delay", "20", row.accepted});
        person::XdoStalled({"key", "Return"});
    };
    Click(field);
    TypeOver(field, row.refused);
    Click(row.apply());
    ASSERT_TRUE(Until([&boxes] { return !boxes.texts.empty() && !QApplication::activeModalWidget(); }, 120))
        << "no box came";
    EXPECT_TRUE(Until([&row] { return row.values()[size_t(row.own)] == row.expected; }, 60))
        << "the field shows \"" << field->Text() << "\"; the keys were typed with the focus on "
        << TitleOf(focusWhenTyped);
    Settle();
    person::Shot((std::string("refused-apply-typed-on-") + row.name).c_str());

    ExpectTakenInItsRowAlone(row, before, boxes);
}

// Six characters typed into the generator's sampling-rate box leave five.
TEST_F(RefusedApply, TheSamplingRateBoxTakesFiveCharacters)
{
    ASSERT_NE(OpenBy(Form1->CheckBox9, &GenFun), nullptr);
    Click(GenFun->FreqCamp);
    TypeOver(GenFun->FreqCamp, "480000");
    EXPECT_TRUE(Until([] { return GenFun->FreqCamp->Text().size() >= 5; }, 60));
    Settle();
    person::Shot("refused-apply-rate");
    EXPECT_EQ(GenFun->FreqCamp->Text(), "48000");
    EXPECT_EQ(DatiGeneratore.FreqCampGen, 48000);
}
