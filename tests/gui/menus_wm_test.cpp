// The commands of the viewers and of the uncertainty window reached as a
// person reaches them, on an X server with a window manager: xdotool clicks
// the menu bar's title and then the item, or types Alt and the access keys.
// What the commands did is read outside the program: the files they wrote,
// the PDF a print to a file made (pdfinfo, pdftoppm), the clipboard (xclip),
// and the window manager's stacking order for the boxes they raised.
// With KORVELLE_SHOT_DIR set, each window is pictured with its File menu open.
#include <cstdlib>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "gui/PersonInput.h"
#include "gui/ServedProgram.h"
#include "gui/WindowFrame.h"
#include "impedance/Schema.h"
#include "instruments/AUC.h"
#include "support/MeterOnJig.h"
#include "vcl/Chart.h"
#include "viewers/DataShow.h"
#include "viewers/Gshow.h"
#include "viewers/SCview.h"
#include "viewers/TimeCapture.h"

namespace {

namespace fs = std::filesystem;

// Runs a program to its end while the windows go on answering the server.
// Gives the program's output.
std::string RunTool(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    ServedRun run = RunServed(program, args);
    if (exitCode)
        *exitCode = run.exitCode;
    return run.output;
}

void Xdo(const QStringList& args)
{
    int code = 0;
    RunTool("xdotool", args, &code);
    EXPECT_EQ(code, 0) << args.join(' ').toStdString();
}

void Settle()
{
    for (int i = 0; i < 5; ++i) {
        QApplication::sync();
        QApplication::processEvents(QEventLoop::AllEvents);
    }
}

using person::Until;

QWidget* WindowOf(TForm& form) { return form.Widget()->window(); }

bool Exposed(TForm& form)
{
    QWindow* w = WindowOf(form)->windowHandle();
    return w && w->isExposed();
}

// Shown and framed: the window manager has put its frame around the window,
// so where the window lies on the screen is settled, and the toolkit knows
// the place too (clicks are aimed through it).
bool Framed(TForm& form) { return Exposed(form) && window_frame::Placed(WindowOf(form)); }

// A click at a point of the screen the X server gave (a frame's button).
void ClickAt(const QPoint& global)
{
    Xdo({"mousemove", "--sync", QString::number(global.x()), QString::number(global.y())});
    person::pointerWindow = 0;
    Xdo({"click", "1"});
}

// A click on the middle of a widget or a point of it, aimed through its own
// window: where the toolkit last heard the window lies may be stale on a
// loaded machine, and a click aimed by it missed the menu bar's title.
void ClickOn(QWidget* w, const QPoint& at) { person::ClickAt(w, at); }
void ClickOn(QWidget* w) { ClickOn(w, w->rect().center()); }

QString Plain(QString text) { return text.remove('&'); }

QChar AccessKey(const QString& text)
{
    const qsizetype i = text.indexOf('&');
    return i >= 0 && i + 1 < text.size() ? text[i + 1].toLower() : QChar();
}

QAction* Find(const QList<QAction*>& actions, const QString& caption)
{
    for (QAction* a : actions)
        if (Plain(a->text()) == caption)
            return a;
    return nullptr;
}

QMenuBar* BarOf(TForm& form) { return form.Widget()->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly); }

// Where a person sees the bar's title: its middle on the screen.
QPoint TitlePoint(TForm& form, QAction* title)
{
    QMenuBar* bar = BarOf(form);
    return bar->mapToGlobal(bar->actionGeometry(title).center());
}

// A click where a person sees the bar's title: its middle.
void ClickTitle(TForm& form, QAction* title)
{
    QMenuBar* bar = BarOf(form);
    ClickOn(bar, bar->actionGeometry(title).center());
}

// Opens a title of the menu bar by a click on it and gives its menu.
QMenu* OpenByMouse(TForm& form, const QString& title)
{
    QMenuBar* bar = BarOf(form);
    if (!bar)
        return nullptr;
    QAction* t = Find(bar->actions(), title);
    if (!t || !t->menu())
        return nullptr;
    ClickTitle(form, t);
    QMenu* menu = t->menu();
    Until([menu] { return menu->isVisible() && menu->windowHandle() && menu->windowHandle()->isExposed(); });
    Settle();
    return menu->isVisible() ? menu : nullptr;
}

// Gives the window the keyboard as a click on its caption would.
void Activate(TForm& form)
{
    QWidget* w = WindowOf(form);
    Xdo({"windowactivate", "--sync", QString::number(w->winId())});
    Until([w] { return w->isActiveWindow(); });
}

