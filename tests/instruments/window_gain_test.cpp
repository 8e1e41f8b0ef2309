// The spectrum engines' window gain from the start on, and the counter's peak
// level, which reads the spectrum through it. A saved dB box and window give
// right after the start the state that clicking the box into that position
// gives, and the THD page's Measure leaves it as it found it: the same tone
// reads the same whatever the user clicked before.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>

#include "engine/Fft.h"
#include "instruments/Freq.h"
#include "mainwindow/CaptureFixture.h"
#include "settings/ConfigRecords.h"

namespace {

struct WindowCase {
    int item;           // in the settings window's window list
    const char* name;
    double linearGain;  // the window's linear correction, 10^(correction dB / 20)
    // The counter's peak level in percent of the 65536 levels for a 1000 Hz
    // sine of amplitude 5000 rounded to 16 bits (bin 100 of 4096 points at
    // 40960 Hz): the windowed peak bin's modulus times 4/N, times the gain,
    // on the dB scale (gain 1) and on the linear ones. From numpy's own
    // windows and transform.
    double peakDb;
    double peakLinear;
};

constexpr WindowCase Windows[] = {
    {0, "None", 1.0, 15.258998, 15.258998},
    {1, "Hanning", 1.999861870, 7.627636, 15.254219},
    {2, "Blackman", 2.379578301, 6.407214, 15.246468},
    {5, "Hamming", 1.853531623, 8.238145, 15.269662},
};

class WindowGain : public CaptureFixture, public ::testing::WithParamInterface<std::tuple<bool, int>> {
protected:
    static bool Db() { return std::get<0>(GetParam()); }
    static const WindowCase& Window() { return Windows[std::get<1>(GetParam())]; }

    void WriteStartConfiguration(const std::filesystem::path& file) override
    {
        // The engines learn the scale from a process-wide flag: it starts
        // at the other scale, as whatever ran before may have left it.
        SetSpectrumShownInDb(!Db());
        std::ofstream(file) << "[Feature]\nLog=" << (Db() ? 1 : 0) << "\nSmoothWindow=" << Window().item << "\n";
    }

    // Both engines weight with the window `item` at the gain of the box.
    static void ExpectGain(int item, double linearGain, const std::string& moment)
    {
        const double gain = Db() ? 1.0 : linearGain;
        for (const Fft* e : {Form1->EngineA, Form1->EngineB}) {
            ASSERT_NE(e, nullptr) << moment;
            EXPECT_EQ(e->WindowType, item) << moment;
            EXPECT_NEAR(double(e->WindowGain), gain, 1e-9) << moment;
        }
    }

    // A few blocks of the tone through the counter: its peak level, and its
    // reading against the default 10 % threshold.
    static void ExpectReading(const std::string& moment)
    {
        ASSERT_NO_FATAL_FAILURE(CaptureBlocks(3));
        const double peak = Db() ? Window().peakDb : Window().peakLinear;
        EXPECT_NEAR(double(PeakFreq->PeakPercent), peak, 1e-4) << moment;
        EXPECT_EQ(PeakFreq->Label1->Caption(), peak >= 10 ? "1000" : "--.--") << moment;
    }

    static void ClickMeasure()
    {
        TSpeedButton* m = Form1->MeasureS;
        m->SetDown(!m->Down());
        Form1->MeasureSClick(m);
    }
};

TEST_P(WindowGain, FollowsTheDbBoxFromTheStartOn)
{
    const WindowCase& w = Window();
    ASSERT_EQ(Form1->CheckBox7->Checked(), Db());
    ASSERT_EQ(Setting->ComboBox5->ItemIndex(), w.item);
    ASSERT_NE(PeakFreq, nullptr);
    ASSERT_EQ(DATIFREQ.PercPow, 10);
    ExpectGain(w.item, w.linearGain, "started");

    // The capture makes its engines anew.
    Form1->CheckBox4->SetChecked(true);  // "Freq. meter"
    PlayTone(100, 5000);
    Press();
    ASSERT_TRUE(Form1->Capturing);
    ExpectGain(w.item, w.linearGain, "capturing");
    ExpectReading("capturing");

    Form1->CheckBox7->SetChecked(!Db());
    Form1->CheckBox7->SetChecked(Db());
    ExpectGain(w.item, w.linearGain, "toggled twice");
    ExpectReading("toggled twice");

    // Measure of an external tone weights with "Hanning" while it is down,
    // then gives the window back.
    Form1->Source->SetItemIndex(1);
    Form1->SourceClick(Form1->Source);
    ClickMeasure();
    ASSERT_TRUE(Form1->MeasureS->Down());
    ExpectGain(1, Windows[1].linearGain, "measuring");
    ClickMeasure();
    ASSERT_FALSE(Form1->MeasureS->Down());
    ExpectGain(w.item, w.linearGain, "after Measure");
    ExpectReading("after Measure");
    Press();
}

INSTANTIATE_TEST_SUITE_P(SavedBoxAndWindow, WindowGain,
                         ::testing::Combine(::testing::Bool(), ::testing::Range(0, int(std::size(Windows)))),
                         [](const ::testing::TestParamInfo<std::tuple<bool, int>>& info) {
                             return std::string(std::get<0>(info.param) ? "Db" : "Linear") +
                                    Windows[std::get<1>(info.param)].name;
                         });

}  // namespace
