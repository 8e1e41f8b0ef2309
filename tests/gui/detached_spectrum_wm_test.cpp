// The detached spectrum window under a window manager: every control of its
// tool strip shows whole at the window's first size, at the smallest size
// it allows, and in one row when the window is wide enough for that.
// With KORVELLE_SHOT_DIR set, the window at each size is saved there.
#include <QDir>
#include <QWindow>

#include <cstdlib>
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

}  // namespace
