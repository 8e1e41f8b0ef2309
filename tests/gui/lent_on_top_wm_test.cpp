// Under a window manager, what one window does for another while it shows
// ends with it, and a window a command hid comes back as it was:
// - The media player opened from the settings window (which stays on top)
//   stays on top while the settings window shows, or it opened wholly under
//   it; once the settings window closes, the player stays on top only by its
//   own "Stay on top" box. It kept _NET_WM_STATE_ABOVE, over the main window
//   and every other program's windows.
// - While the settings window is minimised it lends nothing: the player and
//   the voltmeter opened from it lay over every other program's windows.
//   Restored, it lends again, and they come back in front of it.
// - The generator hides while its function editor ("Visual tool") stands,
//   and shows again once the editor is closed: it comes back in front, with
//   the focus, where it was. The focus went to the main window, the
//   generator's title grey and the person's keys elsewhere. Return and
//   Escape close the editor as its "OK" and "Cancel" do.
// - The generator's own "Stay on top", left unticked, reads so after a
//   restart and the window is a plain one (it stayed on top of every
//   window).
// - "Open Config" in the settings window lays the main window out again for
//   the file: the focus stays in the settings window. It went to the main
//   window, which stayed on top of other programs while the settings showed.
// Everything is reached as a person reaches it: clicks on buttons, tabs and
// the window manager's close buttons, keys through the X server. What is
// above, active and where is read from the X server and the window manager.
#include <xcb/xcb.h>

#include <QPointer>
#include <QProcess>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "generator/CustomDef.h"
#include "generator/GenFun.h"
#include "gui/WmFixture.h"
#include "gui/PersonInput.h"
#include "gui/WindowFrame.h"
#include "instruments/Volt.h"
#include "mainwindow/MediaPlayer.h"
#include "settings/ConfigFile.h"
#include "settings/Settings.h"
#include "vcl/IniFiles.h"

namespace {

using person::Until;

// Whether the window manager keeps the window above the others: its
// _NET_WM_STATE holds _NET_WM_STATE_ABOVE.
bool MarkedAbove(WId id)
{
    static xcb_connection_t* const c = xcb_connect(nullptr, nullptr);
    auto atom = [](const char* name) {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr), &std::free);
        return reply ? reply->atom : xcb_atom_t(0);
    };
    static const xcb_atom_t state = atom("_NET_WM_STATE");
    static const xcb_atom_t above = atom("_NET_WM_STATE_ABOVE");
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, xcb_window_t(id), state, XCB_ATOM_ATOM, 0, 64), nullptr),
        &std::free);
    if (!reply || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int n = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(atoms, atoms + n, above) != atoms + n;
}

// Where a window's frame lies; none until it is framed.
std::optional<QRect> FrameOf(const QWidget* w) { return window_frame::Outer(w->winId()); }

using person::ClickScreen;
using window_frame::CloseButtonOf;

}  // namespace

class LentOnTop : public WmFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        // The program makes its media player beside the main window at the
        // start.
        Application->CreateForm(MPLwin);
        ShowMainWindow();
        ASSERT_TRUE(ServeUntil([] { return window_frame::Placed(Window()); }, 120));
        Settle();
    }

    void TearDown() override
    {
        delete MPLwin;
        MPLwin = nullptr;
        GuiFixture::TearDown();
    }

    // Waits, as a guard against a fault, until the window has the focus as
    // the window manager says.
    static bool WaitActive(const QWidget* w)
    {
        const WId id = w->winId();
        return Until([id] { return window_frame::Active() == id; }, 120);
    }
};

