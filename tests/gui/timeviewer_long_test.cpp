// A long scope capture in the time-series viewer on a real X server: 100 s
// of the simulated source at 81920 Hz in "A and B" (two series of 8192001
// points), taken on the loopback's manual clock, then zoomed, scrolled and
// explored with the cross-hair in the real window. How long each input
// takes until the chart has painted it is printed, not asserted: wall time
// belongs to the machine, not to the test.
// With KORVELLE_SHOT_DIR set, the viewer's picture is saved there.
#include <QDir>
#include <QElapsedTimer>
#include <QTest>

#include <cstdio>
#include <functional>
#include <string>

#include "gui/GuiFixture.h"
#include "support/SimulatedSource.h"
#include "viewers/TimeCapture.h"

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

class LongTimeCaptureOnX11 : public GuiFixture {
protected:
    // Runs the input, then serves events until the chart has painted after
    // it; the milliseconds from the input to the end of that paint.
    static double EventToPaint(TChart* chart, const std::function<void()>& input)
    {
        PaintCounter counter(chart->Widget());
        QElapsedTimer t;
        t.start();
        input();
        while (counter.paints == 0 && t.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        const double ms = t.nsecsElapsed() / 1e6;
        EXPECT_GT(counter.paints, 0) << "the chart did not paint";
        return ms;
    }
};

TEST_F(LongTimeCaptureOnX11, HundredSecondsStayInteractive)
{
    ShowMainWindow();
    TForm1& f = *Form1;
    UseSimulatedSine("50", "1000", "0");
    Setting->ComboBox1->SetText("81920");
    f.SamplingRate = 81920;
    Setting->ComboBox7->SetText("100");
    Setting->Capture->SetItemIndex(0);
    f.ChannelMode = 2;
    f.Button12Click(f.Button12);
    ASSERT_TRUE(f.Capturing);
    ASSERT_TRUE(f.ScopeCaptureRunning);
    QElapsedTimer capture;
    capture.start();
    // A few blocks at a time, fewer than the recorder's buffers, so none is
    // lost between the clock's steps.
    const std::uint64_t blocksFor100s = 100ull * 81920 / std::uint64_t(f.BufferPoints) + 2;
    for (std::uint64_t i = 0; i < blocksFor100s + 10 && f.ScopeCaptureRunning; i += 5)
        Capture(5);
    ASSERT_FALSE(f.ScopeCaptureRunning);
    std::printf("100 s capture at 81920 Hz, A and B: %.1f s of wall time\n", capture.elapsed() / 1000.0);
    ASSERT_TRUE(ServeUntil([&f] { return !f.TimerMemoTime->Enabled(); }, 60));
    Press();  // acquisition off: the viewer alone is measured
    ASSERT_NE(BodeD1, nullptr);
    TCaptureTime& v = *BodeD1;
    QWidget* window = v.Widget()->window();
    ASSERT_TRUE(ServeUntil([window] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
    Settle();
    ASSERT_EQ(v.Series2->Count(), 8192001);
    ASSERT_EQ(v.Series1->Count(), 8192001);
    EXPECT_NEAR(v.Series2->XValue(8192000), 100000.0, 1e-6);

    TChart* chart = v.Chart1;
    struct Step {
        const char* what;
        std::function<void()> input;
    };
    const QPoint middle(chart->Widget()->width() / 2, chart->Widget()->height() / 2);
    const Step steps[] = {
        {"+15% x", [&] { QTest::mouseClick(v.Button12->Widget(), Qt::LeftButton); }},
        {"+15% x", [&] { QTest::mouseClick(v.Button12->Widget(), Qt::LeftButton); }},
        {"shift+right (zoom in)",
         [&] { QTest::keyClick(chart->Widget(), Qt::Key_Right, Qt::ShiftModifier); }},
        {"track bar scroll", [&] { v.TrackBar1->SetPosition(v.TrackBar1->Position() + 20); }},
        {"right key (scroll)", [&] { QTest::keyClick(chart->Widget(), Qt::Key_Right); }},
        {"cross-hair move", [&] { QTest::mouseMove(chart->Widget(), middle); }},
        {"cross-hair move", [&] { QTest::mouseMove(chart->Widget(), middle + QPoint(40, 10)); }},
        {"-15% y", [&] { QTest::mouseClick(v.Button6->Widget(), Qt::LeftButton); }},
        {"zoom to 2 ms",
         [&] {
             const double from = chart->BottomAxis()->Minimum();
             chart->BottomAxis()->SetMinMax(from, from + 2);
         }},
        {"zoom out", [&] { QTest::mouseClick(v.Button3->Widget(), Qt::LeftButton); }},
        {"cross-hair move (whole capture)", [&] { QTest::mouseMove(chart->Widget(), middle + QPoint(-60, 0)); }},
    };
    chart->Widget()->setFocus();
    Settle();
    double worst = 0;
    for (const Step& s : steps) {
        const double ms = EventToPaint(chart, s.input);
        worst = std::max(worst, ms);
        std::printf("event to paint, %-32s %8.1f ms\n", s.what, ms);
        if (std::string(s.what) == "zoom to 2 ms") {
            // Two periods of the 1 kHz tone fill the chart as a line.
            if (const char* dir = std::getenv("KORVELLE_SHOT_DIR"))
                window->grab().save(QDir(dir).filePath("time-viewer-100s-2ms.png"));
        }
    }
    std::printf("event to paint, worst: %.1f ms\n", worst);
    // The cross-hair's readout follows the mouse over the whole capture.
    EXPECT_NE(v.Label3->Caption(), "0");
    EXPECT_DOUBLE_EQ(chart->BottomAxis()->Minimum(), 0);
    EXPECT_NEAR(chart->BottomAxis()->Maximum(), 100000.0, 1e-6);

    if (const char* dir = std::getenv("KORVELLE_SHOT_DIR"))
        window->grab().save(QDir(dir).filePath("time-viewer-100s.png"));
    v.Hide();
}

}  // namespace