QMenu* OpenByKeys(TForm& form, const QString& title)
{
    QMenuBar* bar = BarOf(form);
    if (!bar)
        return nullptr;
    QAction* t = Find(bar->actions(), title);
    if (!t || !t->menu() || AccessKey(t->text()).isNull())
        return nullptr;
    Activate(form);
    Xdo({"key", "alt+" + QString(AccessKey(t->text()))});
    QMenu* menu = t->menu();
    Until([menu] { return menu->isVisible() && menu->windowHandle() && menu->windowHandle()->isExposed(); });
    Settle();
    return menu->isVisible() ? menu : nullptr;
}

enum class By { Mouse, Keys };

// Runs the command title > item as a person does; false when the menu or
// the item cannot be reached.
bool Command(TForm& form, const QString& title, const QString& item, By by)
{
    QMenu* menu = by == By::Mouse ? OpenByMouse(form, title) : OpenByKeys(form, title);
    if (!menu) {
        ADD_FAILURE() << "the menu " << title.toStdString() << " does not open by "
                      << (by == By::Mouse ? "mouse" : "keys");
        return false;
    }
    QAction* a = Find(menu->actions(), item);
    if (!a) {
        ADD_FAILURE() << "no item " << item.toStdString();
        Xdo({"key", "Escape"});
        return false;
    }
    // The command may free the window, and the menu with it, while the tool
    // that runs it lets the events through: watched from before it runs.
    QPointer<QMenu> alive(menu);
    if (by == By::Mouse) {
        ClickOn(menu, menu->actionGeometry(a).center());
    } else {
        EXPECT_FALSE(AccessKey(a->text()).isNull()) << item.toStdString();
        Xdo({"key", QString(AccessKey(a->text()))});
    }
    Until([alive] { return !alive || !alive->isVisible(); });
    Settle();
    return true;
}

// Runs a title of the menu bar that is a command itself (no menu under it).
void TitleCommand(TForm& form, QAction* title, By by)
{
    if (by == By::Mouse) {
        ClickTitle(form, title);
    } else {
        Activate(form);
        Xdo({"key", "alt+" + QString(AccessKey(title->text()))});
    }
    Settle();
}

// Every enabled command in the window's menu bar, reached by mouse and then
// by keys: each reach runs the item's command once (a toggle run twice is
// back where it was). What the commands do is checked elsewhere; this is
// about a person reaching them: the menu opens, the item lies where it is
// clicked, its access key is its own. Windows a command opens (a help
// window) are closed again so they do not lie over the next title. The
// commands in `skip` close the window and are left to the caller; cancelled
// file and print dialogs are forgotten.
void ExpectEveryCommandReachable(TForm& form, const QStringList& skip)
{
    QMenuBar* bar = BarOf(form);
    ASSERT_NE(bar, nullptr);
    QSet<QWidget*> visibleBefore;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            visibleBefore.insert(w);
    for (QAction* title : bar->actions()) {
        std::vector<QAction*> items;
        if (title->menu()) {
            for (QAction* a : title->menu()->actions())
                if (!a->isSeparator())
                    items.push_back(a);
        } else {
            items.push_back(title);
        }
        for (QAction* a : items) {
            const QString name = Plain(a->text());
            if (skip.contains(name))
                continue;
            for (By by : {By::Mouse, By::Keys}) {
                // Earlier commands change what is enabled: a disabled item
                // is not a command a person can give now.
                if (!a->isEnabled())
                    continue;
                int runs = 0;
                const auto counting = QObject::connect(a, &QAction::triggered, [&runs] { ++runs; });
                if (title->menu())
                    Command(form, Plain(title->text()), name, by);
                else
                    TitleCommand(form, title, by);
                QObject::disconnect(counting);
                EXPECT_EQ(runs, 1) << Plain(title->text()).toStdString() << " > " << name.toStdString()
                                   << (by == By::Mouse ? " by mouse" : " by keys");
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->isVisible() && !visibleBefore.contains(w) && w != WindowOf(form) &&
                        !qobject_cast<QMenu*>(w))
                        w->close();
                Settle();
            }
        }
    }
    ScriptedDialogs().Clear();
}

// The screen with the window's File menu open, for a person to look at.
void ShotWithFileMenu(TForm& form, const char* name)
{
    const char* dir = std::getenv("KORVELLE_SHOT_DIR");
    if (!dir)
        return;
    if (!OpenByMouse(form, "File"))
        return;
    RunTool("import", {"-window", "root", QDir(dir).filePath(name)});
    Xdo({"key", "Escape"});
    Settle();
}