namespace {

// How the person closes the settings window, and whether they ticked the
// player's own "Stay on top" before.
struct SettingsClose {
    const char* name;
    bool playerOwnOnTop;
    std::function<void(QWidget* settings)> close;
};

void PrintTo(const SettingsClose& row, std::ostream* out) { *out << row.name; }

// Whether the window manager stacks one window above another.
bool InFrontOf(WId upper, WId lower)
{
    const std::vector<WId> order = window_frame::Stacking();  // bottom first
    const auto at = [&order](WId w) { return std::find(order.begin(), order.end(), w); };
    return at(upper) != order.end() && at(lower) != order.end() && at(upper) > at(lower);
}

// The person brings the settings window forward by a click on the tab of
// the page in front (which changes nothing), on the part of it the player
// leaves uncovered, and closes it with Escape.
void EscapeOn(QWidget* settings)
{
    QTabWidget* tabs = nullptr;
    for (QWidget* w = Setting->Multimedia->Widget(); w && !tabs; w = w->parentWidget())
        tabs = qobject_cast<QTabWidget*>(w);
    ASSERT_NE(tabs, nullptr);
    QTabBar* bar = tabs->tabBar();
    const QRect tab = bar->tabRect(tabs->currentIndex());
    const QRect cover = FrameOf(Shown(MPLwin)).value_or(QRect());
    QPoint at = tab.center();
    for (int x = tab.left() + 3; x < tab.right() - 3 && cover.contains(bar->mapToGlobal(at)); ++x)
        at.setX(x);
    ASSERT_FALSE(cover.contains(bar->mapToGlobal(at))) << "the player covers the tab";
    person::ClickAt(bar, at);
    EXPECT_TRUE(Until([settings] { return window_frame::Active() == settings->winId(); }, 120))
        << "a click on its tab did not focus the settings window";
    person::Key("Escape");
}

const SettingsClose kSettingsCloses[] = {
    {"escape", false, EscapeOn},
    {"frame_close_button", false, [](QWidget* settings) { ClickScreen(CloseButtonOf(settings)); }},
    {"escape_player_on_top_of_its_own", true, EscapeOn},
};

}  // namespace

class LentOnTopEnds : public LentOnTop, public ::testing::WithParamInterface<SettingsClose> {};

TEST_P(LentOnTopEnds, WhenTheSettingsWindowThePlayerWasOpenedFromCloses)
{
    const SettingsClose& row = GetParam();
    QWidget* settings = Shown(OpenBy(Form1->Button21, &Setting));
    ASSERT_NE(settings, nullptr);
    QWidget* player = Shown(OpenBy(Setting->Multimedia, &MPLwin));
    ASSERT_NE(player, nullptr);
    const WId id = player->winId();
    ASSERT_TRUE(Until([id] { return MarkedAbove(id); }, 120))
        << "the player opened from the settings window is not kept above it";
    if (row.playerOwnOnTop) {
        Click(MPLwin->CheckBox1);
        ASSERT_TRUE(MPLwin->CheckBox1->Checked());
    }
    const std::optional<QRect> before = FrameOf(player);
    ASSERT_TRUE(before);

    row.close(settings);
    // The settings window hides with the focus, which goes back to the main
    // window it was opened from.
    ASSERT_TRUE(Until([] { return !Shown(Setting); }, 120)) << "the settings window did not close";
    EXPECT_TRUE(WaitActive(Window())) << "focus on " << window_frame::Active() << ", the player is " << id;
    Settle();
    EXPECT_EQ(MarkedAbove(id), row.playerOwnOnTop)
        << (row.playerOwnOnTop ? "the player's own \"Stay on top\" was lost"
                               : "the player stays on top with its own \"Stay on top\" unticked");
    EXPECT_EQ(FrameOf(player), before) << "the player moved";
    EXPECT_EQ(window_frame::Active(), Window()->winId()) << "the player took the focus";
    // It stood in front of the settings window, and so of the main window:
    // it stays there, though no longer over every other program's windows.
    EXPECT_TRUE(Until([id] { return InFrontOf(id, Window()->winId()); }, 120))
        << "the player went behind the main window";
}

