// What a captured block repaints in a shown main window: each live view is
// painted once per block, inside its plot area and only where its picture
// changed, and nothing else of the window is repainted at every block.
#include "CaptureFixture.h"

#include "vcl/ExtCtrls.h"

#include <QApplication>
#include <QPaintEvent>
#include <QWidget>

#include <map>

namespace {

// Counts the paint events of every widget and keeps the bounding rectangle
// of each one's last painted region.
class PaintCounter : public QObject {
public:
    PaintCounter() { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            if (auto* w = qobject_cast<QWidget*>(watched)) {
                ++paints[w];
                last[w] = static_cast<QPaintEvent*>(event)->region().boundingRect();
            }
        }
        return false;
    }
    void Clear()
    {
        paints.clear();
        last.clear();
    }
    std::map<QWidget*, int> paints;
    std::map<QWidget*, QRect> last;
};

using LivePaint = CaptureFixture;

TEST_F(LivePaint, EachBlockPaintsEachViewOnceOverItsPlotAreaAndNothingElseEveryBlock)
{
    Setting->ComboBox3->SetText("1024");
    Form1->Show();
    Press();
    ASSERT_TRUE(Form1->Capturing);
    const std::uint64_t points = std::uint64_t(Form1->BufferPoints);
    PlayConstant(1000, -1000, unsigned(Form1->SamplingRate));
    // The first blocks settle the window (captions, level bars, layouts).
    for (std::uint64_t i = 1; i <= 3; ++i) {
        Loopback().AdvanceFrames(points);
        ASSERT_TRUE(ServeUntil([&] { return Blocks() >= i; }));
    }
    QApplication::processEvents();

    QWidget* spectrum = Form1->SpectrumBox->Widget();
    QWidget* scope = Form1->ScopeBox->Widget();
    PaintCounter counter;
    constexpr int kBlocks = 12;
    for (int i = 1; i <= kBlocks; ++i) {
        Loopback().AdvanceFrames(points);
        ASSERT_TRUE(ServeUntil([&] { return Blocks() >= 3 + std::uint64_t(i); })) << i;
        // The block's pass has drawn; the window's repaint follows from Qt's
        // own queue (a generous bound guards a stuck one).
        const auto by = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while ((counter.paints[spectrum] < i || counter.paints[scope] < i) && std::chrono::steady_clock::now() < by)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QApplication::processEvents();
    Press();

    EXPECT_EQ(counter.paints[spectrum], kBlocks);
    EXPECT_EQ(counter.paints[scope], kBlocks);
    EXPECT_TRUE(spectrum->rect().contains(counter.last[spectrum]));
    EXPECT_TRUE(scope->rect().contains(counter.last[scope]));
    // A constant signal draws the same flat scope trace every block: its
    // rows are all that change (the trace put back and drawn again).
    EXPECT_EQ(counter.last[scope].width(), scope->width());
    EXPECT_LE(counter.last[scope].height(), 3);
    for (const auto& [widget, n] : counter.paints) {
        if (widget == spectrum || widget == scope)
            continue;
        EXPECT_LT(n, kBlocks) << widget->metaObject()->className() << " " << widget->objectName().toStdString()
                              << " " << counter.last[widget].width() << "x" << counter.last[widget].height();
    }
}

}  // namespace
