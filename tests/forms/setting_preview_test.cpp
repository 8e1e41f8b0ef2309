// The settings window's filter preview: two traces, channel A lime and
// channel B red, on a logarithmic frequency axis; zoomed, scrolled, undone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <cmath>
#include <memory>

#include "forms/SettingLayout.h"

namespace {

// First-order low-pass and high-pass levels in dB at frequency f.
double LowPassDb(double f, double fc) { return -10 * std::log10(1 + (f / fc) * (f / fc)); }
double HighPassDb(double f, double fc) { return -10 * std::log10(1 + (fc / f) * (fc / f)); }

int CountPixels(const QImage& image, const TRect& r, QRgb colour)
{
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            n += (image.pixel(x, y) | 0xFF000000u) == colour;
    return n;
}

TEST(SettingPreview, FilterResponsesShowAsLimeAndRedTracesOnALogFrequencyAxis)
{
    auto form = std::make_unique<TSettingLayout>(nullptr);
    TChart* chart = form->Chart1;
    const double fs = 48000;
    const int n = 4096;
    chart->BottomAxis()->SetLogarithmic(true);
    for (int i = 0; i < n / 2; ++i) {
        const double f = fs * i / n;  // 0 Hz cannot be shown on the log axis
        form->Series1->AddXY(f, LowPassDb(f, 1000));
        form->Series2->AddXY(f, HighPassDb(f, 1000));
    }
    chart->Draw();
    const TRect r = chart->ChartRect();
    ASSERT_GT(r.Width(), 100);
    EXPECT_DOUBLE_EQ(chart->BottomAxis()->Minimum(), fs / n) << "the axis starts at the first positive frequency";
    const QImage& img = chart->Image();
    const int lime = CountPixels(img, r, qRgb(0, 255, 0)), red = CountPixels(img, r, qRgb(255, 0, 0));
    EXPECT_GT(lime, r.Width() / 2);
    EXPECT_GT(red, r.Width() / 2);
    // The low-pass trace is at the top of the plot on the left, the
    // high-pass trace at the top on the right.
    const int x1k = chart->BottomAxis()->CalcXPosValue(50);
    EXPECT_EQ(img.pixel(x1k, form->Series1->CalcYPosValue(LowPassDb(50, 1000))) | 0xFF000000u, qRgb(0, 255, 0));

    chart->ZoomPercent(200);
    chart->Draw();
    EXPECT_TRUE(chart->Zoomed());
    const double lo = chart->BottomAxis()->Minimum(), hi = chart->BottomAxis()->Maximum();
    EXPECT_NEAR(std::log10(hi) - std::log10(lo), (std::log10(fs / 2 - fs / n) - std::log10(fs / n)) / 2, 1e-9)
        << "a log axis zooms by decades";
    chart->BottomAxis()->Scroll(10);
    EXPECT_DOUBLE_EQ(chart->BottomAxis()->Minimum(), lo + 10);
    chart->UndoZoom();
    chart->Draw();
    EXPECT_TRUE(chart->BottomAxis()->Automatic());
    EXPECT_DOUBLE_EQ(chart->BottomAxis()->Minimum(), fs / n);
    EXPECT_GT(CountPixels(chart->Image(), chart->ChartRect(), qRgb(255, 0, 0)), r.Width() / 2);
}

}  // namespace
