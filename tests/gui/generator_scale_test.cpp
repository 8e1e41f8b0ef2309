// The generator's frequency sliders on a real X server: a slider marks the
// logarithmic steps of its scale (2..10 of each decade), never a mark per
// position, which would merge into a grey band over the decade labels; the
// labels under it are drawn clean, each zero an unbroken ring.
// With KORVELLE_SHOT_DIR set, the window's picture is saved there.
#include <QDir>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "generator/GenFun.h"
#include "gui/GuiFixture.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Graphics.h"
#include "vcl/StdCtrls.h"

namespace {

struct Channel {
    const char* name;
    TTrackBar* bar;
    TPaintBox* scale;
    TComboBox* range;
};

// Where the slider's style puts the middle of the handle for a value: the
// column a mark for that value stands in.
int ColumnOf(const QSlider* slider, int value)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    const int handle = slider->style()->pixelMetric(QStyle::PM_SliderLength, &option, slider);
    return QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(), value, slider->width() - handle) +
           handle / 2;
}

// The columns of the slider's picture that hold a mark: the dark pixels of
// the row just above the bottom edge, where every mark passes, left of and
// right of the handle.
std::set<int> MarkedColumns(const QSlider* slider, const QImage& picture)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.tickPosition = slider->tickPosition();
    const QRect handle =
        slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    const QRgb background = picture.pixel(0, 0);
    std::set<int> columns;
    const int y = picture.height() - 3;
    for (int x = 0; x < picture.width(); ++x)
        if (!(handle.contains(x, y)) && picture.pixel(x, y) != background)
            columns.insert(x);
    return columns;
}

// The middle of each label's ink in the scale's picture, shifted by offset:
// runs of inked columns, a gap of more than three columns between labels.
std::vector<int> InkMiddles(const QImage& picture, int offset)
{
    std::vector<int> middles;
    int first = -1, last = -1;
    for (int x = 0; x <= picture.width(); ++x) {
        bool inked = false;
        for (int y = 0; x < picture.width() && y < picture.height(); ++y)
            inked = inked || qGray(picture.pixel(x, y)) < 128;
        if (inked) {
            if (first < 0 || x - last > 4) {
                if (first >= 0)
                    middles.push_back((first + last + 1) / 2 + offset);
                first = x;
            }
            last = x;
        }
    }
    if (first >= 0)
        middles.push_back((first + last + 1) / 2 + offset);
    return middles;
}

class GeneratorScaleOnX11 : public GuiFixture {
protected:
    void ShowGenerator()
    {
        ShowMainWindow();
        ASSERT_NE(GenFun, nullptr);
        GenFun->Show();
        QWindow* handle = GenFun->Widget()->window()->windowHandle();
        ASSERT_TRUE(ServeUntil([handle] { return handle && handle->isExposed(); }, 20));
        Settle();
        if (const char* dir = std::getenv("KORVELLE_SHOT_DIR"))
            GenFun->Widget()->window()->grab().save(QDir(dir).filePath("generator-frequency-scales.png"));
    }

    static std::vector<Channel> Channels()
    {
        return {{"left", GenFun->TrackBar1, GenFun->PaintBox1, GenFun->ComboBox1},
                {"right", GenFun->TrackBar3, GenFun->PaintBox2, GenFun->ComboBox2}};
    }
};

