#pragma once
// The real main window on a real X server (Xvfb, the xcb platform), shown
// and laid out as a person gets it, capturing from the virtual loopback on a
// manual clock. Pixels are read back from the window itself.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "audio/VirtualLoopback.h"
#include "engine/Get.h"
#include "engine/Recorder.h"
#include "mainwindow/Scope.h"
#include "settings/Settings.h"
#include "viewers/TimeCapture.h"
#include "support/LoopbackPlayer.h"
#include "support/LoopbackStart.h"
#include "support/ScriptedDialogs.h"
#include "win/GuiThread.h"
#include "win/MMSystem.h"

// Checks of what a window shows, shared by the viewers' tests.
namespace gui_checks {

// Pixels of the colour (alpha ignored).
inline int CountColour(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

// Every visible caption of the panel's labels, buttons and boxes fits its
// control; a word-wrapped label may take more lines instead.
inline void ExpectCaptionsFit(const QWidget* panel)
{
    for (const QLabel* l : panel->findChildren<QLabel*>()) {
        if (l->isVisible() && !l->text().isEmpty() && !l->wordWrap()) {
            EXPECT_LE(l->sizeHint().width(), l->width()) << l->text().toStdString();
        }
    }
    for (const QAbstractButton* b : panel->findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || b->text().isEmpty())
            continue;
        // Push buttons hint at a minimum width of their own; the text's
        // width is what must fit.
        const bool box = qobject_cast<const QCheckBox*>(b) || qobject_cast<const QRadioButton*>(b);
        const int needed = box ? b->sizeHint().width() : b->fontMetrics().horizontalAdvance(b->text()) + 8;
        EXPECT_LE(needed, b->width()) << b->text().toStdString();
    }
}

// Columns of [from, to) that hold at least one pixel of the colour.
inline int ColumnsWithColour(const QImage& image, QRgb colour, int from, int to)
{
    int n = 0;
    for (int x = from; x < to; ++x)
        for (int y = 0; y < image.height(); ++y)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) {
                ++n;
                break;
            }
    return n;
}

// Every shown control of the strip lies whole inside it; how many showed.
inline int ExpectControlsWhole(const TWinControl* strip)
{
    int shown = 0;
    for (int i = 0; i < strip->ControlCount(); ++i) {
        const TControl* c = strip->Controls(i);
        if (!c->Visible())
            continue;
        ++shown;
        EXPECT_GE(c->Left(), 0) << c->Name();
        EXPECT_GE(c->Top(), 0) << c->Name();
        EXPECT_LE(c->Left() + c->Width(), strip->ClientWidth()) << c->Name() << " at " << c->Left();
        EXPECT_LE(c->Top() + c->Height(), strip->ClientHeight()) << c->Name() << " at " << c->Top();
    }
    return shown;
}

}  // namespace gui_checks

class GuiFixture : public ::testing::Test {
protected:
    static audio::VirtualLoopback& Loopback() { return audio::VirtualLoopback::Instance(); }

    void SetUp() override
    {
        ASSERT_EQ(QApplication::platformName(), QString("xcb")) << "run through tests/gui/run-on-xvfb.sh";
        Loopback().UseManualClock();
        Loopback().ClearFaults();
        // The device gets time only when a test moves its clock: the real
        // time a loaded machine takes between two moves is no silence.
        GetData::SilenceLimit = std::numeric_limits<std::int32_t>::min();
        char name[] = "/tmp/korvelle-gui-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        folder_ = name;
        SetDefaultConfigurationPath((folder_ / "korvelle.INI").string());
    }

    void TearDown() override
    {
        Silence();
        delete Form1;
        SetDefaultConfigurationPath("");
        std::filesystem::remove_all(folder_);
        Loopback().ClearFaults();
        Loopback().RestartClock();
        GetData::SilenceLimit = GetData::WatchdogLimit;
    }