std::string ReadAll(const fs::path& name)
{
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Pixels of a page in a colour's hue: the printed picture is scaled, so a
// thin trace comes out blended with its background; what stays is that the
// colour's strongest channel stands out of the other two.
int CountNear(const QImage& image, QRgb colour)
{
    const int c[3] = {qRed(colour), qGreen(colour), qBlue(colour)};
    const int strongest = int(std::max_element(c, c + 3) - c);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int v[3] = {qRed(p), qGreen(p), qBlue(p)};
            bool stands = true;
            for (int k = 0; k < 3; ++k)
                if (c[strongest] - c[k] > 100 && v[strongest] - v[k] < 40)
                    stands = false;
            n += stands;
        }
    return n;
}

QRgb Rgb(TColor c)
{
    const auto v = static_cast<unsigned>(ColorToRGB(c));
    return qRgb(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// The PDF is one page whose picture holds at least `least` pixels of the
// trace's colour, counted in the part `inside` of the page (fractions of its
// width and height).
void ExpectOnePagePdfShowing(const fs::path& pdf, QRgb trace, int least, const QRectF& inside = QRectF(0, 0, 1, 1))
{
    ASSERT_TRUE(fs::exists(pdf)) << pdf;
    int code = 0;
    const std::string info = RunTool("pdfinfo", {QString::fromStdString(pdf.string())}, &code);
    ASSERT_EQ(code, 0) << info;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)"))) << info;
    EXPECT_EQ(m[1], "1");
    const fs::path stem = pdf.parent_path() / (pdf.stem().string() + "-page");
    RunTool("pdftoppm", {"-r", "100", "-png", "-singlefile", QString::fromStdString(pdf.string()),
                     QString::fromStdString(stem.string())},
        &code);
    ASSERT_EQ(code, 0);
    const QImage page(QString::fromStdString(stem.string() + ".png"));
    ASSERT_FALSE(page.isNull());
    if (const char* dir = std::getenv("KORVELLE_SHOT_DIR"))
        page.save(QDir(dir).filePath(QString::fromStdString(pdf.stem().string() + "-pdf.png")));
    const QRect part(int(inside.x() * page.width()), int(inside.y() * page.height()),
                     int(inside.width() * page.width()), int(inside.height() * page.height()));
    EXPECT_GE(CountNear(page.copy(part), trace), least) << pdf;
}

std::string Clipboard(const char* target = nullptr)
{
    QStringList args{"-selection", "clipboard", "-o"};
    if (target)
        args << "-t" << target;
    return RunTool("xclip", args);
}

// The windows a list of the window manager's names (a property of the root
// window), in its order.
std::vector<unsigned long> ManagedWindows(const char* property)
{
    const std::string out = RunTool("xprop", {"-root", property});
    std::vector<unsigned long> ids;
    std::regex hex("0x[0-9a-fA-F]+");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), hex); it != std::sregex_iterator(); ++it)
        ids.push_back(std::stoul(it->str(), nullptr, 16));
    return ids;
}

// The client windows in stacking order, bottom first.
std::vector<unsigned long> Stacking() { return ManagedWindows("_NET_CLIENT_LIST_STACKING"); }

// Runs a command that raises a real message box (the program's own Qt
// boxes, not the scripted ones): the box must become the topmost window;
// it is answered by a click on its default button. Gives the box's text.
std::string ThroughRealBox(const std::function<void()>& command, bool* topmost)
{
    std::string text;
    *topmost = false;
    auto scripted = SetDialogResponder(InteractiveDialogResponder());
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->windowHandle() || !box->windowHandle()->isExposed())
            return;
        poll.stop();
        text = box->text().toStdString();
        const unsigned long id = box->winId();
        *topmost = Until([id] { const auto s = Stacking(); return !s.empty() && s.back() == id; });
        QAbstractButton* ok = box->defaultButton();
        if (!ok)
            ok = box->buttons().value(0);
        ClickOn(ok);
    });
    // The box may be raised from inside another modal window's loop: done
    // is when that one is the modal window again.
    QWidget* const outer = QApplication::activeModalWidget();
    poll.start();
    command();
    Until([&] { return !text.empty() && QApplication::activeModalWidget() == outer; });
    SetDialogResponder(scripted);
    return text;
}