INSTANTIATE_TEST_SUITE_P(Closes, LentOnTopEnds, ::testing::ValuesIn(kSettingsCloses),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// A window the person opens from the settings window by a box of its
// "Functions", its own "Stay on top" unticked (the voltmeter's is unticked
// first).
struct OpenedFromSettings {
    const char* name;
    TForm* (*open)();
};

void PrintTo(const OpenedFromSettings& row, std::ostream* out) { *out << row.name; }

const OpenedFromSettings kOpenedFromSettings[] = {
    {"media_player", [] { return static_cast<TForm*>(WmFixture::OpenBy(Setting->Multimedia, &MPLwin)); }},
    {"voltmeter", [] { return static_cast<TForm*>(WmFixture::OpenBy(Setting->CheckBox16, &VoltMeter)); }},
};

// The voltmeter stays on top by its own box at first: unticked, the next
// one opened keeps it so.
void UntickTheVoltmetersOwnStayOnTop()
{
    TVoltMeter* meter = WmFixture::OpenBy(Setting->CheckBox16, &VoltMeter);
    ASSERT_NE(meter, nullptr);
    if (meter->Sot->Checked())
        WmFixture::Click(meter->Sot);
    ASSERT_FALSE(meter->Sot->Checked());
    ClickScreen(CloseButtonOf(meter->Widget()));
    ASSERT_TRUE(Until([] { return VoltMeter == nullptr; }, 120)) << "the voltmeter did not close";
    WmFixture::Settle();
}

}  // namespace

class LentOnTopWhileMinimised : public LentOnTop, public ::testing::WithParamInterface<OpenedFromSettings> {};

TEST_P(LentOnTopWhileMinimised, HeldBackWhileTheSettingsWindowIsMinimisedAndLentAgainOnceRestored)
{
    const OpenedFromSettings& row = GetParam();
    QWidget* settings = Shown(OpenBy(Form1->Button21, &Setting));
    ASSERT_NE(settings, nullptr);
    ASSERT_NO_FATAL_FAILURE(UntickTheVoltmetersOwnStayOnTop());
    TForm* form = row.open();
    QWidget* opened = Shown(form);
    ASSERT_NE(opened, nullptr);
    const WId id = opened->winId();
    const WId settingsId = settings->winId();
    ASSERT_TRUE(Until([id] { return MarkedAbove(id); }, 120))
        << "the window opened from the settings window is not kept above it";

    // Minimised as a task bar asks (WM_CHANGE_STATE to the root).
    person::Xdo({"windowminimize", QString::number(settingsId)});
    ASSERT_TRUE(Until([settings] { return settings->isMinimized(); }, 120)) << "the settings window stays";
    Settle();
    EXPECT_TRUE(Until([id] { return !MarkedAbove(id); }, 120))
        << "it stays on top of every other program's windows while the settings window is minimised";
    EXPECT_TRUE(Shown(form)) << "it went with the settings window";

    // Restored as a task bar does (_NET_ACTIVE_WINDOW): the settings window
    // has the focus, and the window opened from it is in front of it again.
    person::Xdo({"windowactivate", QString::number(settingsId)});
    ASSERT_TRUE(Until([settings] { return !settings->isMinimized(); }, 120)) << "the settings window was not restored";
    EXPECT_TRUE(Until([id] { return MarkedAbove(id); }, 120)) << "the settings window, restored, lends nothing";
    EXPECT_TRUE(WaitActive(settings)) << "focus on " << window_frame::Active();
    EXPECT_TRUE(Until([id, settingsId] { return InFrontOf(id, settingsId); }, 120))
        << "it came back behind the settings window";
}

