// The detached spectrum window under a window manager: every control of its
// tool strip shows whole at the window's first size, at the smallest size
// it allows, and in one row when the window is wide enough for that.
// With KORVELLE_SHOT_DIR set, the window at each size is saved there.
#include <QDir>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>
#include <string>

#include "gui/GuiFixture.h"
#include "mainwindow/WinScope.h"
#include "mainwindow/WinSpectrum.h"
#include "settings/Settings.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

namespace {

bool Framed(const TForm* form)
{
    const QWidget* w = form->Widget();
    return w->isVisible() && w->testAttribute(Qt::WA_Mapped) && w->frameGeometry() != w->geometry();
}

class DetachedSpectrumUnderAWindowManager : public GuiFixture {
protected:
    void Detach()
    {
        ShowMainWindow();
        Setting->Button18Click(Setting->Button18);  // "Switch to Floating Windows"
        Setting->CheckBox10->SetChecked(true);      // the scope
        Setting->CheckBox11->SetChecked(true);      // the spectrum
        Settle();
        ASSERT_NE(WSpectrum, nullptr);
        ASSERT_TRUE(ServeUntil([] { return Framed(WSpectrum); }, 60));
        Settle();
    }

    static void ResizeSpectrumWindow(int width, int height)
    {
        QWidget* w = WSpectrum->Widget();
        w->windowHandle()->resize(width, height);
        ServeUntil([w, width, height] { return w->width() == width && w->height() == height; }, 10);
        Settle();
    }

    // Every shown control of the strip lies whole inside the strip, and the
    // strip inside the window, above the picture.
    static void ExpectStripWhole(const std::string& when)
    {
        SCOPED_TRACE(when);
        const TWinControl* strip = WSpectrum->Panel3;
        QWidget* window = WSpectrum->Widget();
        const QRect client = window->rect();
        const QRect stripRect(strip->Widget()->mapTo(window, QPoint(0, 0)), strip->Widget()->size());
        EXPECT_TRUE(client.contains(stripRect)) << "strip " << stripRect.x() << "," << stripRect.y() << " "
                                                << stripRect.width() << "x" << stripRect.height();
        const int shown = gui_checks::ExpectControlsWhole(strip);
        EXPECT_GE(shown, 12);
        const QWidget* picture = WSpectrum->Panel2->Widget();
        EXPECT_GE(picture->mapTo(window, QPoint(0, 0)).y(), stripRect.bottom() + 1);
        EXPECT_GT(picture->height(), 100);
        if (const char* dir = std::getenv("KORVELLE_SHOT_DIR"))
            window->grab().save(QDir(dir).filePath(QString::fromStdString("detached-spectrum-" + when + ".png")));
    }
};

TEST_F(DetachedSpectrumUnderAWindowManager, TheToolStripShowsWholeAtEverySizeTheWindowTakes)
{
    Detach();
    // The first place the program gives the window: 561 x 345 outside.
    EXPECT_EQ(WSpectrum->Width(), 561);
    ExpectStripWhole("first-size");
    const QSize least = WSpectrum->Widget()->minimumSize();
    ASSERT_GT(least.width(), 0);
    ResizeSpectrumWindow(least.width(), least.height());
    ASSERT_EQ(WSpectrum->Widget()->width(), least.width());
    ExpectStripWhole("smallest-size");
    // Wide enough, the strip is the one row it was designed as.
    ResizeSpectrumWindow(900, 500);
    ExpectStripWhole("wide");
    EXPECT_EQ(WSpectrum->Panel3->Height(), 40);
    EXPECT_EQ(WSpectrum->Input->Top(), WSpectrum->ComboBox1->Top());
    Setting->Button18Click(Setting->Button18);
    Settle();
}

// The frequency labels of the detached window never run together ("700"
// and "1k" read as "7001k"), nor into the unit "Hz": at the window's first
// and smallest sizes, on the linear and the logarithmic axis, every label
// drawn stands whole in the strip with a space's width between it and the
// next, and the strip shows no text in those spaces.
TEST_F(DetachedSpectrumUnderAWindowManager, FrequencyLabelsNeverRunTogether)
{
    Detach();
    const QSize first = WSpectrum->Widget()->size();
    const QSize least = WSpectrum->Widget()->minimumSize();
    for (const QSize size : {first, least}) {
        ResizeSpectrumWindow(size.width(), size.height());
        for (const bool logarithmic : {false, true}) {
            const std::string when = std::to_string(size.width()) + (logarithmic ? " log" : " linear");
            SCOPED_TRACE(when);
            Form1->CheckBox12->SetChecked(logarithmic);
            Form1->Xaxis->SetItemIndex(0);  // "Fit screen"
            Form1->XaxisClick(Form1->Xaxis);
            Form1->DrawFrequencyAxis();
            Settle();
            TPaintBox* strip = WSpectrum->PaintBox2;
            TCanvas* canvas = strip->Canvas();
            auto labels = Form1->FrequencyStripLabels(canvas);
            ASSERT_GE(labels.size(), 4u);
            std::sort(labels.begin(), labels.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
            std::vector<std::pair<int, int>> spans;
            for (const auto& l : labels) {
                canvas->Font()->SetStyle(l.style);
                spans.emplace_back(l.x, l.x + canvas->TextWidth(l.text));
            }
            canvas->Font()->SetStyle(TFontStyles() << fsBold);
            const int unit = strip->Width() - canvas->TextWidth("Hz");
            EXPECT_GE(spans.front().first, 0) << labels.front().text;
            for (std::size_t i = 1; i < spans.size(); ++i)
                EXPECT_GE(spans[i].first - spans[i - 1].second, 3)
                    << labels[i - 1].text << " ends at " << spans[i - 1].second << ", " << labels[i].text
                    << " starts at " << spans[i].first;
            EXPECT_GE(unit - spans.back().second, 3) << labels.back().text;
            // What the strip shows: no black text pixel in a space between
            // two labels (a glyph may reach one pixel past its advance).
            const QImage* shown = canvas->Target();
            ASSERT_NE(shown, nullptr);
            for (std::size_t i = 1; i < spans.size(); ++i)
                for (int x = spans[i - 1].second + 1; x < spans[i].first - 1; ++x)
                    for (int y = 2; y < shown->height(); ++y)
                        ASSERT_NE(shown->pixel(x, y) & 0xFFFFFF, 0u)
                            << "text at " << x << "," << y << " between " << labels[i - 1].text << " and "
                            << labels[i].text;
            if (const char* dir = std::getenv("KORVELLE_SHOT_DIR"))
                WSpectrum->Widget()->grab().save(QDir(dir).filePath(
                    QString::fromStdString("detached-labels-" + std::to_string(size.width()) +
                                           (logarithmic ? "-log" : "-linear") + ".png")));
        }
    }
    Setting->Button18Click(Setting->Button18);
    Settle();
}

}  // namespace