// The menu bar of a shown window lies uncovered: what is under the middle
// of each title is the bar itself. (The server is asked what lies there: a
// window the window manager is still moving into place shows it a moment
// later.)
void ExpectBarUncovered(TForm& form)
{
    QMenuBar* bar = BarOf(form);
    ASSERT_NE(bar, nullptr);
    ASSERT_FALSE(bar->actions().isEmpty());
    for (QAction* t : bar->actions())
        EXPECT_TRUE(Until([&] { return QApplication::widgetAt(TitlePoint(form, t)) == bar; }))
            << Plain(t->text()).toStdString() << " is covered by "
            << (QApplication::widgetAt(TitlePoint(form, t)) ? QApplication::widgetAt(TitlePoint(form, t))->metaObject()->className() : "nothing of ours");
}

// Counts the close requests a window gets from the window manager.
struct CloseRequests : QObject {
    explicit CloseRequests(QWidget* window) : watched(window) { watched->installEventFilter(this); }
    ~CloseRequests() override { watched->removeEventFilter(this); }
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (object == watched && event->type() == QEvent::Close && event->spontaneous())
            ++count;
        return false;
    }
    QWidget* watched;
    int count = 0;
};

// Clicks the close button the window manager draws at the right end of the
// window's title bar (openbox's default layout ends in it).
void ClickFrameCloseButton(TForm& form)
{
    const QWidget* w = WindowOf(form);
    const std::optional<QRect> frame = window_frame::Outer(w->winId());
    const std::optional<QMargins> extents = window_frame::Extents(w->winId());
    ASSERT_TRUE(frame && extents) << "the window is not framed";
    const int titleBar = extents->top();
    ClickAt(QPoint(frame->right() - titleBar / 2 - 2, frame->top() + titleBar / 2));
}

// One chart viewer's File commands: captions and what shows its curve.
struct ChartViewer {
    QString save, open, saveText, clipText, print;
    std::function<std::vector<double>()> curve;
    QRgb trace;
};

// Save by mouse, Open by keys (the same curve back), Save as Text by keys,
// the clipboard's text by mouse, Print to a PDF file by keys.
void CheckChartViewer(TForm& form, const ChartViewer& v, const fs::path& dir, const std::string& stem)
{
    ExpectBarUncovered(form);
    const std::vector<double> before = v.curve();
    ASSERT_FALSE(before.empty());

    const fs::path chart = dir / (stem + ".tee");
    ScriptedDialogs().QueueFile(chart.string());
    ASSERT_TRUE(Command(form, "File", v.save, By::Mouse));
    EXPECT_TRUE(fs::exists(chart));

    ScriptedDialogs().QueueFile(chart.string());
    ASSERT_TRUE(Command(form, "File", v.open, By::Keys));
    EXPECT_EQ(v.curve(), before) << "the curve opened from " << chart;

    const fs::path text = dir / (stem + ".txt");
    ScriptedDialogs().QueueFile(text.string());
    ASSERT_TRUE(Command(form, "File", v.saveText, By::Keys));
    EXPECT_GT(ReadAll(text).size(), 0u) << text;

    if (!v.clipText.isEmpty()) {
        ASSERT_TRUE(Command(form, "File", v.clipText, By::Mouse));
        const std::string clip = Clipboard();
        EXPECT_GE(std::count(clip.begin(), clip.end(), '\n'), std::ptrdiff_t(before.size()) / 2) << clip;
    }

    const fs::path pdf = dir / (stem + ".pdf");
    ScriptedDialogs().QueuePrint(true, 1, pdf.string());
    ASSERT_TRUE(Command(form, "File", v.print, By::Keys));
    ExpectOnePagePdfShowing(pdf, v.trace, 20);
    // Notices ("saved in clipboard") take their OK; no file or print dialog
    // went unanswered.
    for (const RecordedDialog& r : ScriptedDialogs().Unexpected())
        EXPECT_EQ(r.kind, DialogKind::MessageBox) << r.file.title;
    ScriptedDialogs().Clear();
}

std::vector<double> Values(TChartSeries* s)
{
    std::vector<double> v;
    if (!s)
        return v;
    for (int i = 0; i < s->Count(); ++i) {
        v.push_back(s->XValue(i));
        v.push_back(s->YValue(i));
    }
    return v;
}

class MenusOnX11 : public MeterOnJigFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        ScriptedDialogs().Clear();
    }

    template <class T>
    void ShowAndWait(T& form)
    {
        form.Show();
        ASSERT_TRUE(Until([&form] { return Framed(form); }));
        Settle();
    }
};