INSTANTIATE_TEST_SUITE_P(Windows, LentOnTopWhileMinimised, ::testing::ValuesIn(kOpenedFromSettings),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// How the person closes the function editor: its buttons, the window
// manager's close button, Return (its "OK" is the default button) and
// Escape (its "Cancel" is the cancel button), which after a change asks
// whether to close without applying it.
struct EditorClose {
    const char* name;
    std::function<void()> close;
    const char* asked = nullptr;  // the question the close asks, answered OK
};

void PrintTo(const EditorClose& row, std::ostream* out) { *out << row.name; }

void ClickButton(TControl* b) { person::ClickControl(b->Widget()); }

const char* const kNotApplied = " Waveform NOT applied, changes will be lost; Close anyway? ";

// A key that closes the editor: it answers inside the editor's own loop,
// which ends once this step is over. A key that does not close it fails
// the case, and "Cancel" closes it so that the case ends.
void CloseByKey(const char* key)
{
    person::Key(key);
    if (Until([] { return CustomDef->ModalResult() != mrNone; }, 60))
        return;
    ADD_FAILURE() << key << " left the function editor open";
    ScriptedDialogs().QueueButton(IDOK);
    CustomDef->Button2->Click();
}

const EditorClose kEditorCloses[] = {
    {"cancel", [] { ClickButton(CustomDef->Button2); }},
    {"ok", [] { ClickButton(CustomDef->Button1); }},
    {"frame_close_button", [] { ClickScreen(CloseButtonOf(CustomDef->Widget())); }},
    {"return", [] { CloseByKey("Return"); }},
    {"escape", [] { CloseByKey("Escape"); }},
    {"escape_after_a_change",
     [] {
         // "Enable 1" ticked: a change not applied yet, "Apply" enabled.
         ClickButton(CustomDef->Enable[0]);
         ASSERT_TRUE(Until([] { return CustomDef->Button3->Enabled(); }, 120)) << "the click on \"Enable 1\"";
         CloseByKey("Escape");
     },
     kNotApplied},
};

}  // namespace

class GeneratorBack : public LentOnTop, public ::testing::WithParamInterface<EditorClose> {};

TEST_P(GeneratorBack, InFrontWithTheFocusWhereItWasOnceTheFunctionEditorCloses)
{
    const EditorClose& row = GetParam();
    if (row.asked)
        ScriptedDialogs().QueueButton(IDOK);
    QWidget* generator = Shown(OpenBy(Form1->CheckBox9, &GenFun));
    ASSERT_NE(generator, nullptr);
    person::ShowPagesOf(GenFun->Button1->Widget());
    Settle();
    const WId id = generator->winId();
    ASSERT_TRUE(WaitActive(generator)) << "the generator did not take the focus as it opened";
    const std::optional<QRect> before = FrameOf(generator);
    ASSERT_TRUE(before);

    // The editor stands in a loop of its own, inside the click on "Visual
    // tool": the person closes it from there, once it is framed and has the
    // focus, as a person sees it.
    bool closed = false;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&watch, &closed, &row] {
        QWidget* editor = CustomDef ? Shown(CustomDef) : nullptr;
        if (!editor || !window_frame::Placed(editor) || window_frame::Active() != editor->winId())
            return;
        watch.stop();
        row.close();
        closed = true;
    });
    watch.start();
    Click(GenFun->Button1);
    ASSERT_TRUE(Until([&closed] { return closed && !CustomDef && Shown(GenFun); }, 120))
        << "the editor did not come, or did not close";
    watch.stop();
    const std::vector<RecordedDialog> boxes = ScriptedDialogs().Records();
    const auto asked = std::count_if(boxes.begin(), boxes.end(),
                                     [](const RecordedDialog& box) { return box.text == kNotApplied; });
    EXPECT_EQ(asked, row.asked ? 1 : 0) << "the question whether to close without applying the change";

    EXPECT_TRUE(WaitActive(generator)) << "the focus is on " << window_frame::Active() << ", the main window is "
                                       << Window()->winId() << ", the generator " << id;
    ASSERT_TRUE(Until([generator] { return window_frame::Placed(generator); }, 120));
    Settle();
    EXPECT_EQ(FrameOf(generator), before) << "the generator came back elsewhere";
    EXPECT_EQ(window_frame::Stacking().back(), id) << "the generator is not in front";
}

