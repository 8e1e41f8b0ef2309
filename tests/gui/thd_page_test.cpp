// The THD page on a real X server: shown while a tone plays through the
// loopback and a measurement reads it, every caption of the page fits its
// control.
// With KORVELLE_SHOT_DIR set, the window's picture is saved there.
#include <QDir>
#include <QLabel>
#include <QAbstractButton>
#include <QCheckBox>
#include <QRadioButton>

#include "gui/GuiFixture.h"

namespace {

class ThdPageOnX11 : public GuiFixture {};

TEST_F(ThdPageOnX11, MeasuringAToneShowsEveryCaptionWhole)
{
    ShowMainWindow();
    TForm1& f = *Form1;
    f.PageControl1->SetActivePage(f.THD_);
    PlaySine(1000, 16000, 40960);
    f.Source->SetItemIndex(1);
    f.SourceClick(f.Source);
    f.MeasureS->SetDown(true);
    f.MeasureSClick(f.MeasureS);
    ASSERT_TRUE(f.Capturing);
    for (int i = 0; i < 22; ++i)
        Capture(1);
    EXPECT_EQ(f.Labthd->Caption().rfind("THD ", 0), 0u) << f.Labthd->Caption();

    const auto* page = f.THD_->Widget();
    for (const QLabel* l : page->findChildren<QLabel*>()) {
        if (l->isVisible() && !l->text().isEmpty()) {
            EXPECT_LE(l->sizeHint().width(), l->width()) << l->text().toStdString();
        }
    }
    for (const QAbstractButton* b : page->findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || b->text().isEmpty())
            continue;
        // Push buttons hint at a minimum width of their own; the text's
        // width is what must fit.
        const bool box = qobject_cast<const QCheckBox*>(b) || qobject_cast<const QRadioButton*>(b);
        const int needed = box ? b->sizeHint().width() : b->fontMetrics().horizontalAdvance(b->text()) + 8;
        EXPECT_LE(needed, b->width()) << b->text().toStdString();
    }

    if (const char* dir = std::getenv("KORVELLE_SHOT_DIR"))
        Window()->grab().save(QDir(dir).filePath("thd-page.png"));

    f.MeasureS->SetDown(false);
    f.MeasureSClick(f.MeasureS);
    Press();  // capture off
}

}  // namespace