// The meter on the test jig: "Measure", "Capt. auto" against time, "Stop";
// "View capt." is then enabled and opens the Curve Viewer with the points,
// whose File commands are reached by mouse and keys and checked by what
// they wrote; its clipboard picture's box is the topmost window; every
// command of its menus is reached both ways; "Exit" closes the viewer.
TEST_F(MenusOnX11, MeterCaptureInTheCurveViewer)
{
    OpenMeter(audio::JigCircuit::Resistor(470, 1000), false);
    TImpedance1& meter = *Impedance1;
    ASSERT_TRUE(Until([&meter] { return Framed(meter); }));
    Settle();
    meter.CA->SetItemIndex(0);  // against time
    auto click = [](TControl* c) { ClickOn(c->Widget()); };

    click(meter.Button1);  // "Measure"
    ASSERT_TRUE(Until([&meter] { return meter.Button1->Caption() == "Stop"; }));
    click(meter.Button4);  // "Capt. auto"
    ASSERT_TRUE(Until([&meter] { return meter.CaptureOn; }));
    // The test is the device's clock: it feeds the loopback only as fast as
    // the machine lets the tone thread and the pass keep up, so the
    // program's real-time check for a silent device is fed while the test
    // runs.
    QTimer deviceAlive;
    deviceAlive.setInterval(100);
    QObject::connect(&deviceAlive, &QTimer::timeout, [] { Form1->BlockArrived(); });
    deviceAlive.start();
    for (int block = 0; block < 60 && meter.CaptureMain.Count < 5; ++block)
        MeterBlock();
    Settle();
    const int points = meter.CaptureMain.Count;
    ASSERT_GE(points, 5);
    if (const char* dir = std::getenv("KORVELLE_SHOT_DIR"))
        WindowOf(meter)->grab().save(QDir(dir).filePath("menus-meter-capture.png"));
    EXPECT_GE(meter.Capt->Widget()->width(), meter.Capt->Widget()->fontMetrics().horizontalAdvance(
                                                 QString::fromStdString(meter.Capt->Caption())))
        << meter.Capt->Caption();
    click(meter.Button1);  // "Stop"
    ASSERT_TRUE(Until([&meter] { return meter.Button1->Caption() == "Measure"; }));
    Loopback().AdvanceFrames(4096, 40960);
    Settle();
    ASSERT_TRUE(meter.ViewCapt->Enabled()) << "points were taken";

    // "View capt." shows the viewer modally: the rest runs inside its loop.
    bool viewed = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* viewer = dynamic_cast<TGview*>(TControl::FromWidget(QApplication::activeModalWidget()));
        if (!viewer || !Framed(*viewer))
            return;
        poll.stop();
        viewed = true;
        Settle();
        EXPECT_EQ(viewer->Caption(), "Curve Viewer");
        EXPECT_EQ(viewer->Points()->Count(), points);
        ShotWithFileMenu(*viewer, "menus-curve-viewer.png");
        CheckChartViewer(*viewer,
                         {"Save", "Open", "Save as Text file", "Save data as Text in clipboard", "Print",
                          [viewer] { return Values(viewer->Points()); }, Rgb(viewer->Points()->SeriesColor())},
                         folder_, "curve");
        bool topmost = false;
        EXPECT_EQ(ThroughRealBox([viewer] { Command(*viewer, "File", "Save graph in clipboard", By::Mouse); },
                                 &topmost),
                  "Graphic saved in Windows Clipboard.");
        EXPECT_TRUE(topmost) << "the box is in front";
        EXPECT_NE(Clipboard("TARGETS").find("image/png"), std::string::npos);
        ExpectEveryCommandReachable(*viewer, {"Exit"});
        Command(*viewer, "File", "Exit", By::Keys);
    });
    poll.start();
    click(meter.ViewCapt);
    ASSERT_TRUE(Until([&] { return viewed && !QApplication::activeModalWidget(); }, 120));
    EXPECT_TRUE(viewed);
    meter.Close();
    Loopback().SetJig(audio::JigCircuit{});
    Press();
}

// "Frequency spectrum" with A and B: its File commands by mouse and keys and
// what they wrote, then every command of its menus reached both ways; Exit.
TEST_F(MenusOnX11, SpectrumViewerCommands)
{
    SpectrumViewerSetup setup;
    setup.windowType = 1;
    setup.thresholdDb = -80;
    setup.samplingRate = 44100;
    std::unique_ptr<TBodeD> view(new TBodeD(nullptr, setup));
    view->ViewAB();
    for (int k = 1; k <= 40; ++k) {
        view->AddPointA(-k, 100.0 * k, k);
        view->AddPointB(-2.0 * k, 100.0 * k, -k);
    }
    ShowAndWait(*view);
    EXPECT_EQ(view->Caption(), "Frequency spectrum");
    ShotWithFileMenu(*view, "menus-spectrum-viewer.png");
    TBodeD* v = view.get();
    CheckChartViewer(*view,
                     {"Save Spectrum", "Open Spectrum", "Save Spectrum as text", "", "Print Spectrum",
                      [v] { return Values(v->SpectrumA()); }, Rgb(v->SpectrumA()->SeriesColor())},
                     folder_, "spectrum");
    ExpectEveryCommandReachable(*view, {"Exit"});
    ASSERT_TRUE(Command(*view, "File", "Exit", By::Mouse));
    EXPECT_TRUE(Until([&view] { return !WindowOf(*view)->isVisible(); })) << "Exit hides the window";
}