INSTANTIATE_TEST_SUITE_P(Closes, GeneratorBack, ::testing::ValuesIn(kEditorCloses),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// How the person left the generator's own "Stay on top" before the
// program ended.
struct OnTopLeft {
    const char* name;
    bool ticked;
};

void PrintTo(const OnTopLeft& row, std::ostream* out) { *out << row.name; }

const OnTopLeft kOnTopLeft[] = {{"ticked", true}, {"unticked", false}};

}  // namespace

class GeneratorOnTopAfterARestart : public LentOnTop, public ::testing::WithParamInterface<OnTopLeft> {};

// The box reads as it was left, and the window does what the box says: on
// top of every window, or a plain one.
TEST_P(GeneratorOnTopAfterARestart, TheWindowStaysOnTopAsItsBoxReads)
{
    const OnTopLeft& row = GetParam();
    ASSERT_NE(Shown(OpenBy(Form1->CheckBox9, &GenFun)), nullptr);
    if (GenFun->CheckBox1->Checked() != row.ticked)
        Click(GenFun->CheckBox1);
    ASSERT_EQ(GenFun->CheckBox1->Checked(), row.ticked);

    CloseAndStartAgain();
    ASSERT_TRUE(ServeUntil([] { return window_frame::Placed(Window()); }, 120));
    Settle();
    // The generator comes back with the program when it was open.
    ASSERT_TRUE(Form1->CheckBox9->Checked());
    ASSERT_TRUE(ServeUntil([] { return Shown(GenFun) && window_frame::Placed(Shown(GenFun)); }, 120))
        << "the generator did not come back";
    Settle();
    EXPECT_EQ(GenFun->CheckBox1->Checked(), row.ticked) << "the box does not read as it was left";
    const WId id = Shown(GenFun)->winId();
    EXPECT_TRUE(Until([id, &row] { return MarkedAbove(id) == row.ticked; }, 60))
        << (row.ticked ? "the generator is not kept on top" : "the generator stays on top of every window");
}

INSTANTIATE_TEST_SUITE_P(Left, GeneratorOnTopAfterARestart, ::testing::ValuesIn(kOnTopLeft),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// A configuration file the person opens from the settings window: the one
// in force, and one that asks for the floating windows' layout.
struct OpenedConfig {
    const char* name;
    std::function<void(const std::string& file)> edit;
};

void PrintTo(const OpenedConfig& row, std::ostream* out) { *out << row.name; }

const OpenedConfig kOpenedConfigs[] = {
    {"as_in_force", [](const std::string&) {}},
    {"floating_layout", [](const std::string& file) { TIniFile(file).WriteBool("Main", "Float", true); }},
};

}  // namespace

class OpenConfig : public LentOnTop, public ::testing::WithParamInterface<OpenedConfig> {};

TEST_P(OpenConfig, LeavesTheFocusInTheSettingsWindow)
{
    const OpenedConfig& row = GetParam();
    const std::string file = (folder_ / "opened.ini").string();
    SaveConfiguration(file, false);
    row.edit(file);
    QWidget* settings = Shown(OpenBy(Form1->Button21, &Setting));
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(WaitActive(settings));

    ScriptedDialogs().QueueFile(file);
    Click(Setting->Button4);  // "Open Config"
    // The click reaches the window when the X server hands it on, late on a
    // loaded machine.
    ASSERT_TRUE(ServeUntil([&file] { return Form1->ConfigFileNameText() == file; }, 120))
        << "the file was not opened: " << Form1->ConfigFileNameText();
    Settle();
    EXPECT_TRUE(WaitActive(settings)) << "focus on " << window_frame::Active() << ", the main window is "
                                      << Window()->winId() << ", the settings window " << settings->winId();
    EXPECT_TRUE(Shown(Setting)) << "the settings window closed";
    EXPECT_EQ(window_frame::Stacking().back(), settings->winId()) << "the settings window is not in front";
    EXPECT_FALSE(MarkedAbove(Window()->winId())) << "the main window stays on top of other programs";
}

INSTANTIATE_TEST_SUITE_P(Files, OpenConfig, ::testing::ValuesIn(kOpenedConfigs),
                         [](const auto& info) { return std::string(info.param.name); });