    // Writes a configuration file before the window is made.
    void WriteConfiguration(const std::string& text)
    {
        std::FILE* f = std::fopen((folder_ / "korvelle.INI").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }

    // Makes the main window as the program does and shows it; waits until
    // the server has mapped it and the layout has settled.
    void ShowMainWindow()
    {
        // The background device listing ends first: its end, posted to the
        // GUI thread, would otherwise apply the saved device choice over the
        // device the test chose, in whichever pump came next.
        ASSERT_TRUE(waveListDevices(120000, nullptr));
        StartOnTheLoopback((folder_ / "korvelle.INI").string());
        Application->CreateForm(Form1);
        ASSERT_NE(Form1, nullptr);
        ASSERT_EQ(Form1->InputDevice, 1) << "wave-input device 0, the loopback, is not entry 1";
        ASSERT_EQ(Form1->OutputDevice, 1) << "wave-output device 0, the loopback, is not entry 1";
        Form1->Show();
        ASSERT_TRUE(WaitExposed());
    }

    // Closes the program as its window's close does (the configuration is
    // written) and starts it again from that configuration, knowing no
    // window's frame, as a new process does.
    void CloseAndStartAgain()
    {
        ScriptedDialogs().Clear();
        ScriptedDialogs().QueueButton(IDYES);
        TCloseAction action = caHide;
        Form1->FormClose(Form1, action);
        ASSERT_NE(action, caNone);
        delete Form1;
        Settle();
        ForgetKnownFrames();
        ShowMainWindow();
    }

    static QWidget* Window() { return Form1->Widget()->window(); }

    static bool WaitExposed()
    {
        QWindow* handle = Window()->windowHandle();
        const bool exposed = ServeUntil([handle] { return handle && handle->isExposed(); });
        Settle();
        return exposed;
    }

    // Gives the server and the toolkit their round trips: the size a window
    // is given arrives as events, not at once.
    static void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            QApplication::sync();
            QApplication::processEvents(QEventLoop::AllEvents);
        }
    }

    // Resizes the window as a person dragging its frame does.
    static void ResizeWindow(int width, int height)
    {
        Window()->windowHandle()->resize(width, height);
        ServeUntil([width, height] { return Window()->width() == width && Window()->height() == height; });
        Settle();
    }

    void Press()
    {
        Form1->OnButton->SetDown(!Form1->OnButton->Down());
        Form1->OnButtonClick(Form1->OnButton);
        Settle();
    }

    // Captures n more blocks and lets the window paint them.
    static void Capture(std::uint64_t blocks)
    {
        const std::uint64_t target = Blocks() + blocks;
        const GetData* const thread = Form1->CaptureThread;
        Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints) * blocks);
        EXPECT_TRUE(ServeUntil([target] { return Blocks() >= target; }))
            << "waited for " << blocks << " more blocks handled, " << target << " in all: " << CaptureState(thread);
        Settle();
    }

    // What a wait for blocks found, so that one that ran out says why: the
    // capture thread (the one the wait began with or another, parked,
    // ended and why), the block watchdog, the buffers the device handed back
    // that no pass took yet, the frames lost, and the windows shown.
    static std::string CaptureState(const GetData* threadAtStart)
    {
        std::ostringstream out;
        const GetData* t = Form1->CaptureThread;
        out << "blocks handled " << Blocks() << ", capturing " << Form1->Capturing;
        if (!t) {
            out << ", no capture thread";
        } else {
            out << (t == threadAtStart ? ", the same thread" : ", another thread than at the start")
                << ", parked " << t->Suspended() << ", ended " << t->Finished() << " (by silence "
                << t->StoppedBySilence() << ", device lost " << t->StoppedByDeviceLoss() << ")"
                << ", frames lost " << t->LostFrames() << ", gaps " << t->GapsSeen();
        }
        out << ", watchdog " << Form1->BlockCounter();
        if (const Recorder* r = Form1->InputRecorder) {
            int done = 0;
            for (const WAVEHDR& h : r->Headers)
                done += (h.dwFlags & WHDR_DONE) != 0;
            out << ", buffers done and not taken " << done << " of " << Recorder::HeaderCount;
        }
        out << ", windows shown:";
        for (const QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                out << " \"" << w->windowTitle().toStdString() << "\"";
        return out.str();
    }

    // Serves the window system's events and the capture thread's passes
    // until the condition holds; each wait for a pass is a few milliseconds
    // at most, so X events are never left waiting.
    static bool ServeUntil(const std::function<bool()>& done, int seconds = 60)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            QApplication::processEvents(QEventLoop::AllEvents);
            if (gui::ServeUntil(done, std::chrono::steady_clock::now() + std::chrono::milliseconds(2)))
                return true;
        }
        return done();
    }

    static std::uint64_t Blocks() { return Form1->CaptureThread ? Form1->CaptureThread->BlocksHandled() : 0; }

    // What the screen shows of a control: the window's pixels under it.
    static QImage Grab(TControl* control)
    {
        Settle();
        return control->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Plays a sine on the loopback's output (stereo, 16 bits) until Silence().
    void PlaySine(double frequency, double amplitude, unsigned rate)
    {
        // A whole number of periods, so the looped buffer joins without a step.
        const unsigned frames = rate;
        std::vector<std::int16_t> tone(2 * frames, 0);
        for (unsigned i = 0; i < frames; ++i) {
            const auto v = static_cast<std::int16_t>(amplitude * std::sin(2 * M_PI * frequency * i / rate));
            tone[2 * i] = v;
            tone[2 * i + 1] = v;
        }
        player_.Play(std::move(tone), rate);
    }

    void Silence() { player_.Silence(); }

    // A 1 kHz tone captured in "A and B" by the scope's capture into the
    // time-series viewer (BodeD1), which shows it once the capture is over.
    void CaptureToneIntoTimeViewer()
    {
        TForm1& f = *Form1;
        PlaySine(1000, 16000, 40960);
        Setting->ComboBox7->SetText("0");  // one input buffer
        Setting->Capture->SetItemIndex(0);
        f.ChannelMode = 2;
        f.Button12Click(f.Button12);
        ASSERT_TRUE(f.Capturing);
        for (int i = 0; i < 4 && f.ScopeCaptureRunning; ++i)
            Capture(1);
        ASSERT_FALSE(f.ScopeCaptureRunning);
        ASSERT_TRUE(ServeUntil([&f] { return !f.TimerMemoTime->Enabled(); }));
        ASSERT_NE(BodeD1, nullptr);
    }

    std::filesystem::path folder_;
    LoopbackPlayer player_;
};