// "Time Series": the capture's rate in "Sampling"; its File commands by mouse
// and keys and what they wrote, then every command of its menus reached both
// ways, with the spectrum shown; Close.
TEST_F(MenusOnX11, TimeSeriesViewerCommands)
{
    std::unique_ptr<TCaptureTime> view(new TCaptureTime(nullptr));
    view->SetCaptureParams(1000, 44100);
    view->ClearSeries();
    view->ViewAB();
    for (int h = 0; h < 200; ++h) {
        view->AddPointA(h, 50 * std::sin(h / 10.0));
        view->AddPointB(h, 30 * std::cos(h / 10.0));
    }
    ShowAndWait(*view);
    EXPECT_EQ(view->Caption(), "Time Series");
    // "Sampling" shows the capture's rate.
    auto* sampling = qobject_cast<QComboBox*>(view->FreqSamp->Widget());
    ASSERT_NE(sampling, nullptr);
    EXPECT_EQ(sampling->currentText(), "44100");
    ShotWithFileMenu(*view, "menus-time-series.png");
    TCaptureTime* v = view.get();
    CheckChartViewer(*view,
                     {"Save", "Open", "Save as Text file", "Save data as Text in clipboard", "Print time series",
                      [v] { return Values(v->SeriesA()); }, Rgb(v->SeriesA()->SeriesColor())},
                     folder_, "time");
    // The layout's names lead to the opened series.
    EXPECT_EQ(view->Series2, view->SeriesA());
    // With the spectrum shown, its print, marks and logarithm items are
    // enabled and reached too.
    ASSERT_TRUE(Command(*view, "View", "Spectrum", By::Mouse));
    ASSERT_TRUE(view->Spectrumenable1->Checked());
    ASSERT_TRUE(view->Printspectrum1->Enabled());
    ExpectEveryCommandReachable(*view, {"Close"});
    // "Close" once the reconstructions the D/A commands started are done (a
    // close while one runs is refused, with a box).
    ASSERT_TRUE(Until([v] { return v->IdleA && v->IdleB; }, 180));
    ASSERT_TRUE(Command(*view, "File", "Close", By::Keys));
    EXPECT_TRUE(Until([&view] { return !WindowOf(*view)->isVisible(); })) << "Close hides the window";
    EXPECT_TRUE(ScriptedDialogs().Records().empty());
}

