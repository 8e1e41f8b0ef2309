// The detached scope and spectrum windows' layouts: controls with their
// captions and defaults, geometry, and event bindings made after the
// defaults.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "forms/LayoutChecks.h"
#include "forms/WScopeLayout.h"
#include "forms/WSpectrumLayout.h"

namespace {

// Overrides one handler so that it only notes its own name. The # operator turns the macro
// argument into the string, so the recorded text cannot differ from the method's name, and
// override makes the build fail if the layout class has no virtual handler of that name and
// signature.
#define RECORD(handler) \
    void handler(TObject*) override { calls.push_back(#handler); }
// The same for the up-down handlers. The button argument is dropped, so a test learns that the
// handler ran but not in which direction.
#define RECORD_UD(handler) \
    void handler(TObject*, TUDBtnType) override { calls.push_back(#handler); }
// The same for mouse moves; shift state and position are not recorded.
#define RECORD_MOVE(handler) \
    void handler(TObject*, TShiftState, int, int) override { calls.push_back(#handler); }

// Stands in for the real scope window: the layout class builds and binds the controls, and these
// overrides replace the handlers' work with a note in calls. The handlers are protected, so a test
// reaches them by acting on a control or by firing its event.
class RecordingScope : public TWScopeLayout {
public:
    explicit RecordingScope(TComponent* owner) : TWScopeLayout(owner) {}
    // Handler names in the order they were called. Nothing here empties the list, so a test that
    // looks at one action has to clear it first.
    std::vector<std::string> calls;

protected:
    RECORD(FormCreate)
    RECORD(FormShow)
    RECORD(FormResize)
    RECORD(Button1Click)
    RECORD(Button2Click)
    RECORD(CheckBox1Click)
    RECORD(CheckBox2Click)
    RECORD(TrackBar4Change)
    RECORD(Panel1Resize)
    RECORD(StayOnTop1Click)
    RECORD(akeScopescreenshot1Click)
    RECORD_UD(UpDown1Click)
    RECORD_UD(UpDown2Click)
    RECORD_UD(UpDown3Click)
    RECORD_UD(UpDown4Click)
    RECORD_MOVE(Panel1MouseMove)
    void FormClose(TObject*, TCloseAction&) override { calls.push_back("FormClose"); }
};

// The spectrum window's counterpart of RecordingScope, with its own calls list, so that actions on
// one window are not mistaken for actions on the other.
class RecordingSpectrum : public TWSpectrumLayout {
public:
    explicit RecordingSpectrum(TComponent* owner) : TWSpectrumLayout(owner) {}
    std::vector<std::string> calls;

protected:
    RECORD(FormCreate)
    RECORD(FormShow)
    RECORD(FormResize)
    RECORD(SpeedButton1Click)
    RECORD(SpeedButton2Click)
    RECORD(SpeedButton3Click)
    RECORD(Button1Click)
    RECORD(CheckBox1Click)
    RECORD(CheckBox2Click)
    RECORD(CheckBox3Click)
    RECORD(TrackBar15Change)
    RECORD(Panel7Resize)
    RECORD(akeSpectrunscreenshot1Click)
    RECORD(AutoscaleSpectrum1Click)
    RECORD_UD(UpDown1Click)
    RECORD_UD(UpDown2Click)
    RECORD_MOVE(Panel2MouseMove)
    RECORD_MOVE(Panel5MouseMove)
};

#undef RECORD
#undef RECORD_UD
#undef RECORD_MOVE

// Looks a component up by its name at run time. A missing name and a component of another class
// both end as a null result of the cast, which is reported as a non-fatal failure and returned, so
// callers must test the pointer before using it.
template <class T>
T* Find(TComponent* form, const std::string& name)
{
    auto* c = dynamic_cast<T*>(form->FindComponent(name));
    EXPECT_NE(c, nullptr) << name << " missing or of another kind";
    return c;
}

// Joins the top-level captions with "|" and puts no bar before the first, so that one string
// comparison covers the number of items, their order and their texts. An empty menu gives an empty
// string.
std::string MenuCaptions(TPopupMenu* menu)
{
    std::string all;
    for (int i = 0; i < menu->Items()->Count(); ++i)
        all += (i ? "|" : "") + menu->Items()->Items(i)->Caption();
    return all;
}

// The "Monte Carlo" label lies under the input list on purpose: hiding the
// list uncovers it.
const std::set<std::pair<std::string, std::string>> StackedOnPurpose = {{"Input", "Label1"}};

// Shows the window and reports each geometry fault as a failure of its own, without stopping at
// the first. The window is left shown, which matters to callers that resize it and call this
// again.
void ExpectClean(TForm* form)
{
    form->Show();
    // Showing a window can leave resize and layout events in Qt's queue. They are handled here so
    // that the checks read settled positions.
    QCoreApplication::processEvents();
    for (const std::string& fault : layout_checks::OutsideParent(form))
        ADD_FAILURE() << fault;
    for (const std::string& fault : layout_checks::Overlaps(form, StackedOnPurpose))
        ADD_FAILURE() << fault;
}

// The tests create windows with a plain new and hand them this owner, which deletes them when the
// fixture goes away after each test.
class DetachedLayoutTest : public ::testing::Test {
protected:
    std::unique_ptr<TComponent> owner = std::make_unique<TComponent>(nullptr);
};

TEST_F(DetachedLayoutTest, ScopeWindowControls)
{
    auto* w = new RecordingScope(owner.get());
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(w->calls.empty()) << "construction ran " << w->calls.front();
    EXPECT_EQ(w->Caption(), "Oscilloscope");
    EXPECT_EQ(w->FormStyle(), fsStayOnTop);
    EXPECT_EQ(MenuCaptions(w->PopupMenu1), "Stay On Top|Optimal Ratio (1:1)|Close|On|Take Scope screen shot|Help");
    EXPECT_TRUE(w->StayOnTop1->Checked());
    EXPECT_FALSE(w->On1->Checked());
    EXPECT_EQ(w->Panel1->PopupMenu(), w->PopupMenu1);
    EXPECT_EQ(w->Panel1->Cursor(), crCross);

    const std::pair<const char*, const char*> captions[] = {
        {"Button1", "Settings"}, {"Button2", "Capture Scope"}, {"CheckBox2", "D/A"}, {"CheckBox1", "D/A"},
        {"Label4", "T/div"},     {"Label5", "T/div"},          {"Label8", "Zoom"},   {"Label9", "Zoom"},
        {"Label6", "mS/div"},    {"Label7", "mS/div"},         {"Label1", "Monte Carlo"}};
    // The table mixes buttons, check boxes and labels, so they are looked up as TControl, the base
    // they share. A missing one is reported by Find and skipped, and the remaining rows still run.
    for (const auto& [name, caption] : captions)
        if (auto* c = Find<TControl>(w, name)) {
            EXPECT_EQ(c->Caption(), caption) << name;
        }
    EXPECT_TRUE(w->Label1->FontBold());
    EXPECT_EQ(w->Label6->FontColor(), clLime);
    EXPECT_EQ(w->Label7->FontColor(), clRed);

    struct UpDownRow {
        const char* name;
        const char* hint;
        int min, max, position;
    };
    // The zoom pairs start at their minimum of 1, while the time division pairs start at 1 inside
    // a range of -200 to 200, not at its middle.
    const UpDownRow updowns[] = {{"UpDown3", "Time division Left", -200, 200, 1},
                                 {"UpDown4", "Time division Right", -200, 200, 1},
                                 {"UpDown2", "ZOOM x1..256", 1, 256, 1},
                                 {"UpDown1", "ZOOM x1..256", 1, 256, 1}};
    for (const UpDownRow& r : updowns)
        if (auto* u = Find<TUpDown>(w, r.name)) {
            EXPECT_EQ(u->Hint(), r.hint) << r.name;
            EXPECT_EQ(u->Min(), r.min) << r.name;
            EXPECT_EQ(u->Max(), r.max) << r.name;
            EXPECT_EQ(u->Position(), r.position) << r.name;
        }

    // Channel A's group holds A's controls, B's group B's; A's ruler is right
    // of the picture and B's left of it.
    EXPECT_EQ(w->CheckBox2->Parent(), w->Panel4);
    EXPECT_EQ(w->UpDown3->Parent(), w->Panel4);
    EXPECT_EQ(w->CheckBox1->Parent(), w->Panel5);
    EXPECT_EQ(w->UpDown4->Parent(), w->Panel5);
    EXPECT_EQ(w->PaintBox1->Parent(), w->PanelRight);
    EXPECT_EQ(w->ProgressBar1->Parent(), w->PanelRight);
    EXPECT_EQ(w->PaintBox2->Parent(), w->PanelLeft);
    EXPECT_EQ(w->ProgressBar2->Parent(), w->PanelLeft);
    EXPECT_EQ(w->PaintBox3->Parent(), w->PanelBottomMainScope);
    EXPECT_FALSE(w->PanelBottomMainScope->Visible());
    EXPECT_LT(w->PanelLeft->Left(), w->Panel6->Left());
    EXPECT_GT(w->PanelRight->Left(), w->Panel6->Left());
    EXPECT_EQ(w->Label6->Left(), 10);
    EXPECT_EQ(w->Label7->Left(), 10);
    // The three members have different pointer types, and a braced list in a range-for needs a
    // single one, hence the casts to TControl.
    for (TControl* c : {static_cast<TControl*>(w->Label40), static_cast<TControl*>(w->TrackBar4),
                        static_cast<TControl*>(w->Label56)})
        EXPECT_EQ(c->Parent(), w->Panel2) << c->Name();
    EXPECT_EQ(w->Panel2->Parent(), w->PanelScope);

    // Comes last because it shows the window and runs events, while everything above is read from
    // the window as constructed.
    ExpectClean(w);
}

// The scope window's tool strip is one row in a window as wide as its
// design; in a narrower one its groups (the two buttons, the input list with
// its label, each channel's group) wrap into further rows of 32 px, so that
// nothing of the strip is cut off or covered. 460 px is what the window's
// first size leaves inside a window manager's frame.
TEST_F(DetachedLayoutTest, ScopeToolStripWrapsInANarrowWindow)
{
    auto* w = new RecordingScope(owner.get());
    struct Row {
        int clientWidth, stripHeight;
        int inputLeft, inputTop, channelALeft, channelATop, channelBLeft, channelBTop;
    };
    // At 680 px all groups share one row. At 460 px channel A moves to the second row, at top 34 =
    // 32 + 2, and B follows it 194 px further right, the same step as 288 to 482. At 330 px B no
    // longer fits beside A and starts a third row at 66 = 64 + 2. The last row repeats the first
    // to show that the strip folds back to one row when the window widens again.
    const Row rows[] = {{680, 32, 164, 5, 288, 2, 482, 2},
                        {460, 64, 164, 5, 4, 34, 198, 34},
                        {330, 96, 164, 5, 4, 34, 4, 66},
                        {680, 32, 164, 5, 288, 2, 482, 2}};
    for (const Row& r : rows) {
        SCOPED_TRACE("client width " + std::to_string(r.clientWidth));
        w->SetClientWidth(r.clientWidth);
        // Must run before the positions are read, since it lets pending layout events finish. From
        // the second row of the table on, the window is already shown, so the new width is applied
        // to a visible window.
        ExpectClean(w);
        EXPECT_EQ(w->Panel3->Width(), r.clientWidth);
        EXPECT_EQ(w->Panel3->Height(), r.stripHeight);
        EXPECT_EQ(w->Input->Left(), r.inputLeft);
        EXPECT_EQ(w->Input->Top(), r.inputTop);
        EXPECT_EQ(w->Label1->Left(), r.inputLeft);
        // The label sits 3 px below the list's top edge and has to move along with the list when
        // the strip wraps.
        EXPECT_EQ(w->Label1->Top(), r.inputTop + 3);
        EXPECT_EQ(w->Panel4->Left(), r.channelALeft);
        EXPECT_EQ(w->Panel4->Top(), r.channelATop);
        EXPECT_EQ(w->Panel5->Left(), r.channelBLeft);
        EXPECT_EQ(w->Panel5->Top(), r.channelBTop);
        // The picture's area starts under the strip.
        EXPECT_EQ(w->PanelScope->Top(), r.stripHeight);
    }
}

TEST_F(DetachedLayoutTest, SpectrumWindowControls)
{
    auto* w = new RecordingSpectrum(owner.get());
    EXPECT_TRUE(w->calls.empty()) << "construction ran " << w->calls.front();
    EXPECT_EQ(w->Caption(), "Amplitude Spectrum");
    EXPECT_EQ(w->FormStyle(), fsStayOnTop);
    EXPECT_EQ(MenuCaptions(w->PopupMenu1),
              "Stay On Top|Close|On|Take Spectrum screen shot|Help|Auto-scale Spectrum");
    EXPECT_TRUE(w->StayOnTop1->Checked());
    EXPECT_EQ(w->Panel2->PopupMenu(), w->PopupMenu1);
    EXPECT_EQ(w->Panel2->Cursor(), crCross);
    EXPECT_EQ(w->PaintBox1->Cursor(), crHandPoint);

    struct Row {
        const char* name;
        const char* caption;
        const char* hint;
    };
    // An empty hint is an expectation too: those controls must have none.
    const Row rows[] = {{"SpeedButton1", "S", "Spectrum Autoscale"},
                        {"SpeedButton2", "U", "Previous value"},
                        {"SpeedButton3", "Settings", ""},
                        {"Label4", "Avg=", ""},
                        {"CheckBox2", "LogY", ""},
                        {"CheckBox1", "LogX", ""},
                        {"CheckBox3", "Lines", ""},
                        {"GroupBox1", "Zoom", ""},
                        {"GroupBox2", "Start", ""},
                        {"Label1", "Monte Carlo", ""}};
    for (const Row& r : rows)
        if (auto* c = Find<TControl>(w, r.name)) {
            EXPECT_EQ(c->Caption(), r.caption) << r.name;
            EXPECT_EQ(c->Hint(), r.hint) << r.name;
        }
    EXPECT_FALSE(w->CheckBox2->Checked());
    EXPECT_TRUE(w->CheckBox1->Checked());
    EXPECT_FALSE(w->CheckBox3->Checked());
    // Fatal on purpose, because the next lines read items 0 and 15, and the last index exists only
    // if there are 16 items.
    ASSERT_EQ(w->ComboBox1->Items()->Count(), 16);
    EXPECT_EQ((*w->ComboBox1->Items())[0], "1");
    EXPECT_EQ((*w->ComboBox1->Items())[15], "200");
    EXPECT_EQ(w->ComboBox1->ItemIndex(), 0);
    EXPECT_EQ(w->UpDown1->Parent(), w->GroupBox1);
    EXPECT_EQ(w->Label2->Parent(), w->GroupBox1);
    EXPECT_EQ(w->UpDown2->Parent(), w->GroupBox2);
    EXPECT_EQ(w->Label3->Parent(), w->GroupBox2);
    // Compared with the live position instead of a fixed number, so a changed default passes only
    // if the label changes with it.
    EXPECT_EQ(w->Label2->Caption(), std::to_string(w->UpDown1->Position()));
    EXPECT_EQ(w->Label3->Caption(), std::to_string(w->UpDown2->Position()));

    // The picture inside Panel7, the level scale right of it, the frequency
    // axis over the (hidden) scroll strip at the bottom.
    EXPECT_EQ(w->Panel2->Parent(), w->Panel7);
    EXPECT_EQ(w->Panel7->Parent(), w->Panel9);
    EXPECT_EQ(w->PaintBox1->Parent(), w->Panel9);
    // The scale may touch the picture's right edge or leave a gap, but must not start inside it.
    EXPECT_GE(w->PaintBox1->Left(), w->Panel7->Left() + w->Panel7->Width());
    EXPECT_EQ(w->PaintBox2->Parent(), w->Panel6);
    EXPECT_EQ(w->TrackBar15->Parent(), w->Panel1);
    EXPECT_FALSE(w->Panel1->Visible());
    EXPECT_EQ(w->Panel5->Height(), w->Panel6->Height());
    EXPECT_FALSE(w->Label54->Visible());

    ExpectClean(w);
}

// Runs each action on its control and expects the bound handler to be the first one called. Only
// the first is compared, because one action may set off further handlers. The names do not always
// match: mouse moves over PaintBox1 arrive at Panel5MouseMove.
TEST_F(DetachedLayoutTest, ControlsReachTheirHandlers)
{
    auto* scope = new RecordingScope(owner.get());
    auto* spectrum = new RecordingSpectrum(owner.get());
    // Both windows share one table, so each row also says whose list to read. The actions capture
    // the two local window pointers by reference and must therefore run before this function
    // returns.
    struct Row {
        std::function<void()> act;
        std::vector<std::string>* calls;
        const char* handler;
    };
    // Change events need a real change, so the spectrum's check boxes are set to the opposite of
    // their defaults: CheckBox1 starts checked and is cleared, CheckBox2 and CheckBox3 start clear
    // and are checked. Resizes likewise take 5 px off the current size.
    const Row rows[] = {
        {[&] { scope->Button1->Click(); }, &scope->calls, "Button1Click"},
        {[&] { scope->Button2->Click(); }, &scope->calls, "Button2Click"},
        {[&] { scope->CheckBox1->SetChecked(true); }, &scope->calls, "CheckBox1Click"},
        {[&] { scope->CheckBox2->SetChecked(true); }, &scope->calls, "CheckBox2Click"},
        {[&] { scope->UpDown1->Step(btNext); }, &scope->calls, "UpDown1Click"},
        {[&] { scope->UpDown2->Step(btNext); }, &scope->calls, "UpDown2Click"},
        {[&] { scope->UpDown3->Step(btPrev); }, &scope->calls, "UpDown3Click"},
        {[&] { scope->UpDown4->Step(btPrev); }, &scope->calls, "UpDown4Click"},
        {[&] { scope->TrackBar4->SetPosition(7); }, &scope->calls, "TrackBar4Change"},
        {[&] { scope->StayOnTop1->Click(); }, &scope->calls, "StayOnTop1Click"},
        {[&] { scope->akeScopescreenshot1->Click(); }, &scope->calls, "akeScopescreenshot1Click"},
        {[&] { scope->Panel1->OnMouseMove(scope->Panel1, TShiftState(), 1, 1); }, &scope->calls, "Panel1MouseMove"},
        {[&] { scope->Panel1->SetHeight(scope->Panel1->Height() - 5); }, &scope->calls, "Panel1Resize"},
        {[&] {
             // The handler takes the close action by reference, so a variable is needed. Firing
             // the event directly runs the handler without closing the window for the rows that
             // follow.
             TCloseAction a = caHide;
             scope->OnClose(scope, a);
         },
         &scope->calls, "FormClose"},
        {[&] { spectrum->SpeedButton1->Click(); }, &spectrum->calls, "SpeedButton1Click"},
        {[&] { spectrum->SpeedButton2->Click(); }, &spectrum->calls, "SpeedButton2Click"},
        {[&] { spectrum->SpeedButton3->Click(); }, &spectrum->calls, "SpeedButton3Click"},
        {[&] { spectrum->Button1->Click(); }, &spectrum->calls, "Button1Click"},
        {[&] { spectrum->CheckBox1->SetChecked(false); }, &spectrum->calls, "CheckBox1Click"},
        {[&] { spectrum->CheckBox2->SetChecked(true); }, &spectrum->calls, "CheckBox2Click"},
        {[&] { spectrum->CheckBox3->SetChecked(true); }, &spectrum->calls, "CheckBox3Click"},
        {[&] { spectrum->UpDown1->Step(btNext); }, &spectrum->calls, "UpDown1Click"},
        {[&] { spectrum->UpDown2->Step(btNext); }, &spectrum->calls, "UpDown2Click"},
        {[&] { spectrum->TrackBar15->SetPosition(3); }, &spectrum->calls, "TrackBar15Change"},
        {[&] { spectrum->akeSpectrunscreenshot1->Click(); }, &spectrum->calls, "akeSpectrunscreenshot1Click"},
        {[&] { spectrum->AutoscaleSpectrum1->Click(); }, &spectrum->calls, "AutoscaleSpectrum1Click"},
        {[&] { spectrum->Panel2->OnMouseMove(spectrum->Panel2, TShiftState(), 1, 1); }, &spectrum->calls,
         "Panel2MouseMove"},
        {[&] { spectrum->PaintBox1->OnMouseMove(spectrum->PaintBox1, TShiftState(), 1, 1); }, &spectrum->calls,
         "Panel5MouseMove"},
        {[&] { spectrum->Panel7->SetWidth(spectrum->Panel7->Width() - 5); }, &spectrum->calls, "Panel7Resize"},
    };
    for (const Row& r : rows) {
        // Cleared right before the action, so that a call left over from the previous row cannot
        // pass for this one.
        r.calls->clear();
        r.act();
        // Fatal, since front() below needs at least one entry.
        ASSERT_FALSE(r.calls->empty()) << r.handler << " not reached";
        EXPECT_EQ(r.calls->front(), r.handler);
    }
}

}  // namespace