TEST_F(GeneratorScaleOnX11, TheSliderMarksTheStepsOfEachDecadeAndNothingElse)
{
    ShowGenerator();
    for (const Channel& c : Channels()) {
        SCOPED_TRACE(c.name);
        const auto* slider = static_cast<const QSlider*>(c.bar->Widget());
        ASSERT_EQ(c.range->ItemIndex(), 0);  // full range: 1 Hz .. the top
        const QImage picture = Grab(c.bar);
        const std::set<int> marked = MarkedColumns(slider, picture);
        std::set<int> expected;
        for (int value : TGenFun::FrequencyTickPositions(c.bar->Min(), c.bar->Max()))
            if (value >= c.bar->Min() && value <= c.bar->Max())
                expected.insert(ColumnOf(slider, value));
        expected.insert(ColumnOf(slider, c.bar->Min()));
        expected.insert(ColumnOf(slider, c.bar->Max()));
        // No band: the marked columns are the steps' columns, a few dozen
        // of the bar's 350.
        for (int x : marked)
            EXPECT_TRUE(expected.count(x)) << "a mark at column " << x << " that stands for no step";
        EXPECT_LT(marked.size(), 60u);
        // A mark at each decade, over the middle of its label's ink (in
        // the bar's columns).
        const std::vector<int> labels = InkMiddles(Grab(c.scale), c.scale->Left() - c.bar->Left());
        ASSERT_EQ(labels.size(), 4u);  // 10, 100, 1k, 10k
        const double min = c.bar->Min(), max = c.bar->Max();
        for (int i = 0; i < 4; ++i) {
            const double f = std::pow(10.0, i + 1);
            const int value = int(min + std::ceil((max - min) / std::log10(max / min) * std::log10(f / min)));
            const int x = ColumnOf(slider, value);
            EXPECT_TRUE(marked.count(x)) << f << " Hz at column " << x;
            EXPECT_LE(std::abs(labels[i] - x), 1) << f << " Hz: mark at " << x << ", label's middle at " << labels[i];
        }
    }
}

// Each decade label in the window is the label drawn alone, and the font's
// zero is a ring symmetric about both its axes: no stray pixel reads as a
// stroke through "10" or "100".
TEST_F(GeneratorScaleOnX11, TheDecadeLabelsAreDrawnClean)
{
    ShowGenerator();
    TPaintBox* box = GenFun->PaintBox1;
    const QImage shown = Grab(box);
    QImage alone(shown.size(), QImage::Format_RGB32);
    TCanvas canvas(&alone);
    canvas.Font()->Assign(*box->Canvas()->Font());
    canvas.Brush()->SetColor(clBtnFace);
    canvas.FillRect(Rect(0, 0, alone.width(), alone.height()));
    TTrackBar* bar = GenFun->TrackBar1;
    const double min = bar->Min(), max = bar->Max();
    for (const auto& [f, text] : {std::pair{10.0, "10"}, {100.0, "100"}, {1000.0, "1k"}, {10000.0, "10k"}}) {
        const int x = bar->PositionPixel(TGenFun::FrequencyTickPosition(min, max, f)) + bar->Left() - box->Left();
        canvas.TextOut(x - canvas.TextWidth(text) / 2, 0, text);
    }
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            differing += shown.pixel(x, y) != alone.pixel(x, y);
    EXPECT_EQ(differing, 0);

    QImage zero(40, 30, QImage::Format_RGB32);
    TCanvas glyph(&zero);
    glyph.Font()->Assign(*box->Canvas()->Font());
    glyph.Brush()->SetColor(clWhite);
    glyph.FillRect(Rect(0, 0, 40, 30));
    glyph.Font()->SetColor(clBlack);
    glyph.TextOut(10, 5, "0");
    QRect ink;
    for (int y = 0; y < zero.height(); ++y)
        for (int x = 0; x < zero.width(); ++x)
            if (qGray(zero.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
    ASSERT_TRUE(ink.isValid());
    EXPECT_GE(ink.height(), 7);
    auto inked = [&](int x, int y) { return qGray(zero.pixel(x, y)) < 128; };
    std::string rows;
    int asymmetric = 0;
    for (int y = ink.top(); y <= ink.bottom(); ++y) {
        for (int x = ink.left(); x <= ink.right(); ++x) {
            rows += inked(x, y) ? '#' : '.';
            asymmetric += inked(x, y) != inked(ink.left() + ink.right() - x, y);
            asymmetric += inked(x, y) != inked(x, ink.top() + ink.bottom() - y);
        }
        rows += '\n';
    }
    EXPECT_EQ(asymmetric, 0) << rows;
}

}  // namespace