// "Screen shot viewer 1.0": Open, Save and the clipboard by mouse and keys,
// then every command of its menus reached both ways.
TEST_F(MenusOnX11, ScreenShotViewerCommands)
{
    QImage red(120, 80, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    const fs::path source = folder_ / "red.bmp";
    ASSERT_TRUE(red.save(QString::fromStdString(source.string()), "BMP"));
    std::unique_ptr<TSCviewer> view(NewForm<TSCviewer>(nullptr));
    ShowAndWait(*view);
    ExpectBarUncovered(*view);
    ShotWithFileMenu(*view, "menus-screenshot-viewer.png");
    ScriptedDialogs().QueueFile(source.string());
    ASSERT_TRUE(Command(*view, "File", "Open", By::Keys));
    EXPECT_EQ(view->PictureWidth(), 120);
    const fs::path copy = folder_ / "copy.bmp";
    ScriptedDialogs().QueueFile(copy.string());
    ASSERT_TRUE(Command(*view, "File", "Save", By::Mouse));
    TBitmap saved;
    saved.LoadFromFile(copy.string());
    EXPECT_EQ(saved.Width(), 120);
    EXPECT_EQ(saved.Image().pixel(60, 40) & 0xFFFFFF, 0xFF0000u);
    ASSERT_TRUE(Command(*view, "Edit", "Save to Clipboard", By::Keys));
    EXPECT_NE(Clipboard("TARGETS").find("image/"), std::string::npos);
    ASSERT_TRUE(Command(*view, "Option", "Stretch image", By::Mouse));
    EXPECT_FALSE(view->Fittowindow1->Checked());
    for (const RecordedDialog& r : ScriptedDialogs().Unexpected())
        EXPECT_EQ(r.kind, DialogKind::MessageBox) << r.file.title;
    ExpectEveryCommandReachable(*view, {});
}

// The uncertainty window (stay on top, no close button): File > Save by
// mouse; File > Print by keys through the real print dialog, whose "Print
// to File (PDF)" makes a one-page PDF of the histogram; the "Screenshot"
// notice box is the topmost window; then every command of its menus
// reached by mouse and by keys.
TEST_F(MenusOnX11, UncertaintyWindowSavesAndPrintsToAPdfFile)
{
    std::unique_ptr<TAuncertainty> w(NewForm<TAuncertainty>(nullptr));
    // Seven values, each in an interval of its own: seven bars of 1/7.
    for (int i = 0; i < 200; ++i)
        w->StoreValue(extended(10 + (i % 7)));
    w->NumInt = 7;
    w->ComputeStatistics(w->TakeSnapshot());
    w->Button3->Click();  // "Auto Min Max": the intervals and the axis span 10 to 16
    ASSERT_EQ(w->Series1->Count(), 7);
    ShowAndWait(*w);
    ExpectBarUncovered(*w);
    // No close button: the window asks the window manager for none (the
    // Motif hints' functions lack "close"; openbox shows its own anyway).
    const std::string hints = RunTool("xprop", {"-id", QString::number(WindowOf(*w)->winId()), "_MOTIF_WM_HINTS"});
    std::smatch m;
    ASSERT_TRUE(std::regex_search(hints, m, std::regex("= (0x[0-9a-f]+|\\d+), (0x[0-9a-f]+|\\d+)"))) << hints;
    EXPECT_TRUE(std::stoul(m[1].str(), nullptr, 0) & 1) << hints;
    EXPECT_FALSE(std::stoul(m[2].str(), nullptr, 0) & 0x20) << hints;
    ShotWithFileMenu(*w, "menus-uncertainty.png");
    // Openbox frames it with a close button and offers Alt+F4 anyway; both
    // arrive as the window manager's close request, which the window's own
    // close handler refuses without a word: its producer closes it.
    // (The click lands on the button: a window with a close box closes by it.)
    TForm plain(nullptr);
    plain.SetCaption("With a close box");
    plain.SetBounds(700, 100, 300, 200);
    ShowAndWait(plain);
    ClickFrameCloseButton(plain);
    ASSERT_TRUE(Until([&plain] { return !WindowOf(plain)->isVisible(); })) << "the click misses the button";
    {
        CloseRequests requests(WindowOf(*w));
        ClickFrameCloseButton(*w);
        ASSERT_TRUE(Until([&requests] { return requests.count == 1; })) << "the frame's close button";
        Activate(*w);
        Xdo({"key", "alt+F4"});
        ASSERT_TRUE(Until([&requests] { return requests.count == 2; })) << "Alt+F4";
        Settle();
    }
    EXPECT_TRUE(WindowOf(*w)->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no box";

    const fs::path chart = folder_ / "histogram.tee";
    ScriptedDialogs().QueueFile(chart.string());
    ASSERT_TRUE(Command(*w, "File", "Save", By::Mouse));
    EXPECT_TRUE(fs::exists(chart));

    // The real print dialog: "Print to File (PDF)" and a file name chosen in
    // it, then its OK button clicked.
    const fs::path pdf = folder_ / "histogram.pdf";
    auto scripted = SetDialogResponder(InteractiveDialogResponder());
    bool answered = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->inherits("QPrintDialog") || !dialog->windowHandle() ||
            !dialog->windowHandle()->isExposed())
            return;
        poll.stop();
        auto* printers = dialog->findChild<QComboBox*>("printers");
        auto* file = dialog->findChild<QLineEdit*>("filename");
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        if (printers && file && buttons) {
            const int pdfIndex = printers->findText("Print to File (PDF)");
            EXPECT_GE(pdfIndex, 0);
            printers->setCurrentIndex(pdfIndex);
            file->setText(QString::fromStdString(pdf.string()));
            QAbstractButton* ok = buttons->button(QDialogButtonBox::Ok);
            if (ok)
                ClickOn(ok);
        }
        answered = true;
        if (QApplication::activeModalWidget() == dialog && dialog->inherits("QPrintDialog"))
            Until([dialog] { return !dialog->isVisible(); });
        if (dialog->isVisible())
            QMetaObject::invokeMethod(dialog, "reject");
    });
    poll.start();
    Command(*w, "File", "Print", By::Keys);
    Until([&] { return answered && !QApplication::activeModalWidget(); });
    SetDialogResponder(scripted);
    ASSERT_TRUE(answered);
    EXPECT_EQ(ChosenPrintTarget().outputFile, pdf.string());
    // The bars fill much of the plot, the middle of the page; the title
    // above it, in a colour of the same hue, is left out of the count.
    ExpectOnePagePdfShowing(pdf, Rgb(w->Series1->SeriesColor()), 5000, QRectF(0.15, 0.15, 0.7, 0.7));

    bool topmost = false;
    EXPECT_EQ(ThroughRealBox(
                  [&] {
                      ClickOn(w->Button5->Widget());
                  },
                  &topmost),
              "Visible istogram saved in Windows Clipboard.");
    EXPECT_TRUE(topmost) << "the box is in front of the stay-on-top window";
    EXPECT_TRUE(ScriptedDialogs().Unexpected().empty());
    ExpectEveryCommandReachable(*w, {});
}

// The schematic window as a person opens it: the main window's "Settings",
// the settings window's "ZRLC" page, its "Sch." box. "Print" by mouse says
// "Not yet implemented" in a box in front of the stay-on-top window;
// "Close" by keys closes it and clears "Sch."; ticked again, a fresh window
// opens, and the window manager's close button closes that one the same way.
TEST_F(MenusOnX11, SchematicWindowFromTheSettingsWindow)
{
    ShowMainWindow();
    ASSERT_NE(Setting, nullptr);
    auto click = [](QWidget* w, const QPoint& at) { ClickOn(w, at); };
    auto clickControl = [&](TControl* c) { click(c->Widget(), c->Widget()->rect().center()); };

    clickControl(Form1->Button21);  // "Settings"
    ASSERT_TRUE(Until([] { return Framed(*Setting); })) << "the settings window is shown";
    Settle();
    auto* tabs = static_cast<QTabWidget*>(Setting->PageControl1->Widget());
    const int zrlc = tabs->indexOf(Setting->ZRLC->Widget());
    ASSERT_GE(zrlc, 0);
    click(tabs->tabBar(), tabs->tabBar()->tabRect(zrlc).center());
    ASSERT_TRUE(Until([&] { return Setting->PageControl1->ActivePage() == Setting->ZRLC; }));
    Settle();

    auto openByBox = [&]() -> TCircuito* {
        // "Sch.": a person clicks the box itself, at the left end of the
        // control (its middle may lie past the short caption).
        QWidget* box = Setting->CheckBox20->Widget();
        click(box, QPoint(box->height() / 2, box->height() / 2));
        if (!Until([] { return Circuito && Framed(*Circuito); }))
            return nullptr;
        Settle();
        return Circuito;
    };
    TCircuito* first = openByBox();
    ASSERT_NE(first, nullptr) << "the schematic window is shown and framed";
    EXPECT_TRUE(Setting->CheckBox20->Checked());
    EXPECT_EQ(first->Caption(), "Schematics");
    ExpectBarUncovered(*first);
    ShotWithFileMenu(*first, "menus-schematic.png");

    for (By by : {By::Mouse, By::Keys}) {
        bool topmost = false;
        EXPECT_EQ(ThroughRealBox([first, by] { Command(*first, "File", "Print", by); }, &topmost),
                  "Not yet implemented");
        EXPECT_TRUE(topmost) << "the box is in front of the stay-on-top window";
        ASSERT_EQ(Circuito, first) << "the box leaves the window open";
    }

    // Each way of closing releases the window and clears "Sch."; the box
    // ticked again opens a fresh window.
    const std::vector<std::pair<const char*, std::function<void(TCircuito&)>>> closes = {
        {"Close by keys", [](TCircuito& w) { Command(w, "File", "Close", By::Keys); }},
        {"Close by mouse", [](TCircuito& w) { Command(w, "File", "Close", By::Mouse); }},
        {"the frame's close button", [](TCircuito& w) { ClickFrameCloseButton(w); }},
    };
    TCircuito* w = first;
    for (const auto& [how, close] : closes) {
        if (!w) {
            w = openByBox();
            ASSERT_NE(w, nullptr) << "ticked again before " << how;
        }
        bool destroyed = false;
        w->OnDestroy = [&destroyed](TObject*) { destroyed = true; };
        close(*w);
        EXPECT_TRUE(Until([&destroyed] { return destroyed; })) << how << ": the window is released";
        EXPECT_EQ(Circuito, nullptr) << how;
        EXPECT_FALSE(Setting->CheckBox20->Checked()) << how;
        w = nullptr;
    }
    EXPECT_TRUE(ScriptedDialogs().Unexpected().empty());
}

}  // namespace
